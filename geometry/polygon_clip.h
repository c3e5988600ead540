// Polygon clipping: the union and the difference of polygons made of
// contours, each contour outer or a hole. Plane cutting builds its cut-outs
// and islands with these. Vertices are doubles in world units; they reach
// the clipper as whole world units (truncated, no scaling), so results hold
// whole numbers. The clipper itself is the Clipper library, reached only
// through this adapter.
#pragma once
#include <cstddef>
#include <vector>

namespace pl3 {

struct ClipVertex {
  double x;
  double y;
};

// A closed contour: the last vertex joins the first; no vertex repeats the
// first at the end.
struct ClipContour {
  std::vector<ClipVertex> points;
  bool hole = false;
};

// Outer contours and the holes inside them. A contour's winding does not
// matter: its hole flag says what it is.
struct ClipPolygon {
  std::vector<ClipContour> contours;
};

enum class ClipOperation { Union, Difference };

enum class ClipResult {
  Done,
  // A result contour would hold maxVertices or more vertices; the result is
  // left as it was.
  TooManyVertices,
  // The clipper could not get the memory it needed; the result is left as it
  // was.
  OutOfMemory,
  // The clipper refused its input; the result is left as it was.
  Failed,
};

// subject op clip into *result, which may be the subject itself. With a
// maxVertices above 0, a result any of whose contours holds that many
// vertices or more is refused. Vertices that are not finite, or beyond
// 2^40 world units, make their contour count as empty.
ClipResult ClipPolygons(ClipOperation op, const ClipPolygon& subject, const ClipPolygon& clip, ClipPolygon* result,
                        std::size_t maxVertices = 0);

// The area a contour encloses, always positive (shoelace formula).
double ContourArea(const ClipContour& contour);
// The area a polygon covers: its outer contours' areas less its holes'.
double PolygonArea(const ClipPolygon& polygon);
// The number of vertices of the polygon's largest contour.
std::size_t LargestContourSize(const ClipPolygon& polygon);

}  // namespace pl3
