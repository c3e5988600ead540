// The rubber band: the lines that join a moving symbol's pins to the rest
// of their nets, by the window's settings and limits, and what the end of a
// move rebuilds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>

#include "draw/ghost_seams.h"
#include "edit/key_command_seams.h"
#include "edit/placing_seams.h"
#include "edit/ratsnest_seams.h"
#include "edit/window_data.h"
#include "objects/payload_access.h"
#include "pcb/ratsnest.h"
#include "platform/surface.h"
#include "tests/pcb/ratsnest_fixture.h"

namespace {

// A line as {x1, y1, x2, y2}, its lower end (by x, then y) first.
using Segment = std::array<std::int32_t, 4>;

// Each test follows the same path: AddSymbolMovingPoints registers a symbol's pins,
// UpdateMovingPoints takes up their present places, RefreshRatsnestLines makes the window's line
// list from them, and RemoveMovingPoints takes the pins off again. The tests read the result
// through Band.
class RubberBand : public ratstest::RatsnestTest {
 protected:
  void SetUp() override {
    RatsnestTest::SetUp();
    single = Definition({{0, 0}});
  }
  // The band's lines with each line's ends in order.
  std::vector<Segment> Band() const {
    std::vector<Segment> out;
    for (const RatsnestLine& l : BandLines()) {
      Segment s{l.a.x, l.a.y, l.b.x, l.b.y};
      // Which end a line calls `a` is no part of what is tested, so the ends are put in order:
      // (1000000, 0) to (0, 0) becomes {0, 0, 1000000, 0}. The comparison takes x first and y only
      // when x is equal, as for a vertical line.
      if (std::make_pair(s[2], s[3]) < std::make_pair(s[0], s[1])) s = {s[2], s[3], s[0], s[1]};
      out.push_back(s);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // Writes the new place straight into the symbol's Transform payload, as a drag step would. The
  // points must be updated before the refresh, or the lines would end at the old place. The
  // symbol's moving points must have been added beforehand.
  void MoveTo(Tower* symbol, std::int32_t x, std::int32_t y) {
    auto* t = reinterpret_cast<pl3::Transform*>(ChildPayloadOfAtLeast(symbol, Type_Transform, sizeof(pl3::Transform)));
    t->tx = x;
    t->ty = y;
    UpdateMovingPoints();
    RefreshRatsnestLines();
  }
  // A net 1 with fixed pads at (0, 0) and (2000000, 0) and a moving pin of
  // a symbol at (1000000, 0), taken off the display list as a move does.
  Tower* FixedPairAndMover() {
    Net(1, "SIG", 3);
    Place(single, 0, 0, {{1, 1}});
    Place(single, 2000000, 0, {{1, 2}});
    Tower* mover = Place(single, 1000000, 0, {{1, 3}}, false);
    AddSymbolMovingPoints(mover);
    UpdateMovingPoints();
    RefreshRatsnestLines();
    return mover;
  }
  // One pad at the definition's origin, so a placed pad sits exactly at its instance's
  // translation.
  Tower* single = nullptr;
};

// The pads lie in a row at 0, 1000000 and 2000000 with the moving pin in the middle, so both tree
// edges end at it. Multiple therefore shows two lines, and Single keeps one of them.
TEST_F(RubberBand, SingleGivesAMovingPinOneLineAndMultipleEveryTreeEdgeItIsIn) {
  struct Case {
    const char* name;
    std::uint32_t flags;
    std::size_t lines;
  } cases[] = {{"Single", 3, 1}, {"Multiple", 3 | kRatsMultipleLines, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window->RatsnestDisplay[kRatsFlags] = c.flags;
    FreeRatsnestState(window.get());
    Tower* mover = FixedPairAndMover();
    const std::vector<Segment> band = Band();
    ASSERT_EQ(band.size(), c.lines);
    for (const Segment& s : band) {
      EXPECT_TRUE(s[0] == 1000000 || s[2] == 1000000) << "every line ends at the moving pin";
    }
    // Balances the AddSymbolMovingPoints made in FixedPairAndMover, so nothing is still moving
    // when the next case begins.
    RemoveMovingPoints(mover);
  }
}

// The fixed pads are 300000 apart. At (100000, 0) the pin is 100000 from the first and about
// 316000 from the second, so it joins the first. At (10000, 500000) it is about 200000 from the
// second and 500000 from the first, so it joins the second. The tree's other edge joins the two
// fixed pads and is not drawn.
TEST_F(RubberBand, TheLinesFollowTheMovingSymbolAndFixedPairsGetNone) {
  window->RatsnestDisplay[kRatsFlags] = 3 | kRatsMultipleLines;
  Net(2, "GND", 3);
  Place(single, 0, 0, {{2, 1}});
  Place(single, 0, 300000, {{2, 2}});
  Tower* mover = Place(single, 5000000, 0, {{2, 3}}, false);
  AddSymbolMovingPoints(mover);
  MoveTo(mover, 100000, 0);
  EXPECT_EQ(Band(), (std::vector<Segment>{{0, 0, 100000, 0}}));
  MoveTo(mover, 10000, 500000);
  EXPECT_EQ(Band(), (std::vector<Segment>{{0, 300000, 10000, 500000}}));
}

// The two limits differ at equality: a net of 3 nodes is already left out at a node limit of 3,
// while the symbol limit has to be exceeded, as one moving symbol exceeds 0.
TEST_F(RubberBand, TheLimitsLeaveTheBandEmpty) {
  struct Case {
    const char* name;
    int setting;
    std::uint32_t value;
  } cases[] = {{"net node limit reached", kRatsNodeLimit, 3}, {"more symbols than the symbol limit", kRatsSymbolLimit, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t saved = window->RatsnestDisplay[c.setting];
    window->RatsnestDisplay[c.setting] = c.value;
    FreeRatsnestState(window.get());
    Tower* mover = FixedPairAndMover();
    EXPECT_TRUE(Band().empty());
    RemoveMovingPoints(mover);
    // Puts the setting back so that the next case is stopped by its own limit alone.
    window->RatsnestDisplay[c.setting] = saved;
  }
}

TEST_F(RubberBand, ASymbolOverThePinLimitShowsNoBandAndTheEndOfTheMoveRebuildsEveryNet) {
  window->RatsnestDisplay[kRatsPinLimit] = 1;
  Tower* a = Net(1, "A", 2);
  Tower* b = Net(2, "B", 2);
  Tower* other = Net(3, "C", 2);
  Place(single, 0, 0, {{1, 1}});
  Place(single, 0, 500000, {{2, 1}});
  Place(single, 900000, 0, {{3, 1}});
  Place(single, 900000, 500000, {{3, 2}});
  Tower* two = Definition({{0, 0}, {0, 500000}});
  // Two pins against a pin limit of 1. The symbol stays on the display list here, so the rebuild
  // at the end finds its pads without a Put.
  Tower* mover = Place(two, 300000, 0, {{1, 2}, {2, 2}});
  AddSymbolMovingPoints(mover);
  RefreshRatsnestLines();
  EXPECT_TRUE(Band().empty());
  EXPECT_TRUE(window->Ratsnest.state->moving.empty());
  // Collecting comes before removing, because the removal empties the moving points that the nets
  // are taken from. Here no points were recorded, so the end of the move falls back to rebuilding
  // every net.
  CollectMovingPointNets();
  RemoveMovingPoints(mover);
  UpdateChangedNetMembers(0);
  EXPECT_EQ(Lines(a).size(), 1u);
  EXPECT_EQ(Lines(b).size(), 1u);
  EXPECT_EQ(Lines(other).size(), 1u) << "a net the symbol does not touch is rebuilt too";
}

TEST_F(RubberBand, AtTheEndOfAMoveOnlyTheMovingNetsAreRebuilt) {
  Tower* net = Net(1, "SIG", 3);
  Tower* other = Net(2, "OTHER", 2);
  Place(single, 0, 0, {{1, 1}});
  Place(single, 2000000, 0, {{1, 2}});
  Place(single, 0, 900000, {{2, 1}});
  Place(single, 500000, 900000, {{2, 2}});
  Tower* mover = Place(single, 1000000, 0, {{1, 3}}, false);
  AddSymbolMovingPoints(mover);
  CollectMovingPointNets();
  RemoveMovingPoints(mover);
  EXPECT_TRUE(window->Ratsnest.state->moving.empty());
  EXPECT_TRUE(window->Ratsnest.state->nets.empty());
  EXPECT_EQ(window->Ratsnest.state->movingSymbols, 0u);
  // The symbol goes back on the display list before the rebuild, so that its pad counts again and
  // the three pads of net 1 give two lines.
  Put(mover);
  UpdateChangedNetMembers(0);
  EXPECT_EQ(Lines(net).size(), 2u);
  // No lines were built before the move, so a rebuild of every net would have given this one a
  // line between its two pads.
  EXPECT_TRUE(Lines(other).empty()) << "a net that did not move keeps what it had";
  EXPECT_EQ(window->RatsnestLines, nullptr);
}

TEST_F(RubberBand, UnbalancedMovingPointsWarnButNeverCountBelowZero) {
  Tower* mover = FixedPairAndMover();
  ASSERT_EQ(window->Ratsnest.state->nets.size(), 1u);
  // Sets both counters to zero while one moving point is still recorded, so that the next removal
  // would take them below zero; being unsigned, they would wrap to a huge count.
  window->Ratsnest.state->nets[0]->useCount = 0;
  window->Ratsnest.state->movingSymbols = 0;
  RemoveMovingPoints(mover);
  ASSERT_EQ(ratstest::g_messages.size(), 1u);
  EXPECT_EQ(ratstest::g_messages[0], "Pelmora3: Moving points below zero, please report this bug to Corvane");
  EXPECT_TRUE(window->Ratsnest.state->moving.empty());
  EXPECT_EQ(window->Ratsnest.state->movingSymbols, 0u);
  // The net's record is still in the list after this removal, whereas a balanced removal empties
  // the list.
  EXPECT_EQ(window->Ratsnest.state->nets[0]->useCount, 0u);
  RemoveMovingPoints(mover);
  EXPECT_EQ(ratstest::g_messages.size(), 1u) << "nothing left to remove";
}

TEST_F(RubberBand, TwoPinsOfOneNetShareTheNetsWorkRecord) {
  Net(1, "SIG", 4);
  Place(single, 0, 0, {{1, 1}});
  Place(single, 3300000, 0, {{1, 2}});
  Tower* two = Definition({{0, 0}, {1100000, 0}});
  Tower* mover = Place(two, 1000000, 0, {{1, 3}, {1, 4}}, false);
  AddSymbolMovingPoints(mover);
  ASSERT_EQ(window->Ratsnest.state->nets.size(), 1u);
  // A reference into the state's own record: it must not be used after RemoveMovingPoints, which
  // empties the list.
  const RatsNetWork& work = *window->Ratsnest.state->nets[0];
  EXPECT_EQ(work.points.size(), 4u);
  EXPECT_EQ(work.useCount, 2u);
  // Four points make 4 * 3 / 2 = 6 pairs, and a tree over them needs 4 - 1 = 3 joins. The use
  // count is 2 because two of the points are moving pins.
  EXPECT_EQ(work.edgeCount, 6u);
  EXPECT_EQ(work.joinsNeeded, 3);
  UpdateMovingPoints();
  RefreshRatsnestLines();
  // The pads lie at 0, 1000000, 2100000 and 3300000, the middle two moving. By length, the 1000000
  // edge serves the first moving pin and the 1100000 edge the second; the 1200000 edge adds
  // nothing, as its moving pin already has a line.
  EXPECT_EQ(Band().size(), 2u) << "each moving pin its first tree edge only";
  RemoveMovingPoints(mover);
  EXPECT_TRUE(window->Ratsnest.state->nets.empty());
}

// The ghost of a moving symbol carries a cross at each of its moving pins,
// where the band meets it: XOR, so the second drawing erases it; none at
// the pins of other symbols, and none when the crosses are not shown.
TEST_F(RubberBand, TheGhostDrawsACrossAtEachMovingPinOfItsOwnAndTheSecondDrawingErasesIt) {
  constexpr int kSize = 120;
  constexpr std::int32_t kZoom = 36576;  // 8 thou is 8 pixels
  window->Zoom = kZoom;
  window->ViewOriginX = 0;
  window->ViewOriginY = 0;
  UpdateViewGlobals();
  std::vector<std::uint32_t> pixels(kSize * kSize);
  // An uneven background, so that the comparison with `before` notices any pixel the second
  // drawing does not restore exactly.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i * 2654435761u) & 0xFFFFFF;
  const std::vector<std::uint32_t> before = pixels;
  pl3::PixelSurface surface{pixels.data(), kSize, kSize, kSize};
  HDC dc = pl3::CreateSurfaceDC(&surface, POINT{0, 0}, RECT{0, 0, kSize, kSize});
  // A pixel within one of (x, y) changed: the view mapping may round a point by one.
  const auto changed = [&](int x, int y) {
    // Looks at a 3 by 3 block without checking bounds, so the tested points must lie at least one
    // pixel inside the surface.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const std::size_t i = static_cast<std::size_t>(y + dy) * kSize + (x + dx);
        if (pixels[i] != before[i]) return true;
      }
    return false;
  };

  Net(1, "SIG", 3);
  Place(single, 30 * kZoom, 50 * kZoom, {{1, 1}});
  Tower* other = Place(single, 90 * kZoom, 50 * kZoom, {{1, 2}}, false);
  Tower* mover = Place(single, 60 * kZoom, 50 * kZoom, {{1, 3}}, false);
  AddSymbolMovingPoints(mover);
  UpdateMovingPoints();

  window->RatsnestDisplay[kRatsFlags] = 3;
  DrawInstanceRatsnestEnds(dc, mover, {0, 0});
  EXPECT_TRUE(changed(60, 50)) << "the cross's centre";
  EXPECT_TRUE(changed(56, 46)) << "one stroke";
  EXPECT_TRUE(changed(56, 54)) << "the other stroke";
  EXPECT_FALSE(changed(90, 50)) << "a symbol that is not moving";
  EXPECT_FALSE(changed(30, 50)) << "a fixed pad";
  DrawInstanceRatsnestEnds(dc, other, {0, 0});
  EXPECT_FALSE(changed(90, 50)) << "its pins are not moving";
  DrawInstanceRatsnestEnds(dc, mover, {0, 0});
  EXPECT_EQ(pixels, before) << "the second drawing erases the first";

  // The value 2 lacks the lowest bit, which shows the crosses. The pixels already equal `before`,
  // so any stroke drawn now would show.
  window->RatsnestDisplay[kRatsFlags] = 2;
  DrawInstanceRatsnestEnds(dc, mover, {0, 0});
  EXPECT_EQ(pixels, before) << "crosses are off";
  pl3::DeleteSurfaceDC(dc);
  RemoveMovingPoints(mover);
}

}  // namespace
