// The measuring routines of the clearance checks: distances between points,
// segments, triangles and boxes in world units. Arithmetic runs in doubles on
// the world coordinates; every result leaves as an unsigned 32-bit distance
// truncated toward zero.
#pragma once
#include <cstdint>

#include "objects/drc_seams.h"

// Three vertices a, b, c; the edges are taken in the order a-b, a-c, b-c.
struct DrcTriangle {
  std::int32_t ax, ay, bx, by, cx, cy;
};
static_assert(sizeof(DrcTriangle) == 24);

// A segment from (x1, y1) to (x2, y2).
struct DrcSegment {
  std::int32_t x1, y1, x2, y2;
};
static_assert(sizeof(DrcSegment) == 16);

// The value given when nothing could be measured: farther than any clearance.
constexpr std::uint32_t NoGap = 0xFFFFFFFFu;

// The square root of x; a negative x (only rounding makes one) is rooted as
// its absolute value. The first such x since ResetSqrtWarning is reported
// with "Sqrtl error!": a check measures thousands of pairs, and one box
// says what a box per pair would.
double GuardedSqrt(double x);
// Lets the next negative root report again; a check run calls it as it starts.
void ResetSqrtWarning();

// 1 when (px, py) lies inside the triangle or on its boundary.
int PointInTriangle(const DrcTriangle& triangle, double px, double py);

// PointToSegmentDistance is declared in objects/drc_seams.h; this is its
// square before the root is taken.
double PointToSegmentSquared(double px, double py, double ax, double ay, double bx, double by);
// The distance between segments a-b and c-d before truncation.
double SegmentToSegmentExact(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);
// The distance between two segments; 0 when they cross or touch.
std::uint32_t SegmentToSegmentDistance(const DrcSegment& a, const DrcSegment& b);
// The distance from a point to a triangle; 0 inside or on its edges.
std::uint32_t PointToTriangleDistance(const DrcTriangle& triangle, std::int32_t px, std::int32_t py);
// The distance from a segment to a triangle: 0 when the segment's first end
// lies in the triangle, else the least distance to the triangle's edges.
std::uint32_t SegmentToTriangleDistance(const DrcTriangle& triangle, const DrcSegment& segment);
// The box split into the triangles (x1, y1), (x2, y1), (x2, y2) and (x1, y1),
// (x1, y2), (x2, y2): 0 when the point is nearer either triangle than the
// clearance (so 0 inside the box with clearance 0), else the smaller of the
// two distances; the clearance is not subtracted. PointToBoxDistance
// (objects/drc_seams.h) is the same on loose coordinates.
std::uint32_t PointToRectangleDistance(std::int32_t px, std::int32_t py, std::uint32_t clearance,
                                       std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
