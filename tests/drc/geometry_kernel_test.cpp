// The rule checker's measuring routines: box, track, triangle, arc and
// polygon distances and gaps, the arcs checked against a sampled distance,
// and stored polygon records that are damaged or cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "drc/clearance_geometry.h"
#include "drc/object_gaps.h"
#include "geometry/arcs.h"
#include "objects/graphic_records.h"
#include "objects/type_codes.h"
#include "platform/responder.h"
#include "tests/drc/drc_fixture.h"

namespace {

using drctest::Arc;
using drctest::M;
using displaytest::Polygon;
using displaytest::Track;

// The slanted edge is the line x + y = 100, so (50, 50) lies exactly on it and (50.5, 50) half a
// unit beyond. The rows below depend on these corners for their expected numbers.
constexpr DrcTriangle kRight{0, 0, 100, 0, 0, 100};

// Each row wraps its call in a function without parameters, so routines with different arguments
// share one table. The yes/no routines are cast to an unsigned number to fit as well.
struct KernelCase {
  const char* name;
  // Building the table only stores the functions. The routines run inside the test body, where a
  // wrong result is reported under its row's name.
  std::function<std::uint32_t()> measure;
  std::uint32_t expected;
};

// Expected values are whole and can be worked out by hand. Tracks 10 apart with half widths 3 and
// 4 leave 10 - 3 - 4 = 3, while 6 and 5 would leave -1, which must come out as 0 and not wrap
// round. The diagonal cases use a 3-4-5 triangle: boxes whose corners are (10, 10) and (13, 14)
// are 5 apart. In the crossing triangles neither has a corner in the other, so only a test of
// edges against edges finds the 0.
const KernelCase kKernelCases[] = {
    {"parallel tracks 10 apart, half widths 3 and 4",
     [] { return TrackToTrackGap(Track(1, M, M, 2 * M, M, 3), Track(1, M, M + 10, 2 * M, M + 10, 4)); }, 3},
    {"parallel tracks closer than their widths",
     [] { return TrackToTrackGap(Track(1, M, M, 2 * M, M, 6), Track(1, M, M + 10, 2 * M, M + 10, 5)); }, 0},
    {"collinear tracks overlapping",
     [] { return TrackToTrackGap(Track(1, M, M, 2 * M, M, 0), Track(1, M + 500, M, 3 * M, M, 0)); }, 0},
    {"zero-length segment first",
     [] { return SegmentToSegmentDistance({50, 7, 50, 7}, {0, 0, 100, 0}); }, 7},
    {"zero-length segment second",
     [] { return SegmentToSegmentDistance({0, 0, 100, 0}, {103, 4, 103, 4}); }, 5},
    {"segment wholly inside a triangle", [] { return SegmentToTriangleDistance(kRight, {10, 10, 30, 20}); }, 0},
    {"track inside a triangle", [] { return TriangleToTrackGap(kRight, Track(1, 10, 10, 30, 20, 5)); }, 0},
    {"track beside a triangle, less its half width",
     [] { return TriangleToTrackGap(kRight, Track(1, -50, 0, -50, 100, 20)); }, 30},
    {"point on a triangle edge is inside", [] { return std::uint32_t(PointInTriangle(kRight, 50, 50)); }, 1},
    {"point just off a triangle edge", [] { return std::uint32_t(PointInTriangle(kRight, 50.5, 50)); }, 0},
    {"round beside a triangle", [] { return PointToTriangleGap(kRight, -30, 50, 10); }, 20},
    {"circles apart", [] { return CircleToCircleGap(0, 0, 10, 50, 0, 15); }, 25},
    {"circles overlapping", [] { return CircleToCircleGap(0, 0, 30, 50, 0, 30); }, 0},
    {"triangles apart", [] { return TriangleToTriangleDistance(kRight, {0, 130, 100, 130, 0, 230}); }, 30},
    {"triangles crossing without a vertex inside",
     [] { return TriangleToTriangleDistance(kRight, {-10, 20, 200, 20, -10, 30}); }, 0},
    {"boxes sharing an edge: axis gap", [] { return BoxAxisGap({0, 0, 10, 10}, {10, 0, 20, 10}); }, 0},
    {"boxes sharing an edge: touch", [] { return std::uint32_t(BoxesTouch({0, 0, 10, 10}, {10, 0, 20, 10})); }, 1},
    {"boxes sharing an edge: distance", [] { return BoxToBoxDistance({0, 0, 10, 10}, {10, 0, 20, 10}); }, 0},
    {"boxes meeting at a corner: distance", [] { return BoxToBoxDistance({10, 10, 20, 20}, {0, 0, 10, 10}); }, 0},
    {"boxes 10 apart vertically: axis gap", [] { return BoxAxisGap({0, 0, 10, 10}, {0, 20, 10, 30}); }, 10},
    {"boxes 10 apart vertically: touch", [] { return std::uint32_t(BoxesTouch({0, 0, 10, 10}, {0, 20, 10, 30})); }, 0},
    {"boxes 10 apart vertically: distance", [] { return BoxToBoxDistance({0, 20, 10, 30}, {0, 0, 10, 10}); }, 10},
    {"boxes apart diagonally: distance", [] { return BoxToBoxDistance({0, 0, 10, 10}, {13, 14, 20, 20}); }, 5},
    {"boxes apart diagonally, other order", [] { return BoxToBoxDistance({13, 14, 20, 20}, {0, 0, 10, 10}); }, 5},
    {"box inside a box", [] { return BoxToBoxDistance({0, 0, 100, 100}, {40, 40, 60, 60}); }, 0},
    {"point inside a rectangle", [] { return PointToRectangleDistance(90, 10, 0, 0, 0, 100, 100); }, 0},
    {"point beyond a rectangle's corner", [] { return PointToRectangleDistance(103, 104, 0, 0, 0, 100, 100); }, 5},
    {"point nearer a rectangle than the clearance", [] { return PointToRectangleDistance(-5, 50, 6, 0, 0, 100, 100); },
     0},
};

TEST(GeometryKernel, Cases) {
  for (const KernelCase& c : kKernelCases) EXPECT_EQ(c.measure(), c.expected) << c.name;
}

// The two axes are ordered separately: x is swapped (50 and 10) while y already stands in order (5
// and 40). Swapping whole corners would put 40 in corner zero and fail here.
TEST(GeometryKernel, OrderRectangleCornersPutsTheSmallerValuesInCornerZero) {
  pl3::RectangleLayout r{};
  r.corners[0] = {50, 5};
  r.corners[2] = {10, 40};
  OrderRectangleCorners(&r);
  EXPECT_EQ(r.corners[0].x, 10);
  EXPECT_EQ(r.corners[0].y, 5);
  EXPECT_EQ(r.corners[2].x, 50);
  EXPECT_EQ(r.corners[2].y, 40);
}

// A rounding artefact shows its box once until the next check run begins,
// and every root goes on with the absolute value.
TEST(GeometryKernel, NegativeRootsShowOneBoxPerCheckRun) {
  // The warning state outlives a single test, so it is reset first. Otherwise a box already shown
  // by an earlier test would suppress the one expected here.
  ResetSqrtWarning();
  pl3::ClearResponderRecords();
  EXPECT_DOUBLE_EQ(GuardedSqrt(-9), 3);
  EXPECT_DOUBLE_EQ(GuardedSqrt(-16), 4);
  // This has to be an assertion that stops the test, because the next lines index record 0.
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Sqrtl error!");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "DRC.CPP");
  ResetSqrtWarning();
  EXPECT_DOUBLE_EQ(GuardedSqrt(-4), 2);
  // The records were not cleared in between, so the count is the first box plus the one shown
  // after the reset.
  EXPECT_EQ(pl3::ResponderRecords().size(), 2u);
  // Leaves the warning ready to show again for whatever test runs next in the process.
  ResetSqrtWarning();
}

// ---- Arcs against a sampled distance ---------------------------------------------------

constexpr std::int32_t R = 100000;
constexpr int kSamples = 7200;  // per turn: 87 units apart at the radius of R

// Coordinates are doubles because sampled points on a circle seldom fall on whole units, and
// rounding them would add to the sampling error.
struct P {
  double x, y;
};

// Points of the arc's sweep as the sweep test reads it, with its two ends.
std::vector<P> SampleArc(const pl3::ArcLayout& arc) {
  // The ends are prepared in place, so this works on a copy and leaves the caller's arc unchanged.
  // Preparation must come before the sweep test and before the lattice ends are read below.
  pl3::ArcLayout prepared = arc;
  pl3::PrepareArcEnds(&prepared);
  std::vector<P> points;
  for (int k = 0; k < kSamples; ++k) {
    const double angle = 2 * M_PI * k / kSamples;
    const double dx = std::cos(angle) * arc.radius, dy = std::sin(angle) * arc.radius;
    // The sweep test is asked about the direction rounded to whole units, but the point kept is
    // the unrounded one.
    if (pl3::IsDirectionInArc(&prepared, std::lround(dx), std::lround(dy)))
      points.push_back({arc.centreX + dx, arc.centreY + dy});
  }
  // The ends are offsets from the centre and are added explicitly, since the sweep may stop
  // between two samples. They matter most where the nearest point is an end, and they also keep
  // the list from being empty.
  points.push_back({double(arc.centreX) + prepared.latticeStartX, double(arc.centreY) + prepared.latticeStartY});
  points.push_back({double(arc.centreX) + prepared.latticeEndX, double(arc.centreY) + prepared.latticeEndY});
  return points;
}

double PointToSegment(P p, P a, P b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  // A segment of zero length has no direction to project on, so t is 0 and the result is the
  // distance to its single point. The point cases below rely on this.
  double t = length2 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  // A foot beyond either end is pulled back to that end, so the distance is to the segment and not
  // to the endless line through it.
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Compares every sample of one arc with every sample of the other. Samples of two crossing arcs
// need not coincide, so a crossing gives a small number here and not exactly 0. The result is
// therefore compared with a tolerance.
double SampledArcToArc(const pl3::ArcLayout& a, const pl3::ArcLayout& b) {
  const std::vector<P> pa = SampleArc(a), pb = SampleArc(b);
  double best = 1e300;
  for (P p : pa)
    for (P q : pb) best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
  return best;
}

// Only the arc is sampled; the distance from each sample to the segment is exact. Passing the same
// point twice gives the distance from a point to the arc.
double SampledArcToSegment(const pl3::ArcLayout& a, P s, P e) {
  double best = 1e300;
  for (P p : SampleArc(a)) best = std::min(best, PointToSegment(p, s, e));
  return best;
}

// The sampled distance misses the nearest points by at most a sample step.
constexpr double kTolerance = 200;

// The fixed 0 is the half width, so these cases compare centre lines, as the sampler does. Start
// and end act as directions from the centre and need not lie on the circle: vectors of length
// 100000 are also given to arcs of radius 50000 or 60000.
pl3::ArcLayout ArcAt(std::int32_t cx, std::int32_t cy, std::int32_t radius, pl3::Point start, pl3::Point end) {
  return Arc(1, cx, cy, radius, 0, start, end);
}

// Sweeps, anticlockwise from start to end.
constexpr pl3::Point kEast{R, 0}, kNorth{0, R}, kWest{-R, 0}, kSouth{0, -R}, kNorthEast{R, R}, kNorthWest{-R, R};

struct ArcPairCase {
  const char* name;
  pl3::ArcLayout a, b;
  double expected;  // the distance the shapes say, or -1 where only the sampled distance says it
};

// The hand-worked figures follow from centres and radii. Facing circles: 300000 between centres -
// 100000 - 50000 = 150000. Nested: the inner arc reaches 50000 + 50000 = 100000 east of the outer
// centre, leaving 200000 - 100000 = 100000. Crossing: circles of radius 100000 with centres 150000
// apart meet 75000 along the line of centres, in the east half of one and the west half of the
// other. Turning the second sweep round removes both meetings.
const ArcPairCase kArcPairs[] = {
    {"concentric, overlapping sweeps: the radius difference", ArcAt(M, M, R, kEast, kNorth),
     ArcAt(M, M, 60000, kNorthEast, kNorthWest), 40000},
    {"concentric, disjoint sweeps: end to end", ArcAt(M, M, R, kEast, kNorth), ArcAt(M, M, 60000, kWest, kSouth), -1},
    {"circles apart, facing", ArcAt(M, M, R, kSouth, kNorth), ArcAt(M + 3 * R, M, 50000, kNorth, kSouth), 150000},
    {"circles apart, turned away", ArcAt(M, M, R, kSouth, kNorth), ArcAt(M + 3 * R, M, 50000, kSouth, kNorth), -1},
    {"nested, both sweeps toward the inner centre", ArcAt(M, M, 2 * R, kSouth, kNorth),
     ArcAt(M + 50000, M, 50000, kSouth, kNorth), 100000},
    {"nested, the inner sweep turned away", ArcAt(M, M, 2 * R, kSouth, kNorth),
     ArcAt(M + 50000, M, 50000, kNorth, kSouth), -1},
    {"crossing inside both sweeps", ArcAt(M, M, R, kSouth, kNorth), ArcAt(M + 150000, M, R, kNorth, kSouth), 0},
    {"crossing circles, crossings outside one sweep", ArcAt(M, M, R, kSouth, kNorth),
     ArcAt(M + 150000, M, R, kSouth, kNorth), -1},
};

// Two references are used: the sampled distance, which exists for each pair but is coarse, and the
// hand-worked figure, which is held to one unit where there is one.
TEST(GeometryKernel, ArcToArcAgreesWithTheSampledDistance) {
  for (const ArcPairCase& c : kArcPairs) {
    const double sampled = SampledArcToArc(c.a, c.b);
    const std::uint32_t got = ArcToArcDistance(c.a, c.b);
    EXPECT_NEAR(double(got), sampled, kTolerance) << c.name;
    // The order of the arguments may change the result by rounding only, so one unit is allowed.
    EXPECT_NEAR(double(ArcToArcDistance(c.b, c.a)), double(got), 1) << c.name << ", swapped";
    if (c.expected >= 0) {
      EXPECT_NEAR(double(got), c.expected, 1) << c.name;
    }
    // Pairs marked -1 enter here too: apart from the one true crossing, no pair may be reported as
    // touching.
    if (c.expected != 0) {
      EXPECT_GT(got, 0u) << c.name;
    }
  }
}

struct ArcSegmentCase {
  const char* name;
  pl3::ArcLayout arc;
  P s, e;
  // As in the arc pairs, -1 means that only the sampled distance is checked.
  double expected;
};

// In the first case the line x = -50000 from the centre meets the circle only west of it, outside
// the quarter sweep. The nearest point is then the north end at (0, 100000), which gives 50000. In
// the third case the foot of the perpendicular is due east, so the gap is 150000 - 100000 = 50000.
// For the single point, the north end is nearest, about 104403 away.
const ArcSegmentCase kArcSegments[] = {
    {"crossing the circle outside the sweep", ArcAt(M, M, R, kEast, kNorth), {M - 50000., M - 2. * R},
     {M - 50000., M + 2. * R}, 50000},
    {"crossing the circle inside the sweep", ArcAt(M, M, R, kEast, kNorth), {M + 30000., M + 30000.},
     {M + 2. * R, M + 2. * R}, 0},
    {"outside the circle, the foot in the sweep", ArcAt(M, M, R, kSouth, kNorth), {M + 150000., M - 50000.},
     {M + 150000., M + 50000.}, 50000},
    {"outside the circle, the foot outside the sweep", ArcAt(M, M, R, kNorth, kSouth), {M + 150000., M - 50000.},
     {M + 150000., M + 50000.}, -1},
    {"inside the circle, ends in the sweep", ArcAt(M, M, R, kEast, kNorth), {M + 20000., M + 20000.},
     {M + 40000., M + 30000.}, -1},
    {"a point", ArcAt(M, M, R, kEast, kNorth), {M - 30000., M}, {M - 30000., M}, -1},
};

TEST(GeometryKernel, ArcToSegmentAgreesWithTheSampledDistance) {
  for (const ArcSegmentCase& c : kArcSegments) {
    // The case coordinates are whole numbers held as doubles, so the conversion loses nothing.
    const DrcSegment segment{std::int32_t(c.s.x), std::int32_t(c.s.y), std::int32_t(c.e.x), std::int32_t(c.e.y)};
    const std::uint32_t got = ArcToSegmentDistance(c.arc, segment);
    EXPECT_NEAR(double(got), SampledArcToSegment(c.arc, c.s, c.e), kTolerance) << c.name;
    const DrcSegment reversed{segment.x2, segment.y2, segment.x1, segment.y1};
    // Reversing the segment must give exactly the same number, with no allowance for rounding.
    EXPECT_EQ(ArcToSegmentDistance(c.arc, reversed), got) << c.name << ", reversed";
    if (c.expected >= 0) {
      EXPECT_NEAR(double(got), c.expected, 1) << c.name;
    }
  }
}

TEST(GeometryKernel, PointToArcAgreesWithTheSampledDistance) {
  const pl3::ArcLayout arc = ArcAt(M, M, R, kEast, kNorth);
  // The points cover both ways of being nearest. (30000, 40000) is 50000 from the centre in a
  // direction within the sweep, so the gap is radial, 100000 - 50000 = 50000. (0, -150000) points
  // away from the sweep, so the east end decides, about 180278 away.
  for (P p : {P{M + 30000., M + 40000.}, P{M - 70000., M - 20000.}, P{M + 200000., M + 10.}, P{M, M - 150000.}}) {
    const std::uint32_t got = PointToArcDistance(std::int32_t(p.x), std::int32_t(p.y), arc);
    EXPECT_NEAR(double(got), SampledArcToSegment(arc, p, p), kTolerance) << p.x - M << "," << p.y - M;
  }
}

// ---- Polygons --------------------------------------------------------------------------

// A square of side 100000 at (M, M) as two fan triangles.
std::vector<std::uint8_t> Square() {
  return Polygon(1, {{M, M}, {M + 100000, M}, {M + 100000, M + 100000}, {M, M + 100000}});
}
// The result points into the vector without owning it, so the vector must outlive it. Passing a
// temporary directly works only because it lasts until the end of the full expression. The size
// travels along so that the measuring routines can tell where a shortened record ends.
PolygonRecord View(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const pl3::PolygonLayout*>(bytes.data()), std::uint32_t(bytes.size())};
}

struct EntityCase {
  const char* name;
  std::vector<std::uint8_t> record;
  // Selects how the raw bytes are read, so each row must pair it with a record of the matching
  // layout, apart from the rows that expect no measurement.
  std::uint16_t type;
  std::uint32_t expected;
};

// Copies the raw memory of a record, as it would be stored, so T must be a plain structure without
// pointers to data of its own.
template <typename T>
std::vector<std::uint8_t> Bytes(const T& payload) {
  std::vector<std::uint8_t> bytes(sizeof payload);
  std::memcpy(bytes.data(), &payload, sizeof payload);
  return bytes;
}

TEST(GeometryKernel, PolygonToEntityGapByType) {
  // Gives an x coordinate measured from the square's right edge, so a row's gap is this offset
  // less the radius or half width. The arc row, for example, gives 30000 - 10000 - 500 = 19500.
  const auto right = [](std::int32_t x) { return M + 100000 + x; };
  // The two hole rows differ only in their flags: with 0 the size 3000 is used and 8000 - 3000 =
  // 5000 remains, with 8 it is 6000 and 2000 remains.
  const EntityCase cases[] = {
      {"track beside, less its half width", Bytes(Track(1, right(5000), M, right(5000), M + 50000, 1000)), 1, 4000},
      {"thermal break across", Bytes(Track(1, M - 10, M + 10, right(10), M + 10, 0)), 10, 0},
      {"slot beside", Bytes(Track(1, right(9000), M, right(9000), M, 2000)), 47, 7000},
      {"arc whose nearest point faces the square", Bytes(Arc(1, right(30000), M + 50000, 10000, 500, kNorth, kSouth)),
       2, 19500},
      {"circle beside", Bytes(drctest::Circle(1, right(8000), M + 50000, 3000)), 3, 5000},
      {"hole: the first size without flag bit 3", Bytes(displaytest::Hole(right(8000), M + 50000, 3000, 6000, 0)), 7, 5000},
      {"via: the second size with flag bit 3", Bytes(displaytest::Hole(right(8000), M + 50000, 3000, 6000, 8)), 7, 2000},
      {"rectangle beside", Bytes(drctest::Rectangle(1, right(700), M, right(900), M + 10)), 6, 700},
      {"polygon beside", Polygon(1, {{right(300), M}, {right(900), M}, {right(300), M + 900}}), 4, 300},
      {"text is not measured", std::vector<std::uint8_t>(128, 0), 5, NoGap},
      {"a track record cut short is not measured", std::vector<std::uint8_t>(40, 0), 1, NoGap},
  };
  // Kept in a variable because the view taken in the loop only borrows these bytes.
  const auto square = Square();
  for (const EntityCase& c : cases) {
    EXPECT_EQ(PolygonToEntityGap(View(square), c.record.data(), std::uint32_t(c.record.size()), c.type), c.expected)
        << c.name;
  }
}

TEST(GeometryKernel, PolygonDistances) {
  const auto square = Square();
  const pl3::Point apart[4] = {{M + 100500, M}, {M + 101000, M}, {M + 101000, M + 50}, {M + 100500, M + 50}};
  // This rectangle straddles the left edge, with two corners inside the square and two outside, so
  // the distance must be 0.
  const pl3::Point across[4] = {{M - 10, M + 10}, {M + 10, M + 10}, {M + 10, M + 20}, {M - 10, M + 20}};
  EXPECT_EQ(PolygonToRectangleDistance(View(square), apart), 500u);
  EXPECT_EQ(PolygonToRectangleDistance(View(square), across), 0u);
  EXPECT_EQ(PolygonToRoundGap(View(square), M - 400, M + 50000, 100), 300u);
  // A centre inside the polygon gives 0 even with radius 0, where no edge is near.
  EXPECT_EQ(PolygonToRoundGap(View(square), M + 50000, M + 50000, 0), 0u);
  // The first triangle leaves 100 beyond the radius; the second, whose box
  // lies 150 from the centre, reaches into the round.
  const auto fan = Polygon(1, {{M + 2000, M}, {M + 600, M - 100}, {M + 600, M + 100}, {M + 150, M}});
  // Stopping at the first triangle would answer 600 - 500 = 100, so the result has to be the
  // smallest over the triangles.
  EXPECT_EQ(PolygonToRoundGap(View(fan), M, M, 500), 0u);
  // With radius 100 neither triangle is reached, and the nearer one leaves 150 - 100 = 50.
  EXPECT_EQ(PolygonToRoundGap(View(fan), M, M, 100), 50u);
  const auto far = Polygon(1, {{M, M + 100200}, {M + 500, M + 100200}, {M, M + 100900}});
  EXPECT_EQ(PolygonToPolygonDistance(View(square), View(far)), 200u);
  EXPECT_EQ(PolygonToPolygonDistance(View(far), View(square)), 200u);
}

// Records from files: a polygon of two points, a triangle naming a point the
// record lacks, and records cut short in their triangles or their points.
TEST(GeometryKernel, DamagedPolygonRecordsMeasureOnlyWholeValidTriangles) {
  // Two points make no triangle, and having nothing to measure must read as NoGap and not as 0,
  // which would mean contact.
  const auto two = Polygon(1, {{M, M}, {M + 100, M}});
  EXPECT_EQ(PolygonToRoundGap(View(two), M, M, 0), NoGap);
  EXPECT_EQ(PolygonToPolygonDistance(View(two), View(Square())), NoGap);

  // The square's second triangle covers (M + 10, M + 90000); with its last
  // index broken only the first, 63,632 away across the diagonal, is measured.
  auto damaged = Square();
  // Each triangle takes three indices, so entry 5 is the last corner of the second one. The four
  // points are numbered 0 to 3, which makes 4 the first number that names no point.
  pl3::PolygonTriangles(reinterpret_cast<pl3::PolygonLayout*>(damaged.data()))[5] = 4;
  EXPECT_EQ(PolygonToRoundGap(View(Square()), M + 10, M + 90000, 0), 0u);
  // The point is 89990 / sqrt(2) = 63632.5 from the diagonal, and the fraction is dropped.
  EXPECT_EQ(PolygonToRoundGap(View(damaged), M + 10, M + 90000, 0), 63632u);

  // Cut inside the second triangle: the first still measures.
  const auto square = Square();
  // The triangle indices begin right after the four points, so this offset separates losing
  // triangles from losing points.
  const auto pointsEnd = std::uint32_t(sizeof(pl3::PolygonLayout) + 4 * sizeof(pl3::Point));
  std::vector<std::uint8_t> cut(square.begin(), square.begin() + pointsEnd + 4);
  EXPECT_EQ(PolygonToRoundGap(View(cut), M + 10, M + 90000, 0), 63632u);
  // This point lies in the first triangle, which the cut left whole, so it still counts as
  // touching.
  EXPECT_EQ(PolygonToRoundGap(View(cut), M + 90000, M + 10, 0), 0u);

  // Cut inside the points: nothing is measured.
  std::vector<std::uint8_t> pointsCut(square.begin(), square.begin() + pointsEnd - 1);
  // The same point gave 0 above, so the different answer comes from the lost points alone.
  EXPECT_EQ(PolygonToRoundGap(View(pointsCut), M + 90000, M + 10, 0), NoGap);
  EXPECT_EQ(PointInPolygon(View(pointsCut), M + 90000, M + 10), 0);
  std::vector<std::uint8_t> headOnly(square.begin(), square.begin() + 20);
  EXPECT_EQ(PolygonToRoundGap(View(headOnly), M + 90000, M + 10, 0), NoGap);
}

// Cut at every length, a record measures a subset of its triangles: never
// nearer than the whole record, and nothing at all once its points are cut.
// Each cut is a heap block of exactly its length, so a read past it fails.
TEST(GeometryKernel, EveryCutOfAPolygonRecordMeasuresASubsetOfItsTriangles) {
  // Six points make a fan of four triangles, so the cuts pass through several stages of losing
  // triangles before they reach the points.
  const auto whole = Polygon(1, {{M, M}, {M + 5000, M - 300}, {M + 9000, M + 4000}, {M + 6000, M + 9000},
                                 {M + 1000, M + 7000}, {M - 2000, M + 3000}});
  const auto other = Polygon(1, {{M + 12000, M + 12000}, {M + 15000, M + 12500}, {M + 13000, M + 16000}});
  const pl3::Point rectangle[4] = {{M - 9000, M}, {M - 8000, M}, {M - 8000, M + 900}, {M - 9000, M + 900}};
  const auto pointsEnd = std::uint32_t(sizeof(pl3::PolygonLayout) + 6 * sizeof(pl3::Point));
  // The first three entries are distances, which can only grow as triangles are lost. The fourth
  // is 1 or 0 for a point inside or outside, which can only fall. The checks below depend on this
  // order.
  const auto measures = [&](PolygonRecord p) {
    return std::vector<std::uint32_t>{PolygonToRoundGap(p, M + 20000, M + 500, 700),
                                      PolygonToPolygonDistance(p, View(other)),
                                      PolygonToRectangleDistance(p, rectangle),
                                      std::uint32_t(PointInPolygon(p, M + 4000, M + 5000))};
  };
  const std::vector<std::uint32_t> full = measures(View(whole));
  // Makes sure that the chosen point is inside the whole polygon; otherwise the last check would
  // compare with 0 and could not show a loss.
  ASSERT_EQ(full[3], 1u);
  // Runs from an empty record, whose data pointer may be null, up to and including the full
  // length, where the whole record is measured again.
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + length);
    const std::vector<std::uint32_t> got = measures({reinterpret_cast<const pl3::PolygonLayout*>(cut.data()),
                                                     std::uint32_t(length)});
    for (std::size_t k = 0; k < 3; ++k) {
      // This also covers cuts that measure nothing, so NoGap must not compare as smaller than a
      // real distance.
      EXPECT_GE(got[k], full[k]) << "length " << length << ", measure " << k;
      if (length < pointsEnd) {
        EXPECT_EQ(got[k], NoGap) << "length " << length << ", measure " << k;
      }
    }
    // Containment runs the other way: a cut record may lose the point but must not gain it.
    EXPECT_LE(got[3], full[3]) << "length " << length;
  }
}

}  // namespace
