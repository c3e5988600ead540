// The box a polygon record stores (its two extra points) and the extent of
// its points, for the tests that check that the one follows the other.
#pragma once
#include <algorithm>
#include <string>

#include "geometry/graphic_layouts.h"
#include "geometry/types.h"

namespace testsupport {

inline pl3::Box StoredPolygonBox(const pl3::PolygonLayout* p) {
  return {p->extra[0].x, p->extra[0].y, p->extra[1].x, p->extra[1].y};
}

inline pl3::Box PolygonPointExtent(const pl3::PolygonLayout* p) {
  const pl3::Point* points = pl3::PolygonPoints(p);
  pl3::Box extent{points[0].x, points[0].y, points[0].x, points[0].y};
  for (int i = 1; i < p->count; ++i)
    extent = {std::min(extent.xmin, points[i].x), std::min(extent.ymin, points[i].y),
              std::max(extent.xmax, points[i].x), std::max(extent.ymax, points[i].y)};
  return extent;
}

// "xmin ymin xmax ymax", for messages that show both boxes.
inline std::string BoxText(const pl3::Box& b) {
  return std::to_string(b.xmin) + " " + std::to_string(b.ymin) + " " + std::to_string(b.xmax) + " " +
         std::to_string(b.ymax);
}

}  // namespace testsupport
