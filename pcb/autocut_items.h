// What Autocut reads of the display items and how its geometry turns into
// whole world units: the shared helpers of pcb/autocut_*.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/polygon_clip.h"
#include "geometry/types.h"

struct DisplayItem;
struct DRCCell;
struct Tower;

namespace autocut {

// A world coordinate or size as the geometry takes it: unsigned 32 bits.
inline double U(std::int32_t v) { return static_cast<double>(static_cast<std::uint32_t>(v)); }
// A double truncated to a world coordinate (wrapping as world coordinates
// do); a value that is not finite, or absurdly large, gives 0.
std::int32_t Whole(double v);

// A track-like item (1, 10, 35): its ends and half width.
struct TrackShape {
  pl3::ClipVertex p1, p2;
  double halfWidth;
};
TrackShape TrackOf(const DisplayItem* item);
// A circle (3), hole (7) or via (17): centre and radius.
struct RoundShape {
  pl3::ClipVertex centre;
  double radius;
};
RoundShape RoundOf(const DisplayItem* item);
// The points of a polygon or cut-out item (4, 8, 9), as many as its record holds.
std::vector<pl3::Point> PolygonPointsOf(const DisplayItem* item);
// A rectangle's corners c + u, c + v, c - u, c - v.
void RectangleCorners(const DisplayItem* item, pl3::Point corners[4]);

// The shapes Autocut builds, added as contours without clipping. discPoints
// 0 takes the usual count for the radius.
std::size_t DiscPointCount(double radius);
void AppendDisc(pl3::ClipPolygon* shapes, double x, double y, double radius, std::size_t discPoints = 0);
void AppendTrackOutline(pl3::ClipPolygon* shapes, double x1, double y1, double x2, double y2, double halfWidth,
                        int caps, std::size_t discPoints = 0);
// Unions the shapes into the polygon; 0 when refused or failed (noting an
// allocation failure in AutocutOutOfMemory).
int UnionInto(pl3::ClipPolygon* polygon, const pl3::ClipPolygon& shapes, std::size_t maxVertices);

// Whether the points, in order, form an outline whose edges cross.
bool OutlineCrosses(const std::vector<pl3::ClipVertex>& points);

// The cells of one layer of the copper index, found by box without walking
// the layer's whole cell list: a grid of buckets over the cells' boxes.
// Near() gives the same cells, in the same (list) order, as a walk of the
// list keeping those whose box meets the box with the margin
// (BoxesOverlapWithMargin). The cells must not change while it is in use.
class LayerCells {
 public:
  explicit LayerCells(DRCCell* first);
  void Near(const pl3::Box& box, std::int32_t margin, std::vector<DRCCell*>* out) const;

 private:
  std::vector<DRCCell*> cells_;      // in list order
  std::vector<std::uint32_t> odd_;   // cells whose box the grid cannot place: always tried
  std::vector<std::vector<std::uint32_t>> buckets_;
  double x0_ = 0, y0_ = 0, size_ = 1;
  std::int64_t columns_ = 0, rows_ = 0;
  mutable std::vector<std::uint32_t> seen_;  // the query each cell was last added for
  mutable std::uint32_t query_ = 0;
};

}  // namespace autocut
