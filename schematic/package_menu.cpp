// The Package Symbol pop-ups: their entries, the menu built from them, and
// what each command does.
#include "schematic/package_menu.h"

#include <cstdio>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/io_ports.h"
#include "objects/item_helpers.h"
#include "platform/menus.h"
#include "platform/user.h"
#include "schematic/auto_package.h"
#include "schematic/gate_lists.h"
#include "schematic/package_manager_seams.h"
#include "schematic/package_records.h"
#include "schematic/schematic_net_commands.h"
#include "schematic/schematic_records.h"
#include "store/document_filing.h"
#include "store/document_titles.h"
#include "store/seams.h"
#include "store/tower.h"

PackageDefinitionChooserFn PackageDefinitionChooser = &ChooseAndOpenStoreItem;

namespace {

constexpr char kNameAttribute[] = "NAME";

std::string UserValue(const Tower* item, const char* name) {
  const char* value = GetUserAttributeValue(item, name);
  return value ? value : "";
}

std::string AttributeText(const Tower* item, std::uint32_t kind) {
  const char* text = GetAttributeValue(item, kind);
  return text ? text : "";
}

bool RefersTo(const Tower* instance, const Tower* package) {
  return ReadChildReference(instance, Type_PackageDefinitionRef) == NodeRefOf(TowerEntity(package));
}

std::string JoinGateNames(const StringEntry* gates) {
  std::string text;
  for (const StringEntry* g = gates; g; g = g->next) {
    if (text.empty()) {
      text = g->text ? g->text : "";
    } else {
      char joined[1024];
      std::snprintf(joined, sizeof joined, "%s %s", text.c_str(), g->text ? g->text : "");
      text = joined;
    }
  }
  return text;
}

std::string FreePackageText(const PackageMenuEntry& e) {
  char text[1024];
  std::snprintf(text, sizeof text, "%s - %s", e.designator.c_str(), e.packageName.c_str());
  if (!e.value.empty()) {
    char withValue[1200];
    std::snprintf(withValue, sizeof withValue, "%s (%s)", text, e.value.c_str());
    return withValue;
  }
  return text;
}

int CountChoices(const GateChoice* choices) {
  int n = 0;
  for (; choices; choices = choices->next) ++n;
  return n;
}

// Numbers the entries as the pop-up shows them: free packages from 3, the
// definitions after a gap of one; in-gate, one id per gate choice.
void NumberCommands(PackageMenuEntries* entries) {
  UINT next = kFirstFreePackageCommand;
  for (PackageMenuEntry& e : entries->freePackages) {
    e.firstCommand = next;
    next += entries->inGate ? CountChoices(e.choices) : 1;
  }
  ++next;
  for (PackageMenuEntry& e : entries->definitions) {
    e.firstCommand = next;
    next += entries->inGate ? CountChoices(e.choices) : 1;
  }
}

// The gate-choice sub-menu of an in-gate entry.
HMENU ChoiceMenu(const PackageMenuEntry& e) {
  HMENU menu = CreatePopupMenu();
  UINT id = e.firstCommand;
  for (const GateChoice* c = e.choices; c; c = c->next) AppendMenu(menu, MF_STRING, id++, JoinGateNames(c->gates).c_str());
  return menu;
}

// The entry and gate choice (null for the plain pop-up) a command names.
const PackageMenuEntry* EntryOfCommand(const std::vector<PackageMenuEntry>& list, bool inGate, UINT command,
                                       const GateChoice** choice) {
  for (const PackageMenuEntry& e : list) {
    if (!inGate) {
      if (command == e.firstCommand) return &e;
      continue;
    }
    UINT id = e.firstCommand;
    for (const GateChoice* c = e.choices; c; c = c->next, ++id) {
      if (id == command) {
        *choice = c;
        return &e;
      }
    }
  }
  return nullptr;
}

// Releases a package instance made for one packaging; when the symbol did
// not go into it, it is deleted first, so that a refusal does not use up the
// designator the next packaging takes.
void DropRefusedInstance(Tower** instance, int packaged) {
  if (*instance && !packaged) DeleteEntity(*instance);
  ReleaseTower(instance);
}

int PackageIntoInstance(const Tower* symbol, const PackageMenuEntry& e, const Tower* instance,
                        const GateChoice* choice) {
  if (choice) return SetSymbolDesignator(symbol, e.package, instance, PackagingInheritMode(), choice->gates);
  return UpdateSymbolDesignator(symbol, e.package, instance, PackagingInheritMode());
}

// The package instances the Package Symbol tool took symbols out of, each
// with the designator it had, one entry per symbol: a part whose gates are
// all unpackaged to be brought up to a package loaded anew from a library
// keeps its designator, whichever of its symbols is packaged first.
struct LeftInstance {
  std::uint32_t symbol = 0;
  std::uint32_t instance = 0;
  std::string designator;
};
std::vector<LeftInstance> g_leftInstances;
// Enough for the gates of any part unpackaged in one go; the oldest go first.
constexpr std::size_t kLeftInstancesKept = 256;

const LeftInstance* LeftInstanceOf(const Tower* symbol) {
  const std::uint32_t reference = NodeRefOf(TowerEntity(symbol));
  for (const LeftInstance& left : g_leftInstances)
    if (reference && left.symbol == reference) return &left;
  return nullptr;
}

// The instance the symbol last left, when it still stands under the same
// designator and no placed symbol links it any more; null otherwise. The
// caller releases it.
Tower* AbandonedInstanceOf(const Tower* symbol) {
  const LeftInstance* left = LeftInstanceOf(symbol);
  if (!left) return nullptr;
  Tower* schematic = SchematicOf(symbol);
  Tower* instance = schematic ? FindChildByReference(schematic, Type_PackageInstance, left->instance) : nullptr;
  ReleaseTower(&schematic);
  if (instance && (AttributeText(instance, LocatorKind_DesignatorName) != left->designator ||
                   IsPackageInstanceUsed(instance)))
    ReleaseTower(&instance);
  return instance;
}

// A new instance of the package for the symbol: under the designator of the
// instance the symbol left, which `*abandoned` receives for the caller to
// delete once the symbol is in; else named as any new instance is.
Tower* NewInstanceFor(const Tower* symbol, const Tower* package, Tower** abandoned) {
  *abandoned = AbandonedInstanceOf(symbol);
  if (!*abandoned) return NewPackageInstance(package);
  return InsertPackageInstance(package, LeftInstanceOf(symbol)->designator.c_str());
}

// Deletes the package definition when no instance of the symbol's schematic
// refers to it any more.
void DropUnusedDefinition(const Tower* symbol, Tower* definition) {
  Tower* schematic = SchematicOf(symbol);
  bool used = false;
  Tower* instances = schematic ? GetChildTower(schematic, Type_PackageInstance) : nullptr;
  while (!used && instances && FindNextEntity(instances)) used = RefersTo(instances, definition);
  ReleaseTower(&instances);
  ReleaseTower(&schematic);
  if (!used && TowerEntity(definition)) DeleteEntity(definition);
}

// After a packaging into a new instance: the instance the symbol left goes
// when the symbol is in (its designator now stands on the new one), with the
// definition it used when nothing else uses that, and no symbol that left it
// is sent back to it.
void SettleAbandonedInstance(const Tower* symbol, Tower** abandoned, int packaged) {
  if (*abandoned && packaged) {
    const std::uint32_t gone = NodeRefOf(TowerEntity(*abandoned));
    Tower* definition = GetPackageDefinition(*abandoned);
    DeleteEntity(*abandoned);
    if (definition) DropUnusedDefinition(symbol, definition);
    ReleaseTower(&definition);
    std::erase_if(g_leftInstances, [gone](const LeftInstance& left) { return left.instance == gone; });
  }
  ReleaseTower(abandoned);
}

int PackageIntoNewInstance(const Tower* symbol, const PackageMenuEntry& e, const GateChoice* choice) {
  Tower* instance = NewPackageInstance(e.package);
  if (!instance) return 0;
  const int done = PackageIntoInstance(symbol, e, instance, choice);
  DropRefusedInstance(&instance, done);
  return done;
}

// "Load new definition...": the chosen package, loaded under the symbol's
// Schematic, packages the symbol into a new instance of it.
int LoadDefinitionAndPackage(HWND window, const Tower* symbol) {
  Tower* schematic = SchematicOf(symbol);
  StoreItemChoice* choice = schematic ? PackageDefinitionChooser(window, "package", 1, schematic) : nullptr;
  ReleaseTower(&schematic);
  if (!choice) return 0;
  Tower* package = choice->document;
  choice->document = nullptr;
  const bool alreadyOpen = FilingAlreadyOpen();
  FreeStoreItemChoice(choice);
  if (!package) return 0;
  int done = 0;
  if (!IsItemComplete(package)) {
    ShowMessage(window, "Package has not passed DRC.  Unable to package symbol", "Package Symbol");
    if (!alreadyOpen) DeleteEntity(package);
  } else {
    Tower* abandoned = nullptr;
    Tower* instance = NewInstanceFor(symbol, package, &abandoned);
    done = instance && UpdateSymbolDesignator(symbol, package, instance, PackagingInheritMode());
    if (instance && !done)
      ShowMessage(window, "Unable to package symbol, check package is compatible with symbol", "Packager Error");
    if (done) ClearSchematicUndoHistory();
    DropRefusedInstance(&instance, done);
    SettleAbandonedInstance(symbol, &abandoned, done);
  }
  ReleaseTower(&package);
  return done;
}

void RunPopup(HWND window, const Tower* symbol, bool inGate) {
  PackageMenuEntries entries;
  CollectPackageMenuEntries(symbol, inGate, &entries);
  HMENU menu = BuildPackageMenu(entries);
  POINT at{};
  GetCursorPos(&at);
  const UINT command =
      static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, 0, window, nullptr));
  DestroyMenu(menu);
  RunPackageMenuCommand(window, symbol, entries, command);
}

// A symbol whose pins name no gate stands for the whole package: an
// instance that another symbol already stands for is not free for it.
bool TakesPackageWhole(const Tower* symbol) {
  GateEntry* gates = BuildSymbolGateList(symbol);
  bool named = false;
  for (const GateEntry* g = gates; g && !named; g = g->next) named = g->name && g->name[0];
  FreeGateList(gates);
  return !named;
}

}  // namespace

PackageMenuEntries::~PackageMenuEntries() {
  for (auto* list : {&freePackages, &definitions}) {
    for (PackageMenuEntry& e : *list) {
      FreeGateChoices(e.choices);
      ReleaseTower(&e.instance);
      ReleaseTower(&e.package);
    }
  }
}

void CollectPackageMenuEntries(const Tower* symbol, bool inGate, PackageMenuEntries* entries) {
  entries->inGate = inGate;
  Tower* schematic = SchematicOf(symbol);
  const std::vector<Tower*> definitions = ChildTowersOfCode(schematic, Type_PackageDefinition);
  const std::vector<Tower*> instances = ChildTowersOfCode(schematic, Type_PackageInstance);
  for (Tower* package : definitions) {
    if (!IsSymbolCompatibleWithPackage(symbol, package)) continue;
    PackageMenuEntry definition;
    definition.packageName = UserValue(package, kNameAttribute);
    if (inGate) definition.choices = ListGateAssignments(symbol, package, nullptr);
    if (!inGate || definition.choices) {
      definition.package = DuplicateTower(package);
      entries->definitions.push_back(definition);
    }
    for (Tower* instance : instances) {
      if (!RefersTo(instance, package)) continue;
      if (!ShowPackagingProblems(symbol, package, instance, 0, nullptr)) continue;
      if (TakesPackageWhole(symbol) && IsPackageInstanceUsed(instance)) continue;
      PackageMenuEntry free;
      free.designator = AttributeText(instance, LocatorKind_DesignatorName);
      free.value = AttributeText(instance, LocatorKind_Value);
      free.packageName = definition.packageName;
      if (inGate) {
        free.choices = ListGateAssignments(symbol, package, instance);
        if (!free.choices) continue;
      }
      free.instance = DuplicateTower(instance);
      free.package = DuplicateTower(package);
      entries->freePackages.push_back(free);
    }
  }
  for (Tower* t : definitions) FreeTower(t);
  for (Tower* t : instances) FreeTower(t);
  ReleaseTower(&schematic);
  NumberCommands(entries);
}

HMENU BuildPackageMenu(const PackageMenuEntries& entries) {
  HMENU menu = CreatePopupMenu();
  for (const PackageMenuEntry& e : entries.freePackages) {
    if (entries.inGate)
      AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(ChoiceMenu(e)), FreePackageText(e).c_str());
    else
      AppendMenu(menu, MF_STRING, e.firstCommand, FreePackageText(e).c_str());
  }
  if (entries.freePackages.empty()) AppendMenu(menu, MF_STRING | MF_GRAYED, 0, "No free packages");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  HMENU loaded = CreatePopupMenu();
  for (const PackageMenuEntry& e : entries.definitions) {
    if (entries.inGate)
      AppendMenu(loaded, MF_POPUP, reinterpret_cast<UINT_PTR>(ChoiceMenu(e)), e.packageName.c_str());
    else
      AppendMenu(loaded, MF_STRING, e.firstCommand, e.packageName.c_str());
  }
  if (entries.definitions.empty()) AppendMenu(loaded, MF_STRING | MF_GRAYED, 0, "No compatible definitions");
  AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(loaded), "New from loaded definition");
  AppendMenu(menu, MF_STRING, kLoadPackageDefinitionCommand, "Load new definition...");
  AppendMenu(menu, MF_STRING, kOpenPackageManagerCommand, "Open package manager...");
  return menu;
}

int RunPackageMenuCommand(HWND window, const Tower* symbol, const PackageMenuEntries& entries, UINT command) {
  if (command == 0) return 0;
  if (command == kOpenPackageManagerCommand) {
    ShowPackageManager(window);
    return 0;
  }
  if (command == kLoadPackageDefinitionCommand) return LoadDefinitionAndPackage(window, symbol);
  const GateChoice* choice = nullptr;
  if (const PackageMenuEntry* e = EntryOfCommand(entries.freePackages, entries.inGate, command, &choice))
    return PackageIntoInstance(symbol, *e, e->instance, choice);
  if (const PackageMenuEntry* e = EntryOfCommand(entries.definitions, entries.inGate, command, &choice))
    return PackageIntoNewInstance(symbol, *e, choice);
  return 0;
}

void PackageSymbolMenu(HWND window, const Tower* symbol) { RunPopup(window, symbol, false); }

void PackageSymbolInGateMenu(HWND window, const Tower* symbol) { RunPopup(window, symbol, true); }

void NoteInstanceLeftBy(const Tower* symbol) {
  const std::uint32_t reference = NodeRefOf(TowerEntity(symbol));
  std::erase_if(g_leftInstances, [reference](const LeftInstance& left) { return left.symbol == reference; });
  Tower* schematic = PackageSchematicOf(symbol);
  Tower* instance = schematic ? FindSymbolPackageInstance(symbol, schematic) : nullptr;
  if (reference && instance) {
    if (g_leftInstances.size() >= kLeftInstancesKept) g_leftInstances.erase(g_leftInstances.begin());
    g_leftInstances.push_back(
        {reference, NodeRefOf(TowerEntity(instance)), AttributeText(instance, LocatorKind_DesignatorName)});
  }
  ReleaseTower(&instance);
  ReleaseTower(&schematic);
}
