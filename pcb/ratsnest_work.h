// What the ratsnest's files share: the board window they act on, the
// connection groups of a net's nodes, the all-pairs spanning-tree walk, the
// moving nets' work records, and the pins and lines of the records.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/point_distance.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/ratsnest.h"
#include "store/tower.h"

struct Tower;

// The active window when it is a board window with a design, else null.
CurrentWindowData* RatsnestWindow();

// The work record of the moving net, or null; freeing one takes it out of
// the state and lets go of its net.
RatsNetWork* FindNetWork(RatsnestState& s, std::uint32_t netId);
void FreeNetWork(RatsnestState& s, RatsNetWork* work);
// Where a moving point lies now: its unmoved position placed by its item's
// Transform (the insertion's), plus the snapped cursor while a new symbol is placed.
pl3::Point PlaceMovingPoint(const CurrentWindowData& w, const RatsMovingPoint& m);

// A pin of a placed symbol that has a net: its net and node ids and a Tower
// on its Pad-Stack Instance Info (released by ReleasePins).
struct NetPin {
  std::uint32_t net;
  std::uint32_t node;
  Tower* pin;
};
std::vector<NetPin> NetPinsOf(const Tower* symbol);
void ReleasePins(std::vector<NetPin>* pins);
// The net id of a Pad-Stack Instance Info Tower (0 for none or another
// type), and its node id through `node`.
std::uint32_t PinNet(const Tower* pin, std::uint32_t* node);

// Sets or clears the hidden bit of a line end.
inline void SetHidden(RatsNestEnd& end, bool hidden) {
  end.flags = hidden ? (end.flags | kRatsEndHidden) : (end.flags & ~kRatsEndHidden);
}
// Calls fn(line) for every stored line of the net that holds a whole record.
template <typename Fn>
void ForEachLine(const Tower* net, Fn fn);

// The connection group (its root node) of each node id of the net, from its
// Sub Net list (126); a missing or damaged list is first replaced by one
// where each node is its own group.
std::vector<std::uint32_t> ReadNetGroups(const Tower* net);
// The group of a node; a node the list does not cover is its own group.
std::uint32_t GroupOfNode(const std::vector<std::uint32_t>& groups, std::uint32_t node);

// Every pair (i, j), i < j, of the n points with its squared distance,
// sorted by ascending distance. `xy` gives a point's coordinates.
template <typename Point>
void MakeSortedPairs(const Point* points, std::uint32_t n, std::vector<RatsEdge>* edges);

// Walks the sorted pairs while joins are needed: a pair whose labels differ
// relabels every point of i's label with j's and is reported to `join`
// (i, j). Returns the joins still needed.
template <typename Point, typename Join>
std::int32_t WalkPairs(Point* points, std::uint32_t n, const std::vector<RatsEdge>& edges, std::int32_t joinsNeeded,
                       Join join) {
  for (const RatsEdge& e : edges) {
    if (joinsNeeded <= 0) break;
    const std::uint32_t from = points[e.i].label, to = points[e.j].label;
    if (from == to) continue;
    for (std::uint32_t k = 0; k < n; ++k) {
      if (points[k].label == from) points[k].label = to;
    }
    --joinsNeeded;
    join(e.i, e.j);
  }
  return joinsNeeded;
}

void SortPairs(std::vector<RatsEdge>* edges);

// ---- Large nets (pcb/ratsnest_tree.cpp) -------------------------------------------------------
// All pairs grow with the square of a net's pads (a net of 9,000 pads makes
// 40 million): past kAllPairsMostPoints a stored ratsnest is built from the
// pairs that can be in the tree instead, in time and memory that grow with
// the pads alone, and gives the tree the all-pairs walk gives (where pairs
// of equal length compete it may take another of them).
constexpr std::uint32_t kAllPairsMostPoints = 64;

// A point of a net's tree: its position and its group's label.
struct TreeSite {
  std::int32_t x;
  std::int32_t y;
  std::uint32_t label;
};
// The pairs of the points' Delaunay triangulation, and a pair of no length
// for each point at the place of an earlier one, each (i, j) with i < j,
// sorted by ascending squared distance (as SquaredWorldDistance gives it),
// then by i and j: at most about three a point.
void MakeTreeCandidatePairs(const std::vector<TreeSite>& sites, std::vector<RatsEdge>* edges);
// Walks the sorted pairs as WalkPairs does, the groups kept in a union-find
// forest rather than relabelled point by point: `join` (i, j) for each pair
// that joins two groups, until no join is needed. Returns the joins still
// needed.
std::int32_t JoinTreeGroups(const std::vector<TreeSite>& sites, const std::vector<RatsEdge>& edges,
                            std::int32_t joinsNeeded, const std::function<void(std::uint32_t, std::uint32_t)>& join);

template <typename Point>
void MakeSortedPairs(const Point* points, std::uint32_t n, std::vector<RatsEdge>* edges) {
  edges->clear();
  edges->reserve(static_cast<std::size_t>(n) * (n - (n > 0)) / 2);
  for (std::uint32_t i = 0; i < n; ++i) {
    for (std::uint32_t j = i + 1; j < n; ++j) {
      edges->push_back({i, j, SquaredWorldDistance(points[i].x, points[i].y, points[j].x, points[j].y)});
    }
  }
  SortPairs(edges);
}

template <typename Fn>
void ForEachLine(const Tower* net, Fn fn) {
  Tower* lines = GetChildTower(net, Type_RatsNestInfo);
  while (lines && FindNextEntity(lines)) {
    if (std::uint8_t* p = PayloadOfAtLeast(TowerEntity(lines), sizeof(RatsNestInfo))) fn(*reinterpret_cast<RatsNestInfo*>(p));
  }
  ReleaseTower(&lines);
}
