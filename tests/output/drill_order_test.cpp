#include "output/drill_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace {

struct P {
  std::int32_t x, y;
};

std::vector<DrillNode> Nodes(const std::vector<P>& points, std::uint32_t radius = 5) {
  std::vector<DrillNode> nodes;
  for (const P& p : points) nodes.push_back({0, p.x, p.y, radius, DrillBox(p.x, p.y, radius), nullptr});
  return nodes;
}

std::vector<std::pair<std::int32_t, std::int32_t>> Positions(const std::vector<DrillNode>& nodes) {
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  for (const DrillNode& n : nodes) out.push_back({n.x, n.y});
  return out;
}

// True when some two segments of the closed tour that share no node cross
// properly (each passes strictly through the other).
bool HasProperCrossing(const std::vector<DrillNode>& t) {
  const std::size_t n = t.size();
  const auto side = [](const DrillNode& a, const DrillNode& b, const DrillNode& c) {
    const double v = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
    return (v > 0) - (v < 0);
  };
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 2; j < n; ++j) {
      if ((j + 1) % n == i) continue;
      const DrillNode &a = t[i], &b = t[(i + 1) % n], &c = t[j], &d = t[(j + 1) % n];
      if (side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0) return true;
    }
  return false;
}

TEST(SegmentsCross, Cases) {
  struct Case {
    P a, b, c, d;
    bool cross;
  } cases[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true},   // an X
      {{0, 0}, {10, 0}, {10, 0}, {10, 10}, true},   // touching at an end counts
      {{0, 0}, {10, 0}, {5, 0}, {5, 10}, true},     // a T: the end on the other's middle
      {{0, 0}, {10, 0}, {0, 5}, {10, 5}, false},    // parallel
      {{0, 0}, {10, 0}, {5, 0}, {20, 0}, false},    // collinear and overlapping: parallel
      {{0, 0}, {10, 0}, {11, -5}, {11, 5}, false},  // the lines meet beyond the first segment
      {{0, 0}, {10, 10}, {20, 0}, {11, 9}, false},  // the lines meet beyond the second segment
      {{0, 0}, {0, 0}, {0, 0}, {5, 5}, false},      // a zero-length segment has no direction
  };
  for (const Case& c : cases) {
    const auto n = Nodes({c.a, c.b, c.c, c.d});
    EXPECT_EQ(SegmentsCross(n[0], n[1], n[2], n[3]), c.cross) << c.a.x << "," << c.a.y << " " << c.c.x << "," << c.c.y;
    EXPECT_EQ(SegmentsCross(n[2], n[3], n[0], n[1]), c.cross);
  }
}

TEST(SegmentsCross, CoordinatesAreUnsigned) {
  // -10 is 4294967286: the segment lies far right of the other, not across it.
  const auto n = Nodes({{-10, 5}, {-10, -5}, {0, 0}, {10, 0}});
  EXPECT_FALSE(SegmentsCross(n[0], n[1], n[2], n[3]));
  EXPECT_NEAR(DrillDistance(n[0], n[2]), 4294967286.0, 1.0);
}

TEST(DrillPathLength, ClosedTourInMillimetres) {
  const auto n = Nodes({{0, 0}, {1440000, 0}, {1440000, 1440000}});
  EXPECT_NEAR(DrillPathLength(n.data(), 3), 2 + std::sqrt(2.0), 1e-9);
  EXPECT_EQ(DrillPathLength(n.data(), 1), 0.0);
  EXPECT_EQ(DrillPathLength(n.data(), 0), 0.0);
}

TEST(BuildDrillTree, NearestFirstLowestIndexOnTiesAndNoZeroEdges) {
  struct Case {
    const char* what;
    std::vector<P> points;
    std::vector<std::uint32_t> parent;
  } cases[] = {
      {"a line given out of order", {{0, 0}, {30, 0}, {10, 0}, {20, 0}}, {kNoDrillParent, 3, 0, 2}},
      {"equal keys join by lowest index", {{100, 100}, {110, 100}, {100, 110}, {90, 100}}, {kNoDrillParent, 0, 0, 0}},
      // Node 1 stands on node 0: it joins through node 2, never by the edge
      // of length 0.
      {"a coincident node joins by a longer edge", {{0, 0}, {0, 0}, {10, 0}}, {kNoDrillParent, 2, 0}},
      {"all coincident: nothing joins", {{7, 7}, {7, 7}, {7, 7}}, {kNoDrillParent, kNoDrillParent, kNoDrillParent}},
      // 4294967295 units and more: no edge.
      {"too far for any key", {{0, 0}, {-1, -1}, {-2, -1}}, {kNoDrillParent, kNoDrillParent, 1}},
  };
  for (const Case& c : cases) {
    const auto n = Nodes(c.points);
    EXPECT_EQ(BuildDrillTree(n.data(), n.size()), c.parent) << c.what;
  }
}

TEST(AppendTreePreorder, ChildrenInAscendingOrderDepthFirst) {
  // 0 has children 1 and 4 (given as 4 before 1); 1 has 3 and 2.
  const std::vector<std::uint32_t> parent = {kNoDrillParent, 0, 1, 1, 0};
  const DrillTree tree = MakeDrillTree(parent);
  std::vector<std::uint32_t> out;
  AppendTreePreorder(0, tree, &out);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
  out.clear();
  AppendTreePreorder(1, tree, &out);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST(AppendTreePreorder, AChainOfManyNodesNeedsNoDeepStack) {
  const std::uint32_t n = 200000;
  std::vector<std::uint32_t> parent(n);
  parent[0] = kNoDrillParent;
  for (std::uint32_t i = 1; i < n; ++i) parent[i] = i - 1;
  std::vector<std::uint32_t> out;
  AppendTreePreorder(0, MakeDrillTree(parent), &out);
  ASSERT_EQ(out.size(), n);
  EXPECT_EQ(out.back(), n - 1);
}

TEST(RemovePathCrossings, FourCornersInCrossingOrderComeOutAroundTheSquare) {
  auto n = Nodes({{100, 100}, {110, 110}, {110, 100}, {100, 110}});
  ASSERT_TRUE(HasProperCrossing(n));
  RemovePathCrossings(n.data(), n.size());
  EXPECT_FALSE(HasProperCrossing(n));
  EXPECT_NEAR(DrillPathLength(n.data(), n.size()) * 1440000, 40.0, 1e-6);
  EXPECT_EQ(n[0].x, 100);  // the first node stays first
  EXPECT_EQ(n[0].y, 100);
}

TEST(RemovePathCrossings, TheWrapPairRunsTheTourBackwards) {
  // Three nodes: only the pair (0, 2) and (2, 0) is tested; each shares node
  // 0, so the run 1..2 is reversed twice and the order is back.
  auto n = Nodes({{0, 0}, {10, 0}, {0, 10}});
  RemovePathCrossings(n.data(), n.size());
  EXPECT_EQ(Positions(n), Positions(Nodes({{0, 0}, {10, 0}, {0, 10}})));
}

TEST(OrderDrillPath, OneOrTwoDrillsUnchanged) {
  const std::vector<std::vector<P>> cases = {
      {{5, 5}},
      {{50, 0}, {0, 0}},
      {{3, 3}, {3, 3}},
  };
  for (const auto& points : cases) {
    auto n = Nodes(points);
    OrderDrillPath(n.data(), n.size());
    EXPECT_EQ(Positions(n), Positions(Nodes(points)));
  }
}

TEST(OrderDrillPath, ALineIsDrilledFromItsStartInOrder) {
  auto n = Nodes({{0, 0}, {30, 0}, {10, 0}, {20, 0}});
  OrderDrillPath(n.data(), n.size());
  EXPECT_EQ(Positions(n), Positions(Nodes({{0, 0}, {10, 0}, {20, 0}, {30, 0}})));
}

// Every input drill appears exactly once in the result.
void ExpectPermutation(const std::vector<DrillNode>& before, const std::vector<DrillNode>& after) {
  auto a = Positions(before), b = Positions(after);
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
  std::set<std::uint32_t> indexes;
  for (const DrillNode& node : after) indexes.insert(node.index);
  EXPECT_EQ(indexes.size(), after.size());
}

TEST(OrderDrillPath, CoincidentDrillsAreAllKeptOnce) {
  const std::vector<std::vector<P>> cases = {
      {{0, 0}, {0, 0}, {0, 0}, {0, 0}},                              // all on one spot
      {{0, 0}, {0, 0}, {10, 0}, {10, 0}, {20, 5}, {0, 0}},           // pairs and a triple
      {{5, 5}, {9, 9}, {5, 5}, {-1, -1}, {-1, -1}, {-2, -1}},        // with a far part
      {{0, 0}, {10, 0}, {20, 0}, {10, 0}, {30, 0}, {20, 0}, {0, 0}},  // collinear repeats
  };
  for (const auto& points : cases) {
    const auto before = Nodes(points);
    auto after = before;
    OrderDrillPath(after.data(), after.size());
    ExpectPermutation(before, after);
  }
}

TEST(OrderDrillPath, AnUnreachedDrillFollowsTheReachedOneAtItsSpot) {
  // Nodes 1 and 3 stand on node 0 and node 2 on nothing: the tree reaches
  // only node 0, so 1 and 3 follow it and the far pair comes last.
  auto n = Nodes({{7, 7}, {7, 7}, {-1, -1}, {7, 7}, {-2, -2}});
  OrderDrillPath(n.data(), n.size());
  std::vector<std::uint32_t> indexes;
  for (const DrillNode& node : n) indexes.push_back(node.index);
  EXPECT_EQ(indexes, (std::vector<std::uint32_t>{0, 1, 3, 2, 4}));
}

TEST(OrderDrillGroup, RelinksTheSameNodesWithFreshIndexesAndBoxes) {
  const std::vector<P> points = {{0, 0}, {30, 0}, {10, 0}, {20, 0}};
  DrillNode* head = nullptr;
  std::vector<DrillNode*> made;
  for (auto it = points.rbegin(); it != points.rend(); ++it) {
    head = new DrillNode{99, it->x, it->y, 4, {}, head};
    made.push_back(head);
  }
  DrillNode* ordered = OrderDrillGroup(head);
  std::vector<P> got;
  std::uint32_t k = 0;
  for (DrillNode* node = ordered; node; node = node->next, ++k) {
    got.push_back({node->x, node->y});
    EXPECT_EQ(node->index, k);
    EXPECT_EQ(node->box.xmin, node->x - 4);
    EXPECT_EQ(node->box.ymax, node->y + 4);
    EXPECT_NE(std::find(made.begin(), made.end(), node), made.end());
  }
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[1].x, 10);
  EXPECT_EQ(got[3].x, 30);
  FreeDrillNodeList(ordered);
}

// The tree's walk over these four, with its crossing undone, is longer than
// the tour given (68.7 against 60.9 units): the order given stands. A pass
// that copied its result back always would make the path longer.
TEST(OrderDrillPath, AnOrderThePassWouldLengthenIsKept) {
  const std::vector<P> points = {{19, 5}, {20, 19}, {0, 5}, {9, 11}};
  auto n = Nodes(points);
  const std::vector<std::uint32_t> parent = BuildDrillTree(n.data(), n.size());
  std::vector<std::uint32_t> walk;
  AppendTreePreorder(0, MakeDrillTree(parent), &walk);
  std::vector<DrillNode> pass;
  for (std::uint32_t k : walk) pass.push_back(n[k]);
  RemovePathCrossings(pass.data(), pass.size());
  ASSERT_GT(DrillPathLength(pass.data(), pass.size()), DrillPathLength(n.data(), n.size()) * 1.1)
      << "the pass on its own lengthens this tour";
  OrderDrillPath(n.data(), n.size());
  EXPECT_EQ(Positions(n), Positions(Nodes(points)));
}

TEST(OrderDrillPath, TheClosedLengthNeverGrowsAcrossPasses) {
  std::mt19937 random(71);
  for (int set = 0; set < 20; ++set) {
    std::uniform_int_distribution<std::int32_t> coordinate(0, set % 2 ? 50 : 1000000);  // small ranges repeat points
    std::vector<P> points(5 + set * 4);
    for (P& p : points) p = {coordinate(random), coordinate(random)};
    const auto before = Nodes(points);
    auto n = before;
    double length = DrillPathLength(n.data(), n.size());
    for (int pass = 0; pass < 10; ++pass) {
      OrderDrillPath(n.data(), n.size());
      const double now = DrillPathLength(n.data(), n.size());
      if (pass > 0) {
        EXPECT_LE(now, length * (1 + 1e-12)) << "set " << set << " pass " << pass;
      }
      length = now;
    }
    ExpectPermutation(before, n);
  }
}

}  // namespace
