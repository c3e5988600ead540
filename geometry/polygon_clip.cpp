/*
 * Runs union and difference on contour polygons through the Clipper library and measures contour
 * areas and sizes. ClipPolygons turns both operands into integer paths whose winding encodes the
 * hole flag, executes the operation, then turns the solution back, reading the hole flag from the
 * winding. The measuring functions work directly on the double vertices and share no state with
 * the clipping.
 */
#include "geometry/polygon_clip.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <new>

namespace pl3 {
namespace {

// Far beyond any board (world coordinates are 32-bit), well inside what the
// clipper accepts (2^62), with room for its products.
constexpr double kCoordinateLimit = 1099511627776.0;  // 2^40

bool ToClipperPath(const ClipContour& contour, ClipperLib::Path* path) {
  path->clear();
  path->reserve(contour.points.size());
  for (const ClipVertex& v : contour.points) {
    // This must come before the casts: converting a NaN or an out-of-range double to an integer is
    // undefined.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || std::fabs(v.x) > kCoordinateLimit ||
        std::fabs(v.y) > kCoordinateLimit)
      return false;
    // Truncation goes toward zero, so 2.9 becomes 2 and -2.9 becomes -2.
    path->push_back(ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(std::trunc(v.x)),
                                         static_cast<ClipperLib::cInt>(std::trunc(v.y))));
  }
  // The hole flag decides the winding, so that the non-zero rule reads
  // outer contours as filled and holes as empty whatever their drawing order.
  if (path->size() >= 3 && ClipperLib::Orientation(*path) == contour.hole) ClipperLib::ReversePath(*path);
  // Fewer than three vertices enclose nothing, so the caller drops the contour.
  return path->size() >= 3;
}

ClipperLib::Paths ToClipperPaths(const ClipPolygon& polygon) {
  ClipperLib::Paths paths;
  ClipperLib::Path path;
  for (const ClipContour& contour : polygon.contours)
    if (ToClipperPath(contour, &path)) paths.push_back(path);
  return paths;
}

ClipPolygon FromClipperPaths(const ClipperLib::Paths& paths) {
  ClipPolygon polygon;
  polygon.contours.reserve(paths.size());
  for (const ClipperLib::Path& path : paths) {
    ClipContour contour;
    // Clipper winds outer contours so that Orientation is true and holes the opposite way.
    contour.hole = !ClipperLib::Orientation(path);
    contour.points.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path)
      contour.points.push_back({static_cast<double>(p.X), static_cast<double>(p.Y)});
    polygon.contours.push_back(std::move(contour));
  }
  return polygon;
}

}  // namespace

ClipResult ClipPolygons(ClipOperation op, const ClipPolygon& subject, const ClipPolygon& clip, ClipPolygon* result,
                        std::size_t maxVertices) {
  // *result is assigned only after the operands are converted and the new polygon is complete, so
  // it may alias an operand and keeps its contents when an allocation throws.
  try {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(ToClipperPaths(subject), ClipperLib::ptSubject, true);
    clipper.AddPaths(ToClipperPaths(clip), ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    const ClipperLib::ClipType type = op == ClipOperation::Union ? ClipperLib::ctUnion : ClipperLib::ctDifference;
    if (!clipper.Execute(type, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero)) return ClipResult::Failed;
    // The limit is exclusive: with maxVertices 4 a triangle passes and a square is refused.
    if (maxVertices > 0)
      for (const ClipperLib::Path& path : solution)
        if (path.size() >= maxVertices) return ClipResult::TooManyVertices;
    *result = FromClipperPaths(solution);
    return ClipResult::Done;
  } catch (const std::bad_alloc&) {
    return ClipResult::OutOfMemory;
  } catch (const ClipperLib::clipperException&) {
    return ClipResult::Failed;
  }
}

// Corners (0,0), (2,0), (2,2), (0,2) add 0, 4, 4 and 0, so twice is 8 and the area 4; fabs removes
// the winding's sign.
double ContourArea(const ClipContour& contour) {
  const std::vector<ClipVertex>& p = contour.points;
  double twice = 0;
  for (std::size_t i = 0, n = p.size(); i < n; ++i) {
    const ClipVertex& a = p[i];
    const ClipVertex& b = p[(i + 1) % n];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice) / 2;
}

// A 10 by 10 outer contour with a 2 by 2 hole gives 100 - 4 = 96.
double PolygonArea(const ClipPolygon& polygon) {
  double area = 0;
  for (const ClipContour& contour : polygon.contours) area += contour.hole ? -ContourArea(contour) : ContourArea(contour);
  return area;
}

// Holes count too, and a polygon without contours gives 0.
std::size_t LargestContourSize(const ClipPolygon& polygon) {
  std::size_t largest = 0;
  for (const ClipContour& contour : polygon.contours) largest = std::max(largest, contour.points.size());
  return largest;
}

}  // namespace pl3
