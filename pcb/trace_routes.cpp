// The trace length report's route graph and its search: the edges of the
// segments and of the steps into the anchors, Dijkstra's search over them
// with a heap, and the length of a found route with the layer changes along
// it.
//
// The graph holds each node's edges in a list of its own, so that a net of
// many nodes asks for memory in proportion to its segments rather than the
// square of its nodes. Between two nodes one edge stands, the one written
// last, and an edge of no length is none, as a table of every pair of nodes
// filled in the same order would hold them; the heap hands out the nodes in
// the order a scan of that table would (smallest distance, lowest index), so
// the routes found are the same.
#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "geometry/point_distance.h"
#include "pcb/trace_length.h"
#include "store/tower.h"

namespace {

struct EdgeWrite {
  std::uint32_t a, b;  // a <= b
  std::uint32_t order;
  double length;
};

void Write(std::vector<EdgeWrite>& writes, std::uint32_t a, std::uint32_t b, double length) {
  if (a == kNoRouteNode || b == kNoRouteNode) return;
  writes.push_back({std::min(a, b), std::max(a, b), static_cast<std::uint32_t>(writes.size()), length});
}

double NodeDistance(const RouteNode& node, double x, double y) {
  return std::sqrt(SquaredDistance(UnsignedCoordinate(node.x), UnsignedCoordinate(node.y), x, y));
}

}  // namespace

RouteGraph BuildRouteGraph(const RouteSegmentList& list, const std::vector<RouteNode>& nodes) {
  std::vector<std::pair<const Entity*, std::uint32_t>> anchors;
  for (const RouteNode& n : nodes) {
    if (n.anchor) anchors.emplace_back(TowerEntity(n.anchor), n.index);
  }
  std::sort(anchors.begin(), anchors.end());
  const auto anchorNode = [&](const Tower* anchor) {
    const Entity* e = TowerEntity(anchor);
    const auto it = std::lower_bound(anchors.begin(), anchors.end(), std::make_pair(e, 0u));
    return it != anchors.end() && it->first == e ? it->second : kNoRouteNode;
  };

  std::vector<EdgeWrite> writes;
  writes.reserve(list.count * 3);
  for (const RouteSegment* s = list.first; s; s = s->next) Write(writes, s->startNode, s->endNode, RouteSegmentLength(*s));
  for (const RouteSegment* s = list.first; s; s = s->next) {
    const struct {
      const Tower* anchor;
      std::uint32_t node;
      double x, y;
    } ends[2] = {{s->startAnchor, s->startNode, s->x1, s->y1}, {s->endAnchor, s->endNode, s->x2, s->y2}};
    for (const auto& end : ends) {
      const std::uint32_t to = end.anchor ? anchorNode(end.anchor) : kNoRouteNode;
      if (to != kNoRouteNode) Write(writes, end.node, to, NodeDistance(nodes[to], end.x, end.y));
    }
  }
  // The last write between two nodes stands.
  std::sort(writes.begin(), writes.end(), [](const EdgeWrite& p, const EdgeWrite& q) {
    return p.a != q.a ? p.a < q.a : p.b != q.b ? p.b < q.b : p.order > q.order;
  });
  std::vector<EdgeWrite> standing;
  for (std::size_t k = 0; k < writes.size(); ++k) {
    const EdgeWrite& w = writes[k];
    if (k > 0 && writes[k - 1].a == w.a && writes[k - 1].b == w.b) continue;
    if (w.a != w.b && w.length > 0 && std::isfinite(w.length)) standing.push_back(w);
  }

  RouteGraph graph;
  graph.first.assign(nodes.size() + 1, 0);
  for (const EdgeWrite& w : standing) {
    ++graph.first[w.a + 1];
    ++graph.first[w.b + 1];
  }
  for (std::size_t n = 1; n < graph.first.size(); ++n) graph.first[n] += graph.first[n - 1];
  graph.arcs.resize(graph.first.back());
  std::vector<std::uint32_t> fill(graph.first.begin(), graph.first.end() - 1);
  for (const EdgeWrite& w : standing) {
    graph.arcs[fill[w.a]++] = {w.b, w.length};
    graph.arcs[fill[w.b]++] = {w.a, w.length};
  }
  return graph;
}

RouteSearch SearchRoutes(const RouteGraph& graph, std::uint32_t start) {
  const std::size_t n = graph.first.empty() ? 0 : graph.first.size() - 1;
  RouteSearch search;
  search.distance.assign(n, kUnreachedDistance);
  search.predecessor.assign(n, kNoRouteNode);
  search.step.assign(n, 0.0);
  if (start >= n) return search;
  std::vector<bool> visited(n, false);
  using Entry = std::pair<double, std::uint32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
  search.distance[start] = 0;
  heap.emplace(0.0, start);
  while (!heap.empty()) {
    const auto [distance, u] = heap.top();
    heap.pop();
    if (visited[u] || distance != search.distance[u]) continue;
    visited[u] = true;
    for (std::uint32_t k = graph.first[u]; k < graph.first[u + 1]; ++k) {
      const RouteArc& arc = graph.arcs[k];
      const double through = distance + arc.length;
      if (!(through < search.distance[arc.to])) continue;
      search.distance[arc.to] = through;
      search.predecessor[arc.to] = u;
      search.step[arc.to] = arc.length;
      heap.emplace(through, arc.to);
    }
  }
  return search;
}

double RouteLength(const RouteSearch& search, const std::vector<RouteNode>& nodes, std::uint32_t to,
                   const LayerSeparationOf& separation) {
  const std::size_t n = search.predecessor.size();
  if (to >= n || to >= nodes.size()) return 0;
  double length = 0;
  std::uint32_t after = kNoRouteNode;  // the node after `at` on the way from the start
  std::uint32_t at = to;
  // A route visits each node once: the count bounds a damaged chain.
  for (std::size_t steps = 0; steps <= n && search.predecessor[at] != kNoRouteNode; ++steps) {
    const std::uint32_t before = search.predecessor[at];
    length += search.step[at];
    if (after != kNoRouteNode && nodes[at].anchor && !nodes[after].anchor && !nodes[before].anchor &&
        nodes[after].layer != nodes[before].layer) {
      const double height = separation(nodes[before].layer, nodes[after].layer);
      if (height > 0 && std::isfinite(height)) length += height;
    }
    after = at;
    at = before;
  }
  return length;
}
