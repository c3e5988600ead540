// Autocut's gap pass: every pair of neighbouring copper items on a plane's
// layer, and the rule for their kinds, which places a cut-out over the strip
// of plane between their clearance zones where that strip is narrower than
// the minimum gap.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "draw/display_builders.h"
#include "draw/display_list.h"
#include "draw/entity_geometry.h"
#include "drc/drc_bins.h"
#include "drc/primitive_gap.h"
#include "edit/window_data.h"
#include "objects/drc_seams.h"
#include "objects/plane_clearances.h"
#include "objects/type_codes.h"
#include "pcb/autocut.h"
#include "pcb/autocut_items.h"
#include "pcb/layer_counts.h"

namespace {

using autocut::U;
using pl3::ClipContour;
using pl3::ClipVertex;

struct Segment {
  ClipVertex a, b;
};

double Distance(ClipVertex p, ClipVertex q) { return std::hypot(p.x - q.x, p.y - q.y); }

ClipVertex Along(ClipVertex from, ClipVertex to, double t) {
  return {from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)};
}

// The integer distance from a point to a segment.
double ToSegment(ClipVertex p, const Segment& s) {
  return PointToSegmentDistance(p.x, p.y, s.a.x, s.a.y, s.b.x, s.b.y);
}

// The gap between two items: 0 when they touch or overlap.
std::uint32_t Gap(const DisplayItem* a, const DisplayItem* b) { return GetPrimitiveGap(a, b); }

// An edge of a polygon or rectangle as a track item of half width 0, so that
// the track rules and the gap measure take it.
LineItem EdgeItem(pl3::Point from, pl3::Point to, std::uint8_t layer) {
  LineItem edge{};
  edge.head.kind = Type_Track;
  edge.head.layer = layer;
  edge.record = MakeTrackRecord(layer, from, to, 0);
  return edge;
}

// The feet that the perpendiculars at the ends of `from` drop on `onto`, and
// which of from's ends face onto.
struct Feet {
  ClipVertex point[2];
  int count = 0;
};
void DropFeet(const autocut::TrackShape& from, const autocut::TrackShape& onto, Feet* feet, bool faces[2]) {
  const ClipVertex ends[2] = {from.p1, from.p2};
  const ClipVertex across{from.p1.y - from.p2.y, from.p2.x - from.p1.x};
  for (int i = 0; i < 2; ++i) {
    ClipVertex crossing{};
    double along = 0;
    faces[i] = IntersectLineWithSegment(ends[i], across, onto.p1, onto.p2, &crossing, &along) != 0;
    if (faces[i]) feet->point[feet->count++] = crossing;
  }
}

// The part of a track that faces the other: the whole track without feet on
// it, from its facing end to the one foot, or between two feet.
Segment FacingPart(const autocut::TrackShape& t, const Feet& feet, const bool faces[2]) {
  if (feet.count == 0) return {t.p1, t.p2};
  if (feet.count == 1) return {faces[0] ? t.p1 : t.p2, feet.point[0]};
  return {feet.point[0], feet.point[1]};
}

// The strip left between the two facing parts is measured at both ends of
// the facing parts: a pair is an end of A's part with its partner on B's.
struct EndPair {
  ClipVertex a, b;
};

void StoreIfSimple(const std::vector<ClipVertex>& points, std::uint8_t layer) {
  if (autocut::OutlineCrosses(points)) return;
  InsertAutoCutout(ClipContour{points, false}, layer);
}

// Calls rule(edge) for each edge of a polygon, from point i - 1 to point i for
// i = 1 to n, point n being point 0.
template <typename Rule>
void ForEachPolygonEdge(const DisplayItem* polygon, std::uint8_t layer, Rule rule) {
  const std::vector<pl3::Point> points = autocut::PolygonPointsOf(polygon);
  const std::size_t n = points.size();
  for (std::size_t i = 1; i <= n; ++i) {
    const LineItem edge = EdgeItem(points[i - 1], points[i % n], layer);
    rule(&edge.head);
  }
}

// The same for a rectangle's four edges, corner to corner.
template <typename Rule>
void ForEachRectangleEdge(const DisplayItem* rectangle, std::uint8_t layer, Rule rule) {
  pl3::Point corners[4];
  autocut::RectangleCorners(rectangle, corners);
  for (int i = 0; i < 4; ++i) {
    const LineItem edge = EdgeItem(corners[i], corners[(i + 1) % 4], layer);
    rule(&edge.head);
  }
}

// n scaled to `length` on the lattice; false for a vector of no length.
bool ScaledVector(std::int64_t dx, std::int64_t dy, double length, pl3::Point* n) {
  if (dx == 0 && dy == 0) return false;
  constexpr std::int64_t kFits = 2147483647;
  if (std::llabs(dx) > kFits || std::llabs(dy) > kFits || length > static_cast<double>(kFits)) {
    const double scale = length / std::hypot(static_cast<double>(dx), static_cast<double>(dy));
    *n = {autocut::Whole(static_cast<double>(dx) * scale), autocut::Whole(static_cast<double>(dy) * scale)};
    return true;
  }
  *n = {static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy)};
  ScalePointVectorToLength(static_cast<std::int32_t>(length), n);
  return true;
}

bool HoldsPlane(const pl3::Box& e) {
  return e.xmin != kEmptyPlaneExtent.xmin || e.ymin != kEmptyPlaneExtent.ymin || e.xmax != kEmptyPlaneExtent.xmax ||
         e.ymax != kEmptyPlaneExtent.ymax;
}

ClipVertex Plus(ClipVertex p, pl3::Point n) { return {p.x + n.x, p.y + n.y}; }
ClipVertex Minus(ClipVertex p, pl3::Point n) { return {p.x - n.x, p.y - n.y}; }

}  // namespace

int IntersectLineWithSegment(ClipVertex point, ClipVertex direction, ClipVertex a, ClipVertex b, ClipVertex* crossing,
                             double* along) {
  const ClipVertex ab{b.x - a.x, b.y - a.y};
  const double denominator = direction.x * ab.y - direction.y * ab.x;
  if (denominator == 0) return 0;
  const ClipVertex ap{a.x - point.x, a.y - point.y};
  const double s = (ap.x * ab.y - ap.y * ab.x) / denominator;  // along the line
  const double t = (ap.x * direction.y - ap.y * direction.x) / denominator;  // along the segment
  *along = t;
  if (t < 0 || t > 1) return 0;
  *crossing = {point.x + s * direction.x, point.y + s * direction.y};
  return 1;
}

void ExtendSegment(ClipVertex* a, ClipVertex* b, double by) {
  const double length = Distance(*a, *b);
  if (length == 0) return;
  const double ux = (b->x - a->x) / length, uy = (b->y - a->y) / length;
  *a = {a->x - ux * by, a->y - uy * by};
  *b = {b->x + ux * by, b->y + uy * by};
}

void CutTrackTrack(const DisplayItem* a, const DisplayItem* b, double gap, double clearance, std::uint8_t layer) {
  if (Gap(a, b) == 0) return;
  const autocut::TrackShape ta = autocut::TrackOf(a), tb = autocut::TrackOf(b);
  Feet onA, onB;
  bool aFaces[2], bFaces[2];
  DropFeet(ta, tb, &onB, aFaces);
  DropFeet(tb, ta, &onA, bFaces);
  if (onA.count + onB.count < 2) return;
  Segment fa = FacingPart(ta, onA, aFaces), fb = FacingPart(tb, onB, bFaces);
  ExtendSegment(&fa.a, &fa.b, ta.halfWidth + clearance);
  ExtendSegment(&fb.a, &fb.b, tb.halfWidth + clearance);

  // A1' takes B's nearer end (B's second on a tie); A2' the other.
  const bool firstNearer = Distance(fa.a, fb.a) < Distance(fa.a, fb.b);
  EndPair first{fa.a, firstNearer ? fb.a : fb.b}, second{fa.b, firstNearer ? fb.b : fb.a};
  if (Distance(second.a, second.b) < Distance(first.a, first.b)) std::swap(first, second);

  const double d1 = std::min(ToSegment(first.a, fb), ToSegment(first.b, fa));
  const double d2 = std::min(ToSegment(second.a, fb), ToSegment(second.b, fa));
  const double w = ta.halfWidth + tb.halfWidth + 2 * clearance;
  const double s1 = d1 - w, s2 = d2 - w;
  if (s1 > gap && s2 > gap) return;
  // The strip narrows to the gap at t; equal widths (both exactly the gap)
  // take the whole length.
  const double t = s2 >= gap && s2 != s1 ? (gap - s1) / (s2 - s1) : 1.0;
  StoreIfSimple({first.a, first.b, Along(first.b, second.b, t), Along(first.a, second.a, t)}, layer);
}

void CutTrackVia(const DisplayItem* track, const DisplayItem* via, double gap, double clearance, std::uint8_t layer) {
  if (Gap(track, via) == 0) return;
  const autocut::TrackShape t = autocut::TrackOf(track);
  const autocut::RoundShape v = autocut::RoundOf(via);
  const ClipVertex o = v.centre, run{t.p2.x - t.p1.x, t.p2.y - t.p1.y};
  const double lengthSquared = run.x * run.x + run.y * run.y;
  // A track of no length has its foot at its end.
  double u = lengthSquared > 0 ? ((o.x - t.p1.x) * run.x + (o.y - t.p1.y) * run.y) / lengthSquared : 0;
  const bool atEnd = lengthSquared == 0 || u < 0 || u > 1;
  u = std::clamp(u, 0.0, 1.0);
  ClipVertex f = Along(t.p1, t.p2, u);
  if (Distance(f, o) - (2 * clearance + t.halfWidth + v.radius) >= gap) return;
  f = {std::trunc(f.x), std::trunc(f.y)};
  pl3::Point n{};
  const auto ox = static_cast<std::int64_t>(o.x), oy = static_cast<std::int64_t>(o.y);
  const auto fx = static_cast<std::int64_t>(f.x), fy = static_cast<std::int64_t>(f.y);
  if (!ScaledVector(oy - fy, fx - ox, atEnd ? v.radius : v.radius + clearance, &n)) return;
  if (atEnd) {
    InsertAutoCutout(ClipContour{{f, Plus(o, n), Minus(o, n)}, false}, layer);
    return;
  }
  const ClipVertex toFoot{f.x - o.x, f.y - o.y};
  ClipVertex xPlus{}, xMinus{};
  double tPlus = 0, tMinus = 0;
  const bool plus = IntersectLineWithSegment(Plus(o, n), toFoot, t.p1, t.p2, &xPlus, &tPlus) != 0;
  const bool minus = IntersectLineWithSegment(Minus(o, n), toFoot, t.p1, t.p2, &xMinus, &tMinus) != 0;
  if (plus && minus) {
    InsertTrackShapedCutout(o.x, o.y, f.x, f.y, v.radius + clearance, layer, 1);
  } else if (plus || minus) {
    // The end of the track on the side whose line misses it.
    const ClipVertex end = (plus ? tMinus : tPlus) > 1 ? t.p2 : t.p1;
    const ClipVertex p3 = plus ? end : xMinus, p4 = plus ? xPlus : end;
    InsertAutoCutout(ClipContour{{Plus(o, n), Minus(o, n), p3, p4}, false}, layer);
  }
}

void CutViaVia(const DisplayItem* a, const DisplayItem* b, double gap, double clearance, std::uint8_t layer) {
  const std::uint32_t d = Gap(a, b);
  if (d == 0 || static_cast<double>(d) - 2 * clearance >= gap) return;
  const autocut::RoundShape va = autocut::RoundOf(a), vb = autocut::RoundOf(b);
  if (va.radius == vb.radius) {
    InsertTrackShapedCutout(va.centre.x, va.centre.y, vb.centre.x, vb.centre.y, va.radius + clearance, layer, 3);
    return;
  }
  const std::int64_t dx = static_cast<std::int64_t>(va.centre.y) - static_cast<std::int64_t>(vb.centre.y);
  const std::int64_t dy = static_cast<std::int64_t>(vb.centre.x) - static_cast<std::int64_t>(va.centre.x);
  pl3::Point na{}, nb{};
  if (!ScaledVector(dx, dy, va.radius + clearance, &na) || !ScaledVector(dx, dy, vb.radius + clearance, &nb)) return;
  InsertAutoCutout(
      ClipContour{{Plus(va.centre, na), Plus(vb.centre, nb), Minus(vb.centre, nb), Minus(va.centre, na)}, false},
      layer);
}

void CutTrackPolygon(const DisplayItem* track, const DisplayItem* polygon, double gap, double clearance,
                     std::uint8_t layer) {
  if (Gap(track, polygon) == 0) return;
  ForEachPolygonEdge(polygon, layer,
                     [&](const DisplayItem* edge) { CutTrackTrack(track, edge, gap, clearance, layer); });
}

void CutTrackRectangle(const DisplayItem* track, const DisplayItem* rectangle, double gap, double clearance,
                       std::uint8_t layer) {
  if (Gap(track, rectangle) == 0) return;
  ForEachRectangleEdge(rectangle, layer,
                       [&](const DisplayItem* edge) { CutTrackTrack(track, edge, gap, clearance, layer); });
}

void CutViaRectangle(const DisplayItem* via, const DisplayItem* rectangle, double gap, double clearance,
                     std::uint8_t layer) {
  if (Gap(via, rectangle) == 0) return;
  ForEachRectangleEdge(rectangle, layer,
                       [&](const DisplayItem* edge) { CutTrackVia(edge, via, gap, clearance, layer); });
}

void CutRectangleRectangle(const DisplayItem* r1, const DisplayItem* r2, double gap, double clearance,
                           std::uint8_t layer) {
  if (Gap(r1, r2) == 0) return;
  ForEachRectangleEdge(r2, layer, [&](const DisplayItem* edge2) {
    ForEachRectangleEdge(r1, layer,
                         [&](const DisplayItem* edge1) { CutTrackTrack(edge1, edge2, gap, clearance, layer); });
  });
}

void CutPairByKinds(const DisplayItem* a, const DisplayItem* b, double gap, double clearance, std::uint8_t layer) {
  enum : std::uint32_t { kTrack = Type_Track, kPolygon = Type_Polygon, kRectangle = Type_Rectangle, kVia = 17 };
  switch (static_cast<std::uint32_t>(a->kind) << 16 | b->kind) {
    case kTrack << 16 | kTrack: CutTrackTrack(a, b, gap, clearance, layer); break;
    case kTrack << 16 | kPolygon: CutTrackPolygon(a, b, gap, clearance, layer); break;
    case kTrack << 16 | kRectangle: CutTrackRectangle(a, b, gap, clearance, layer); break;
    case kTrack << 16 | kVia: CutTrackVia(a, b, gap, clearance, layer); break;
    case kPolygon << 16 | kTrack: CutTrackPolygon(b, a, gap, clearance, layer); break;
    case kRectangle << 16 | kTrack: CutTrackRectangle(b, a, gap, clearance, layer); break;
    case kRectangle << 16 | kRectangle: CutRectangleRectangle(b, a, gap, clearance, layer); break;
    case kRectangle << 16 | kVia: CutViaRectangle(b, a, gap, clearance, layer); break;
    case kVia << 16 | kTrack: CutTrackVia(b, a, gap, clearance, layer); break;
    case kVia << 16 | kRectangle: CutViaRectangle(a, b, gap, clearance, layer); break;
    case kVia << 16 | kVia: CutViaVia(a, b, gap, clearance, layer); break;
    default: break;
  }
}

void CutNarrowGaps(double gap) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return;
  PlaneExtents extents;
  BuildPlaneExtents(w->design, extents);
  for (int layer = 1; layer <= 32 && !AutocutOutOfMemory; ++layer) {
    if (!HoldsPlane(extents[layer])) continue;
    const double clearance = U(GetPlaneClearance(w->design, static_cast<std::uint8_t>(layer)));
    const double reach = std::min(clearance + gap, 2147483647.0);
    const auto margin = static_cast<std::int32_t>(reach);
    const autocut::LayerCells cells(DRCBins.layers[layer]);
    std::vector<DRCCell*> nearCells;
    for (DRCCell* cell = DRCBins.layers[layer]; cell; cell = cell->next) {
      for (DRCMember* a = cell->first; a; a = a->next) {
        if (a->visited) continue;
        if (!AutocutGoesOn()) return;
        a->visited = 1;
        cells.Near(a->item->box, margin, &nearCells);
        for (DRCCell* near : nearCells) {
          for (DRCMember* b = near->first; b; b = b->next) {
            if (b->visited || !BoxesOverlapWithMargin(a->item->box, b->item->box, margin)) continue;
            CutPairByKinds(a->item, b->item, gap, clearance, static_cast<std::uint8_t>(layer));
            if (AutocutOutOfMemory) return;
          }
        }
      }
    }
  }
}
