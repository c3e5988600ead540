#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "drc/drc_bins.h"
#include "output/contour_state.h"
#include "output/copper_groups.h"
#include "tests/drc/drc_fixture.h"
#include "tests/support/session_end_at_tick.h"

namespace {

using namespace drctest;

// The area of the 20-gon the copper outlines use for a round of radius r.
double RoundArea(double r) { return 10 * r * r * std::sin(18 * 3.14159265358979323846 / 180); }

std::vector<const CopperGroup*> GroupsOf(const CopperGroup* list) {
  std::vector<const CopperGroup*> out;
  for (; list; list = list->next) out.push_back(list);
  return out;
}

class CopperGroups : public DrcTest {
 protected:
  void TearDown() override {
    FreeCopperGroupList(groups);
    FreeDRCBins();
    DrcTest::TearDown();
  }
  std::vector<const CopperGroup*> Build(int layer) {
    FreeDRCBins();
    BuildDRCBins(List(), &window->layerTable);
    box = pl3::kEmptyBox;
    FreeCopperGroupList(groups);
    groups = BuildCopperGroups(layer, &box);
    return GroupsOf(groups);
  }
  CopperGroup* groups = nullptr;
  pl3::Box box = pl3::kEmptyBox;
};

TEST_F(CopperGroups, TouchingTracksMergeAndASeparatePadStandsAlone) {
  const std::int32_t w = 100000, L = 2 * M;
  PutTrack(1, M, M, M + L, M, w);
  PutTrack(1, M + L, M, M + 2 * L, M, w);  // touches the first at its end
  PutCircle(1, M + 2 * L + 10 * w, M, 3 * w);
  const auto g = Build(1);
  ASSERT_EQ(g.size(), 2u);
  // One group is the stadium of both tracks, the other the pad's round.
  const double stadium = 2.0 * w * (2 * L) + RoundArea(w);
  const double pad = RoundArea(3 * w);
  const double a0 = pl3::PolygonArea(g[0]->copper), a1 = pl3::PolygonArea(g[1]->copper);
  const double big = std::max(a0, a1), small = std::min(a0, a1);
  EXPECT_NEAR(big, stadium, stadium * 1e-4);
  EXPECT_NEAR(small, pad, pad * 1e-3);
  for (const CopperGroup* group : g) {
    EXPECT_TRUE(group->isolationPath.contours.empty());
    ASSERT_EQ(group->copper.contours.size(), 1u);
  }
  // The box takes in every vertex: the stadium's round ends and the pad.
  EXPECT_EQ(box.xmin, M - w);
  EXPECT_EQ(box.xmax, M + 2 * L + 13 * w);
  EXPECT_EQ(box.ymin, M - 3 * w);
  EXPECT_EQ(box.ymax, M + 3 * w);
}

TEST_F(CopperGroups, AViaJoinsTracksByItsCopperRadius) {
  struct Case {
    std::int32_t land;  // the via's copper radius
    std::size_t groups;
  } cases[] = {{300000, 1}, {40000, 3}};
  for (const Case& c : cases) {
    // Two tracks 400,000 apart end to end, the via midway.
    const std::int32_t w = 50000;
    PutTrack(1, M, M, 2 * M, M, w);
    PutTrack(1, 2 * M + 400000, M, 3 * M, M, w);
    PutVia(2 * M + 200000, M, 20000, c.land);
    const auto g = Build(1);
    ASSERT_EQ(g.size(), c.groups) << c.land;
    // Joined, the land's round bridges the tracks: one outline.
    if (c.groups == 1) {
      EXPECT_EQ(g[0]->copper.contours.size(), 1u);
    }
    // Start over with an empty list for the next case.
    FreeCopperGroupList(groups);
    groups = nullptr;
    FreeDRCBins();
    FreeDisplayList(List());
    window->Display = NewDisplayList();
  }
}

TEST_F(CopperGroups, ArcsAndTextOnCopperAreInNoGroup) {
  const std::int32_t w = 100000;
  PutTrack(1, M, M, 3 * M, M, w);
  // An arc over the track's end and one alone.
  PutRecord(Type_Arc, Arc(1, 3 * M, M, 500000, w, {500000, 0}, {0, 500000}));
  PutRecord(Type_Arc, Arc(1, 8 * M, 8 * M, 500000, w, {500000, 0}, {0, 500000}));
  const auto g = Build(1);
  ASSERT_EQ(g.size(), 1u);
  const double track = 2.0 * w * (2 * M) + RoundArea(w);
  EXPECT_NEAR(pl3::PolygonArea(g[0]->copper), track, track * 1e-4);
}

TEST_F(CopperGroups, SidesAreSeparateAndTheListIsNewestFirst) {
  PutTrack(1, M, M, 2 * M, M, 50000);
  PutTrack(1, M, 3 * M, 2 * M, 3 * M, 50000);
  PutTrack(32, M, 5 * M, 2 * M, 5 * M, 50000);
  const auto top = Build(1);
  ASSERT_EQ(top.size(), 2u);
  for (const CopperGroup* g : top) EXPECT_LT(g->box.ymax, 4 * M);
  // The first member met makes the oldest group, at the end of the list.
  const DisplayItem* first = DRCBins.layers[1]->first->item;
  EXPECT_EQ(top.back()->box.ymin, first->box.ymin);
  const auto bottom = Build(32);
  ASSERT_EQ(bottom.size(), 1u);
  EXPECT_GT(bottom[0]->box.ymin, 4 * M);
}

TEST_F(CopperGroups, AllCopperKindsAddTheirOutline) {
  const std::int32_t w = 100000;
  PutTrack(1, M, M, 2 * M, M, w);
  PutRecord(Type_Rectangle, Rectangle(1, 2 * M, M - 300000, 2 * M + 600000, M + 300000));
  PutPolygon(Type_Polygon, 1, {{2 * M + 600000, M}, {3 * M, M - 200000}, {3 * M, M + 200000}});
  const auto g = Build(1);
  ASSERT_EQ(g.size(), 1u);
  // Track, rectangle and triangle overlap only where they meet.
  const double track = 2.0 * w * M + RoundArea(w);
  const double rectangle = 600000.0 * 600000.0;
  const double triangle = 0.5 * 400000.0 * 400000.0;
  const double area = pl3::PolygonArea(g[0]->copper);
  EXPECT_GT(area, rectangle + triangle + track * 0.9);
  EXPECT_LT(area, rectangle + triangle + track);
}

// Shapes that add nothing, or their exact outline, whatever their input.
TEST(AddCopperShape, DegenerateAndDamagedItems) {
  ClipPolygon polygon;

  LineItem track{};
  track.head.kind = Type_Track;
  track.record.x1 = track.record.x2 = 5000;
  track.record.y1 = 1000;
  track.record.y2 = 900000;
  track.record.width = 0;  // zero width: nothing
  EXPECT_EQ(AddCopperShape(&track.head, &polygon), pl3::ClipResult::Done);
  EXPECT_TRUE(polygon.contours.empty());

  HoleItem via{};
  via.head.kind = Type_Via;
  via.record.hole.centreX = via.record.hole.centreY = 7000;
  via.record.hole.size1 = 3000;
  via.record.hole.size2 = 0;  // no copper
  EXPECT_EQ(AddCopperShape(&via.head, &polygon), pl3::ClipResult::Done);
  EXPECT_TRUE(polygon.contours.empty());

  // A polygon whose count passes its record: nothing is read beyond it.
  struct {
    PolygonItem item;
    pl3::PolygonLayout layout;
    pl3::Point points[3];
  } damaged{};
  damaged.item.head.kind = Type_Polygon;
  damaged.item.recordSize = sizeof(pl3::PolygonLayout) + 3 * sizeof(pl3::Point);
  damaged.layout.count = 200;
  EXPECT_EQ(AddCopperShape(&damaged.item.head, &polygon), pl3::ClipResult::Done);
  EXPECT_TRUE(polygon.contours.empty());
  damaged.layout.count = 3;
  damaged.points[0] = {0, 0};
  damaged.points[1] = {1000, 0};
  damaged.points[2] = {0, 1000};
  EXPECT_EQ(AddCopperShape(&damaged.item.head, &polygon), pl3::ClipResult::Done);
  EXPECT_NEAR(pl3::PolygonArea(polygon), 500000.0, 1);

  // Near the top of the coordinate range the values are taken as unsigned.
  ClipPolygon high;
  CircleItem circle{};
  circle.head.kind = Type_Circle;
  circle.record.centreX = static_cast<std::int32_t>(0xFFFF0000u);
  circle.record.centreY = 100000;
  circle.record.size = 20000;
  ASSERT_EQ(AddCopperShape(&circle.head, &high), pl3::ClipResult::Done);
  ASSERT_EQ(high.contours.size(), 1u);
  EXPECT_NEAR(pl3::PolygonArea(high), RoundArea(20000), RoundArea(20000) * 1e-3);
  for (const pl3::ClipVertex& v : high.contours[0].points) EXPECT_GT(v.x, 4294000000.0);

  // Kinds that are not copper outlines add nothing.
  DisplayItem arc{};
  arc.kind = Type_Arc;
  EXPECT_EQ(AddCopperShape(&arc, &high), pl3::ClipResult::Done);
  EXPECT_EQ(high.contours.size(), 1u);
}

TEST(AddCopperShape, ACircleIsTwentyVerticesAtEighteenDegreeSteps) {
  CircleItem circle{};
  circle.head.kind = Type_Circle;
  circle.record.centreX = 1000000;
  circle.record.centreY = 2000000;
  circle.record.size = 100000;
  ClipPolygon polygon;
  ASSERT_EQ(AddCopperShape(&circle.head, &polygon), pl3::ClipResult::Done);
  ASSERT_EQ(polygon.contours.size(), 1u);
  const auto& points = polygon.contours[0].points;
  ASSERT_EQ(points.size(), 20u);
  bool east = false, north = false;
  for (const pl3::ClipVertex& v : points) {
    EXPECT_NEAR(std::hypot(v.x - 1000000, v.y - 2000000), 100000, 1.5);
    east = east || (v.x == 1100000 && v.y == 2000000);
    north = north || (std::fabs(v.x - 1000000) <= 1 && v.y == 2100000);
  }
  EXPECT_TRUE(east);
  EXPECT_TRUE(north);
}

class BuildContourTest : public DrcTest {
 protected:
  void TearDown() override {
    FreeContourGroups(&state);
    DrcTest::TearDown();
  }
  std::vector<const DrillNode*> Drills(std::size_t group) {
    std::vector<const DrillNode*> out;
    for (const DrillNode* n = state.drillGroups[group]; n; n = n->next) out.push_back(n);
    return out;
  }
  ContourState state;
};

TEST_F(BuildContourTest, DrillGroupsBySizeInFirstMetOrderEachWithADrillTool) {
  // A long bottom track makes the board large, so the holes share one cell.
  PutTrack(32, 0, 0, 100 * M, 100 * M, 50000);
  PutVia(M, M, 10000, 30000);         // radius 10000, first met
  PutRecord(Type_Hole, Hole(M + 100000, M, 20000, 20000, kHolePlated));
  PutRecord(Type_Hole, Hole(M + 200000, M, 10000, 10000, kHolePlated));
  state.source = List();
  ASSERT_TRUE(BuildContour(&state));
  ASSERT_EQ(state.drillGroupCount, 2u);
  ASSERT_EQ(state.drillGroups.size(), 2u);
  ASSERT_EQ(state.drillTools.size(), 2u);
  // The via counts once, though the list also holds its drill.
  const auto small = Drills(0), large = Drills(1);
  ASSERT_EQ(small.size(), 2u);
  ASSERT_EQ(large.size(), 1u);
  for (const DrillNode* n : small) EXPECT_EQ(n->radius, 10000u);
  EXPECT_EQ(large[0]->radius, 20000u);
  EXPECT_EQ(large[0]->x, M + 100000);
  EXPECT_EQ(large[0]->box.xmin, M + 80000);
  EXPECT_EQ(large[0]->box.ymax, M + 20000);
  EXPECT_EQ(small[0]->index, 0u);
  EXPECT_EQ(small[1]->index, 1u);

  struct Expected {
    double diameter;
    std::uint32_t unit;
  } tools[] = {{20000.0 / 1440000, pl3::Unit_Millimetre}, {40000.0 / 1440000, pl3::Unit_Millimetre}};
  for (std::size_t i = 0; i < 2; ++i) {
    const MillingTool& t = state.drillTools[i];
    EXPECT_EQ(t.kind, MillingTool_Drill);
    EXPECT_DOUBLE_EQ(t.diameter.value, tools[i].diameter);
    EXPECT_EQ(t.diameter.unit, tools[i].unit);
    EXPECT_EQ(t.angle, 0.0);
    EXPECT_EQ(t.plungeRate.value, 100.0);
    EXPECT_EQ(t.plungeRate.unit, pl3::Unit_Millimetre);
  }
}

TEST_F(BuildContourTest, ToolDefaultsBoxAndBothSides) {
  state.isolationBit.kind = MillingTool_EndMill;  // reset by the build
  state.safeZ = {1, pl3::Unit_Inch};
  PutTrack(1, M, M, 2 * M, M, 50000);
  PutTrack(32, M, 3 * M, 4 * M, 3 * M, 50000);
  PutVia(6 * M, M, 10000, 30000);
  state.source = List();
  ASSERT_TRUE(BuildContour(&state));
  EXPECT_EQ(state.isolationBit.kind, MillingTool_VBit);
  EXPECT_EQ(state.isolationBit.diameter.value, 3.0);
  EXPECT_EQ(state.isolationBit.diameter.unit, pl3::Unit_Millimetre);
  EXPECT_EQ(state.isolationBit.angle, 60.0);
  EXPECT_EQ(state.isolationBit.feedRate.value, 100.0);
  EXPECT_EQ(state.isolationBit.plungeRate.value, 50.0);
  EXPECT_EQ(state.safeZ.value, 10.0);
  EXPECT_EQ(state.safeZ.unit, pl3::Unit_Millimetre);
  EXPECT_EQ(state.safeFeedRate.value, 1000.0);
  EXPECT_EQ(state.drillDepth.value, 5.0);
  // Top: the track and the via's land; bottom: the track and the via's land.
  EXPECT_EQ(GroupsOf(state.topGroups).size(), 2u);
  EXPECT_EQ(GroupsOf(state.bottomGroups).size(), 2u);
  EXPECT_EQ(state.drillGroupCount, 1u);
  // The box takes in the display list and every group's vertices.
  EXPECT_LE(static_cast<std::uint32_t>(state.boardBox.xmin), static_cast<std::uint32_t>(M - 50000));
  EXPECT_GE(state.boardBox.xmax, 6 * M + 30000);
  EXPECT_GE(state.boardBox.ymax, 3 * M + 50000);
  // A second build starts afresh.
  ASSERT_TRUE(BuildContour(&state));
  EXPECT_EQ(state.drillGroupCount, 1u);
  EXPECT_EQ(GroupsOf(state.topGroups).size(), 2u);
}

TEST_F(BuildContourTest, AnEmptyBoardGivesNothing) {
  state.source = List();
  ASSERT_TRUE(BuildContour(&state));
  EXPECT_EQ(state.topGroups, nullptr);
  EXPECT_EQ(state.bottomGroups, nullptr);
  EXPECT_EQ(state.drillGroupCount, 0u);
  EXPECT_EQ(state.boardBox.xmin, pl3::kEmptyBox.xmin);
  EXPECT_EQ(state.boardBox.xmax, pl3::kEmptyBox.xmax);
}

// The session's end (SIGTERM) heard at the hundredth member the flood
// enters: the walk spreads no further (the handler is not reached again
// over the many touching tracks after it), nothing is merged, and the build
// holds no groups at all.
TEST_F(BuildContourTest, TheSessionsEndStopsTheFloodWhereItIsAndDropsTheBuild) {
  // A mesh of 40 rows of 40 tracks, each row touching the next: the walk
  // has other ways on from every member it went through, 1,600 members in
  // all, more than a handler's ticks past the hundredth.
  constexpr int kSide = 40;
  const std::int32_t step = 200000, rise = 40000;
  for (int row = 0; row < kSide; ++row)
    for (int k = 0; k < kSide; ++k) PutTrack(1, M + k * step, M + row * rise, M + (k + 1) * step, M + row * rise, 50000);
  PutTrack(32, M, 3 * M, 4 * M, 3 * M, 50000);
  state.source = List();
  {
    pl3test::SessionEndAtTick end(100);  // the hundredth member's tick hears it
    EXPECT_FALSE(BuildContour(&state));
    ASSERT_TRUE(pl3::SessionEndRequested());
    EXPECT_EQ(end.calls, 1) << "the flood went on after the session's end";
  }
  EXPECT_EQ(state.topGroups, nullptr);
  EXPECT_EQ(state.bottomGroups, nullptr);
  // Without the session's end the same board is one group a side.
  ASSERT_TRUE(BuildContour(&state));
  EXPECT_EQ(GroupsOf(state.topGroups).size(), 1u);
  EXPECT_EQ(GroupsOf(state.bottomGroups).size(), 1u);
}

TEST(WorldToLengthValue, FewerDecimalsWinMillimetresOnATie) {
  struct Case {
    double world;
    double value;
    std::uint32_t unit;
  } cases[] = {
      {1152000, 0.8, pl3::Unit_Millimetre},
      {1143000, 0.79375, pl3::Unit_Millimetre},  // 0.03125 inch: five decimals each
      {36576000, 1.0, pl3::Unit_Inch},           // 25.4 mm has one
      {0, 0.0, pl3::Unit_Millimetre},
      {3657600, 0.1, pl3::Unit_Inch},            // 2.54 mm has two
      {1440000 * 3, 3.0, pl3::Unit_Millimetre},  // 0.11811 inch
  };
  for (const Case& c : cases) {
    pl3::LengthValue v{-1, 99};
    WorldToLengthValue(c.world, &v);
    EXPECT_DOUBLE_EQ(v.value, c.value) << c.world;
    EXPECT_EQ(v.unit, c.unit) << c.world;
  }
}

}  // namespace
