/*
 * Measures how far apart two copper shapes are and takes off their widths or radii. Arc and circle
 * distances are worked out in doubles and cut to whole units by Truncated; the gap functions then
 * pass distances through Less, which floors them at 0 and keeps NoGap. Arcs are first copied with
 * their ends prepared, then handled relative to their centre. A polygon is measured triangle by
 * triangle through one bounded walk, with a box test that skips triangles unable to beat the best
 * value so far. PolygonToEntityGap picks the measure by record type.
 */
#include "drc/object_gaps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "draw/entity_geometry.h"
#include "drc/drc_vectors.h"
#include "edit/window_data.h"
#include "geometry/arcs.h"
#include "objects/graphic_records.h"

namespace {

// Squared end distances start here: no candidate yet.
constexpr double kNoCandidate = 3.4028234663852886e38;

using namespace drcvec;

// Distance less the widths, floored at 0; NoGap stays NoGap.
std::uint32_t Less(std::uint32_t distance, std::uint64_t widths) {
  // NoGap has to be tested first: taking widths off it would turn "not measurable" into an
  // ordinary large distance. Otherwise a distance of 100 with widths of 60 gives 40, and a
  // distance of 50 gives 0.
  if (distance == NoGap) return NoGap;
  return distance > widths ? static_cast<std::uint32_t>(distance - widths) : 0;
}
// Widths are widened to 64 bits so that the sum of two of them cannot wrap. Each is subtracted
// whole, so a stored width counts as the reach from the centre line to the edge.
std::uint64_t W(std::int32_t v) { return static_cast<std::uint32_t>(v); }
// Box bounds are compared as unsigned values.
std::uint32_t Unsigned(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// A prepared copy of the arc: its lattice ends are what the measures read.
pl3::ArcLayout Prepared(const pl3::ArcLayout& arc) {
  pl3::ArcLayout copy = arc;
  pl3::PrepareArcEnds(&copy);
  return copy;
}
Vec Centre(const pl3::ArcLayout& arc) { return {double(arc.centreX), double(arc.centreY)}; }
// The prepared ends are offsets from the centre, not world positions. A caller must either shift
// the other shape by the centre or add the centre back.
Vec FirstEnd(const pl3::ArcLayout& arc) { return {double(arc.latticeStartX), double(arc.latticeStartY)}; }
Vec SecondEnd(const pl3::ArcLayout& arc) { return {double(arc.latticeEndX), double(arc.latticeEndY)}; }
// The direction is an offset from the arc's centre and need not have the arc's radius as its
// length. It is rounded to whole units for the integer test.
bool InSweep(const pl3::ArcLayout& arc, Vec direction) {
  return pl3::IsDirectionInArc(&arc, static_cast<std::int32_t>(std::lround(direction.x)),
                               static_cast<std::int32_t>(std::lround(direction.y))) != 0;
}

// PointToArcDistance on a prepared arc, before truncation.
double PointToPreparedArc(Vec p, const pl3::ArcLayout& arc) {
  const Vec q = Sub(p, Centre(arc));
  // When the point's direction lies in the sweep, the nearest point of the arc is on the same ray:
  // with radius 10, a point 13 from the centre is 3 away and a point 4 from it is 6 away. Outside
  // the sweep the nearer end decides.
  if (InSweep(arc, q)) return std::fabs(GuardedSqrt(Length2(q)) - arc.radius);
  return GuardedSqrt(std::min(Length2(Sub(q, FirstEnd(arc))), Length2(Sub(q, SecondEnd(arc)))));
}

// ArcToSegmentDistance on a prepared arc, before truncation.
double ArcToSegment(const pl3::ArcLayout& arc, Vec p1, Vec p2) {
  // Tries the interior of both shapes first, by way of the foot of the perpendicular from the
  // centre, and falls back on the ends. All points are relative to the centre from here on.
  const Vec c = Centre(arc);
  const Vec a = Sub(p1, c), b = Sub(p2, c);
  // A segment of no length would make length2 zero and the division below meaningless, so it is
  // measured as a point.
  if (a.x == b.x && a.y == b.y) return PointToPreparedArc(p1, arc);
  const double r = arc.radius;
  const Vec d = Sub(b, a);
  const double length2 = Length2(d);
  // The foot's place along the segment, 0 at a and 1 at b. For a = (-8, 3) and b = (8, 3) it is
  // 128 / 256 = 0.5, which gives the foot (0, 3).
  const double t0 = -Dot(d, a) / length2;
  const Vec foot = Add(a, Scale(d, t0));
  const double h2 = Length2(foot);
  // The line misses or just touches the full circle, so the foot is its nearest point. It counts
  // only when it lies within both the segment and the sweep.
  if (r * r <= h2) {
    if (t0 > 0 && t0 < 1 && InSweep(arc, foot)) return GuardedSqrt(h2) - r;
  } else {
    // The line cuts the circle at t0 plus and minus s. With the foot (0, 3), radius 5 and length2
    // 256, s is sqrt(16 / 256) = 0.25, so the cuts are at t = 0.75 and 0.25, the points (4, 3) and
    // (-4, 3). Cuts exactly at an end of the segment are left to the end tests below.
    const double s = GuardedSqrt((r * r - h2) / length2);
    for (double t : {t0 + s, t0 - s})
      if (t > 0 && t < 1 && InSweep(arc, Add(a, Scale(d, t)))) return 0;
  }
  // No interior pair was found, so the nearest pair includes an end of one shape. Squared
  // distances and the plain radial ones are kept apart, as they cannot be compared until the root
  // is taken.
  double least2 = kNoCandidate;
  double radial = kNoCandidate;
  const Vec ends[2] = {FirstEnd(arc), SecondEnd(arc)};
  for (Vec e : {a, b}) {
    if (InSweep(arc, e)) {
      radial = std::min(radial, std::fabs(GuardedSqrt(Length2(e)) - r));
    } else {
      least2 = std::min({least2, Length2(Sub(e, ends[0])), Length2(Sub(e, ends[1]))});
    }
  }
  for (Vec e : ends) least2 = std::min(least2, PointToSegmentSquared(e.x, e.y, a.x, a.y, b.x, b.y));
  return std::min(GuardedSqrt(least2), radial);
}

// The contribution of one arc's two ends against the other arc (step 5 of
// the arc-to-arc measure).
void EndsAgainst(const pl3::ArcLayout& from, const pl3::ArcLayout& to, double* least2, double* radial) {
  // The two arcs have different centres, so each end goes through world coordinates before it is
  // taken relative to the other centre. Results are merged into the caller's two minima, so both
  // directions can share them.
  const Vec toCentre = Centre(to);
  for (Vec end : {FirstEnd(from), SecondEnd(from)}) {
    const Vec e = Add(Centre(from), end);
    const Vec q = Sub(e, toCentre);
    if (InSweep(to, q)) {
      *radial = std::min(*radial, std::fabs(GuardedSqrt(Length2(q)) - to.radius));
    } else {
      *least2 = std::min({*least2, Length2(Sub(q, FirstEnd(to))), Length2(Sub(q, SecondEnd(to)))});
    }
  }
}

// Works from how the two full circles lie: same centre, apart, one inside the other, or crossing.
// Each case tests whether the sweeps hold the circles' nearest or common points, and the ends are
// measured when they do not.
double ArcToArc(const pl3::ArcLayout& a, const pl3::ArcLayout& b) {
  const bool aOuter = a.radius >= b.radius;
  const pl3::ArcLayout& outer = aOuter ? a : b;
  const pl3::ArcLayout& inner = aOuter ? b : a;
  const double lr = outer.radius, sr = inner.radius;
  const Vec v = Sub(Centre(inner), Centre(outer));
  // With a common centre there is no line of centres to work along. If an end of either arc lies
  // in the other's sweep, the sweeps share a direction and the distance is the difference of the
  // radii, such as 4 for radii 10 and 6.
  if (v.x == 0 && v.y == 0) {
    const Vec ls{double(outer.startX), double(outer.startY)}, le{double(outer.endX), double(outer.endY)};
    const Vec ss{double(inner.startX), double(inner.startY)}, se{double(inner.endX), double(inner.endY)};
    if (InSweep(inner, ls) || InSweep(inner, le) || InSweep(outer, ss) || InSweep(outer, se)) return std::fabs(lr - sr);
    // The sweeps are disjoint here, so the shortest way across is from one arc's first end to the
    // other's second end, on one side or the other.
    const double first = Length2(Sub(FirstEnd(outer), SecondEnd(inner)));
    const double second = Length2(Sub(SecondEnd(outer), FirstEnd(inner)));
    return GuardedSqrt(std::min(first, second));
  }
  const double distance = GuardedSqrt(Length2(v));
  bool outerPassed = false, innerPassed = false;
  // Circles apart: the nearest points lie on the line of centres, seen along v from the outer arc
  // and against v from the inner. Radii 5 and 3 with centres 10 apart leave 2.
  if (distance >= lr + sr) {
    outerPassed = InSweep(outer, v);
    innerPassed = InSweep(inner, Scale(v, -1));
    if (outerPassed && innerPassed) return distance - (lr + sr);
  } else if (lr >= sr + distance) {
    // The smaller circle lies inside the larger, so both nearest points are in the direction v.
    // Radii 10 and 3 with centres 4 apart leave 10 - (3 + 4) = 3.
    outerPassed = InSweep(outer, v);
    innerPassed = InSweep(inner, v);
    if (outerPassed && innerPassed) return lr - (sr + distance);
  } else {
    const double d2 = Length2(v);
    // The circles cross at a fraction f along v and h to each side, both in units of the centre
    // distance. With radii 5 and 5 and v = (6, 0), f is 0.5 and h is sqrt(25 / 36 - 0.25) = 2 / 3,
    // which gives the points (3, 4) and (3, -4) from the outer centre. The arcs meet only if both
    // sweeps hold the same point.
    const double f = ((lr - sr) * (lr + sr) / d2 + 1) * 0.5;
    const double h = GuardedSqrt(lr * lr / d2 - f * f);
    const Vec across{-v.y, v.x};
    for (double sign : {1.0, -1.0}) {
      const Vec p = Add(Add(Centre(outer), Scale(v, f)), Scale(across, sign * h));
      if (InSweep(outer, Sub(p, Centre(outer))) && InSweep(inner, Sub(p, Centre(inner)))) return 0;
    }
  }
  // An arc that passed its sweep test above does not have its ends measured. In the crossing case
  // both flags are still false, so all four ends are.
  double least2 = kNoCandidate, radial = kNoCandidate;
  if (!outerPassed) EndsAgainst(outer, inner, &least2, &radial);
  if (!innerPassed) EndsAgainst(inner, outer, &least2, &radial);
  return std::min(GuardedSqrt(least2), radial);
}

DrcSegment TrackSegment(const pl3::TrackLayout& t) { return {t.x1, t.y1, t.x2, t.y2}; }

// The stored triangles of a polygon that lie whole within its stored bytes
// and whose vertex indices lie below its count, in stored order, until
// `visit` returns false. A count byte cannot pass 255; a record cut short
// of its points holds no triangle at all.
template <typename Visit>
void ForEachPolygonTriangle(PolygonRecord polygon, Visit visit) {
  const pl3::PolygonLayout* layout = polygon.layout;
  if (!layout || polygon.size < sizeof(pl3::PolygonLayout) || layout->count < 3) return;
  const std::uint32_t count = layout->count;
  // The record is laid out as the header, then count points, then one byte per vertex index, three
  // to a triangle. The sum is kept in 64 bits for the comparison with the stored size.
  const std::uint64_t pointsEnd = sizeof(pl3::PolygonLayout) + std::uint64_t{sizeof(pl3::Point)} * count;
  if (pointsEnd > polygon.size) return;
  // The check above keeps this subtraction from wrapping. A polygon of n points has at most n - 2
  // triangles: with 6 points and 10 index bytes, the smaller of 4 and 3 are walked, and the odd
  // byte is ignored.
  const std::uint64_t whole = (polygon.size - pointsEnd) / 3;
  const std::uint32_t triangles = static_cast<std::uint32_t>(std::min<std::uint64_t>(count - 2, whole));
  const std::uint8_t* base = reinterpret_cast<const std::uint8_t*>(layout);
  const std::uint8_t* indices = base + pointsEnd;
  const auto point = [&](std::uint8_t k) {
    pl3::Point p;
    // Copied out byte by byte, so the record's points need no particular alignment.
    std::memcpy(&p, base + sizeof(pl3::PolygonLayout) + sizeof(pl3::Point) * k, sizeof p);
    return p;
  };
  for (std::uint32_t k = 0; k < triangles; ++k) {
    const std::uint8_t* t = indices + 3 * k;
    // A bad index drops just this triangle; the ones after it are still visited.
    if (t[0] >= count || t[1] >= count || t[2] >= count) continue;
    const pl3::Point a = point(t[0]), b = point(t[1]), c = point(t[2]);
    if (!visit(DrcTriangle{a.x, a.y, b.x, b.y, c.x, c.y})) return;
  }
}

// The sums are done in 64 bits and clamped because box bounds are compared as unsigned. With x =
// 10 and a reach of 25 the lower bound would be -15, which as unsigned would lie beyond the far
// side of the board; it becomes 0 instead.
pl3::Box RoundBox(std::int32_t x, std::int32_t y, std::int64_t reach) {
  const auto clamp = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, 0x7FFFFFFF));
  };
  return {clamp(x - reach), clamp(y - reach), clamp(x + reach), clamp(y + reach)};
}

pl3::Box SegmentBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int64_t reach) {
  // The box around both end rounds also holds everything between them, so it covers the whole
  // widened segment.
  pl3::Box a = RoundBox(x1, y1, reach), b = RoundBox(x2, y2, reach);
  return {std::min(a.xmin, b.xmin), std::min(a.ymin, b.ymin), std::max(a.xmax, b.xmax), std::max(a.ymax, b.ymax)};
}

// The least of `measure` over the polygon's triangles whose boxes pass the
// pre-filter against the other object's box; stops at 0 when asked.
template <typename Measure>
std::uint32_t PolygonWalk(PolygonRecord polygon, const pl3::Box& other, bool stopAtZero, Measure measure) {
  // The box gap never exceeds the real distance between the boxes, so a triangle whose box gap is
  // not below best cannot improve it. This holds only if `other` already includes the width or
  // radius that `measure` takes off. Once best is 0 no gap is below it, so no further triangle is
  // measured even when the walk goes on.
  std::uint32_t best = NoGap;
  ForEachPolygonTriangle(polygon, [&](const DrcTriangle& triangle) {
    if (BoxAxisGap(TriangleBox(triangle), other) < best) best = std::min(best, measure(triangle));
    return !(stopAtZero && best == 0);
  });
  return best;
}

}  // namespace

std::uint32_t TriangleToTriangleDistance(const DrcTriangle& t, const DrcTriangle& u) {
  // One vertex is enough: if u lies wholly inside t, so does its first vertex, and if the outlines
  // cross, an edge of t meets u.
  if (PointInTriangle(t, u.ax, u.ay)) return 0;
  return std::min({SegmentToTriangleDistance(u, {t.ax, t.ay, t.bx, t.by}),
                   SegmentToTriangleDistance(u, {t.ax, t.ay, t.cx, t.cy}),
                   SegmentToTriangleDistance(u, {t.bx, t.by, t.cx, t.cy})});
}

// Each array holds the three vertices as x, y pairs in turn, so at least six values must be
// readable.
std::uint32_t TrianglePairDistance(const std::int32_t* a, const std::int32_t* b) {
  const DrcTriangle t{a[0], a[1], a[2], a[3], a[4], a[5]};
  const DrcTriangle u{b[0], b[1], b[2], b[3], b[4], b[5]};
  return TriangleToTriangleDistance(t, u);
}

std::uint32_t BoxAxisGap(const pl3::Box& a, const pl3::Box& b) {
  if (BoxesTouch(a, b)) return 0;
  // With the boxes ordered by their lower x only one x comparison is needed; y can be apart either
  // way round.
  const bool aFirst = Unsigned(a.xmin) <= Unsigned(b.xmin);
  const pl3::Box& first = aFirst ? a : b;
  const pl3::Box& second = aFirst ? b : a;
  std::uint32_t gap = NoGap;
  if (Unsigned(first.xmax) < Unsigned(second.xmin)) gap = Unsigned(second.xmin) - Unsigned(first.xmax);
  if (Unsigned(first.ymin) > Unsigned(second.ymax)) {
    gap = std::min(gap, Unsigned(first.ymin) - Unsigned(second.ymax));
  } else if (Unsigned(first.ymax) < Unsigned(second.ymin)) {
    gap = std::min(gap, Unsigned(second.ymin) - Unsigned(first.ymax));
  }
  // The smaller axis gap, not the true distance, which makes it a cheap lower bound for the
  // polygon walks. Boxes 30 apart in x and 5 apart in y give 5, although their corners are about
  // 30.4 apart.
  return gap;
}

pl3::Box TriangleBox(const DrcTriangle& t) {
  return {std::min({t.ax, t.bx, t.cx}), std::min({t.ay, t.by, t.cy}), std::max({t.ax, t.bx, t.cx}),
          std::max({t.ay, t.by, t.cy})};
}

// The x and y values are swapped independently, so (8, 2) and (3, 9) become (3, 2) and (8, 9).
// Corners 1 and 3 are left as they are.
void OrderRectangleCorners(pl3::RectangleLayout* rectangle) {
  pl3::Point& low = rectangle->corners[0];
  pl3::Point& high = rectangle->corners[2];
  if (low.x > high.x) std::swap(low.x, high.x);
  if (low.y > high.y) std::swap(low.y, high.y);
}

int BoxesTouch(const pl3::Box& a, const pl3::Box& b) {
  return Unsigned(a.xmin) <= Unsigned(b.xmax) && Unsigned(a.xmax) >= Unsigned(b.xmin) &&
         Unsigned(a.ymin) <= Unsigned(b.ymax) && Unsigned(a.ymax) >= Unsigned(b.ymin);
}

std::uint32_t BoxToBoxDistance(const pl3::Box& a, const pl3::Box& b) {
  // Strict comparisons, unlike BoxesTouch: boxes that share just an edge or a corner go on to the
  // triangle measure.
  if (Unsigned(a.xmin) < Unsigned(b.xmax) && Unsigned(a.xmax) > Unsigned(b.xmin) && Unsigned(a.ymin) < Unsigned(b.ymax) &&
      Unsigned(a.ymax) > Unsigned(b.ymin))
    return 0;
  // Per axis, the side of each box that faces the other.
  const bool aRight = Unsigned(a.xmin) >= Unsigned(b.xmin), aAbove = Unsigned(a.ymin) >= Unsigned(b.ymin);
  // The plain value is the side facing the other box and the Far value the side away from it. For
  // a from 0 to 10 and b from 20 to 30 in x, ax is 10, axFar 0, bx 20 and bxFar 30, so the upright
  // legs of the two triangles face each other 10 apart.
  const std::int32_t ax = aRight ? a.xmin : a.xmax, axFar = aRight ? a.xmax : a.xmin;
  const std::int32_t bx = aRight ? b.xmax : b.xmin, bxFar = aRight ? b.xmin : b.xmax;
  const std::int32_t ay = aAbove ? a.ymin : a.ymax, ayFar = aAbove ? a.ymax : a.ymin;
  const std::int32_t by = aAbove ? b.ymax : b.ymin, byFar = aAbove ? b.ymin : b.ymax;
  const DrcTriangle nearA{ax, ay, axFar, ay, ax, ayFar};
  const DrcTriangle nearB{bx, by, bxFar, by, bx, byFar};
  return TriangleToTriangleDistance(nearA, nearB);
}

std::uint32_t PointToArcDistance(std::int32_t px, std::int32_t py, const pl3::ArcLayout& arc) {
  return Truncated(PointToPreparedArc({double(px), double(py)}, Prepared(arc)));
}

std::uint32_t ArcToSegmentDistance(const pl3::ArcLayout& arc, const DrcSegment& s) {
  return Truncated(ArcToSegment(Prepared(arc), {double(s.x1), double(s.y1)}, {double(s.x2), double(s.y2)}));
}

std::uint32_t ArcToArcDistance(const pl3::ArcLayout& a, const pl3::ArcLayout& b) {
  return Truncated(ArcToArc(Prepared(a), Prepared(b)));
}

std::uint32_t TriangleToArcDistance(const DrcTriangle& t, const pl3::ArcLayout& arc) {
  const pl3::ArcLayout prepared = Prepared(arc);
  // The end is made a world position for the test. It catches an arc that lies wholly inside the
  // triangle and so meets none of its edges.
  const Vec first = Add(Centre(prepared), FirstEnd(prepared));
  if (PointInTriangle(t, first.x, first.y)) return 0;
  const Vec a{double(t.ax), double(t.ay)}, b{double(t.bx), double(t.by)}, c{double(t.cx), double(t.cy)};
  return Truncated(
      std::min({ArcToSegment(prepared, a, b), ArcToSegment(prepared, a, c), ArcToSegment(prepared, b, c)}));
}

std::uint32_t PolygonToTrianglePairDistance(PolygonRecord polygon, const DrcTriangle& a, const DrcTriangle& b) {
  const pl3::Box boxA = TriangleBox(a), boxB = TriangleBox(b);
  std::uint32_t best = NoGap;
  ForEachPolygonTriangle(polygon, [&](const DrcTriangle& triangle) {
    const pl3::Box box = TriangleBox(triangle);
    // Both triangles share one best value, so a near hit on a also rules out work on b, and a 0
    // ends the walk.
    if (BoxAxisGap(box, boxA) < best) best = std::min(best, TriangleToTriangleDistance(triangle, a));
    if (best && BoxAxisGap(box, boxB) < best) best = std::min(best, TriangleToTriangleDistance(triangle, b));
    return best != 0;
  });
  return best;
}

std::uint32_t PolygonToRectangleDistance(PolygonRecord polygon, const pl3::Point corners[4]) {
  const pl3::Point* c = corners;
  // The corners must run round the outline, since the two triangles share the diagonal from c0 to
  // c2.
  return PolygonToTrianglePairDistance(polygon, {c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y},
                                       {c[0].x, c[0].y, c[3].x, c[3].y, c[2].x, c[2].y});
}

std::uint32_t PolygonToPolygonDistance(PolygonRecord a, PolygonRecord b) {
  std::uint32_t best = NoGap;
  ForEachPolygonTriangle(a, [&](const DrcTriangle& ta) {
    const pl3::Box boxA = TriangleBox(ta);
    ForEachPolygonTriangle(b, [&](const DrcTriangle& tb) {
      if (BoxAxisGap(boxA, TriangleBox(tb)) < best) best = std::min(best, TriangleToTriangleDistance(ta, tb));
      // This ends only the inner walk; the outer visitor has to repeat the test to end its own.
      return best != 0;
    });
    return best != 0;
  });
  return best;
}

// Stops at the first triangle that holds the point. A polygon with no usable triangle gives 0.
int PointInPolygon(PolygonRecord polygon, std::int32_t px, std::int32_t py) {
  int inside = 0;
  ForEachPolygonTriangle(polygon, [&](const DrcTriangle& t) {
    inside = PointInTriangle(t, px, py);
    return !inside;
  });
  return inside;
}

std::uint32_t CircleToCircleGap(std::int32_t ax, std::int32_t ay, std::uint32_t ar, std::int32_t bx, std::int32_t by,
                                std::uint32_t br) {
  // Converted to double before subtracting, so coordinates far apart cannot overflow a 32-bit
  // difference.
  const double dx = double(ax) - bx, dy = double(ay) - by;
  return Less(Truncated(GuardedSqrt(dx * dx + dy * dy)), static_cast<std::uint32_t>(ar + br));
}

std::uint32_t PointToTrackGap(std::int32_t cx, std::int32_t cy, std::uint32_t radius, const pl3::TrackLayout& t) {
  // A distance of 100 from the centre line, with a track width of 15 and a radius of 25, leaves
  // 60.
  return Less(PointToSegmentDistance(cx, cy, t.x1, t.y1, t.x2, t.y2), W(t.width) + radius);
}

std::uint32_t PointToArcGap(std::int32_t cx, std::int32_t cy, std::uint32_t radius, const pl3::ArcLayout& arc) {
  return Less(PointToArcDistance(cx, cy, arc), W(arc.width) + radius);
}

std::uint32_t PointToTriangleGap(const DrcTriangle& triangle, std::int32_t cx, std::int32_t cy, std::uint32_t radius) {
  return Less(PointToTriangleDistance(triangle, cx, cy), radius);
}

std::uint32_t TrackToTrackGap(const pl3::TrackLayout& a, const pl3::TrackLayout& b) {
  return Less(SegmentToSegmentDistance(TrackSegment(a), TrackSegment(b)), W(a.width) + W(b.width));
}

std::uint32_t ArcToArcGap(const pl3::ArcLayout& a, const pl3::ArcLayout& b) {
  return Less(ArcToArcDistance(a, b), W(a.width) + W(b.width));
}

std::uint32_t ArcToTrackGap(const pl3::ArcLayout& arc, const pl3::TrackLayout& track) {
  return Less(ArcToSegmentDistance(arc, TrackSegment(track)), W(arc.width) + W(track.width));
}

std::uint32_t TriangleToTrackGap(const DrcTriangle& triangle, const pl3::TrackLayout& track) {
  return Less(SegmentToTriangleDistance(triangle, TrackSegment(track)), W(track.width));
}

std::uint32_t TriangleToArcGap(const DrcTriangle& triangle, const pl3::ArcLayout& arc) {
  return Less(TriangleToArcDistance(triangle, arc), W(arc.width));
}

std::uint32_t PolygonToRoundGap(PolygonRecord polygon, std::int32_t cx, std::int32_t cy, std::uint32_t radius) {
  // The pre-filter compares box gaps with gaps less the radius, so the
  // round's box takes in the radius: against the bare centre a nearer later
  // triangle could be skipped.
  return PolygonWalk(polygon, RoundBox(cx, cy, radius), false, [&](const DrcTriangle& t) {
    return PointToTriangleGap(t, cx, cy, radius);
  });
}

namespace {

// A record of `size` stored bytes read into T; false when it is shorter than
// the `needed` bytes the measure reads, the rest left zero.
template <typename T>
bool ReadRecord(const void* record, std::uint32_t size, std::size_t needed, T* out) {
  *out = T{};
  if (size < needed) return false;
  std::memcpy(out, record, std::min<std::size_t>(size, sizeof(T)));
  return true;
}

}  // namespace

std::uint32_t PolygonToEntityGap(PolygonRecord polygon, const void* record, std::uint32_t recordSize,
                                 std::uint16_t type) {
  if (!polygon.layout || !record) return NoGap;
  switch (type) {
    case 4:
      // Passed on uncopied, because the triangle walk checks the record against recordSize itself.
      return PolygonToPolygonDistance(polygon, {static_cast<const pl3::PolygonLayout*>(record), recordSize});
    case 6: {
      RectanglePayload rectangle;
      if (!ReadRecord(record, recordSize, sizeof(pl3::RectangleLayout), &rectangle)) return NoGap;
      const CurrentWindowData* w = ActiveWindowData;
      pl3::Point corners[4];
      // The corners depend on the active window's placement transform; with no window the identity
      // is used.
      GetRectangleCorners(&rectangle, w ? &w->PlacementTransform : &pl3::kIdentityTransform, corners);
      return PolygonToRectangleDistance(polygon, corners);
    }
    case 1: case 10: case 37: case 46: case 47: {
      pl3::TrackLayout t;
      if (!ReadRecord(record, recordSize, sizeof t, &t)) return NoGap;
      // The box takes in the width, because TriangleToTrackGap takes it off the distance and the
      // pre-filter must allow for that.
      return PolygonWalk(polygon, SegmentBox(t.x1, t.y1, t.x2, t.y2, W(t.width)), false,
                         [&](const DrcTriangle& tri) { return TriangleToTrackGap(tri, t); });
    }
    case 2: {
      pl3::ArcLayout a;
      // The draw state past the centre is recomputed by the measure.
      if (!ReadRecord(record, recordSize, offsetof(pl3::ArcLayout, startMajor), &a)) return NoGap;
      // The box of the full circle, widened by the width, holds the arc whatever its sweep.
      const pl3::Box box = RoundBox(a.centreX, a.centreY, W(a.radius) + W(a.width));
      return PolygonWalk(polygon, box, false, [&](const DrcTriangle& tri) { return TriangleToArcGap(tri, a); });
    }
    case 3: {
      pl3::CircleLayout c;
      if (!ReadRecord(record, recordSize, sizeof c, &c)) return NoGap;
      return PolygonToRoundGap(polygon, c.centreX, c.centreY, static_cast<std::uint32_t>(c.size));
    }
    case 7: {
      pl3::HoleLayout h;
      if (!ReadRecord(record, recordSize, sizeof h, &h)) return NoGap;
      const std::int32_t radius = (h.flags & pl3::kHoleFromViaList) ? h.size2 : h.size1;
      return PolygonToRoundGap(polygon, h.centreX, h.centreY, static_cast<std::uint32_t>(radius));
    }
    default:
      return NoGap;
  }
}
