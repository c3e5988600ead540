// Autocut's pair rules on real display items: the cut-out each pair of
// neighbouring copper items leaves over the narrow strip of plane between
// their clearance zones, and the shapes and writers they use.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

#include "drc/drc_bins.h"
#include "pcb/autocut.h"
#include "pcb/autocut_items.h"
#include "tests/pcb/autocut_fixture.h"

namespace autocuttest {
namespace {

class AutocutPairs : public AutocutTest {
 protected:
  void SetUp() override {
    AutocutTest::SetUp();
    PlaneAboutMiddle();
  }

 public:
  DisplayItem* Outline(const std::vector<pl3::Point>& points) { return PutPolygon(Type_Polygon, 1, points); }
  DisplayItem* PlainHole(pl3::Point at, std::int32_t radius) {
    return PutRecord(Type_Hole, displaytest::Hole(at.x, at.y, radius, 0, 0, 1, 1));
  }
  DisplayItem* Rect(pl3::Point low, pl3::Point high) {
    return PutRecord(Type_Rectangle, drctest::Rectangle(1, low.x, low.y, high.x, high.y));
  }
  DisplayItem* Via(pl3::Point at, std::int32_t radius) { return PutVia(at.x, at.y, radius / 2, radius); }
  DisplayItem* TrackItem(pl3::Point from, pl3::Point to, std::int32_t halfWidth) {
    return PutTrack(1, from.x, from.y, to.x, to.y, halfWidth);
  }
};

struct PairCase {
  const char* name;
  std::function<std::pair<DisplayItem*, DisplayItem*>(AutocutPairs&)> items;
  std::size_t cutouts;
  std::vector<pl3::Point> points;  // exact points of the one cut-out, when given
  std::optional<pl3::Box> box;     // its box, when given
  bool round = false;              // the cut-out has round ends
};

TEST_F(AutocutPairs, EachPairRuleCutsTheNarrowStripBetweenTwoItems) {
  const PairCase cases[] = {
      {"equal vias: a track-shaped cut of half width r + c, round at both ends",
       [](AutocutPairs& f) { return std::pair{f.Via(O, 20 * T), f.Via(At(65 * T, 0), 20 * T)}; }, 1, {},
       pl3::Box{O.x - 30 * T, O.y - 30 * T, O.x + 95 * T, O.y + 30 * T}, true},
      {"unequal vias: a quadrilateral from the wider one's side to the narrower's",
       [](AutocutPairs& f) { return std::pair{f.Via(O, 20 * T), f.Via(At(50 * T, 0), 10 * T)}; }, 1,
       {At(0, 30 * T), At(50 * T, 20 * T), At(50 * T, -20 * T), At(0, -30 * T)}, std::nullopt},
      {"vias whose strip is as wide as the gap: nothing",
       [](AutocutPairs& f) { return std::pair{f.Via(O, 20 * T), f.Via(At(70 * T, 0), 20 * T)}; }, 0, {},
       std::nullopt},
      {"touching tracks: nothing",
       [](AutocutPairs& f) {
         return std::pair{f.TrackItem(O, At(100 * T, 0), 5 * T), f.TrackItem(At(50 * T, -50 * T), At(50 * T, 50 * T), 5 * T)};
       },
       0, {}, std::nullopt},
      {"parallel tracks overlapping: the overlap lengthened by h + c at each end",
       [](AutocutPairs& f) {
         return std::pair{f.TrackItem(O, At(100 * T, 0), 5 * T), f.TrackItem(At(20 * T, 35 * T), At(150 * T, 35 * T), 5 * T)};
       },
       1, {At(115 * T, 0), At(115 * T, 35 * T), At(5 * T, 35 * T), At(5 * T, 0)}, std::nullopt},
      {"parallel tracks whose strip is wider than the gap: nothing",
       [](AutocutPairs& f) {
         return std::pair{f.TrackItem(O, At(100 * T, 0), 5 * T), f.TrackItem(At(20 * T, 41 * T), At(150 * T, 41 * T), 5 * T)};
       },
       0, {}, std::nullopt},
      {"a via beyond a track's end: the triangle from the end to the via's sides",
       [](AutocutPairs& f) { return std::pair{f.TrackItem(O, At(100 * T, 0), 5 * T), f.Via(At(130 * T, 0), 5 * T)}; }, 1,
       {At(100 * T, 0), At(130 * T, -5 * T), At(130 * T, 5 * T)}, std::nullopt},
      {"a via over a track's middle: a track-shaped cut to the foot, round at the via",
       [](AutocutPairs& f) { return std::pair{f.Via(At(50 * T, 30 * T), 5 * T), f.TrackItem(O, At(100 * T, 0), 5 * T)}; }, 1,
       {}, pl3::Box{O.x + 35 * T, O.y, O.x + 65 * T, O.y + 45 * T}, true},
      {"a via over a track near its end: the quadrilateral closed by the end",
       [](AutocutPairs& f) { return std::pair{f.TrackItem(O, At(100 * T, 0), 5 * T), f.Via(At(95 * T, 30 * T), 5 * T)}; }, 1,
       {At(110 * T, 30 * T), At(80 * T, 30 * T), At(80 * T, 0), At(100 * T, 0)}, std::nullopt},
      {"a track along a rectangle's edge: one cut, over that edge only",
       [](AutocutPairs& f) {
         return std::pair{f.Rect(O, At(100 * T, 50 * T)),
                          f.TrackItem(At(0, 80 * T), At(100 * T, 80 * T), 5 * T)};
       },
       1, {}, pl3::Box{O.x - 15 * T, O.y + 50 * T, O.x + 115 * T, O.y + 80 * T}},
      // Rectangle against rectangle is cut edge by edge (the pair table's
      // rectangle-polygon cell read as rectangle-rectangle): the facing edges
      // leave one cut, lengthened by c at each end.
      {"two rectangles one above the other: one cut between the facing edges",
       [](AutocutPairs& f) {
         return std::pair{f.Rect(O, At(100 * T, 50 * T)), f.Rect(At(0, 75 * T), At(100 * T, 125 * T))};
       },
       1, {}, pl3::Box{O.x - 10 * T, O.y + 50 * T, O.x + 110 * T, O.y + 75 * T}},
      {"a rectangle and a polygon: no rule, nothing",
       [](AutocutPairs& f) {
         return std::pair{f.Rect(O, At(100 * T, 50 * T)),
                          f.Outline({At(0, 75 * T), At(100 * T, 75 * T), At(100 * T, 125 * T), At(0, 125 * T)})};
       },
       0, {}, std::nullopt},
      {"a polygon and a rectangle: no rule, nothing",
       [](AutocutPairs& f) {
         return std::pair{f.Outline({At(0, 75 * T), At(100 * T, 75 * T), At(100 * T, 125 * T), At(0, 125 * T)}),
                          f.Rect(O, At(100 * T, 50 * T))};
       },
       0, {}, std::nullopt},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteChildEntities(design, Type_PlaneCutout);
    auto [a, b] = c.items(*this);
    CutPairByKinds(a, b, G, C, 1);
    const std::vector<StoredItem> cuts = Cutouts();
    ASSERT_EQ(cuts.size(), c.cutouts);
    if (cuts.empty()) continue;
    EXPECT_TRUE(cuts[0].marked);
    if (!c.points.empty()) {
      ASSERT_EQ(cuts[0].points.size(), c.points.size());
      for (std::size_t k = 0; k < c.points.size(); ++k) {
        EXPECT_NEAR(cuts[0].points[k].x, c.points[k].x, 1) << "point " << k;
        EXPECT_NEAR(cuts[0].points[k].y, c.points[k].y, 1) << "point " << k;
      }
    }
    EXPECT_EQ(cuts[0].points.size() > 10u, c.round) << cuts[0].points.size() << " points";
    if (c.box) {
      EXPECT_NEAR(cuts[0].box.xmin, c.box->xmin, 1);
      EXPECT_NEAR(cuts[0].box.ymin, c.box->ymin, 1);
      EXPECT_NEAR(cuts[0].box.xmax, c.box->xmax, 1);
      EXPECT_NEAR(cuts[0].box.ymax, c.box->ymax, 1);
    }
  }
}

TEST_F(AutocutPairs, ANarrowingStripIsCutWhereItsWidthReachesTheGap) {
  // B rises away from A: the strip is 0 at x = 100 thou and 30 thou at x = 0;
  // it is as wide as the gap where the centre lines lie W + g = 40 thou apart.
  DisplayItem* a = TrackItem(O, At(100 * T, 0), 5 * T);
  DisplayItem* b = TrackItem(At(0, 60 * T), At(100 * T, 30 * T), 5 * T);
  CutPairByKinds(a, b, G, C, 1);
  const std::vector<StoredItem> cuts = Cutouts();
  ASSERT_EQ(cuts.size(), 1u);
  ASSERT_EQ(cuts[0].points.size(), 4u);
  // A's facing part ends at the foot of B's far end (91 thou), lengthened by h + c.
  EXPECT_NEAR(cuts[0].points[0].x, O.x + 106 * T, 1);
  EXPECT_EQ(cuts[0].points[0].y, O.y);
  const double x = (60.0 - 40.0 * std::hypot(100.0, 30.0) / 100.0) / 0.3;  // thou along A
  EXPECT_NEAR(cuts[0].points[3].x, O.x + x * T, 0.01 * T);
  EXPECT_EQ(cuts[0].points[3].y, O.y);
}

TEST_F(AutocutPairs, AStripExactlyAsWideAsTheGapAlongItsLengthIsCutWhole) {
  // D = W + g at both ends: s1 = s2 = g, and the fraction is the whole length.
  DisplayItem* a = TrackItem(O, At(100 * T, 0), 5 * T);
  DisplayItem* b = TrackItem(At(0, 40 * T), At(100 * T, 40 * T), 5 * T);
  CutPairByKinds(a, b, G, C, 1);
  const std::vector<StoredItem> cuts = Cutouts();
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_EQ(cuts[0].box.xmin, O.x - 15 * T);
  EXPECT_EQ(cuts[0].box.xmax, O.x + 115 * T);
  EXPECT_EQ(cuts[0].box.ymin, O.y);
  EXPECT_EQ(cuts[0].box.ymax, O.y + 40 * T);
}

// A's facing part lengthened at its first end lies exactly as far from both
// ends of B's facing part, and the tie gives A1' B's second end. The lengths
// are chosen so that every step is exact in doubles: A runs (4, 3) x 2^16 from
// its first end, whose foot on B lies at (-3q, 4q); B is level, its second end
// above a quarter of A, so B's facing part runs from that end (lengthened by
// hB + c to the right) to the foot (lengthened to the left), and A's from its
// first end to the foot of B's end at (2^18, 3 x 2^16), lengthened by hA + c =
// 5 x 109,729 along (0.8, 0.6). A1' = (-438,916, -329,187) lies half-way along
// B's facing part, from -2,145,736 to 1,267,904. Taking B's first end instead
// would pair the ends across each other and leave a self-crossing outline,
// stored nowhere.
TEST_F(AutocutPairs, ATieForTheNearerEndTakesBsSecondEnd) {
  constexpr std::int32_t k = 1 << 16, q = 379992, hA = 182885, hB = 640000;
  DisplayItem* a = TrackItem(O, At(16 * k, 12 * k), hA);
  DisplayItem* b = TrackItem(At(4 * k - (1 << 21), 4 * q), At(4 * k, 4 * q), hB);
  CutPairByKinds(a, b, G, C, 1);
  const std::vector<StoredItem> cuts = Cutouts();
  ASSERT_EQ(cuts.size(), 1u);
  // The pair (A2', B's first end) is the shorter, so it comes first; both
  // strips are narrower than the gap, so the cut runs the whole length.
  const std::vector<pl3::Point> expected = {At(701060, 525795), At(1267904, 4 * q), At(-2145736, 4 * q),
                                            At(-438916, -329187)};
  ASSERT_EQ(cuts[0].points.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(cuts[0].points[i].x, expected[i].x) << "corner " << i;
    EXPECT_EQ(cuts[0].points[i].y, expected[i].y) << "corner " << i;
  }
}

// The buckets that find a layer's cells near a box give what a walk of the
// cell list gives (the cells whose box meets the box, both grown by the
// margin, so cells up to twice the margin away count), in list order: on a
// grid of small cells, where a bucket is about a cell wide and the margin
// spans several of them.
TEST(AutocutCells, NearFindsTheCellsAWalkOfTheListFinds) {
  constexpr int kSide = 30, kPitch = 150, kCell = 100;
  std::vector<DRCCell> cells(kSide * kSide);
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) {
      DRCCell& cell = cells[static_cast<std::size_t>(r * kSide + c)];
      const std::int32_t x = 1000000 + c * kPitch, y = 2000000 + r * kPitch;
      cell.box = {x, y, x + kCell, y + kCell};
      cell.first = nullptr;
      cell.next = r * kSide + c + 1 < kSide * kSide ? &cell + 1 : nullptr;
    }
  const autocut::LayerCells index(cells.data());
  struct Query {
    pl3::Box box;
    std::int32_t margin;
  };
  const std::int32_t x0 = 1000000, y0 = 2000000;
  const Query queries[] = {
      {{x0 + 1510, y0 + 1510, x0 + 1530, y0 + 1530}, 0},      // inside one cell
      {{x0 + 1510, y0 + 1510, x0 + 1530, y0 + 1530}, 200},    // up to 400 away: about three cells each way
      {{x0 + 1510, y0 + 1510, x0 + 1530, y0 + 1530}, 301},
      {{x0 + 2000, y0 + 700, x0 + 2300, y0 + 720}, 160},
      {{x0 - 900, y0 - 900, x0 - 800, y0 - 800}, 500},        // off the grid's corner, reaching into it
      {{x0 + 4400, y0 + 4400, x0 + 4900, y0 + 4900}, 260},    // past the far corner
  };
  for (const Query& q : queries) {
    SCOPED_TRACE(testing::Message() << q.box.xmin - x0 << "," << q.box.ymin - y0 << " margin " << q.margin);
    std::vector<DRCCell*> walked;
    for (DRCCell* c = cells.data(); c; c = c->next)
      if (BoxesOverlapWithMargin(q.box, c->box, q.margin)) walked.push_back(c);
    ASSERT_FALSE(walked.empty());
    std::vector<DRCCell*> found;
    index.Near(q.box, q.margin, &found);
    EXPECT_EQ(found, walked) << found.size() << " cells found, " << walked.size() << " walked";
  }
}

TEST_F(AutocutPairs, ACutOutOutOfReachOfEveryPlaneIsNotStored) {
  // Far from the plane, and on a layer without one.
  const std::int32_t far = 2200 * T;
  CutPairByKinds(Via(At(far, far), 20 * T), Via(At(far + 65 * T, far), 20 * T), G, C, 1);
  EXPECT_TRUE(Cutouts().empty());
  InsertAutoCutout(pl3::ClipContour{{{1.0 * O.x, 1.0 * O.y}, {O.x + 5.0 * T, 1.0 * O.y}, {1.0 * O.x, O.y + 5.0 * T}}, false}, 2);
  EXPECT_TRUE(Cutouts().empty());
  // Just within the clearance of the plane's edge.
  const std::int32_t edge = O.x + 2000 * T;
  EXPECT_EQ(InsertAutoCutout(pl3::ClipContour{{{edge + C - 1.0, 1.0 * O.y}, {edge + C + 5.0 * T, 1.0 * O.y},
                                                {edge + C - 1.0, O.y + 5.0 * T}},
                                               false},
                             1),
            1);
  EXPECT_EQ(InsertAutoCutout(pl3::ClipContour{{{edge + C + 1.0, 1.0 * O.y}, {edge + C + 5.0 * T, 1.0 * O.y},
                                                {edge + C + 1.0, O.y + 5.0 * T}},
                                               false},
                             1),
            0);
}

TEST_F(AutocutPairs, DiscsTakeOnePointPerTenThouOfCircumferenceAndNeverFewerThanTwenty) {
  const struct {
    double radius;
    std::size_t points;
  } cases[] = {{5.0 * T, 20}, {31.0 * T, 20}, {40.0 * T, 25}, {1000.0 * T, 628}};
  for (const auto& c : cases) {
    pl3::ClipPolygon polygon;
    ASSERT_EQ(AddDiscToClipPolygon(&polygon, O.x, O.y, c.radius), 1);
    ASSERT_EQ(polygon.contours.size(), 1u);
    EXPECT_EQ(polygon.contours[0].points.size(), c.points) << c.radius / T << " thou";
    EXPECT_NEAR(pl3::PolygonArea(polygon), std::numbers::pi * c.radius * c.radius, 0.02 * std::numbers::pi * c.radius * c.radius);
  }
}

TEST_F(AutocutPairs, PointsThatWouldMakeAContourOf254VerticesAreRefused) {
  const auto ring = [](std::size_t n, double r, double cx) {
    std::vector<pl3::ClipVertex> v;
    for (std::size_t k = 0; k < n; ++k) {
      const double a = 2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
      v.push_back({cx + r * std::cos(a), O.y + r * std::sin(a)});
    }
    return v;
  };
  pl3::ClipPolygon polygon;
  const std::vector<pl3::ClipVertex> big = ring(253, 1000.0 * T, O.x);
  ASSERT_EQ(AddPointsToClipPolygon(&polygon, big.data(), big.size()), 1);
  EXPECT_EQ(pl3::LargestContourSize(polygon), 253u);
  // A disc across its rim would add vertices: refused, the polygon kept.
  const std::vector<pl3::ClipVertex> across = ring(20, 100.0 * T, O.x + 1000.0 * T);
  EXPECT_EQ(AddPointsToClipPolygon(&polygon, across.data(), across.size()), 0);
  EXPECT_EQ(pl3::LargestContourSize(polygon), 253u);
  // One inside it changes nothing and is taken.
  const std::vector<pl3::ClipVertex> inside = ring(20, 100.0 * T, O.x);
  EXPECT_EQ(AddPointsToClipPolygon(&polygon, inside.data(), inside.size()), 1);
  EXPECT_EQ(pl3::LargestContourSize(polygon), 253u);
}

TEST_F(AutocutPairs, ATrackShapedCutTooRoundForAPolygonRecordIsDrawnCoarser) {
  // Half width 12 mm: 296 points a round end, about 300 in the outline.
  const double half = 12.0 * pl3::kUnitsPerMm;
  ASSERT_EQ(InsertTrackShapedCutout(O.x, O.y, O.x + 500.0 * T, O.y, half, 1, 3), 1);
  const std::vector<StoredItem> cuts = Cutouts();
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_LT(cuts[0].points.size(), kAutocutVertexLimit);
  EXPECT_GT(cuts[0].points.size(), 200u);
  EXPECT_NEAR(cuts[0].box.xmin, O.x - half, 0.001 * half);
  EXPECT_NEAR(cuts[0].box.xmax, O.x + 500.0 * T + half, 0.001 * half);
  EXPECT_NEAR(cuts[0].box.ymax, O.y + half, 0.001 * half);
}

TEST_F(AutocutPairs, TrackOutlinesTakeTheRoundEndsCapsAsksFor) {
  const double h = 10.0 * T, length = 100.0 * T;
  const struct {
    int caps;
    double area;
  } cases[] = {{0, 2 * h * length}, {1, 2 * h * length + std::numbers::pi * h * h / 2},
               {3, 2 * h * length + std::numbers::pi * h * h}};
  for (const auto& c : cases) {
    pl3::ClipPolygon polygon;
    ASSERT_EQ(AddTrackOutlineToClipPolygon(&polygon, O.x, O.y, O.x + length, O.y, h, c.caps), 1);
    EXPECT_NEAR(pl3::PolygonArea(polygon), c.area, 0.06 * h * h) << "caps " << c.caps;
  }
}

TEST_F(AutocutPairs, LinesCrossASegmentWithinItsEndsAndNeverWhenParallel) {
  pl3::ClipVertex x{};
  double t = -5;
  EXPECT_EQ(IntersectLineWithSegment({5, 10}, {0, -1}, {0, 0}, {10, 0}, &x, &t), 1);
  EXPECT_DOUBLE_EQ(x.x, 5);
  EXPECT_DOUBLE_EQ(x.y, 0);
  EXPECT_DOUBLE_EQ(t, 0.5);
  EXPECT_EQ(IntersectLineWithSegment({10, 10}, {0, 3}, {0, 0}, {10, 0}, &x, &t), 1) << "an end counts";
  EXPECT_EQ(IntersectLineWithSegment({12, 10}, {0, 3}, {0, 0}, {10, 0}, &x, &t), 0);
  EXPECT_DOUBLE_EQ(t, 1.2) << "the parameter of a miss is still given";
  t = -5;
  EXPECT_EQ(IntersectLineWithSegment({0, 10}, {1, 0}, {0, 0}, {10, 0}, &x, &t), 0);
  EXPECT_EQ(t, -5) << "parallel: no parameter";
  pl3::ClipVertex a{0, 0}, b{3, 4};
  ExtendSegment(&a, &b, 5);
  EXPECT_DOUBLE_EQ(a.x, -3);
  EXPECT_DOUBLE_EQ(a.y, -4);
  EXPECT_DOUBLE_EQ(b.x, 6);
  EXPECT_DOUBLE_EQ(b.y, 8);
  pl3::ClipVertex p{7, 7}, q{7, 7};
  ExtendSegment(&p, &q, 5);
  EXPECT_DOUBLE_EQ(p.x, 7);
  EXPECT_DOUBLE_EQ(q.y, 7);
}

}  // namespace
}  // namespace autocuttest

namespace autocuttest {
namespace {

TEST_F(AutocutPairs, EachKindsOutlineGrownByTheClearanceIsTakenAway) {
  const double c = C, pi = std::numbers::pi;
  const double h = 5.0 * T, length = 100.0 * T, r = 20.0 * T, w = 100.0 * T, d = 50.0 * T;
  const struct {
    const char* name;
    std::function<DisplayItem*(AutocutPairs&)> item;
    double area;  // what a true outline grown by c covers
  } cases[] = {
      {"track", [](AutocutPairs& f) { return f.TrackItem(O, At(100 * T, 0), 5 * T); },
       2 * (h + c) * length + pi * (h + c) * (h + c)},
      {"via", [](AutocutPairs& f) { return f.Via(O, 20 * T); }, pi * (r + c) * (r + c)},
      {"rectangle", [](AutocutPairs& f) { return f.Rect(O, At(100 * T, 50 * T)); },
       w * d + 2 * (w + d) * c + pi * c * c},
      {"polygon",
       [](AutocutPairs& f) { return f.Outline(Square(O, At(100 * T, 50 * T))); },
       w * d + 2 * (w + d) * c + pi * c * c},
      {"plain hole: nothing",
       [](AutocutPairs& f) { return f.PlainHole(O, 20 * T); }, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    pl3::ClipPolygon copper;
    const double side = 1000.0 * T;
    copper.contours.push_back({{{O.x - side, O.y - side}, {O.x + side, O.y - side}, {O.x + side, O.y + side},
                                {O.x - side, O.y + side}},
                               false});
    const double before = pl3::PolygonArea(copper);
    ASSERT_EQ(SubtractItemOutline(k.item(*this), &copper, pl3::ClipOperation::Difference, c), 1);
    // Circles are drawn inside their true outline.
    EXPECT_NEAR(before - pl3::PolygonArea(copper), k.area, 0.02 * k.area + 1);
  }
}

}  // namespace
}  // namespace autocuttest
