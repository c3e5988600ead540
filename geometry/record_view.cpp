/*
 * Moves the points of graphic records by a Transform and, for drawing, carries them on to view
 * pixels. The plain entries stay in design units and leave sizes alone; the ToView entries turn
 * each point, map it to the view and scale the sizes, looking up indexed ones through the
 * registered resolver. Everything is written back into the record, so a ToView entry must run once
 * per working copy: a second call would turn and scale pixels as if they were design units. The
 * resolver is the one piece of state the entries here share, and it has to be set before indexed
 * records are converted.
 */
#include "geometry/record_view.h"

#include <algorithm>
#include <cstdint>

#include "geometry/transform.h"
#include "geometry/view_mapping.h"

namespace pl3 {
namespace {

// Configuration set once at start-up, not working state: tests set their own.
RealSizeResolver g_resolver = nullptr;

// Entity type codes whose size lists the record-to-view steps consult.
constexpr std::uint16_t kSizeOfTrack = 1;
constexpr std::uint16_t kSizeOfArc = 2;
constexpr std::uint16_t kSizeOfCircle = 3;
constexpr std::uint16_t kSizeOfRectangle = 6;
constexpr std::uint16_t kSizeOfHole = 7;
constexpr std::uint16_t kSizeOfVia = 17;
constexpr std::uint16_t kSizeOfSlot = 46;

// The stored size, or the real size of the record's index when it is indexed.
std::int32_t RealSize(const GraphicLayoutHead& head, std::int32_t stored, std::uint16_t type, std::uint32_t second) {
  // The null test comes before the call below, so without a resolver even an indexed record falls
  // back on its stored size.
  if (!(head.sizeFlags & kSizeIndexed) || !g_resolver) return stored;
  return g_resolver(type, head.sizeIndex, second);
}

// A record drawn under a placement (a symbol's, a pad's, a shape's) holds
// points about its own origin, negative ones among them: they are turned as
// signed numbers, which for the points of the board itself (all below 2^31)
// is the same as the unsigned multiply, and is right at any angle.
void PointToView(const Transform* t, std::int32_t& x, std::int32_t& y) {
  // The turn comes first because t's translation is in design units; added after the view scaling
  // it would shift the point by the wrong distance.
  TransformSignedPoint(t, x, y);
  WorldToViewCurrent(x, y);
}

// Shared by tracks and slots, which differ here just in the type code their size is looked up
// under. The width does not pass through t, so a transform that enlarges the points leaves the
// line as thick as before.
void LineToView(TrackLayout* track, const Transform* t, std::uint16_t type) {
  PointToView(t, track->x1, track->y1);
  PointToView(t, track->x2, track->y2);
  track->width = ScaleToView(RealSize(track->head, track->width, type, 0));
}

// The start and end are offsets from the centre, so they go through the linear part and the scale
// without translation or view origin; adding either would move the ends off the arc. The width is
// left to the caller.
void ArcPointsToView(ArcLayout* arc, const Transform* t) {
  TransformVectorToView(t, arc->startX, arc->startY);
  TransformVectorToView(t, arc->endX, arc->endY);
  arc->radius = ScaleToViewRoundingUp(arc->radius);
  TransformSignedPoint(t, arc->centreX, arc->centreY);
  // The centre is scaled first and the origin subtracted afterwards, so the origin counts in view
  // pixels. The subtraction is done on unsigned words so that it wraps instead of overflowing.
  const ViewMapping& v = ActiveViewMapping();
  arc->centreX = static_cast<std::int32_t>(static_cast<std::uint32_t>(ScaleToViewRoundingUp(arc->centreX)) -
                                           static_cast<std::uint32_t>(v.originX));
  arc->centreY = static_cast<std::int32_t>(static_cast<std::uint32_t>(ScaleToViewRoundingUp(arc->centreY)) -
                                           static_cast<std::uint32_t>(v.originY));
}

}  // namespace

void SetRealSizeResolver(RealSizeResolver resolver) { g_resolver = resolver; }

void TransformLine(TrackLayout* track, const Transform* t) {
  TransformPoint(t, track->x1, track->y1);
  TransformPoint(t, track->x2, track->y2);
}
// Use this where coordinates can be negative. With a coefficient of 0.5, an x of -2 becomes -1
// here, while TransformLine reads it as 4294967294 and gives 2147483647.
void TransformLineSigned(TrackLayout* track, const Transform* t) {
  TransformSignedPoint(t, track->x1, track->y1);
  TransformSignedPoint(t, track->x2, track->y2);
}
void TransformCircle(CircleLayout* circle, const Transform* t) { TransformPoint(t, circle->centreX, circle->centreY); }
void TransformCircleSigned(CircleLayout* circle, const Transform* t) {
  TransformSignedPoint(t, circle->centreX, circle->centreY);
}
void TransformHole(HoleLayout* hole, const Transform* t) { TransformPoint(t, hole->centreX, hole->centreY); }
void TransformHoleSigned(HoleLayout* hole, const Transform* t) { TransformSignedPoint(t, hole->centreX, hole->centreY); }

// Translation applies to the centre alone, since the ends are stored relative to it. Radius and
// width keep their stored values.
void TransformArc(ArcLayout* arc, const Transform* t) {
  TransformVector(t, arc->startX, arc->startY);
  TransformVector(t, arc->endX, arc->endY);
  TransformPoint(t, arc->centreX, arc->centreY);
}
void TransformArcSigned(ArcLayout* arc, const Transform* t) {
  TransformVector(t, arc->startX, arc->startY);
  TransformVector(t, arc->endX, arc->endY);
  TransformSignedPoint(t, arc->centreX, arc->centreY);
}

// Works in place, source and target being the same array. The box in the extra points is not
// refreshed, so StorePolygonBox has to follow.
void TransformPolygon(PolygonLayout* polygon, const Transform* t) {
  TransformPoints(t, PolygonPoints(polygon), PolygonPoints(polygon), polygon->count);
}
void TransformPolygonSigned(PolygonLayout* polygon, const Transform* t) {
  Point* p = PolygonPoints(polygon);
  for (int i = 0; i < polygon->count; ++i) TransformSignedPoint(t, p[i].x, p[i].y);
}

void StorePolygonBox(PolygonLayout* polygon, std::uint32_t count) {
  const Point* p = PolygonPoints(polygon);
  Box b{INT32_MAX, INT32_MAX, 0, 0};
  // Starting from the first point keeps the initial zeros out of the maximum, which would be wrong
  // for a polygon with negative coordinates only. Points (3,7) and (1,9) give the corners (1,7)
  // and (3,9).
  if (count) b = {p[0].x, p[0].y, p[0].x, p[0].y};
  for (std::uint32_t i = 1; i < count; ++i)
    b = {std::min(b.xmin, p[i].x), std::min(b.ymin, p[i].y), std::max(b.xmax, p[i].x), std::max(b.ymax, p[i].y)};
  polygon->extra[0] = {b.xmin, b.ymin};
  polygon->extra[1] = {b.xmax, b.ymax};
}

void TransformRectangle(RectangleLayout* rect, const Transform* t) {
  for (Point& c : rect->corners) TransformPoint(t, c.x, c.y);
  TransformPoint(t, rect->centreX, rect->centreY);
}

void TransformLineToView(TrackLayout* track, const Transform* t) { LineToView(track, t, kSizeOfTrack); }
void TransformSlotToView(TrackLayout* track, const Transform* t) { LineToView(track, t, kSizeOfSlot); }

void TransformCircleToView(CircleLayout* circle, const Transform* t) {
  PointToView(t, circle->centreX, circle->centreY);
  circle->size = ScaleToView(RealSize(circle->head, circle->size, kSizeOfCircle, 0));
}

void TransformHoleToView(HoleLayout* hole, const Transform* t) {
  // Vias and holes have separate size lists, so the flag must pick the type before either size is
  // resolved; the last argument, 0 or 1, then tells the two sizes apart.
  const std::uint16_t type = (hole->flags & kHoleFromViaList) ? kSizeOfVia : kSizeOfHole;
  PointToView(t, hole->centreX, hole->centreY);
  hole->size1 = ScaleToView(RealSize(hole->head, hole->size1, type, 0));
  hole->size2 = ScaleToView(RealSize(hole->head, hole->size2, type, 1));
}

void TransformArcToView(ArcLayout* arc, const Transform* t) {
  arc->width = ScaleToView(RealSize(arc->head, arc->width, kSizeOfArc, 0));
  ArcPointsToView(arc, t);
}

void TransformArcToViewKeepWidth(ArcLayout* arc, const Transform* t) { ArcPointsToView(arc, t); }

void SetRectangleCorners(RectangleLayout* rect) {
  if (!(rect->head.sizeFlags & kSizeIndexed) || !g_resolver) return;
  // Halving drops the odd unit: a width of 5 gives w = 2, and corners 4 apart. The shift and the
  // sums below are unsigned, so they wrap.
  const std::uint32_t w = static_cast<std::uint32_t>(g_resolver(kSizeOfRectangle, rect->head.sizeIndex, 0)) >> 1;
  const std::uint32_t h = static_cast<std::uint32_t>(g_resolver(kSizeOfRectangle, rect->head.sizeIndex, 1)) >> 1;
  const std::uint32_t cx = static_cast<std::uint32_t>(rect->centreX);
  const std::uint32_t cy = static_cast<std::uint32_t>(rect->centreY);
  auto at = [](std::uint32_t x, std::uint32_t y) {
    return Point{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
  };
  // The corners run round the ring, each sharing one side with the next, and lie square to the
  // axes whatever was stored before.
  rect->corners[0] = at(cx - w, cy - h);
  rect->corners[1] = at(cx + w, cy - h);
  rect->corners[2] = at(cx + w, cy + h);
  rect->corners[3] = at(cx - w, cy + h);
}

void TransformRectangleToView(RectangleLayout* rect, const Transform* t) {
  // Must come before the points are moved: it builds the corners from the centre in design units,
  // and the loop then turns them with the rest.
  SetRectangleCorners(rect);
  for (Point& c : rect->corners) PointToView(t, c.x, c.y);
  PointToView(t, rect->centreX, rect->centreY);
}

}  // namespace pl3
