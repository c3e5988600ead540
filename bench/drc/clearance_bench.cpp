// The clearance measure of the rule checker on a generated board of 10,000
// copper items on 4 layers: tracks, arcs, vias, pads, drill holes, board
// outline lines and triangulated polygons, on 300 nets, under the default
// rules and two more (a net group and a component).
//
//   KernelVsAllPairs  the checker's way: a plain bounding-box grid per layer
//                     gives every pair whose boxes come within the largest
//                     clearance; each is measured with the kernel's gaps and
//                     held to FindClearanceRule. The reference measures every
//                     pair of each layer with this file's own textbook
//                     distances and the same rule lookup. Both must find the
//                     same violating pairs; a pair whose textbook gap lies
//                     within kBorderline of its clearance may differ (the
//                     kernel measures arcs to lattice points at the radius)
//                     and is counted, not compared.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "bench/drc/clearance_board.h"
#include "drc/clearance_geometry.h"
#include "drc/drc_rule_lookup.h"
#include "drc/drc_rules.h"
#include "drc/object_gaps.h"
#include "edit/window_data.h"
#include "geometry/arcs.h"
#include "geometry/graphic_layouts.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "store/node_pool.h"
#include "store/tower.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

using namespace clearanceboard;

// In the same units as the coordinates. ReferencePass also widens its early cut by this much, so a
// pair just past the largest clearance still reaches the borderline test.
constexpr double kBorderline = 4.0;

// ---- The kernel's gaps ---------------------------------------------------------------

std::uint32_t KernelGap(const Board& b, const Item& x, const Item& y) {
  // The pair is put in order of kind, so the switch needs each mix of kinds in one direction only.
  // The comparison is strict, so equal kinds do not recurse and a swapped call does not swap back.
  // The cases rely on Kind listing Track, Arc, Round and Polygon in that order; another order
  // could send a mixed pair to NoGap.
  if (x.kind > y.kind) return KernelGap(b, y, x);
  const auto track = [&](const Item& i) -> const pl3::TrackLayout& { return b.tracks[i.index]; };
  const auto arc = [&](const Item& i) -> const pl3::ArcLayout& { return b.arcs[i.index]; };
  const auto round = [&](const Item& i) -> const Round& { return b.rounds[i.index]; };
  switch (x.kind) {
    case Kind::Track:
      switch (y.kind) {
        case Kind::Track: return TrackToTrackGap(track(x), track(y));
        case Kind::Arc: return ArcToTrackGap(arc(y), track(x));
        case Kind::Round: return PointToTrackGap(round(y).x, round(y).y, round(y).r, track(x));
        case Kind::Polygon: return PolygonToEntityGap(Polygon(b, y), &track(x), sizeof(pl3::TrackLayout), 1);
      }
      break;
    case Kind::Arc:
      switch (y.kind) {
        case Kind::Arc: return ArcToArcGap(arc(x), arc(y));
        case Kind::Round: return PointToArcGap(round(y).x, round(y).y, round(y).r, arc(x));
        case Kind::Polygon: return PolygonToEntityGap(Polygon(b, y), &arc(x), sizeof(pl3::ArcLayout), 2);
        default: break;
      }
      break;
    case Kind::Round:
      if (y.kind == Kind::Round) return CircleToCircleGap(round(x).x, round(x).y, round(x).r, round(y).x, round(y).y, round(y).r);
      return PolygonToRoundGap(Polygon(b, y), round(x).x, round(x).y, round(x).r);
    case Kind::Polygon:
      return PolygonToPolygonDistance(Polygon(b, x), Polygon(b, y));
  }
  return NoGap;
}

// ---- Textbook distances ------------------------------------------------------------------

struct P {
  double x, y;
};
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator*(P a, double k) { return {a.x * k, a.y * k}; }
double Dot(P a, P b) { return a.x * b.x + a.y * b.y; }
double Cross(P a, P b) { return a.x * b.y - a.y * b.x; }
double Len(P a) { return std::sqrt(Dot(a, a)); }

// Projects p onto the line and clamps the parameter to the segment. For a = (0,0), b = (4,0), p =
// (5,3), t is 20 / 16 = 1.25, clamped to 1, and the distance is taken to b. A zero-length segment
// would divide by zero, so t stays 0 and the result is the distance to a.
double PointSegment(P p, P a, P b) {
  const P d = b - a;
  const double l2 = Dot(d, d);
  const double t = l2 > 0 ? std::clamp(Dot(p - a, d) / l2, 0.0, 1.0) : 0.0;
  return Len(p - (a + d * t));
}
// Each segment's ends must lie on opposite sides of the other's line. Zero products are accepted
// on both sides, so segments that merely touch count as crossing.
bool SegmentsCross(P a, P b, P c, P d) {
  const double d1 = Cross(b - a, c - a), d2 = Cross(b - a, d - a), d3 = Cross(d - c, a - c), d4 = Cross(d - c, b - c);
  // Collinear segments pass both sign tests because all four products are zero, so the last clause
  // rejects those that lie apart. With a = (0,0), b = (2,0), c = (5,0), d = (7,0) the three
  // distances are 3, 5 and 5, which means no crossing.
  return ((d1 <= 0 && d2 >= 0) || (d1 >= 0 && d2 <= 0)) && ((d3 <= 0 && d4 >= 0) || (d3 >= 0 && d4 <= 0)) &&
         !(d1 == 0 && d2 == 0 && PointSegment(c, a, b) > 0 && PointSegment(d, a, b) > 0 && PointSegment(a, c, d) > 0);
}
double SegmentSegment(P a, P b, P c, P d) {
  if (SegmentsCross(a, b, c, d)) return 0;
  // Two segments that do not cross are nearest at an end of one of them, so four point distances
  // are enough.
  return std::min({PointSegment(a, c, d), PointSegment(b, c, d), PointSegment(c, a, b), PointSegment(d, a, b)});
}

struct Tri {
  P v[3];
};
// The point is inside when it lies on the same side of all three edges. Both sign patterns are
// accepted, so the winding of the triangle does not matter, and a point on an edge counts as
// inside.
bool InTriangle(const Tri& t, P p) {
  const double a = Cross(t.v[1] - t.v[0], p - t.v[0]), b = Cross(t.v[2] - t.v[1], p - t.v[1]),
               c = Cross(t.v[0] - t.v[2], p - t.v[2]);
  return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0);
}
double SegmentTriangle(const Tri& t, P a, P b) {
  // A segment wholly inside crosses no edge, so its ends are tested first. One that passes right
  // through with both ends outside is caught below, where the crossed edge gives 0.
  if (InTriangle(t, a) || InTriangle(t, b)) return 0;
  double best = 1e300;
  for (int k = 0; k < 3; ++k) best = std::min(best, SegmentSegment(a, b, t.v[k], t.v[(k + 1) % 3]));
  return best;
}
double TriangleTriangle(const Tri& s, const Tri& t) {
  for (const P& p : s.v)
    if (InTriangle(t, p)) return 0;
  // The reverse test is needed when t lies wholly within s: no vertex of s is in t and no edges
  // cross, so the edge loop below would report a positive distance.
  for (const P& p : t.v)
    if (InTriangle(s, p)) return 0;
  double best = 1e300;
  for (int k = 0; k < 3; ++k) best = std::min(best, SegmentTriangle(t, s.v[k], s.v[(k + 1) % 3]));
  return best;
}

// An arc as centre, radius and the angles of its counter-clockwise sweep.
struct ArcShape {
  P c;
  double r, start, sweep;
  P End(int k) const {
    const double a = k ? start + sweep : start;
    return c + P{std::cos(a), std::sin(a)} * r;
  }
  // The direction's angle is measured from the start and brought into 0 to 2 pi before it is held
  // to the sweep. With a start of 170 degrees and a sweep of 20, a direction of -175 gives -345,
  // then 15, and is held.
  bool Holds(P direction) const {
    double a = std::atan2(direction.y, direction.x) - start;
    while (a < 0) a += 2 * M_PI;
    while (a >= 2 * M_PI) a -= 2 * M_PI;
    return a <= sweep;
  }
};
ArcShape ShapeOf(const pl3::ArcLayout& a) {
  // The start and end are used as offsets from the centre, and only their directions count; the
  // distance from the centre comes from the radius field.
  const double start = std::atan2(a.startY, a.startX);
  // The difference is raised until it is positive, so an arc from 170 to -170 degrees gets -340 +
  // 360 = 20. Equal start and end directions give a sweep of 2 pi, a full circle.
  double sweep = std::atan2(a.endY, a.endX) - start;
  while (sweep <= 0) sweep += 2 * M_PI;
  return {{double(a.centreX), double(a.centreY)}, double(a.radius), start, sweep};
}
double PointArc(P p, const ArcShape& a) {
  const P q = p - a.c;
  // Within the sweep the nearest arc point lies on the ray from the centre through p; outside it,
  // one of the two ends is nearest. A point at the centre is one radius away by either branch.
  if (a.Holds(q)) return std::fabs(Len(q) - a.r);
  return std::min(Len(p - a.End(0)), Len(p - a.End(1)));
}
double ArcSegment(const ArcShape& a, P p, P q) {
  // The end distances cover each minimum that lies at an end of the arc or of the segment. What
  // remains is the perpendicular foot, when the line misses the circle, and true crossings.
  double best = std::min({PointArc(p, a), PointArc(q, a), PointSegment(a.End(0), p, q), PointSegment(a.End(1), p, q)});
  const P d = q - p;
  const double l2 = Dot(d, d);
  // A zero-length segment is a point, which the end distances already cover, and it has no
  // direction to project onto.
  if (l2 == 0) return best;
  const double t0 = Dot(a.c - p, d) / l2;
  const P foot = p + d * t0;
  const double h = Len(foot - a.c);
  if (t0 > 0 && t0 < 1 && h > a.r && a.Holds(foot - a.c)) best = std::min(best, h - a.r);
  if (h <= a.r) {
    // Half the chord, as a fraction of the segment's length. For p = (-10,3), q = (10,3) and a
    // circle of radius 5 about the origin, t0 is 0.5, h is 3 and s is sqrt(16 / 400) = 0.2, so the
    // crossings are at t = 0.3 and 0.7, that is x = -4 and 4.
    const double s = std::sqrt((a.r * a.r - h * h) / l2);
    for (double t : {t0 - s, t0 + s})
      if (t >= 0 && t <= 1 && a.Holds(p + d * t - a.c)) return 0;
  }
  return best;
}
double ArcArc(const ArcShape& a, const ArcShape& b) {
  double best = std::min({PointArc(a.End(0), b), PointArc(a.End(1), b), PointArc(b.End(0), a), PointArc(b.End(1), a)});
  const P v = b.c - a.c;
  const double d = Len(v);
  // Concentric arcs have no centre line to normalise. Where their sweeps overlap they are a
  // constant distance apart, the difference of the radii; otherwise the end distances stand.
  if (d == 0) {
    if (a.Holds(b.End(0) - b.c) || a.Holds(b.End(1) - b.c) || b.Holds(a.End(0) - a.c)) best = std::min(best, std::fabs(a.r - b.r));
    return best;
  }
  const P u = v * (1 / d);
  // Tries the near and far points of both circles on the line through the centres. A combination
  // counts only if both arcs reach it, so each value is a distance between real points of the arcs
  // and cannot bring the result below the true one.
  for (double sa : {1.0, -1.0})
    for (double sb : {1.0, -1.0})
      if (a.Holds(u * sa) && b.Holds(u * sb)) best = std::min(best, Len((b.c + u * (sb * b.r)) - (a.c + u * (sa * a.r))));
  // The circles meet only for centre distances in this range. With both radii 5 and d = 6, along
  // is 3 and h is 4, so the meeting points lie 4 to either side of the centre line. Each must lie
  // on both arcs to make the distance 0.
  if (d <= a.r + b.r && d >= std::fabs(a.r - b.r)) {
    const double along = (a.r * a.r - b.r * b.r + d * d) / (2 * d);
    // Rounding can make the difference slightly negative where the circles just touch, hence the
    // floor at zero before the root.
    const double h = std::sqrt(std::max(0.0, a.r * a.r - along * along));
    for (double side : {1.0, -1.0}) {
      const P x = a.c + u * along + P{-u.y, u.x} * (side * h);
      if (a.Holds(x - a.c) && b.Holds(x - b.c)) return 0;
    }
  }
  return best;
}
double ArcTriangle(const ArcShape& a, const Tri& t) {
  if (InTriangle(t, a.End(0)) || InTriangle(t, a.End(1))) return 0;
  double best = 1e300;
  for (int k = 0; k < 3; ++k) best = std::min(best, ArcSegment(a, t.v[k], t.v[(k + 1) % 3]));
  return best;
}
std::vector<Tri> Triangles(const pl3::PolygonLayout* p) {
  std::vector<Tri> out;
  const pl3::Point* pts = pl3::PolygonPoints(p);
  const std::uint8_t* idx = pl3::PolygonTriangles(p);
  // A polygon of count points has count - 2 triangles, each three successive indices into its
  // points: 6 points give 4 triangles and 12 indices. Fewer than 3 points give none.
  for (int k = 0; k + 2 < p->count; ++k) {
    Tri t;
    for (int j = 0; j < 3; ++j) t.v[j] = {double(pts[idx[3 * k + j]].x), double(pts[idx[3 * k + j]].y)};
    out.push_back(t);
  }
  return out;
}

// The reference's own forms of the board's arcs and polygons, made once.
struct TextbookShapes {
  std::vector<ArcShape> arcs;
  std::vector<std::vector<Tri>> polygons;
};
// The shapes are pushed in the board's own order, because TextbookGap looks them up with the same
// Item index that it uses for the board's arrays.
TextbookShapes MakeShapes(const Board& b) {
  TextbookShapes s;
  for (const pl3::ArcLayout& a : b.arcs) s.arcs.push_back(ShapeOf(a));
  for (const auto& record : b.polygons) s.polygons.push_back(Triangles(reinterpret_cast<const pl3::PolygonLayout*>(record.data())));
  return s;
}

// The textbook gap: the distance between the shapes less their half widths
// and radii.
double TextbookGap(const Board& b, const TextbookShapes& shapes, const Item& x, const Item& y) {
  // The same ordering by kind as in KernelGap, with the same reliance on the order of the
  // enumerators.
  if (x.kind > y.kind) return TextbookGap(b, shapes, y, x);
  const auto ends = [&](const Item& i) {
    const pl3::TrackLayout& t = b.tracks[i.index];
    return std::pair<P, P>{{double(t.x1), double(t.y1)}, {double(t.x2), double(t.y2)}};
  };
  // What is taken off the distance between centre lines or centres. The width fields are deducted
  // whole, so they count as half widths; a polygon is measured from its filled area and has
  // nothing to deduct.
  const auto width = [&](const Item& i) -> double {
    switch (i.kind) {
      case Kind::Track: return b.tracks[i.index].width;
      case Kind::Arc: return b.arcs[i.index].width;
      case Kind::Round: return b.rounds[i.index].r;
      default: return 0;
    }
  };
  const auto centre = [&](const Item& i) { return P{double(b.rounds[i.index].x), double(b.rounds[i.index].y)}; };
  // The nearest triangle decides. A polygon without triangles leaves 1e300, which no clearance
  // exceeds.
  const auto each = [&](const Item& poly, auto measure) {
    double best = 1e300;
    for (const Tri& t : shapes.polygons[poly.index]) best = std::min(best, measure(t));
    return best;
  };
  double distance = 0;
  switch (x.kind) {
    case Kind::Track: {
      const auto [p, q] = ends(x);
      switch (y.kind) {
        case Kind::Track: { const auto [r, s] = ends(y); distance = SegmentSegment(p, q, r, s); break; }
        case Kind::Arc: distance = ArcSegment(shapes.arcs[y.index], p, q); break;
        case Kind::Round: distance = PointSegment(centre(y), p, q); break;
        case Kind::Polygon: distance = each(y, [&](const Tri& t) { return SegmentTriangle(t, p, q); }); break;
      }
      break;
    }
    case Kind::Arc: {
      const ArcShape& a = shapes.arcs[x.index];
      switch (y.kind) {
        case Kind::Arc: distance = ArcArc(a, shapes.arcs[y.index]); break;
        case Kind::Round: distance = PointArc(centre(y), a); break;
        case Kind::Polygon: distance = each(y, [&](const Tri& t) { return ArcTriangle(a, t); }); break;
        default: break;
      }
      break;
    }
    case Kind::Round:
      // Rounds are measured from their centres, with the radii deducted at the end. Against a
      // triangle the centre is passed as a zero-length segment.
      if (y.kind == Kind::Round) distance = Len(centre(x) - centre(y));
      else distance = each(y, [&](const Tri& t) { return InTriangle(t, centre(x)) ? 0.0 : SegmentTriangle(t, centre(x), centre(x)); });
      break;
    case Kind::Polygon: {
      const std::vector<Tri>& mine = shapes.polygons[x.index];
      distance = each(y, [&](const Tri& t) {
        double best = 1e300;
        for (const Tri& s : mine) best = std::min(best, TriangleTriangle(s, t));
        return best;
      });
      break;
    }
  }
  return std::max(0.0, distance - width(x) - width(y));
}

// ---- The two passes ---------------------------------------------------------------------

using Pair = std::tuple<int, int, int>;  // layer, lower item, higher item

// The violating pairs a pass found (and, for the reference, the pairs whose
// gap lies within kBorderline of their clearance), reserved before timing.
struct Outcome {
  std::vector<Pair> violations;
  std::vector<Pair> borderline;
  std::size_t measured = 0;
  void Clear() {
    violations.clear();
    borderline.clear();
    measured = 0;
  }
};

// True when the boxes are at most margin apart on both axes. The sums are made in 64 bits, since a
// coordinate less the margin could overflow 32.
bool Near(const pl3::Box& a, const pl3::Box& b, std::int64_t margin) {
  return std::int64_t(a.xmin) - margin <= b.xmax && std::int64_t(b.xmin) - margin <= a.xmax &&
         std::int64_t(a.ymin) - margin <= b.ymax && std::int64_t(b.ymin) - margin <= a.ymax;
}

constexpr std::int32_t kCell = 4 * kMm;
// One cell more than the whole cells of the board, so that a coordinate on its far edge has a cell
// of its own.
constexpr int kCells = kBoard / kCell + 1;

// The grid's cells and the per-item marks, kept between runs so that a timed
// run reuses their memory.
struct Grid {
  std::vector<std::vector<int>> cells = std::vector<std::vector<int>>(kCells * kCells);
  // stamp[j] == i means item j has already been considered for item i on the current layer; -1
  // matches no item.
  std::vector<int> stamp;
};

void KernelPass(const Board& b, std::uint32_t margin, Grid& g, Outcome& out) {
  // Coordinates off the board go into the edge cells. The clamp keeps their order, so the range of
  // cells searched still covers every box within the margin.
  const auto cellOf = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v / kCell, 0, kCells - 1)); };
  out.Clear();
  auto& grid = g.cells;
  std::vector<int>& stamp = g.stamp;
  stamp.assign(b.items.size(), -1);
  for (int layer = 1; layer <= kLayers; ++layer) {
    for (auto& cell : grid) cell.clear();
    for (int i : b.layerItems[layer]) {
      const pl3::Box& box = b.items[i].box;
      // An item is entered in every cell its box touches, so the search below can meet it more
      // than once; the stamps filter out the repeats.
      for (int cy = cellOf(box.ymin); cy <= cellOf(box.ymax); ++cy)
        for (int cx = cellOf(box.xmin); cx <= cellOf(box.xmax); ++cx) grid[cy * kCells + cx].push_back(i);
    }
    for (int i : b.layerItems[layer]) {
      const Item& x = b.items[i];
      const pl3::Box& box = x.box;
      // The search range is widened by the margin, because a close neighbour may lie wholly in
      // another cell. With 4 mm cells and a 1 mm margin, a box from 4.5 to 7 mm sits in cell 1 but
      // searches cells 0 to 2, and so finds an item ending at 3.8 mm.
      for (int cy = cellOf(std::int64_t(box.ymin) - margin); cy <= cellOf(std::int64_t(box.ymax) + margin); ++cy)
        for (int cx = cellOf(std::int64_t(box.xmin) - margin); cx <= cellOf(std::int64_t(box.xmax) + margin); ++cx)
          for (int j : grid[cy * kCells + cx]) {
            // Taking only higher indices drops the item itself and the mirrored pair, and gives
            // the lower, higher order that the set comparison needs.
            if (j <= i || stamp[j] == i) continue;
            stamp[j] = i;
            const Item& y = b.items[j];
            if (!Near(box, y.box, margin)) continue;
            ++out.measured;
            const std::uint32_t gap = KernelGap(b, x, y);
            // No clearance exceeds the margin, so the rule lookup is spared for pairs at least
            // that far apart.
            if (gap >= margin) continue;
            if (gap < FindClearanceRule(layer, x.rule, y.rule)) out.violations.push_back({layer, i, j});
          }
    }
    // The stamps hold item indices without the layer, so they are reset here; otherwise a pair
    // listed on two layers would be skipped on the second.
    std::fill(stamp.begin(), stamp.end(), -1);
  }
}

// Every pair of each layer, and the pairs near a clearance's edge.
void ReferencePass(const Board& b, const TextbookShapes& shapes, std::uint32_t margin, Outcome& out) {
  out.Clear();
  for (int layer = 1; layer <= kLayers; ++layer) {
    const std::vector<int>& list = b.layerItems[layer];
    // Visits n(n-1)/2 pairs for a layer of n items, with no box test, so that a fault in the grid
    // search cannot hide here too.
    for (std::size_t m = 0; m < list.size(); ++m)
      for (std::size_t n = m + 1; n < list.size(); ++n) {
        const Item& x = b.items[list[m]];
        const Item& y = b.items[list[n]];
        ++out.measured;
        const double gap = TextbookGap(b, shapes, x, y);
        if (gap >= margin + kBorderline) continue;
        const double required = FindClearanceRule(layer, x.rule, y.rule);
        // The layer's list need not be in ascending order, so the indices are sorted to match the
        // pairs of KernelPass.
        const Pair pair{layer, std::min(list[m], list[n]), std::max(list[m], list[n])};
        // Recorded separately from the violation test: a pair just below its clearance enters both
        // lists, one just above enters only this one, where it can still excuse a violation found
        // by the kernel alone.
        if (std::fabs(gap - required) <= kBorderline) out.borderline.push_back(pair);
        if (gap < required) out.violations.push_back(pair);
      }
  }
}

void KernelVsAllPairs(benchmark::State& state) {
  RuleDesign rules;
  const Board board = Generator{}.Make(rules.u1);
  const TextbookShapes shapes = MakeShapes(board);
  // The largest clearance, used as the search distance by both passes. It is taken before any pass
  // runs, since it bounds what FindClearanceRule may ask for.
  const std::uint32_t margin = CompileDRCRules();
  Grid grid;
  Outcome k, r;
  for (Outcome* o : {&k, &r}) {
    o->violations.reserve(1 << 16);
    o->borderline.reserve(1 << 16);
  }
  KernelPass(board, margin, grid, k);  // the grid's cells take their memory
  Clock::duration kernel{}, reference{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    KernelPass(board, margin, grid, k);
    const auto t1 = Clock::now();
    ReferencePass(board, shapes, margin, r);
    const auto t2 = Clock::now();
    kernel += t1 - t0;
    reference += t2 - t1;
    benchmark::DoNotOptimize(k.violations.size() + r.violations.size());
  }
  // Each pass clears its outcome first, so these sets hold the last iteration's pairs. As sets
  // they compare regardless of the order in which the passes found them.
  const std::set<Pair> kernelSet(k.violations.begin(), k.violations.end());
  const std::set<Pair> referenceSet(r.violations.begin(), r.violations.end());
  const std::set<Pair> borderline(r.borderline.begin(), r.borderline.end());
  std::size_t differing = 0;
  const auto report = [&](const Pair& p, const char* foundBy) {
    const auto [layer, i, j] = p;
    const Item& x = board.items[i];
    const Item& y = board.items[j];
    // Every difference is counted, but only the first ten are printed, with both gaps measured
    // again for the message.
    if (++differing <= 10)
      std::fprintf(stderr, "only the %s: layer %d, kinds %d and %d, kernel gap %u, textbook %.1f, clearance %u\n",
                   foundBy, layer, int(x.kind), int(y.kind), KernelGap(board, x, y), TextbookGap(board, shapes, x, y),
                   FindClearanceRule(layer, x.rule, y.rule));
  };
  std::size_t borderlineDiffering = 0;
  // Called once in each direction, so a pair missed by either side is noticed. Pairs near their
  // clearance are tallied apart and do not fail the run.
  const auto compare = [&](const std::set<Pair>& found, const std::set<Pair>& other, const char* foundBy) {
    for (const Pair& p : found) {
      if (other.count(p)) continue;
      if (borderline.count(p)) ++borderlineDiffering;
      else report(p, foundBy);
    }
  };
  compare(kernelSet, referenceSet, "kernel");
  compare(referenceSet, kernelSet, "reference");
  // An empty result fails as well, since two passes that find nothing would agree without testing
  // anything.
  if (differing || kernelSet.empty()) {
    state.SkipWithError(("the kernel and the reference disagree on " + std::to_string(differing) + " pairs").c_str());
    return;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["items"] = static_cast<double>(board.items.size());
  state.counters["violations"] = static_cast<double>(kernelSet.size());
  state.counters["borderline"] = static_cast<double>(borderline.size());
  state.counters["borderline_differing"] = static_cast<double>(borderlineDiffering);
  state.counters["kernel_pairs"] = static_cast<double>(k.measured);
  state.counters["reference_pairs"] = static_cast<double>(r.measured);
  state.counters["kernel_ms"] = Seconds(kernel) * 1e3 / n;
  state.counters["reference_ms"] = Seconds(reference) * 1e3 / n;
  state.counters["reference_over_kernel"] = Seconds(reference) / Seconds(kernel);
  std::printf("clearance: kernel %.1f ms, all pairs %.1f ms, ratio %.1f; %zu violations, %zu near a clearance "
              "(%zu of them found by one side only)\n",
              Seconds(kernel) * 1e3 / n, Seconds(reference) * 1e3 / n, Seconds(reference) / Seconds(kernel),
              kernelSet.size(), borderline.size(), borderlineDiffering);
}
// A single iteration, as the all-pairs pass grows with the square of the items on a layer.
BENCHMARK(KernelVsAllPairs)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
