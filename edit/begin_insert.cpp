// The begin-insert handlers and the choice of handler by editor kind and
// insertion type.
#include <cstring>

#include "draw/ghosts.h"
#include "draw/grids.h"
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/insertion.h"
#include "edit/insertion_seams.h"
#include "edit/window_data.h"
#include "objects/colours.h"
#include "objects/dimensioners.h"
#include "objects/editor_seams.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/item_helper_seams.h"
#include "objects/selection_menus.h"
#include "objects/text_item_services.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/gdi.h"
#include "platform/menus.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"

// Starts the placing of a new graphic item. BeginGraphicInsertion looks up the window's insert
// type and editor kind, takes a device context and calls one handler. The handler replaces the
// record in the caller's slot, fills it at the snapped cursor, sets the insertion type and edit
// mode, and draws the first ghost; text runs its dialog first and has the window redrawn instead.
// Handlers share ActiveWindowData: the RoutingLayer one of them leaves is where the next search
// for a layer starts. The record must be filled before the placing mode is entered, because the
// ghost is drawn from it.
std::uint32_t ProgramOptionWord = 0;
pl3::Point ArcToolFirstPoint{};
pl3::Point ArcToolSecondPoint{};
std::int32_t ArcToolRadius = 0;

namespace {

// Puts the four tool globals back to their initial zeros; with ProgramOptionWord at 0 the next
// hole is a plated one.
void ResetInsertionGlobals() {
  ProgramOptionWord = 0;
  ArcToolFirstPoint = {};
  ArcToolSecondPoint = {};
  ArcToolRadius = 0;
}
// The constant exists for its initialiser, which registers the reset during static initialisation.
const bool gRegistered = pl3::RegisterGlobalReset(&ResetInsertionGlobals);

// The three sizes share one scale, 36576 units to a thou: 16 * 36576 = 585216, 5 * 36576 = 182880
// and 3 * 36576 = 109728.
constexpr std::int32_t kCentroidSize = 585216;    // 16 thou
constexpr std::int32_t kThinLineWidth = 182880;   // 5 thou
constexpr std::int32_t kThinArcWidth = 109728;    // 3 thou
constexpr std::uint8_t kPlatedSlotLayer = 129;
constexpr std::uint8_t kNonPlatedSlotLayer = 130;
constexpr std::uint16_t kPolygonLayerKindCopper = LayerKind_Copper;

// Edit cursor kinds of the tools.
constexpr std::uint32_t kCursorLine = 7, kCursorArc = 1, kCursorCircle = 2, kCursorPolygon = 13,
                        kCursorRectangle = 14, kCursorHole = 6, kCursorCentroid = 23;

bool IsSchematicKind(std::uint32_t kind) { return kind == kEditorSchematicSymbol || kind == kEditorSchematic; }

// The mask keeps the index within 0 to 255, so 300 would read entry 44.
bool LayerEnabled(const CurrentWindowData& w, std::uint32_t layer) {
  return (w.layerTable.layers[layer & 0xFF].flags & kLayerSelectable) != 0;
}

// Without a size table the index falls back to 0, so callers need no check of their own.
std::uint32_t DefaultSizeIndex(const CurrentWindowData& w, std::uint32_t kind) {
  return w.sizeTable ? (*w.sizeTable)[kind].defaultIndex : 0;
}

// A fresh record of the type on the layer, identity transforms, owned by the slot.
EntityRecord* NewPending(EntityRecord** slot, std::uint16_t type, std::uint8_t layer) {
  // Deleting null does nothing, so an empty slot is fine. A record already there is gone after
  // this line, and pointers to it must not be used again.
  delete *slot;
  EntityRecord* r = NewEntityRecord().release();
  InitialiseEntityRecord(r, type, &pl3::kIdentityTransform, layer);
  *slot = r;
  return r;
}

// The flag and the index must be in the head before ResolveRecordSizes, which gets nothing but the
// record to work from.
void SetDefaultSize(EntityRecord* r, const CurrentWindowData& w, std::uint32_t sizeKind) {
  r->head().sizeFlags = kSizeByIndex;
  r->head().sizeIndex = DefaultSizeIndex(w, sizeKind);
  ResolveRecordSizes(*r);
}

// The snap is handed the caller's own button record and Cursor is read afterwards, so the result
// is the position after snapping, not the raw click.
pl3::Point SnappedCursor(const InsertTarget& t, ButtonRecord* point) {
  SnapDragPoint(t.window, point);
  return point->Cursor;
}

// The mode, the cursor and the first ghost of a handler.
void EnterPlacingMode(const InsertTarget& t, CurrentWindowData& w, const EntityRecord* r, std::uint8_t mode,
                      std::uint32_t cursor) {
  // Call this last in a handler: the ghost shows the record as it stands now. A null device
  // context skips the ghost but still sets the mode and the cursor.
  w.EditMode = mode;
  w.SubMode = 0;
  SetEditCursor(cursor);
  if (t.dc) GhostEntity(t.dc, r, 0);
}

// The whole value is compared, not single bits, so kLinePlain or a combination of states gives
// Type_Track.
std::uint16_t LineInsertionType(std::uint8_t variant) {
  switch (variant) {
    case kStateThermalBreak: return Type_ThermalBreak;
    case kStateLinkedCut: return Type_LinkedCut;
    case kStateStarEarth: return Type_StarEarthTrack;
    case kStateBoardOutline: return Type_BoardOutlineLine;
    case kStatePlatedSlot: return Type_PlatedSlot;
    case kStateNonPlatedSlot: return Type_NonPlatedSlot;
    default: return Type_Track;
  }
}

// The line record at a point; shared by the line tool and the continued track.
EntityRecord* StartLine(const InsertTarget& t, CurrentWindowData& w, EntityRecord** slot, pl3::Point at,
                        std::uint8_t variant) {
  // The layer is settled in up to three steps, later ones overriding earlier ones: the general
  // choice, then an enabled copper layer for the copper variants outside schematics, then the
  // fixed layer of a slot. A board outline line is not a copper variant and keeps the general
  // choice.
  std::uint8_t layer = NewItemLayer(w, Type_Track);
  const bool copperVariant = variant == kStateThermalBreak || variant == kStateLinkedCut ||
                             variant == kStateStarEarth || variant == kStatePlatedSlot ||
                             variant == kStateNonPlatedSlot;
  if (copperVariant && !IsSchematicKind(w.editorKind))
    layer = EnabledLayerOfKind(w, w.RoutingLayer, LayerKind_Copper);
  // The slot layers are set without asking whether they are enabled, so a plated slot lands on 129
  // even when that layer is not selectable.
  if (variant == kStatePlatedSlot) layer = kPlatedSlotLayer;
  if (variant == kStateNonPlatedSlot) layer = kNonPlatedSlotLayer;
  // Every variant is stored as Type_Track; the state bit set next tells them apart in the record,
  // while the insertion type set by the caller names the variant.
  EntityRecord* r = NewPending(slot, Type_Track, layer);
  r->header.state |= variant;
  r->header.headerLayer = 0;  // the bend flags of the ghost
  SetDefaultSize(r, w, SizeKind_Lines);
  auto& l = r->as<LinePayload>();
  // Both ends start at the same point, so the line has no length yet.
  l.x1 = l.x2 = at.x;
  l.y1 = l.y2 = at.y;
  // NewItemLayer and EnabledLayerOfKind start from RoutingLayer, so the next item tries this layer
  // first.
  w.RoutingLayer = layer;
  w.LastTrackLayer = layer;
  (void)t;
  return r;
}

// The table is an array of 16-bit flags inside a byte payload, hence the memcpy: layer 3 goes to
// bytes 6 and 7 after the table's offset.
void FillLayerTable(EntityRecord* r, std::uint16_t (*flag)(std::uint32_t)) {
  for (std::uint32_t layer = 0; layer < kLayerCount; ++layer) {
    const std::uint16_t v = flag(layer);
    std::memcpy(r->payload + kHoleLayerTableOffset + 2 * layer, &v, sizeof v);
  }
}

// An owner-drawn item keeps its text in the frame's record (replacing the
// item would drop the record with the item's drawing); a plain one takes
// the text.
void ShowHoleItem(HMENU menu, UINT id, const char* text, bool checked) {
  MENUITEMINFOA info{};
  // cbSize has to be set before the call, or GetMenuItemInfoA fails. The mask asks for type and
  // data but no string, so no text buffer is needed.
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA | MIIM_FTYPE;
  // A failed query, or an owner-drawn item with no data, falls through to ModifyMenu below.
  if (GetMenuItemInfoA(menu, id, FALSE, &info) && (info.fType & MFT_OWNERDRAW) && info.dwItemData) {
    SetOwnerDrawnItemText(info.dwItemData, text);
    CheckMenuItem(menu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
    return;
  }
  // The item's own id is passed again as the new id, so its command stays the same when the text
  // is replaced.
  ModifyMenu(menu, id, MF_BYCOMMAND | MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED), id, text);
}

// The checked item gets the tab and the H, and the other is rewritten without them, so the key is
// shown on one item at a time. With no frame window or menu nothing happens.
void ShowHoleChoice(bool nonPlated) {
  HMENU menu = FrameWindow ? GetMenu(FrameWindow) : nullptr;
  if (!menu) return;
  if (nonPlated) {
    ShowHoleItem(menu, kPlatedHoleMenuId, "Plated through", false);
    ShowHoleItem(menu, kNonPlatedHoleMenuId, "Non plated through\tH", true);
  } else {
    ShowHoleItem(menu, kNonPlatedHoleMenuId, "Non plated through", false);
    ShowHoleItem(menu, kPlatedHoleMenuId, "Plated through\tH", true);
  }
}

// Holes and vias: the drill span, the sizes and the per-layer table.
void StartHole(const InsertTarget& t, EntityRecord** slot, ButtonRecord* point, bool via) {
  // The window is used without a test; BeginInsertHole and BeginInsertVia check it, the slot and
  // the point first.
  CurrentWindowData& w = *ActiveWindowData;
  // The record is made on TopLayer and its style field then takes BottomLayer, so the span starts
  // out as the window's full one.
  EntityRecord* r = NewPending(slot, Type_Hole, w.TopLayer);
  auto& h = r->as<HolePayload>();
  h.hole.style = w.BottomLayer;
  r->head().sizeFlags = kSizeByIndex;
  r->head().sizeIndex = DefaultSizeIndex(w, via ? SizeKind_Vias : SizeKind_Holes);
  const pl3::Point at = SnappedCursor(t, point);
  h.hole.centreX = at.x;
  h.hole.centreY = at.y;
  if (via) {
    h.hole.flags = kHoleIsVia | kHoleQuartered;
    FillLayerTable(r, &ViaLayerFlag);
    // The default via's span and tenting, as the via options left them.
    if (w.DefaultViaSpan[1]) {
      // A second entry of 0 means no stored span, and the one from TopLayer to BottomLayer then
      // stays.
      h.hole.head.layer = w.DefaultViaSpan[0];
      h.hole.head.spare = w.DefaultViaSpan[1];
    }
    h.word72 = w.DefaultViaResist;
  } else {
    // The choice between plated and non plated comes from the option word and not from the insert
    // type; a set bit leaves the flags at 0.
    const bool nonPlated = (ProgramOptionWord & kOptionNonPlatedHoles) != 0;
    h.hole.flags = nonPlated ? 0 : kHoleQuartered;
    FillLayerTable(r, &HoleLayerFlag);
    ShowHoleChoice(nonPlated);
    h.hole.flags &= static_cast<std::uint8_t>(~kHoleIsVia);
  }
  // Sizes are resolved after the index and the via or hole flags are written, so the resolver sees
  // the finished record.
  ResolveEntitySizes(r->payload, Type_Hole);
  w.RoutingLayer = r->head().layer;
  // A via has the type code Type_Hole too, and both share one edit mode; the flags, the size list
  // and the layer table make the difference.
  w.InsertionTypeCode = Type_Hole;
  SetSelectionAndOptionsMenus(GetSelectionMenuKind(Type_Hole, nullptr));
  EnterPlacingMode(t, w, r, Mode_AddNewVia, kCursorHole);
}

bool DesignHas(const CurrentWindowData& w, std::uint16_t type) {
  Tower* child = w.design ? GetChildTower(w.design, type) : nullptr;
  // The answer is taken before the release, which gets the address of the pointer. A window
  // without a design counts as having no such item.
  const bool found = child != nullptr;
  ReleaseTower(&child);
  return found;
}

}  // namespace

// Layers 0, 33, 36 and 37 give 0 and the rest 1, so 34 and 35 inside that range still count.
std::uint16_t HoleLayerFlag(std::uint32_t layer) {
  return (layer == 0 || layer == 33 || layer == 36 || layer == 37) ? 0 : 1;
}

// The gap is wider than for a hole: 32 gives 1, 33 to 72 give 0, 73 gives 1 again, and the two
// slot layers 129 and 130 give 0.
std::uint16_t ViaLayerFlag(std::uint32_t layer) {
  return (layer == 0 || (layer >= 33 && layer <= 72) || layer == 129 || layer == 130) ? 0 : 1;
}

// In a schematic the layer byte carries the colour of the type. Elsewhere the first enabled layer
// wins in this order: the routing layer, the one after it, then the lowest number.
std::uint8_t NewItemLayer(const CurrentWindowData& w, std::uint16_t type) {
  if (IsSchematicKind(w.editorKind)) return static_cast<std::uint8_t>(GetTypeColour(type));
  if (LayerEnabled(w, w.RoutingLayer)) return w.RoutingLayer;
  const std::uint8_t next = GetNextLayerOfKind(w.RoutingLayer, 0);
  // When the next layer is the routing layer itself it has just failed the test, so it is not
  // tried again.
  if (next != w.RoutingLayer && LayerEnabled(w, next)) return next;
  for (std::uint32_t layer = 0; layer < kLayerCount; ++layer)
    if (LayerEnabled(w, layer)) return static_cast<std::uint8_t>(layer);
  // With no layer enabled the routing layer is used all the same, so a caller cannot tell this
  // case from a normal result.
  return w.RoutingLayer;
}

// Searches in a ring, starting with the given layer itself: from 5 it tries 5, 6 and so on to the
// last layer, then 0 to 4. Kind 0 accepts any kind. If nothing fits, the given layer comes back,
// whatever its kind or state.
std::uint8_t EnabledLayerOfKind(const CurrentWindowData& w, std::uint8_t layer, std::uint16_t kind) {
  const auto fits = [&](std::uint32_t l) {
    return LayerEnabled(w, l) && (kind == 0 || w.layerTable.layers[l & 0xFF].kind == kind);
  };
  for (std::uint32_t step = 0; step < kLayerCount; ++step) {
    const std::uint32_t l = (layer + step) % kLayerCount;
    if (fits(l)) return static_cast<std::uint8_t>(l);
  }
  return layer;
}

void BeginInsertLine(const InsertTarget& t, EntityRecord** slot, ButtonRecord* point, std::uint8_t variant) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !slot || !point) return;
  const pl3::Point at = SnappedCursor(t, point);
  EntityRecord* r = StartLine(t, *w, slot, at, variant);
  SetInsertionType(LineInsertionType(variant));
  EnterPlacingMode(t, *w, r, Mode_AddNewTrack, kCursorLine);
}

void BeginInsertThermalBreak(const InsertTarget& t, EntityRecord** s, ButtonRecord* p) {
  BeginInsertLine(t, s, p, kStateThermalBreak);
}
void BeginInsertLinkedCut(const InsertTarget& t, EntityRecord** s, ButtonRecord* p) {
  BeginInsertLine(t, s, p, kStateLinkedCut);
}
void BeginInsertStarEarthTrack(const InsertTarget& t, EntityRecord** s, ButtonRecord* p) {
  BeginInsertLine(t, s, p, kStateStarEarth);
}
void BeginInsertBoardOutlineLine(const InsertTarget& t, EntityRecord** s, ButtonRecord* p) {
  BeginInsertLine(t, s, p, kStateBoardOutline);
}
void BeginInsertPlatedSlot(const InsertTarget& t, EntityRecord** s, ButtonRecord* p) {
  BeginInsertLine(t, s, p, kStatePlatedSlot);
}
void BeginInsertNonPlatedSlot(const InsertTarget& t, EntityRecord** s, ButtonRecord* p) {
  BeginInsertLine(t, s, p, kStateNonPlatedSlot);
}

void BeginInsertRoutedLine(const InsertTarget& t, EntityRecord** s, ButtonRecord* p) {
  if (CurrentWindowData* w = ActiveWindowData) {
    // The flag and the top layer must be set before BeginInsertLine, because StartLine takes the
    // layer from RoutingLayer. BeginGraphicInsertion leaves the flag alone for this insert type.
    w->StateFlags |= kStateRoutedLine;
    w->RoutingLayer = w->TopLayer;
  }
  BeginInsertLine(t, s, p, kLinePlain);
}

// Takes the start point as given, with no button record and no snap, so the new piece begins
// exactly at the point the caller passes.
void BeginContinueTrack(const InsertTarget& t, EntityRecord** slot, pl3::Point at) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !slot) return;
  EntityRecord* r = StartLine(t, *w, slot, at, kLinePlain);
  SetInsertionType((w->StateFlags & kStateRoutedLine) ? Type_RoutedLine : Type_Track);
  EnterPlacingMode(t, *w, r, Mode_AddNewTrack, kCursorLine);
}

void BeginInsertRectangle(const InsertTarget& t, EntityRecord** slot, ButtonRecord* point) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !slot || !point) return;
  EntityRecord* r = NewPending(slot, Type_Rectangle, NewItemLayer(*w, Type_Rectangle));
  const pl3::Point at = SnappedCursor(t, point);
  auto& rect = r->as<RectanglePayload>().rect;
  rect.centreX = at.x;
  rect.centreY = at.y;
  SetDefaultSize(r, *w, SizeKind_Rectangles);
  w->RoutingLayer = r->head().layer;
  SetInsertionType(Type_Rectangle);
  EnterPlacingMode(t, *w, r, Mode_AddNewRectangle, kCursorRectangle);
}

void BeginInsertCircle(const InsertTarget& t, EntityRecord** slot, ButtonRecord* point) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !slot || !point) return;
  EntityRecord* r = NewPending(slot, Type_Circle, NewItemLayer(*w, Type_Circle));
  const pl3::Point at = SnappedCursor(t, point);
  auto& c = r->as<CirclePayload>();
  c.centreX = at.x;
  c.centreY = at.y;
  SetDefaultSize(r, *w, SizeKind_Circles);
  w->RoutingLayer = r->head().layer;
  SetInsertionType(Type_Circle);
  EnterPlacingMode(t, *w, r, Mode_AddNewCircle, kCursorCircle);
}

namespace {

// Shared start of both arc tools: it hands back the snapped point and leaves the centre for the
// caller to fill. An outline arc remains a Type_Arc record marked by a state bit; its own name
// goes to the insertion type alone.
EntityRecord* StartArc(const InsertTarget& t, CurrentWindowData& w, EntityRecord** slot, ButtonRecord* point,
                       std::uint8_t variant, pl3::Point* at) {
  EntityRecord* r = NewPending(slot, Type_Arc, NewItemLayer(w, Type_Arc));
  if (variant == kStateOutlineArc) r->header.state |= kStateOutlineArc;
  r->header.headerLayer = 0;
  *at = SnappedCursor(t, point);
  SetDefaultSize(r, w, SizeKind_Lines);
  w.RoutingLayer = r->head().layer;
  SetInsertionType(variant == kStateOutlineArc ? Type_BoardOutlineArc : Type_Arc);
  return r;
}

}  // namespace

void BeginInsertArcByCentre(const InsertTarget& t, EntityRecord** slot, ButtonRecord* point, std::uint8_t variant) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !slot || !point) return;
  pl3::Point at{};
  EntityRecord* r = StartArc(t, *w, slot, point, variant, &at);
  auto& a = r->as<ArcPayload>();
  a.centreX = at.x;
  a.centreY = at.y;
  // The click is the centre here, so the next step asks for the radius.
  EnterPlacingMode(t, *w, r, Mode_SetArcRadius, kCursorArc);
}

void BeginInsertBoardOutlineArc(const InsertTarget& t, EntityRecord** s, ButtonRecord* p) {
  BeginInsertArcByCentre(t, s, p, kStateOutlineArc);
}

void BeginInsertArcByEnds(const InsertTarget& t, EntityRecord** slot, ButtonRecord* point, std::uint8_t variant) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !slot || !point) return;
  pl3::Point at{};
  EntityRecord* r = StartArc(t, *w, slot, point, variant, &at);
  auto& a = r->as<ArcPayload>();
  a.centreX = at.x;
  a.centreY = at.y;
  // The click is an end of the arc, so it is also kept outside the record, where it survives a
  // later change of the centre.
  ArcToolFirstPoint = at;
  EnterPlacingMode(t, *w, r, Mode_SetArcEndPoint, kCursorArc);
}

void BeginInsertPolygon(const InsertTarget& t, EntityRecord** slot, ButtonRecord* point, std::uint16_t layerKind) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !slot || !point) return;
  // A schematic ignores layerKind and takes the type's colour. Elsewhere a layerKind of 0 allows
  // any enabled layer.
  const std::uint8_t layer = IsSchematicKind(w->editorKind)
                                 ? static_cast<std::uint8_t>(GetTypeColour(Type_Polygon))
                                 : EnabledLayerOfKind(*w, w->RoutingLayer, layerKind);
  EntityRecord* r = NewPending(slot, Type_Polygon, layer);
  r->header.headerLayer = 0;
  const pl3::Point at = SnappedCursor(t, point);
  auto& p = r->as<PolygonHead>();
  p.count = 2;  // the first point and the live point that follows the cursor
  p.editIndex = 1;
  p.extra[0] = p.extra[1] = at;
  pl3::PolygonPoints(&p)[0] = pl3::PolygonPoints(&p)[1] = at;
  w->RoutingLayer = layer;
  SetInsertionType((r->header.state & kStatePlane) ? Type_Plane : Type_Polygon);
  EnterPlacingMode(t, *w, r, Mode_AddNewPolygon, kCursorPolygon);
}

namespace {

// A polygon of the copper kind with a state bit, set after its insertion type.
void BeginMarkedPolygon(const InsertTarget& t, EntityRecord** slot, ButtonRecord* point, std::uint8_t state) {
  BeginInsertPolygon(t, slot, point, kPolygonLayerKindCopper);
  if (*slot) {
    // The two ghost calls enclose the change of state: the first goes over the ghost
    // BeginInsertPolygon drew, with the same bits, and the second shows the polygon with the new
    // ones.
    GhostEntity(t.dc, *slot, 0);
    (*slot)->header.state |= state;
    GhostEntity(t.dc, *slot, 0);
  }
}

}  // namespace

void BeginInsertPlane(const InsertTarget& t, EntityRecord** s, ButtonRecord* p) {
  BeginMarkedPolygon(t, s, p, kStatePlane);
}
void BeginInsertPlaneCutout(const InsertTarget& t, EntityRecord** s, ButtonRecord* p) {
  BeginMarkedPolygon(t, s, p, kStatePlaneCutout);
}

void BeginInsertComponentOutline(const InsertTarget& t, EntityRecord** slot, ButtonRecord* point,
                                 std::uint16_t type) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !slot || !point) return;
  std::int32_t height = 0;
  // Both single-item checks come before the slot is touched, so a refusal leaves the pending
  // record and the edit mode as they were. Other outline types may occur more than once.
  if (type == Type_ComponentPlacementOutline && DesignHas(*w, type)) {
    MessageBox(t.window, "A placement polygon already exists.", "Pelmora3", MB_OK);
    return;
  }
  if (type == Type_ComponentBodyOutline) {
    if (DesignHas(*w, type)) {
      MessageBox(t.window, "A body polygon already exists.", "Pelmora3", MB_OK);
      return;
    }
    // Any result but 1 gives up before a record is made. Types that skip this dialog keep a height
    // of 0.
    if (RunBodyHeightDialog(t.window, &height) != 1) return;
  }
  BeginInsertPolygon(t, slot, point, kPolygonLayerKindCopper);
  EntityRecord* r = *slot;
  if (!r) return;
  GhostEntity(t.dc, r, 0);
  r->header.state |= kStateKeepout;
  // The record is built as a polygon and renamed afterwards, so the polygon set-up serves all
  // outline types.
  r->header.recordType = type;
  // The body height travels in the head's reserved field.
  r->as<PolygonHead>().head.reserved = static_cast<std::uint32_t>(height);
  // These two outlines are forced to layer 1, while RoutingLayer keeps the layer
  // BeginInsertPolygon chose.
  if (type == Type_ComponentPlacementOutline || type == Type_ComponentBodyOutline) r->head().layer = 1;
  GhostEntity(t.dc, r, 0);
}

void BeginInsertText(const InsertTarget& t, EntityRecord** slot, ButtonRecord* point) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !slot || !point) return;
  EntityRecord* r = NewPending(slot, Type_Text, NewItemLayer(*w, Type_Text));
  auto& text = r->as<TextPayload>();
  // Four bytes are copied: the three letters and the terminating zero.
  std::memcpy(text.text, "abc", 4);
  text.textTransform = pl3::kIdentityTransform;
  const std::uint32_t font = w->CurrentFont;
  // The font goes in as four raw bytes because the field is a byte array.
  std::memcpy(text.bytes52, &font, sizeof font);
  text.justification = w->TextOption;
  r->head().sizeFlags = kSizeByIndex;
  r->head().sizeIndex = DefaultSizeIndex(*w, SizeKind_Fonts);
  ResolveEntitySizes(r->payload, Type_Text);
  w->RoutingLayer = r->head().layer;
  const INT_PTR result = RunStringDialogEx(t.window, &text);
  // The dialog writes at most the record's room; keep the string terminated.
  r->payload[kTextRoom - 1] = 0;
  if (result != 1) {
    // On cancel the slot is emptied as well as the record freed, so the caller is not left with a
    // dead pointer. The edit mode has not been changed yet.
    delete *slot;
    *slot = nullptr;
    return;
  }
  // The option is read again after the dialog, so a choice made there that changed it reaches the
  // record.
  text.justification = w->TextOption;
  const pl3::Point at = SnappedCursor(t, point);
  // A text's place is the translation of its own transform, where it is drawn.
  text.textTransform.tx = at.x;
  text.textTransform.ty = at.y;
  SetStringBox(&text);
  point->CursorOffset = {};
  w->EditMode = Mode_AddNewString;
  w->SubMode = 0;
  // The whole client area is marked for repainting, without erasing the background, in place of a
  // first ghost.
  InvalidateRect(t.window, nullptr, FALSE);
  if (w->ViewFlags & kViewMirroredText) {
    pl3::Transform& m = text.textTransform;
    // Negating a and b reverses the text's x direction: an identity's a of 1 becomes -1 while d
    // stays 1. The translation is untouched, so the text keeps its place.
    m.a = -m.a;
    m.b = -m.b;
  }
  SetInsertionType(Type_Text);
}

void BeginInsertHole(const InsertTarget& t, EntityRecord** slot, ButtonRecord* point) {
  if (!ActiveWindowData || !slot || !point) return;
  StartHole(t, slot, point, false);
}

void BeginInsertVia(const InsertTarget& t, EntityRecord** slot, ButtonRecord* point) {
  if (!ActiveWindowData || !slot || !point) return;
  StartHole(t, slot, point, true);
}

void BeginInsertCentroid(const InsertTarget& t, EntityRecord** slot, ButtonRecord* point) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !slot || !point) return;
  EntityRecord* r = NewPending(slot, Type_Centroid, 0);
  auto& c = r->as<CentroidPayload>();
  // With the flags at 0 instead of kSizeByIndex, sizeIndex holds the size itself, 585216, and no
  // size table is consulted.
  c.head.sizeFlags = 0;
  c.head.sizeIndex = static_cast<std::uint32_t>(kCentroidSize);
  c.position = SnappedCursor(t, point);
  c.direction = {};
  w->RoutingLayer = 0;
  SetInsertionType(Type_Centroid);
  EnterPlacingMode(t, *w, r, Mode_AddNewCentroid, kCursorCentroid);
}

void BeginInsertThinLine(const InsertTarget& t, EntityRecord** slot, ButtonRecord* point) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !slot || !point) return;
  EntityRecord* r = NewPending(slot, Type_ThinLine, 0);
  auto& l = r->as<ThinLinePayload>().line;
  // Thin items carry a fixed width in the record, so no default size is looked up or resolved.
  l.width = kThinLineWidth;
  const pl3::Point at = SnappedCursor(t, point);
  l.x1 = l.x2 = at.x;
  l.y1 = l.y2 = at.y;
  // RoutingLayer follows the record to layer 0, which is where the next item's layer search then
  // begins.
  w->RoutingLayer = 0;
  SetInsertionType(Type_ThinLine);
  EnterPlacingMode(t, *w, r, Mode_AddNewThinLine, kCursorLine);
}

void BeginInsertThinArc(const InsertTarget& t, EntityRecord** slot, ButtonRecord* point) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !slot || !point) return;
  EntityRecord* r = NewPending(slot, Type_ThinArc, 0);
  auto& a = r->as<ThinArcPayload>().arc;
  a.width = kThinArcWidth;
  const pl3::Point at = SnappedCursor(t, point);
  // As with the ordinary arc by centre, the click is the centre; the arc has no radius set here.
  a.centreX = at.x;
  a.centreY = at.y;
  w->RoutingLayer = 0;
  SetInsertionType(Type_ThinArc);
  EnterPlacingMode(t, *w, r, Mode_AddNewThinArc, kCursorArc);
}

namespace {

using Handler = void (*)(const InsertTarget&, EntityRecord**, ButtonRecord*);

// The table holds functions of three parameters, so these adapters supply the fourth: no variant,
// a layer kind of 0 for any layer, or the outline state.
void LineHandler(const InsertTarget& t, EntityRecord** s, ButtonRecord* p) { BeginInsertLine(t, s, p, kLinePlain); }
void ArcHandler(const InsertTarget& t, EntityRecord** s, ButtonRecord* p) { BeginInsertArcByCentre(t, s, p, 0); }
void PolygonHandler(const InsertTarget& t, EntityRecord** s, ButtonRecord* p) { BeginInsertPolygon(t, s, p, 0); }
void ArcByEndsHandler(const InsertTarget& t, EntityRecord** s, ButtonRecord* p) { BeginInsertArcByEnds(t, s, p, 0); }
void OutlineArcByEndsHandler(const InsertTarget& t, EntityRecord** s, ButtonRecord* p) {
  BeginInsertArcByEnds(t, s, p, kStateOutlineArc);
}

// Kind bits of a row: which editor kinds have it.
constexpr std::uint32_t kPcb = kEditorPcb, kShape = kEditorShape, kSym = kEditorPcbSymbol,
                        kStack = kEditorPadStack, kSch = kEditorSchematicSymbol | kEditorSchematic;

// kinds is a mask of editor kinds, so one row serves several editors.
struct InsertRow {
  std::uint8_t insertType;
  std::uint32_t kinds;
  Handler handler;
};

// Each insertType occurs once, which the lookup relies on: it does not stop at a match, so a later
// duplicate for the same kind would win.
constexpr InsertRow kInsertRows[] = {
    {1, kPcb | kShape | kSym | kSch, &LineHandler},
    {2, kPcb | kShape | kSym | kSch, &ArcHandler},
    {3, kPcb | kShape | kSym | kSch, &BeginInsertCircle},
    {4, kPcb | kShape | kSym | kSch, &PolygonHandler},
    {5, kPcb | kSym | kSch, &BeginInsertText},
    {6, kPcb | kShape | kSym | kSch, &BeginInsertRectangle},
    {7, kPcb | kSym | kStack, &BeginInsertHole},
    {8, kPcb, &BeginInsertPlane},
    {9, kPcb, &BeginInsertPlaneCutout},
    {10, kPcb, &BeginInsertThermalBreak},
    {11, kPcb, &BeginInsertRoutedLine},
    {17, kPcb, &BeginInsertVia},
    {23, kShape, &BeginInsertThinLine},
    {24, kShape, &BeginInsertThinArc},
    {35, kPcb, &BeginInsertLinkedCut},
    {37, kPcb, &BeginInsertStarEarthTrack},
    {38, kPcb | kSym, &BeginInsertBoardOutlineArc},
    {39, kPcb | kSym, &BeginInsertBoardOutlineLine},
    {46, kPcb | kStack, &BeginInsertPlatedSlot},
    {47, kPcb | kSym, &BeginInsertNonPlatedSlot},
    {169, kPcb | kSym, &OutlineArcByEndsHandler},
    {170, kPcb | kShape | kSym | kSch, &ArcByEndsHandler},
};

// These types have no row in the table. Their numbers are passed on as record types, so they must
// stay equal to the Type_ codes BeginInsertComponentOutline compares and stores.
bool IsOutlineRow(std::uint8_t type, std::uint32_t kind) {
  if (type == 41 || type == 42 || type == 43 || type == 49) return kind == kEditorPcb;
  if (type == 44 || type == 45) return kind == kEditorPcbSymbol;
  return false;
}

}  // namespace

// Returns 1 when a handler was called, not when a record was made: a cancelled text dialog or a
// refused second body outline also gives 1. It returns 0 when the type does not exist in this
// editor.
int BeginGraphicInsertion(HWND window, ButtonRecord* button, EntityRecord** slot) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !button) return 0;
  const std::uint8_t type = w->InsertType;
  const std::uint32_t kind = w->editorKind;
  Handler handler = nullptr;
  for (const InsertRow& row : kInsertRows)
    if (row.insertType == type && (row.kinds & kind)) handler = row.handler;
  // Types outside 11 to 15 end a routed line, even if no handler is found below: type 1 clears the
  // flag, type 11 keeps it.
  if (type < 11 || type > 15) w->StateFlags &= ~kStateRoutedLine;
  const bool outline = IsOutlineRow(type, kind);
  if (!handler && !outline) return 0;
  // The device context is taken after the last early return, so the single release below matches
  // it.
  HDC dc = GetDC(window);
  const InsertTarget target{window, dc};
  if (outline)
    BeginInsertComponentOutline(target, slot, button, type);
  else
    handler(target, slot, button);
  // The release waits for the handler to return, since the ghosts are drawn through this context;
  // for text it stays held while the dialog is open.
  ReleaseDC(window, dc);
  return 1;
}
