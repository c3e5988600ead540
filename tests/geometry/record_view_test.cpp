/*
 * Checks how geometry records (lines, arcs, rectangles, polygons, circles, holes) are changed in
 * place by a Transform, first in world units and then on the way to view pixels. A fake size
 * resolver stands in for the real one and logs its calls in g_calls, so a test can check both the
 * resulting number and which size was asked for. The fixture installs the resolver before each
 * test and removes it afterwards. View tests also set the plane's view and g_raster.viewFactor,
 * which must agree on the zoom before a conversion runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/box_margins.h"
#include "geometry/graphic_layouts.h"
#include "geometry/record_view.h"
#include "geometry/transform.h"
#include "geometry/view_mapping.h"
#include "tests/geometry/raster_fixture.h"

namespace {

using pl3::Box;
using pl3::Transform;

// Maps (x, y) to (100 - y, 200 + x), so (10, 20) becomes (80, 210). The expected values below are
// written in that form.
constexpr Transform kQuarterTurnMoved = {0, pl3::kFixedOne, -pl3::kFixedOne, 0, 100, 200};

// One logged size request. A zero second asks for an item's first size, a nonzero one for its
// second.
struct ResolverCall {
  std::uint16_t type;
  std::uint32_t index;
  std::uint32_t second;
};
std::vector<ResolverCall> g_calls;

// Sizes of the fake size table: first values 101 * (index + 1), second 51 * (index + 1).
std::int32_t FakeRealSize(std::uint16_t type, std::uint32_t index, std::uint32_t second) {
  g_calls.push_back({type, index, second});
  return static_cast<std::int32_t>((second ? 51 : 101) * (index + 1));
}

class RecordView : public testing::Test {
 protected:
  // The log is global, so it is cleared here; otherwise the call counts and positions checked
  // below would include earlier tests.
  void SetUp() override {
    g_calls.clear();
    pl3::SetRealSizeResolver(&FakeRealSize);
  }
  // The resolver is global too, and without this it would stay installed for whatever test runs
  // next.
  void TearDown() override { pl3::SetRealSizeResolver(nullptr); }
};

TEST_F(RecordView, LineEndsTurnedAndMoved) {
  pl3::TrackLayout line{};
  line.x1 = 10;
  line.y1 = 20;
  line.x2 = 30;
  line.y2 = 40;
  line.width = 7;
  pl3::TransformLine(&line, &kQuarterTurnMoved);
  EXPECT_EQ(line.x1, 100 - 20);
  EXPECT_EQ(line.y1, 200 + 10);
  EXPECT_EQ(line.x2, 100 - 40);
  EXPECT_EQ(line.y2, 200 + 30);
  EXPECT_EQ(line.width, 7);

  // Unsigned takes -2 as 0xFFFFFFFE; the signed entry as -2.
  const Transform half = {0x800000, 0, 0, 0x800000, 0, 0};
  pl3::TrackLayout neg{};
  neg.x1 = -2;
  neg.y2 = -6;
  pl3::TrackLayout negSigned = neg;
  pl3::TransformLine(&neg, &half);
  pl3::TransformLineSigned(&negSigned, &half);
  EXPECT_EQ(neg.x1, 0x7FFFFFFF);
  EXPECT_EQ(negSigned.x1, -1);
  EXPECT_EQ(negSigned.y2, -3);
}

// Start and end are offsets from the centre, so they turn without the translation: start (5, 0)
// becomes (0, 5) and end (0, -5) becomes (5, 0). The centre is a position and also takes the 100
// and 200.
TEST_F(RecordView, ArcVectorsByTheLinearPartCentreAsAPoint) {
  pl3::ArcLayout arc{};
  arc.startX = 5;
  arc.endY = -5;
  arc.centreX = 1000;
  arc.centreY = 2000;
  pl3::TransformArc(&arc, &kQuarterTurnMoved);
  EXPECT_EQ(arc.startX, 0);
  EXPECT_EQ(arc.startY, 5);
  EXPECT_EQ(arc.endX, 5);
  EXPECT_EQ(arc.endY, 0);
  EXPECT_EQ(arc.centreX, 100 - 2000);
  EXPECT_EQ(arc.centreY, 200 + 1000);
}

TEST_F(RecordView, RectangleAndPolygonPoints) {
  pl3::RectangleLayout rect{};
  for (int i = 0; i < 4; ++i) rect.corners[i] = {i, 10 * i};
  rect.centreX = 7;
  rect.centreY = 8;
  pl3::TransformRectangle(&rect, &kQuarterTurnMoved);
  EXPECT_EQ(rect.corners[3].x, 100 - 30);
  EXPECT_EQ(rect.corners[3].y, 200 + 3);
  EXPECT_EQ(rect.centreX, 100 - 8);
  EXPECT_EQ(rect.centreY, 200 + 7);

  // The points lie behind the header in the same block, so the buffer holds the header plus three
  // points of 8 bytes and a little spare. It is aligned because it is accessed as a PolygonLayout.
  alignas(4) std::uint8_t buffer[sizeof(pl3::PolygonLayout) + 3 * 8 + 3] = {};
  auto* poly = reinterpret_cast<pl3::PolygonLayout*>(buffer);
  poly->count = 3;
  pl3::PolygonPoints(poly)[2] = {4, 9};
  pl3::TransformPolygon(poly, &kQuarterTurnMoved);
  EXPECT_EQ(pl3::PolygonPoints(poly)[2].x, 100 - 9);
  EXPECT_EQ(pl3::PolygonPoints(poly)[2].y, 200 + 4);
  // Point 0 was left at the origin, so it lands on the bare translation, which shows that the loop
  // starts at the first point.
  EXPECT_EQ(pl3::PolygonPoints(poly)[0].x, 100);
}

// Half-sizes are whole-number halves, 101 / 2 = 50 and 51 / 2 = 25. Around (1000, 2000) the
// corners run from (950, 1975) to x 1050, then y 2025, then back to x 950. The log shows two
// requests of type 6, the later one for the second size.
TEST_F(RecordView, IndexedRectangleCornersFromHalfSizes) {
  pl3::RectangleLayout rect{};
  rect.head.sizeFlags = pl3::kSizeIndexed;
  rect.head.sizeIndex = 0;  // 101 by 51: half-sizes 50 and 25
  rect.centreX = 1000;
  rect.centreY = 2000;
  pl3::SetRectangleCorners(&rect);
  EXPECT_EQ(rect.corners[0].x, 950);
  EXPECT_EQ(rect.corners[0].y, 1975);
  EXPECT_EQ(rect.corners[1].x, 1050);
  EXPECT_EQ(rect.corners[2].y, 2025);
  EXPECT_EQ(rect.corners[3].x, 950);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].type, 6);
  EXPECT_EQ(g_calls[1].second, 1);

  pl3::RectangleLayout custom{};
  custom.corners[0] = {1, 2};
  custom.centreX = 1000;
  pl3::SetRectangleCorners(&custom);  // not indexed: the stored corners stay
  EXPECT_EQ(custom.corners[0].x, 1);
}

TEST_F(RecordView, ToViewResolvesIndexedSizesByType) {
  geomtest::Plane plane(8, 8);
  plane.view = {10, 20, 1000};
  // The factor falls slightly short of 1/1000 and products are truncated, so an exact multiple
  // lands one pixel low: 50000 gives 49, not 50. The view origin (10, 20) is then subtracted in
  // pixels.
  pl3::g_raster.viewFactor = pl3::ViewFactorForZoom(1000);

  pl3::TrackLayout track{};
  track.head.sizeFlags = pl3::kSizeIndexed;
  track.head.sizeIndex = 99;  // 10100 world units: 10 pixels less the factor's shortfall
  track.x1 = 50000;
  track.y1 = 60000;
  pl3::TransformLineToView(&track, &pl3::kIdentityTransform);
  EXPECT_EQ(track.width, 10);
  EXPECT_EQ(track.x1, 49 - 10);
  EXPECT_EQ(track.y1, 59 - 20);
  pl3::TrackLayout slot = track;
  // Only the logged request matters here: a slot shares the track layout but asks for its size
  // under type 46 instead of 1.
  pl3::TransformSlotToView(&slot, &pl3::kIdentityTransform);

  pl3::CircleLayout circle{};
  circle.size = 5000;  // not indexed: the stored size
  pl3::TransformCircleToView(&circle, &pl3::kIdentityTransform);
  EXPECT_EQ(circle.size, 4);

  pl3::HoleLayout via{};
  via.head.sizeFlags = pl3::kSizeIndexed;
  // This flag switches the size lookup from type 7 to type 17. Either way a hole asks twice, for
  // its first and then its second size.
  via.flags = pl3::kHoleFromViaList;
  pl3::TransformHoleToView(&via, &pl3::kIdentityTransform);
  pl3::HoleLayout hole{};
  hole.head.sizeFlags = pl3::kSizeIndexed;
  pl3::TransformHoleToView(&hole, &pl3::kIdentityTransform);

  // One request from the track, one from the slot, none from the unindexed circle and two from
  // each hole. The indexes below depend on that order.
  ASSERT_EQ(g_calls.size(), 6u);
  EXPECT_EQ(g_calls[0].type, 1);
  EXPECT_EQ(g_calls[0].index, 99u);
  EXPECT_EQ(g_calls[1].type, 46);
  EXPECT_EQ(g_calls[2].type, 17);
  EXPECT_EQ(g_calls[2].second, 0);
  EXPECT_EQ(g_calls[3].type, 17);
  EXPECT_EQ(g_calls[3].second, 1);
  EXPECT_EQ(g_calls[4].type, 7);
  EXPECT_EQ(g_calls[5].type, 7);
}

TEST_F(RecordView, ArcToViewRoundsRadiusAndCentreUp) {
  geomtest::Plane plane(8, 8);
  plane.view = {1, 2, pl3::kUnitsPerThou};
  pl3::g_raster.viewFactor = pl3::ViewFactorForZoom(pl3::kUnitsPerThou);
  pl3::ArcLayout arc{};
  arc.head.sizeFlags = pl3::kSizeIndexed;
  arc.radius = 10 * pl3::kUnitsPerThou;
  arc.centreX = 20 * pl3::kUnitsPerThou;
  arc.centreY = 30 * pl3::kUnitsPerThou;
  arc.startX = -3 * pl3::kUnitsPerThou;
  arc.endY = 4 * pl3::kUnitsPerThou;
  // Copied before the conversion, which overwrites the record, so that both variants start from
  // the same world values.
  pl3::ArcLayout keep = arc;
  pl3::TransformArcToView(&arc, &pl3::kIdentityTransform);
  EXPECT_EQ(arc.radius, 10);       // not 9: the rounding-up scale
  EXPECT_EQ(arc.centreX, 20 - 1);
  EXPECT_EQ(arc.centreY, 30 - 2);
  EXPECT_EQ(arc.startX, -2);       // signed scale, truncated toward zero
  EXPECT_EQ(arc.endY, 3);
  EXPECT_EQ(arc.width, 0);         // 101 world units are 0 pixels here
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].type, 2);

  // The record is still flagged as indexed, yet the stored width must survive: this variant
  // neither looks the width up nor scales it.
  keep.width = 777;
  pl3::TransformArcToViewKeepWidth(&keep, &pl3::kIdentityTransform);
  EXPECT_EQ(keep.width, 777);
  EXPECT_EQ(keep.radius, 10);
}

TEST_F(RecordView, WithoutAResolverIndexedSizesKeepTheirValue) {
  // Undoes what SetUp installed. With nobody to ask, the conversion falls back on the stored size
  // of 6, which the truncating scale then turns into 5.
  pl3::SetRealSizeResolver(nullptr);
  geomtest::Plane plane(8, 8);
  pl3::CircleLayout circle{};
  circle.head.sizeFlags = pl3::kSizeIndexed;
  circle.size = 6;
  pl3::TransformCircleToView(&circle, &pl3::kIdentityTransform);
  EXPECT_EQ(circle.size, 5);
}

}  // namespace

// A footprint's items stand about its origin, to both sides of it; placed
// at any angle, on either side, they are drawn and boxed about the point the
// part is placed at, as far from it as they are from the origin.
TEST_F(RecordView, PlacedItemsAboutTheOriginStayAboutThePlacedPointAtAnyAngle) {
  geomtest::Plane plane(8, 8);
  constexpr std::int32_t kZoom = 1000;
  plane.view = {0, 0, kZoom};
  pl3::g_raster.viewFactor = pl3::ViewFactorForZoom(kZoom);
  // In pixels the part stands near (384048, 380390) and the line reaches about 1829 to each side,
  // so a misplaced end would miss by far more than the tolerance of 2.
  constexpr std::int32_t kPx = 384048000, kPy = 380390400, kHalf = 1828800, kHigh = 500000;
  // Oblique angles matter because of the negative coordinates. Multiplying by 1.0 gives the same
  // 32 bits whether -kHalf is read as signed or unsigned, so a right angle alone could not tell
  // the two apart; a factor such as 0.866 can.
  for (const double degrees : {30.0, 45.0, 90.0, 135.0, 210.0, 315.0}) {
    for (const bool mirrored : {false, true}) {
      SCOPED_TRACE(testing::Message() << degrees << (mirrored ? " degrees, mirrored" : " degrees"));
      const double r = degrees * 3.14159265358979323846 / 180.0;
      const auto word = [](double v) { return static_cast<std::int32_t>(v * pl3::kFixedOne); };
      Transform t = {word(std::cos(r)), word(std::sin(r)), word(-std::sin(r)), word(std::cos(r)), kPx, kPy};
      // Negating a and c flips the turned x, so the mirroring happens after the rotation and
      // before the translation.
      if (mirrored) {
        t.a = -t.a;
        t.c = -t.c;
      }
      pl3::TrackLayout line{};
      line.x1 = -kHalf;
      line.x2 = kHalf;
      pl3::TransformLineToView(&line, &t);
      // The line lies on y = 0, so its ends turn to plus and minus (ux, uy). At 90 degrees ux is
      // about 0 and uy is 1828800, which puts y1 near pixel 378562 and y2 near 382219.
      const double ux = (mirrored ? -1 : 1) * std::cos(r) * kHalf, uy = std::sin(r) * kHalf;
      EXPECT_NEAR(line.x1, (kPx - ux) / kZoom, 2);
      EXPECT_NEAR(line.y1, (kPy - uy) / kZoom, 2);
      EXPECT_NEAR(line.x2, (kPx + ux) / kZoom, 2);
      EXPECT_NEAR(line.y2, (kPy + uy) / kZoom, 2);

      // The box surrounds the origin, so the turned box must still contain the placed point. No
      // corner can move further along an axis than kHalf + kHigh, since sine and cosine are at
      // most 1.
      Box box = {-kHalf, -kHigh, kHalf, kHigh};
      pl3::TransformBox(&t, &box);
      EXPECT_LE(box.xmin, kPx);
      EXPECT_GE(box.xmax, kPx);
      EXPECT_LE(box.ymin, kPy);
      EXPECT_GE(box.ymax, kPy);
      EXPECT_GE(box.xmin, kPx - kHalf - kHigh) << "the box reaches no further than its corners turned";
      EXPECT_LE(box.xmax, kPx + kHalf + kHigh);
      EXPECT_GE(box.ymin, kPy - kHalf - kHigh);
      EXPECT_LE(box.ymax, kPy + kHalf + kHigh);
    }
  }
}
