// Autocut's island pass: the copper each plane really keeps (its outline less
// the cut-outs on its layer and the copper near it grown by the clearance),
// and an island cut over every piece of it smaller than the minimum area.
#include <cmath>
#include <vector>

#include "draw/display_list.h"
#include "drc/drc_bins.h"
#include "edit/window_data.h"
#include "geometry/pot2.h"
#include "geometry/raster_state.h"
#include "objects/graphic_boxes.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/plane_clearances.h"
#include "objects/type_codes.h"
#include "pcb/autocut.h"
#include "pcb/autocut_items.h"
#include "store/tower.h"

namespace {

using autocut::U;
using pl3::ClipContour;
using pl3::ClipPolygon;
using pl3::ClipVertex;

// A plane of the design as the pass reads it.
struct PlaneOutline {
  std::uint8_t layer;
  std::vector<ClipVertex> points;
  pl3::Box box;
};

// The design's Planes in store order, their points as many as each payload holds.
std::vector<PlaneOutline> ReadPlanes(const Tower* design) {
  std::vector<PlaneOutline> planes;
  Tower* t = GetChildTower(design, Type_Plane);
  while (t && FindNextEntity(t)) {
    Entity* e = TowerEntity(t);
    std::uint8_t* payload = PayloadOfAtLeast(e, sizeof(pl3::PolygonLayout));
    if (!payload) continue;
    const auto* polygon = reinterpret_cast<const pl3::PolygonLayout*>(payload);
    const std::uint32_t room = (e->payloadSize - sizeof(pl3::PolygonLayout)) / sizeof(pl3::Point);
    const std::uint32_t n = std::min<std::uint32_t>(polygon->count, room);
    PlaneOutline plane{polygon->head.layer, {}, pl3::kEmptyBox};
    for (std::uint32_t k = 0; k < n; ++k) {
      const pl3::Point p = pl3::PolygonPoints(polygon)[k];
      plane.points.push_back({U(p.x), U(p.y)});
    }
    GetGraphicBox(payload, Type_Plane, &plane.box);
    planes.push_back(std::move(plane));
  }
  ReleaseTower(&t);
  return planes;
}

// The kinds whose copper the pass takes from the copper index.
bool Subtracted(std::uint16_t kind) {
  switch (kind) {
    case 1: case 3: case 4: case 6: case 7: case 9: case 17: case 35: return true;
    default: return false;
  }
}
bool CountedForProgress(std::uint16_t kind) {
  switch (kind) {
    case 1: case 2: case 3: case 4: case 6: case 7: case 9: case 10: case 17: return true;
    default: return false;
  }
}

// Objects of the layer near the plane box: in a cell and with a box that
// meet it grown by the margin.
template <typename Visit>
void ForEachNearObject(int layer, const pl3::Box& box, std::int32_t margin, Visit visit) {
  for (DRCCell* cell = DRCBins.layers[layer]; cell; cell = cell->next) {
    if (!BoxesOverlapWithMargin(cell->box, box, margin)) continue;
    for (DRCMember* m = cell->first; m; m = m->next)
      if (BoxesOverlapWithMargin(m->item->box, box, margin)) visit(m->item);
  }
}

// The area of a contour of 3 to 253 points in square millimetres: the sum of
// its triangles' areas; negative when it could not be triangulated.
double AreaInSquareMillimetres(const ClipContour& contour) {
  const int n = static_cast<int>(contour.points.size());
  std::vector<pl3::Point> points;
  for (const ClipVertex& v : contour.points) points.push_back({autocut::Whole(v.x), autocut::Whole(v.y)});
  std::vector<std::uint8_t> triangles(3 * static_cast<std::size_t>(n - 2));
  const int count = pl3::TriangulatePolygon(n, points.data(), triangles.data());
  if (count == 0) return -1;
  const auto mm = [&](int index, bool y) {
    const pl3::Point& p = points[triangles[static_cast<std::size_t>(index)]];
    return U(y ? p.y : p.x) / pl3::kUnitsPerMm;
  };
  double area = 0;
  for (int k = 0; k < count; ++k) {
    const double ax = mm(3 * k, false), ay = mm(3 * k, true);
    const double bx = mm(3 * k + 1, false) - ax, by = mm(3 * k + 1, true) - ay;
    const double cx = mm(3 * k + 2, false) - ax, cy = mm(3 * k + 2, true) - ay;
    area += std::fabs(bx * cy - by * cx) / 2;
  }
  return area;
}

// Along every edge of the outline, a track outline of half width `growth`
// with both ends round. The two edges at a corner would put the same disc
// there: each edge adds the one at its far end, which covers every corner
// once and leaves the union as it was.
void AppendEdgeOutlines(const std::vector<pl3::Point>& points, double growth, ClipPolygon* shapes) {
  for (std::size_t k = 0, n = points.size(); k < n; ++k) {
    const pl3::Point& a = points[k];
    const pl3::Point& b = points[(k + 1) % n];
    autocut::AppendTrackOutline(shapes, U(a.x), U(a.y), U(b.x), U(b.y), growth, 2);
  }
}

void AppendOutlineOfPoints(const std::vector<pl3::Point>& points, double growth, ClipPolygon* shapes) {
  ClipContour contour;
  for (const pl3::Point& p : points) contour.points.push_back({U(p.x), U(p.y)});
  shapes->contours.push_back(std::move(contour));
  if (growth != 0) AppendEdgeOutlines(points, growth, shapes);
}

}  // namespace

void AppendItemOutline(const DisplayItem* item, double growth, ClipPolygon* shapes) {
  switch (item->kind) {
    case Type_Track: case Type_ThermalBreak: case Type_LinkedCut: {
      const autocut::TrackShape t = autocut::TrackOf(item);
      autocut::AppendTrackOutline(shapes, t.p1.x, t.p1.y, t.p2.x, t.p2.y, t.halfWidth + growth, 3);
      break;
    }
    case Type_Circle: case 17: {
      const autocut::RoundShape r = autocut::RoundOf(item);
      autocut::AppendDisc(shapes, r.centre.x, r.centre.y, r.radius + growth);
      break;
    }
    case Type_Polygon: case Type_PlaneCutout:
      AppendOutlineOfPoints(autocut::PolygonPointsOf(item), growth, shapes);
      break;
    case Type_Rectangle: {
      pl3::Point corners[4];
      autocut::RectangleCorners(item, corners);
      AppendOutlineOfPoints(std::vector<pl3::Point>(corners, corners + 4), growth, shapes);
      break;
    }
    default: break;  // holes, arcs and the rest have no outline here
  }
}

int SubtractItemOutline(const DisplayItem* item, ClipPolygon* polygon, pl3::ClipOperation op, double growth) {
  ClipPolygon shapes;
  AppendItemOutline(item, growth, &shapes);
  if (shapes.contours.empty()) return 1;
  ClipPolygon result;
  const pl3::ClipResult r = ClipForAutocut(op, *polygon, shapes, &result, 0);
  if (r == pl3::ClipResult::OutOfMemory) AutocutOutOfMemory = kAutocutNoMemory;
  if (r != pl3::ClipResult::Done) return 0;
  *polygon = std::move(result);
  return 1;
}

void CutSmallIslands(double minimumArea) {
  const CurrentWindowData* w = ActiveWindowData;
  const auto* list = w ? static_cast<const DisplayList*>(w->Display) : nullptr;
  if (!list || !w->design) return;
  const double threshold = minimumArea / pl3::kUnitsPerMm;
  const std::vector<PlaneOutline> planes = ReadPlanes(w->design);
  for (std::size_t index = 0; index < planes.size() && !AutocutOutOfMemory; ++index) {
    const PlaneOutline& plane = planes[index];
    ClipPolygon copper;
    AddPointsToClipPolygon(&copper, plane.points.data(), plane.points.size());
    if (copper.contours.empty() || plane.layer < 1 || plane.layer > 32) continue;
    const std::int32_t clearance = GetPlaneClearance(w->design, plane.layer);
    int total = 0;
    ForEachNearObject(plane.layer, plane.box, clearance,
                      [&](const DisplayItem* item) { total += CountedForProgress(item->kind) ? 1 : 0; });

    // Everything taken away is gathered first and taken away at once: the
    // same copper as one difference per item, in one pass of the clipper.
    ClipPolygon taken;
    for (const DisplayNode* n = list->lists[DisplayList_Cutouts]; n; n = n->next)
      if (n->item && n->item->layer == plane.layer) AppendItemOutline(n->item, 0, &taken);
    int handled = 0;
    ForEachNearObject(plane.layer, plane.box, clearance, [&](const DisplayItem* item) {
      if (!Subtracted(item->kind) && item->kind != Type_Arc) return;
      AutocutGoesOn();
      if (handled % 100 == 0)
        pl3::DebugTrace("Plane %d/%d (%d objects)- %.2f%% Complete\r\n", static_cast<int>(index + 1),
                   static_cast<int>(planes.size()), total, total ? 100.0 * handled / total : 100.0);
      ++handled;
      if (item->kind != Type_Arc) AppendItemOutline(item, U(clearance), &taken);
    });
    // A run stopped while it gathered would take islands of a copper that
    // lacks what it had not gathered yet.
    if (AutocutOutOfMemory) break;
    if (!taken.contours.empty()) {
      ClipPolygon left;
      const pl3::ClipResult r = ClipForAutocut(pl3::ClipOperation::Difference, copper, taken, &left, 0);
      if (r == pl3::ClipResult::OutOfMemory) AutocutOutOfMemory = kAutocutNoMemory;
      if (r != pl3::ClipResult::Done) continue;
      copper = std::move(left);
    }

    for (const ClipContour& island : copper.contours) {
      if (island.hole || island.points.size() < 3) continue;
      if (island.points.size() >= kAutocutVertexLimit) {
        pl3::DebugTrace("whoops!");
        continue;
      }
      const double area = AreaInSquareMillimetres(island);
      if (area >= 0 && area < threshold) InsertIslandCut(island, plane.layer, kIslandCutWidth);
    }
  }
}
