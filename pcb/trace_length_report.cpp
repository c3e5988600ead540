// The trace length report over a board window's display list: the
// highlighted tracks as segments, cut at the outlines of the highlighted pads
// and vias, the start pad under the cursor, the names of the pads and the
// report's lines in the window's log.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/consoles.h"
#include "app/frame_hub_seams.h"
#include "draw/display_builders.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "drc/clearance_geometry.h"
#include "drc/net_names.h"
#include "drc/object_gaps.h"
#include "drc/primitive_gap.h"
#include "edit/window_data.h"
#include "geometry/point_distance.h"
#include "geometry/raster_state.h"
#include "objects/designators.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "pcb/layer_counts.h"
#include "pcb/net_highlight.h"
#include "pcb/pcb_command_seams.h"
#include "pcb/trace_length.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

// The report's log lines: general messages with their pad's position.
constexpr std::uint32_t kReportKind = kConsoleGeneral;
constexpr std::uint32_t kReportFlags = kConsoleHasPoint | 4;
constexpr double kWorldPerInch = 36576000.0;
constexpr double kWorldPerMillimetre = 1440000.0;
// Inside an outline means within this many world units of it.
constexpr std::uint32_t kInsideTolerance = 1;
constexpr std::uint8_t kTopCopper = 1;
constexpr std::uint8_t kBottomCopper = 32;

bool OnCopper(std::uint8_t layer) { return layer >= kTopCopper && layer <= kBottomCopper; }

bool Highlighted(const DisplayItem* item) {
  const Entity* e = item ? TowerEntity(item->entity) : nullptr;
  return e && (e->flags & kEntityHighlighted);
}

// A highlighted copper item of a placed pad.
bool IsPadItem(const DisplayItem* item) {
  return item && (item->flags & kItemPinPart) && OnCopper(item->layer) && Highlighted(item);
}

RoutePoint PointOf(std::int32_t x, std::int32_t y) { return {UnsignedCoordinate(x), UnsignedCoordinate(y)}; }

template <typename Visit>
void ForEachPadItem(const DisplayList* list, Visit visit) {
  for (const DisplayNode* n = list->lists[DisplayList_General]; n; n = n->next) {
    if (IsPadItem(n->item)) visit(n->item);
  }
}

// ---- The outlines of pad items ---------------------------------------------------------------

DrcTriangle Triangle(RoutePoint a, RoutePoint b, RoutePoint c) {
  return {TruncateToWorld(a.x), TruncateToWorld(a.y), TruncateToWorld(b.x), TruncateToWorld(b.y), TruncateToWorld(c.x), TruncateToWorld(c.y)};
}

// A track-shaped pad: its centre line, half width and the four corners of
// its body (a + n, b + n, b - n, a - n), when it has a length.
struct TrackShape {
  RoutePoint a, b;
  double halfWidth;
  bool hasBody;
  RoutePoint corners[4];
};
TrackShape TrackShapeOf(const DisplayItem* item) {
  const pl3::TrackLayout& t = ItemAs<LineItem>(item)->record;
  TrackShape shape{PointOf(t.x1, t.y1), PointOf(t.x2, t.y2), static_cast<double>(t.width), false, {}};
  const double dx = shape.b.x - shape.a.x, dy = shape.b.y - shape.a.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0)) return shape;
  const double nx = -dy / length * shape.halfWidth, ny = dx / length * shape.halfWidth;
  shape.hasBody = true;
  shape.corners[0] = {shape.a.x + nx, shape.a.y + ny};
  shape.corners[1] = {shape.b.x + nx, shape.b.y + ny};
  shape.corners[2] = {shape.b.x - nx, shape.b.y - ny};
  shape.corners[3] = {shape.a.x - nx, shape.a.y - ny};
  return shape;
}

// The corners of a rectangle item in order around it: c + u, c + v, c - u, c - v.
void RectangleCorners(const DisplayItem* item, RoutePoint corners[4]) {
  const auto* r = ItemAs<RectangleItem>(item);
  const double cx = UnsignedCoordinate(r->centre.x), cy = UnsignedCoordinate(r->centre.y);
  corners[0] = {cx + r->u.x, cy + r->u.y};
  corners[1] = {cx + r->v.x, cy + r->v.y};
  corners[2] = {cx - r->u.x, cy - r->u.y};
  corners[3] = {cx - r->v.x, cy - r->v.y};
}

// Four corners in order around them as two triangles, across the diagonal
// from the second to the fourth.
std::vector<DrcTriangle> QuadTriangles(const RoutePoint c[4]) {
  return {Triangle(c[0], c[1], c[3]), Triangle(c[1], c[3], c[2])};
}

// The triangles of a polygon item, read only within its record: none for a
// polygon of fewer than three points or a record too short for its count.
std::vector<DrcTriangle> PolygonItemTriangles(const DisplayItem* item) {
  std::vector<DrcTriangle> triangles;
  const auto* polygon = ItemAs<PolygonItem>(item);
  if (polygon->recordSize < sizeof(pl3::PolygonLayout)) return triangles;
  const pl3::PolygonLayout* p = PolygonItemRecord(polygon);
  const std::size_t count = p->count;
  if (count < 3 || sizeof(pl3::PolygonLayout) + count * sizeof(pl3::Point) + (count - 2) * 3 > polygon->recordSize)
    return triangles;
  const pl3::Point* points = pl3::PolygonPoints(p);
  const std::uint8_t* indices = pl3::PolygonTriangles(p);
  for (std::size_t k = 0; k + 2 < count; ++k) {
    const std::uint8_t* t = indices + 3 * k;
    if (t[0] >= count || t[1] >= count || t[2] >= count) continue;
    triangles.push_back({points[t[0]].x, points[t[0]].y, points[t[1]].x, points[t[1]].y, points[t[2]].x, points[t[2]].y});
  }
  return triangles;
}

// The triangles an item's outline is taken as: a polygon's own, a
// rectangle's two, a track-shaped pad's body as two.
std::vector<DrcTriangle> TrianglesOf(const DisplayItem* item) {
  RoutePoint corners[4];
  switch (item->kind) {
    case Type_Track: {
      const TrackShape shape = TrackShapeOf(item);
      return shape.hasBody ? QuadTriangles(shape.corners) : std::vector<DrcTriangle>{};
    }
    case Type_Polygon:
      return PolygonItemTriangles(item);
    case Type_Rectangle:
      RectangleCorners(item, corners);
      return QuadTriangles(corners);
    default:
      return {};
  }
}

// The layers a pad item's outline stands on: its own, or the inner layers 2
// to the copper count less one for an item on all inner layers.
LayerRange PadRange(const DisplayItem* item, std::uint32_t copperLayers) {
  if (item->flags & kItemAllInnerLayers) return {2, copperLayers > 0 ? copperLayers - 1 : 0, item->entity};
  return {item->layer, item->layer, item->entity};
}

bool InRange(const LayerRange& range, std::uint32_t layer) { return layer >= range.from && layer <= range.to; }

// A highlighted pad item with what the report asks of its outline, worked
// out once: its layers, its track shape or circle, its triangles, and the
// box within which a point may lie inside it.
struct PadShape {
  const DisplayItem* item;
  LayerRange range;
  TrackShape track;
  RoutePoint centre;  // a circle's
  double radius;
  std::vector<DrcTriangle> triangles;
  double xmin, ymin, xmax, ymax;
};

void Widen(PadShape& shape, RoutePoint p, double reach) {
  shape.xmin = std::min(shape.xmin, p.x - reach);
  shape.ymin = std::min(shape.ymin, p.y - reach);
  shape.xmax = std::max(shape.xmax, p.x + reach);
  shape.ymax = std::max(shape.ymax, p.y + reach);
}

PadShape ShapeOf(const DisplayItem* item, std::uint32_t copperLayers) {
  PadShape shape{item, PadRange(item, copperLayers), {}, {}, 0, TrianglesOf(item), HUGE_VAL, HUGE_VAL, -HUGE_VAL,
                 -HUGE_VAL};
  if (item->kind == Type_Track) {
    shape.track = TrackShapeOf(item);
    Widen(shape, shape.track.a, shape.track.halfWidth + kInsideTolerance);
    Widen(shape, shape.track.b, shape.track.halfWidth + kInsideTolerance);
  } else if (item->kind == Type_Circle) {
    const pl3::CircleLayout& c = ItemAs<CircleItem>(item)->record;
    shape.centre = PointOf(c.centreX, c.centreY);
    shape.radius = c.size;
    Widen(shape, shape.centre, shape.radius + kInsideTolerance);
  }
  for (const DrcTriangle& t : shape.triangles) {
    for (RoutePoint p : {PointOf(t.ax, t.ay), PointOf(t.bx, t.by), PointOf(t.cx, t.cy)})
      Widen(shape, p, kInsideTolerance + 1);
  }
  return shape;
}

std::vector<PadShape> PadShapes(const DisplayList* list, std::uint32_t copperLayers) {
  std::vector<PadShape> shapes;
  ForEachPadItem(list, [&](const DisplayItem* item) { shapes.push_back(ShapeOf(item, copperLayers)); });
  return shapes;
}

void CutAtEdge(RouteSegmentList& segments, const LayerRange& range, RoutePoint a, RoutePoint b) {
  SplitSegmentsAtLine(segments, range, a.x, a.y, b.x, b.y);
}

// The segments cut by one pad item's outline: a track-shaped pad's circles
// at both ends and its two long edges, a circle, the three edges of each of
// a polygon's triangles, a rectangle's four edges.
void CutAtPadItem(RouteSegmentList& segments, const PadShape& shape) {
  const LayerRange& range = shape.range;
  switch (shape.item->kind) {
    case Type_Track: {
      const TrackShape& s = shape.track;
      SplitSegmentsAtCircle(segments, range, s.a.x, s.a.y, s.halfWidth);
      if (!s.hasBody) return;  // a round pad: one circle
      SplitSegmentsAtCircle(segments, range, s.b.x, s.b.y, s.halfWidth);
      CutAtEdge(segments, range, s.corners[0], s.corners[1]);
      CutAtEdge(segments, range, s.corners[3], s.corners[2]);
      return;
    }
    case Type_Circle:
      SplitSegmentsAtCircle(segments, range, shape.centre.x, shape.centre.y, shape.radius);
      return;
    case Type_Polygon:
      for (const DrcTriangle& t : shape.triangles) {
        const RoutePoint a = PointOf(t.ax, t.ay), b = PointOf(t.bx, t.by), c = PointOf(t.cx, t.cy);
        CutAtEdge(segments, range, a, b);
        CutAtEdge(segments, range, a, c);
        CutAtEdge(segments, range, b, c);
      }
      return;
    case Type_Rectangle: {
      RoutePoint c[4];
      RectangleCorners(shape.item, c);
      for (int k = 0; k < 4; ++k) CutAtEdge(segments, range, c[k], c[(k + 1) % 4]);
      return;
    }
    default:
      return;
  }
}

bool WithinOf(RoutePoint p, RoutePoint centre, double radius) {
  return SquaredDistance(p.x, p.y, centre.x, centre.y) <= radius * radius;
}

bool InTriangle(const DrcTriangle& t, RoutePoint p) {
  return PointToTriangleDistance(t, TruncateToWorld(p.x), TruncateToWorld(p.y)) <= kInsideTolerance;
}

bool InBox(const PadShape& shape, RoutePoint p) {
  return p.x >= shape.xmin && p.x <= shape.xmax && p.y >= shape.ymin && p.y <= shape.ymax;
}

// True when both ends of the segment lie inside the pad item: for a
// track-shaped pad both in its body or both near the same end, for a circle
// both in it, for a polygon or rectangle both in one of its triangles.
bool HoldsBothEnds(const PadShape& shape, const RouteSegment& s) {
  const RoutePoint p{s.x1, s.y1}, q{s.x2, s.y2};
  if (!InBox(shape, p) || !InBox(shape, q)) return false;
  switch (shape.item->kind) {
    case Type_Track: {
      const TrackShape& track = shape.track;
      const double reach = track.halfWidth + kInsideTolerance;
      if ((WithinOf(p, track.a, reach) && WithinOf(q, track.a, reach)) ||
          (WithinOf(p, track.b, reach) && WithinOf(q, track.b, reach)))
        return true;
      const auto inBody = [&](RoutePoint r) {
        for (const DrcTriangle& t : shape.triangles)
          if (InTriangle(t, r)) return true;
        return false;
      };
      return inBody(p) && inBody(q);
    }
    case Type_Circle: {
      const double reach = shape.radius + kInsideTolerance;
      return WithinOf(p, shape.centre, reach) && WithinOf(q, shape.centre, reach);
    }
    case Type_Polygon:
    case Type_Rectangle:
      for (const DrcTriangle& t : shape.triangles)
        if (InTriangle(t, p) && InTriangle(t, q)) return true;
      return false;
    default:
      return false;
  }
}

// True when the point lies in the pad item's shape.
bool ShapeHolds(const PadShape& shape, pl3::Point at) {
  switch (shape.item->kind) {
    case Type_Track:
      return PointToTrackGap(at.x, at.y, 0, ItemAs<LineItem>(shape.item)->record) == 0;
    case Type_Circle: {
      const pl3::CircleLayout& c = ItemAs<CircleItem>(shape.item)->record;
      return CircleToCircleGap(at.x, at.y, 0, c.centreX, c.centreY, static_cast<std::uint32_t>(c.size)) == 0;
    }
    case Type_Polygon:
    case Type_Rectangle:
      for (const DrcTriangle& t : shape.triangles)
        if (PointInTriangle(t, at.x, at.y)) return true;
      return false;
    default:
      return false;
  }
}

// ---- Vias --------------------------------------------------------------------------------------

struct ViaOutline {
  const DisplayItem* item;
  RoutePoint centre;
  double radius;
  std::uint8_t low, high;  // the layers it spans
};

std::vector<ViaOutline> HighlightedVias(const DisplayList* list) {
  std::vector<ViaOutline> vias;
  for (const DisplayNode* n = list->lists[DisplayList_Holes]; n; n = n->next) {
    const DisplayItem* item = n->item;
    if (!item || item->kind != Type_Via || !Highlighted(item)) continue;
    std::int32_t x = 0, y = 0;
    std::uint32_t radius = 0;
    if (!GetItemRound(item, &x, &y, &radius) || radius == 0 || radius > 0x7FFFFFFFu) continue;
    ViaOutline via{item, PointOf(x, y), static_cast<double>(radius), 0, 0};
    GetHoleLayerSpan(ItemAs<HoleItem>(item)->record.hole, &via.low, &via.high);
    vias.push_back(via);
  }
  return vias;
}

bool Spans(const ViaOutline& via, std::uint32_t layer) { return layer >= via.low && layer <= via.high; }

// Each segment cut at the vias on its layer; a segment already anchored to
// a via lies outside it and is not cut by it again.
void CutAtVias(RouteSegmentList& segments, const std::vector<ViaOutline>& vias) {
  for (RouteSegment* s = segments.first; s; s = s->next) {
    for (const ViaOutline& via : vias) {
      if (!Spans(via, s->layer) || IsSegmentAnchoredTo(*s, via.item->entity)) continue;
      CutSegmentAtCircle(segments, s, via.item->entity, via.centre, via.radius);
    }
  }
}

template <typename Holds>
void DropSegmentsWhere(RouteSegmentList& segments, Holds holds) {
  for (RouteSegment* s = segments.first; s;) {
    RouteSegment* next = s->next;
    if (holds(*s)) RemoveRouteSegment(segments, s);
    s = next;
  }
}

// ---- Building the routes -------------------------------------------------------------------------

void CollectTracks(const DisplayList* list, RouteSegmentList& segments) {
  for (const DisplayNode* n = list->lists[DisplayList_General]; n; n = n->next) {
    const DisplayItem* item = n->item;
    if (!item || item->kind != Type_Track || (item->flags & kItemPinPart) || !OnCopper(item->layer) ||
        !Highlighted(item))
      continue;
    const pl3::TrackLayout& t = ItemAs<LineItem>(item)->record;
    AppendRouteSegment(segments, PointOf(t.x1, t.y1), PointOf(t.x2, t.y2), item->layer);
  }
}

bool SameAnchor(const Tower* a, const Tower* b) { return a && b && TowerEntity(a) == TowerEntity(b); }

// The pieces inside pads: those anchored at both ends to one pad, and those
// whose ends both lie inside a pad item on their layer.
void DropInsidePads(const std::vector<PadShape>& pads, RouteSegmentList& segments) {
  DropSegmentsWhere(segments, [&](const RouteSegment& s) {
    if (SameAnchor(s.startAnchor, s.endAnchor)) return true;
    for (const PadShape& pad : pads) {
      if (InRange(pad.range, s.layer) && HoldsBothEnds(pad, s)) return true;
    }
    return false;
  });
}

// Where each pad and via anchor stands: a via's centre, a pad's position as
// its label item keeps it (the middle of its copper when it has none).
std::unordered_map<const Entity*, pl3::Point> AnchorPositions(const DisplayList* list,
                                                              const std::vector<ViaOutline>& vias) {
  std::unordered_map<const Entity*, pl3::Point> positions;
  for (const ViaOutline& via : vias) {
    positions.emplace(TowerEntity(via.item->entity), pl3::Point{TruncateToWorld(via.centre.x), TruncateToWorld(via.centre.y)});
  }
  for (const DisplayNode* n = list->lists[DisplayList_PinLabels]; n; n = n->next) {
    if (n->item && n->item->kind == Type_PadStackInstanceInfo)
      positions.emplace(TowerEntity(n->item->entity), ItemAs<PinLabelItem>(n->item)->origin);
  }
  ForEachPadItem(list, [&](const DisplayItem* item) {
    const pl3::Box& b = item->box;
    const auto middle = [](std::int32_t lo, std::int32_t hi) {
      return TruncateToWorld((UnsignedCoordinate(lo) + UnsignedCoordinate(hi)) / 2);
    };
    positions.emplace(TowerEntity(item->entity), pl3::Point{middle(b.xmin, b.xmax), middle(b.ymin, b.ymax)});
  });
  return positions;
}

bool IsViaAnchor(const Tower* anchor) {
  const Entity* e = TowerEntity(anchor);
  return e && e->typeCode != Type_PadStackInstanceInfo;
}

// ---- The report's lines -------------------------------------------------------------------------

// The board's stack-up, read when the first layer change asks for it.
class Stackup {
 public:
  explicit Stackup(const Tower* design) : design_(design) {}
  Stackup(const Stackup&) = delete;
  Stackup& operator=(const Stackup&) = delete;
  ~Stackup() { std::free(value_); }
  double Separation(std::uint32_t from, std::uint32_t to) {
    if (!read_) {
      value_ = GetLayerStackup(design_);
      read_ = true;
    }
    return LayerSeparation(value_, from, to);
  }

 private:
  const Tower* design_;
  LayerStackup* value_ = nullptr;
  bool read_ = false;
};

void WriteReport(CurrentWindowData& w, const TraceRoutes& routes, std::uint32_t start, std::uint32_t netId,
                 const RouteSearch& search) {
  auto* pane = static_cast<ConsolePane*>(w.Console);
  std::string designator, pin;
  const RouteNode& from = routes.nodes[start];
  GetPadNames(from.anchor, &designator, &pin);
  const char* net = GetNetNameFromId(netId);
  if (net && *net) {
    AddConsoleMessage(pane, kReportKind, from.x, from.y, 0, kReportFlags, "Trace lengths from \"%s\" pin \"%s\". (Net \"%s\")",
                      designator.c_str(), pin.c_str(), net);
  } else {
    AddConsoleMessage(pane, kReportKind, from.x, from.y, 0, kReportFlags, "Trace lengths from \"%s\" pin \"%s\".",
                      designator.c_str(), pin.c_str());
  }
  Stackup stackup(w.design);
  const LayerSeparationOf separation = [&](std::uint32_t a, std::uint32_t b) { return stackup.Separation(a, b); };
  for (const RouteNode& node : routes.nodes) {
    if (!node.anchor || node.index == start || IsViaAnchor(node.anchor)) continue;
    GetPadNames(node.anchor, &designator, &pin);
    pl3::DebugTrace("to %s %s\n", designator.c_str(), pin.c_str());
    if (search.predecessor[node.index] == kNoRouteNode) {
      AddConsoleMessage(pane, kReportKind, node.x, node.y, 0, kReportFlags,
                        "    to \"%s\" pin \"%s\" (no complete route found.)", designator.c_str(), pin.c_str());
      continue;
    }
    const double length = RouteLength(search, routes.nodes, node.index, separation);
    char text[96];
    std::snprintf(text, sizeof text, "%g inch / %g mm", length / kWorldPerInch, length / kWorldPerMillimetre);
    AddConsoleMessage(pane, kReportKind, node.x, node.y, 0, kReportFlags, "    to \"%s\" pin \"%s\" (%s)",
                      designator.c_str(), pin.c_str(), text);
  }
}

void Beep() { MessageBeep(MB_ICONEXCLAMATION); }

// The report once the net is highlighted: false when it ended without one.
bool Report(CurrentWindowData& w, const DisplayList* list, std::uint32_t netId) {
  TraceRoutes routes;
  if (!BuildTraceRoutes(list, CountCopperLayers(), &routes)) {
    ClearHighlights(nullptr);
    return false;
  }
  const std::uint32_t start = FindStartNode(list, routes.nodes, w.Cursor);
  if (start == kNoRouteNode) return false;
  const RouteSearch search = SearchRoutes(routes.graph, start);
  WriteReport(w, routes, start, netId, search);
  return true;
}

}  // namespace

bool BuildTraceRoutes(const DisplayList* list, std::uint32_t copperLayers, TraceRoutes* routes) {
  RouteSegmentList& segments = routes->segments;
  if (!list) return false;
  CollectTracks(list, segments);
  if (!segments.first) return false;
  const std::vector<PadShape> pads = PadShapes(list, copperLayers);
  for (const PadShape& pad : pads) CutAtPadItem(segments, pad);
  DropInsidePads(pads, segments);
  const std::vector<ViaOutline> vias = HighlightedVias(list);
  CutAtVias(segments, vias);
  DropSegmentsWhere(segments, [&](const RouteSegment& s) {
    for (const ViaOutline& via : vias) {
      if (Spans(via, s.layer) && WithinOf({s.x1, s.y1}, via.centre, via.radius) &&
          WithinOf({s.x2, s.y2}, via.centre, via.radius))
        return true;
    }
    return false;
  });
  SplitCrossingSegments(segments);
  DropShortSegments(segments);
  const std::unordered_map<const Entity*, pl3::Point> positions = AnchorPositions(list, vias);
  routes->nodes = BuildRouteNodes(segments, [&](const Tower* anchor) {
    const auto it = positions.find(TowerEntity(anchor));
    return it != positions.end() ? it->second : pl3::Point{0, 0};
  });
  routes->graph = BuildRouteGraph(segments, routes->nodes);
  return true;
}

std::uint32_t FindStartNode(const DisplayList* list, const std::vector<RouteNode>& nodes, pl3::Point at) {
  if (!list) return kNoRouteNode;
  std::unordered_map<const Entity*, std::uint32_t> anchored;
  for (const RouteNode& n : nodes) {
    if (n.anchor) anchored.emplace(TowerEntity(n.anchor), n.index);
  }
  for (const PadShape& pad : PadShapes(list, 0)) {
    if (!ShapeHolds(pad, at)) continue;
    const auto it = anchored.find(TowerEntity(pad.item->entity));
    if (it != anchored.end()) return it->second;
  }
  return kNoRouteNode;
}

void GetPadNames(const Tower* anchor, std::string* designator, std::string* pin) {
  *designator = "UNKNOWN";
  *pin = "UNKNOWN";
  const Entity* e = TowerEntity(anchor);
  if (!e || e->typeCode != Type_PadStackInstanceInfo) return;
  Tower* instance = GetEnclosingTower(anchor, Type_SymbolInstance);
  const char* text = instance ? GetInstanceDesignatorText(instance) : nullptr;
  if (text && *text) *designator = text;
  ReleaseTower(&instance);
  Tower* pad = FindDefinitionPadStackInstance(anchor);
  const char* name = pad ? GetPadLabelName(pad) : nullptr;
  if (name && *name) *pin = name;
  ReleaseTower(&pad);
}

void ReportTraceLengths() {
  CurrentWindowData* w = ActiveWindowData;
  DisplayList* list = w && w->editorKind == kEditorPcb && w->design ? static_cast<DisplayList*>(w->Display) : nullptr;
  if (!list) {
    Beep();
    return;
  }
  ClearHighlights(nullptr);
  std::uint32_t netId = 0;
  // Nothing there, or nothing picked: Highlight Copper has beeped.
  if (HighlightCopperAt(static_cast<HWND>(w->Window), &netId)) {
    pl3::DebugTrace("Net is %d\n", netId);
    bool reported = false;
    try {
      reported = Report(*w, list, netId);
    } catch (const std::bad_alloc&) {
      // A net too large for memory: nothing is logged.
      reported = false;
    }
    if (!reported) Beep();
  }
  UnhighlightNetItems(list);
  RedrawActiveView();
}
