// Autocut's shapes and cut-out writers: discs, track outlines and point lists
// unioned into clip polygons, and the marked Plane Cutouts and Linked Cuts
// stored from them, kept only where they reach a plane.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "draw/display_list.h"
#include "draw/entity_geometry.h"
#include "drc/object_gaps.h"
#include "drc/primitive_gap.h"
#include "edit/polygon_points.h"
#include "edit/window_data.h"
#include "geometry/pot2.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/item_sides.h"
#include "objects/plane_clearances.h"
#include "objects/polygon_entry_seams.h"
#include "objects/type_codes.h"
#include "pcb/autocut.h"
#include "pcb/autocut_items.h"
#include "platform/long_work.h"
#include "platform/reset_hooks.h"
#include "store/tower.h"

// The shared stop flag of an Autocut run: zero while work may go on, otherwise the reason it
// stopped. AutocutGoesOn and UnionInto set it, and in this code only the global reset clears it,
// so a stop lasts through every later call.
std::uint8_t AutocutOutOfMemory = 0;

// Asked between steps of long work. The tick runs on each call, even after a stop, and a tick that
// fails is recorded only when no reason stands yet, so an earlier out-of-memory reason is not
// replaced by the session's end.
bool AutocutGoesOn() {
  if (!pl3::LongWorkTick() && !AutocutOutOfMemory) AutocutOutOfMemory = kAutocutSessionEnded;
  return !AutocutOutOfMemory;
}

namespace {

// The constant exists for its initialiser, which registers the reset when the program's statics
// are set up; nothing reads its value.
[[maybe_unused]] const bool g_registered = pl3::RegisterGlobalReset([] { AutocutOutOfMemory = 0; });

using pl3::ClipContour;
using pl3::ClipPolygon;
using pl3::ClipVertex;

// One point of the disc per 10 thou of circumference, never fewer than 20.
constexpr double kDiscPointSpacing = 365760.0;
constexpr std::size_t kFewestDiscPoints = 20;
// Coarsened round ends keep at least this many points.
constexpr std::size_t kCoarsestDiscPoints = 8;

// The normal (dx, dy) scaled to `length` as whole units: on the lattice, as
// every scaled vector of the editor, while the numbers fit 32 bits.
ClipVertex ScaledNormal(double dx, double dy, double length) {
  // A zero vector has no direction, and the division by its length below would give NaN.
  if (dx == 0 && dy == 0) return {0, 0};
  constexpr double kFits = 2147483647.0;
  // The casts to 32-bit integers below are defined only within this range; longer vectors take the
  // floating-point path, which truncates to whole units as well.
  if (std::fabs(dx) <= kFits && std::fabs(dy) <= kFits && length <= kFits) {
    pl3::Point v{static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy)};
    ScalePointVectorToLength(static_cast<std::int32_t>(length), &v);
    return {static_cast<double>(v.x), static_cast<double>(v.y)};
  }
  const double scale = length / std::hypot(dx, dy);
  return {std::trunc(dx * scale), std::trunc(dy * scale)};
}

// The cut-out record of the contour's points, truncated, with its box and
// triangles; null for fewer than 3 or more than 255 points or a polygon that
// could not be triangulated.
std::unique_ptr<EntityRecord> CutoutRecord(const ClipContour& contour, std::uint8_t layer) {
  const std::size_t n = contour.points.size();
  // The check comes before the count is narrowed to a byte below, where a larger number would
  // wrap.
  if (n < 3 || n > kPolygonMaxPoints) return nullptr;
  std::unique_ptr<EntityRecord> record = NewEntityRecord();
  InitialiseEntityRecord(record.get(), Type_Polygon, &pl3::kIdentityTransform, layer);
  record->header.state |= kStatePlaneCutout;
  auto& polygon = record->as<pl3::PolygonLayout>();
  polygon.count = static_cast<std::uint8_t>(n);
  pl3::Point* points = pl3::PolygonPoints(&polygon);
  // The box starts inside out, so the first point sets all four sides. Coordinates are compared as
  // unsigned: a stored -1 counts as 4294967295, the far end of the range and not a place left of
  // 0.
  std::uint32_t low[2] = {0xFFFFFFFFu, 0xFFFFFFFFu}, high[2] = {0, 0};
  for (std::size_t k = 0; k < n; ++k) {
    points[k] = {autocut::Whole(contour.points[k].x), autocut::Whole(contour.points[k].y)};
    const std::uint32_t x = static_cast<std::uint32_t>(points[k].x), y = static_cast<std::uint32_t>(points[k].y);
    low[0] = std::min(low[0], x);
    low[1] = std::min(low[1], y);
    high[0] = std::max(high[0], x);
    high[1] = std::max(high[1], y);
  }
  // The box must be in place before the record is used further: WithinReachOfPlane reads it back
  // through RecordBox, low corner first.
  polygon.extra[0] = {static_cast<std::int32_t>(low[0]), static_cast<std::int32_t>(low[1])};
  polygon.extra[1] = {static_cast<std::int32_t>(high[0]), static_cast<std::int32_t>(high[1])};
  if (pl3::TriangulatePolygonRecord(&polygon) == 0) return nullptr;
  return record;
}

pl3::Box RecordBox(const pl3::PolygonLayout& polygon) {
  return {polygon.extra[0].x, polygon.extra[0].y, polygon.extra[1].x, polygon.extra[1].y};
}

// A working record's polygon, bounded by the record's payload room.
PolygonRecord CutoutView(EntityRecord& record) {
  return {&record.as<pl3::PolygonLayout>(), static_cast<std::uint32_t>(sizeof record.payload)};
}

// Whether the cut-out comes within the layer's plane clearance of a plane of
// the display list on its layer. A cut-out that meets a plane always does,
// whatever the clearance.

bool WithinReachOfPlane(PolygonRecord cutout, std::uint8_t layer) {
  // Without an active window or its display list no plane can be found, so the answer is no and
  // the callers store nothing.
  const CurrentWindowData* w = ActiveWindowData;
  const auto* list = w ? static_cast<const DisplayList*>(w->Display) : nullptr;
  if (!list) return false;
  // A negative clearance counts as 0, which would otherwise turn into a huge unsigned reach.
  const auto clearance = static_cast<std::uint32_t>(std::max(0, GetPlaneClearance(w->design, layer)));
  const pl3::Box box = RecordBox(*cutout.layout);
  for (const DisplayNode* n = list->lists[DisplayList_Planes]; n; n = n->next) {
    const DisplayItem* plane = n->item;
    if (!plane || plane->kind != Type_Plane || plane->layer != layer) continue;
    // The boxes' separation along an axis is no more than the polygons' distance.
    const std::uint32_t apart = BoxAxisGap(box, plane->box);
    // A cheap rejection before the exact distance. With a clearance of 100, boxes 100 apart are
    // skipped and boxes 99 apart are measured; with a clearance of 0, only boxes with no gap go
    // on.
    if (apart > 0 && apart >= clearance) continue;
    const auto* item = ItemAs<PolygonItem>(plane);
    const std::uint32_t gap = PolygonToPolygonDistance(cutout, {PolygonItemRecord(item), item->recordSize});
    // The test for 0 is needed on its own: with a clearance of 0, no gap is less than the
    // clearance, yet touching polygons must count.
    if (gap == 0 || gap < clearance) return true;
  }
  return false;
}

// Stores the record under the active design with the Autocut mark.
bool StoreMarked(const EntityRecord& record, bool polygon) {
  // Polygons and other graphics go in through different store calls. The mark is set on the stored
  // entity, not on the caller's record, and the reference is released once that is done. False
  // means that nothing was stored.
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return false;
  Tower* stored = polygon ? InsertPolygonRecord(&record, w->design) : StoreGraphicRecord(w->design, &record, 0);
  if (!stored) return false;
  TowerEntity(stored)->flags |= kAutocutMark;
  ReleaseTower(&stored);
  return true;
}

// A linked cut from a to b: a track record stored as type 35, its width
// field `width`, its size custom.
bool StoreLinkedCut(pl3::Point a, pl3::Point b, std::int32_t width, std::uint8_t layer) {
  std::unique_ptr<EntityRecord> record = NewEntityRecord();
  InitialiseEntityRecord(record.get(), Type_Track, &pl3::kIdentityTransform, layer);
  record->header.state |= kStateLinkedCut;
  auto& line = record->as<LinePayload>();
  // The size must be custom and no longer taken by index, for the width to come from the field set
  // on the next line.
  line.head.sizeFlags = static_cast<std::uint16_t>((line.head.sizeFlags & ~kSizeByIndex) | kSizeCustom);
  line.width = width;
  line.x1 = a.x;
  line.y1 = a.y;
  line.x2 = b.x;
  line.y2 = b.y;
  return StoreMarked(*record, false);
}

}  // namespace

namespace autocut {

// Truncates toward zero and keeps the low 32 bits, so coordinates in the upper half of the
// unsigned range keep their bit pattern: 4294967295.0 gives -1, and 2.9 gives 2.
std::int32_t Whole(double v) {
  constexpr double kLimit = 4611686018427387904.0;  // 2^62
  // Written as a negated comparison so that NaN fails it too and gives 0; the limit also keeps the
  // cast to 64 bits defined.
  if (!(std::fabs(v) < kLimit)) return 0;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(v)));
}

// The circumference over the spacing, rounded down and held between 20 and 2^20. A radius of
// 1828800 has a circumference of about 11490689, which gives 31 points; a radius of 365760 would
// give 6 and so gets 20.
std::size_t DiscPointCount(double radius) {
  const double n = std::trunc(radius * 2 * std::numbers::pi / kDiscPointSpacing);
  // Far past any board, still a bounded number of points.
  constexpr double kMost = 1 << 20;
  return n > static_cast<double>(kFewestDiscPoints) ? static_cast<std::size_t>(std::min(n, kMost)) : kFewestDiscPoints;
}

// The points lie on the circle itself, so the edges between them run slightly inside it: with 20
// points an edge's middle falls short by about 1.2 percent of the radius. A discPoints of 0 takes
// the count from the radius.
void AppendDisc(ClipPolygon* shapes, double x, double y, double radius, std::size_t discPoints) {
  const std::size_t n = discPoints ? discPoints : DiscPointCount(radius);
  ClipContour disc;
  disc.points.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    const double degrees = static_cast<double>(k) * 360.0 / static_cast<double>(n);
    const double angle = degrees * std::numbers::pi / 180.0;
    disc.points.push_back({x + radius * std::cos(angle), y + radius * std::sin(angle)});
  }
  shapes->contours.push_back(std::move(disc));
}

// Bit 1 of caps rounds the first end and bit 2 the second; the straight body is added whatever the
// caps. The contours overlap, so they become one outline only after UnionInto.
void AppendTrackOutline(ClipPolygon* shapes, double x1, double y1, double x2, double y2, double halfWidth, int caps,
                        std::size_t discPoints) {
  if (caps & 1) AppendDisc(shapes, x1, y1, halfWidth, discPoints);
  if (caps & 2) AppendDisc(shapes, x2, y2, halfWidth, discPoints);
  // The track's direction turned a quarter. From (0, 0) to (100, 0) with half width 10 the normal
  // is (0, 10), and the corners are (0, 10), (100, 10), (100, -10) and (0, -10). A track of no
  // length gives four equal points, leaving its area to the caps.
  const ClipVertex n = ScaledNormal(y1 - y2, x2 - x1, halfWidth);
  shapes->contours.push_back(
      {{{x1 + n.x, y1 + n.y}, {x2 + n.x, y2 + n.y}, {x2 - n.x, y2 - n.y}, {x1 - n.x, y1 - n.y}}, false});
}

// The union is built in a separate polygon and moved over the caller's only on success, so a
// failure leaves the caller's shape as it was. Each failure returns 0, but only lack of memory
// sets the flag that stops the run.
int UnionInto(ClipPolygon* polygon, const ClipPolygon& shapes, std::size_t maxVertices) {
  ClipPolygon result;
  const pl3::ClipResult r = ClipForAutocut(pl3::ClipOperation::Union, *polygon, shapes, &result, maxVertices);
  if (r == pl3::ClipResult::OutOfMemory) AutocutOutOfMemory = kAutocutNoMemory;
  if (r != pl3::ClipResult::Done) return 0;
  *polygon = std::move(result);
  return 1;
}

// Tests the points after the same truncation as CutoutRecord, since rounding to whole units can
// make edges cross that did not before. Points past the record's limit are left out of the test.
bool OutlineCrosses(const std::vector<ClipVertex>& points) {
  const std::size_t n = std::min<std::size_t>(points.size(), kPolygonMaxPoints);
  // Room for at least three points, zeroed, so that even a shorter list gives a whole record to
  // read.
  std::vector<std::uint8_t> bytes(PolygonStoredSize(static_cast<std::uint32_t>(std::max<std::size_t>(n, 3))), 0);
  auto* polygon = reinterpret_cast<pl3::PolygonLayout*>(bytes.data());
  polygon->count = static_cast<std::uint8_t>(n);
  for (std::size_t k = 0; k < n; ++k) pl3::PolygonPoints(polygon)[k] = {Whole(points[k].x), Whole(points[k].y)};
  return IsPolygonSelfIntersecting(polygon);
}

}  // namespace autocut

int AddDiscToClipPolygon(ClipPolygon* polygon, double x, double y, double radius) {
  ClipPolygon shapes;
  autocut::AppendDisc(&shapes, x, y, radius);
  return autocut::UnionInto(polygon, shapes, 0);
}

int AddTrackOutlineToClipPolygon(ClipPolygon* polygon, double x1, double y1, double x2, double y2, double halfWidth,
                                 int caps) {
  ClipPolygon shapes;
  autocut::AppendTrackOutline(&shapes, x1, y1, x2, y2, halfWidth, caps);
  return autocut::UnionInto(polygon, shapes, 0);
}

int AddPointsToClipPolygon(ClipPolygon* polygon, const ClipVertex* points, std::size_t count) {
  ClipPolygon shapes;
  shapes.contours.push_back({std::vector<ClipVertex>(points, points + count), false});
  return autocut::UnionInto(polygon, shapes, kAutocutVertexLimit);
}

// Returns 1 only when the contour made a valid record, lies within reach of a plane and was
// stored; each other outcome gives 0.
int InsertAutoCutout(const ClipContour& contour, std::uint8_t layer) {
  std::unique_ptr<EntityRecord> record = CutoutRecord(contour, layer);
  if (!record || !WithinReachOfPlane(CutoutView(*record), layer)) return 0;
  return StoreMarked(*record, true) ? 1 : 0;
}

int InsertTrackShapedCutout(double x1, double y1, double x2, double y2, double halfWidth, std::uint8_t layer,
                            int caps) {
  // Round ends too fine for a polygon record are drawn with fewer points, in
  // proportion, until the outline fits.
  std::size_t discPoints = autocut::DiscPointCount(halfWidth);
  // Each pass redraws the whole outline, as the final number of points is known only after the
  // union. The loop ends because each retry uses fewer disc points than the last.
  for (bool first = true;; first = false) {
    ClipPolygon shapes;
    autocut::AppendTrackOutline(&shapes, x1, y1, x2, y2, halfWidth, caps, first ? 0 : discPoints);
    ClipPolygon outline;
    if (!autocut::UnionInto(&outline, shapes, 0) || outline.contours.empty()) return 0;
    const std::size_t size = outline.contours.front().points.size();
    if (size < kAutocutVertexLimit) return InsertAutoCutout(outline.contours.front(), layer);
    if (discPoints <= kCoarsestDiscPoints) return 0;
    // Scaled by how far the outline overshot, but at least one point fewer, since the division
    // alone might not lower the count, and never under the coarsest. A count already at the
    // coarsest gives up above.
    discPoints = std::max(kCoarsestDiscPoints, std::min(discPoints - 1, discPoints * (kAutocutVertexLimit - 14) / size));
  }
}

// Stores the cut-out and then a linked cut along each of its edges. The polygon goes first, so an
// island out of reach of every plane leaves no linked cuts behind; the result tells of the polygon
// alone.
int InsertIslandCut(const ClipContour& contour, std::uint8_t layer, std::int32_t edgeWidth) {
  std::unique_ptr<EntityRecord> record = CutoutRecord(contour, layer);
  if (!record) return 0;
  const auto& polygon = record->as<pl3::PolygonLayout>();
  if (!WithinReachOfPlane(CutoutView(*record), layer) || !StoreMarked(*record, true)) return 0;
  const pl3::Point* points = pl3::PolygonPoints(&polygon);
  // The remainder closes the ring: four points give the edges 0-1, 1-2, 2-3 and 3-0. The ends come
  // from the truncated record, so they match the stored polygon's corners exactly.
  for (std::uint32_t k = 0; k < polygon.count; ++k)
    StoreLinkedCut(points[k], points[(k + 1) % polygon.count], edgeWidth, layer);
  return 1;
}

// ---- What the rules read of the display items ----------------------------------------------------

namespace autocut {

TrackShape TrackOf(const DisplayItem* item) {
  const pl3::TrackLayout& t = ItemAs<LineItem>(item)->record;
  return {{U(t.x1), U(t.y1)}, {U(t.x2), U(t.y2)}, U(t.width)};
}

// Circles are read straight from their record; other kinds go through GetItemRound, whose outputs
// start at zero.
RoundShape RoundOf(const DisplayItem* item) {
  if (item->kind == Type_Circle) {
    const pl3::CircleLayout& c = ItemAs<CircleItem>(item)->record;
    return {{U(c.centreX), U(c.centreY)}, U(c.size)};
  }
  std::int32_t x = 0, y = 0;
  std::uint32_t r = 0;
  GetItemRound(item, &x, &y, &r);
  return {{U(x), U(y)}, static_cast<double>(r)};
}

std::vector<pl3::Point> PolygonPointsOf(const DisplayItem* item) {
  const auto* head = ItemAs<PolygonItem>(item);
  // A record shorter than its fixed part has no count to read, and the subtraction below would
  // wrap to a huge room.
  if (head->recordSize < sizeof(pl3::PolygonLayout)) return {};
  const pl3::PolygonLayout* polygon = PolygonItemRecord(head);
  const std::size_t room = (head->recordSize - sizeof(pl3::PolygonLayout)) / sizeof(pl3::Point);
  // The count is not relied on beyond the record's size: a count of 7 with 40 bytes of points, at
  // 8 bytes each, yields 5.
  const std::size_t n = std::min<std::size_t>(polygon->count, room);
  const pl3::Point* p = pl3::PolygonPoints(polygon);
  return std::vector<pl3::Point>(p, p + n);
}

// u and v reach from the centre to two neighbouring corners, and the opposite two mirror them.
// Centre (10, 10) with u (4, 3) and v (-4, 3) gives (14, 13), (6, 13), (6, 7) and (14, 7), in
// order round the rectangle.
void RectangleCorners(const DisplayItem* item, pl3::Point corners[4]) {
  const auto* r = ItemAs<RectangleItem>(item);
  // Adds or subtracts in unsigned arithmetic, where a sum past 32 bits wraps; the same in signed
  // integers would be undefined.
  const auto add = [](std::int32_t a, std::int32_t b, int sign) {
    const std::uint32_t d = sign > 0 ? static_cast<std::uint32_t>(b) : 0u - static_cast<std::uint32_t>(b);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + d);
  };
  const pl3::Point c = r->centre;
  corners[0] = {add(c.x, r->u.x, 1), add(c.y, r->u.y, 1)};
  corners[1] = {add(c.x, r->v.x, 1), add(c.y, r->v.y, 1)};
  corners[2] = {add(c.x, r->u.x, -1), add(c.y, r->u.y, -1)};
  corners[3] = {add(c.x, r->v.x, -1), add(c.y, r->v.y, -1)};
}

}  // namespace autocut
