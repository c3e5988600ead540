// The trace length report's segments, nodes, graph and search, on segment
// lists made by hand: the cuts at outlines, the planar graph (crossings,
// T-joins, collinear overlaps), the nodes' matching, the edges that stand and
// the search's tie rule, checked against a table of every pair of nodes as
// the report's first form kept it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "pcb/trace_length.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"

namespace {

class TraceSegments : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    root = towertest::NewTopLevelEntity(100);
  }
  void TearDown() override {
    FreeRouteSegments(list);
    for (Tower*& t : anchors) ReleaseTower(&t);
    DeleteEntity(root);
    ReleaseTower(&root);
  }
  // A Tower on a new entity of its own, standing for a pad or via.
  Tower* Anchor() {
    anchors.push_back(InsertEntity(root, 0, 7, nullptr));
    return anchors.back();
  }
  RouteSegment* Add(double x1, double y1, double x2, double y2, std::uint32_t layer = 1) {
    return AppendRouteSegment(list, {x1, y1}, {x2, y2}, layer);
  }
  std::vector<RouteSegment*> Segments() const {
    std::vector<RouteSegment*> out;
    for (RouteSegment* s = list.first; s; s = s->next) out.push_back(s);
    return out;
  }
  static bool Same(const Tower* a, const Tower* b) { return a && b && TowerEntity(a) == TowerEntity(b); }
  // The graph and search of the list, anchors standing where anchorAt says.
  std::vector<RouteNode> Nodes(const AnchorPosition& anchorAt = [](const Tower*) { return pl3::Point{0, 0}; }) {
    return BuildRouteNodes(list, anchorAt);
  }

  Tower* root = nullptr;
  std::vector<Tower*> anchors;
  RouteSegmentList list;
};

// ---- Crossings with circles ---------------------------------------------------------------------

struct CircleCase {
  const char* what;
  RoutePoint p1, p2;
  int crossings;
  RoutePoint first, second;
};

TEST(IntersectSegmentWithCircle, CountsAndPointsOfTheCrossings) {
  const RoutePoint centre{0, 0};
  const CircleCase cases[] = {
      {"through", {-10, 0}, {10, 0}, 2, {-5, 0}, {5, 0}},
      {"from inside out", {0, 0}, {10, 0}, 1, {5, 0}, {}},
      {"from outside in", {-10, 0}, {0, 0}, 1, {-5, 0}, {}},
      {"beside", {-10, 6}, {10, 6}, 0, {}, {}},
      {"short of it", {-20, 0}, {-10, 0}, 0, {}, {}},
      {"tangent", {-10, 5}, {10, 5}, 2, {0, 5}, {0, 5}},
      {"starting on it, going out", {5, 0}, {10, 0}, 1, {5, 0}, {}},
      {"ending on it from outside", {-10, 0}, {-5, 0}, 1, {-5, 0}, {}},
      {"entering and ending on its far side", {-10, 0}, {5, 0}, 1, {-5, 0}, {}},
      {"of no length inside", {1, 1}, {1, 1}, 0, {}, {}},
      {"of no length on it", {5, 0}, {5, 0}, 0, {}, {}},
  };
  for (const CircleCase& c : cases) {
    RoutePoint out[2] = {{-1, -1}, {-1, -1}};
    EXPECT_EQ(IntersectSegmentWithCircle(c.p1, c.p2, centre, 5, out), c.crossings) << c.what;
    if (c.crossings >= 1) {
      EXPECT_NEAR(out[0].x, c.first.x, 1e-9) << c.what;
      EXPECT_NEAR(out[0].y, c.first.y, 1e-9) << c.what;
    }
    if (c.crossings == 2) {
      EXPECT_NEAR(out[1].x, c.second.x, 1e-9) << c.what;
      EXPECT_NEAR(out[1].y, c.second.y, 1e-9) << c.what;
    }
  }
}

TEST_F(TraceSegments, ACircleCutsOffWhatLiesInsideAndAnchorsTheCutEnds) {
  Tower* pad = Anchor();
  Tower* far = Anchor();
  RouteSegment* through = Add(-100, 0, 100, 0);
  through->endAnchor = DuplicateTower(far);
  RouteSegment* leaving = Add(0, 0, 0, 100);
  RouteSegment* arriving = Add(0, -100, 0, -5);
  Add(-100, 50, 100, 50);       // beside the circle
  Add(-100, 0, 100, 0, 2);      // on another layer

  SplitSegmentsAtCircle(list, {1, 1, pad}, 0, 0, 20);

  const std::vector<RouteSegment*> s = Segments();
  ASSERT_EQ(s.size(), 6u);
  // Through: two pieces, each keeping its outside end.
  EXPECT_EQ(s[0], through);
  EXPECT_DOUBLE_EQ(s[0]->x1, -100);
  EXPECT_DOUBLE_EQ(s[0]->x2, -20);
  EXPECT_EQ(s[0]->startAnchor, nullptr);
  EXPECT_TRUE(Same(s[0]->endAnchor, pad));
  EXPECT_DOUBLE_EQ(s[1]->x1, 20);
  EXPECT_DOUBLE_EQ(s[1]->x2, 100);
  EXPECT_TRUE(Same(s[1]->startAnchor, pad));
  EXPECT_TRUE(Same(s[1]->endAnchor, far));
  // Leaving from the centre: its start moves out to the circle.
  EXPECT_EQ(s[2], leaving);
  EXPECT_DOUBLE_EQ(leaving->y1, 20);
  EXPECT_DOUBLE_EQ(leaving->y2, 100);
  EXPECT_TRUE(Same(leaving->startAnchor, pad));
  EXPECT_EQ(leaving->endAnchor, nullptr);
  // Arriving inside: its end moves back to the circle.
  EXPECT_DOUBLE_EQ(arriving->y1, -100);
  EXPECT_DOUBLE_EQ(arriving->y2, -20);
  EXPECT_EQ(arriving->startAnchor, nullptr);
  EXPECT_TRUE(Same(arriving->endAnchor, pad));
  for (RouteSegment* untouched : {s[4], s[5]}) {
    EXPECT_EQ(untouched->startAnchor, nullptr);
    EXPECT_EQ(untouched->endAnchor, nullptr);
    EXPECT_DOUBLE_EQ(RouteSegmentLength(*untouched), 200);
  }
}

TEST_F(TraceSegments, ALineSplitsWhatCrossesItStrictlyInsideBoth) {
  Tower* pad = Anchor();
  Tower* end = Anchor();
  RouteSegment* crossed = Add(0, 0, 100, 0);
  crossed->endAnchor = DuplicateTower(end);
  Add(0, 10, 40, 10);           // ends on the line: not split
  Add(60, 20, 60, 30);          // beyond the line's end
  Add(0, -50, 100, -50, 32);    // another layer

  SplitSegmentsAtLine(list, {1, 1, pad}, 40, -20, 40, 20);

  const std::vector<RouteSegment*> s = Segments();
  ASSERT_EQ(s.size(), 5u);
  EXPECT_DOUBLE_EQ(s[0]->x2, 40);
  EXPECT_TRUE(Same(s[0]->endAnchor, pad));
  EXPECT_DOUBLE_EQ(s[1]->x1, 40);
  EXPECT_DOUBLE_EQ(s[1]->x2, 100);
  EXPECT_TRUE(Same(s[1]->startAnchor, pad));
  EXPECT_TRUE(Same(s[1]->endAnchor, end));
  for (std::size_t k = 2; k < s.size(); ++k) {
    EXPECT_EQ(s[k]->startAnchor, nullptr) << k;
    EXPECT_EQ(s[k]->endAnchor, nullptr) << k;
  }
}

// ---- A planar graph ------------------------------------------------------------------------------

TEST_F(TraceSegments, TracksCrossingOnOneLayerAreSplitToMeet) {
  Add(0, 50, 100, 50);
  Add(50, 0, 50, 100);
  SplitCrossingSegments(list);
  ASSERT_EQ(list.count, 4u);
  const std::vector<RouteNode> nodes = Nodes();
  EXPECT_EQ(nodes.size(), 5u);  // four ends and the crossing
  int meeting = 0;
  for (RouteSegment* s : Segments()) {
    for (std::uint32_t n : {s->startNode, s->endNode})
      meeting += nodes[n].x == 50 && nodes[n].y == 50;
  }
  EXPECT_EQ(meeting, 4);
}

TEST_F(TraceSegments, TracksCrossingOnDifferentLayersStayApart) {
  Add(0, 50, 100, 50, 1);
  Add(50, 0, 50, 100, 32);
  SplitCrossingSegments(list);
  EXPECT_EQ(list.count, 2u);
  EXPECT_EQ(Nodes().size(), 4u);
}

TEST_F(TraceSegments, AnEndOnAnotherTrackSplitsThatTrack) {
  RouteSegment* crossed = Add(0, 0, 100, 0);
  Add(40, 0, 40, 60);        // a T-join
  Add(100, 0, 100, 60);      // an L at the end: no split
  SplitCrossingSegments(list);
  ASSERT_EQ(list.count, 4u);
  EXPECT_DOUBLE_EQ(crossed->x2, 40);
  EXPECT_DOUBLE_EQ(crossed->next->x1, 40);
  EXPECT_DOUBLE_EQ(crossed->next->x2, 100);
  const std::vector<RouteNode> nodes = Nodes();
  EXPECT_EQ(nodes.size(), 5u);
  // The T's foot is one node with the split's ends.
  EXPECT_EQ(crossed->endNode, crossed->next->startNode);
  EXPECT_EQ(crossed->next->next->startNode, crossed->endNode);
}

TEST_F(TraceSegments, CollinearOverlappingTracksBecomeTheFirst) {
  Tower* left = Anchor();
  Tower* right = Anchor();
  RouteSegment* first = Add(0, 0, 60, 0);
  first->startAnchor = DuplicateTower(left);
  RouteSegment* second = Add(40, 0, 100, 0);
  second->endAnchor = DuplicateTower(right);
  Add(10, 0, 30, 0);         // inside the first
  RouteSegment* touching = Add(100, 0, 150, 0);  // only touches at an end: stays
  SplitCrossingSegments(list);
  ASSERT_EQ(list.count, 2u);
  EXPECT_EQ(list.first, first);
  EXPECT_DOUBLE_EQ(first->x1, 0);
  EXPECT_DOUBLE_EQ(first->x2, 100);
  EXPECT_TRUE(Same(first->startAnchor, left));
  EXPECT_TRUE(Same(first->endAnchor, right));
  EXPECT_EQ(first->next, touching);
}

TEST_F(TraceSegments, SegmentsOfAUnitOrLessAreDropped) {
  Add(0, 0, 0, 0);
  Add(0, 0, 0.5, 0);
  Add(0, 0, 0.6, 0.8);  // exactly one
  RouteSegment* kept = Add(0, 0, 1.5, 0);
  DropShortSegments(list);
  ASSERT_EQ(list.count, 1u);
  EXPECT_EQ(list.first, kept);
}

// ---- Nodes ---------------------------------------------------------------------------------------

TEST_F(TraceSegments, AnchorNodesComeFirstThenEndsMatchNodesOnTheirLayer) {
  Tower* a = Anchor();
  Tower* b = Anchor();
  RouteSegment* s1 = Add(10, 10, 100, 10);
  s1->endAnchor = DuplicateTower(b);
  RouteSegment* s2 = Add(100.4, 10.5, 200, 10);
  s2->startAnchor = DuplicateTower(a);
  s2->endAnchor = DuplicateTower(b);
  RouteSegment* s3 = Add(10.9, 10.9, 10, 300, 32);  // another layer
  RouteSegment* s4 = Add(200.9, 10.9, 300, 10);     // more than a unit from (200, 10)'s node? no: 0.9 . 0.9

  const std::vector<RouteNode> nodes = Nodes([&](const Tower* t) {
    return TowerEntity(t) == TowerEntity(a) ? pl3::Point{1000, 2000} : pl3::Point{3000, 4000};
  });
  // b appears first (s1's end), then a (s2's start).
  ASSERT_GE(nodes.size(), 2u);
  EXPECT_TRUE(Same(nodes[0].anchor, b));
  EXPECT_EQ(nodes[0].x, 3000);
  EXPECT_EQ(nodes[0].layer, 0u);
  EXPECT_TRUE(Same(nodes[1].anchor, a));
  EXPECT_EQ(nodes[1].y, 2000);
  for (std::size_t k = 0; k < nodes.size(); ++k) EXPECT_EQ(nodes[k].index, k);
  EXPECT_EQ(s1->number, 1u);
  EXPECT_EQ(s4->number, 4u);
  // s2's start lies 0.64 from s1's end: one node, whole units.
  EXPECT_EQ(s1->endNode, s2->startNode);
  EXPECT_EQ(nodes[s1->endNode].x, 100);
  EXPECT_EQ(nodes[s1->endNode].anchor, nullptr);
  // On another layer the same place is another node.
  EXPECT_NE(s3->startNode, s1->startNode);
  // (200.9, 10.9) is 1.27 from the node at (200, 10): a node of its own.
  EXPECT_NE(s4->startNode, s2->endNode);
  EXPECT_EQ(nodes.size(), 2u + 7u);
}

// ---- Edges and the search --------------------------------------------------------------------------

TEST_F(TraceSegments, TheLastEdgeWrittenStandsAndOneOfNoLengthIsNone) {
  Tower* via = Anchor();
  RouteSegment* s1 = Add(0, 0, 100, 0);
  Add(0.5, 0, 99.5, 0);              // the same two nodes, shorter: written last
  s1->endAnchor = DuplicateTower(via);  // the via stands at the end itself
  const std::vector<RouteNode> nodes = Nodes([](const Tower*) { return pl3::Point{100, 0}; });
  const RouteGraph graph = BuildRouteGraph(list, nodes);
  ASSERT_EQ(graph.first.size(), nodes.size() + 1);
  const std::uint32_t from = s1->startNode, to = s1->endNode;
  ASSERT_EQ(graph.first[from + 1] - graph.first[from], 1u);
  EXPECT_EQ(graph.arcs[graph.first[from]].to, to);
  EXPECT_DOUBLE_EQ(graph.arcs[graph.first[from]].length, 99);
  // The anchor's node has no edge: the step into it is of no length.
  EXPECT_EQ(graph.first[1] - graph.first[0], 0u);
  const RouteSearch search = SearchRoutes(graph, from);
  EXPECT_EQ(search.predecessor[0], kNoRouteNode);
  EXPECT_EQ(search.distance[0], kUnreachedDistance);
  EXPECT_DOUBLE_EQ(search.distance[to], 99);
}

// A graph given edge by edge: {a, b, length}.
RouteGraph GraphOf(std::uint32_t n, const std::vector<std::tuple<std::uint32_t, std::uint32_t, double>>& edges) {
  RouteGraph g;
  g.first.assign(n + 1, 0);
  std::vector<std::vector<RouteArc>> lists(n);
  for (const auto& [a, b, length] : edges) {
    lists[a].push_back({b, length});
    lists[b].push_back({a, length});
  }
  for (std::uint32_t k = 0; k < n; ++k) {
    g.first[k + 1] = g.first[k] + static_cast<std::uint32_t>(lists[k].size());
    g.arcs.insert(g.arcs.end(), lists[k].begin(), lists[k].end());
  }
  return g;
}

TEST(SearchRoutes, OnEqualDistancesTheLowestIndexGoesFirst) {
  // 4 and 1 both lie 5 from the start 0, and both 5 from 2: 2 is reached
  // from 1, the lower of the two, whatever order the edges come in.
  const RouteGraph g = GraphOf(5, {{0, 4, 5}, {4, 2, 5}, {0, 1, 5}, {1, 2, 5}, {2, 3, 1}});
  const RouteSearch s = SearchRoutes(g, 0);
  EXPECT_EQ(s.predecessor[2], 1u);
  EXPECT_DOUBLE_EQ(s.distance[3], 11);
  EXPECT_EQ(s.predecessor[3], 2u);
  EXPECT_DOUBLE_EQ(s.step[3], 1);
  EXPECT_EQ(s.predecessor[0], kNoRouteNode);
}

TEST(RouteLength, LayerChangesAtAnchorsAddTheirSeparation) {
  // 0 and 1 are anchors (pads or vias); 2, 3 plain on layer 1, 4 plain on 32.
  std::vector<RouteNode> nodes = {{0, 0, 0, reinterpret_cast<const Tower*>(1), 0},
                                  {1, 0, 0, reinterpret_cast<const Tower*>(2), 0},
                                  {2, 0, 0, nullptr, 1},
                                  {3, 0, 0, nullptr, 1},
                                  {4, 0, 0, nullptr, 32}};
  // The start 0 - 2 - 1 (via) - 4 - ... and 1 - 3 (same layer as 2).
  const RouteGraph g = GraphOf(5, {{0, 2, 10}, {2, 1, 20}, {1, 4, 30}, {1, 3, 40}});
  const RouteSearch s = SearchRoutes(g, 0);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> asked;
  const auto separation = [&](std::uint32_t a, std::uint32_t b) {
    asked.emplace_back(a, b);
    return 1000.0;
  };
  EXPECT_DOUBLE_EQ(RouteLength(s, nodes, 4, separation), 60 + 1000);
  EXPECT_EQ(asked, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 32}}));
  EXPECT_DOUBLE_EQ(RouteLength(s, nodes, 3, separation), 70);  // no change of layer
  for (double bad : {-5.0, std::nan("")}) {
    EXPECT_DOUBLE_EQ(RouteLength(s, nodes, 4, [&](std::uint32_t, std::uint32_t) { return bad; }), 60);
  }
}

// ---- The search against the table of every pair -----------------------------------------------------

// The table form: n x n, -1 no edge, filled segment by segment and then end
// by end, each write over the last; Dijkstra by scanning for the smallest
// unvisited distance (lowest index on ties), a 0 entry no edge.
struct TableSearch {
  std::vector<double> distance;
  std::vector<std::uint32_t> predecessor;
};
TableSearch SearchTable(const RouteSegmentList& list, const std::vector<RouteNode>& nodes, std::uint32_t start) {
  const std::size_t n = nodes.size();
  std::vector<double> table(n * n, -1.0);
  for (std::size_t k = 0; k < n; ++k) table[k * n + k] = 0;
  const auto write = [&](std::uint32_t a, std::uint32_t b, double length) {
    table[a * n + b] = length;
    table[b * n + a] = length;
  };
  const auto anchorNode = [&](const Tower* anchor) {
    for (const RouteNode& node : nodes)
      if (node.anchor && TowerEntity(node.anchor) == TowerEntity(anchor)) return node.index;
    return kNoRouteNode;
  };
  for (const RouteSegment* s = list.first; s; s = s->next) write(s->startNode, s->endNode, RouteSegmentLength(*s));
  for (const RouteSegment* s = list.first; s; s = s->next) {
    if (s->startAnchor) {
      const RouteNode& a = nodes[anchorNode(s->startAnchor)];
      write(s->startNode, a.index, std::sqrt((s->x1 - a.x) * (s->x1 - a.x) + (s->y1 - a.y) * (s->y1 - a.y)));
    }
    if (s->endAnchor) {
      const RouteNode& a = nodes[anchorNode(s->endAnchor)];
      write(s->endNode, a.index, std::sqrt((s->x2 - a.x) * (s->x2 - a.x) + (s->y2 - a.y) * (s->y2 - a.y)));
    }
  }
  TableSearch t{std::vector<double>(n, kUnreachedDistance), std::vector<std::uint32_t>(n, kNoRouteNode)};
  std::vector<bool> visited(n, false);
  t.distance[start] = 0;
  for (std::size_t round = 0; round < n; ++round) {
    std::size_t u = n;
    for (std::size_t k = 0; k < n; ++k)
      if (!visited[k] && (u == n || t.distance[k] < t.distance[u])) u = k;
    for (std::size_t v = 0; v < n; ++v) {
      const double w = table[u * n + v];
      if (w == -1 || w == 0) continue;
      if (t.distance[u] + w < t.distance[v]) {
        t.distance[v] = t.distance[u] + w;
        t.predecessor[v] = static_cast<std::uint32_t>(u);
      }
    }
    visited[u] = true;
  }
  return t;
}

TEST_F(TraceSegments, TheSearchFindsWhatTheTableOfEveryPairFinds) {
  // Boards of short tracks on a coarse grid, so that ends meet, tracks run
  // twice between the same nodes and distances tie; a few ends anchored.
  std::uint64_t state = 12345;
  const auto next = [&](std::uint32_t below) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>((state >> 33) % below);
  };
  std::vector<Tower*> pads;
  for (int k = 0; k < 4; ++k) pads.push_back(Anchor());
  for (int board = 0; board < 40; ++board) {
    FreeRouteSegments(list);
    const int count = 5 + static_cast<int>(next(40));
    for (int k = 0; k < count; ++k) {
      const double x = next(6) * 10.0, y = next(6) * 10.0;
      const double dx = (next(3) - 1.0) * 10.0, dy = (next(3) - 1.0) * 10.0;
      RouteSegment* s = Add(x, y, x + dx, y + dy, 1 + next(2) * 31);
      if (next(4) == 0) s->startAnchor = DuplicateTower(pads[next(4)]);
      if (next(4) == 0) s->endAnchor = DuplicateTower(pads[next(4)]);
    }
    const std::vector<RouteNode> nodes = Nodes([&](const Tower* t) {
      for (std::size_t k = 0; k < pads.size(); ++k)
        if (TowerEntity(t) == TowerEntity(pads[k])) return pl3::Point{static_cast<std::int32_t>(k * 10), 5};
      return pl3::Point{0, 0};
    });
    const RouteGraph graph = BuildRouteGraph(list, nodes);
    for (std::uint32_t start = 0; start < nodes.size(); start += 3) {
      const RouteSearch ours = SearchRoutes(graph, start);
      const TableSearch table = SearchTable(list, nodes, start);
      EXPECT_EQ(ours.distance, table.distance) << "board " << board << " from " << start;
      EXPECT_EQ(ours.predecessor, table.predecessor) << "board " << board << " from " << start;
    }
  }
}

}  // namespace
