// A marker's label drawn into a PCB window's display list in the program's
// own font, and its leaders: each leader runs from a marked point to the
// label as it is drawn, whatever the points and the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "objects/builtin_fonts.h"
#include "objects/info_boxes.h"
#include "tests/draw/display_fixture.h"

// The font-record table of geometry/glyph_fonts.h, whose type-code constants
// clash with objects/type_codes.h.
void SetFontRecord(std::uint32_t number, TowerNode* font);

namespace {

using namespace displaytest;

constexpr std::int32_t kInch = 36576000;
constexpr std::int32_t kMargin = 16 * 18288;  // the label box's margin at the label's size

// What the display list holds of one marker: the box of its label's glyphs
// and its leaders.
struct ListedMarker {
  pl3::Box ink{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  std::vector<pl3::TrackLayout> leaders;
};

// How far a point lies outside a box on its farther axis; 0 inside.
std::int64_t Outside(const pl3::Box& b, pl3::Point p) {
  const std::int64_t dx = std::max<std::int64_t>({std::int64_t{b.xmin} - p.x, std::int64_t{p.x} - b.xmax, 0});
  const std::int64_t dy = std::max<std::int64_t>({std::int64_t{b.ymin} - p.y, std::int64_t{p.y} - b.ymax, 0});
  return std::max(dx, dy);
}

class MarkerLabels : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    fonts = towertest::NewTopLevelEntity(305);
    LoadBuiltInFonts(fonts);
  }
  void TearDown() override {
    SetFontRecord(2, nullptr);
    SetFontRecord(3, nullptr);
    DeleteEntity(fonts);
    ReleaseTower(&fonts);
    DisplayTest::TearDown();
  }
  // A marker of the text over the points, labelled and listed as a check
  // leaves it.
  Tower* Mark(const char* text, const std::vector<pl3::Point>& points) {
    Tower* marker = Own(CreateInfoBox(design, text, 1));
    for (pl3::Point p : points) AddInfoBoxPoint(marker, p.x, p.y);
    PlaceCheckMarkerLabel(marker);
    return marker;
  }
  static pl3::Point Anchor(const Tower* marker) { return InfoBoxGrabPoint(InfoBoxLabel(marker)); }
  ListedMarker Listed(const Tower* marker) {
    ListedMarker m;
    for (const DisplayItem* item : Items(DisplayList_Markers)) {
      if (TowerEntity(item->entity) != TowerEntity(marker)) continue;
      if (item->kind == Type_Track) {
        m.leaders.push_back(ItemAs<LineItem>(item)->record);
        continue;
      }
      m.ink.xmin = std::min(m.ink.xmin, item->box.xmin);
      m.ink.ymin = std::min(m.ink.ymin, item->box.ymin);
      m.ink.xmax = std::max(m.ink.xmax, item->box.xmax);
      m.ink.ymax = std::max(m.ink.ymax, item->box.ymax);
    }
    return m;
  }
  Tower* fonts = nullptr;
};

TEST_F(MarkerLabels, EveryLeaderEndsAtItsLabel) {
  const std::int32_t c = 10 * kInch;
  struct Case {
    const char* text;
    std::vector<pl3::Point> points;
  } cases[] = {
      {"Net Conflict", {{c, c}}},
      {"Net Conflict", {{c - kInch / 5, c}, {c + kInch / 10, c + kInch / 4}}},
      {"Too close (Default Rule)", {{c, c - kInch / 2}, {c, c + kInch / 2}}},
      {"Not Routed", {{c - kInch, c + kInch}, {c + kInch, c - kInch}, {c, c}}},
  };
  for (const Case& k : cases) {
    const Tower* marker = Mark(k.text, k.points);
    const ListedMarker m = Listed(marker);
    ASSERT_LT(m.ink.xmin, m.ink.xmax) << k.text << ": no label drawn";
    ASSERT_EQ(m.leaders.size(), k.points.size()) << k.text;
    for (std::size_t i = 0; i < k.points.size(); ++i) {
      // The list holds the leaders newest first: each is found by its point.
      const auto from = std::find_if(m.leaders.begin(), m.leaders.end(), [&](const pl3::TrackLayout& l) {
        return l.x1 == k.points[i].x && l.y1 == k.points[i].y;
      });
      ASSERT_NE(from, m.leaders.end()) << k.text << ": no leader from point " << i;
      const pl3::TrackLayout& l = *from;
      // The end meets the label's glyphs within the label box's margin and
      // the glyphs' own bearings.
      EXPECT_LE(Outside(m.ink, {l.x2, l.y2}), 3 * kMargin)
          << k.text << " leader " << i << " ends at " << l.x2 << "," << l.y2 << "; the label's glyphs span "
          << m.ink.xmin << "," << m.ink.ymin << " to " << m.ink.xmax << "," << m.ink.ymax;
    }
    // The marker's box (redraws and hits) holds its label and points, and
    // no more than the label box's margin beside them.
    pl3::Box box{};
    ASSERT_EQ(GetInfoBoxBox(marker, &box), 1);
    pl3::Box inkAndPoints = m.ink;
    for (pl3::Point p : k.points) {
      inkAndPoints.xmin = std::min(inkAndPoints.xmin, p.x);
      inkAndPoints.ymin = std::min(inkAndPoints.ymin, p.y);
      inkAndPoints.xmax = std::max(inkAndPoints.xmax, p.x);
      inkAndPoints.ymax = std::max(inkAndPoints.ymax, p.y);
    }
    EXPECT_LE(box.xmin, inkAndPoints.xmin) << k.text;
    EXPECT_LE(box.ymin, inkAndPoints.ymin) << k.text;
    EXPECT_GE(box.xmax, inkAndPoints.xmax) << k.text;
    EXPECT_GE(box.ymax, inkAndPoints.ymax) << k.text;
    EXPECT_LE(inkAndPoints.ymin - box.ymin, 3 * kMargin) << k.text;
    EXPECT_LE(box.ymax - inkAndPoints.ymax, 3 * kMargin) << k.text;
  }
}

// Two faults close together, as a track crossing two legs of another net
// gives: each label stands clear of the other, its leaders still end at it,
// and a marker alone keeps the place of mean plus an eighth inch.
TEST_F(MarkerLabels, LabelsOfFaultsCloseTogetherDoNotCoverEachOther) {
  const std::int32_t c = 10 * kInch;
  const std::vector<std::vector<pl3::Point>> faults = {
      {{c, c}, {c + kInch / 20, c}}, {{c + kInch / 10, c}, {c + kInch / 20, c + kInch / 40}}, {{c, c + kInch / 50}}};
  std::vector<const Tower*> markers;
  for (const auto& points : faults) markers.push_back(Mark("Net Conflict", points));
  EXPECT_EQ(Anchor(markers[0]).x, c + kInch / 40 + 4572000);
  EXPECT_EQ(Anchor(markers[0]).y, c + 4572000) << "the first label stands at its own place";
  std::vector<ListedMarker> listed;
  for (const Tower* m : markers) listed.push_back(Listed(m));
  for (std::size_t i = 0; i < markers.size(); ++i) {
    for (std::size_t j = i + 1; j < markers.size(); ++j) {
      const pl3::Box& a = listed[i].ink;
      const pl3::Box& b = listed[j].ink;
      EXPECT_FALSE(a.xmin < b.xmax && b.xmin < a.xmax && a.ymin < b.ymax && b.ymin < a.ymax)
          << "the labels of markers " << i << " and " << j << " cover each other";
    }
    for (const pl3::TrackLayout& l : listed[i].leaders)
      EXPECT_LE(Outside(listed[i].ink, {l.x2, l.y2}), 3 * kMargin) << "marker " << i;
  }
  // Removed, they leave no place taken: a new marker takes its own place.
  DeleteInfoBoxes(design, 0);
  const Tower* again = Mark("Net Conflict", faults[1]);
  EXPECT_EQ(Anchor(again).x, c + 3 * kInch / 40 + 4572000);
  EXPECT_EQ(Anchor(again).y, c + kInch / 80 + 4572000);
}

// Where a label that would cover another goes: an eighth inch above its
// points when that place is clear (the mirror of its own place across them),
// else beside the label it would cover, on the nearer side, in its own row.
// Each place is held to the label boxes of the markers before it, so that a
// label put elsewhere, though clear of the others, fails.
TEST_F(MarkerLabels, ALabelThatWouldCoverAnotherStandsAboveItsPointsElseBesideOnTheNearerSide) {
  const std::int32_t c = 10 * kInch;
  const std::int32_t off = kInfoBoxLabelOffset;
  auto box = [](const Tower* marker) {
    pl3::Box b{};
    EXPECT_EQ(GetInfoBoxLabelBox(InfoBoxLabel(marker), &b), 1);
    return b;
  };
  const Tower* first = Mark("Net Conflict", {{c, c}});
  ASSERT_EQ(Anchor(first).x, c + off);
  ASSERT_EQ(Anchor(first).y, c + off) << "a label alone stands at its own place";
  const pl3::Box taken = box(first);
  const std::int32_t width = taken.xmax - taken.xmin, height = taken.ymax - taken.ymin;
  // The rows below and above the points are apart: a label of one row
  // never covers one of the other.
  ASSERT_LT(height, 2 * off);

  // Its place covers the first label, the place above is clear: it stands
  // there, the same distance above the mean as it would have stood below.
  const std::int32_t dx = width / 5;
  const Tower* above = Mark("Net Conflict", {{c + dx, c}});
  EXPECT_EQ(Anchor(above).x, c + dx + off);
  EXPECT_EQ(Anchor(above).y, c - off) << "an eighth inch above the points, not " << (Anchor(above).y - c) << " below";

  // Both of its places covered (the first label below, the second above):
  // it steps aside in its own row, just past the label it would cover, on
  // the side that takes the shorter step; the same from the other side.
  struct Case {
    const char* what;
    std::int32_t at;  // its point's x from the first's
    bool right;       // the nearer side
  } cases[] = {{"a quarter of a label to the right", width / 4, true},
               {"a quarter of a label to the left", -width / 4, false},
               {"a tenth of a label to the left", -width / 10, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The first two again, each at its place, on a design holding no other.
    DeleteInfoBoxes(design, 0);
    ASSERT_EQ(Anchor(Mark("Net Conflict", {{c, c}})).y, c + off);
    // Above the point it will take, so that both its places are covered.
    ASSERT_EQ(Anchor(Mark("Net Conflict", {{c + k.at, c - 2 * off}})).y, c - off);
    const Tower* aside = Mark("Net Conflict", {{c + k.at, c}});
    const pl3::Box b = box(aside);
    EXPECT_EQ(Anchor(aside).y, c + off) << "it keeps its row below the points";
    if (k.right) {
      EXPECT_EQ(b.xmin, taken.xmax) << "it starts where the label it would cover ends";
    } else {
      EXPECT_EQ(b.xmax, taken.xmin) << "it ends where the label it would cover starts";
    }
  }
}

}  // namespace
