/*
 * Measures distances between points, segments, triangles and boxes for the clearance checks. Two
 * private routines carry the arithmetic: point to segment, kept squared so that candidates compare
 * without a root, and segment to segment, which tests for a crossing before it measures the ends.
 * The public functions build on these two, and their integer results are truncated. The only state
 * is the flag that silences repeated negative-root messages until ResetSqrtWarning clears it.
 */
#include "drc/clearance_geometry.h"

#include <algorithm>
#include <cmath>

#include "drc/drc_vectors.h"
#include "platform/responder.h"

namespace {

using namespace drcvec;

Vec VertexA(const DrcTriangle& t) { return {double(t.ax), double(t.ay)}; }
Vec VertexB(const DrcTriangle& t) { return {double(t.bx), double(t.by)}; }
Vec VertexC(const DrcTriangle& t) { return {double(t.cx), double(t.cy)}; }

// The squared distance from p to the segment a-b: the perpendicular foot when
// the projection falls on the segment, else the nearer end (a for a
// zero-length segment).
double PointToSegment2(Vec p, Vec a, Vec b) {
  const Vec w = Sub(a, p);
  const Vec d = Sub(a, b);
  const double length2 = Length2(d);
  const double k = Dot(w, d);
  // k / length2 is the foot's place along a-b: for p (3, 4), a (0, 0), b (10, 0), k is 30 and
  // length2 100, so the foot is (3, 0) and the result 16.
  if (k >= 0 && length2 != 0) {
    if (k <= length2) {
      const double f = k / length2;
      return Length2({w.x - d.x * f, w.y - d.y * f});
    }
    return Length2(Sub(b, p));
  }
  return Length2(w);
}

double SegmentToSegment(Vec a, Vec b, Vec c, Vec d) {
  if (a.x == b.x && a.y == b.y) return GuardedSqrt(PointToSegment2(a, c, d));
  if (c.x == d.x && c.y == d.y) return GuardedSqrt(PointToSegment2(c, a, b));
  const Vec d1 = Sub(b, a), d2 = Sub(d, c), r = Sub(c, a);
  const double den = d1.y * d2.x - d2.y * d1.x;
  const double s = r.y * d1.x - r.x * d1.y;
  const double t = r.y * d2.x - r.x * d2.y;
  // t / den is the crossing's place along a-b, s / den along c-d. For (0, 0)-(10, 0) and (5,
  // -5)-(5, 5), den is -100 and both s and t are -50: they cross. Parallel segments have den 0 and
  // fall through to the end distances, which also give 0 on overlap.
  if ((den > 0 && s >= 0 && s <= den && t >= 0 && t <= den) ||
      (den < 0 && s <= 0 && s >= den && t <= 0 && t >= den))
    return 0;
  const double least = std::min({PointToSegment2(c, a, b), PointToSegment2(d, a, b), PointToSegment2(a, c, d),
                                  PointToSegment2(b, c, d)});
  return GuardedSqrt(least);
}

}  // namespace

double PointToSegmentSquared(double px, double py, double ax, double ay, double bx, double by) {
  return PointToSegment2({px, py}, {ax, ay}, {bx, by});
}

double SegmentToSegmentExact(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  return SegmentToSegment({ax, ay}, {bx, by}, {cx, cy}, {dx, dy});
}

namespace {
bool g_sqrtWarned = false;
}  // namespace

void ResetSqrtWarning() { g_sqrtWarned = false; }

double GuardedSqrt(double x) {
  if (x < 0) {
    if (!g_sqrtWarned) {
      // Set before the box opens, since a message box runs its own message loop and a check could
      // re-enter here.
      g_sqrtWarned = true;
      MessageBox(nullptr, "Sqrtl error!", "DRC.CPP", MB_OK | MB_ICONEXCLAMATION);
    }
    x = -x;
  }
  return std::sqrt(x);
}

int PointInTriangle(const DrcTriangle& triangle, double px, double py) {
  const Vec a = VertexA(triangle);
  const Vec e1 = Sub(VertexB(triangle), a), e2 = Sub(VertexC(triangle), a), q = Sub({px, py}, a);
  double d = e2.x * e1.y - e2.y * e1.x;
  double s = e1.y * q.x - e1.x * q.y;
  double t = e2.x * q.y - e2.y * q.x;
  // The winding decides the sign of all three. For (0, 0), (10, 0), (0, 10) and point (5, 5),
  // -100, -50, -50 become 100, 50, 50; s + t equals d, so the point is on edge b-c and counts as
  // inside.
  if (d < 0) {
    d = -d;
    s = -s;
    t = -t;
  }
  if (s < 0 || t < 0) return 0;
  return s + t <= d ? 1 : 0;
}

std::uint32_t PointToSegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  return Truncated(GuardedSqrt(PointToSegment2({px, py}, {ax, ay}, {bx, by})));
}

std::uint32_t SegmentToSegmentDistance(const DrcSegment& a, const DrcSegment& b) {
  return Truncated(SegmentToSegment({double(a.x1), double(a.y1)}, {double(a.x2), double(a.y2)},
                                    {double(b.x1), double(b.y1)}, {double(b.x2), double(b.y2)}));
}

std::uint32_t PointToTriangleDistance(const DrcTriangle& triangle, std::int32_t px, std::int32_t py) {
  if (PointInTriangle(triangle, px, py)) return 0;
  const Vec p{double(px), double(py)};
  const Vec a = VertexA(triangle), b = VertexB(triangle), c = VertexC(triangle);
  const double least = std::min({PointToSegment2(p, a, b), PointToSegment2(p, a, c), PointToSegment2(p, b, c)});
  return Truncated(GuardedSqrt(least));
}

std::uint32_t SegmentToTriangleDistance(const DrcTriangle& triangle, const DrcSegment& segment) {
  // Testing one end is enough: a segment with only its second end inside must cross an edge, and
  // the edge distances below then give 0.
  if (PointInTriangle(triangle, segment.x1, segment.y1)) return 0;
  const Vec p{double(segment.x1), double(segment.y1)}, q{double(segment.x2), double(segment.y2)};
  const Vec a = VertexA(triangle), b = VertexB(triangle), c = VertexC(triangle);
  const double least = std::min({SegmentToSegment(p, q, a, b), SegmentToSegment(p, q, a, c),
                                 SegmentToSegment(p, q, b, c)});
  return Truncated(least);
}

std::uint32_t PointToRectangleDistance(std::int32_t px, std::int32_t py, std::uint32_t clearance,
                                       std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const DrcTriangle lower{x1, y1, x2, y1, x2, y2};
  const DrcTriangle upper{x1, y1, x1, y2, x2, y2};
  const std::uint32_t first = PointToTriangleDistance(lower, px, py);
  const std::uint32_t second = PointToTriangleDistance(upper, px, py);
  // With clearance 10, a distance of 9.9 arrives as 9 and gives 0, while 12 is returned as 12. A
  // result of 0 therefore means "too near", not only contact.
  if (first < clearance || second < clearance) return 0;
  return std::min(first, second);
}

std::uint32_t PointToBoxDistance(std::int32_t x, std::int32_t y, std::uint32_t threshold, std::int32_t x1,
                                 std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  return PointToRectangleDistance(x, y, threshold, x1, y1, x2, y2);
}
