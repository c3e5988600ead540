// The exchange of a placed symbol's definition for another: the symbol keeps
// its origin where it stood, its designator and attribute texts keep their
// places on the board, its pads are made anew from the new definition and
// take their nets again, and the netlist's mappings follow.
#include <cstring>
#include <string>
#include <vector>

#include "app/core_utilities.h"
#include "edit/placing_seams.h"
#include "edit/ratsnest_seams.h"
#include "edit/window_data.h"
#include "geometry/transform.h"
#include "objects/console_seams.h"
#include "objects/design_walks.h"
#include "objects/designators.h"
#include "objects/item_helpers.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "draw/display_paint.h"
#include "pcb/net_editing_menu.h"
#include "pcb/symbol_definitions.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/tower.h"

namespace {

// The empty group a board linked to a schematic is given when its symbols
// change, for the linked-design features to find.
constexpr std::uint16_t kTypeLinkedChangeMark = 20038;
// The definition's item path: the file name its mappings record.
constexpr std::uint16_t kTypeDefinitionItemPath = 20037;

NodeRef DefinitionRef(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

// A Tower standing on the entity a search has just found.
Tower* Here(const Tower* search) {
  Tower* copy = DuplicateTower(search);
  LastLevel(copy).flags = kLevelLast | kLevelPositioned;
  MarkTowerPathPositioned(copy);
  return copy;
}

// Every child of one code, each a Tower of its own (the caller releases them).
std::vector<Tower*> ChildrenOf(const Tower* t, std::uint16_t code) {
  std::vector<Tower*> found;
  Tower* search = t ? GetChildTower(t, code) : nullptr;
  while (search && FindNextEntity(search)) found.push_back(Here(search));
  ReleaseTower(&search);
  return found;
}

void ReleaseAll(std::vector<Tower*>* towers) {
  for (Tower*& t : *towers) ReleaseTower(&t);
  towers->clear();
}

// 1 when the design's netlist holds at least one net.
bool HasNets(const Tower* design) {
  Tower* netlist = NewestChildTower(design, Type_NetHierGroup);
  Tower* net = netlist ? OpenChildTower(netlist, Type_Net) : nullptr;
  const bool found = net != nullptr;
  ReleaseTower(&net);
  ReleaseTower(&netlist);
  return found;
}

bool Compatible(const Tower* design, const Tower* oldDefinition, const Tower* newDefinition) {
  return !HasNets(design) || SamePadLabels(oldDefinition, newDefinition);
}

// The definition's Origin, (0, 0) when it has none.
pl3::Point OriginOf(const Tower* definition) {
  const std::uint8_t* p = ChildPayloadOfAtLeast(definition, Type_Origin, 8);
  return p ? pl3::Point{ReadI32(p, 0), ReadI32(p, 4)} : pl3::Point{0, 0};
}

std::int32_t Wrapped(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The new definition's origin goes where the old one's stood: the step
// between the two origins, in the symbol's own frame, is turned with the
// instance's placement before it is added to the placement's offset. (Its
// inverse would be the same step only for placements that are their own
// inverse; a quarter turn would carry the symbol away.)
void MoveInstance(const Tower* instance, pl3::Point oldOrigin, pl3::Point newOrigin) {
  std::uint8_t* p = ChildPayloadOfAtLeast(instance, Type_Transform, sizeof(pl3::Transform));
  if (!p) return;
  pl3::Transform placed;
  std::memcpy(&placed, p, sizeof placed);
  std::int32_t dx = Wrapped(oldOrigin.x, -newOrigin.x), dy = Wrapped(oldOrigin.y, -newOrigin.y);
  pl3::TransformVector(&placed, dx, dy);
  placed.tx = Wrapped(placed.tx, dx);
  placed.ty = Wrapped(placed.ty, dy);
  std::memcpy(p, &placed, sizeof placed);
}

// Every displayed copy of the code under the group moves by the step in the
// symbol's own frame, its stored box with it.
void MoveCopies(const Tower* group, std::uint16_t copyCode, pl3::Point step) {
  std::vector<Tower*> copies = ChildrenOf(group, copyCode);
  for (const Tower* copy : copies) {
    OffsetTransform(copy, step);
    if (std::uint8_t* box = ChildPayloadOfAtLeast(copy, Type_BoundingBox, sizeof(pl3::Box))) {
      for (std::uint32_t side = 0; side < 4; ++side)
        WriteI32(box, side * 4, Wrapped(ReadI32(box, side * 4), side % 2 ? step.y : step.x));
    }
  }
  ReleaseAll(&copies);
}

// The instance's texts stay on the board: in the symbol's frame they move
// with the origin, by (new origin - old origin).
void MoveDesignators(const Tower* instance, pl3::Point step) {
  std::vector<Tower*> groups = ChildrenOf(instance, Type_Designator);
  for (const Tower* group : groups) MoveCopies(group, Type_DesignatorData, step);
  ReleaseAll(&groups);
}

void MoveAttributes(const Tower* instance, pl3::Point step) {
  std::vector<Tower*> groups = ChildrenOf(instance, kTypeAttributeGroup);
  for (const Tower* group : groups) MoveCopies(group, kTypeAttributeLocatorGroup, step);
  ReleaseAll(&groups);
}

// The instance names the new definition and has its pads made anew; the
// pre-routes between the old pads go with them.
void RemakePads(const Tower* instance, const Tower* newDefinition) {
  if (std::uint8_t* info = ChildPayloadOfAtLeast(instance, Type_SymbolInstanceInfo, sizeof(SymbolInstanceInfo)))
    WriteU32(info, offsetof(SymbolInstanceInfo, definition), DefinitionRef(newDefinition));
  DeleteChildEntities(instance, Type_PadStackInstanceInfo);
  DeleteChildEntities(instance, Type_PreRoute);
  AddPadStackInstanceInfos(instance);
}

// The first word of a Symbol Instance Info, the definition it names; 0 when
// the instance has none or it is too short.
std::uint32_t DefinitionReferenceOf(const Tower* instance) {
  const std::uint8_t* info = ChildPayloadOfAtLeast(instance, Type_SymbolInstanceInfo, sizeof(SymbolInstanceInfo));
  return info ? ReadU32(info, offsetof(SymbolInstanceInfo, definition)) : 0;
}

// A text record of the definition read within its payload; "" when it has none.
std::string StoredText(const Tower* definition, std::uint16_t code) {
  Tower* record = NewestChildTower(definition, code);
  const Entity* e = TowerEntity(record);
  std::string text;
  if (e) {
    const char* stored = reinterpret_cast<const char*>(EntityPayload(e));
    text.assign(stored, strnlen(stored, e->payloadSize));
  }
  ReleaseTower(&record);
  return text;
}

void ReplaceText(const Tower* parent, std::uint16_t code, const std::string& text) {
  DeleteChildEntities(parent, code);
  Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(text.size() + 1), code, text.c_str());
  ReleaseTower(&t);
}

// The netlist's components placed with the old definition (with a
// designator given, only that one) are mapped to the new one.
void RemapImportedSymbols(const Tower* design, const Tower* oldDefinition, const Tower* newDefinition,
                          const std::string* only) {
  Tower* netlist = NewestChildTower(design, Type_NetHierGroup);
  std::vector<Tower*> symbols = ChildrenOf(netlist, Type_ImportedSymbol);
  ReleaseTower(&netlist);
  const std::string fileName = StoredText(newDefinition, kTypeDefinitionItemPath);
  const std::string libraryName = StoredText(newDefinition, Type_LibraryName);
  for (const Tower* symbol : symbols) {
    if (only) {
      const char* designator = GetNewestChildText(symbol, Type_ImportedDesignator);
      if (!designator || *only != designator) continue;
    }
    std::vector<Tower*> mappings = ChildrenOf(symbol, kTypeDefinitionMapping);
    for (const Tower* mapping : mappings) {
      std::uint8_t* reference = PayloadOfAtLeast(TowerEntity(mapping), 4);
      if (!reference || ReadU32(reference, 0) != DefinitionRef(oldDefinition)) continue;
      WriteU32(reference, 0, DefinitionRef(newDefinition));
      ReplaceText(mapping, Type_FileName, fileName);
      ReplaceText(mapping, Type_LibraryName, libraryName);
    }
    ReleaseAll(&mappings);
  }
  ReleaseAll(&symbols);
}

// A board open in its container beside a link file is marked for the
// linked schematic.
void MarkLinkedDesign(const Tower* design) {
  int index = -1;
  ContainerRecord* record = FindDocumentOpenFile(design, &index);
  if (!record || index < 0 || static_cast<std::size_t>(index) >= record->entries.size()) return;
  if (!LinkFileExists(record, record->entries[static_cast<std::size_t>(index)].path.c_str())) return;
  Tower* mark = OpenChildTower(design, kTypeLinkedChangeMark);
  if (!mark) mark = InsertEmptyEntity(design, kTypeLinkedChangeMark);
  ReleaseTower(&mark);
}

enum class Scope { Refused, One, All };

// Step 3: with several instances the user says whether all of them change.
Scope AskScope(const Tower* design, const Tower* oldDefinition) {
  if (CountInstancesOfDefinition(design, oldDefinition) <= 1) return Scope::All;
  switch (MessageBox(FrameWindow, "Do you want to update all symbols of this type?", "Pelmora3", MB_YESNOCANCEL)) {
    case IDYES: return Scope::All;
    case IDNO: return Scope::One;
    default: return Scope::Refused;
  }
}

ConsolePane* DesignLog() { return ActiveWindowData ? static_cast<ConsolePane*>(ActiveWindowData->Console) : nullptr; }

bool Usable(const Tower* design, const Tower* oldDefinition, const Tower* newDefinition, const Tower* instance) {
  return design && TowerEntity(oldDefinition) && TowerEntity(newDefinition) && TowerEntity(instance) &&
         DefinitionRef(oldDefinition) != DefinitionRef(newDefinition);
}

}  // namespace

int ExchangeSymbolDefinition(const Tower* design, const Tower* oldDefinition, const Tower* newDefinition,
                             const Tower* instance) {
  if (!Usable(design, oldDefinition, newDefinition, instance)) return 0;
  const bool nets = HasNets(design);
  if (nets && !SamePadLabels(oldDefinition, newDefinition)) {
    AddConsoleMessage(DesignLog(), 6, 0, 0, 0, 1, "Symbol Definitions were not compatible");
    return 0;
  }
  const Scope scope = AskScope(design, oldDefinition);
  if (scope == Scope::Refused) return 0;
  const char* own = GetInstanceDesignatorText(instance);
  const std::string designator = own ? own : "";
  MarkLinkedDesign(design);

  const pl3::Point oldOrigin = OriginOf(oldDefinition), newOrigin = OriginOf(newDefinition);
  const pl3::Point textStep{Wrapped(newOrigin.x, -oldOrigin.x), Wrapped(newOrigin.y, -oldOrigin.y)};
  std::vector<Tower*> instances = ChildrenOf(design, Type_SymbolInstance);
  for (const Tower* each : instances) {
    if (DefinitionReferenceOf(each) != DefinitionRef(oldDefinition)) continue;
    if (scope == Scope::One && TowerEntity(each) != TowerEntity(instance)) continue;
    MoveInstance(each, oldOrigin, newOrigin);
    MoveAttributes(each, textStep);
    MoveDesignators(each, textStep);
    MarkSymbolNetsChanged(each);
    RemakePads(each, newDefinition);
    // Without nets the new pads stay as they were made, without one.
    if (nets) AddSymbolNetMapping(design, each);
    AddInstanceToRatsnest(design, each);
    MarkSymbolNetsChanged(each);
  }
  ReleaseAll(&instances);

  RemapImportedSymbols(design, oldDefinition, newDefinition, scope == Scope::One ? &designator : nullptr);
  RecordDesignChange();
  return 1;
}

int ExchangeInstanceDefinition(const Tower* design, const Tower* oldDefinition, const Tower* newDefinition,
                               const Tower* instance) {
  if (!Usable(design, oldDefinition, newDefinition, instance)) return 0;
  if (!Compatible(design, oldDefinition, newDefinition)) return 0;
  const pl3::Point oldOrigin = OriginOf(oldDefinition), newOrigin = OriginOf(newDefinition);
  const pl3::Point textStep{Wrapped(newOrigin.x, -oldOrigin.x), Wrapped(newOrigin.y, -oldOrigin.y)};
  MoveInstance(instance, oldOrigin, newOrigin);
  if (Tower* group = OpenChildTower(instance, Type_Designator)) {
    ReleaseTower(&group);
    MoveDesignators(instance, textStep);
    MoveAttributes(instance, textStep);
  }
  RemakePads(instance, newDefinition);
  return 1;
}

void ShowSymbolExchange(int exchanged) {
  CurrentWindowData* w = ActiveWindowData;
  if (!exchanged || !w) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  w->Display = RebuildDisplayList(w->design, static_cast<DisplayList*>(w->Display));
  UpdateChangedNetMembers(0);
  RedrawView(w->Window);
}
