// The spanning tree of a large net's ratsnest: the all-pairs walk made
// linear in the net's pads. A pair of the minimum spanning tree over the
// groups always joins two points whose diameter circle holds no third point
// (a third point there would be nearer to both, and joined to both first),
// and every such pair is an edge of the points' Delaunay triangulation, the
// dual of their Voronoi diagram. So the walk over the triangulation's edges,
// sorted the same way, makes the tree that the walk over all pairs makes.
#include <algorithm>
#include <numeric>

#include <boost/polygon/voronoi.hpp>

#include "geometry/point_distance.h"
#include "pcb/ratsnest_work.h"

namespace {

// A union-find forest over the points: the groups the walk has joined.
struct Forest {
  std::vector<std::uint32_t> parent;
  explicit Forest(std::uint32_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0u); }
  std::uint32_t Root(std::uint32_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }
  // False when both were in one group already.
  bool Unite(std::uint32_t i, std::uint32_t j) {
    i = Root(i);
    j = Root(j);
    if (i == j) return false;
    parent[std::max(i, j)] = std::min(i, j);
    return true;
  }
};

using Site = boost::polygon::point_data<std::int32_t>;

// A world coordinate as the distances take it (its 32 bits unsigned),
// moved into the signed range the diagram works in: distances are kept.
std::int32_t SiteCoordinate(std::int32_t v) {
  return static_cast<std::int32_t>(std::int64_t{static_cast<std::uint32_t>(v)} - 0x80000000LL);
}

}  // namespace

void MakeTreeCandidatePairs(const std::vector<TreeSite>& sites, std::vector<RatsEdge>* edges) {
  edges->clear();
  const auto n = static_cast<std::uint32_t>(sites.size());
  if (n < 2) return;
  // Points at one place are joined to the first of them at no distance; the
  // diagram takes each place once.
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  const auto place = [&](std::uint32_t k) {
    return std::pair{static_cast<std::uint32_t>(sites[k].x), static_cast<std::uint32_t>(sites[k].y)};
  };
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return place(a) != place(b) ? place(a) < place(b) : a < b;
  });
  std::vector<Site> places;
  std::vector<std::uint32_t> firstAt;  // the point of each place
  for (std::uint32_t k = 0; k < n; ++k) {
    const std::uint32_t p = order[k];
    if (k > 0 && place(p) == place(order[k - 1])) {
      edges->push_back({std::min(firstAt.back(), p), std::max(firstAt.back(), p), 0.0});
      continue;
    }
    places.emplace_back(SiteCoordinate(sites[p].x), SiteCoordinate(sites[p].y));
    firstAt.push_back(p);
  }
  if (places.size() >= 2) {
    boost::polygon::voronoi_diagram<double> diagram;
    boost::polygon::construct_voronoi(places.begin(), places.end(), &diagram);
    for (const auto& edge : diagram.edges()) {
      const auto a = static_cast<std::uint32_t>(edge.cell()->source_index());
      const auto b = static_cast<std::uint32_t>(edge.twin()->cell()->source_index());
      if (a >= b) continue;  // each edge and its twin once
      const std::uint32_t i = std::min(firstAt[a], firstAt[b]), j = std::max(firstAt[a], firstAt[b]);
      edges->push_back({i, j, SquaredWorldDistance(sites[i].x, sites[i].y, sites[j].x, sites[j].y)});
    }
  }
  std::sort(edges->begin(), edges->end(), [](const RatsEdge& a, const RatsEdge& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.i != b.i ? a.i < b.i : a.j < b.j;
  });
}

std::int32_t JoinTreeGroups(const std::vector<TreeSite>& sites, const std::vector<RatsEdge>& edges,
                            std::int32_t joinsNeeded, const std::function<void(std::uint32_t, std::uint32_t)>& join) {
  const auto n = static_cast<std::uint32_t>(sites.size());
  Forest forest(n);
  // The points of one group start joined.
  std::vector<std::uint32_t> byLabel(n);
  std::iota(byLabel.begin(), byLabel.end(), 0u);
  std::sort(byLabel.begin(), byLabel.end(),
            [&](std::uint32_t a, std::uint32_t b) { return sites[a].label < sites[b].label; });
  for (std::uint32_t k = 1; k < n; ++k)
    if (sites[byLabel[k]].label == sites[byLabel[k - 1]].label) forest.Unite(byLabel[k], byLabel[k - 1]);
  for (const RatsEdge& e : edges) {
    if (joinsNeeded <= 0) break;
    if (!forest.Unite(e.i, e.j)) continue;
    --joinsNeeded;
    join(e.i, e.j);
  }
  return joinsNeeded;
}
