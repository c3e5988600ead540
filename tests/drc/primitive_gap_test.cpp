/*
 * Checks the distance from edge to edge between pairs of board items. A table of named cases
 * builds each pair through the fixture, and one test measures it in both orders; half widths and
 * radii come off the distance between centre lines, and touching or overlapping items give 0.
 * NoGap is a separate answer for pairs that are not measured. The other tests cover a pair whose
 * answer depends on the order, polygon records handed over as raw bytes, and the gap between two
 * boxes.
 */
#include "drc/primitive_gap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "drc/object_gaps.h"
#include "tests/drc/drc_fixture.h"

namespace {

using namespace drctest;


class PrimitiveGap : public DrcTest {};

struct GapCase {
  const char* name;
  // The table exists before a test and its board do, so a row holds a function that builds the
  // items, not the items.
  std::function<std::pair<DisplayItem*, DisplayItem*>(DrcTest&)> make;
  std::uint32_t gap;
  // With false, only the order given is measured; all rows here set true, and the one-way keepout
  // pair has a test of its own.
  bool symmetric;  // the same gap with the two items swapped
};

// Friend-free access to the fixture's builders from the table.
struct Builder : DrcTest {
  using DrcTest::PutCircle;
  using DrcTest::PutPolygon;
  using DrcTest::PutRecord;
  using DrcTest::PutTrack;
  using DrcTest::PutVia;
};
Builder& B(DrcTest& t) { return static_cast<Builder&>(t); }

std::pair<DisplayItem*, DisplayItem*> Pair(DisplayItem* a, DisplayItem* b) { return {a, b}; }

// Both points are offsets from the arc's centre, not board positions.
const pl3::Point kQuarterStart{100000, 0}, kQuarterEnd{0, 100000};  // the sweep from +x to +y

const GapCase kCases[] = {
    {"tracks meeting end to end",
     [](DrcTest& t) {
       return Pair(B(t).PutTrack(1, M, M, 2 * M, M, 10000), B(t).PutTrack(1, 2 * M, M, 3 * M, M, 10000));
     },
     0, true},
    {"collinear tracks overlapping",
     [](DrcTest& t) {
       return Pair(B(t).PutTrack(1, M, M, 2 * M, M, 10), B(t).PutTrack(1, M + 500000, M, 3 * M, M, 10));
     },
     0, true},
    {"parallel tracks 10 apart with half widths 3 and 4",
     [](DrcTest& t) {
       // 10 between the centre lines, less 3 and 4, leaves 3.
       return Pair(B(t).PutTrack(1, M, M, 2 * M, M, 3), B(t).PutTrack(1, M, M + 10, 2 * M, M + 10, 4));
     },
     3, true},
    {"crossing tracks",
     [](DrcTest& t) {
       return Pair(B(t).PutTrack(1, M, M, 2 * M, 2 * M, 1), B(t).PutTrack(1, M, 2 * M, 2 * M, M, 1));
     },
     0, true},
    {"track and circle apart",
     [](DrcTest& t) {
       return Pair(B(t).PutTrack(1, M, M, 2 * M, M, 1000), B(t).PutCircle(1, M + 500000, M + 100000, 5000));
     },
     94000, true},
    {"circles apart",
     [](DrcTest& t) { return Pair(B(t).PutCircle(1, M, M, 1000), B(t).PutCircle(1, M + 10000, M, 2000)); },
     7000, true},
    {"circles overlapping",
     [](DrcTest& t) { return Pair(B(t).PutCircle(1, M, M, 8000), B(t).PutCircle(1, M + 10000, M, 8000)); },
     0, true},
    {"via land to track",
     [](DrcTest& t) {
       // The land's 20,000 counts, not the 10,000: 50,000 - 20,000 - 1,000 = 29,000.
       return Pair(B(t).PutVia(M, M, 10000, 20000),
                   B(t).PutTrack(1, M + 50000, M - 100000, M + 50000, M + 100000, 1000));
     },
     29000, true},
    {"plated hole (its first size) to circle",
     [](DrcTest& t) {
       // 100,000 - 15,000 - 5,000 = 80,000; the larger size, 30,000, plays no part.
       return Pair(B(t).PutRecord(Type_Hole, Hole(M, M, 15000, 30000, kHolePlated)),
                   B(t).PutCircle(1, M + 100000, M, 5000));
     },
     80000, true},
    {"rectangle to track beside it",
     [](DrcTest& t) {
       return Pair(B(t).PutRecord(Type_Rectangle, Rectangle(1, M, M, M + 200000, M + 100000)),
                   B(t).PutTrack(1, M + 250000, M, M + 250000, M + 100000, 2000));
     },
     48000, true},
    {"circle inside a rectangle",
     [](DrcTest& t) {
       // Inside counts as contact: the circle's edge is 49,000 from the nearest side, yet the gap
       // is 0.
       return Pair(B(t).PutRecord(Type_Rectangle, Rectangle(1, M, M, M + 200000, M + 100000)),
                   B(t).PutCircle(1, M + 100000, M + 50000, 1000));
     },
     0, true},
    {"rectangles apart",
     [](DrcTest& t) {
       return Pair(B(t).PutRecord(Type_Rectangle, Rectangle(1, M, M, M + 200000, M + 100000)),
                   B(t).PutRecord(Type_Rectangle, Rectangle(1, M + 300000, M, M + 400000, M + 100000)));
     },
     100000, true},
    {"polygon to track below it",
     [](DrcTest& t) {
       return Pair(B(t).PutPolygon(Type_Polygon, 1, {{M, M}, {M + 200000, M}, {M + 100000, M + 200000}}),
                   B(t).PutTrack(1, M, M - 100000, M + 200000, M - 100000, 1000));
     },
     99000, true},
    {"polygon to circle",
     [](DrcTest& t) {
       return Pair(B(t).PutPolygon(Type_Polygon, 1, {{M, M}, {M + 200000, M}, {M + 100000, M + 200000}}),
                   B(t).PutCircle(1, M + 100000, M - 50000, 10000));
     },
     40000, true},
    {"polygons sharing an edge",
     [](DrcTest& t) {
       return Pair(B(t).PutPolygon(Type_Polygon, 1, {{M, M}, {M + 200000, M}, {M + 100000, M + 200000}}),
                   B(t).PutPolygon(Type_Polygon, 1, {{M, M}, {M + 200000, M}, {M + 100000, M - 200000}}));
     },
     0, true},
    {"polygon to rectangle",
     [](DrcTest& t) {
       // The polygon's corner at (M + 200,000, M) lies level with the rectangle's nearest corner,
       // 100,000 away.
       return Pair(B(t).PutPolygon(Type_Polygon, 1, {{M, M}, {M + 200000, M}, {M + 100000, M + 200000}}),
                   B(t).PutRecord(Type_Rectangle, Rectangle(1, M + 300000, M, M + 400000, M + 100000)));
     },
     100000, true},
    {"arc to a track off its sweep's middle",
     [](DrcTest& t) {
       // The track's near end is at (105,000, 10,000) from the centre, 105,475 away; less the
       // radius and both half widths, 3,475 is left.
       return Pair(B(t).PutRecord(Type_Arc, Arc(1, M, M, 100000, 1000, kQuarterStart, kQuarterEnd)),
                   B(t).PutTrack(1, M + 105000, M + 10000, M + 105000, M + 20000, 1000));
     },
     3475, true},
    {"track crossing the arc's circle outside its sweep",
     [](DrcTest& t) {
       // The track cuts the full circle but not the arc. Its end at (-50,000, -50,000) is 158,113
       // from either end of the arc, less 2,000 for the half widths.
       return Pair(B(t).PutRecord(Type_Arc, Arc(1, M, M, 100000, 1000, kQuarterStart, kQuarterEnd)),
                   B(t).PutTrack(1, M - 150000, M - 50000, M - 50000, M - 50000, 1000));
     },
     156113, true},
    {"concentric arcs whose sweeps overlap",
     [](DrcTest& t) {
       return Pair(B(t).PutRecord(Type_Arc, Arc(1, M, M, 100000, 1000, kQuarterStart, kQuarterEnd)),
                   B(t).PutRecord(Type_Arc, Arc(1, M, M, 150000, 2000, {150000, 0}, {0, 150000})));
     },
     47000, true},
    {"arc to a circle in its sweep",
     [](DrcTest& t) {
       // The circle's centre is 200,000 from the arc's, by 120,000 and 160,000; taking off
       // 100,000, 1,000 and 10,000 leaves 89,000.
       return Pair(B(t).PutRecord(Type_Arc, Arc(1, M, M, 100000, 1000, kQuarterStart, kQuarterEnd)),
                   B(t).PutCircle(1, M + 120000, M + 160000, 10000));
     },
     89000, true},
    {"track to a plane is not measured",
     [](DrcTest& t) {
       return Pair(B(t).PutTrack(1, M, M, 2 * M, M, 1000),
                   B(t).PutPolygon(Type_Plane, 1, {{M, M}, {2 * M, M}, {M, 2 * M}}));
     },
     NoGap, true},
    {"polygon to a plane cut-out is measured",
     [](DrcTest& t) {
       return Pair(B(t).PutPolygon(Type_Polygon, 1, {{M, M}, {M + 200000, M}, {M + 100000, M + 200000}}),
                   B(t).PutPolygon(Type_PlaneCutout, 1, {{M, M - 50000}, {M + 200000, M - 50000}, {M, M - 200000}}));
     },
     50000, true},
};

TEST_F(PrimitiveGap, GapsByKind) {
  // All rows add to the same board, so each pair must be measured by itself whatever else lies
  // there.
  for (const GapCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto [a, b] = c.make(*this);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetPrimitiveGap(a, b), c.gap);
    if (c.symmetric) {
      EXPECT_EQ(GetPrimitiveGap(b, a), c.gap);
    }
  }
}

TEST_F(PrimitiveGap, AKeepoutMeasuresATrackThatATrackDoesNotMeasure) {
  DisplayItem* track = PutTrack(1, M, M - 100000, 2 * M, M - 100000, 1000);
  DisplayItem* keepout = PutPolygon(Type_PolygonViaKeepout, 1, {{M, M}, {2 * M, M}, {M, 2 * M}});
  // The first item decides how the pair is measured: from the keepout it is 100,000 less the
  // track's half width of 1,000.
  EXPECT_EQ(GetPrimitiveGap(track, keepout), NoGap);
  EXPECT_EQ(GetPrimitiveGap(keepout, track), 99000u);
}

TEST(ObjectGaps, PolygonsOfTwoPointsAndUnknownRecordsAreNotMeasured) {
  const auto two = Polygon(1, {{0, 0}, {100, 0}});
  const auto three = Polygon(1, {{0, 0}, {100, 0}, {50, 100}});
  // The records point into the byte vectors, which must outlive them.
  const PolygonRecord a{reinterpret_cast<const pl3::PolygonLayout*>(two.data()), std::uint32_t(two.size())};
  const PolygonRecord b{reinterpret_cast<const pl3::PolygonLayout*>(three.data()), std::uint32_t(three.size())};
  // Two points enclose no area, so the pair has no gap to give, while a polygon against itself
  // overlaps and gives 0.
  EXPECT_EQ(PolygonToPolygonDistance(a, b), NoGap);
  EXPECT_EQ(PolygonToPolygonDistance(b, b), 0u);
  const std::uint8_t text[128] = {};
  EXPECT_EQ(PolygonToEntityGap(b, text, sizeof text, 5), NoGap);
}

TEST(ObjectGaps, PolygonTrianglesNamingMissingPointsAreSkipped) {
  auto bytes = Polygon(1, {{0, 0}, {100, 0}, {50, 100}, {0, 100}});
  auto* p = reinterpret_cast<pl3::PolygonLayout*>(bytes.data());
  // Each triangle has three point indices, so 3 * 1 + 2 is the last of the second one.
  pl3::PolygonTriangles(p)[3 * 1 + 2] = 200;  // the second triangle names point 200 of 4
  const PolygonRecord record{p, std::uint32_t(bytes.size())};
  EXPECT_EQ(PointInPolygon(record, 60, 20), 1);  // inside the first triangle
  EXPECT_EQ(PointInPolygon(record, 2, 90), 0);   // only the damaged triangle covers it
}

TEST(ObjectGaps, BoxAxisGapTakesTheSmallerSeparation) {
  EXPECT_EQ(BoxAxisGap({0, 0, 10, 10}, {10, 0, 20, 10}), 0u);   // sharing an edge
  EXPECT_EQ(BoxAxisGap({0, 0, 10, 10}, {0, 20, 10, 30}), 10u);  // apart in y only
  // x is 20 apart and y 5; the answer is neither the 20 nor the diagonal.
  EXPECT_EQ(BoxAxisGap({0, 0, 10, 10}, {30, 15, 40, 25}), 5u);  // apart in both: the smaller
  EXPECT_EQ(BoxAxisGap({30, 15, 40, 25}, {0, 0, 10, 10}), 5u);
}

}  // namespace
