// The trace length report's segments: the list, its cutting at pad and via
// outlines and at other segments, and the nodes the segment ends become.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/point_distance.h"
#include "geometry/raster_state.h"
#include "pcb/trace_length.h"
#include "store/tower.h"

namespace {

// Nearer than this, in world units, two points touch.
constexpr double kTouch = 1.0;

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

RoutePoint StartOf(const RouteSegment& s) { return {s.x1, s.y1}; }
RoutePoint EndOf(const RouteSegment& s) { return {s.x2, s.y2}; }

double Distance(RoutePoint a, RoutePoint b) { return std::sqrt(SquaredDistance(a.x, a.y, b.x, b.y)); }

bool OnLayers(const RouteSegment& s, const LayerRange& range) {
  return s.layer >= range.from && s.layer <= range.to;
}

Tower* CopyAnchor(const Tower* anchor) { return anchor ? DuplicateTower(anchor) : nullptr; }

// Gives an end a new anchor (taken over), freeing the one it had.
void ReplaceAnchor(Tower** end, Tower* anchor) {
  FreeTower(*end);
  *end = anchor;
}

// The box of a segment, or of a line or circle to cut with.
struct Bounds {
  double xmin, ymin, xmax, ymax;
};
Bounds BoundsOf(const RouteSegment& s) {
  return {std::min(s.x1, s.x2), std::min(s.y1, s.y2), std::max(s.x1, s.x2), std::max(s.y1, s.y2)};
}
bool Meet(const Bounds& a, const Bounds& b, double margin) {
  return a.xmin <= b.xmax + margin && b.xmin <= a.xmax + margin && a.ymin <= b.ymax + margin &&
         b.ymin <= a.ymax + margin;
}

RouteSegment* InsertAfter(RouteSegmentList& list, RouteSegment* after, RoutePoint start, RoutePoint end,
                          std::uint32_t layer) {
  auto* s = new RouteSegment{};
  s->x1 = start.x;
  s->y1 = start.y;
  s->x2 = end.x;
  s->y2 = end.y;
  s->layer = layer;
  s->startNode = s->endNode = kNoRouteNode;
  s->prev = after;
  s->next = after ? after->next : list.first;
  if (s->next)
    s->next->prev = s;
  else
    list.last = s;
  if (after)
    after->next = s;
  else
    list.first = s;
  ++list.count;
  return s;
}

// Splits the segment: it keeps its start and ends at `firstEnd`; a new piece
// from `secondStart` to its old end follows it in the list, taking its end
// anchor. Both new ends are anchored to `anchor` (none for null). Returns the
// new piece.
RouteSegment* SplitSegment(RouteSegmentList& list, RouteSegment* s, RoutePoint firstEnd, RoutePoint secondStart,
                           const Tower* anchor) {
  RouteSegment* piece = InsertAfter(list, s, secondStart, EndOf(*s), s->layer);
  piece->endAnchor = s->endAnchor;
  piece->startAnchor = CopyAnchor(anchor);
  s->x2 = firstEnd.x;
  s->y2 = firstEnd.y;
  s->endAnchor = CopyAnchor(anchor);
  return piece;
}

}  // namespace

// ---- The list -----------------------------------------------------------------------------------

RouteSegmentList::~RouteSegmentList() { FreeRouteSegments(*this); }

RouteSegment* AppendRouteSegment(RouteSegmentList& list, RoutePoint start, RoutePoint end, std::uint32_t layer) {
  return InsertAfter(list, list.last, start, end, layer);
}

void RemoveRouteSegment(RouteSegmentList& list, RouteSegment* segment) {
  if (!segment) return;
  (segment->prev ? segment->prev->next : list.first) = segment->next;
  (segment->next ? segment->next->prev : list.last) = segment->prev;
  --list.count;
  FreeTower(segment->startAnchor);
  FreeTower(segment->endAnchor);
  delete segment;
}

void FreeRouteSegments(RouteSegmentList& list) {
  while (list.first) RemoveRouteSegment(list, list.first);
}

int IsSegmentAnchoredTo(const RouteSegment& segment, const Tower* anchor) {
  const Entity* e = TowerEntity(anchor);
  if (!e) return 0;
  return TowerEntity(segment.startAnchor) == e || TowerEntity(segment.endAnchor) == e ? 1 : 0;
}

double RouteSegmentLength(const RouteSegment& segment) { return Distance(StartOf(segment), EndOf(segment)); }

// ---- Cutting at outlines -------------------------------------------------------------------------

int IntersectSegmentWithCircle(RoutePoint p1, RoutePoint p2, RoutePoint centre, double radius, RoutePoint crossing[2]) {
  const double dx = p2.x - p1.x, dy = p2.y - p1.y;
  const double a = dx * dx + dy * dy;
  // A segment of no length crosses nothing (and would divide by zero).
  if (!(a > 0)) return 0;
  const double fx = p1.x - centre.x, fy = p1.y - centre.y;
  const double b = 2 * (fx * dx + fy * dy);
  const double c = fx * fx + fy * fy - radius * radius;
  const double discriminant = b * b - 4 * a * c;
  if (!(discriminant >= 0)) return 0;
  const double root = std::sqrt(discriminant);
  const double t1 = (-b - root) / (2 * a), t2 = (-b + root) / (2 * a);
  const auto at = [&](double t) { return RoutePoint{p1.x + t * dx, p1.y + t * dy}; };
  if (t1 >= 0 && t1 < 1 && t2 >= 0 && t2 < 1) {
    crossing[0] = at(t1);
    crossing[1] = at(t2);
    return 2;
  }
  // One crossing: the first parameter within the segment, ends included. A
  // segment that enters the circle and ends on its far side (t2 = 1) has
  // its entry here, so that it still reaches the pad.
  for (const double t : {t1, t2}) {
    if (t >= 0 && t <= 1) {
      crossing[0] = at(t);
      return 1;
    }
  }
  return 0;
}

RouteSegment* CutSegmentAtCircle(RouteSegmentList& list, RouteSegment* s, const Tower* anchor, RoutePoint centre,
                                 double radius) {
  RoutePoint crossing[2];
  const int n = IntersectSegmentWithCircle(StartOf(*s), EndOf(*s), centre, radius, crossing);
  if (n == 2) return SplitSegment(list, s, crossing[0], crossing[1], anchor);
  if (n == 1) {
    if (SquaredDistance(s->x1, s->y1, centre.x, centre.y) > radius * radius) {
      s->x2 = crossing[0].x;
      s->y2 = crossing[0].y;
      ReplaceAnchor(&s->endAnchor, CopyAnchor(anchor));
    } else {
      s->x1 = crossing[0].x;
      s->y1 = crossing[0].y;
      ReplaceAnchor(&s->startAnchor, CopyAnchor(anchor));
    }
  }
  return nullptr;
}

void SplitSegmentsAtCircle(RouteSegmentList& list, const LayerRange& range, double cx, double cy, double radius) {
  if (!(radius > 0)) return;
  const Bounds circle{cx - radius, cy - radius, cx + radius, cy + radius};
  for (RouteSegment* s = list.first; s; s = s->next) {
    if (!OnLayers(*s, range) || !Meet(BoundsOf(*s), circle, 0)) continue;
    // The new piece lies outside the circle: the walk goes on after it.
    if (RouteSegment* piece = CutSegmentAtCircle(list, s, range.anchor, {cx, cy}, radius)) s = piece;
  }
}

void SplitSegmentsAtLine(RouteSegmentList& list, const LayerRange& range, double x1, double y1, double x2, double y2) {
  const double ex = x2 - x1, ey = y2 - y1;
  const Bounds line{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  for (RouteSegment* s = list.first; s; s = s->next) {
    if (!OnLayers(*s, range) || !Meet(BoundsOf(*s), line, 0)) continue;
    const double dx = s->x2 - s->x1, dy = s->y2 - s->y1;
    const double denominator = Cross(dx, dy, ex, ey);
    if (denominator == 0 || !std::isfinite(denominator)) continue;
    const double qx = x1 - s->x1, qy = y1 - s->y1;
    const double t = Cross(qx, qy, ex, ey) / denominator;  // along the segment
    const double u = Cross(qx, qy, dx, dy) / denominator;  // along the line
    if (!(t > 0 && t < 1 && u > 0 && u < 1)) continue;
    const RoutePoint at{s->x1 + t * dx, s->y1 + t * dy};
    s = SplitSegment(list, s, at, at, range.anchor);
  }
}

// ---- Making the segments planar -------------------------------------------------------------------

namespace {

// The segments of each layer, in list order.
std::unordered_map<std::uint32_t, std::vector<RouteSegment*>> ByLayer(const RouteSegmentList& list) {
  std::unordered_map<std::uint32_t, std::vector<RouteSegment*>> layers;
  for (RouteSegment* s = list.first; s; s = s->next) layers[s->layer].push_back(s);
  return layers;
}

// Where a point lies along a segment: its parameter (0 at the start, 1 at
// the end) and its distance from the segment's line.
struct Along {
  double t;
  double offLine;
};
Along Project(const RouteSegment& s, RoutePoint p) {
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  const double length2 = dx * dx + dy * dy;
  const double qx = p.x - s.x1, qy = p.y - s.y1;
  return {(qx * dx + qy * dy) / length2, std::abs(Cross(dx, dy, qx, qy)) / std::sqrt(length2)};
}

// True when b lies on a's line (both its ends nearer than a unit to it) and
// the two overlap along it by more than a unit.
bool OverlapCollinear(const RouteSegment& a, const RouteSegment& b) {
  const double length = RouteSegmentLength(a);
  if (!(length > kTouch)) return false;
  const Along p = Project(a, StartOf(b)), q = Project(a, EndOf(b));
  if (!(p.offLine < kTouch && q.offLine < kTouch)) return false;
  const double from = std::max(0.0, std::min(p.t, q.t)), to = std::min(1.0, std::max(p.t, q.t));
  return (to - from) * length > kTouch;
}

// a stretched over the extent of b along its line: an end of b beyond a's
// end becomes a's end, with its anchor.
void TakeInExtent(RouteSegment& a, RouteSegment& b) {
  struct End {
    double t;
    RoutePoint at;
    Tower** anchor;
  };
  const End ends[2] = {{Project(a, StartOf(b)).t, StartOf(b), &b.startAnchor},
                       {Project(a, EndOf(b)).t, EndOf(b), &b.endAnchor}};
  double low = 0, high = 1;
  for (const End& e : ends) {
    if (e.t < low) {
      low = e.t;
      a.x1 = e.at.x;
      a.y1 = e.at.y;
      ReplaceAnchor(&a.startAnchor, std::exchange(*e.anchor, nullptr));
    } else if (e.t > high) {
      high = e.t;
      a.x2 = e.at.x;
      a.y2 = e.at.y;
      ReplaceAnchor(&a.endAnchor, std::exchange(*e.anchor, nullptr));
    }
  }
}

// One pass over the pairs of each layer: the later of two overlapping
// collinear segments is taken into the earlier. True when one was.
bool JoinCollinearSegments(RouteSegmentList& list) {
  std::vector<RouteSegment*> joined;
  for (auto& [layer, segments] : ByLayer(list)) {
    std::vector<bool> gone(segments.size(), false);
    for (std::size_t i = 0; i < segments.size(); ++i) {
      if (gone[i]) continue;
      RouteSegment& a = *segments[i];
      for (std::size_t j = i + 1; j < segments.size(); ++j) {
        if (gone[j] || !Meet(BoundsOf(a), BoundsOf(*segments[j]), kTouch)) continue;
        if (!OverlapCollinear(a, *segments[j])) continue;
        TakeInExtent(a, *segments[j]);
        gone[j] = true;
        joined.push_back(segments[j]);
      }
    }
  }
  for (RouteSegment* s : joined) RemoveRouteSegment(list, s);
  return !joined.empty();
}

struct SplitPoint {
  double t;
  RoutePoint at;
};

// True when the point touches the inside of the segment: nearer than a unit
// to it, between its ends and not within a unit of either.
bool TouchesInside(const RouteSegment& s, RoutePoint p, double* t) {
  if (!(RouteSegmentLength(s) > kTouch)) return false;
  const Along along = Project(s, p);
  if (!(along.t > 0 && along.t < 1 && along.offLine < kTouch)) return false;
  if (Distance(p, StartOf(s)) < kTouch || Distance(p, EndOf(s)) < kTouch) return false;
  *t = along.t;
  return true;
}

// The crossing of two segments strictly inside both, a unit or more from
// every end; false when they do not cross so.
bool CrossInside(const RouteSegment& a, const RouteSegment& b, double* ta, double* tb, RoutePoint* at) {
  const double dx = a.x2 - a.x1, dy = a.y2 - a.y1, ex = b.x2 - b.x1, ey = b.y2 - b.y1;
  const double denominator = Cross(dx, dy, ex, ey);
  if (denominator == 0 || !std::isfinite(denominator)) return false;
  const double qx = b.x1 - a.x1, qy = b.y1 - a.y1;
  const double t = Cross(qx, qy, ex, ey) / denominator, u = Cross(qx, qy, dx, dy) / denominator;
  if (!(t > 0 && t < 1 && u > 0 && u < 1)) return false;
  const RoutePoint p{a.x1 + t * dx, a.y1 + t * dy};
  for (RoutePoint end : {StartOf(a), EndOf(a), StartOf(b), EndOf(b)}) {
    if (Distance(p, end) < kTouch) return false;
  }
  *ta = t;
  *tb = u;
  *at = p;
  return true;
}

// The points where each segment of the layer is to be split: where another
// one's end touches its inside, and where another crosses it.
void FindSplitPoints(const std::vector<RouteSegment*>& segments, std::vector<std::vector<SplitPoint>>* splits) {
  splits->assign(segments.size(), {});
  std::vector<Bounds> bounds;
  bounds.reserve(segments.size());
  for (const RouteSegment* s : segments) bounds.push_back(BoundsOf(*s));
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const RouteSegment& a = *segments[i];
    for (std::size_t j = i + 1; j < segments.size(); ++j) {
      if (!Meet(bounds[i], bounds[j], kTouch)) continue;
      const RouteSegment& b = *segments[j];
      bool tee = false;
      double t = 0, u = 0;
      for (RoutePoint end : {StartOf(a), EndOf(a)}) {
        if (!TouchesInside(b, end, &t)) continue;
        (*splits)[j].push_back({t, end});
        tee = true;
      }
      for (RoutePoint end : {StartOf(b), EndOf(b)}) {
        if (!TouchesInside(a, end, &t)) continue;
        (*splits)[i].push_back({t, end});
        tee = true;
      }
      RoutePoint at{};
      if (!tee && CrossInside(a, b, &t, &u, &at)) {
        (*splits)[i].push_back({t, at});
        (*splits)[j].push_back({u, at});
      }
    }
  }
}

// Splits the segment at the points, in order along it; the pieces follow it
// in the list.
void SplitAtPoints(RouteSegmentList& list, RouteSegment* s, std::vector<SplitPoint>& points) {
  std::sort(points.begin(), points.end(), [](const SplitPoint& p, const SplitPoint& q) { return p.t < q.t; });
  RouteSegment* rest = s;
  for (std::size_t k = 0; k < points.size(); ++k) {
    if (k > 0 && points[k].at.x == points[k - 1].at.x && points[k].at.y == points[k - 1].at.y) continue;
    rest = SplitSegment(list, rest, points[k].at, points[k].at, nullptr);
  }
}

}  // namespace

void SplitCrossingSegments(RouteSegmentList& list) {
  // A join stretches a segment, which may then overlap one it was compared
  // with before: passes go on until none joins (each removes a segment).
  while (JoinCollinearSegments(list)) {
  }
  for (auto& [layer, segments] : ByLayer(list)) {
    std::vector<std::vector<SplitPoint>> splits;
    FindSplitPoints(segments, &splits);
    for (std::size_t i = 0; i < segments.size(); ++i) {
      if (!splits[i].empty()) SplitAtPoints(list, segments[i], splits[i]);
    }
  }
}

void DropShortSegments(RouteSegmentList& list) {
  std::uint32_t position = 0;
  for (RouteSegment* s = list.first; s; ++position) {
    RouteSegment* next = s->next;
    const double length = RouteSegmentLength(*s);
    const bool dropped = !(length > kTouch);
    pl3::DebugTrace(dropped ? "segment length %f [0x%.8x] [d]\n" : "segment length %f [0x%.8x] [ ]\n", length, position);
    if (dropped) RemoveRouteSegment(list, s);
    s = next;
  }
}

// ---- Nodes ----------------------------------------------------------------------------------------

namespace {

std::uint64_t PositionKey(std::uint32_t x, std::uint32_t y) { return (static_cast<std::uint64_t>(x) << 32) | y; }

// The plain nodes by layer and whole position: the first node made there.
class PlainNodes {
 public:
  explicit PlainNodes(std::vector<RouteNode>& nodes) : nodes_(nodes) {}

  // The first node on the layer less than a unit from the point, made when
  // there is none.
  std::uint32_t Match(double x, double y, std::uint32_t layer) {
    std::unordered_map<std::uint64_t, std::uint32_t>& here = layers_[layer];
    std::uint32_t found = kNoRouteNode;
    // Only whole positions within a unit of the point can be near enough.
    const std::uint32_t fx = static_cast<std::uint32_t>(TruncateToWorld(x)), fy = static_cast<std::uint32_t>(TruncateToWorld(y));
    for (std::uint32_t cx : {fx, fx + 1}) {
      for (std::uint32_t cy : {fy, fy + 1}) {
        if ((cx < fx) || (cy < fy)) continue;  // past the end of the world
        const auto it = here.find(PositionKey(cx, cy));
        if (it == here.end() || it->second >= found) continue;
        if (SquaredDistance(x, y, cx, cy) < kTouch * kTouch) found = it->second;
      }
    }
    if (found != kNoRouteNode) return found;
    const auto index = static_cast<std::uint32_t>(nodes_.size());
    nodes_.push_back({index, static_cast<std::int32_t>(fx), static_cast<std::int32_t>(fy), nullptr, layer});
    here.emplace(PositionKey(fx, fy), index);
    return index;
  }

 private:
  std::vector<RouteNode>& nodes_;
  std::unordered_map<std::uint32_t, std::unordered_map<std::uint64_t, std::uint32_t>> layers_;
};

}  // namespace

std::vector<RouteNode> BuildRouteNodes(RouteSegmentList& list, const AnchorPosition& anchorAt) {
  std::vector<RouteNode> nodes;
  std::uint32_t number = 0;
  std::unordered_map<const Entity*, std::uint32_t> anchors;
  for (RouteSegment* s = list.first; s; s = s->next) {
    s->number = ++number;
    for (const Tower* anchor : {s->startAnchor, s->endAnchor}) {
      const Entity* e = TowerEntity(anchor);
      if (!e || anchors.count(e)) continue;
      const auto index = static_cast<std::uint32_t>(nodes.size());
      const pl3::Point at = anchorAt(anchor);
      nodes.push_back({index, at.x, at.y, anchor, 0});
      anchors.emplace(e, index);
    }
  }
  PlainNodes plain(nodes);
  for (RouteSegment* s = list.first; s; s = s->next) {
    s->startNode = plain.Match(s->x1, s->y1, s->layer);
    s->endNode = plain.Match(s->x2, s->y2, s->layer);
  }
  return nodes;
}
