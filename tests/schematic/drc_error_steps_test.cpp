/*
 * Tests stepping through a schematic's DRC markers, first with the searches by number and then
 * with the commands that move the window's page and cursor. CollectDrcMarkers() supplies the
 * expected order, and marker number n is compared with entry n - 1.
 */
#include "schematic/drc_error_steps.h"

#include <gtest/gtest.h>

#include "net_fixture.h"
#include "platform/user.h"

namespace {

class DrcSteps : public nettest::NetFixture {
 public:
  void SetUp() override {
    NetFixture::SetUp();
    first = Page();
    second = Page();
  }
  void TearDown() override {
    // The tower is released here because the tests put their own duplicate into the window.
    ReleaseTower(&window.design);
    NetFixture::TearDown();
  }
  void Marker(const Tower* page, std::int32_t x, std::int32_t y) {
    Tower* box = CreateInfoBox(page, "Widow", kDrcMarkerKind);
    AddInfoBoxPoint(box, x, y);
    PlaceInfoBoxLabel(box);
    ReleaseTower(&box);
  }
  // Three markers: page 1 low, page 1 high, page 2; and the window on page 1.
  void ThreeMarkers() {
    // Created as numbers 3, 2 and 1: numbering goes by page and then by rising label y, so the box
    // at (1000, 100) on the first page becomes marker 1.
    Marker(second, 0, 0);
    Marker(first, 1000, 9000000);
    Marker(first, 1000, 100);
    NumberDrcMarkers(schematic);
    window.design = DuplicateTower(first);
  }
  Tower* first = nullptr;
  Tower* second = nullptr;
};

TEST_F(DrcSteps, MarkersRunByNumberAndStopAtTheEnds) {
  ThreeMarkers();
  const std::vector<DrcMarkerEntry> all = CollectDrcMarkers(schematic);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].page, 1u);
  EXPECT_EQ(all[1].page, 1u);
  EXPECT_LT(all[0].label.y, all[1].label.y);
  EXPECT_EQ(all[2].page, 2u);
  // Number 0 lies before the first marker, and both directions lead from it to 1. At either end
  // the search answers the same marker again, 3 to 3 or 1 to 1, instead of wrapping round.
  struct Case {
    bool forward;
    std::uint32_t from, to;
  } cases[] = {{true, 0, 1}, {true, 1, 2}, {true, 2, 3}, {true, 3, 3},
               {false, 0, 1}, {false, 3, 2}, {false, 2, 1}, {false, 1, 1}};
  for (const Case& c : cases) {
    pl3::Point at{};
    std::uint32_t page = 0;
    const std::uint32_t got = c.forward ? FindNextDrcMarker(schematic, c.from, &at, &page)
                                        : FindPreviousDrcMarker(schematic, c.from, &at, &page);
    EXPECT_EQ(got, c.to) << (c.forward ? "next from " : "previous from ") << c.from;
    EXPECT_EQ(page, all[c.to - 1].page);
    EXPECT_EQ(at.x, all[c.to - 1].label.x);
    EXPECT_EQ(at.y, all[c.to - 1].label.y);
  }
}

TEST_F(DrcSteps, SteppingWalksAcrossPagesAndBeepsWithoutMarkers) {
  window.design = DuplicateTower(first);
  const int beeps = pl3::BeepCount();
  EXPECT_EQ(GotoNextSchematicDrcError(nullptr, &window), 0);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  // ThreeMarkers() overwrites window.design, so the tower held now must be released first.
  ReleaseTower(&window.design);

  ThreeMarkers();
  const std::vector<DrcMarkerEntry> all = CollectDrcMarkers(schematic);
  for (std::uint32_t n = 1; n <= 3; ++n) {
    EXPECT_EQ(GotoNextSchematicDrcError(nullptr, &window), 1);
    EXPECT_EQ(window.DrcMarkerNumber, n);
    EXPECT_EQ(GetPageNumber(window.design), all[n - 1].page);
    EXPECT_EQ(window.Cursor.x, all[n - 1].label.x);
    EXPECT_EQ(window.Cursor.y, all[n - 1].label.y);
  }
  // Stepping on at the last marker still answers 1 and makes no sound; the final beep count
  // confirms it.
  EXPECT_EQ(GotoNextSchematicDrcError(nullptr, &window), 1);  // the last stays
  EXPECT_EQ(window.DrcMarkerNumber, 3u);
  EXPECT_EQ(GotoPreviousSchematicDrcError(nullptr, &window), 1);
  EXPECT_EQ(window.DrcMarkerNumber, 2u);
  EXPECT_EQ(GetPageNumber(window.design), 1u);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
}

}  // namespace
