// The stored ratsnest: the spanning tree each net's lines form, what a
// rebuild of all nets or of the changed nets writes and leaves, the
// hidden bits, and the pre-routes of a placed symbol.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "drc/net_connectivity.h"
#include "edit/ratsnest_seams.h"
#include "edit/window_data.h"
#include "objects/payload_access.h"
#include "pcb/ratsnest.h"
#include "pcb/ratsnest_work.h"
#include "tests/pcb/ratsnest_fixture.h"
#include "tests/geometry/raster_fixture.h"
#include "geometry/view_mapping.h"
#include "edit/picking_tool_seams.h"

namespace {

using ratstest::Pin;
using NodePairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

class StoredRatsnest : public ratstest::RatsnestTest {
 protected:
  void SetUp() override {
    RatsnestTest::SetUp();
    single = Definition({{0, 0}});
  }
  // One single-pad symbol per point; pad k is node k + 1 of net `id`.
  Tower* NetOfPads(std::uint32_t id, const std::vector<pl3::Point>& at, std::uint32_t flags = kNetRatsnestShown) {
    Tower* net = Net(id, ("N" + std::to_string(id)).c_str(), static_cast<std::uint32_t>(at.size()), flags);
    for (std::size_t k = 0; k < at.size(); ++k) Place(single, at[k].x, at[k].y, {{id, static_cast<std::uint32_t>(k + 1)}});
    return net;
  }
  Tower* single = nullptr;
};

struct TreeCase {
  const char* name;
  std::vector<pl3::Point> pads;          // node k + 1 at pads[k]
  std::vector<std::uint32_t> groups;     // the Sub Net list, empty for none
  NodePairs lines;
};

TEST_F(StoredRatsnest, EachNetGetsTheSpanningTreeOfThePadsCopperHasNotJoined) {
  const TreeCase cases[] = {
      {"three in a row: 1-2 and 2-3, never 1-3", {{0, 0}, {100000, 0}, {300000, 0}}, {}, {{1, 2}, {2, 3}}},
      {"the same row given in another order", {{300000, 0}, {0, 0}, {100000, 0}}, {}, {{1, 3}, {2, 3}}},
      {"one pad", {{0, 0}}, {}, {}},
      {"two pads apart", {{0, 0}, {50000, 0}}, {}, {{1, 2}}},
      {"two pads one group", {{0, 0}, {50000, 0}}, {0, 1, 1}, {}},
      {"every pad in one group", {{0, 0}, {100000, 0}, {300000, 0}}, {0, 1, 1, 1}, {}},
      {"1 and 3 joined: the nearest pad to either", {{0, 0}, {300000, 0}, {100000, 0}}, {0, 1, 2, 1}, {{2, 3}}},
      {"a group named by a parent chain", {{0, 0}, {300000, 0}, {100000, 0}, {400000, 0}}, {0, 1, 1, 2, 4},
       {{2, 4}}},
      {"a square: three sides, never the diagonal", {{0, 0}, {100000, 0}, {100000, 100000}, {0, 100001}}, {},
       {{1, 2}, {2, 3}, {3, 4}}},
      {"coordinates above 2^31 count as unsigned", {{-2, 0}, {1, 0}, {-1, 0}}, {}, {{1, 2}, {1, 3}}},
  };
  // One net per case, each its own row of the board.
  std::vector<Tower*> nets;
  std::uint32_t id = 0;
  for (const TreeCase& c : cases) {
    ++id;
    std::vector<pl3::Point> pads = c.pads;
    for (pl3::Point& p : pads) p.y += static_cast<std::int32_t>(id) * 1000000;
    nets.push_back(NetOfPads(id, pads));
    if (!c.groups.empty()) Groups(nets.back(), c.groups);
  }
  RebuildNetMembers();
  for (std::size_t k = 0; k < nets.size(); ++k) EXPECT_EQ(Pairs(Lines(nets[k])), cases[k].lines) << cases[k].name;
}

// A net past the all-pairs size, some of its pads joined by copper: its
// lines are those of the all-pairs tree (scattered pads: no two pairs
// equally long), end A the lower node.
TEST_F(StoredRatsnest, ALargeNetGetsTheTreeOfAllPairs) {
  const std::uint32_t n = 3 * kAllPairsMostPoints;
  std::vector<pl3::Point> pads;
  std::uint64_t state = 5;
  const auto below = [&](std::uint32_t range) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::int32_t>((state >> 33) % range);
  };
  for (std::uint32_t k = 0; k < n; ++k) pads.push_back({1000000 + below(90000000), 1000000 + below(90000000)});
  // Nodes 2 to 10 are joined to node 1 by copper.
  std::vector<std::uint32_t> groups(n + 1);
  for (std::uint32_t k = 0; k <= n; ++k) groups[k] = k >= 2 && k <= 10 ? 1 : k;
  Tower* net = NetOfPads(1, pads);
  Groups(net, groups);
  RebuildNetMembers();
  // The all-pairs walk over the same points, as a small net makes it.
  struct Point {
    std::uint32_t label;
    std::int32_t x, y;
  };
  std::vector<Point> points;
  for (std::uint32_t k = 0; k < n; ++k) points.push_back({groups[k + 1], pads[k].x, pads[k].y});
  std::vector<RatsEdge> edges;
  MakeSortedPairs(points.data(), n, &edges);
  NodePairs expected;
  WalkPairs(points.data(), n, edges, static_cast<std::int32_t>(n - 1 - 9),
            [&](std::uint32_t i, std::uint32_t j) { expected.emplace_back(i + 1, j + 1); });
  std::sort(expected.begin(), expected.end());
  const std::vector<RatsNestInfo> lines = Lines(net);
  EXPECT_EQ(lines.size(), n - 1 - 9);
  EXPECT_EQ(Pairs(lines), expected);
  for (const RatsNestInfo& line : lines) EXPECT_LT(line.a.node, line.b.node);
}

TEST_F(StoredRatsnest, ALineRecordHoldsBothEndsWithZeroFlagsAndPadding) {
  Tower* top = Definition({{0, 0}}, true);
  Tower* net = Net(4, "CLK", 2);
  Place(top, 1000000, 2000000, {{4, 1}});
  Place(single, 1500000, 2000000, {{4, 2}});
  RebuildNetMembers();
  Tower* lines = GetChildTower(net, Type_RatsNestInfo);
  ASSERT_TRUE(lines && FindNextEntity(lines));
  const Entity* e = TowerEntity(lines);
  ASSERT_GE(e->payloadSize, 40u);  // the store keeps payloads in 16-byte steps
  RatsNestInfo line;
  std::memcpy(&line, EntityPayload(e), sizeof line);
  EXPECT_FALSE(FindNextEntity(lines));
  ReleaseTower(&lines);
  const RatsNestEnd& surface = line.a.node == 1 ? line.a : line.b;
  const RatsNestEnd& through = line.a.node == 1 ? line.b : line.a;
  EXPECT_EQ(surface.x, 1000000);
  EXPECT_EQ(surface.y, 2000000);
  EXPECT_EQ(surface.side, 1);
  EXPECT_EQ(through.x, 1500000);
  EXPECT_EQ(through.side, 4);
  EXPECT_EQ(through.node, 2u);
  for (const RatsNestEnd* end : {&line.a, &line.b}) {
    EXPECT_EQ(end->flags, 0u);
    EXPECT_EQ(end->reserved[0] | end->reserved[1] | end->reserved[2], 0);
  }
}

TEST_F(StoredRatsnest, ARebuildReplacesOldLinesOfEveryNetAndWritesThemVisible) {
  Tower* net = NetOfPads(1, {{0, 0}, {100000, 0}});
  Tower* padless = Net(2, "SPARE", 2);
  RatsNestInfo stale{};
  stale.a = {5, 5, kRatsEndHidden, 4, {}, 1};
  stale.b = {9, 9, kRatsEndHidden, 4, {}, 2};
  AddLine(net, stale);
  AddLine(padless, stale);
  RebuildNetMembers();
  ASSERT_EQ(Lines(net).size(), 1u);
  EXPECT_EQ(Lines(net)[0].a.flags, 0u) << "a rebuilt line is visible";
  EXPECT_NE(Lines(net)[0].a.x, 5);
  EXPECT_TRUE(Lines(padless).empty()) << "a net without pads keeps no line";
}

TEST_F(StoredRatsnest, ADesignWithoutANetlistIsLeftAlone) {
  Place(single, 0, 0, {{1, 1}});
  RebuildNetMembers();
  Tower* group = OpenChildTower(design, Type_NetHierGroup);
  EXPECT_EQ(group, nullptr);
  ReleaseTower(&group);
}

TEST_F(StoredRatsnest, ADamagedSubNetListIsReadAsMissing) {
  Tower* net = NetOfPads(1, {{0, 0}, {100000, 0}, {300000, 0}});
  // The count says 9 nodes, the payload holds 3.
  const std::uint32_t cut[] = {9, 0, 1, 1};
  Own(InsertEntity(net, sizeof cut, Type_SubNetList, cut));
  RebuildNetMembers();
  EXPECT_EQ(Pairs(Lines(net)), (NodePairs{{1, 2}, {2, 3}}));
}

TEST_F(StoredRatsnest, HideAllAndShowAllSetAndClearBothFlagWords) {
  Tower* a = NetOfPads(1, {{0, 0}, {100000, 0}});
  Tower* b = NetOfPads(2, {{0, 500000}, {100000, 500000}, {300000, 500000}});
  RebuildNetMembers();
  HideAllRatsnests();
  for (const Tower* net : {a, b}) {
    for (const RatsNestInfo& l : Lines(net)) {
      EXPECT_EQ(l.a.flags, kRatsEndHidden);
      EXPECT_EQ(l.b.flags, kRatsEndHidden);
    }
  }
  ShowAllRatsnests();
  for (const Tower* net : {a, b}) {
    for (const RatsNestInfo& l : Lines(net)) EXPECT_EQ(l.a.flags | l.b.flags, 0u);
  }
}

TEST_F(StoredRatsnest, ShowNetRatsnestSetsOrClearsTheShownBitAndUnhidesTheLines) {
  Tower* net = NetOfPads(3, {{0, 0}, {100000, 0}}, 0);
  RebuildNetMembers();
  HideAllRatsnests();
  ShowNetRatsnest(3, 1);
  EXPECT_EQ(ReadU32(ChildPayloadOfAtLeast(net, Type_NetInfo, 8), 4) & kNetRatsnestShown, kNetRatsnestShown);
  EXPECT_EQ(Lines(net)[0].a.flags, 0u);
  ShowNetRatsnest(3, 0);
  EXPECT_EQ(ReadU32(ChildPayloadOfAtLeast(net, Type_NetInfo, 8), 4) & kNetRatsnestShown, 0u);
}

// Hide and Show Ratsnest By Symbol, clicked on a symbol: every line with one
// of its pins goes or comes, whichever end the pin is at, and a line of
// another net between nodes of the same numbers as its pins stays.
TEST_F(StoredRatsnest, BySymbolHidesAndShowsTheLinesOfItsPinsAtEitherEnd) {
  window->Zoom = 1000;  // world units per pixel
  geomtest::Plane plane(200, 120);
  UpdateViewGlobals();
  Tower* pair = Definition({{-40'000, 0}, {40'000, 0}});
  Tower* one = Net(1, "N1", 2);
  Tower* two = Net(2, "N2", 3);
  Place(single, 30'000, 30'000, {{1, 1}});               // A
  Place(pair, 110'000, 30'000, {{1, 2}, {2, 1}});        // S: pads at x 70,000 and 150,000
  Place(single, 150'000, 90'000, {{2, 2}});              // C, nearest S's second pad
  Place(single, 30'000, 90'000, {{2, 3}});               // D
  RebuildNetMembers();
  ASSERT_EQ(Pairs(Lines(one)), (NodePairs{{1, 2}}));
  ASSERT_EQ(Pairs(Lines(two)), (NodePairs{{1, 2}, {2, 3}}));
  // A and S are at the two ends of net 1's line, so one of them is at end B.
  // "net: low-high" of each hidden line.
  auto hidden = [&] {
    std::vector<std::string> out;
    for (const Tower* net : {one, two})
      for (const RatsNestInfo& l : Lines(net))
        if (l.a.flags & kRatsEndHidden)
          out.push_back(std::string(net == one ? "1" : "2") + ": " + std::to_string(std::min(l.a.node, l.b.node)) +
                        "-" + std::to_string(std::max(l.a.node, l.b.node)));
    std::sort(out.begin(), out.end());
    return out;
  };
  struct Case {
    const char* symbol;
    pl3::Point at;
    std::vector<std::string> hidden;
  } cases[] = {
      {"A", {30'000, 30'000}, {"1: 1-2"}},
      {"S", {70'000, 30'000}, {"1: 1-2", "2: 1-2"}},
      {"D", {30'000, 90'000}, {"2: 2-3"}},
  };
  for (const Case& c : cases) {
    std::int32_t x = c.at.x, y = c.at.y;
    pl3::WorldToView(x, y);
    window->MousePixel = {x, y};
    ShowHideRatsnestBySymbol(nullptr, nullptr, 0);
    EXPECT_EQ(hidden(), c.hidden) << c.symbol;
    ShowHideRatsnestBySymbol(nullptr, nullptr, 1);
    EXPECT_TRUE(hidden().empty()) << c.symbol;
  }
  pl3::g_raster.view = nullptr;
}

// ---- Changed nets --------------------------------------------------------------------------------------

TEST_F(StoredRatsnest, OnlyTheChangedNetsAreRebuiltAndOthersKeepTheirRecords) {
  Tower* moved = NetOfPads(1, {{0, 0}, {100000, 0}});
  Tower* other = NetOfPads(4, {{0, 500000}, {100000, 500000}});
  Tower* twoPins = Definition({{0, 0}, {0, 50000}});
  Tower* symbol = Place(twoPins, 700000, 0, {{1, 3}, {3, 1}});
  Net(3, "N3", 1);  // named after the placing: its pad carries no net name
  RatsNestInfo marker{};
  marker.a = {7, 7, kRatsEndHidden, 4, {}, 1};
  marker.b = {8, 8, 0, 4, {}, 2};
  AddLine(other, marker);
  MarkSymbolNetsChanged(symbol);
  ASSERT_EQ(window->Ratsnest.state->changed.size(), 2u);
  EXPECT_EQ(window->Ratsnest.state->changed[0].netId, 1u);
  EXPECT_EQ(window->Ratsnest.state->changed[1].netId, 3u);
  MarkSymbolNetsChanged(symbol);
  EXPECT_EQ(window->Ratsnest.state->changed.size(), 2u) << "no net twice";
  pl3::Box visible{};
  UpdateChangedNetMembersInto(&visible);
  EXPECT_EQ(Lines(moved).size(), 2u);
  ASSERT_EQ(Lines(other).size(), 1u);
  EXPECT_EQ(Lines(other)[0].a.x, 7) << "a net not changed is not touched";
  EXPECT_TRUE(window->Ratsnest.state->changed.empty());
}

// The area a line is drawn over at 1,000 units a pixel: its ends' box grown
// by the largest cross (11 thou) and two pixels.
pl3::Box LineArea(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  constexpr std::int32_t kReach = 402336 + 2 * 1000;
  return {std::min(x1, x2) - kReach, std::min(y1, y2) - kReach, std::max(x1, x2) + kReach, std::max(y1, y2) + kReach};
}
std::string Text(const pl3::Box& b) {
  return std::to_string(b.xmin) + " " + std::to_string(b.ymin) + " " + std::to_string(b.xmax) + " " + std::to_string(b.ymax);
}
pl3::Box United(pl3::Box a, const pl3::Box& b) {
  return {std::min(a.xmin, b.xmin), std::min(a.ymin, b.ymin), std::max(a.xmax, b.xmax), std::max(a.ymax, b.ymax)};
}

TEST_F(StoredRatsnest, ARebuildWidensTheRedrawAreaByTheLinesItTookAwayAndTheLinesItMade) {
  window->Zoom = 1000;
  Net(1, "N1", 2);
  Net(2, "N2", 2);
  Place(single, 1000000, 1000000, {{1, 1}});
  Tower* moved = Place(single, 2000000, 1000000, {{1, 2}});
  Place(single, 5000000, 6000000, {{2, 1}});
  Tower* second = Place(single, 6000000, 6000000, {{2, 2}});
  RebuildNetMembers();
  const auto move = [&](Tower* symbol, std::int32_t x, std::int32_t y) {
    RemoveFromDisplayList(window->Display, symbol);
    pl3::Transform t = pl3::kIdentityTransform;
    t.tx = x;
    t.ty = y;
    std::memcpy(ChildPayloadOfAtLeast(symbol, Type_Transform, sizeof t), &t, sizeof t);
    Put(symbol);
  };
  // The second pad of N1 goes down and left: its old line reaches further right than the new one.
  move(moved, 1500000, 3000000);
  MarkSymbolNetsChanged(moved);
  pl3::Box area{1, 1, 0, 0};
  UpdateChangedNetMembers(&area);
  EXPECT_EQ(Text(area), Text(United(LineArea(1000000, 1000000, 2000000, 1000000), LineArea(1000000, 1000000, 1500000, 3000000))))
      << "the old line and the new one, not the lines of N2";

  // Nothing changed: the area is left as it was.
  pl3::Box given{10, 20, 30, 40};
  UpdateChangedNetMembers(&given);
  EXPECT_EQ(Text(given), "10 20 30 40");

  // A full rebuild takes in every net's old and new lines, added to what the box held.
  move(second, 6000000, 9000000);
  RatsnestOf(window.get())->fullRebuild = 1;
  UpdateChangedNetMembers(&given);
  EXPECT_EQ(Text(given), Text(United(United({10, 20, 30, 40}, LineArea(1000000, 1000000, 1500000, 3000000)),
                                       LineArea(5000000, 6000000, 6000000, 9000000))));
}

TEST_F(StoredRatsnest, TheFullRebuildFlagRebuildsEveryNetOnce) {
  Tower* a = NetOfPads(1, {{0, 0}, {100000, 0}});
  Tower* b = NetOfPads(2, {{0, 500000}, {100000, 500000}});
  RatsnestOf(window.get())->fullRebuild = 1;
  UpdateChangedNetMembers(0);
  EXPECT_EQ(Lines(a).size(), 1u);
  EXPECT_EQ(Lines(b).size(), 1u);
  EXPECT_EQ(window->Ratsnest.state->fullRebuild, 0u);
}

TEST_F(StoredRatsnest, TheVisibleAreaIsTheViewInWorldUnits) {
  window->Zoom = 1000;
  window->ViewOriginX = 40;
  window->ViewOriginY = 30;
  pl3::Box visible{};
  UpdateChangedNetMembersInto(&visible);
  EXPECT_EQ(visible.xmin, 40000);
  EXPECT_EQ(visible.ymin, 30000);
  EXPECT_EQ(visible.xmax, 40000) << "no client window: an empty width";
}

// ---- Pre-routes ---------------------------------------------------------------------------------------------

TEST_F(StoredRatsnest, APreRouteJoinsTwoPinsOfTheSameSymbolThatAConnectionNames) {
  Tower* net = Net(1, "VCC", 3);
  Tower* three = Definition({{0, 0}, {100000, 0}, {200000, 0}});
  Tower* other = Place(single, 900000, 0, {{1, 3}});
  Tower* symbol = Place(three, 0, 0, {{1, 1}, {1, 2}, {0, 0}});
  const std::uint32_t ownPins[2] = {1, 2}, toOther[2] = {2, 3};
  Add(net, kTypeNetConnection, ownPins);
  Add(net, kTypeNetConnection, toOther);
  AddPreRoutes(design, symbol);
  AddPreRoutes(design, other);
  Tower* routes = GetChildTower(symbol, Type_PreRoute);
  ASSERT_TRUE(routes && FindNextEntity(routes));
  const Entity* e = TowerEntity(routes);
  ASSERT_EQ(e->payloadSize, 64u);
  const std::uint8_t* p = EntityPayload(e);
  const std::int32_t ends[4] = {ReadI32(p, 48), ReadI32(p, 52), ReadI32(p, 56), ReadI32(p, 60)};
  EXPECT_TRUE((ends[0] == 0 && ends[2] == 100000) || (ends[0] == 100000 && ends[2] == 0));
  EXPECT_FALSE(FindNextEntity(routes)) << "a connection to another symbol adds nothing";
  ReleaseTower(&routes);
  Tower* none = OpenChildTower(other, Type_PreRoute);
  EXPECT_EQ(none, nullptr);
  ReleaseTower(&none);
}

}  // namespace
