/*
 * Measures the gap between two display items by dispatching twice on kind. GetPrimitiveGap folds
 * both raw kinds into a Group and picks a function by the first item's group; that function then
 * switches on the second's. On the way an item becomes its stored record, a centre and radius, or
 * a pair of triangles, and the called gap functions do the geometry. Where several results compete
 * the smallest wins, and NoGap, being the largest value, loses to a real distance. Nothing is kept
 * between calls.
 */
#include "drc/primitive_gap.h"

#include <algorithm>

#include "draw/display_list.h"
#include "drc/object_gaps.h"

namespace {

enum class Group { None, Segment, Arc, Circle, Polygon, Rectangle, Round };

// The group decides which item type a pointer is cast to later, so a kind may join a group only if
// its item has that group's layout. A kind not listed here gives None, which ends in NoGap.
Group GroupOf(std::uint16_t kind) {
  switch (kind) {
    case 1: case 10: case 37: case 39: case 46: case 47:
      return Group::Segment;
    case 2: case 19: case 38:
      return Group::Arc;
    case 3:
      return Group::Circle;
    case 4: case 9: case 41: case 42: case 43: case 44: case 45: case 49:
      return Group::Polygon;
    case 6:
      return Group::Rectangle;
    case 7: case 17:
      return Group::Round;
    default:
      return Group::None;
  }
}

// The reference points into the item, so it is good only while the item lives. The caller must
// have checked the group first.
const pl3::TrackLayout& Track(const DisplayItem* item) { return ItemAs<LineItem>(item)->record; }
const pl3::ArcLayout& Arc(const DisplayItem* item) { return ItemAs<ArcItem>(item)->record; }
PolygonRecord Polygon(const DisplayItem* item) {
  const auto* polygon = ItemAs<PolygonItem>(item);
  return {PolygonItemRecord(polygon), polygon->recordSize};
}

// A centre and radius: circles, holes and vias.
struct Round {
  std::int32_t x, y;
  std::uint32_t r;
};
Round RoundOf(const DisplayItem* item) {
  // Zeroed because GetItemRound leaves its outputs untouched when it refuses a kind.
  Round round{};
  if (item->kind == 3) {
    const pl3::CircleLayout& c = ItemAs<CircleItem>(item)->record;
    return {c.centreX, c.centreY, static_cast<std::uint32_t>(c.size)};
  }
  GetItemRound(item, &round.x, &round.y, &round.r);
  return round;
}

// The rectangle as its two triangles {c+u, c+v, c-v} and {c+v, c-v, c-u}.
struct TrianglePair {
  DrcTriangle t[2];
};
TrianglePair Triangles(const DisplayItem* item) {
  const auto* r = ItemAs<RectangleItem>(item);
  const std::int32_t cx = r->centre.x, cy = r->centre.y;
  // u and v run from the centre to two neighbouring corners. With c = (10,10), u = (4,2) and v =
  // (-4,2) the corners are pu (14,12), pv (6,12), mu (6,8) and mv (14,8); the two triangles share
  // the diagonal from pv to mv.
  const pl3::Point pu{cx + r->u.x, cy + r->u.y}, pv{cx + r->v.x, cy + r->v.y};
  const pl3::Point mu{cx - r->u.x, cy - r->u.y}, mv{cx - r->v.x, cy - r->v.y};
  return {{{pu.x, pu.y, pv.x, pv.y, mv.x, mv.y}, {pv.x, pv.y, mv.x, mv.y, mu.x, mu.y}}};
}

// The two triangles cover the rectangle, so the nearer one gives its gap: 500 and 120 make 120,
// and a 0 from either makes 0.
template <typename Measure>
std::uint32_t Twice(const TrianglePair& pair, Measure measure) {
  return std::min(measure(pair.t[0]), measure(pair.t[1]));
}

// a is a segment, arc, circle or round and b a polygon: only plain polygons
// (4) are measured against these kinds.
std::uint32_t AgainstPolygon(const DisplayItem* a, Group group, const DisplayItem* b) {
  if (b->kind != 4) return NoGap;
  const PolygonRecord polygon = Polygon(b);
  switch (group) {
    case Group::Segment:
      return PolygonToEntityGap(polygon, &Track(a), sizeof(pl3::TrackLayout), a->kind);
    case Group::Arc:
      // Arc kinds 19 and 38 are passed as 2 as well, whereas a segment goes under its own kind.
      return PolygonToEntityGap(polygon, &Arc(a), sizeof(pl3::ArcLayout), 2);
    default: {
      const Round r = RoundOf(a);
      return PolygonToRoundGap(polygon, r.x, r.y, r.r);
    }
  }
}

std::uint32_t SegmentGap(const DisplayItem* a, const DisplayItem* b, Group gb) {
  const pl3::TrackLayout& t = Track(a);
  switch (gb) {
    case Group::Segment: return TrackToTrackGap(t, Track(b));
    // The arc is the first argument whichever item it came from; ArcGap makes the same call for
    // the reversed pair.
    case Group::Arc: return ArcToTrackGap(Arc(b), t);
    case Group::Circle:
    case Group::Round: {
      const Round r = RoundOf(b);
      return PointToTrackGap(r.x, r.y, r.r, t);
    }
    case Group::Polygon: return AgainstPolygon(a, Group::Segment, b);
    case Group::Rectangle:
      return Twice(Triangles(b), [&](const DrcTriangle& tri) { return TriangleToTrackGap(tri, t); });
    default: return NoGap;
  }
}

std::uint32_t ArcGap(const DisplayItem* a, const DisplayItem* b, Group gb) {
  const pl3::ArcLayout& arc = Arc(a);
  switch (gb) {
    case Group::Segment: return ArcToTrackGap(arc, Track(b));
    case Group::Arc: return ArcToArcGap(arc, Arc(b));
    case Group::Circle:
    case Group::Round: {
      const Round r = RoundOf(b);
      return PointToArcGap(r.x, r.y, r.r, arc);
    }
    case Group::Polygon: return AgainstPolygon(a, Group::Arc, b);
    case Group::Rectangle:
      return Twice(Triangles(b), [&](const DrcTriangle& tri) { return TriangleToArcGap(tri, arc); });
    default: return NoGap;
  }
}

// Circles, holes and vias: all are rounds against every kind.
std::uint32_t RoundGap(const DisplayItem* a, const DisplayItem* b, Group ga, Group gb) {
  const Round r = RoundOf(a);
  switch (gb) {
    case Group::Segment: return PointToTrackGap(r.x, r.y, r.r, Track(b));
    case Group::Arc: return PointToArcGap(r.x, r.y, r.r, Arc(b));
    case Group::Circle:
    case Group::Round: {
      const Round o = RoundOf(b);
      return CircleToCircleGap(r.x, r.y, r.r, o.x, o.y, o.r);
    }
    // ga matters only here, and AgainstPolygon treats Circle and Round alike through its default
    // case.
    case Group::Polygon: return AgainstPolygon(a, ga, b);
    case Group::Rectangle:
      return Twice(Triangles(b), [&](const DrcTriangle& tri) { return PointToTriangleGap(tri, r.x, r.y, r.r); });
    default: return NoGap;
  }
}

// With the polygon as the first item its kind is not tested for 4, so the order of the items
// matters: kind 41 against a track is measured here, but the track against kind 41 gives NoGap.
std::uint32_t PolygonGapTo(const DisplayItem* a, const DisplayItem* b, Group gb) {
  const PolygonRecord polygon = Polygon(a);
  switch (gb) {
    case Group::Segment: return PolygonToEntityGap(polygon, &Track(b), sizeof(pl3::TrackLayout), b->kind);
    case Group::Arc: return PolygonToEntityGap(polygon, &Arc(b), sizeof(pl3::ArcLayout), 2);
    case Group::Circle:
    case Group::Round: {
      const Round r = RoundOf(b);
      return PolygonToRoundGap(polygon, r.x, r.y, r.r);
    }
    case Group::Polygon: return PolygonToPolygonDistance(polygon, Polygon(b));
    case Group::Rectangle: {
      const TrianglePair pair = Triangles(b);
      return PolygonToTrianglePairDistance(polygon, pair.t[0], pair.t[1]);
    }
    default: return NoGap;
  }
}

std::uint32_t RectangleGap(const DisplayItem* a, const DisplayItem* b, Group gb) {
  const TrianglePair pair = Triangles(a);
  switch (gb) {
    case Group::Segment: {
      const pl3::TrackLayout& t = Track(b);
      return Twice(pair, [&](const DrcTriangle& tri) { return TriangleToTrackGap(tri, t); });
    }
    case Group::Arc: {
      const pl3::ArcLayout& arc = Arc(b);
      return Twice(pair, [&](const DrcTriangle& tri) { return TriangleToArcGap(tri, arc); });
    }
    case Group::Circle:
    case Group::Round: {
      const Round r = RoundOf(b);
      return Twice(pair, [&](const DrcTriangle& tri) { return PointToTriangleGap(tri, r.x, r.y, r.r); });
    }
    case Group::Polygon:
      return b->kind == 4 ? PolygonToTrianglePairDistance(Polygon(b), pair.t[0], pair.t[1]) : NoGap;
    case Group::Rectangle: {
      const TrianglePair other = Triangles(b);
      // Starts at the largest value so that the first of the four triangle pairs replaces it; 900,
      // 400, 700 and 650 leave 400.
      std::uint32_t best = NoGap;
      for (const DrcTriangle& t : pair.t)
        for (const DrcTriangle& u : other.t) best = std::min(best, TriangleToTriangleDistance(t, u));
      return best;
    }
    default: return NoGap;
  }
}

}  // namespace

// The outputs are written only when 1 is returned, and the three pointers must then be valid. A
// null item gives 0.
int GetItemRound(const DisplayItem* item, std::int32_t* x, std::int32_t* y, std::uint32_t* radius) {
  if (!item || (item->kind != 7 && item->kind != 17)) return 0;
  const pl3::HoleLayout& h = ItemAs<HoleItem>(item)->record.hole;
  *x = h.centreX;
  *y = h.centreY;
  *radius = static_cast<std::uint32_t>(item->kind == 17 ? h.size2 : h.size1);
  return 1;
}

std::uint32_t GetPrimitiveGap(const DisplayItem* a, const DisplayItem* b) {
  if (!a || !b) return NoGap;
  const Group ga = GroupOf(a->kind), gb = GroupOf(b->kind);
  // An unmeasured second item is turned away before the first is cast; an unmeasured first item
  // falls to the default below.
  if (gb == Group::None) return NoGap;
  switch (ga) {
    case Group::Segment: return SegmentGap(a, b, gb);
    case Group::Arc: return ArcGap(a, b, gb);
    case Group::Circle:
    case Group::Round: return RoundGap(a, b, ga, gb);
    case Group::Polygon: return PolygonGapTo(a, b, gb);
    case Group::Rectangle: return RectangleGap(a, b, gb);
    default: return NoGap;
  }
}
