/*
 * Checks and edits polygon outlines held as a vertex array, a count and a current index, with
 * view, spiral and arc helpers beside them. The crossing tests share one segment test and differ
 * in which edges they compare. Entering a point runs those tests first, then grows the stored box,
 * makes the layer visible and only then raises the count and index. Functions that return a box
 * pointer hand over a malloc copy, null when allocation fails, to be released with free.
 */
#include "edit/polygon_points.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "draw/ghosts.h"
#include "edit/status_seams.h"
#include "edit/window_data.h"
#include "geometry/pot2.h"
#include "geometry/record_view.h"
#include "geometry/view_mapping.h"
#include "objects/editor_seams.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/plane_clearances.h"
#include "objects/polygon_entry_seams.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/responder.h"
#include "platform/user.h"

namespace {

using pl3::Point;

// The count and the index are written back as bytes, so 255 is the highest count they can hold.
constexpr std::uint32_t kPolygonLimit = 255;

bool Cross(Point a, Point b, Point c, Point d) { return pl3::SegmentsIntersect(a, b, c, d) != 0; }

// The rule of the outline over a list of n vertices.
bool OutlineCrosses(const Point* v, std::uint32_t n) {
  // A triangle has no two edges that do not share a vertex.
  if (n < 4) return false;
  // Compares the open run of edges. j starts at i + 2 because edge i + 1 shares a vertex with edge
  // i.
  for (std::uint32_t i = 0; i + 3 < n; ++i)
    for (std::uint32_t j = i + 2; j + 1 < n; ++j)
      if (Cross(v[i], v[i + 1], v[j], v[j + 1])) return true;
  // The closing edge runs from the last vertex to the first, so edges 0 and n-2 touch it and are
  // left out. With n = 5 it is tested against edges 1 and 2.
  for (std::uint32_t j = 1; j + 2 < n; ++j)
    if (Cross(v[n - 1], v[0], v[j], v[j + 1])) return true;
  return false;
}

// The new edge (v[n-1], v[n-2]) against every edge but the adjacent one.
bool NewEdgeCrosses(const Point* v, std::uint32_t n) {
  // Writing the bound as i + 3 < n keeps the unsigned arithmetic from wrapping for small n.
  for (std::uint32_t i = 0; i + 3 < n; ++i)
    if (Cross(v[n - 1], v[n - 2], v[i], v[i + 1])) return true;
  return false;
}

void ShowCrossing(const char* caption) {
  MessageBox(nullptr, kPolygonCrossingMessage, caption, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
}

bool Same(Point a, Point b) { return a.x == b.x && a.y == b.y; }

pl3::Box* BoxCopy(const pl3::Box& b) {
  auto* box = static_cast<pl3::Box*>(std::malloc(sizeof(pl3::Box)));
  if (box) *box = b;
  return box;
}

// The first two extra points of the payload hold the box: low corner, then high corner.
pl3::Box StoredBox(const pl3::PolygonLayout* p) {
  return {p->extra[0].x, p->extra[0].y, p->extra[1].x, p->extra[1].y};
}
void StoreBox(pl3::PolygonLayout* p, const pl3::Box& b) {
  p->extra[0] = {b.xmin, b.ymin};
  p->extra[1] = {b.xmax, b.ymax};
}

}  // namespace

pl3::Box ShownWorldBox(const CurrentWindowData& w) {
  RECT client{};
  if (w.Window) GetClientRect(static_cast<HWND>(w.Window), &client);
  const auto world = [&](std::int32_t origin, std::int32_t pixel) {
    // The product is formed in 64 bits before it is narrowed. Origin 100, pixel 50 and zoom 1000
    // give 150000.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(origin + pixel) * w.Zoom);
  };
  return {world(w.ViewOriginX, client.left), world(w.ViewOriginY, client.top), world(w.ViewOriginX, client.right),
          world(w.ViewOriginY, client.bottom)};
}

bool IsPolygonSelfIntersecting(const pl3::PolygonLayout* polygon) {
  return polygon && OutlineCrosses(pl3::PolygonPoints(polygon), polygon->count);
}

bool IsWidePolygonSelfIntersecting(const std::uint8_t* record) {
  if (!record) return false;
  std::uint32_t n = 0;
  std::memcpy(&n, record + 48, sizeof n);
  // The clamp bounds the copy below to 255 points, whatever count the record holds.
  n = std::min(n, kPolygonLimit);
  std::vector<Point> points(n);
  if (n) std::memcpy(points.data(), record + 76, n * sizeof(Point));
  return OutlineCrosses(points.data(), n);
}

bool CheckPolygonPointRemoval(const pl3::PolygonLayout* polygon) {
  if (!polygon || polygon->count == 0) return false;
  const std::uint32_t n = polygon->count;
  const std::uint32_t index = polygon->editIndex;
  std::vector<Point> v(pl3::PolygonPoints(polygon), pl3::PolygonPoints(polygon) + n);
  // An index past the end stands for the last vertex.
  if (index < n) v.erase(v.begin() + index);
  else v.pop_back();
  return OutlineCrosses(v.data(), static_cast<std::uint32_t>(v.size()));
}

// Returns 1 to refuse the point and 0 to accept it; an empty polygon accepts, a full or null one
// refuses.
int CheckNewPolygonPoint(const pl3::PolygonLayout* polygon) {
  if (!polygon) return 1;
  const std::uint32_t n = polygon->count;
  if (n >= kPolygonLimit) return 1;
  if (n == 0) return 0;
  const std::uint32_t current = std::min<std::uint32_t>(polygon->editIndex, n - 1);
  const Point* p = pl3::PolygonPoints(polygon);
  std::vector<Point> v;
  v.reserve(n);
  // Rotates the list so that the current vertex comes last, where NewEdgeCrosses expects it. With
  // n = 5 and index 2 the order is 3, 4, 0, 1, 2, and the edge tested is 2-1.
  for (std::uint32_t i = current + 1; i < n; ++i) v.push_back(p[i]);
  for (std::uint32_t i = 0; i <= current; ++i) v.push_back(p[i]);
  if (n >= 4 && NewEdgeCrosses(v.data(), n)) {
    ShowCrossing("SetPolygonPoint");
    return 1;
  }
  if (n > 1 && Same(v[n - 1], v[n - 2])) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 1;
  }
  return 0;
}

// The box can only widen here; after a vertex has moved inward, RecomputePolygonBox is needed to
// shrink it. An index outside the list leaves the box as stored.
pl3::Box* GrowPolygonBox(pl3::PolygonLayout* polygon) {
  if (!polygon) return nullptr;
  pl3::Box b = StoredBox(polygon);
  if (polygon->editIndex < polygon->count) {
    const Point p = pl3::PolygonPoints(polygon)[polygon->editIndex];
    b = {std::min(b.xmin, p.x), std::min(b.ymin, p.y), std::max(b.xmax, p.x), std::max(b.ymax, p.y)};
  }
  StoreBox(polygon, b);
  return BoxCopy(b);
}

pl3::Box* RecomputePolygonBox(pl3::PolygonLayout* polygon) {
  if (!polygon) return nullptr;
  pl3::StorePolygonBox(polygon, polygon->count);
  return BoxCopy(StoredBox(polygon));
}

int EnsureLayerVisible(std::uint8_t layer, pl3::Box* box) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || w->editorKind != kEditorPcb) return 0;
  // A pending full redraw is taken over here: the flag is cleared and the box becomes the whole
  // view, even if the function then returns 0.
  if (w->FullRedrawPending) {
    w->FullRedrawPending = 0;
    if (box) *box = ShownWorldBox(*w);
    UpdateStatusBar(w->Window);
  }
  bool soloEnded = false;
  if (w->SingleLayer != -1) {
    // While this layer is the single one shown, its own visible flag is not consulted.
    if (w->SingleLayer == layer) return 0;
    w->SingleLayer = -1;
    soloEnded = true;
    Docking_SendToPaneClient(Pane_Layers, kLayersPaneRefreshMessage, 0, 0);
  }
  LayerRecord& record = w->layerTable.layers[layer];
  int switchedOn = 0;
  if (!(record.flags & kLayerVisible)) {
    record.flags |= kLayerVisible;
    switchedOn = 1;
  } else if (!soloEnded) {
    // Nothing changed. If a single-layer display was ended, the code goes on to set the box, yet
    // still returns 0 for a layer already on.
    return 0;
  }
  if (box) *box = ShownWorldBox(*w);
  Docking_SendToPaneClient(Pane_Layers, kLayersPaneRefreshMessage, 0, 0);
  return switchedOn;
}

// The last vertex is the one being placed. Accepting it appends a duplicate that becomes the next
// one to place, so the record needs room for n + 1 points.
void SetPolygonPoint(void* dc, EntityRecord* record) {
  if (!record) return;
  auto& polygon = record->as<PolygonHead>();
  const std::uint32_t n = polygon.count;
  if (n >= kPolygonLimit) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  Point* v = pl3::PolygonPoints(&polygon);
  if (n > 3 && NewEdgeCrosses(v, n)) {
    ShowCrossing("SetPolygonPoint");
    return;
  }
  // After an accepted point the last two vertices coincide, so a second call without movement in
  // between is refused here.
  if (n > 1 && Same(v[n - 1], v[n - 2])) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  if (n == 0) return;
  GhostPolygonItem(dc, record, &record->header.transform);
  v[n] = v[n - 1];
  // Runs before the index advances, so the box takes in the vertex just fixed.
  pl3::Box* box = GrowPolygonBox(&polygon);
  // May overwrite this copy with the view's box; the polygon's own box is already stored.
  if (box && EnsureLayerVisible(polygon.head.layer, box) == 1) {
    if (const CurrentWindowData* w = ActiveWindowData) RedrawView(w->Window);
  }
  std::free(box);
  polygon.count = static_cast<std::uint8_t>(n + 1);
  polygon.editIndex = static_cast<std::uint8_t>(polygon.editIndex + 1);
  GhostPolygonItem(dc, record, &record->header.transform);
}

void ReverseStoredPolygon(HWND window, pl3::PolygonLayout* polygon) {
  if (!polygon) return;
  const std::uint32_t n = polygon->count;
  Point* v = pl3::PolygonPoints(polygon);
  std::reverse(v, v + n);
  // Keeps the index on the same vertex: with n = 5, index 1 becomes 3.
  if (n) polygon->editIndex = static_cast<std::uint8_t>(n - polygon->editIndex - 1);
  pl3::Box* box = RecomputePolygonBox(polygon);
  if (box) RedrawViewRect(window, box, 1);
  std::free(box);
}

void SpiralEditStep(SpiralPayload* spiral, std::int32_t dx, std::int32_t dy, std::uint32_t editCode) {
  if (!spiral) return;
  const auto move = [&](Point& p) {
    p.x += dx;
    p.y += dy;
  };
  switch (editCode) {
    case 0:
      move(spiral->centre);
      move(spiral->start);
      move(spiral->end);
      break;
    case 8: move(spiral->end); break;
    case 9: move(spiral->start); break;
    case 10: {
      const CurrentWindowData* w = ActiveWindowData;
      if (!w) return;
      // Snaps a copy, leaving the window's cursor unchanged. dx and dy play no part in this case.
      Point c = w->Cursor;
      SnapXY(&c.x, &c.y, 0);
      const double ddx = static_cast<double>(c.x) - spiral->start.x;
      const double ddy = static_cast<double>(c.y) - spiral->start.y;
      // Offsets of 300 and 400 give a pitch of 500; fractions are cut off.
      spiral->pitch = static_cast<std::int32_t>(std::sqrt(ddx * ddx + ddy * ddy));
      break;
    }
    default:
      break;
  }
}

void GetArcClearanceBox(const pl3::ArcLayout* arc, pl3::Box* box) {
  if (!arc || !box) return;
  // Sizes given by index are resolved in a copy, so the caller's arc keeps its stored values.
  pl3::ArcLayout a = *arc;
  if (a.head.sizeFlags & kSizeByIndex) ResolveEntitySizes(&a, Type_Arc);
  const std::int64_t reach = std::int64_t{a.radius} + a.width;
  const CurrentWindowData* w = ActiveWindowData;
  const std::int64_t clearance = GetPlaneClearance(w ? w->design : nullptr, a.head.layer);
  // Centre 1000, radius 800, width 100 and clearance 200 give -100, held at 0, and a high side of
  // 2100.
  const auto low = [&](std::int32_t c) { return static_cast<std::int32_t>(std::max<std::int64_t>(0, c - reach - clearance)); };
  const auto high = [&](std::int32_t c) { return static_cast<std::int32_t>(c + reach + clearance); };
  *box = {low(a.centreX), low(a.centreY), high(a.centreX), high(a.centreY)};
}
