// Union and difference of polygons through the clipping adapter: results
// checked against areas worked out by hand, holes by their flags, the
// vertex limit and input the clipper must never see.
#include "geometry/polygon_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using pl3::ClipContour;
using pl3::ClipOperation;
using pl3::ClipPolygon;
using pl3::ClipResult;

// Corners run from (x, y) along +x first, then +y. The hole flag leaves their order alone, so
// winding and flag can be varied independently.
ClipContour Square(double x, double y, double side, bool hole = false) {
  return ClipContour{{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, hole};
}
// The same square drawn the other way round.
ClipContour SquareReversed(double x, double y, double side, bool hole = false) {
  // Starts at (x, y + side) and lists Square's corners backwards, which flips the sign of a
  // shoelace sum but not the shape.
  return ClipContour{{{x, y + side}, {x + side, y + side}, {x + side, y}, {x, y}}, hole};
}
ClipPolygon Of(std::initializer_list<ClipContour> contours) { return ClipPolygon{contours}; }

// Each flag adds 0 or 1.
int Holes(const ClipPolygon& p) {
  int n = 0;
  for (const ClipContour& c : p.contours) n += c.hole;
  return n;
}

TEST(PolygonClip, UnionOfOverlappingSquaresIsOneContourOfTheirJointArea) {
  // 1000 x 1000 squares overlapping by 400 x 300: 2,000,000 - 120,000.
  ClipPolygon result;
  ASSERT_EQ(pl3::ClipPolygons(ClipOperation::Union, Of({Square(0, 0, 1000)}), Of({Square(600, 700, 1000)}), &result),
            ClipResult::Done);
  ASSERT_EQ(result.contours.size(), 1u);
  EXPECT_FALSE(result.contours[0].hole);
  EXPECT_DOUBLE_EQ(pl3::PolygonArea(result), 2000000.0 - 400.0 * 300.0);
  // Each square loses the one corner inside the other and keeps three; the outlines cross at
  // (1000, 700) and (600, 1000), so 3 + 3 + 2 = 8.
  EXPECT_EQ(result.contours[0].points.size(), 8u);
}

TEST(PolygonClip, DifferenceInsidePunchesAHole) {
  ClipPolygon result;
  ASSERT_EQ(pl3::ClipPolygons(ClipOperation::Difference, Of({Square(0, 0, 1000)}), Of({Square(200, 300, 100)}),
                              &result),
            ClipResult::Done);
  ASSERT_EQ(result.contours.size(), 2u);
  EXPECT_EQ(Holes(result), 1);
  EXPECT_DOUBLE_EQ(pl3::PolygonArea(result), 1000000.0 - 10000.0);
  // ContourArea is positive for a hole too; PolygonArea is what subtracts it, giving 990,000.
  // Choosing by flag avoids relying on the order of the contours.
  for (const ClipContour& c : result.contours)
    EXPECT_DOUBLE_EQ(pl3::ContourArea(c), c.hole ? 10000.0 : 1000000.0);
}

TEST(PolygonClip, TheHoleFlagAndNotTheWindingSaysWhatIsFilled) {
  // A frame given as an outer square and a hole, drawn every way round.
  const ClipPolygon frames[] = {
      Of({Square(0, 0, 1000), SquareReversed(250, 250, 500, true)}),
      Of({SquareReversed(0, 0, 1000), Square(250, 250, 500, true)}),
      Of({Square(0, 0, 1000), Square(250, 250, 500, true)}),
      Of({SquareReversed(0, 0, 1000), SquareReversed(250, 250, 500, true)}),
  };
  for (const ClipPolygon& frame : frames) {
    ClipPolygon result;
    // A union with an empty polygon changes no area, so it shows how the frame itself is read.
    ASSERT_EQ(pl3::ClipPolygons(ClipOperation::Union, frame, ClipPolygon{}, &result), ClipResult::Done);
    EXPECT_DOUBLE_EQ(pl3::PolygonArea(result), 1000000.0 - 250000.0) << "frame " << (&frame - frames);
    EXPECT_EQ(Holes(result), 1);
    // Filling the hole again leaves one plain square.
    ASSERT_EQ(pl3::ClipPolygons(ClipOperation::Union, result, Of({Square(200, 200, 600)}), &result), ClipResult::Done);
    // The added square spans 200 to 800 and covers the hole from 250 to 750 on every side. The
    // call also passes result as both input and output.
    ASSERT_EQ(result.contours.size(), 1u);
    EXPECT_DOUBLE_EQ(pl3::PolygonArea(result), 1000000.0);
  }
}

TEST(PolygonClip, DisjointShapesStaySeparateAndADifferenceCanEmptyTheSubject) {
  ClipPolygon result;
  ASSERT_EQ(pl3::ClipPolygons(ClipOperation::Union, Of({Square(0, 0, 10)}), Of({Square(100, 0, 10)}), &result),
            ClipResult::Done);
  EXPECT_EQ(result.contours.size(), 2u);
  EXPECT_DOUBLE_EQ(pl3::PolygonArea(result), 200.0);
  // The square spans -5 to 195 in both axes and so covers both shapes. An empty outcome is still
  // Done, not an error.
  ASSERT_EQ(pl3::ClipPolygons(ClipOperation::Difference, result, Of({Square(-5, -5, 200)}), &result), ClipResult::Done);
  EXPECT_TRUE(result.contours.empty());
}

TEST(PolygonClip, VerticesReachTheClipperAsWholeWorldUnits) {
  // Board coordinates near the world's middle keep every unit.
  const double x = 380000000.7, y = 379999999.2;
  ClipPolygon result;
  ASSERT_EQ(pl3::ClipPolygons(ClipOperation::Union, Of({Square(x, y, 3)}), ClipPolygon{}, &result), ClipResult::Done);
  ASSERT_EQ(result.contours.size(), 1u);
  for (const pl3::ClipVertex& v : result.contours[0].points) {
    EXPECT_EQ(v.x, std::trunc(v.x));
    EXPECT_TRUE(v.x == 380000000.0 || v.x == 380000003.0) << v.x;
    EXPECT_TRUE(v.y == 379999999.0 || v.y == 380000002.0) << v.y;
  }
}

TEST(PolygonClip, AResultTooLargeIsRefusedAndTheOldOneKept) {
  // A 40-sided shape unions with a far square: 40 and 4 vertices.
  ClipContour many;
  for (int k = 0; k < 40; ++k) {
    const double a = k * 2 * 3.14159265358979 / 40;
    many.points.push_back({100000 * std::cos(a), 100000 * std::sin(a)});
  }
  // Far outside the circle of radius 100000, so the union keeps two separate contours of 40 and 4
  // vertices.
  ClipPolygon kept = Of({Square(500000, 0, 10)});
  // The limit applies to a single contour and is exclusive: 40 refuses the 40-sided one, while 41
  // below accepts it although both contours total 44. With kept as input and output, a refusal
  // must leave it untouched.
  EXPECT_EQ(pl3::ClipPolygons(ClipOperation::Union, kept, Of({many}), &kept, 40), ClipResult::TooManyVertices);
  ASSERT_EQ(kept.contours.size(), 1u);
  EXPECT_EQ(kept.contours[0].points.size(), 4u);
  EXPECT_EQ(pl3::ClipPolygons(ClipOperation::Union, kept, Of({many}), &kept, 41), ClipResult::Done);
  EXPECT_EQ(pl3::LargestContourSize(kept), 40u);
}

TEST(PolygonClip, ContoursTheClipperCannotTakeCountAsEmpty) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  ClipPolygon result;
  // The first three bad contours have enough vertices and fail on one coordinate: not a number,
  // infinite, or finite but far too large for whole units. The last has good coordinates but only
  // two points. None of them makes the call fail; the union is just the 10 x 10 square.
  ASSERT_EQ(pl3::ClipPolygons(ClipOperation::Union, Of({Square(0, 0, 10)}),
                              Of({ClipContour{{{0, 0}, {nan, 5}, {5, 5}}}, ClipContour{{{0, 0}, {inf, 5}, {5, 5}}},
                                  ClipContour{{{0, 0}, {1e300, 5}, {5, 5}}}, ClipContour{{{20, 20}, {30, 30}}}}),
                              &result),
            ClipResult::Done);
  ASSERT_EQ(result.contours.size(), 1u);
  EXPECT_DOUBLE_EQ(pl3::PolygonArea(result), 100.0);
}

}  // namespace
