/*
 * Measures stored graphic records in world coordinates. The entry points pick a helper by type
 * code. The helpers for lines, arcs, circles, rectangles, holes and texts first resolve indexed
 * sizes into the payload, so measuring can write to the record. Most then build a box from the raw
 * coordinates and map it through the transform in the payload's head. Plane clearance is added
 * last, after mapping, and only on the design path; shape graphics use the same helpers without
 * it. The active window supplies both the size table and the design whose clearances apply.
 */
#include "objects/graphic_boxes.h"

#include <algorithm>
#include <cstring>

#include "edit/window_data.h"
#include "geometry/arcs.h"
#include "geometry/box_margins.h"
#include "geometry/view_mapping.h"
#include "objects/active_window.h"
#include "objects/datums.h"
#include "objects/dimensioners.h"
#include "objects/engine_item_seams.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/item_helper_seams.h"
#include "objects/locator_dispatch.h"
#include "objects/plane_clearances.h"
#include "objects/type_codes.h"

namespace {

// This is the overbar margin at a scale factor of exactly 1.0; TextOverbarMargin scales it to the
// text's size.
constexpr std::int32_t kOverbarBase = 103680000;
// How far the box of a locator reaches round its point.
constexpr std::int32_t kLocatorPointReach = 365760;

// Gives null while no window is active, and the callers here hand that straight on to the
// clearance lookups.
const Tower* ActiveDesign() { return ActiveWindowData ? ActiveWindowData->design : nullptr; }

std::uint8_t LayerOf(const void* payload) { return static_cast<const GraphicHead*>(payload)->layer; }

// Works on a copy of the transform, so the one stored in the payload stays as it is. The box must
// still be in the record's own coordinates: mapping a box twice would apply the transform twice.
void MapThroughOwnTransform(const void* payload, pl3::Box* box) {
  const pl3::Transform t = static_cast<const GraphicHead*>(payload)->transform;
  pl3::TransformBox(&t, box);
}


// `half` is the reach on each side, not the full width: a point at (100, 50) with 10 gives (90,
// 40) to (110, 60).
pl3::Box Around(std::int32_t x, std::int32_t y, std::int32_t half) {
  return {pl3::WrappedSub(x, half), pl3::WrappedSub(y, half), pl3::WrappedAdd(x, half), pl3::WrappedAdd(y, half)};
}

// The end points' extremes widened by `widen` on every side (not mapped).
pl3::Box LineBox(const LinePayload& line, std::int32_t widen) {
  return {pl3::WrappedSub(std::min(line.x1, line.x2), widen), pl3::WrappedSub(std::min(line.y1, line.y2), widen),
          pl3::WrappedAdd(std::max(line.x1, line.x2), widen), pl3::WrappedAdd(std::max(line.y1, line.y2), widen)};
}

// The size type the sizes of a line-like record resolve as.
std::uint16_t LineSizeType(std::uint16_t type) {
  // Slots resolve their sizes under their own type code. The other line kinds, such as routed
  // lines or board outline lines, share the sizes of a plain track.
  return type == Type_PlatedSlot || type == Type_NonPlatedSlot ? type : static_cast<std::uint16_t>(Type_Track);
}

// The sizes have to be resolved before the arc is measured, because GetArcBox reads the payload
// itself. The result is then mapped like that of the other kinds.
pl3::Box ArcBox(void* payload) {
  ResolveEntitySizes(payload, Type_Arc);
  pl3::Box box;
  pl3::GetArcBox(static_cast<const ArcPayload*>(payload), nullptr, &box);
  MapThroughOwnTransform(payload, &box);
  return box;
}

pl3::Box CircleBox(void* payload) {
  ResolveEntitySizes(payload, Type_Circle);
  const auto& c = *static_cast<const CirclePayload*>(payload);
  pl3::Box box = Around(c.centreX, c.centreY, c.size);
  MapThroughOwnTransform(payload, &box);
  return box;
}

// Reads the extremes kept in the head, extra[0] as the minimum and extra[1] as the maximum corner,
// and doesn't walk the polygon's points. Code that changes the points must therefore update this
// pair, or the box goes stale. No sizes are resolved here.
pl3::Box OutlineBox(const void* payload) {
  const auto& p = *static_cast<const PolygonHead*>(payload);
  pl3::Box box = {p.extra[0].x, p.extra[0].y, p.extra[1].x, p.extra[1].y};
  MapThroughOwnTransform(payload, &box);
  return box;
}

// The corners are absolute points: their extremes go through the record's
// transform as it stands.
pl3::Box RectangleBox(void* payload) {
  ResolveEntitySizes(payload, Type_Rectangle);
  const auto& r = static_cast<const RectanglePayload*>(payload)->rect;
  // Starting from the first corner instead of zeros keeps the origin out of the box when the
  // rectangle lies away from it.
  pl3::Box box = {r.corners[0].x, r.corners[0].y, r.corners[0].x, r.corners[0].y};
  for (const pl3::Point& p : r.corners) {
    box.xmin = std::min(box.xmin, p.x);
    box.ymin = std::min(box.ymin, p.y);
    box.xmax = std::max(box.xmax, p.x);
    box.ymax = std::max(box.ymax, p.y);
  }
  MapThroughOwnTransform(payload, &box);
  return box;
}

// Vias are measured by size2 and other holes by size1, unless the caller forces size2, as the
// shape path does. The chosen size is the reach from the centre to each side.
pl3::Box HoleBox(void* payload, bool alwaysSecondSize) {
  ResolveEntitySizes(payload, Type_Hole);
  const auto& h = static_cast<const HolePayload*>(payload)->hole;
  const bool second = alwaysSecondSize || (h.flags & kHoleIsVia);
  pl3::Box box = Around(h.centreX, h.centreY, second ? h.size2 : h.size1);
  MapThroughOwnTransform(payload, &box);
  return box;
}

// The whole resolved width is added on each side of the end points. A horizontal line from x = 0
// to 100 with width 10 spans -10 to 110 in x and 20 in y before mapping.
pl3::Box TrackBox(void* payload, std::uint16_t type) {
  ResolveEntitySizes(payload, LineSizeType(type));
  const auto& line = *static_cast<const LinePayload*>(payload);
  pl3::Box box = LineBox(line, line.width);
  MapThroughOwnTransform(payload, &box);
  return box;
}

// Thin lines, wires and buses are at least as wide as the window's two dots.
pl3::Box ThinLineBox(void* payload) {
  ResolveEntitySizes(payload, Type_Track);
  const auto& line = *static_cast<const LinePayload*>(payload);
  std::int32_t widen = line.width;
  if (const SizeTable* table = ActiveSizeTable()) {
    const SizeList& dots = (*table)[SizeKind_Dots];
    // Only the first two dot entries count, and a shorter list is read just as far as it goes.
    // With a width of 1000 and dots of 3000 and 2000 the line is widened by 3000. Without a size
    // table its own width stands.
    for (std::uint32_t i = 0; i < 2 && i < dots.count(); ++i) widen = std::max(widen, dots.entries[i].value1);
  }
  pl3::Box box = LineBox(line, widen);
  MapThroughOwnTransform(payload, &box);
  return box;
}

// Looks at the first tilde only: "~A" and "~~" count as markup, while "A~" doesn't. The search is
// bounded, so a text without a terminator isn't read beyond kTextMaxBytes.
bool HasOverbarMarkup(const char* text) {
  const char* end = text + strnlen(text, kTextMaxBytes);
  const char* tilde = std::find(text, end, '~');
  return tilde != end && tilde + 1 != end;
}

// Unlike the other helpers, this one adds the plane clearance itself and doesn't map the box
// again. The caller must not inflate the result a second time.
pl3::Box TextBox(void* payload) {
  ResolveEntitySizes(payload, Type_Text);
  const auto& text = *static_cast<const TextPayload*>(payload);
  pl3::Box box;
  GetTextEntityBox(payload, &box);
  pl3::InflateBox(&box, GetPlaneClearance(ActiveDesign(), text.head.layer));
  if (HasOverbarMarkup(text.text)) {
    // The overbar margin extends the box at both its lower and upper edge, and leaves its width
    // alone.
    const std::int32_t m = TextOverbarMargin(text.size);
    box.ymin = pl3::WrappedSub(box.ymin, m);
    box.ymax = pl3::WrappedAdd(box.ymax, m);
  }
  return box;
}

// The size index serves directly as a length here and isn't looked up in a size table: a value of
// 1000 reaches 2000 to each side, giving a square of 4000. The head's transform isn't applied.
pl3::Box CentroidBox(const void* payload) {
  const auto& c = *static_cast<const CentroidPayload*>(payload);
  return Around(c.position.x, c.position.y, 2 * static_cast<std::int32_t>(c.head.sizeIndex));
}

// A text of the locator kind's name at the text point in the default font
// size, taking in the ground round the locator point as well.
pl3::Box LocatorBox(const void* payload, const pl3::Box& before) {
  const auto& l = *static_cast<const LocatorPayload*>(payload);
  const SizeTable* table = ActiveSizeTable();
  const std::uint32_t defaultIndex = table ? (*table)[SizeKind_Fonts].defaultIndex : 0;
  const PlacedText text{GetLocatorKindName(l.kind), l.textX, l.textY, 0, 0, static_cast<std::int32_t>(defaultIndex), 1};
  pl3::Box box = before;
  // If the name can't be measured, the box shrinks to the anchor point. The next four lines then
  // grow it to a square of 731,520 on a side, so a locator still has an area.
  if (!GetTextBoxAt(text, &box)) box = {l.x, l.y, l.x, l.y};
  box.xmin = std::min(box.xmin, pl3::WrappedSub(l.x, kLocatorPointReach));
  box.ymin = std::min(box.ymin, pl3::WrappedSub(l.y, kLocatorPointReach));
  box.xmax = std::max(box.xmax, pl3::WrappedAdd(l.x, kLocatorPointReach));
  box.ymax = std::max(box.ymax, pl3::WrappedAdd(l.y, kLocatorPointReach));
  return box;
}

// Covers the full circle whatever part of it the arc sweeps, so the box can be larger than the
// drawn arc. Radius and width are taken as stored, without resolving sizes.
pl3::Box ThinArcBox(const void* payload) {
  const auto& a = static_cast<const ThinArcPayload*>(payload)->arc;
  pl3::Box box = Around(a.centreX, a.centreY, pl3::WrappedAdd(a.radius, a.width));
  MapThroughOwnTransform(payload, &box);
  return box;
}

pl3::Box WithPlaneClearance(pl3::Box box, const void* payload) {
  pl3::InflateBox(&box, GetPlaneClearance(ActiveDesign(), LayerOf(payload)));
  return box;
}

}  // namespace

// The multiplication by 4096 turns the size into an 8.24 factor. A size of 4096 gives 16,777,216,
// which is 1.0 and so the full base, and 2048 gives half of it, 51,840,000.
std::int32_t TextOverbarMargin(std::int32_t textSize) {
  std::int32_t m = kOverbarBase;
  pl3::ScaleValueByFactor(m, static_cast<std::uint32_t>(textSize) * 4096u);
  return m;
}

std::uint32_t GraphicLayoutSize(std::uint16_t type) {
  switch (type) {
    case Type_Arc: case Type_BoardOutlineArc: return sizeof(pl3::ArcLayout);
    case Type_Rectangle: return sizeof(pl3::RectangleLayout);
    case Type_Circle: return sizeof(pl3::CircleLayout);
    case Type_Hole: return sizeof(pl3::HoleLayout);
    // Equals sizeof(SpiralPayload), which is checked at compile time beside that struct, so the
    // two must change together.
    case Type_Spiral: return 84;
    case Type_Text: return sizeof(TextPayload);
    case Type_AttributeLocator: return sizeof(LocatorPayload);
    case Type_AngleDimensioner: case Type_Dimensioner: return sizeof(DimensionerPayload);
    case Type_Datum: return sizeof(DatumPayload);
    case Type_Centroid: return sizeof(CentroidPayload);
    case Type_Polygon: case Type_Plane: case Type_PlaneCutout: case Type_PolygonKeepout:
    case Type_PolygonViaKeepout: case Type_PolygonPlacementKeepout: case Type_ComponentPlacementOutline:
    case Type_ComponentBodyOutline: case Type_PolygonWiringKeepout: return sizeof(pl3::PolygonLayout);
    default: return sizeof(pl3::TrackLayout);
  }
}

// The result is 1 even when no case matches, so it doesn't tell whether a box was written. Callers
// need to give `box` a defined value first; the locator case also reads its old contents.
int GetGraphicBox(void* payload, std::uint16_t type, pl3::Box* box) {
  switch (type) {
    case Type_Track: case Type_ThermalBreak: case Type_RoutedLine: case Type_LinkedCut: case Type_StarEarthTrack:
    case Type_BoardOutlineLine: case Type_PlatedSlot: case Type_NonPlatedSlot:
      *box = WithPlaneClearance(TrackBox(payload, type), payload);
      break;
    case Type_Arc: case Type_BoardOutlineArc: *box = ArcBox(payload); break;
    case Type_Circle: *box = WithPlaneClearance(CircleBox(payload), payload); break;
    case Type_Polygon: case Type_Plane: case Type_PlaneCutout: case Type_PolygonKeepout:
    case Type_PolygonViaKeepout: case Type_PolygonPlacementKeepout: case Type_ComponentPlacementOutline:
    case Type_ComponentBodyOutline: case Type_PolygonWiringKeepout:
      *box = WithPlaneClearance(OutlineBox(payload), payload);
      break;
    case Type_Text: *box = TextBox(payload); break;
    case Type_Rectangle: *box = WithPlaneClearance(RectangleBox(payload), payload); break;
    case Type_Hole: {
      *box = HoleBox(payload, false);
      // A hole is widened by the largest clearance in the design and not by the clearance of the
      // one layer in its head.
      pl3::InflateBox(box, GetMaxPlaneClearance(ActiveDesign()));
      break;
    }
    case Type_Centroid: *box = CentroidBox(payload); break;
    case Type_Spiral: GetSpiralBox(payload, box); break;
    case Type_AttributeLocator: *box = LocatorBox(payload, *box); break;
    case Type_AngleDimensioner: GetAngleDimensionerBox(static_cast<const DimensionerPayload*>(payload), box); break;
    case Type_Dimensioner: GetDimensionerBox(static_cast<const DimensionerPayload*>(payload), box); break;
    case Type_ThinLine: case Type_Wire: case Type_Bus: *box = ThinLineBox(payload); break;
    case Type_ThinArc: *box = ThinArcBox(payload); break;
    case Type_Datum: GetDatumBox(static_cast<const DatumPayload*>(payload), box); break;
    default: break;
  }
  return 1;
}

int GetShapeGraphicBox(void* payload, std::uint16_t type, pl3::Box* box) {
  switch (type) {
    case Type_Track: *box = TrackBox(payload, type); break;
    case Type_Arc: *box = ArcBox(payload); break;
    case Type_Circle: *box = CircleBox(payload); break;
    case Type_Polygon: *box = OutlineBox(payload); break;
    case Type_Rectangle: *box = RectangleBox(payload); break;
    // Holes in a shape are measured by their second size whether or not the via flag is set.
    case Type_Hole: *box = HoleBox(payload, true); break;
    default: break;
  }
  return 1;
}

// Going by the stored code and not the record type matters for slots: a track record with state 64
// is measured as a plated slot and resolves its sizes as one.
int GetGraphicRecordBox(EntityRecord* record, pl3::Box* box) {
  return GetGraphicBox(record->payload, StoredCodeOfRecord(*record), box);
}
