/*
 * Puts items on a fixture board's display list, builds the index of cells per layer from that
 * list, and checks the index by walking its chains directly. Control runs the same way in most
 * cases: items go on the list first, then the build reads them, then the test follows layer to
 * cell to member and back to the item. The index is one global, so it is cleared before each build
 * and freed after each test. The last two tests need no index and check only the box arithmetic.
 */
#include "drc/drc_bins.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/drc/drc_fixture.h"

namespace {

using namespace drctest;


class DrcBins : public DrcTest {
 protected:
  void TearDown() override {
    // Members hold bare pointers to display items, so the index goes before the base fixture takes
    // its own state down.
    FreeDRCBins();
    DrcTest::TearDown();
  }
  void Build() {
    ClearDRCBins();
    BuildDRCBins(List(), &window->layerTable);
  }
  // Every member of the item, by layer.
  std::vector<DRCMember*> MembersOf(const DisplayItem* item) {
    // A linear walk over layers 1 to 32, so the result is in layer order and an item binned on
    // several layers appears once for each of its members.
    std::vector<DRCMember*> out;
    for (int layer = 1; layer <= 32; ++layer)
      for (DRCCell* c = DRCBins.layers[layer]; c; c = c->next)
        for (DRCMember* m = c->first; m; m = m->next)
          if (m->item == item) out.push_back(m);
    return out;
  }
  int CellCount(int layer) {
    int n = 0;
    for (DRCCell* c = DRCBins.layers[layer]; c; c = c->next) ++n;
    return n;
  }
};

TEST_F(DrcBins, AThroughViaIsOneMemberPerLayerInUseJoinedInOneRing) {
  // The fixture's board uses copper layers 1, 2 and 32.
  DisplayItem* via = PutVia(M, M, 10000, 20000);
  Build();
  const auto members = MembersOf(via);
  ASSERT_EQ(members.size(), 3u);
  std::set<int> layers;
  for (DRCMember* m : members) layers.insert(m->layer);
  EXPECT_EQ(layers, (std::set<int>{1, 2, 32}));
  // Following the ring from any member visits all three and comes back.
  DRCMember* m = members[0];
  std::set<DRCMember*> seen;
  // Three steps ending at the start would also fit a member that points to itself, so the set of
  // three distinct members is needed to prove the full ring.
  for (int step = 0; step < 3; ++step, m = m->ring) {
    ASSERT_NE(m, nullptr);
    seen.insert(m);
  }
  EXPECT_EQ(m, members[0]);
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(DrcBins, LayerRangesByKind) {
  DisplayItem* unplated = PutRecord(Type_Hole, Hole(M, 2 * M, 10000, 10000, 0));
  DisplayItem* track = PutTrack(32, M, M, 2 * M, M, 1000);
  DisplayItem* inner = PutTrack(1, 3 * M, M, 4 * M, M, 1000);
  // Flags are set before Build, which reads them. This one overrides the track's own layer 1, and
  // the member lands on layer 2 instead.
  inner->flags |= kItemAllInnerLayers;
  DisplayItem* silk = PutTrack(Layer_TopSilkscreen, M, 3 * M, 2 * M, 3 * M, 1000);
  DisplayItem* outline = PutRecord(Type_BoardOutlineLine, Track(1, 0, 0, 5 * M, 0, 100));
  // An ordinary layer 1 track apart from its flag, so the flag alone keeps it out of the bins.
  DisplayItem* legacy = PutTrack(1, M, 4 * M, 2 * M, 4 * M, 1000);
  legacy->flags |= kItemPl2SymbolPart;
  Build();

  const auto holeMembers = MembersOf(unplated);
  ASSERT_EQ(holeMembers.size(), 3u);  // every copper layer in use, but no ring
  for (DRCMember* m : holeMembers) EXPECT_EQ(m->ring, nullptr);
  const auto trackMembers = MembersOf(track);
  ASSERT_EQ(trackMembers.size(), 1u);
  EXPECT_EQ(trackMembers[0]->layer, 32);
  const auto innerMembers = MembersOf(inner);  // layers 2 to c - 1: c is 3 here
  ASSERT_EQ(innerMembers.size(), 1u);
  EXPECT_EQ(innerMembers[0]->layer, 2);
  EXPECT_TRUE(MembersOf(silk).empty());
  EXPECT_EQ(MembersOf(outline).size(), 3u);  // layers 1 to 32, those in use
  EXPECT_TRUE(MembersOf(legacy).empty());
}

TEST_F(DrcBins, CellsStayBelowANinetiethOfTheBoardAndCoverTheirMembers) {
  // A 100 x 100 grid of small pads over the board: neighbours share cells,
  // and no cell grows past 1/90 of the board's area.
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j) PutCircle(1, M + i * 100000, M + j * 100000, 20000);
  Build();
  const double limit = DRCBins.cellAreaLimit;
  EXPECT_GT(limit, 0.0);
  int cells = 0;
  std::uint32_t members = 0;
  for (DRCCell* c = DRCBins.layers[1]; c; c = c->next) {
    ++cells;
    // Each side becomes a double before the product: a cell 1000000 units square has an area of
    // 1e12, beyond 32 bits.
    const double area = double(c->box.xmax - c->box.xmin) * double(c->box.ymax - c->box.ymin);
    EXPECT_LT(area, limit);
    for (DRCMember* m = c->first; m; m = m->next) {
      ++members;
      EXPECT_LE(c->box.xmin, m->item->box.xmin);
      EXPECT_GE(c->box.xmax, m->item->box.xmax);
    }
  }
  // One member per pad: none is lost or filed twice when cells are shared.
  EXPECT_EQ(members, 10000u);
  EXPECT_EQ(CountDRCMembers(1), 10000u);
  EXPECT_GT(cells, 90);     // the limit splits the board
  EXPECT_LT(cells, 2000);   // and neighbours share cells
}

TEST_F(DrcBins, FindReturnsTheMemberAndFreeEmptiesTheIndex) {
  DisplayItem* a = PutTrack(1, M, M, 2 * M, M, 1000);
  DisplayItem* b = PutCircle(32, 3 * M, 3 * M, 5000);
  DisplayItem* absent = PutTrack(Layer_TopSilkscreen, M, M, 2 * M, M, 1000);
  Build();
  ASSERT_NE(FindInDRCBins(a), nullptr);
  EXPECT_EQ(FindInDRCBins(a)->item, a);
  ASSERT_NE(FindInDRCBins(b), nullptr);
  EXPECT_EQ(FindInDRCBins(b)->layer, 32);
  EXPECT_EQ(FindInDRCBins(absent), nullptr);

  // The two marks sit on different fields and different layers, 1 and 32, so one call must reset
  // both fields across the layers.
  FindInDRCBins(a)->visited = 1;
  FindInDRCBins(b)->secondFlag = 1;
  ClearDRCVisitedMarks();
  EXPECT_EQ(FindInDRCBins(a)->visited, 0);
  EXPECT_EQ(FindInDRCBins(b)->secondFlag, 0);

  // TearDown frees the index again, so freeing an already empty one has to work.
  FreeDRCBins();
  for (DRCCell* head : DRCBins.layers) EXPECT_EQ(head, nullptr);
  EXPECT_EQ(FindInDRCBins(a), nullptr);
}

TEST_F(DrcBins, AnEmptyListGivesNoCellsAndALimitOfZero) {
  Build();
  EXPECT_EQ(DRCBins.cellAreaLimit, 0.0);
  EXPECT_EQ(CellCount(1), 0);
  const DRCCell cell{{0, 0, 10, 10}, nullptr, nullptr};
  // The second box lies inside the cell, so the joined area stays 10 x 10 = 100: not below 0, but
  // below 101. Widening to 20 x 10 gives 200, which is over the limit.
  EXPECT_EQ(CellMayGrow(cell, {0, 0, 1, 1}, 0.0), 0);  // so every item would start its own cell
  EXPECT_EQ(CellMayGrow(cell, {0, 0, 1, 1}, 101.0), 1);
  EXPECT_EQ(CellMayGrow(cell, {0, 0, 20, 10}, 101.0), 0);
}

TEST_F(DrcBins, CutoutBinsHoldOnlyTheCutouts) {
  DisplayItem* cutout = PutPolygon(Type_PlaneCutout, 1, {{M, M}, {2 * M, M}, {M, 2 * M}});
  // Same layer and overlapping the cutout, so a count of 1 shows that the item's kind decides, not
  // its place.
  PutTrack(1, M, M, 2 * M, M, 1000);
  ClearDRCBins();
  BuildPlaneCutoutBins(List(), &window->layerTable);
  EXPECT_EQ(CountDRCMembers(1), 1u);
  EXPECT_EQ(MembersOf(cutout).size(), 1u);
}

TEST(DrcBoxes, OverlapWithMarginGrowsBothBoxes) {
  struct Case {
    pl3::Box a, b;
    std::int32_t margin;
    int overlap;
  } cases[] = {
      {{0, 0, 10, 10}, {10, 0, 20, 10}, 0, 1},     // sharing an edge
      {{0, 0, 10, 10}, {11, 0, 20, 10}, 0, 0},
      {{100, 100, 110, 110}, {129, 100, 140, 110}, 10, 1},  // 19 apart: within twice the margin
      {{100, 100, 110, 110}, {131, 100, 140, 110}, 10, 0},  // 21 apart
      {{100, 100, 110, 110}, {100, 131, 110, 140}, 10, 0},
      {{0, 0, 10, 10}, {0x7FFFFF00, 0, 0x7FFFFFFF, 10}, 36576, 0},  // no wrap at the far end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BoxesOverlapWithMargin(c.a, c.b, c.margin), c.overlap);
    // The answer must not depend on which box comes first.
    EXPECT_EQ(BoxesOverlapWithMargin(c.b, c.a, c.margin), c.overlap);
  }
}

TEST(DrcBoxes, ViolationMidpointHalvesTheRunningSum) {
  DisplayItem a{}, b{}, c{};
  a.box = {0, 0, 100, 100};      // centre 50, 50
  b.box = {100, 100, 300, 300};  // centre 200, 200
  c.box = {400, 0, 400, 0};      // centre 400, 0
  const DisplayItem* one[] = {&a};
  const DisplayItem* two[] = {&a, &b};
  const DisplayItem* three[] = {&a, &b, &c};
  EXPECT_EQ(ViolationMidpoint(one, 1).x, 50);
  EXPECT_EQ(ViolationMidpoint(two, 2).x, 125);
  EXPECT_EQ(ViolationMidpoint(two, 2).y, 125);
  // The order of the items matters: each step averages the result so far with the next centre, so
  // the last item weighs half. A plain mean of 50, 200 and 400 would give 216.
  EXPECT_EQ(ViolationMidpoint(three, 3).x, 262);  // (125 + 400) / 2, truncated
  EXPECT_EQ(ViolationMidpoint(three, 3).y, 62);
}

}  // namespace
