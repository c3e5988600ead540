#include "output/drill_order.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "geometry/box_margins.h"
#include "geometry/raster_state.h"

namespace {

// A key no edge of a 32-bit board reaches in practice: the tree's "not yet
// joined" mark.
constexpr double kNoKey = 4294967295.0;
constexpr double kMillimetresPerUnit = 1.0 / 1440000;

double UX(const DrillNode& n) { return static_cast<double>(static_cast<std::uint32_t>(n.x)); }
double UY(const DrillNode& n) { return static_cast<double>(static_cast<std::uint32_t>(n.y)); }

bool SamePosition(const DrillNode& a, const DrillNode& b) { return a.x == b.x && a.y == b.y; }

// The tour of the walk, with each unreached part placed: a part whose root
// stands where a reached node stands follows the first such node; the rest
// follow the tour, by ascending root index.
std::vector<std::uint32_t> PlaceUnreachedParts(const DrillNode* nodes, std::size_t n, const DrillNode* tour,
                                               std::size_t reached, const std::vector<std::uint32_t>& parent,
                                               const DrillTree& tree) {
  // The roots of the unreached parts, by position then index.
  std::vector<std::uint32_t> roots;
  for (std::uint32_t i = 1; i < n; ++i)
    if (parent[i] == kNoDrillParent) roots.push_back(i);
  const auto before = [&](std::uint32_t a, std::uint32_t b) {
    return std::tie(nodes[a].x, nodes[a].y, a) < std::tie(nodes[b].x, nodes[b].y, b);
  };
  std::sort(roots.begin(), roots.end(), before);
  std::vector<char> placed(roots.size(), 0);

  std::vector<std::uint32_t> order;
  order.reserve(n);
  for (std::size_t k = 0; k < reached; ++k) {
    const DrillNode& at = tour[k];
    order.push_back(at.index);
    const auto first = std::lower_bound(roots.begin(), roots.end(), at, [&](std::uint32_t r, const DrillNode& p) {
      return std::tie(nodes[r].x, nodes[r].y) < std::tie(p.x, p.y);
    });
    for (auto it = first; it != roots.end() && SamePosition(nodes[*it], at); ++it) {
      char& done = placed[static_cast<std::size_t>(it - roots.begin())];
      if (!done) AppendTreePreorder(*it, tree, &order);
      done = 1;
    }
  }
  std::vector<std::uint32_t> rest;
  for (std::size_t k = 0; k < roots.size(); ++k)
    if (!placed[k]) rest.push_back(roots[k]);
  std::sort(rest.begin(), rest.end());
  for (std::uint32_t root : rest) AppendTreePreorder(root, tree, &order);
  return order;
}

}  // namespace

pl3::Box DrillBox(std::int32_t x, std::int32_t y, std::uint32_t radius) {
  const auto r = static_cast<std::int32_t>(radius);
  return {pl3::WrappedSub(x, r), pl3::WrappedSub(y, r), pl3::WrappedAdd(x, r), pl3::WrappedAdd(y, r)};
}

double DrillDistance(const DrillNode& a, const DrillNode& b) {
  const double dx = UX(a) - UX(b), dy = UY(a) - UY(b);
  return std::sqrt(dx * dx + dy * dy);
}

double DrillPathLength(const DrillNode* nodes, std::size_t n) {
  double length = 0;
  for (std::size_t i = 0; i < n; ++i) length += DrillDistance(nodes[i], nodes[(i + 1) % n]);
  return length * kMillimetresPerUnit;
}

bool SegmentsCross(const DrillNode& a, const DrillNode& b, const DrillNode& c, const DrillNode& d) {
  const double rx = UX(b) - UX(a), ry = UY(b) - UY(a);
  const double sx = UX(d) - UX(c), sy = UY(d) - UY(c);
  const double denominator = rx * sy - ry * sx;
  if (denominator == 0) return false;
  const double qx = UX(c) - UX(a), qy = UY(c) - UY(a);
  const double t = (qx * sy - qy * sx) / denominator;
  const double u = (qx * ry - qy * rx) / denominator;
  return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

void RemovePathCrossings(DrillNode* nodes, std::size_t n) {
  const auto count = static_cast<std::ptrdiff_t>(n);
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    for (std::ptrdiff_t j = 0; j < count; ++j) {
      if (i - j >= -1 && i - j <= 1) continue;
      if (!SegmentsCross(nodes[i], nodes[(i + 1) % count], nodes[j], nodes[(j + 1) % count])) continue;
      const std::ptrdiff_t lo = std::min(i, j), hi = std::max(i, j);
      std::reverse(nodes + lo + 1, nodes + hi + 1);
    }
  }
}

std::vector<std::uint32_t> BuildDrillTree(const DrillNode* nodes, std::size_t n) {
  std::vector<double> key(n, kNoKey);
  std::vector<std::uint32_t> parent(n, kNoDrillParent);
  std::vector<char> inTree(n, 0);
  const auto relax = [&](std::size_t u) {
    for (std::size_t v = 0; v < n; ++v) {
      if (inTree[v]) continue;
      const double d = DrillDistance(nodes[u], nodes[v]);
      if (d != 0 && key[v] > d) {
        key[v] = d;
        parent[v] = static_cast<std::uint32_t>(u);
      }
    }
  };
  if (n == 0) return parent;
  inTree[0] = 1;
  relax(0);
  for (std::size_t k = 1; k < n; ++k) {
    std::size_t best = n;
    for (std::size_t v = 0; v < n; ++v)
      if (!inTree[v] && (best == n || key[v] < key[best])) best = v;
    inTree[best] = 1;
    relax(best);
  }
  return parent;
}

DrillTree MakeDrillTree(const std::vector<std::uint32_t>& parent) {
  DrillTree tree;
  tree.firstChild.assign(parent.size(), kNoDrillParent);
  tree.nextSibling.assign(parent.size(), kNoDrillParent);
  // Pushed at the front from the highest index down, so each chain ascends.
  for (std::size_t v = parent.size(); v-- > 0;) {
    const std::uint32_t p = parent[v];
    if (p == kNoDrillParent) continue;
    tree.nextSibling[v] = tree.firstChild[p];
    tree.firstChild[p] = static_cast<std::uint32_t>(v);
  }
  return tree;
}

void AppendTreePreorder(std::uint32_t root, const DrillTree& tree, std::vector<std::uint32_t>* out) {
  // Each entry is the next child still to visit at one level of the walk.
  std::vector<std::uint32_t> pending;
  out->push_back(root);
  pending.push_back(tree.firstChild[root]);
  while (!pending.empty()) {
    const std::uint32_t child = pending.back();
    if (child == kNoDrillParent) {
      pending.pop_back();
      continue;
    }
    pending.back() = tree.nextSibling[child];
    out->push_back(child);
    pending.push_back(tree.firstChild[child]);
  }
}

void OrderDrillPath(DrillNode* nodes, std::size_t n) {
  if (n == 0) return;
  for (std::size_t i = 0; i < n; ++i) nodes[i].index = static_cast<std::uint32_t>(i);
  pl3::DebugTrace("original drill path length = %f mm\n", DrillPathLength(nodes, n));

  const std::vector<std::uint32_t> parent = BuildDrillTree(nodes, n);
  const DrillTree tree = MakeDrillTree(parent);
  std::vector<std::uint32_t> walk;
  walk.reserve(n);
  AppendTreePreorder(0, tree, &walk);
  std::vector<DrillNode> tour(walk.size());
  for (std::size_t k = 0; k < walk.size(); ++k) tour[k] = nodes[walk[k]];
  pl3::DebugTrace("prim drill path length = %f mm\n", DrillPathLength(tour.data(), tour.size()));

  RemovePathCrossings(tour.data(), tour.size());
  const std::vector<std::uint32_t> order = PlaceUnreachedParts(nodes, n, tour.data(), tour.size(), parent, tree);
  std::vector<DrillNode> result(n);
  for (std::size_t k = 0; k < n; ++k) result[k] = nodes[order[k]];
  // A pass never lengthens the tour: each pass starts from the last one's
  // order, and the tree's walk from it can come out longer than what it was
  // given; then the order given stands.
  if (DrillPathLength(result.data(), n) <= DrillPathLength(nodes, n)) std::copy(result.begin(), result.end(), nodes);
  pl3::DebugTrace("removed interections drill path length = %f mm\n", DrillPathLength(nodes, n));
}

DrillNode* OrderDrillGroup(DrillNode* list) {
  std::vector<DrillNode> nodes;
  for (DrillNode* node = list; node; node = node->next) nodes.push_back(*node);
  OrderDrillPath(nodes.data(), nodes.size());
  // The same nodes take the new order's values, so nothing is allocated
  // after the order is known.
  std::size_t k = 0;
  for (DrillNode* node = list; node; node = node->next, ++k) {
    DrillNode* next = node->next;
    *node = nodes[k];
    node->index = static_cast<std::uint32_t>(k);
    node->box = DrillBox(node->x, node->y, node->radius);
    node->next = next;
  }
  return list;
}
