// Packaging placed symbols: new package instances, the fit of a symbol's
// gates to a package's free gates and the reasons when they do not fit, the
// ways of giving a symbol its gates, undoing a symbol's packaging, and the
// user-attribute look-ups packaging relies on.
#include "schematic/packaging.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core_utilities.h"
#include "app/settings_block.h"
#include "edit/clipboard_seams.h"
#include "edit/undo_history.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/design_walks.h"
#include "objects/io_ports.h"
#include "objects/locator_kinds.h"
#include "objects/payload_access.h"
#include "objects/undo_seams.h"
#include "objects/view_seams.h"
#include "platform/responder.h"
#include "platform/text_case.h"
#include "schematic/active_view.h"
#include "schematic/designators.h"
#include "schematic/package_attributes.h"
#include "schematic/package_records.h"
#include "schematic/schematic_attributes.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

constexpr char kProblemsHeader[] = "The symbol could not be packaged for the following reasons:\n\n";

using GateList = std::unique_ptr<GateEntry, GateListDeleter>;

// The pointers are borrowed: the list must outlive the vector, and erasing from the vector leaves
// the list whole.
std::vector<GateEntry*> Entries(GateEntry* list) {
  std::vector<GateEntry*> entries;
  for (GateEntry* g = list; g; g = g->next) entries.push_back(g);
  return entries;
}

// Copies the record and everything below it under the destination, each
// code's records kept in their order. The caller releases the copy.
Tower* CopyRecordTree(const Tower* destination, const Tower* source) {
  const Entity* e = TowerEntity(source);
  if (!e || !TowerEntity(destination)) return nullptr;
  Tower* copy = InsertEntity(destination, e->payloadSize, e->typeCode, EntityPayload(e));
  if (!copy) return nullptr;
  std::vector<std::pair<std::uint16_t, std::uint32_t>> children;  // store order: newest first per code
  Tower* all = GetAllChildrenTower(source);
  while (all && FindNextEntity(all)) children.emplace_back(TowerEntity(all)->typeCode, NodeRefOf(TowerEntity(all)));
  ReleaseTower(&all);
  // Inserted oldest first, because a walk gives the newest first. Children read as C, B, A go in
  // as A, B, C, and the copy reads C, B, A again.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    Tower* child = FindChildByReference(source, it->first, it->second);
    Tower* copied = child ? CopyRecordTree(copy, child) : nullptr;
    ReleaseTower(&copied);
    ReleaseTower(&child);
  }
  return copy;
}

// The references of the children of `code` under t, newest first.
std::vector<std::uint32_t> ChildReferences(const Tower* t, std::uint16_t code) {
  // Callers work from references rather than from an open walk, so they can insert or delete
  // records while going through the list.
  std::vector<std::uint32_t> references;
  Tower* children = TowerEntity(t) ? GetChildTower(t, code) : nullptr;
  while (children && FindNextEntity(children)) references.push_back(NodeRefOf(TowerEntity(children)));
  ReleaseTower(&children);
  return references;
}

// The package gates the instance still has free, sorted, as a list of its own.
GateEntry* FreePackageGates(const Tower* package, const Tower* packageInstance) {
  GateEntry* gates = SortGateEntries(BuildPackageGateList(package));
  for (GateEntry* g = gates; g;) {
    // Read before RemoveGate takes the entry out of the list, after which its own link can no
    // longer be followed.
    GateEntry* next = g->next;
    if (!IsGateUnused(packageInstance, g->name)) gates = RemoveGate(gates, g);
    g = next;
  }
  return gates;
}

// Appends a reason unless the message would pass its limit.
void AddReason(std::string* message, const std::string& line) {
  // A line that does not fit is dropped whole; a later, shorter one may still go in.
  if (message->size() + line.size() < kPackagingMessageLimit) message->append(line);
}

// The reasons one unmatched symbol gate gives against the free gates.
void ExplainGate(const GateEntry* gate, const std::vector<GateEntry*>& pool, std::string* message) {
  // The pool is searched as a whole, so functions found in different free gates each count as
  // found. The pin count is named only when no function is missing.
  bool allFound = true;
  for (const StringEntry* f = gate->functions; f; f = f->next) {
    bool found = false;
    for (const GateEntry* p : pool)
      for (const StringEntry* g = p->functions; g && !found; g = g->next) found = std::strcmp(g->text, f->text) == 0;
    if (!found) {
      allFound = false;
      AddReason(message, std::string("Could not find matching function ") + f->text + " on package.\n");
    }
  }
  if (allFound) AddReason(message, std::string("Gate ") + gate->name + " on symbol has different number of pins from package.\n");
}

// One step of ListGateAssignments: gives the symbol gate at `index` each
// free matching gate of the pool in turn.
void ExtendGateAssignment(const std::vector<GateEntry*>& symbolGates, std::size_t index,
                          std::vector<const char*>& chosen, std::vector<GateEntry*>& pool,
                          const Tower* packageInstance, GateChoice** tail) {
  // Backtracking: each fitting gate is taken, the remaining symbol gates are settled by recursion,
  // and the gate is put back. Two like symbol gates against free like gates A, B, C give AB, AC,
  // BA, BC, CA, CB, six choices; four against four give 24, so the list grows fast.
  for (std::size_t i = 0; i < pool.size(); ++i) {
    GateEntry* candidate = pool[i];
    if (!IsGateUnused(packageInstance, candidate->name) || !GatesMatch(symbolGates[index], candidate)) continue;
    chosen.push_back(candidate->name);
    // Out of the pool while the later symbol gates choose, so no package gate appears twice in one
    // choice.
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
    if (index + 1 == symbolGates.size()) {
      // Zeroed memory gives the new choice a null next, which ends the list, and an empty gate
      // list for AppendString to start from.
      auto* choice = static_cast<GateChoice*>(std::calloc(1, sizeof(GateChoice)));
      if (choice) {
        for (const char* name : chosen) choice->gates = AppendString(choice->gates, name);
        *tail = choice;
        tail = &choice->next;
      }
    } else {
      // The callee advances its own copy of the tail, so this level has to walk to the new end
      // afterwards; otherwise its next choice would overwrite the link to those just added.
      ExtendGateAssignment(symbolGates, index + 1, chosen, pool, packageInstance, tail);
      while (*tail) tail = &(*tail)->next;
    }
    // Back at its old index, so that the loop goes on with the next gate and the caller's
    // positions still hold.
    pool.insert(pool.begin() + static_cast<std::ptrdiff_t>(i), candidate);
    chosen.pop_back();
  }
}

GateEntry* GateNamed(GateEntry* list, const char* name) {
  for (GateEntry* g = list; g; g = g->next)
    if (name && pl3::EqualsNoCase(g->name, name)) return g;
  return nullptr;
}

}  // namespace

std::uint32_t PackagingInheritMode() { return Settings ? Settings->AutoInheritMode : 0; }

// ---- Package instances -------------------------------------------------------------

Tower* FindPackageInstanceByName(const Tower* schematic, const char* name) {
  Tower* instances = name && TowerEntity(schematic) ? GetChildTower(schematic, Type_PackageInstance) : nullptr;
  while (instances && FindNextEntity(instances)) {
    const char* designator = GetAttributeValue(instances, kAttributeDesignatorName);
    if (designator && pl3::EqualsNoCase(designator, name)) {
      // The tower handed out is the walk's own, still standing on the match with its flags
      // replaced, so it is not released here: the caller does that.
      LastLevel(instances).flags = kLevelLast | kLevelPositioned;
      return instances;
    }
  }
  ReleaseTower(&instances);
  return nullptr;
}

Tower* InsertPackageInstance(const Tower* package, const char* name) {
  Tower* schematic = SchematicOf(package);
  const Entity* e = TowerEntity(package);
  // The package must be a definition inside a schematic and the name must not be empty; the test
  // comes before anything is inserted.
  if (!schematic || !e || e->typeCode != Type_PackageDefinition || !name || !*name) {
    ReleaseTower(&schematic);
    return nullptr;
  }
  Tower* instance = InsertEmptyEntity(schematic, Type_PackageInstance);
  ReleaseTower(&schematic);
  if (!instance) return nullptr;
  const PackageDefinitionRefRecord ref{NodeRefOf(e)};
  Tower* link = InsertEntity(instance, sizeof ref, Type_PackageDefinitionRef, &ref);
  ReleaseTower(&link);
  std::vector<std::pair<std::string, std::string>> users = ReadUserAttributes(package);
  // From last to first, as in CopyRecordTree, since the store lists the newest record first.
  for (auto it = users.rbegin(); it != users.rend(); ++it) {
    Tower* a = SetUserAttribute(instance, it->first.c_str(), it->second.c_str());
    ReleaseTower(&a);
  }
  std::vector<std::uint32_t> pins = ChildReferences(package, Type_PackagePin);
  for (auto it = pins.rbegin(); it != pins.rend(); ++it) {
    Tower* pin = FindChildByReference(package, Type_PackagePin, *it);
    // Only pins with a global net are copied, with the records below them, so the instance has its
    // own version of these; the other pins stay in the definition alone.
    if (pin && HasAttributeOfKind(pin, LocatorKind_GlobalNet)) {
      Tower* copy = CopyRecordTree(instance, pin);
      ReleaseTower(&copy);
    }
    ReleaseTower(&pin);
  }
  Tower* designator = InsertAttribute(instance, kAttributeDesignatorName, name, 1);
  ReleaseTower(&designator);
  RecordDesignChange();
  return instance;
}

Tower* NewPackageInstance(const Tower* package) {
  const char* prefix = GetAttributeValue(package, kAttributeDesignatorName);
  const std::string start = prefix ? prefix : "";
  char* name = nullptr;
  // With no settings block the name is chosen automatically; only a setting of 0 asks the user.
  if (Settings && Settings->AutoAnnotateSymbols == 0) {
    name = AskPackageName(FrameWindow, start.c_str());
  } else {
    name = NextFreeDesignator(start.c_str());
  }
  // No name, or an empty one, makes no instance. The name is owned here and freed in either case.
  Tower* instance = name && *name ? InsertPackageInstance(package, name) : nullptr;
  std::free(name);
  return instance;
}

// ---- Gates -------------------------------------------------------------------------

int IsSymbolCompatibleWithPackage(const Tower* symbol, const Tower* package) {
  // The whole package is compared, gates in use included, so a yes does not mean that an instance
  // still has room; MatchSymbolToPackageGates tells that.
  GateList symbolGates(BuildSymbolGateList(symbol));
  GateList packageGates(BuildPackageGateList(package));
  std::vector<GateEntry*> pool = Entries(packageGates.get());
  for (GateEntry* gate = symbolGates.get(); gate; gate = gate->next) {
    // Gates match on equal function sets, so the first match is as good as any.
    std::size_t i = 0;
    while (i < pool.size() && !GatesMatch(gate, pool[i])) ++i;
    if (i == pool.size()) return 0;
    // Each package gate serves once: two like gates on the symbol need two on the package.
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return 1;
}

int MatchSymbolToPackageGates(const Tower* symbol, const Tower* package, const Tower* packageInstance,
                              StringEntry** gates, std::string* problems) {
  if (gates) *gates = nullptr;
  GateList symbolGates(BuildSymbolGateList(symbol));
  GateList freeGates(FreePackageGates(package, packageInstance));
  std::vector<GateEntry*> pool = Entries(freeGates.get());
  StringEntry* matched = nullptr;
  std::vector<const GateEntry*> unmatched;
  for (GateEntry* gate = symbolGates.get(); gate; gate = gate->next) {
    std::size_t i = 0;
    while (i < pool.size() && !GatesMatch(gate, pool[i])) ++i;
    if (i == pool.size()) {
      // The loop goes on after a miss, so that the message can cover each gate that found no
      // partner.
      unmatched.push_back(gate);
      continue;
    }
    // Names are appended in the order of the symbol's gates: the first name is the package gate
    // for the first symbol gate.
    matched = AppendString(matched, pool[i]->name);
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (unmatched.empty()) {
    if (gates) *gates = matched;
    else FreeStringList(matched);
    return 1;
  }
  FreeStringList(matched);
  if (problems) {
    *problems = kProblemsHeader;
    // The pool now lacks the gates already matched. If two symbol gates each need functions A and
    // B and the only free gate has both, the first takes it and the second is reported as missing
    // A and B.
    for (const GateEntry* gate : unmatched) ExplainGate(gate, pool, problems);
  }
  return 0;
}

int ShowPackagingProblems(const Tower* symbol, const Tower* package, const Tower* packageInstance, int show,
                          StringEntry** gates) {
  std::string problems;
  // The reasons are built even when `show` is 0, which only keeps the message box away. On success
  // the matched names in `gates` pass to the caller.
  if (MatchSymbolToPackageGates(symbol, package, packageInstance, gates, &problems)) return 1;
  if (show) MessageBox(FrameWindow, problems.c_str(), "Error", MB_OK | MB_ICONEXCLAMATION);
  return 0;
}

int SymbolGateMatchesPackageGate(const Tower* symbol, const Tower* packageInstance, const char* symbolGate,
                                 const char* packageGate) {
  Tower* package = GetPackageDefinition(packageInstance);
  GateList symbolGates(BuildSymbolGateList(symbol));
  GateList packageGates(BuildPackageGateList(package));
  ReleaseTower(&package);
  // The names are looked up without regard to case. The lists stand on their own once built, so
  // the package could be released before this.
  return GatesMatch(GateNamed(symbolGates.get(), symbolGate), GateNamed(packageGates.get(), packageGate));
}

GateChoice* ListGateAssignments(const Tower* symbol, const Tower* package, const Tower* packageInstance) {
  // Both lists are sorted, so the choices come out in gate order. The package list holds used
  // gates too; ExtendGateAssignment passes over them.
  GateList symbolGates(SortGateEntries(BuildSymbolGateList(symbol)));
  GateList packageGates(SortGateEntries(BuildPackageGateList(package)));
  const std::vector<GateEntry*> wanted = Entries(symbolGates.get());
  if (wanted.empty()) return nullptr;
  std::vector<GateEntry*> pool = Entries(packageGates.get());
  std::vector<const char*> chosen;
  GateChoice* choices = nullptr;
  ExtendGateAssignment(wanted, 0, chosen, pool, packageInstance, &choices);
  return choices;
}

void FreeGateChoices(GateChoice* list) {
  while (list) {
    GateChoice* next = list->next;
    FreeStringList(list->gates);
    std::free(list);
    list = next;
  }
}

// ---- Unpackaging -------------------------------------------------------------------

void UnpackageSymbol(const Tower* symbol) {
  if (!TowerEntity(symbol)) return;
  Tower* schematic = PackageSchematicOf(symbol);
  // Looked up while the symbol still has its package reference, which is deleted further down.
  Tower* instance = FindSymbolPackageInstance(symbol, schematic);
  // The gates it carried become free in the instance.
  Tower* records = instance ? GetChildTower(symbol, Type_SymbolGateRecord) : nullptr;
  // The references come from the symbol's gate records, so they must be gathered before those are
  // deleted; the gates themselves are deleted after the walk.
  std::vector<std::uint32_t> gatesInUse;
  while (records && FindNextEntity(records)) {
    if (const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(records), sizeof(SymbolGateRecord)))
      gatesInUse.push_back(ReadU32(p, 0));
  }
  ReleaseTower(&records);
  for (std::uint32_t reference : gatesInUse) {
    Tower* gate = FindChildByReference(instance, Type_GateInUse, reference);
    if (gate) DeleteEntity(gate);
    ReleaseTower(&gate);
  }
  // From here the symbol itself loses what packaging gave it: gate records, package reference, pin
  // numbers and designator. The instance stays in the schematic, even with no gate left in use.
  DeleteChildEntities(symbol, Type_SymbolGateRecord);
  DeleteChildEntities(symbol, Type_SymbolPackageRef);
  for (std::uint32_t reference : ChildReferences(symbol, Type_PlacedSymbolPin)) {
    Tower* pin = FindChildByReference(symbol, Type_PlacedSymbolPin, reference);
    DeleteAttributesOfKind(pin, LocatorKind_PinNumber);
    ReleaseTower(&pin);
  }
  DeleteAttributesOfKind(symbol, LocatorKind_Designator);
  ReleaseTower(&instance);
  ReleaseTower(&schematic);
  RedrawActiveWindowView();
}

namespace {

// The gate-in-use records of the instance that the symbol's gate records
// name, as UnpackageSymbol frees them. The caller releases each.
std::vector<Tower*> GatesInUseOf(const Tower* symbol, const Tower* instance) {
  std::vector<Tower*> gates;
  Tower* records = instance ? GetChildTower(symbol, Type_SymbolGateRecord) : nullptr;
  while (records && FindNextEntity(records)) {
    const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(records), sizeof(SymbolGateRecord));
    // The size check yields null for a short record, so its reference is never read; a record
    // naming a gate that is gone adds nothing.
    Tower* gate = p ? FindChildByReference(instance, Type_GateInUse, ReadU32(p, 0)) : nullptr;
    if (gate) gates.push_back(gate);
  }
  ReleaseTower(&records);
  return gates;
}

}  // namespace

void UnpackageSymbolWithUndo(const Tower* symbol) {
  if (!IsSymbolPackaged(symbol)) return;
  CurrentWindowData* w = ActiveWindowData;
  // With no active window nothing is recorded, but the symbol is still unpackaged.
  if (w) {
    // The symbol as it stands, and each gate in use it frees in its package
    // instance (beside the pages, under the Schematic). The kept symbol's
    // gate records follow the kept gates, so that Undo gives the symbol back
    // naming the gates it puts back, and Redo frees them again.
    Tower* entry = RecordUndoModify(symbol, NodeRefOf(TowerEntity(symbol)), w->UndoStep);
    Tower* kept = entry ? OpenUndoCopy(entry) : nullptr;
    Tower* records = kept ? GetChildTower(kept, Type_SymbolGateRecord) : nullptr;
    while (records && FindNextEntity(records)) FollowUndoReference(records);
    ReleaseTower(&records);
    ReleaseTower(&kept);
    ReleaseTower(&entry);
    Tower* schematic = PackageSchematicOf(symbol);
    Tower* instance = schematic ? FindSymbolPackageInstance(symbol, schematic) : nullptr;
    // Recording needs the gates still in place, so it is done before UnpackageSymbol deletes them.
    for (Tower* gate : GatesInUseOf(symbol, instance)) {
      Tower* removal = RecordUndoRemoveBeside(gate, w->UndoStep);
      ReleaseTower(&removal);
      ReleaseTower(&gate);
    }
    ReleaseTower(&instance);
    ReleaseTower(&schematic);
  }
  UnpackageSymbol(symbol);
}

// ---- User attributes ---------------------------------------------------------------

namespace {

const char* FindUserAttributeValue(const Tower* item, const char* name, bool ignoreCase) {
  if (!name || !TowerEntity(item)) return nullptr;
  // The result points into the stored record, so it holds only until that record is changed or
  // deleted; a caller that goes on editing must copy it first.
  const char* found = nullptr;
  Tower* attributes = GetChildTower(item, Type_Attribute);
  while (!found && attributes && FindNextEntity(attributes)) {
    const std::uint8_t* a = PayloadOfAtLeast(TowerEntity(attributes), sizeof(AttributePayload));
    if (!a || ReadU32(a, 0) != LocatorKind_User) continue;
    Tower* valueRecord = NewestChildTower(attributes, Type_AttributeValue);
    const Entity* v = TowerEntity(valueRecord);
    ReleaseTower(&valueRecord);
    if (!v) continue;
    const char* storedName = nullptr;
    const char* value = nullptr;
    SplitNameValuePair(reinterpret_cast<const char*>(EntityPayload(v)), v->payloadSize, &storedName, &value);
    const bool named = ignoreCase ? pl3::EqualsNoCase(storedName, name) : std::strcmp(storedName, name) == 0;
    // A value that does not start inside the payload does not count, and the search goes on with
    // the next attribute.
    if (named && value >= reinterpret_cast<const char*>(EntityPayload(v)) &&
        value < reinterpret_cast<const char*>(EntityPayload(v)) + v->payloadSize)
      found = value;
  }
  ReleaseTower(&attributes);
  return found;
}

}  // namespace

const char* GetUserAttributeValue(const Tower* item, const char* name) {
  return FindUserAttributeValue(item, name, false);
}

const char* GetUserAttributeValueAnyCase(const Tower* item, const char* name) {
  return FindUserAttributeValue(item, name, true);
}

std::string UserAttributeDisplayText(const Tower* attribute, const char* placingName) {
  if (attribute) return GetUserLocatorText(attribute, 1, nullptr, nullptr);
  if (!placingName) return "??User??";
  Tower* lookup = nullptr;
  if (ActiveWindowData && ActiveWindowData->editorKind == kEditorSchematic) {
    lookup = SchematicOf(ActiveWindowData->design);
  } else if (ActiveWindowData && ActiveWindowData->editorKind == kEditorSchematicSymbol) {
    // Duplicated so that both branches leave a tower of its own to release; the window keeps its
    // design. In other editors the lookup stays null.
    lookup = DuplicateTower(ActiveWindowData->design);
  }
  std::string text = GetUserLocatorText(nullptr, 0, placingName, lookup);
  ReleaseTower(&lookup);
  return text;
}

int HasPackageUserAttributeValue(const Tower* item, const char* name) {
  if (!IsSymbolPackaged(item)) return HasUserAttributeValue(item, name);
  Tower* schematic = PackageSchematicOf(item);
  Tower* instance = FindSymbolPackageInstance(item, schematic);
  // The instance answers for a packaged symbol, not the symbol's own copy. When the instance
  // cannot be found the answer is 0, without falling back to that copy.
  const int has = instance ? HasUserAttributeValue(instance, name) : 0;
  ReleaseTower(&instance);
  ReleaseTower(&schematic);
  return has;
}

void RenumberAttributeIdsDeep(const Tower* item) {
  // RenumberAttributeIds already walks every child item below the item,
  // passing over attribute locators and attributes.
  RenumberAttributeIds(item);
}
