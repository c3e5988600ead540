// Writing one selection record back into the design: delete, commit,
// release, keep the copy; the bend of a moved track and the designator
// bookkeeping of a committed symbol.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "edit/clipboard.h"
#include "edit/entity_trees.h"
#include "edit/line_segments.h"
#include "edit/ratsnest_seams.h"
#include "edit/selection.h"
#include "edit/selection_boxes.h"
#include "edit/selection_services.h"
#include "edit/status_seams.h"
#include "edit/undo_history.h"
#include "edit/via_insertion.h"
#include "edit/window_data.h"
#include "edit/wire_cleanup.h"
#include "objects/attribute_services.h"
#include "objects/console_seams.h"
#include "objects/designators.h"
#include "objects/editor_seams.h"
#include "objects/entity_copy.h"
#include "objects/item_helpers.h"
#include "objects/display_list_seams.h"
#include "objects/graphic_records.h"
#include "objects/locator_dispatch.h"
#include "objects/payload_access.h"
#include "objects/options_menu_seams.h"
#include "objects/pad_names.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/undo_seams.h"
#include "objects/view_seams.h"
#include "platform/reset_hooks.h"
#include "platform/text_case.h"
#include "store/tower.h"

std::uint32_t SelectionBendDirections = 0;
LineSegment* TouchedWires = nullptr;

namespace {

void ResetSelectionGlobals() {
  SelectionBendDirections = 0;
  FreeLineSegments(TouchedWires);
  TouchedWires = nullptr;
}
const bool gRegistered = pl3::RegisterGlobalReset(&ResetSelectionGlobals);

constexpr std::uint16_t kCopyStateBits = kEntitySelected | kEntityWorkingCopy | kEntityHighlighted;
constexpr std::uint32_t kConsoleGeneral = 6;
constexpr std::uint16_t kTypeSchematicSymbol = 30;
constexpr std::uint16_t kTypeSymbolPackageRef = 11015;

std::uint32_t Step() { return ActiveWindowData ? ActiveWindowData->UndoStep : 0; }
void* Display() { return ActiveWindowData ? ActiveWindowData->Display : nullptr; }

std::uint16_t TypeOf(const Tower* t) {
  const Entity* e = TowerEntity(t);
  return e ? e->typeCode : 0;
}

bool IsCommittedTrack(std::uint16_t type) {
  switch (type) {
    case Type_Track: case Type_RoutedLine: case Type_BoardOutlineLine: case Type_PlatedSlot: case Type_NonPlatedSlot:
      return true;
    default:
      return false;
  }
}

pl3::Box BoxOf(const Tower* item) {
  pl3::Box box = kSelectionEmptyBox;
  if (!SelectionItemBox(item, &box)) box = kSelectionEmptyBox;
  return box;
}

pl3::Box* HeapBox(const pl3::Box& box) {
  pl3::Box* b = NewSelectionBox();
  *b = box;
  return b;
}

void DeleteTower(Tower** t) {
  if (!*t) return;
  if (TowerEntity(*t)) DeleteEntity(*t);
  ReleaseTower(t);
}

// The original goes from the design, its removal recorded in the step.
void RemoveOriginalWithUndo(SelectionInfo* s) {
  if (!TowerEntity(s->original)) return;
  Tower* entry = RecordUndoRemove(s->original, Step());
  ReleaseTower(&entry);
  DeleteTower(&s->original);
}

void RecordCopy(const SelectionInfo* s) { RecordSelectionCopy(s, Step()); }

void ClearSelectedFlag(const Tower* t) {
  if (Entity* e = TowerEntity(t)) e->flags &= static_cast<std::uint16_t>(~kEntitySelected);
}

// ---- Texts of placed symbols ----------------------------------------------

// The item of the page that holds a text of a placed item (its symbol, or
// the text it hangs from), or null: the history keeps the page's items
// whole, so a text's change is recorded on it.
Tower* PageItemOf(const Tower* text) {
  const Entity* page = ActiveWindowData ? TowerEntity(ActiveWindowData->design) : nullptr;
  for (int k = text->lastLevel - 1; page && k >= 0; --k)
    if (LevelEntity(text->levels[k]) == page) return DuplicateTowerToLevel(text, static_cast<std::uint8_t>(k + 1));
  return nullptr;
}

// The working copy goes and the original stands as the item held it, so
// that the item recorded as it was is the item as it stood before the edit.
Tower* RecordPageItemOfText(SelectionInfo* s) {
  DeleteTower(&s->workingCopy);
  ClearSelectedFlag(s->original);
  Tower* item = PageItemOf(s->original);
  if (TowerEntity(item)) {
    Tower* entry = RecordUndoModify(item, NodeRefOf(TowerEntity(item)), Step());
    ReleaseTower(&entry);
  }
  return item;
}

// A text of a placed symbol put down: the text takes its working copy's
// place, turn and size where it stands in its symbol, one modification of
// the symbol in the step. The box covers the symbol before and after.
pl3::Box CommitTextOfPlacedItem(SelectionInfo* s) {
  const Entity* copy = TowerEntity(s->workingCopy);
  const std::vector<std::uint8_t> moved(EntityPayload(copy), EntityPayload(copy) + copy->payloadSize);
  Tower* holder = PageItemOf(s->original);
  pl3::Box box = BoxOf(holder);
  ReleaseTower(&holder);
  Tower* item = RecordPageItemOfText(s);
  Entity* original = TowerEntity(s->original);
  if (original) std::memcpy(EntityPayload(original), moved.data(), std::min<std::size_t>(original->payloadSize, moved.size()));
  ReleaseTower(&s->original);
  UnionSelectionBox(&box, BoxOf(item));
  ReleaseTower(&item);
  return box;
}

// ---- Tracks -----------------------------------------------------------------

// Splits the copy at its bend: the copy keeps the first leg, a new segment of
// the same type the second. The box covers both.
pl3::Box CommitTrack(SelectionInfo* s) {
  auto* line = reinterpret_cast<LinePayload*>(TowerPayload(s->workingCopy));
  pl3::Box box = BoxOf(s->workingCopy);
  if (line->x1 == line->x2 && line->y1 == line->y2) {
    DeleteTower(&s->workingCopy);
    RemoveOriginalWithUndo(s);
    return box;
  }
  if (!(s->flags & kSelectionPrimary)) {
    RecordCopy(s);
    return box;
  }
  pl3::Point bend{};
  // A pasted or copied track keeps its shape, as its ghost showed it: only a
  // track that moves an item of the design bends.
  const std::uint8_t mode = ActiveWindowData && TowerEntity(s->original) ? ActiveWindowData->SelectionAngleAssist : 0;
  if (!KeepWireOrthogonal({line->x1, line->y1}, {line->x2, line->y2}, mode, SelectionBendDirections, &bend)) {
    RecordCopy(s);
    return box;
  }
  const Entity* e = TowerEntity(s->workingCopy);
  std::string bytes(reinterpret_cast<const char*>(EntityPayload(e)), e->payloadSize);
  auto* second = reinterpret_cast<LinePayload*>(bytes.data());
  second->x1 = bend.x;
  second->y1 = bend.y;
  line->x2 = bend.x;
  line->y2 = bend.y;
  RecordCopy(s);
  Tower* parent = DuplicateTowerToLevel(s->workingCopy, static_cast<std::uint8_t>(s->workingCopy->lastLevel - 1));
  Tower* added = InsertEntity(parent, e->payloadSize, e->typeCode, bytes.data());
  ReleaseTower(&parent);
  if (added) {
    TowerEntity(added)->flags &= static_cast<std::uint16_t>(~kCopyStateBits);
    if (Display()) PutEntityOnDisplayList(Display(), added);
    RecordUndoInsert(NodeRefOf(TowerEntity(added)), Step());
    UnionSelectionBox(&box, BoxOf(added));
    ReleaseTower(&added);
  }
  UnionSelectionBox(&box, BoxOf(s->workingCopy));
  return box;
}

// 1 when the point lies on the axis-parallel line, its ends included.
bool OnStraightLine(pl3::Point p, const LinePayload& l) {
  if (l.x1 == l.x2) return p.x == l.x1 && p.y >= std::min(l.y1, l.y2) && p.y <= std::max(l.y1, l.y2);
  if (l.y1 == l.y2) return p.y == l.y1 && p.x >= std::min(l.x1, l.x2) && p.x <= std::max(l.x1, l.x2);
  return false;
}

// A wire moved whole off the pin of a part that stays keeps the pin: a wire
// from the pin to where that end now stands joins them, as a wire joined to
// the moved end follows it. An end taken alone goes where it is put.
void JoinPinsLeftBehind(const SelectionInfo* s, const LinePayload& moved) {
  if (!(s->flags & kSelectionPrimary) || s->grabbedPart != kGrabWhole || TypeOf(s->workingCopy) != Type_Wire) return;
  const Entity* e = TowerEntity(s->original);
  if (!e || e->payloadSize < sizeof(LinePayload) || !ActiveWindowData) return;
  const auto* was = reinterpret_cast<const LinePayload*>(EntityPayload(e));
  LineSegment old{};
  old.x1 = was->x1, old.y1 = was->y1, old.x2 = was->x2, old.y2 = was->y2;
  PointLink* links = BuildPointLinks(ActiveWindowData->design, Type_Wire, &old, 1);
  const pl3::Point ends[2][2] = {{{was->x1, was->y1}, {moved.x1, moved.y1}}, {{was->x2, was->y2}, {moved.x2, moved.y2}}};
  for (const auto& [from, to] : ends) {
    if ((from.x == to.x && from.y == to.y) || OnStraightLine(from, moved)) continue;
    const std::vector<std::uint16_t> here = ItemsAtPoint(from.x, from.y, links, nullptr);
    if (std::find(here.begin(), here.end(), kLinkPin) == here.end()) continue;
    TouchedWires = NewLineSegment(Type_Wire, TouchedWires, from.x, from.y, to.x, to.y, moved.head.layer,
                                  static_cast<std::uint32_t>(moved.width), moved.head.sizeIndex);
  }
  FreePointLinks(links);
}

// Wires and buses leave the commit as line segments for the wire clean-up.
pl3::Box CommitWire(SelectionInfo* s) {
  const auto* line = reinterpret_cast<const LinePayload*>(TowerPayload(s->workingCopy));
  pl3::Box box = BoxOf(s->workingCopy);
  UnionSelectionBox(&box, BoxOf(s->original));
  // A wire put down as it stood (taken with a part that did not move, say)
  // stays the page's own: removed and stored again it would give the step
  // an Undo that changes nothing.
  if (TowerEntity(s->original) && SameEntityTree(TowerEntity(s->original), TowerEntity(s->workingCopy))) {
    DeleteTower(&s->workingCopy);
    ClearSelectedFlag(s->original);
    if (Display()) PutEntityOnDisplayList(Display(), s->original);
    ReleaseTower(&s->original);
    return box;
  }
  // A wire drawn together to a point is only removed.
  if (line->x1 != line->x2 || line->y1 != line->y2)
    TouchedWires = NewLineSegment(TypeOf(s->workingCopy), TouchedWires, line->x1, line->y1, line->x2, line->y2,
                                  line->head.layer, static_cast<std::uint32_t>(line->width), line->head.sizeIndex);
  JoinPinsLeftBehind(s, *line);
  RemoveOriginalWithUndo(s);
  DeleteTower(&s->workingCopy);
  return box;
}

// ---- Symbols ----------------------------------------------------------------

const char* DesignatorOf(const Tower* instance) {
  Tower* group = OpenChildTower(instance, Type_Designator);
  const char* text = group ? GetDesignatorText(group) : nullptr;
  ReleaseTower(&group);
  return text;
}

// Replaces every Imported Designator equal to the old text under the tower.
void RenameUnder(const Tower* parent, const char* from, const char* to) {
  Tower* all = GetAllChildrenTower(parent);
  std::vector<Tower*> matches;
  while (Entity* e = all ? FindNextEntity(all) : nullptr) {
    switch (e->typeCode) {
      case Type_ImportedDesignator: {
        const char* text = reinterpret_cast<const char*>(EntityPayload(e));
        if (strnlen(text, e->payloadSize) < e->payloadSize && pl3::EqualsNoCase(text, from))
          matches.push_back(DuplicateTower(all));
        break;
      }
      case Type_NetHierGroup: case Type_ImportedSymbol: case Type_Net: case Type_SubNetHier:
      case Type_ImportedNetNodeHier:
        RenameUnder(all, from, to);
        break;
      default:
        break;
    }
  }
  ReleaseTower(&all);
  for (Tower*& t : matches) {
    Tower* owner = DuplicateTowerToLevel(t, static_cast<std::uint8_t>(t->lastLevel - 1));
    DeleteEntity(t);
    ReleaseTower(&t);
    Tower* added = InsertEntity(owner, static_cast<std::uint32_t>(std::strlen(to) + 1), Type_ImportedDesignator, to);
    ReleaseTower(&added);
    ReleaseTower(&owner);
  }
}

void ConsoleAt(const Tower* instance, const char* format, const char* a, const char* b) {
  CurrentWindowData* w = ActiveWindowData;
  std::int32_t x = 0, y = 0;
  GetSymbolInstanceOrigin(instance, &x, &y);
  auto* pane = static_cast<ConsolePane*>(w ? w->Console : nullptr);
  if (b) AddConsoleMessage(pane, kConsoleGeneral, x, y, 0, 0, format, a, b);
  else AddConsoleMessage(pane, kConsoleGeneral, x, y, 0, 0, format, a);
}

// Whether a placed symbol of the design other than the instance carries the
// designator (compared without regard to case).
bool DesignatorTakenElsewhere(const Tower* design, const Tower* instance, const char* designator) {
  const Entity* self = TowerEntity(instance);
  Tower* symbols = design && designator ? GetChildTower(design, Type_SymbolInstance) : nullptr;
  bool taken = false;
  while (!taken && symbols && FindNextEntity(symbols)) {
    if (TowerEntity(symbols) == self) continue;
    const char* other = DesignatorOf(symbols);
    taken = other && pl3::EqualsNoCase(other, designator);
  }
  ReleaseTower(&symbols);
  return taken;
}

void CommitSymbolDesignators(SelectionInfo* s) {
  const Tower* design = ActiveWindowData ? ActiveWindowData->design : nullptr;
  // A pasted or copied symbol whose designator another placed symbol carries
  // is numbered anew: no designator stands twice on the board.
  if (!TowerEntity(s->original) && DesignatorTakenElsewhere(design, s->workingCopy, DesignatorOf(s->workingCopy)))
    RedesignateSymbol(s->workingCopy);
  const char* now = DesignatorOf(s->workingCopy);
  Tower* netlist = design ? OpenChildTower(design, Type_NetHierGroup) : nullptr;
  if (!TowerEntity(s->original)) {
    Tower* known = netlist && now ? FindImportedSymbol(netlist, now) : nullptr;
    if (netlist && now && !known) {
      Tower* symbol = InsertEmptyEntity(netlist, Type_ImportedSymbol);
      Tower* name = symbol ? InsertEntity(symbol, static_cast<std::uint32_t>(std::strlen(now) + 1),
                                          Type_ImportedDesignator, now)
                           : nullptr;
      ReleaseTower(&name);
      // Undo takes the component back with the copy that brought it.
      if (symbol) RecordUndoInsert(NodeRefOf(TowerEntity(symbol)), Step());
      ReleaseTower(&symbol);
      ConsoleAt(s->workingCopy, "\"%s\" has been added to the diagram.", now, nullptr);
    }
    ReleaseTower(&known);
  } else {
    const char* before = DesignatorOf(s->original);
    if (before && now && !pl3::EqualsNoCase(before, now)) {
      const std::string from(before), to(now);
      ConsoleAt(s->workingCopy, "\"%s\" has been renamed to \"%s\".", from.c_str(), to.c_str());
      if (netlist) RenameUnder(netlist, from.c_str(), to.c_str());
      if (design) {
        Tower* nets = GetChildTower(design, Type_Net);
        while (nets && FindNextEntity(nets)) RenameUnder(nets, from.c_str(), to.c_str());
        ReleaseTower(&nets);
      }
    }
    RemoveMovingPoints(s->original);
  }
  ReleaseTower(&netlist);
}

// The outline of a stored polygon-like item, or null when its payload does
// not hold the points and triangles its count names.
pl3::PolygonLayout* StoredPolygon(Entity* e) {
  auto* polygon = reinterpret_cast<pl3::PolygonLayout*>(PayloadOfAtLeast(e, sizeof(pl3::PolygonLayout)));
  return polygon && PolygonStoredSize(polygon->count) <= e->payloadSize ? polygon : nullptr;
}

bool SameOutline(const pl3::PolygonLayout* a, const pl3::PolygonLayout* b) {
  return a && b && a->count == b->count &&
         std::memcmp(pl3::PolygonPoints(a), pl3::PolygonPoints(b), a->count * sizeof(pl3::Point)) == 0;
}

// A polygon-like item leaves the edit without collinear points and with its
// triangles made again for its final outline. One whose corners stand where
// they stood (a plane a band took with a track, put down again) keeps its
// record as it was: its triangles made again could come in another order
// and change a record nobody edited.
void CleanCommittedPolygon(Entity* original, Entity* copy) {
  pl3::PolygonLayout* polygon = StoredPolygon(copy);
  if (!polygon || SameOutline(StoredPolygon(original), polygon)) return;
  CleanPolygonPoints(polygon);
}

// The value text of the design attribute with the id, empty when there is none.
std::string DesignAttributeText(std::uint32_t id) {
  Tower* attribute = id ? FindDesignAttributeById(id) : nullptr;
  std::string text;
  Tower* value = attribute ? OpenChildTower(attribute, Type_AttributeValue) : nullptr;
  if (const Entity* e = TowerEntity(value))
    text.assign(reinterpret_cast<const char*>(EntityPayload(e)),
                strnlen(reinterpret_cast<const char*>(EntityPayload(e)), e->payloadSize));
  ReleaseTower(&value);
  ReleaseTower(&attribute);
  return text;
}

// 1 when a locator under the same owner, other than the one given, shows
// the attribute of the id.
bool AttributeShownElsewhere(const Tower* locator, std::uint32_t id) {
  Tower* owner = DuplicateTowerToLevel(locator, static_cast<std::uint8_t>(locator->lastLevel - 1));
  Tower* others = owner ? GetChildTower(owner, Type_AttributeLocator) : nullptr;
  const Entity* self = TowerEntity(locator);
  bool shown = false;
  while (!shown && others) {
    Entity* e = FindNextEntity(others);
    if (!e) break;
    const auto* l = reinterpret_cast<const LocatorPayload*>(PayloadOfAtLeast(e, sizeof(LocatorPayload)));
    shown = e != self && l && l->attributeId == id;
  }
  ReleaseTower(&others);
  ReleaseTower(&owner);
  return shown;
}

// A net name or port copied in place still shows its original's attribute:
// the copy gets an attribute of its own under a fresh id, with the name (a
// port, "NULL"), so that renaming or deleting one leaves the other alone.
void GiveCopiedLocatorItsOwnAttribute(Tower* copy) {
  auto* l = reinterpret_cast<LocatorPayload*>(PayloadOfAtLeast(TowerEntity(copy), sizeof(LocatorPayload)));
  CurrentWindowData* w = ActiveWindowData;
  if (!l || !w || !l->attributeId) return;
  const bool netName = l->kind == kLocatorNetName || l->kind == kLocatorGraphicNetName || l->kind == kLocatorNamedIOPort;
  if (!netName && l->kind != kLocatorIOPort) return;
  if (!AttributeShownElsewhere(copy, l->attributeId)) return;
  const std::string text = netName ? DesignAttributeText(l->attributeId) : std::string("NULL");
  const std::uint32_t id = NewAttributeId();
  Tower* attribute = id ? InsertAttributeWithId(w->design, l->kind, text.c_str(), 0, id) : nullptr;
  if (attribute) {
    l->attributeId = id;
    RecordUndoInsert(NodeRefOf(TowerEntity(attribute)), Step());
  }
  ReleaseTower(&attribute);
}

// ---- The actions -----------------------------------------------------------

pl3::Box* Delete(SelectionInfo* s) {
  const std::uint16_t type = TypeOf(s->original);
  // A symbol's text goes from its symbol, the symbol recorded as it was.
  if (type == Type_AttributeLocator && IsTextOfPlacedItem(s->original)) {
    Tower* item = RecordPageItemOfText(s);
    ReleaseTower(&item);
  }
  if (type == Type_SymbolInstance) {
    RemoveMovingPoints(s->original);
    ComponentBinMarkUnplaced(s->original);
  }
  DeleteTower(&s->workingCopy);
  pl3::Box box = BoxOf(s->original);
  if (type == Type_AttributeLocator) {
    DeleteLocator(s->original);
    ReleaseTower(&s->original);
  } else if (type == Type_SymbolPin) {
    DeleteChildEntities(s->original, Type_Origin);
    ClearSelectedFlag(s->original);
    ReleaseTower(&s->original);
  } else {
    DeleteTower(&s->original);
  }
  return HeapBox(box);
}

pl3::Box* Commit(SelectionInfo* s) {
  const std::uint16_t type = TypeOf(s->workingCopy);
  if (!type) return HeapBox(kSelectionEmptyBox);
  if ((type == Type_Hole || type == Type_Via) && IsHoleOnPad(HoleRecordOf(s->workingCopy))) {
    // The via goes: the original's removal is recorded, so Undo brings it back.
    pl3::Box box = BoxOf(s->workingCopy);
    UnionSelectionBox(&box, BoxOf(s->original));
    if (Display() && TowerEntity(s->original)) RemoveFromDisplayList(Display(), s->original);
    RemoveOriginalWithUndo(s);
    DeleteTower(&s->workingCopy);
    return HeapBox(box);
  }
  if (type == Type_AttributeLocator && IsTextOfPlacedItem(s->original)) return HeapBox(CommitTextOfPlacedItem(s));
  TowerEntity(s->workingCopy)->flags &= static_cast<std::uint16_t>(~kCopyStateBits);
  pl3::Box box = kSelectionEmptyBox;
  if (IsCommittedTrack(type)) {
    box = CommitTrack(s);
    if (!s->workingCopy) return HeapBox(box);
  } else if (type == Type_Wire || type == Type_Bus) {
    return HeapBox(CommitWire(s));
  } else if (IsPolygonKind(type)) {
    CleanCommittedPolygon(TowerEntity(s->original), TowerEntity(s->workingCopy));
  } else if (type == Type_Centroid && s->grabbedPart == kGrabCentroidTurn) {
    // A turned centroid's drawing transform follows its new direction.
    if (auto* c = reinterpret_cast<CentroidPayload*>(PayloadOfAtLeast(TowerEntity(s->workingCopy), sizeof(CentroidPayload))))
      MakeDirectionTransform(&c->head.transform, c->direction, 0.0);
  } else if (type == Type_AttributeLocator && !TowerEntity(s->original)) {
    GiveCopiedLocatorItsOwnAttribute(s->workingCopy);
  } else if (type == Type_SymbolInstance) {
    CommitSymbolDesignators(s);
    // The place the symbol left is redrawn with the place it came to.
    box = BoxOf(s->original);
  }
  if (Display()) PutEntityOnDisplayList(Display(), s->workingCopy);
  // A placed symbol's pads and outlines reach past its box: the view is drawn
  // again whole, once the symbol is on the display list.
  if (type == Type_SymbolInstance) RedrawView(ActiveWindowData ? ActiveWindowData->Window : nullptr);
  UnionSelectionBox(&box, BoxOf(s->workingCopy));
  ReleaseTower(&s->workingCopy);
  if (TowerEntity(s->original)) {
    ClearSelectedFlag(s->original);
    DeleteTower(&s->original);
  }
  if (type == Type_SymbolPin) box = {0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
  return HeapBox(box);
}

pl3::Box* Release(SelectionInfo* s) {
  DeleteTower(&s->workingCopy);
  pl3::Box box = kSelectionEmptyBox;
  if (TowerEntity(s->original)) {
    ClearSelectedFlag(s->original);
    if (Display()) PutEntityOnDisplayList(Display(), s->original);
    if (TypeOf(s->original) == Type_SymbolInstance) RemoveMovingPoints(s->original);
    box = BoxOf(s->original);
  }
  ReleaseTower(&s->original);
  return HeapBox(box);
}

pl3::Box* KeepCopy(SelectionInfo* s) {
  pl3::Box box = kSelectionEmptyBox;
  if (TowerEntity(s->original)) {
    ClearSelectedFlag(s->original);
    if (Display()) PutEntityOnDisplayList(Display(), s->original);
    box = BoxOf(s->original);
    ReleaseTower(&s->original);
    const std::uint16_t type = TypeOf(s->workingCopy);
    if (type == kTypeSchematicSymbol && GetEntityData(s->workingCopy, kTypeSymbolPackageRef)) {
      DetachCopiedSymbolPackage(s->workingCopy);
    } else if (type == Type_SymbolInstance && !(GetInstanceDefinitionFlag(s->workingCopy) & 1)) {
      RemoveMovingPoints(s->workingCopy);
      RedesignateSymbol(s->workingCopy);
    } else if (type == Type_PadStackInstanceHier) {
      // The pads of a non-electrical symbol carry no names.
      const Tower* design = ActiveWindowData ? ActiveWindowData->design : nullptr;
      if (design && IsNonElectricalSymbol(design)) DeleteChildEntities(s->workingCopy, Type_LabelHier);
      else AssignNextPinName(s->workingCopy);
    }
  }
  UnionSelectionBox(&box, BoxOf(s->workingCopy));
  return HeapBox(box);
}


// Copy with increment or decrement: the original stays where it is; the copy
// of a net-name-like locator shows a new attribute whose text is the
// original's with its first number stepped.
pl3::Box* CopyWithStep(SelectionInfo* s, int up) {
  pl3::Box box = kSelectionEmptyBox;
  if (Entity* original = TowerEntity(s->original)) {
    original->flags &= static_cast<std::uint16_t>(~(kEntitySelected | kEntityWorkingCopy));
    if (Display()) PutEntityOnDisplayList(Display(), s->original);
    box = BoxOf(s->original);
  }
  Entity* copy = TowerEntity(s->workingCopy);
  if (copy && copy->typeCode == Type_AttributeLocator && copy->payloadSize >= sizeof(LocatorPayload) &&
      TowerEntity(s->original) && ActiveWindowData) {
    auto* locator = reinterpret_cast<LocatorPayload*>(EntityPayload(copy));
    const std::string text = DesignAttributeText(locator->attributeId);
    char* stepped = StepFirstNameNumber(text.c_str(), up);
    const std::uint32_t id = NewAttributeId();
    Tower* attribute = InsertAttributeWithId(ActiveWindowData->design, kLocatorNetName,
                                             stepped ? stepped : text.c_str(), 0, id);
    if (attribute) locator->attributeId = id;
    ReleaseTower(&attribute);
    std::free(stepped);
  }
  ReleaseTower(&s->original);
  return HeapBox(box);
}

}  // namespace

pl3::Box* ApplySelectionInfo(SelectionInfo* record, int action) {
  if (!record) return nullptr;
  switch (action) {
    case kApplyDelete: return Delete(record);
    case kApplyCommit: return Commit(record);
    case kApplyRelease: return Release(record);
    case kApplyKeepCopy: return KeepCopy(record);
    case kApplyCopyIncrement: return CopyWithStep(record, 1);
    case kApplyCopyDecrement: return CopyWithStep(record, 0);
    default: return HeapBox(kSelectionEmptyBox);
  }
}

int KeepWireOrthogonal(pl3::Point from, pl3::Point to, std::uint8_t mode, std::uint32_t bendBits, pl3::Point* bend) {
  if (mode == 0) return 0;
  const std::int64_t dx = std::int64_t{to.x} - from.x;
  const std::int64_t dy = std::int64_t{to.y} - from.y;
  const std::int64_t ax = dx < 0 ? -dx : dx;
  const std::int64_t ay = dy < 0 ? -dy : dy;
  auto sign = [](std::int64_t v) -> std::int64_t { return v <= 0 ? -1 : 1; };
  std::int64_t lx = 0, ly = 0;
  if (mode == 1) {
    if (bendBits & 1) ly = dy;
    else lx = dx;
  } else if (!(bendBits & 2)) {
    if (ax <= ay) ly = sign(dy) * (ay - ax);
    else lx = sign(dx) * (ax - ay);
  } else if (ax > ay) {
    lx = sign(dx) * ay;
    ly = dy;
  } else {
    lx = dx;
    ly = sign(dy) * ax;
  }
  if ((lx == 0 && ly == 0) || (lx == dx && ly == dy)) return 0;
  *bend = {static_cast<std::int32_t>(from.x + lx), static_cast<std::int32_t>(from.y + ly)};
  return 1;
}

void RecordSelectionCopy(const SelectionInfo* s, std::uint32_t step) {
  const NodeRef copy = NodeRefOf(TowerEntity(s->workingCopy));
  if (!copy) return;
  // A polygon's edit index marked the corner taken while it was held: put
  // down, it keeps the index it had, so a polygon put back unchanged is the
  // same record.
  if (const std::uint8_t* before = PolygonEditIndexOf(s->original)) {
    if (std::uint8_t* after = PolygonEditIndexOf(s->workingCopy)) *after = *before;
  }
  if (SameEntityTree(TowerEntity(s->original), TowerEntity(s->workingCopy))) {
    RepointUndoReferences(NodeRefOf(TowerEntity(s->original)), copy);
    return;
  }
  if (TowerEntity(s->original)) {
    Tower* entry = RecordUndoModify(s->original, copy, step);
    ReleaseTower(&entry);
  } else {
    RecordUndoInsert(copy, step);
  }
}
