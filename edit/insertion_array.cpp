/*
 * Keeps the item held on the cursor while it is placed: copies of its primitives go into the
 * active window's Insertion array, which is drawn as a ghost through InsertionTransform at
 * InsertionGhostPoint. FillInsertionArray starts the copying and the walker hands each primitive
 * back to AddEntityToInsertion; when a parent is given, the copies go into the store under it
 * instead. Flipping and turning change InsertionTransform or the pending record. Ghosts are XOR
 * drawings, so one has to be erased with the old state before that state changes and drawn again
 * afterwards.
 */
#include "edit/insertion_array.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "draw/ghost_seams.h"
#include "draw/ghosts.h"
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/item_boxes.h"
#include "edit/key_command_seams.h"
#include "edit/macro_block_seams.h"
#include "edit/placing_seams.h"
#include "edit/window_data.h"
#include "geometry/arcs.h"
#include "geometry/transform.h"
#include "objects/attribute_locators.h"
#include "objects/design_walks.h"
#include "objects/designators.h"
#include "objects/entity_copy.h"
#include "objects/graphic_records.h"
#include "objects/io_ports.h"
#include "objects/item_helpers.h"
#include "objects/item_sides.h"
#include "objects/locator_dispatch.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/symbol_instances.h"
#include "objects/symbol_mirror.h"
#include "objects/symbol_seams.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "objects/walker.h"
#include "objects/walker_actions.h"
#include "objects/window_state.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "store/scratch_entity.h"
#include "store/seams.h"
#include "store/tower.h"

// Set only while FillInsertionArray runs with a parent. While it is set, AddEntityToInsertion
// stores copies under this node and leaves the window's array alone.
Tower* InsertionGhostingParent = nullptr;
// TurnInsertion tells the direction of a locator's turn by comparing addresses with element 0, so
// callers that turn by step pass an element of this array and not a copy of it.
pl3::Transform InsertionRotationSteps[2] = {pl3::R90, pl3::R270};

namespace {

constexpr std::uint16_t kTypeSchematicSymbol = 30;
constexpr std::uint32_t kPadOtherSide = 0x1;             // bit 0 of a 116's flags word
constexpr std::uint16_t kWalkTypeHoleExtra = 0x2;        // the fill's second bit on type 7
// The layer menu kind the pad-stack editor shows while a shape is held.
constexpr std::uint32_t kShapeSelectionMenu = 14;
constexpr std::uint32_t kViewShapePending = 0x4;         // ViewFlags bit 2
constexpr std::uint8_t kPadStackInnerLayer = 2;
constexpr std::uint8_t kPadStackLastLayer = 32;
constexpr std::uint32_t kInstanceInfoSize = 8;

void ResetInsertionGlobals() {
  InsertionGhostingParent = nullptr;  // the store is restarted under it
  InsertionRotationSteps[0] = pl3::R90;
  InsertionRotationSteps[1] = pl3::R270;
}
const bool gRegistered = pl3::RegisterGlobalReset(&ResetInsertionGlobals);

// Gives 0 for a handle without an entity, so callers can compare or switch on the code without a
// check of their own.
std::uint16_t CodeAt(const Tower* t) {
  const Entity* e = TowerEntity(t);
  return e ? e->typeCode : 0;
}

// The primitives a fill copies into the array; everything else goes to the
// container walk, which descends into what it holds.
bool IsInsertionPrimitive(std::uint16_t code) {
  switch (code) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 10: case 11: case 23: case 24: case 26:
    case 37: case 38: case 39: case 44: case 45: case 46: case 47:
      return true;
    default:
      return false;
  }
}

bool IsArcCode(std::uint16_t code) { return code == Type_Arc || code == Type_BoardOutlineArc; }

// Inside a pad stack the arc's sense follows the side: the placed item's side
// (ViewFlags bit 7) turned over once more when the pad itself lies on the
// other side.
bool PadStackOnOtherSide(const CurrentWindowData& w) {
  // The two sides combine as an exclusive or: a pad on the other side of a symbol that is itself
  // on the other side comes out as false, and the arc keeps its sense.
  bool other = (w.ViewFlags & kViewDrawOtherSide) != 0;
  if (w.CurrentPadStackInfo && (ReadU32(w.CurrentPadStackInfo, 0) & kPadOtherSide)) other = !other;
  return other;
}

void PrepareInsertedArc(EntityRecord* record, const CurrentWindowData& w) {
  auto& arc = record->as<ArcPayload>();
  // Exchanging start and end reverses the arc's sense. It has to come before PrepareArcEnds, which
  // works on the ends as they then stand.
  if ((WalkModeByte & kModeInPadStack) && PadStackOnOtherSide(w)) {
    std::swap(arc.startX, arc.endX);
    std::swap(arc.startY, arc.endY);
  }
  pl3::PrepareArcEnds(&arc);
}

// The walk's per-type table: every code wanted, holes with their extra bit.
void PrepareFillWalkTable() {
  for (std::uint16_t& word : WalkTypeFlags) word = kWalkTypeWanted;
  WalkTypeFlags[Type_Hole] |= kWalkTypeHoleExtra;
}

// Items of these codes are walked for their contents. FillInsertionArray passes any other item to
// AddEntityToInsertion directly.
bool WalksDescendants(std::uint16_t code) {
  return code == kTypeSchematicSymbol || code == Type_SymbolDefinition || code == Type_ShapeDefinition ||
         code == Type_PadStackDefinition;
}

// A leftover parent means an earlier fill never finished: its node goes.
void DropLeftoverGhostingParent() {
  if (!InsertionGhostingParent) return;
  ShowMessage(nullptr, "Internal Error - InsertionGhostingParent still exists", "FillInsertionArray");
  if (TowerEntity(InsertionGhostingParent)) DeleteEntity(InsertionGhostingParent);
  ReleaseTower(&InsertionGhostingParent);
}

// An instance without an info child of at least 8 bytes counts as lying on its normal side.
bool InstanceOnOtherSide(const Tower* instance) {
  const std::uint8_t* info = ChildPayloadOfAtLeast(instance, Type_SymbolInstanceInfo, kInstanceInfoSize);
  return info && (ReadU32(info, 0) & kSymbolInstanceOtherSide);
}

void SnapWindowCursor(CurrentWindowData& w) { SnapXY(&w.Cursor.x, &w.Cursor.y, 1); }

// A new symbol's moving ratsnest follows its pads.
void FollowRatsnest(CurrentWindowData& w) {
  if (CodeAt(w.Selection) != Type_SymbolDefinition) return;
  SnapWindowCursor(w);
  UpdateMovingPoints();
  RefreshRatsnestLines();
}

}  // namespace

// The walker's callback for each entity it meets. A primitive is copied through the transform,
// either under InsertionGhostingParent or into the window's array; anything else goes to the
// container handler. Returns 0 when there is no window, entity, handler or memory for the copy,
// otherwise 1 or the container handler's own result.
std::int32_t AddEntityToInsertion(const pl3::Transform* transform, Tower* entity, void* param, std::uint8_t mode,
                                  std::uint8_t action, std::int32_t* result) {
  CurrentWindowData* w = ActiveWindowData;
  Entity* e = TowerEntity(entity);
  if (!w || !e) return 0;
  const std::uint16_t code = e->typeCode;
  if (!IsInsertionPrimitive(code)) {
    if (!WalkHandlers.walkContainerEntity) return 0;
    // Gives the container handler somewhere to write when the caller passed no result pointer.
    std::int32_t ignored = 0;
    return WalkHandlers.walkContainerEntity(transform, entity, param, mode, action, result ? result : &ignored);
  }
  // Copies under a parent are not counted in InsertionCount, so the array's capacity does not
  // limit them. Only the handle is released here; the copied entity stays in the store.
  if (InsertionGhostingParent) {
    Tower* copy = CopyAndInsertEntity(InsertionGhostingParent, entity, transform);
    ReleaseTower(&copy);
    return 1;
  }
  if (w->InsertionCount >= kInsertionCapacity) return 1;  // the rest of the item is not ghosted
  auto* record = static_cast<EntityRecord*>(CopyEntity(EntityPayload(e), e->payloadSize, code, transform));
  if (!record) return 0;
  // The copy is adjusted, not the stored arc, so the design keeps its own start and end.
  if (IsArcCode(code)) PrepareInsertedArc(record, *w);
  w->Insertion[w->InsertionCount++] = record;
  return 1;
}

// Copies the item's primitives through the transform, identity when null. With freeOld 0 the
// records are added after those already in the array. The result is the array's whole count, so it
// includes earlier records and leaves out copies made under a parent.
std::uint32_t FillInsertionArray(const Tower* item, const pl3::Transform* transform, int freeOld,
                                 const Tower* parent) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return 0;
  PrepareFillWalkTable();
  if (freeOld) FreeInsertionArray(*w);
  DropLeftoverGhostingParent();
  // The global holds a handle of its own, so the release at the end of the fill leaves the
  // caller's parent handle valid.
  if (parent) InsertionGhostingParent = DuplicateTower(parent);
  const pl3::Transform& t = transform ? *transform : pl3::kIdentityTransform;
  if (TowerEntity(item)) {
    if (WalksDescendants(CodeAt(item))) {
      PerformTowerAction(&t, item, nullptr, 0, WalkAction_AddToInsertion, 0);
    } else {
      // The callback takes a handle it may change while the item is const, so it gets a duplicate
      // that is released straight afterwards.
      Tower* alone = DuplicateTower(item);
      std::int32_t result = 0;
      AddEntityToInsertion(&t, alone, nullptr, 0, WalkAction_AddToInsertion, &result);
      ReleaseTower(&alone);
    }
  }
  ReleaseTower(&InsertionGhostingParent);
  return w->InsertionCount;
}

// Finds the definition behind a placed item and fills from that, adding to what the array holds.
// The result is 1 for a filled symbol or pad-stack instance; a schematic symbol gives 0 even when
// its definition was filled.
int FillInsertionArrayFromInstance(const Tower* instance, const pl3::Transform* transform, const Tower* parent) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return 0;
  switch (CodeAt(instance)) {
    case kTypeSchematicSymbol: {
      Tower* record = ReferencedSymbolDefinition(instance);
      if (record) FillInsertionArray(record, transform, 0, parent);
      ReleaseTower(&record);
      return 0;
    }
    case Type_SymbolInstance: {
      Tower* definition = GetInstanceSymbolDef(instance);
      if (!definition) return 0;
      // The walk reads the instance from WalkParent and its side from ViewFlags. Both are borrowed
      // for this fill and put back after it, so the window's own parent handle and placement side
      // survive.
      Tower* savedHeld = w->WalkParent;
      const std::uint32_t savedView = w->ViewFlags;
      w->WalkParent = DuplicateTower(instance);
      // The arcs of its pads take the side the instance lies on.
      if (InstanceOnOtherSide(instance))
        w->ViewFlags |= kViewDrawOtherSide;
      else
        w->ViewFlags &= ~kViewDrawOtherSide;
      FillInsertionArray(definition, transform, 0, parent);
      ReleaseTower(&w->WalkParent);
      w->WalkParent = savedHeld;
      w->ViewFlags = savedView;
      ReleaseTower(&definition);
      return 1;
    }
    case Type_PadStackInstanceHier: {
      Tower* stack = GetPadStackDef(instance);
      if (!stack) return 0;
      FillInsertionArray(stack, transform, 0, parent);
      ReleaseTower(&stack);
      return 1;
    }
    default:
      return 0;
  }
}

namespace {

// The placement of a placed item: a pad by the Transform of its Pad-Stack
// Info, anything else by a Transform record of its own; and its Origin.
bool ReadPlacement(const Tower* item, pl3::Transform* placement, pl3::Point* origin) {
  // A pad keeps its transform inside a larger record, so both the minimum payload size and the
  // offset of the copy depend on this test.
  const bool pad = CodeAt(item) == Type_PadStackInstanceHier;
  const std::uint8_t* stored =
      pad ? ChildPayloadOfAtLeast(item, Type_PadStackInfo, sizeof(PadStackInfoRecord))
          : ChildPayloadOfAtLeast(item, Type_Transform, sizeof(pl3::Transform));
  if (!stored) return false;
  std::memcpy(placement, stored + (pad ? offsetof(PadStackInfoRecord, transform) : 0), sizeof *placement);
  OriginRecord* o = GetItemOrigin(item);
  *origin = o ? pl3::Point{o->x, o->y} : pl3::Point{0, 0};
  // GetItemOrigin hands over an allocated record that is freed here; an item without one has its
  // origin at (0, 0).
  std::free(o);
  return true;
}

}  // namespace

// Makes the transform that turns the item as it is placed but brings its origin to (0, 0). With an
// unrotated item whose origin is (100, 50), the translation becomes (-100, -50). The placement's
// own translation is dropped first, since the copy is to follow the cursor and not stay where the
// item lies.
int PlacedItemCopyTransform(const Tower* item, pl3::Transform* copy) {
  pl3::Point origin{};
  if (!ReadPlacement(item, copy, &origin)) return 0;
  copy->tx = copy->ty = 0;
  if (CodeAt(item) == kTypeSchematicSymbol && IsSymbolMirrored(item)) {
    // The copy shows a mirrored symbol as it is drawn: turned over first.
    pl3::Transform flip = pl3::kIdentityTransform;
    flip.a = -flip.a;
    // ComposeTransform leaves its result in the first argument, so the product is built in flip
    // and then copied back.
    pl3::ComposeTransform(&flip, copy);
    *copy = flip;
  }
  pl3::TransformVector(copy, origin.x, origin.y);
  copy->tx = -origin.x;
  copy->ty = -origin.y;
  return 1;
}

// Takes the origin through the whole placement, translation included, which gives the point in the
// design where the item's origin lies.
int PlacedItemReferencePoint(const Tower* item, pl3::Point* point) {
  pl3::Transform placement{};
  pl3::Point origin{};
  if (!ReadPlacement(item, &placement, &origin)) return 0;
  pl3::TransformSignedPoint(&placement, origin.x, origin.y);
  *point = origin;
  return 1;
}

// Builds a temporary node holding the optional offset, the transform and the item's primitives
// already taken through that transform. The node is the fill's parent, so the window's Insertion
// array is not touched. The caller receives the node's handle and has to release it.
Tower* CopyPlacedItemToTemporary(const Tower* item, const pl3::Transform& copy, const pl3::Point* offset) {
  if (!ActiveWindowData) return nullptr;
  Tower* node = InsertEmptyEntity(GetTemporaryCopyRoot(), Type_Temporary);
  if (!node) return nullptr;
  if (offset) {
    const std::int32_t words[2] = {offset->x, offset->y};
    Tower* t = InsertEntity(node, sizeof words, Type_Offset, words);
    ReleaseTower(&t);
  }
  Tower* t = InsertEntity(node, sizeof copy, Type_Transform, &copy);
  ReleaseTower(&t);
  FillInsertionArrayFromInstance(item, &copy, node);
  return node;
}

void ReportMissingTransform() { ShowMessage(nullptr, "Error retrieving transform", "CopySymbolToInsertion"); }

Tower* CopySymbolToInsertion(const Tower* item, pl3::Point grab) {
  CurrentWindowData* w = ActiveWindowData;
  pl3::Transform copy{};
  if (!w || !PlacedItemCopyTransform(item, &copy)) {
    ReportMissingTransform();
    return nullptr;
  }
  // Drawn at the block origin plus this offset: where the grab point lies.
  const pl3::Point offset{grab.x - w->BlockOrigin.x, grab.y - w->BlockOrigin.y};
  return CopyPlacedItemToTemporary(item, copy, &offset);
}

// Puts a symbol on the cursor: the given item, or one loaded through the window when item is null.
// Returns 0 when nothing could be held; by then the operation before it has already been
// cancelled.
int BeginPlacingItem(HWND window, EntityRecord** /*pendingSlot*/, const Tower* item) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return 0;
  // The cancel comes before the new item is put into Selection, so it deals with the old
  // operation's state and cannot take the new item with it.
  CancelCurrentOperation(window, w);
  Tower* held = nullptr;
  if (item) {
    held = DuplicateTower(item);
  } else if (LoadedSymbolDefinition* loaded = LoadAndInsertSymbolDefinition(window)) {
    held = loaded->definition;
    // The definition's handle passes to held. Clearing the field keeps FreeLoadedSymbolDefinition
    // from releasing it as well.
    loaded->definition = nullptr;
    FreeLoadedSymbolDefinition(loaded);
  }
  if (!held) return 0;
  FreezeTowerSizes(held);
  ReleaseTower(&w->Selection);
  w->Selection = held;
  // The array is filled untransformed because the ghost applies InsertionTransform each time it is
  // drawn. Turning or flipping the item then needs no new fill.
  FillInsertionArray(held, &pl3::kIdentityTransform, 1, nullptr);
  w->InsertionTransform = pl3::kIdentityTransform;
  const auto* origin = static_cast<const std::int32_t*>(GetEntityData(held, Type_Origin));
  w->InsertionOrigin = origin ? pl3::Point{origin[0], origin[1]} : pl3::Point{};
  // Moves the symbol's origin onto the ghost point: with an origin of (100, 50) the translation is
  // (-100, -50), so the origin is drawn exactly at InsertionGhostPoint.
  w->InsertionTransform.tx = -w->InsertionOrigin.x;
  w->InsertionTransform.ty = -w->InsertionOrigin.y;
  w->RoutingLayer = w->TopLayer;
  InsertionGhostPoint = w->Cursor;
  SnapXY(&InsertionGhostPoint.x, &InsertionGhostPoint.y, 0);
  UpdateStatusBar(window);
  InvalidateRect(window, nullptr, FALSE);
  return 1;
}

// Takes up the shape for one layer of the pad stack. Returns 1 when the stack already has an entry
// for the layer and its shape is held, 2 when a new shape is held for it, and 0 when there is no
// shape to hold.
int SelectLayer(HWND window, std::uint8_t layer) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return 0;
  const std::uint32_t savedLow = w->StateFlags & 0xFF;
  // The calls in between may alter StateFlags. Only the low byte goes back to its value on entry,
  // the higher bits stay as those calls left them, and the layer override is set whatever they
  // did.
  const auto restoreState = [&] { w->StateFlags = (w->StateFlags & ~0xFFu) | savedLow | kStateLayerOverride; };
  Tower* entry = w->design ? FindPadStackLayer(w->design, layer) : nullptr;
  if (entry) {
    ReleaseTower(&w->Selection);
    w->Selection = GetInfoTargetTower(entry, nullptr);
    if (!w->Selection) {
      ReleaseTower(&entry);
      ShowMessage(nullptr, "Unable to retrieve ShapeDef!", "SelectLayer");
      return 0;
    }
    TowerEntity(entry)->flags |= kEntitySelected;
    const std::uint8_t* info = PayloadOfAtLeast(TowerEntity(entry), sizeof(PadStackLayerRecord));
    pl3::Transform layerTransform = pl3::kIdentityTransform;
    // The transform is copied out of the entry's payload before the entry's handle is released. A
    // payload that is too short leaves the identity.
    if (info) std::memcpy(&layerTransform, info + offsetof(PadStackLayerRecord, transform), sizeof layerTransform);
    ReleaseTower(&entry);
    w->InsertionTransform = layerTransform;
    pl3::Box box{};
    const bool boxed = GetBox(w->Selection, &box) != 0;
    const auto* origin = static_cast<const std::int32_t*>(GetEntityData(w->Selection, Type_Origin));
    w->InsertionOrigin = origin ? pl3::Point{origin[0], origin[1]} : pl3::Point{};
    // Reads InsertionTransform and InsertionOrigin, so both have to be set by now.
    RecentreInsertion();
    w->OverrideLayer = layer;
    w->StateFlags |= kStateLayerOverride;
    // The ghost applies InsertionTransform to the array: its records stay in
    // the shape's own frame, under the window's placement transform only.
    FillInsertionArray(w->Selection, &w->PlacementTransform, 1, nullptr);
    restoreState();
    if (boxed) {
      // The box takes the entry's own transform and not the recentred InsertionTransform, because
      // the area to redraw is where the shape lies in the stack and not where the cursor holds it.
      GetRectangleBox(&box, &layerTransform);
      RedrawViewRect(window, &box, 1);
    }
    UpdateStatusBar(window);
    return 1;
  }
  w->OverrideLayer = layer;
  w->StateFlags |= kStateLayerOverride;
  ReleaseTower(&w->Selection);
  // The first successful load is remembered as a duplicate, and later layers without an entry
  // reuse it without loading again. A load that gives nothing leaves RememberedShape empty, so the
  // next call loads once more.
  if (!w->RememberedShape) {
    w->Selection = LoadShapeForInsertion(window, w->design, "shape");
    if (w->Selection) w->RememberedShape = DuplicateTower(w->Selection);
  } else {
    w->Selection = DuplicateTower(w->RememberedShape);
    ReloadShapeInsertion(w->Selection);
  }
  restoreState();
  return w->Selection ? 2 : 0;
}

// Turns SelectLayer's result into an edit mode: 1 places the shape the stack already has, 2 adds a
// new one. On 0 the mode, menus and routing layer stay as they were.
int SelectPadStackLayer(HWND window, std::uint8_t layer) {
  CurrentWindowData* w = ActiveWindowData;
  const int chosen = SelectLayer(window, layer);
  if (!w || chosen == 0) return 0;
  w->EditMode = chosen == 1 ? Mode_PlaceShape : Mode_AddNewShape;
  SetSelectionAndOptionsMenus(kShapeSelectionMenu);
  w->ViewFlags |= kViewShapePending;
  if (chosen == 2 && (layer == kPadStackInnerLayer || layer == kPadStackLastLayer) && w->KindOptions)
    w->KindOptions[0] &= static_cast<std::uint8_t>(~0x1u);
  w->RoutingLayer = layer;
  SnapWindowCursor(*w);
  return 1;
}

// Shifts the translation so that InsertionOrigin maps to (0, 0), which keeps the item's origin on
// the cursor. With no rotation, origin (100, 50) and translation (10, 20), the origin maps to
// (110, 70) and the translation becomes (-100, -50). It is needed after each change to the turning
// part of InsertionTransform.
void RecentreInsertion() {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  pl3::Point mapped = w->InsertionOrigin;
  pl3::TransformSignedPoint(&w->InsertionTransform, mapped.x, mapped.y);
  w->InsertionTransform.tx -= mapped.x;
  w->InsertionTransform.ty -= mapped.y;
}

// Toggles the array's ghost. A second call erases the first only if InsertionTransform,
// InsertionGhostPoint and the array are the same for both.
void GhostInsertion(HWND window) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  HDC dc = GetDC(window);
  GhostInsertionArrayOffset(dc, &w->InsertionTransform, InsertionGhostPoint.x, InsertionGhostPoint.y);
  ReleaseDC(window, dc);
}

void MoveInsertionGhost(HDC dc, pl3::Point cursor) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  SnapXY(&cursor.x, &cursor.y, 0);
  // The array's ghost carries the ratsnest lines: erasing it erases the old
  // lines, drawing it draws the lines recomputed in between.
  GhostInsertionArrayOffset(dc, &w->InsertionTransform, InsertionGhostPoint.x, InsertionGhostPoint.y);
  // The ghost point may change only between the two drawings: the first has to use the old point
  // to erase, the second the new one.
  InsertionGhostPoint = cursor;
  if (CodeAt(w->Selection) == Type_SymbolDefinition) {
    UpdateMovingPoints();
    RefreshRatsnestLines();
  }
  GhostInsertionArrayOffset(dc, &w->InsertionTransform, InsertionGhostPoint.x, InsertionGhostPoint.y);
}

namespace {

// The ghost of a pending record, drawn with the routing layer shown.
void GhostPendingOnRoutingLayer(HWND window, const EntityRecord* record) {
  CurrentWindowData* w = ActiveWindowData;
  LayerRecord& routing = w->layerTable.layers[w->RoutingLayer];
  const std::uint32_t saved = routing.flags;
  routing.flags |= kLayerVisible;
  HDC dc = GetDC(window);
  GhostEntity(dc, record, 0);
  ReleaseDC(window, dc);
  routing.flags = saved;
}

// The designator copy (33) or attribute display (110) being placed.
void GhostPlacedCopy(HWND window, std::uint8_t mode, const Tower* copy) {
  HDC dc = GetDC(window);
  if (mode == Mode_PlaceDesignator)
    GhostDesignator(dc, copy);
  else
    GhostAttributeLocator(dc, copy);
  ReleaseDC(window, dc);
}

// The layer byte of the placed copy's info (233 or 310).
void TakeCopyLayer(CurrentWindowData& w, std::uint8_t mode) {
  const std::uint16_t code =
      mode == Mode_PlaceDesignator ? static_cast<std::uint16_t>(Type_DesignatorInfo) : kTypeAttributeLocatorInfo;
  // Both kinds of info are read with DesignatorInfo's layout. Without a suitable info the routing
  // layer stays as it is.
  if (const std::uint8_t* info = PlacedCopyInfo(w, code)) w.RoutingLayer = info[offsetof(DesignatorInfo, layer)];
}

}  // namespace

// The temporary entity may be the info itself or may hold it as a child, and both are accepted.
// Gives null when there is no copy or its payload is shorter than a DesignatorInfo.
std::uint8_t* PlacedCopyInfo(const CurrentWindowData& w, std::uint16_t infoCode) {
  Entity* self = TowerEntity(w.TemporaryEntity);
  if (!self) return nullptr;
  if (self->typeCode == infoCode) return PayloadOfAtLeast(self, sizeof(DesignatorInfo));
  return ChildPayloadOfAtLeast(w.TemporaryEntity, infoCode, sizeof(DesignatorInfo));
}

// Turns what is being placed over to the other side, by edit mode: the held symbol, a designator
// or attribute copy, or else the pending graphic record. The status bar is updated even when
// nothing could be flipped.
void FlipInsertion(HWND window, EntityRecord** pendingSlot) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  EntityRecord* pending = pendingSlot ? *pendingSlot : nullptr;
  switch (w->EditMode) {
    case Mode_NewSymbol:
    case Mode_EditSymbol: {
      const std::uint16_t held = CodeAt(w->Selection);
      if (held != Type_SymbolDefinition && held != Type_SymbolInstance && held != Type_PadStackInfo) break;
      GhostInsertion(window);
      FlipInsertionToOtherSide(w->Selection);
      RecentreInsertion();
      // The placement side follows the flip, since PadStackOnOtherSide reads this bit when arcs
      // are next copied into the array.
      w->ViewFlags ^= kViewDrawOtherSide;
      // A routing layer other than the top one goes to the top, so an inner layer is not kept
      // through a flip.
      w->RoutingLayer = w->RoutingLayer == w->TopLayer ? w->BottomLayer : w->TopLayer;
      FollowRatsnest(*w);
      GhostInsertion(window);
      break;
    }
    case Mode_AddNewShape:
    case Mode_PlaceShape:
      MessageBeep(0);
      break;
    case Mode_PlaceDesignator:
    case Mode_PlaceAttributeLocator:
      if (!w->TemporaryEntity) break;
      GhostPlacedCopy(window, w->EditMode, w->TemporaryEntity);
      FlipInsertionToOtherSide(w->TemporaryEntity);
      GhostPlacedCopy(window, w->EditMode, w->TemporaryEntity);
      TakeCopyLayer(*w, w->EditMode);
      break;
    default:
      if (!pending || StoredCodeOfRecord(*pending) == Type_BoardOutlineLine) break;
      // Erases the ghost while RoutingLayer still names the old layer; the call after the flip
      // draws it with the new layer made visible.
      GhostPendingOnRoutingLayer(window, pending);
      // The item goes on the next layer, and so does what is drawn after it:
      // the status bar names that layer, the ghost shows on it, and a track
      // that goes on from here gets its via where the layer changed.
      if (FlipGraphicRecordSide(pending, StoredCodeOfRecord(*pending))) w->RoutingLayer = pending->head().layer;
      GhostPendingOnRoutingLayer(window, pending);
      break;
  }
  UpdateStatusBar(window);
}

namespace {

// Applies one turn to whatever the edit mode holds. The byStep flag marks a quarter turn from
// InsertionRotationSteps as against a transform given by the caller. The result is not a plain
// success flag: dimensioner labels, macro blocks and rectangles give 0 even after they have
// turned.
int TurnInsertion(HWND window, EntityRecord** pendingSlot, pl3::Point point, const pl3::Transform& step,
                  bool byStep) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return 0;
  EntityRecord* pending = pendingSlot ? *pendingSlot : nullptr;
  switch (w->EditMode) {
    case Mode_NewSymbol:
    case Mode_EditSymbol:
    case Mode_AddNewShape:
    case Mode_PlaceShape:
      // No ghost is drawn in this case, unlike the text and placed copy cases, so erasing and
      // redrawing the array around the call is left to the caller.
      pl3::ComposeLinearTransform(&w->InsertionTransform, &step);
      RecentreInsertion();
      FollowRatsnest(*w);
      SnapWindowCursor(*w);
      return 1;
    case Mode_AddNewString:
    case Mode_EditString: {
      if (!pending) return 0;
      HDC dc = GetDC(window);
      GhostEntity(dc, pending, 0);
      auto& text = pending->as<TextPayload>();
      // With the translation cleared, the step turns the text without swinging its position around
      // the design's origin. The position is then set afresh from the cursor: point (1000, 500)
      // less a cursor offset of (30, 20) gives (970, 480) before snapping.
      text.textTransform.tx = text.textTransform.ty = 0;
      pl3::ComposeTransform(&text.textTransform, &step);
      pl3::Point at{point.x - w->CursorOffset.x, point.y - w->CursorOffset.y};
      SnapXY(&at.x, &at.y, 0);
      text.textTransform.tx = at.x;
      text.textTransform.ty = at.y;
      GhostEntity(dc, pending, 0);
      ReleaseDC(window, dc);
      return 1;
    }
    case Mode_AddNewDimensionerText:
    case Mode_AddNewAngleDimensionerText: {
      // The label of the dimensioner being placed turns about its own point;
      // a given transform is taken whole and drawn by the caller.
      if (!pending) return 0;
      pl3::Transform& label = pending->as<DimensionerPayload>().labelTransform;
      if (!byStep) {
        pl3::ComposeTransform(&label, &step);
        return 0;
      }
      HDC dc = GetDC(window);
      GhostEntity(dc, pending, 0);
      // Only the linear part is composed, so the label turns and its position stays.
      pl3::ComposeLinearTransform(&label, &step);
      GhostEntity(dc, pending, 0);
      ReleaseDC(window, dc);
      return 0;
    }
    case Mode_PlaceDesignator:
    case Mode_PlaceAttributeLocator: {
      // Points at the stored transform of the copy, so composing into it changes the copy in place
      // and the second ghost already shows the turn.
      auto* placement = static_cast<pl3::Transform*>(GetEntityData(w->TemporaryEntity, Type_Transform));
      if (!placement) return 0;
      GhostPlacedCopy(window, w->EditMode, w->TemporaryEntity);
      pl3::ComposeLinearTransform(placement, &step);
      GhostPlacedCopy(window, w->EditMode, w->TemporaryEntity);
      return 1;
    }
    default:
      break;
  }
  if (byStep && (w->EditMode == Mode_AddNewLocator || w->EditMode == Mode_PositionLocator)) {
    if (!pending) return 0;
    auto& locator = pending->as<LocatorPayload>();
    const std::uint16_t kind = locator.kind;
    // A locator being positioned turns whatever its kind. One being added turns only for the five
    // kinds listed, and for the others the call ends without drawing.
    const bool turns = w->EditMode == Mode_PositionLocator || kind == 6 || kind == 9 || kind == 10 || kind == 13 ||
                       kind == 14;
    if (!turns) return 0;
    GhostPendingOnRoutingLayer(window, pending);
    // The test is on the address and not on the values: a copy of the first step would count as
    // the other direction.
    RotateLocatorText(&locator, &step == &InsertionRotationSteps[0] ? 1 : 0);
    GhostPendingOnRoutingLayer(window, pending);
    return 1;
  }
  if (byStep && w->EditMode == Mode_PlaceMacroBlock) {
    if (pending && MacroBlockPaste.rotate) MacroBlockPaste.rotate(window, pending, &step);
    return 0;
  }
  // Reached by the modes without a case of their own, where only a pending rectangle turns.
  if (pending && StoredCodeOfRecord(*pending) == Type_Rectangle) {
    GhostPendingOnRoutingLayer(window, pending);
    pl3::ComposeTransform(&pending->head().transform, &step);
    GhostPendingOnRoutingLayer(window, pending);
  }
  return 0;
}

}  // namespace

// Turns by a quarter: a direction other than 0 takes step 0 (R90 after a reset), and 0 takes step
// 1 (R270).
int RotateInsertion(HWND window, EntityRecord** pendingSlot, pl3::Point point, int direction) {
  CurrentWindowData* w = ActiveWindowData;
  int which = direction ? 0 : 1;
  // A copy placed with a symbol on the other side turns the other way.
  if (w && w->editorKind == kEditorPcb &&
      (w->EditMode == Mode_PlaceDesignator || w->EditMode == Mode_PlaceAttributeLocator)) {
    Tower* owner = GetEnclosingTower(w->TemporaryEntity, Type_SymbolInstance);
    // Exchanges the two steps: direction 1 first gives index 0, and for a symbol on the other side
    // index 1.
    if (InstanceOnOtherSide(owner)) which = 1 - which;
    ReleaseTower(&owner);
  }
  return TurnInsertion(window, pendingSlot, point, InsertionRotationSteps[which], true);
}

int RotateInsertionBy(HWND window, EntityRecord** pendingSlot, pl3::Point point, const pl3::Transform* step) {
  if (!step) return 0;
  return TurnInsertion(window, pendingSlot, point, *step, false);
}

// The walker reaches AddEntityToInsertion through this table, so it has to be filled before
// FillInsertionArray is given an item whose contents are walked.
void RegisterInsertionWalkHandlers() { WalkHandlers.addEntityToInsertion = &AddEntityToInsertion; }
