/*
 * Puts what hangs on the cursor into the design, or changes what already stands there, when the
 * user clicks. CommitInsertionMode picks the handler by edit mode; the handler reads the held item
 * from the window's Selection, writes the records and may return a heap box, which is then redrawn
 * and freed. The window's InsertionTransform, ViewFlags and RoutingLayer steer the result, so they
 * must still hold their values while a handler runs. Pad names, designator texts and attribute
 * displays have accept functions of their own, which share the same record helpers.
 */
#include "edit/symbol_insertion.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "edit/attribute_choice.h"
#include "edit/edit_modes.h"
#include "edit/insertion_array.h"
#include "edit/item_boxes.h"
#include "edit/placed_symbol_parts.h"
#include "edit/placing_seams.h"
#include "edit/ratsnest_seams.h"
#include "edit/status_seams.h"
#include "edit/symbol_by_name.h"
#include "edit/window_data.h"
#include "geometry/transform.h"
#include "objects/attribute_locators.h"
#include "objects/attribute_services.h"
#include "objects/console_seams.h"
#include "objects/design_helpers.h"
#include "objects/design_walks.h"
#include "objects/designators.h"
#include "objects/display_list_seams.h"
#include "objects/editor_seams.h"
#include "objects/entity_copy.h"
#include "objects/frame_seams.h"
#include "objects/graphic_records.h"
#include "objects/item_helpers.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/size_table.h"
#include "objects/symbol_instances.h"
#include "objects/symbol_seams.h"
#include "objects/type_codes.h"
#include "objects/undo_seams.h"
#include "objects/view_seams.h"
#include "objects/walker.h"
#include "objects/window_state.h"
#include "platform/user.h"
#include "store/seams.h"
#include "store/tower.h"

namespace {

constexpr std::uint32_t kConsoleGeneral = 6;
constexpr std::uint32_t kViewShapePending = 0x4;  // ViewFlags bit 2
constexpr std::uint8_t kPadStackInnerLayer = 2;
constexpr std::uint16_t kSelectedFlags = kEntitySelected | kEntitySelectedPart;
// The Designator Info of a symbol whose definition shows no designator.
constexpr std::int32_t kDefaultDesignatorSize = 8;
constexpr std::uint32_t kDesignatorFont = 3;

// 0 for a null Tower or one that stands on nothing, which sends the switches below to their
// default branch.
std::uint16_t CodeAt(const Tower* t) {
  const Entity* e = TowerEntity(t);
  return e ? e->typeCode : 0;
}

NodeRef RefOf(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

// The caller frees the copy with free(). Null when memory runs out, which callers treat as nothing
// to redraw.
pl3::Box* NewBox(const pl3::Box& box) {
  auto* copy = static_cast<pl3::Box*>(std::malloc(sizeof(pl3::Box)));
  if (copy) *copy = box;
  return copy;
}


pl3::Point SnappedPoint(pl3::Point point) {
  SnapXY(&point.x, &point.y, 0);
  return point;
}

// The snapped point is added to the held translation and the other terms stay: an
// InsertionTransform tx of 100 with a point at x 5000 gives 5100.
pl3::Transform PlacedTransform(const CurrentWindowData& w, pl3::Point snapped) {
  pl3::Transform t = w.InsertionTransform;
  t.tx += snapped.x;
  t.ty += snapped.y;
  return t;
}

// The stored box (200) of a definition mapped through the transform; 0 without one.
int DefinitionBoxUnder(const Tower* definition, const pl3::Transform& t, pl3::Box* box) {
  // Mapped in a local copy, so the caller's box is untouched when the definition has none.
  pl3::Box found{};
  if (!GetBox(definition, &found)) return 0;
  GetRectangleBox(&found, &t);
  *box = found;
  return 1;
}

// ---- The designator -------------------------------------------------------------------

// Asks for a designator not yet used in the design; Cancel gives the next
// free one of the "DES" prefix.
std::string AskDesignator(CurrentWindowData& w, const Tower* definition, const std::string& ownString) {
  // The definition's own designator serves as the starting prefix when it has one, else the
  // default prefix does.
  const char* prefix = ownString.empty() ? kDefaultDesignatorPrefix : ownString.c_str();
  char* text = FindNextDesignatorString(prefix, w.design);
  for (;;) {
    // The dialog is given the current text and its result takes the text's place, so a refused
    // entry is offered again for editing. The loop ends with an unused, non-empty designator or
    // with Cancel.
    text = ShowEnterTextDlgEx("Insert Symbol", "Enter Designator", text, kDesignatorTextMax);
    if (!EnterTextDialogResult) break;
    if (text && *text && IsDesignatorUnused(text, w.design)) {
      std::string taken = text;
      std::free(text);
      return taken;
    }
    AddConsoleMessage(static_cast<ConsolePane*>(w.Console), kConsoleGeneral, 0, 0, 0, 0,
                      "Designator \"%s\" is already in use.", text ? text : "");
    MessageBeep(0);
  }
  std::free(text);
  // Should no free designator come back, the bare prefix is used, so the result is not empty for
  // want of a text.
  char* fallback = FindNextDesignatorString(kCancelledDesignatorPrefix, w.design);
  std::string taken = fallback ? fallback : kCancelledDesignatorPrefix;
  std::free(fallback);
  (void)definition;
  return taken;
}

// A new Imported Symbol for a designator the netlist does not know.
void AddImportedSymbol(CurrentWindowData& w, const Tower* instance, const Tower* definition,
                       const std::string& designator, pl3::Point origin) {
  // The record is made first because the component bin is handed its Tower.
  Tower* imported = AddImportedSymbolRecord(w.design, designator.c_str(), definition);
  ComponentBinAddSymbol(instance, imported, designator.c_str());
  AddConsoleMessage(static_cast<ConsolePane*>(w.Console), kConsoleGeneral, origin.x, origin.y, 0, 0,
                    "\"%s\" has been added to the diagram.", designator.c_str());
  ReleaseTower(&imported);
}

// Step 6: the Designator group with its shown copies; the running box grows.
void AddDesignatorGroup(const Tower* instance, const Tower* definition, const std::string& designator,
                        pl3::Box& running) {
  // The running box comes in as the symbol's box and is widened by the shown texts. The caller
  // goes on with the widened box for the attribute groups.
  Tower* group = InsertEmptyEntity(instance, Type_Designator);
  AddPlacedText(group, Type_DesignatorString, designator);
  Tower* own = NewestChildTower(definition, Type_Designator);
  Tower* copies = own ? GetChildTower(own, Type_DesignatorData) : nullptr;
  bool any = false;
  while (copies && FindNextEntity(copies)) {
    // A definition may show its designator several times, and a copy is made for each; the loop
    // below the group keeps the box in step with them.
    GrowPlacedBox(running, AddShownCopy(group, copies, Type_DesignatorData, Type_DesignatorInfo));
    any = true;
  }
  ReleaseTower(&copies);
  ReleaseTower(&own);
  // With no shown copy in the definition, one is made with default size and font on the window's
  // text layer.
  if (!any) {
    DesignatorInfo info{};
    info.layer = ActiveWindowData ? ActiveWindowData->TextLayer : 0;
    info.explicitSize = kDefaultDesignatorSize;
    info.font = kDesignatorFont;
    // The copy stands at the definition's origin, on the part: a footprint
    // whose items lie about an origin away from 0,0 would otherwise show its
    // designator far off, where the placement's translation points.
    pl3::Transform at = pl3::kIdentityTransform;
    // Without an origin record the identity transform stays, which puts the copy at 0,0 of the
    // definition.
    if (const auto* origin = static_cast<const std::int32_t*>(GetEntityData(definition, Type_Origin))) {
      at.tx = origin[0];
      at.ty = origin[1];
    }
    GrowPlacedBox(running, AddShownCopyRecords(group, Type_DesignatorData, Type_DesignatorInfo, &at, &info));
  }
  // Stored after the copies, since by then the box covers the symbol and its designator texts.
  AddPlacedRecord(group, Type_BoundingBox, running);
  ReleaseTower(&group);
}

// A designator prepared by the schematic side in TemporaryEntity; the node goes.
bool TakePreparedDesignator(CurrentWindowData& w, std::string* designator) {
  // A designator string, or the pending designator of Place From Schematic.
  const std::uint16_t code = CodeAt(w.TemporaryEntity);
  // Another kind of node in TemporaryEntity is left alone, and the caller then asks for a
  // designator.
  if (code != Type_DesignatorString && code != kTypePendingDesignator) return false;
  const Entity* e = TowerEntity(w.TemporaryEntity);
  const auto* text = reinterpret_cast<const char*>(EntityPayload(e));
  // Copied before the node is deleted, because the text lies in the node's payload.
  designator->assign(text, strnlen(text, e->payloadSize));
  DeleteEntity(w.TemporaryEntity);
  ReleaseTower(&w.TemporaryEntity);
  return true;
}

}  // namespace

// Returns a new Tower on the instance that the caller releases, or null without a window, a design
// or a definition. The side, box and transform are recorded first, then the designator, then the
// netlist's attributes, and last the nets, the ratsnest and the component bin.
Tower* InsertSymbol(pl3::Point point, const Tower* definition) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design || !TowerEntity(definition)) return nullptr;
  const std::uint32_t options = GetSymbolOptions(definition);
  DeleteChildEntities(definition, Type_Datum);

  Tower* instance = InsertEmptyEntity(w->design, Type_SymbolInstance);
  AddVersionRecord(instance, kSymbolInstanceVersion);
  w->InsertType = static_cast<std::uint8_t>(Type_SymbolInstance);

  const pl3::Point snapped = SnappedPoint(point);
  const SymbolInstanceInfo info{(w->ViewFlags & kViewDrawOtherSide) ? kSymbolInstanceOtherSide : 0u,
                                RefOf(definition)};
  AddPlacedRecord(instance, Type_SymbolInstanceInfo, info);
  // The box starts from the symbol instance info, which names the definition and the side.
  pl3::Box running{};
  GetSymbolInstanceInfoBox(reinterpret_cast<const std::uint8_t*>(&info), &running);
  const pl3::Transform placed = PlacedTransform(*w, snapped);
  AddPlacedRecord(instance, Type_Transform, placed);
  AddPadStackInstanceInfos(instance);
  // Bit 0 marks a mechanical symbol. It ends here, with no designator, attributes, net mapping,
  // ratsnest entry or component bin mark.
  if (options & 0x1) return instance;

  // The designator.
  std::string designator;
  // False when a designator was prepared beforehand. Then neither the question nor the adding of a
  // new Imported Symbol takes place.
  const bool asked = !TakePreparedDesignator(*w, &designator);
  Tower* ownGroup = NewestChildTower(definition, Type_Designator);
  if (asked) {
    const char* own = ownGroup ? GetDesignatorText(ownGroup) : nullptr;
    designator = AskDesignator(*w, definition, own ? own : "");
    // The chosen designator is written back into the definition, so that the next placement of the
    // same definition starts its question from it.
    if (ownGroup) SetDesignatorText(ownGroup, designator.c_str());
  }
  ReleaseTower(&ownGroup);
  if (asked && !IsDesignatorImported(designator.c_str())) {
    pl3::Point origin = snapped;
    GetSymbolInstanceOrigin(instance, &origin.x, &origin.y);
    AddImportedSymbol(*w, instance, definition, designator, origin);
  }
  AddDesignatorGroup(instance, definition, designator, running);

  // The imported attributes.
  if (Tower* netHier = NewestChildTower(w->design, Type_NetHierGroup)) {
    // Looked up after a new Imported Symbol may have been added above. When none is found the
    // instance simply gets no imported attributes.
    Tower* imported = FindImportedSymbol(netHier, designator.c_str());
    if (imported) {
      CopyImportedAttributes(imported, instance);
      AddImportedAttributeGroups(instance, definition, imported, running);
    }
    ReleaseTower(&imported);
    ReleaseTower(&netHier);
  }

  AddSymbolNetMapping(w->design, instance);
  AddInstanceToRatsnest(w->design, instance);
  // Marked once the instance has its designator group, as the bin takes nothing but the instance.
  ComponentBinMarkPlaced(instance);
  return instance;
}

// Returns the heap box to redraw, or null. Null does not mean failure: the symbol branch redraws
// the whole view itself and so has no box to hand back.
pl3::Box* AcceptInsertion(pl3::Point point) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return nullptr;
  const Tower* held = w->Selection;
  switch (CodeAt(held)) {
    case Type_SymbolDefinition: {
      Tower* instance = InsertSymbol(point, held);
      if (!instance) return nullptr;
      // The nets of the moving points are collected before the points are removed, and
      // UpdateChangedNetMembers runs after the new symbol is in the design.
      CollectMovingPointNets();
      RemoveMovingPoints(held);
      if (w->Display) PutEntityOnDisplayList(w->Display, instance);
      // The insertion is recorded under the current step number before that step is closed.
      RecordUndoInsert(RefOf(instance), w->UndoStep);
      CloseUndoStep(*w, "Insert symbol");
      UpdateChangedNetMembers(0);
      // The new symbol and the ratsnest lines its pads changed show at once,
      // not at the next redraw.
      if (w->Window) RedrawView(w->Window);
      // Gives up the handle alone; the symbol stays in the design.
      ReleaseTower(&instance);
      return nullptr;
    }
    case Type_ShapeDefinition: {
      Tower* shape = InsertEmptyEntity(w->design, Type_Shape);
      RecordUndoInsert(RefOf(shape), w->UndoStep);
      CloseUndoStep(*w, "Insert shape");
      // The shape refers to its definition and does not copy it; its layer is the routing layer at
      // the moment of the click.
      const ShapeLinkRecord link{RefOf(held), 0, w->RoutingLayer, {}};
      AddPlacedRecord(shape, Type_ShapeInfo, link);
      const pl3::Transform placed = PlacedTransform(*w, SnappedPoint(point));
      AddPlacedRecord(shape, Type_Transform, placed);
      pl3::Box box{};
      // A definition without a stored box leaves the box all zero, and that is what the shape
      // records and the caller gets.
      DefinitionBoxUnder(held, placed, &box);
      AddPlacedRecord(shape, Type_BoundingBox, box);
      ReleaseTower(&shape);
      return NewBox(box);
    }
    case Type_PadStackDefinition:
    case Type_PadStackInfo: {
      // The held item may be a placed pad's info or a definition. Both ways yield a Tower owned
      // here, so the one release below fits either case.
      Tower* definition = CodeAt(held) == Type_PadStackInfo ? GetInfoTargetTower(held, nullptr) : DuplicateTower(held);
      PadStackInfoRecord info{};
      info.flags = (w->ViewFlags & kViewDrawOtherSide) ? kPadStackOtherSide : 0;
      info.xref = NextXrefNumber(w->design);
      info.definition = RefOf(definition);
      info.transform = PlacedTransform(*w, SnappedPoint(point));
      AddPlacedRecord(w->design, Type_PadStackInfo, info);
      w->CurrentPadStackInfo = nullptr;
      pl3::Box box{};
      // Unlike the shape branch, a missing definition or box returns null here, so no area is
      // redrawn for it.
      const int boxed = definition ? DefinitionBoxUnder(definition, info.transform, &box) : 0;
      ReleaseTower(&definition);
      return boxed ? NewBox(box) : nullptr;
    }
    default:
      MessageBox(nullptr, "Unknown type for insertion", "AcceptInsertion", MB_ICONEXCLAMATION);
      return nullptr;
  }
}

// Moves the held item itself instead of making a new one: its transform and side or layer are
// written anew, and its definition stays. The result is a heap box to redraw or null.
pl3::Box* ModifyInsertion(pl3::Point point) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return nullptr;
  Tower* held = w->Selection;
  // The selection marks come off before the item is put down, else it would stay flagged as
  // selected in the design.
  if (Entity* e = TowerEntity(held)) e->flags &= static_cast<std::uint16_t>(~kSelectedFlags);
  pl3::Point snapped = point;
  SnapXY(&snapped.x, &snapped.y, 0);
  const pl3::Transform placed = PlacedTransform(*w, snapped);
  switch (CodeAt(held)) {
    case Type_SymbolInstance: {
      const std::uint8_t* old = ChildPayloadOfAtLeast(held, Type_SymbolInstanceInfo, sizeof(SymbolInstanceInfo));
      if (!old) {
        MessageBox(nullptr, "Error in retrieving symbol data", "Modify Insertion", MB_ICONEXCLAMATION);
        ClearSelection();
        return nullptr;
      }
      // The reference is taken out before the info records are deleted, because the pointer reads
      // from one of them.
      const std::uint32_t definition = ReadU32(old, offsetof(SymbolInstanceInfo, definition));
      DeleteChildEntities(held, Type_SymbolInstanceInfo);
      DeleteChildEntities(held, Type_Transform);
      AddPlacedRecord(held, Type_Transform, placed);
      // The side comes from the window's flag at the click, so a symbol flipped while held lands
      // on the side it was shown on.
      const SymbolInstanceInfo info{(w->ViewFlags & kViewDrawOtherSide) ? kSymbolInstanceOtherSide : 0u, definition};
      AddPlacedRecord(held, Type_SymbolInstanceInfo, info);
      pl3::Box box{};
      return GetBox(held, &box) ? NewBox(box) : nullptr;
    }
    case Type_Shape: {
      AddPlacedRecord(held, Type_Transform, placed);
      Tower* definition = GetShapeDefinitionTower(held);
      pl3::Box box{};
      const int boxed = definition ? DefinitionBoxUnder(definition, placed, &box) : 0;
      AddPlacedRecord(held, Type_BoundingBox, box);
      // The layer is overwritten in the existing link record, so a moved shape takes on the
      // current routing layer.
      if (auto* link = static_cast<std::uint8_t*>(GetEntityData(held, Type_ShapeInfo)))
        link[offsetof(ShapeLinkRecord, layer)] = w->RoutingLayer;
      ReleaseTower(&definition);
      return boxed ? NewBox(box) : nullptr;
    }
    case Type_PadStackInfo: {
      auto* info = reinterpret_cast<PadStackInfoRecord*>(PayloadOfAtLeast(TowerEntity(held), sizeof(PadStackInfoRecord)));
      if (!info) return nullptr;
      // Here the placement lies in the item's own payload and is changed in place, with no child
      // records to replace.
      info->transform = placed;
      // The side bit is cleared first and then set from the window's flag, so it can change in
      // both directions while the other flags survive.
      info->flags = static_cast<std::uint16_t>((info->flags & ~kPadStackOtherSide) |
                                               ((w->ViewFlags & kViewDrawOtherSide) ? kPadStackOtherSide : 0));
      RedrawView(w->Window);
      Tower* definition = GetInfoTargetTower(held, nullptr);
      pl3::Box box{};
      const int boxed = definition ? DefinitionBoxUnder(definition, placed, &box) : 0;
      ReleaseTower(&definition);
      return boxed ? NewBox(box) : nullptr;
    }
    default:
      return nullptr;
  }
}

namespace {

// A new layer entry for the routing layer with the held shape at the cursor.
Tower* InsertLayerEntry(CurrentWindowData& w, pl3::Transform* placed) {
  // The snapped point is written back to the window, so the cursor and the stored entry agree.
  pl3::Point at = w.Cursor;
  SnapXY(&at.x, &at.y, 0);
  w.Cursor = at;
  *placed = PlacedTransform(w, at);
  PadStackLayerRecord entry{};
  entry.word = 1;
  entry.layer = w.RoutingLayer;
  // Inner layers share the one entry numbered 2 and get the inner pad kind; other layers get the
  // plain kind.
  entry.padKind = w.RoutingLayer == kPadStackInnerLayer ? kPadKindInner : kPadKindPlain;
  entry.shape = RefOf(w.Selection);
  entry.transform = *placed;
  // The caller releases the returned Tower; the transform also goes out through the parameter, for
  // HeldShapeBox.
  return InsertEntity(w.design, sizeof entry, Type_PadStackLayerInfo, &entry);
}

// The held shape needs a stored box. Without one the user sees a message, null comes back and the
// pending flag stays set.
pl3::Box* HeldShapeBox(CurrentWindowData& w, const pl3::Transform& placed, const char* caption) {
  pl3::Box box{};
  if (!DefinitionBoxUnder(w.Selection, placed, &box)) {
    MessageBox(nullptr, "Error - No bounding Box", caption, MB_ICONEXCLAMATION);
    return nullptr;
  }
  w.ViewFlags &= ~kViewShapePending;
  return NewBox(box);
}

}  // namespace

// The entry goes into the design and the undo list before the box is looked up, so a shape without
// a box is still inserted.
pl3::Box* InsertNewPadLayer() {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design || !w->Selection) return nullptr;
  pl3::Transform placed{};
  Tower* entry = InsertLayerEntry(*w, &placed);
  RecordUndoInsert(RefOf(entry), w->UndoStep);
  CloseUndoStep(*w, "Insert shape");
  ReleaseTower(&entry);
  return HeldShapeBox(*w, placed, "InsertNewPadLayer");
}

// Replaces the pad's entry on one layer by a new one with the held shape. Bit 0 of the options
// deletes the old entry, and bit 1 also deletes its shape definition when IsShapeStillReferenced
// reports no further use. Null when the layer has no entry yet.
pl3::Box* EditPadLayerShape(std::uint8_t layer, std::uint32_t options) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design || !w->Selection) return nullptr;
  Tower* old = FindPadStackLayer(w->design, layer);
  if (!old) return nullptr;
  if ((options & 0x2) && !IsShapeStillReferenced(w->design, old)) {
    Tower* shape = GetInfoTargetTower(old, nullptr);
    // The old shape is spared when it is also the one in hand, since the new entry refers to it.
    if (shape && RefOf(shape) != RefOf(w->Selection)) {
      // The remembered shape is let go first when it stands on the same node, so it does not keep
      // pointing at a deleted one.
      if (w->RememberedShape && RefOf(w->RememberedShape) == RefOf(shape)) ReleaseTower(&w->RememberedShape);
      DeleteEntity(shape);
    }
    ReleaseTower(&shape);
  }
  pl3::Transform placed{};
  Tower* entry = InsertLayerEntry(*w, &placed);
  // The undo list ties the old entry to its replacement, so this has to come before the old entry
  // is deleted below.
  Tower* recorded = RecordUndoModify(old, RefOf(entry), w->UndoStep);
  ReleaseTower(&recorded);
  CloseUndoStep(*w, "Edit shape");
  ReleaseTower(&entry);
  pl3::Box* box = HeldShapeBox(*w, placed, "InsertNewPadLayer");
  if (options & 0x1) DeleteEntity(old);
  ReleaseTower(&old);
  return box;
}

// Moves the label in hand into the design as the pad's only label group. The return is 0 both when
// done and when there is no pad or label, so it tells the caller nothing.
int AcceptPadName(HWND window, EntityRecord** /*pendingSlot*/) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->Selection || !w->PadLabelInHand) return 0;
  const Tower* pad = w->Selection;
  PadLabelHead* label = w->PadLabelInHand;
  // The name follows the label head directly in the same block and must be NUL-terminated.
  const std::string name = reinterpret_cast<const char*>(label + 1);
  DeleteChildEntities(pad, Type_LabelHier);
  Tower* hier = InsertEmptyEntity(pad, Type_LabelHier);

  // The window keeps a heap copy of the name with its suffix stepped by one. The old copy is freed
  // first, and a failed allocation leaves the pointer null.
  std::free(w->PadNameText);
  w->PadNameText = static_cast<char*>(std::malloc(name.size() + 1));
  if (w->PadNameText) {
    std::memcpy(w->PadNameText, name.c_str(), name.size() + 1);
    IncrementNameSuffix(&w->PadNameText, 1);
  }

  pl3::Box box{};
  GetBox(pad, &box);
  pl3::Point at{label->transform.tx, label->transform.ty};
  SnapXY(&at.x, &at.y, 0);
  const std::int32_t cx = static_cast<std::int32_t>(
      (static_cast<std::uint32_t>(box.xmin) + static_cast<std::uint32_t>(box.xmax)) / 2);
  const std::int32_t cy = static_cast<std::int32_t>(
      (static_cast<std::uint32_t>(box.ymin) + static_cast<std::uint32_t>(box.ymax)) / 2);
  // The position is stored relative to cx and cy: a label snapped to x 5200 on a pad whose box
  // runs from 4800 to 5200 has cx 5000 and gets an offset of 200.
  label->transform.tx = at.x - cx;
  label->transform.ty = at.y - cy;
  PadLabelOffset = {label->transform.tx, label->transform.ty};
  // The length covers the head, the name and its NUL, which lie in one block. The label must be
  // inserted before that block is freed.
  Tower* stored = InsertEntity(hier, static_cast<std::uint32_t>(sizeof(PadLabelHead) + name.size() + 1), Type_Label,
                               label);
  ReleaseTower(&stored);
  ReleaseTower(&hier);
  std::free(w->PadLabelInHand);
  // Set to null because ReadPendingTextSize and the test at the top use this pointer to tell
  // whether a label is in hand.
  w->PadLabelInHand = nullptr;
  RedrawViewRect(window, &box, 1);
  return 0;
}

namespace {

// The point taken back through the placement (row vectors: x' = x a + y c + tx).
void ToItemFrame(const pl3::Transform& p, std::int32_t* x, std::int32_t* y) {
  // Inverts the two-by-two part and removes the translation first. With a 0, b 1, c -1, d 0 and a
  // translation of 1000,2000, the point 1000,2500 becomes 0,500 and then 500,0.
  constexpr double kOne = pl3::kFixedOne;
  const double a = p.a / kOne, b = p.b / kOne, c = p.c / kOne, d = p.d / kOne;
  const double det = a * d - b * c;
  // A placement that cannot be inverted leaves the point as it was.
  if (det == 0) return;
  const double X = static_cast<double>(*x) - p.tx, Y = static_cast<double>(*y) - p.ty;
  *x = static_cast<std::int32_t>((X * d - Y * c) / det);
  *y = static_cast<std::int32_t>((Y * a - X * b) / det);
}

// Puts a moved text down by measuring it anew under the given transform. Designators and attribute
// texts differ just in the measuring function, which the last parameter selects.
void AcceptCopyPlacement(HWND window, const Tower* node, const pl3::Transform* transform, bool attribute) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !TowerEntity(node)) return;
  // The old box and offset go before the new ones are added, so the text keeps one of each.
  DeleteChildEntities(node, Type_BoundingBox);
  DeleteChildEntities(node, Type_Offset);
  std::uint32_t extent[2] = {};
  pl3::Box* measured = attribute ? GetDesignatorTextBox(node, transform, extent)
                                 : GetDesignatorBox(node, transform, extent);
  // When nothing could be measured the box is zero; it is still stored, so the node has a box
  // record.
  pl3::Box box = measured ? *measured : pl3::Box{};
  std::free(measured);
  TowerEntity(node)->flags &= static_cast<std::uint16_t>(~kSelectedFlags);
  AddPlacedRecord(node, Type_BoundingBox, box);
  const std::int32_t offset[2] = {static_cast<std::int32_t>(extent[0]), static_cast<std::int32_t>(extent[1])};
  AddPlacedRecord(node, Type_Offset, offset);
  // Widened apart from the stored box: in the PCB editor the whole symbol is redrawn with its
  // text, but the text's record keeps its own extent.
  pl3::Box redraw = box;
  if (w->editorKind == kEditorPcb) {
    Tower* owner = GetEnclosingTower(node, Type_SymbolInstance);
    pl3::Box ownerBox{};
    if (owner && GetBox(owner, &ownerBox)) GrowPlacedBox(redraw, ownerBox);
    ReleaseTower(&owner);
  }
  RedrawViewRect(window, &redraw, 1);
  w->EditMode = Mode_Idle;
}

}  // namespace

void AcceptDesignatorPlacement(HWND window, const Tower* node, const pl3::Transform* transform) {
  AcceptCopyPlacement(window, node, transform, false);
}

void AcceptAttributeDisplayPlacement(HWND window, const Tower* node, const pl3::Transform* transform) {
  AcceptCopyPlacement(window, node, transform, true);
}

// Makes a new shown attribute text and returns a Tower on it for the caller to release. With a
// display given, the new text joins that display's group and takes over its transform and info;
// without one, a new group is made under the item. A nonzero ask lets the user choose the
// attribute.
Tower* BuildDesignatorTextRecord(const Tower* item, const Tower* display, int ask) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !TowerEntity(item)) return nullptr;
  Tower* group = display ? GetEnclosingTower(display, kTypeAttributeGroup) : InsertEmptyEntity(item, kTypeAttributeGroup);
  if (!group) return nullptr;
  const bool instance = CodeAt(item) == Type_SymbolInstance;
  std::string name;
  if (ask) {
    char* chosen = instance ? ChooseItemAttribute(item) : ChooseAttributeName();
    if (chosen) name = chosen;
    std::free(chosen);
    if (name.empty()) {
      // On Cancel only a group made by this call is deleted; one that belonged to the given
      // display stays.
      if (!display) DeleteEntity(group);
      ReleaseTower(&group);
      return nullptr;
    }
    if (instance) {
      Tower* designatorGroup = NewestChildTower(item, Type_Designator);
      const char* designator = designatorGroup ? GetDesignatorText(designatorGroup) : nullptr;
      // The value is looked up in the netlist by the instance's designator. An unknown designator
      // or attribute leaves the group without a value text.
      if (const char* value = designator ? GetImportedValueByDesignator(designator, name.c_str()) : nullptr)
        AddPlacedText(group, kTypeAttributeValue, value);
      ReleaseTower(&designatorGroup);
    }
  } else {
    // Without a question the name already in the group is read.
    name = PlacedChildText(group, kTypeAttributeName);
  }

  Tower* shown = InsertEmptyEntity(group, kTypeAttributeLocatorGroup);
  TowerEntity(shown)->flags |= kEntitySelected;
  Tower* nameNode = NewestChildTower(group, kTypeAttributeName);
  // Marks a name that is already there. With a question asked, the newly added name is marked as
  // well further down.
  if (Entity* e = TowerEntity(nameNode)) e->flags |= kEntitySelected;
  ReleaseTower(&nameNode);
  if (ask) {
    AddPlacedText(group, kTypeAttributeName, name);
    nameNode = NewestChildTower(group, kTypeAttributeName);
    TowerEntity(nameNode)->flags |= kEntitySelected;
    ReleaseTower(&nameNode);
  }

  pl3::Transform t = pl3::kIdentityTransform;
  DesignatorInfo info{};
  const std::uint8_t* oldTransform = display ? ChildPayloadOfAtLeast(display, Type_Transform, sizeof t) : nullptr;
  const std::uint8_t* oldInfo = display ? ChildPayloadOfAtLeast(display, kTypeAttributeLocatorInfo, sizeof info) : nullptr;
  if (oldTransform) std::memcpy(&t, oldTransform, sizeof t);
  // The old info decides the position: without it the cursor replaces the translation, even when
  // an old transform was found, while that transform's other terms are kept.
  if (oldInfo) {
    std::memcpy(&info, oldInfo, sizeof info);
  } else {
    t.tx = w->Cursor.x;
    t.ty = w->Cursor.y;
    if (instance) {
      // The display lives in the instance's frame: the cursor taken back
      // through the placement keeps it shown at the cursor.
      pl3::Transform placement{};
      GetOwnTransform(&placement, item);
      ToItemFrame(placement, &t.tx, &t.ty);
    }
    const SizeTable* sizes = w->sizeTable;
    const std::uint32_t fonts = sizes ? (*sizes)[SizeKind_Fonts].count() : 0;
    info.display = static_cast<std::uint16_t>(DefaultJustification);
    if (fonts) {
      // With no font sizes there is no index to take: the explicit size serves.
      info.flags = kDesignatorSizeIndexed;
      // The index is held within the list: a current index of 9 with 5 font sizes gives 4.
      info.sizeIndex = CurrentFontSizeIndex < fonts ? CurrentFontSizeIndex : fonts - 1;
    }
    info.layer = w->TextLayer;
    info.explicitSize = CurrentTextExplicitSize;
    info.font = kDesignatorFont;
  }
  AddPlacedRecord(shown, Type_Transform, t);
  AddPlacedRecord(shown, kTypeAttributeLocatorInfo, info);
  ReleaseTower(&group);
  return shown;
}

// Finishes a placing click for the modes from Mode_NewSymbol to Mode_PlaceShape and returns 0 for
// others, with nothing changed. A return of 1 means the mode was ended, not that an item was
// placed.
int CommitInsertionMode(HWND window, std::uint8_t mode, pl3::Point point) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || mode < Mode_NewSymbol || mode > Mode_PlaceShape) return 0;
  const std::uint8_t savedAssist = w->AngleAssist;
  // Switched off while the handler runs and restored afterwards, so the user's setting outlasts
  // the placing.
  w->AngleAssist = 0;
  RecordDesignChange();
  pl3::Box* box = nullptr;
  switch (mode) {
    case Mode_NewSymbol: box = AcceptInsertion(point); break;
    case Mode_EditSymbol: box = ModifyInsertion(point); break;
    case Mode_AddNewShape: box = InsertNewPadLayer(); break;
    // The remaining modes of the range replace the shape on the routing layer. Option 1 deletes
    // the old entry but keeps its shape definition.
    default: box = EditPadLayerShape(w->RoutingLayer, 1); break;
  }
  RecordDesignChange();
  w->AngleAssist = savedAssist;
  // Cleared after the handler, which still reads the flag to choose the side; the next item then
  // starts on the top side.
  w->ViewFlags &= ~kViewDrawOtherSide;
  if (box) RedrawViewRect(window, box, 1);
  std::free(box);
  // Comes after the handlers because they take the held item from the window's Selection.
  ClearSelection();
  FreeInsertionArray(*w);
  w->EditMode = Mode_Idle;
  w->SubMode = 0;
  SetSelectionAndOptionsMenus(0);
  // The part is down and nothing is in hand: the bar says so at once, not
  // at the next move of the mouse.
  UpdateStatusBar(window);
  return 1;
}
