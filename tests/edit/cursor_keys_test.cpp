/*
 * Checks how far an arrow key moves the cursor and when it does not move at all. A test either
 * asks CursorKeyStep for the distance or sends a key through MoveCursorByKey and reads the
 * window's cursor back. The grid set, zoom, axis lock and editor kind on the window decide the
 * outcome, together with the engine fakes' answer on whether items are in hand. The grid is an
 * inch wide but a twentieth of an inch high, so a step taken from the wrong axis shows up.
 */
#include "edit/cursor_keys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "objects/grid_sets.h"
#include "platform/user_constants.h"
#include "tests/edit/engine_fakes.h"
#include "view_fixture.h"

namespace {

using viewtest::At;
using viewtest::C;
using viewtest::Ends;

// Coordinates count 36,576,000 to the inch, so the 1/20 inch rows lie 1,828,800 apart.
constexpr std::int32_t kInch = 36'576'000;

class CursorKeys : public viewtest::DesignView {
 protected:
  void SetUp() override {
    viewtest::DesignView::SetUp();
    GridSet* set = BuildDefaultGridSet();
    set->flags = kGridSnap;
    set->current.kind = kGridCartesian;
    set->current.unit = kGridUnitInch;
    // Each spacing starts with a numerator and a denominator in this unit: {1, 20} is 1/20 inch.
    set->current.x = {1, 1, 1, 1, 1};   // one inch across
    set->current.y = {1, 20, 1, 1, 1};  // 1/20 inch down
    window->Grids = set;
  }
  void TearDown() override {
    // The set is the fixture's own, so it is freed here and the pointer cleared before the base
    // class takes the window down.
    std::free(window->Grids);
    window->Grids = nullptr;
    viewtest::DesignView::TearDown();
  }
  GridSet& Grid() { return *static_cast<GridSet*>(window->Grids); }
  // The cursor is put back to the given point for each key, so the cases do not build on one
  // another. At fills only the first two fields, hence the zeros in the expected values.
  Ends Press(std::uint32_t key, pl3::Point from) {
    window->Cursor = from;
    MoveCursorByKey(view, key, &window->Button, &window->PendingRecord);
    return At(window->Cursor);
  }
};

// The fake snap cuts the coordinate, not the step, to whole thousands: up therefore lands
// 1,829,000 away and down 1,828,000, while an inch is a whole number of thousands and passes
// unchanged.
TEST_F(CursorKeys, EachArrowStepsItsAxisByTheGridSpacing) {
  const pl3::Point from{C, C};
  struct Case {
    std::uint32_t key;
    Ends to;
  };
  for (const Case& c : std::vector<Case>{{VK_LEFT, {C - kInch, C, 0, 0}},
                                         {VK_RIGHT, {C + kInch, C, 0, 0}},
                                         {VK_UP, {C, C - 1'829'000, 0, 0}},  // 1,828,800, truncated by the fake snap
                                         {VK_DOWN, {C, C + 1'828'000, 0, 0}}}) {
    EXPECT_EQ(Press(c.key, from), c.to) << c.key;
  }
}

// With items in hand a board or schematic steps 1/20 inch; a footprint
// (PCB symbol, pad stack, shape) steps its own grid, so that a pad carried
// by the keys stays on it.
TEST_F(CursorKeys, ItemsInHandStepFinelyButAFootprintsStepItsGrid) {
  enginefakes::itemAttachedAnswer = 1;
  struct Case {
    std::uint32_t kind;
    std::int32_t across, down;
  };
  for (const Case& c : std::vector<Case>{{kEditorPcb, 1'828'800, 1'828'800},
                                         {kEditorSchematic, 1'828'800, 1'828'800},
                                         {kEditorPcbSymbol, kInch, 1'828'800},
                                         {kEditorPadStack, kInch, 1'828'800},
                                         {kEditorShape, kInch, 1'828'800}}) {
    window->editorKind = c.kind;
    EXPECT_EQ(CursorKeyStep(VK_RIGHT), c.across) << c.kind;
    EXPECT_EQ(CursorKeyStep(VK_DOWN), c.down) << c.kind;
  }
  window->editorKind = kEditorPcbSymbol;
  Grid().current.x = {1, 2, 1, 1, 1};  // half an inch across
  EXPECT_EQ(CursorKeyStep(VK_LEFT), kInch / 2);
  // The answer is a global of the fakes and would carry over into later tests.
  enginefakes::itemAttachedAnswer = 0;
}

TEST_F(CursorKeys, WithoutSnappingTheStepIsOnePixel) {
  Grid().flags = 0;
  // Zoom is the number of units per pixel, so one pixel is a step of 4,000.
  window->Zoom = 4000;
  EXPECT_EQ(CursorKeyStep(VK_LEFT), 4000);
  EXPECT_EQ(Press(VK_RIGHT, {C, C}), (Ends{C + 4000, C, 0, 0}));
  Grid().flags = kGridSnap;
  Grid().current.x.denominator = 0;  // a grid without positions falls back on the pixel
  EXPECT_EQ(CursorKeyStep(VK_RIGHT), 4000);
}

// Landing exactly on the limit is allowed: from low + one inch, left reaches low. Starting 1,000
// units nearer, the key does nothing rather than move part of the way. The upward case would end
// 800 below the limit, as the step is 1,828,800.
TEST_F(CursorKeys, AStepThatWouldLeaveTheEditableAreaIsNotTaken) {
  struct Case {
    std::uint32_t key;
    pl3::Point from;
    Ends to;
  };
  const std::int32_t low = kCursorKeyLowest, high = kCursorKeyHighest;
  for (const Case& c : std::vector<Case>{
           {VK_LEFT, {low + kInch - 1000, C}, {low + kInch - 1000, C, 0, 0}},
           {VK_LEFT, {low + kInch, C}, {low, C, 0, 0}},
           {VK_RIGHT, {high - kInch + 1000, C}, {high - kInch + 1000, C, 0, 0}},
           {VK_RIGHT, {high - kInch, C}, {high, C, 0, 0}},
           {VK_UP, {C, low + 1'828'000}, {C, low + 1'828'000, 0, 0}},
       }) {
    EXPECT_EQ(Press(c.key, c.from), c.to) << c.key << " " << c.from.x << "," << c.from.y;
  }
}

TEST_F(CursorKeys, ALockedAxisDoesNotMove) {
  // Lock 1 holds x and leaves y free; lock 2 holds y.
  window->AxisLock = 1;
  EXPECT_EQ(Press(VK_LEFT, {C, C}), (Ends{C, C, 0, 0}));
  EXPECT_EQ(Press(VK_DOWN, {C, C}), (Ends{C, C + 1'828'000, 0, 0}));
  window->AxisLock = 2;
  EXPECT_EQ(Press(VK_DOWN, {C, C}), (Ends{C, C, 0, 0}));
}

TEST_F(CursorKeys, LeavingTheViewCentresItWithTheGhostRedrawn) {
  window->DisplayedCursor = {0, 0};
  Press(VK_RIGHT, {C + 190'000, C});  // an inch right is far outside the 400-pixel view
  EXPECT_EQ(enginefakes::calls,
            (std::vector<std::string>{"ghost mode 0 assist 2", "ghost mode 0 assist 2", "status"}))
      << "the ghost erased and drawn about the centring, then the status bar";
  EXPECT_EQ(At(window->DisplayedCursor), (Ends{C + 190'000 + kInch, C, 0, 0}));
}

}  // namespace
