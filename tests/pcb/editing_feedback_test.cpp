// What a user sees while editing a board, through the mouse messages a user
// makes in a board window: the ghosts of the tools, the items an accept
// stores (on the display list and in the view's pixels, with their undo
// step), and the selection. Pixels are read from the window's surface on the
// headless backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/frame_editing_commands.h"
#include "draw/display_list.h"
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/selection.h"
#include "edit/tool_commands.h"
#include "edit/window_data.h"
#include "objects/graphic_records.h"
#include "objects/grid_sets.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/user.h"
#include "store/tower.h"
#include "tests/pcb/board_road_fixture.h"

namespace {

class EditingFeedback : public pcbtest::BoardRoadTest {
 protected:
  // The view's pixels over a rectangle, before and after the steps of a test.
  int Changed(const std::vector<std::uint32_t>& before, const RECT& area) { return Differing(before, Pixels(area)); }
  // The extent, in client pixels, of the pixels that differ between two snapshots of an area.
  RECT ChangedExtent(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& c, const RECT& area) {
    RECT e{area.right, area.bottom, area.left - 1, area.top - 1};
    const int w = area.right - area.left;
    for (std::size_t i = 0; i < std::min(a.size(), c.size()); ++i) {
      if (a[i] == c[i]) continue;
      const int x = area.left + static_cast<int>(i) % w, y = area.top + static_cast<int>(i) / w;
      e = {std::min<LONG>(e.left, x), std::min<LONG>(e.top, y), std::max<LONG>(e.right, x), std::max<LONG>(e.bottom, y)};
    }
    return e;
  }
  // Handles what a click left queued (the warp of the mouse onto the snapped
  // point among it) before the user's next move, as the message loop does.
  void ClickAndSettle(int x, int y, WPARAM keys = 0) {
    Click(x, y, keys);
    Settle();
  }
  void Repaint() {
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
  }
};

TEST_F(EditingFeedback, TheTrackToolShowsARubberBandFromTheFixedPointToTheCursor) {
  SetLineTool();
  const RECT area = Around(0, 0, 10, 0, 6);
  MouseTo(0, 0);
  Settle();
  const auto before = Pixels(area);
  ClickAndSettle(0, 0);
  ASSERT_EQ(b->EditMode, Mode_AddNewTrack);
  MouseTo(10, 0);
  Settle();
  const auto band = Pixels(area);
  EXPECT_GT(Differing(before, band), 50) << "the rubber band shows between the point and the cursor";
  Repaint();
  EXPECT_EQ(Pixels(area), band) << "a repaint keeps the rubber band";
  // Escape (the cancel) takes it away.
  CancelCurrentOperation(window, b);
  Settle();
  EXPECT_EQ(Changed(before, area), 0) << "nothing of the band is left";
}

// An accepted item is stored with its undo step, put on the display list and
// drawn at once, without a redraw of the whole view.
TEST_F(EditingFeedback, AnAcceptedCircleIsListedDrawnAndUndoable) {
  SetPixelsPerStep(40);
  const RECT area = Around(-3, -3, 3, 3, 2);
  MouseTo(0, 0);
  Settle();
  const auto before = Pixels(area);
  SetCircleTool();
  ClickAndSettle(0, 0);  // the circle of the current size rides on the cursor
  ASSERT_EQ(b->EditMode, Mode_AddNewCircle);
  EXPECT_GT(Changed(before, area), 10) << "its ghost shows";
  ClickAndSettle(0, 0);
  EXPECT_EQ(b->EditMode, Mode_Idle);
  EXPECT_EQ(ItemsOfType(Type_Circle).size(), 1u) << "the stored circle is on the display list";
  EXPECT_EQ(UndoCaption(), "Insert Circle");
  const auto drawn = Pixels(area);
  EXPECT_GT(Differing(before, drawn), 10) << "the circle is drawn when it is accepted";
  Repaint();
  EXPECT_EQ(Pixels(area), drawn) << "what shows is what the view holds";
}

// The via tool: the first click takes up a via that follows the mouse, the
// second stores it as an undo step of its own.
TEST_F(EditingFeedback, AViaFollowsTheMouseAndIsStoredAsAnUndoStep) {
  SetPixelsPerStep(40);
  StoreTrack(-8, 6, 8, 6);  // an earlier step whose caption must not stay
  const std::string earlier = UndoCaption();
  const RECT area = Around(-3, -3, 3, 3, 2);
  MouseTo(0, 0);
  Settle();
  const auto before = Pixels(area);
  SetViaTool();
  ClickAndSettle(0, 0);
  ASSERT_EQ(b->EditMode, Mode_AddNewVia);
  EXPECT_GT(Changed(before, area), 10) << "one click shows the via on the cursor";
  ClickAndSettle(0, 0);
  EXPECT_EQ(b->EditMode, Mode_Idle);
  EXPECT_EQ(ItemsOfType(Type_Hole).size(), 2u) << "the via and its drill";
  EXPECT_EQ(UndoCaption(), "Insert Hole");
  EXPECT_NE(UndoCaption(), earlier);
  EXPECT_GT(Changed(before, area), 10) << "the stored via is drawn";
}

// The rectangle tool places a rectangle of the current table size: its
// ghost shows that size while it follows the mouse, and the stored
// rectangle is drawn just as large where it was put down.
TEST_F(EditingFeedback, TheRectangleGhostFollowsTheMouseAtTheSizeItIsStoredWith) {
  SetPixelsPerStep(40);
  const RECT area = Around(-6, -6, 6, 6, 2);
  MouseTo(-4, -4);
  Settle();
  const auto before = Pixels(area);
  SetRectangleTool();
  ClickAndSettle(-4, -4);
  ASSERT_EQ(b->EditMode, Mode_AddNewRectangle);
  MouseTo(2, 1);
  Settle();
  const RECT ghost = ChangedExtent(before, Pixels(area), area);
  ASSERT_GT(ghost.right - ghost.left, 2) << "the ghost shows the rectangle's size";
  const POINT at = ClientPixel(2, 1);
  EXPECT_NEAR((ghost.left + ghost.right) / 2, at.x, 1) << "the ghost is centred on the cursor";
  EXPECT_NEAR((ghost.top + ghost.bottom) / 2, at.y, 1);
  ClickAndSettle(2, 1);
  ASSERT_EQ(ItemsOfType(Type_Rectangle).size(), 1u);
  const RECT drawn = ChangedExtent(before, Pixels(area), area);
  // The ghost's edges lie on the rectangle's border pixels, the fill within
  // them: one pixel each side apart at most.
  EXPECT_NEAR(drawn.left, ghost.left, 1);
  EXPECT_NEAR(drawn.top, ghost.top, 1);
  EXPECT_NEAR(drawn.right, ghost.right, 1);
  EXPECT_NEAR(drawn.bottom, ghost.bottom, 1);
}

// A clicked track is selected: its original leaves the display list (the
// working copy moves in its place) and it stays on the screen as the
// selection's ghost, through any repaint.
TEST_F(EditingFeedback, ASelectedTrackLeavesTheListAndShowsAsItsGhost) {
  StoreTrack(0, 0, 20, 0);
  StoreTrack(0, 6, 20, 6);
  ASSERT_EQ(ItemsOfType(Type_Track).size(), 2u);
  const RECT area = Around(0, 0, 20, 0, 4);
  MouseTo(-4, -4);
  Settle();
  const auto before = Pixels(area);
  b->ClickState = 1;
  ClickAndSettle(10, 0);
  ASSERT_EQ(Selected(), 1);
  const Entity* original = TowerEntity(b->SelectionList->original);
  const auto items = ItemsOfType(Type_Track);
  ASSERT_EQ(items.size(), 1u) << "only the other track is listed";
  EXPECT_NE(TowerEntity(items[0]->entity), original);
  Repaint();
  const auto shown = Pixels(area);
  EXPECT_GT(Differing(before, shown), 20) << "the selected track changed its look";
  const int lit = static_cast<int>(std::count_if(shown.begin(), shown.end(), [](std::uint32_t p) { return (p & 0xFFFFFF) != 0; }));
  EXPECT_GT(lit, 20) << "and did not vanish";
}

// Set Block Origin: the block origin goes to the clicked grid point.
TEST_F(EditingFeedback, SetBlockOriginPutsTheOriginOnTheGridPointClicked) {
  StoreTrack(0, 0, 20, 0);
  // A grid coarser than the fine grid the carried selection snaps the mouse
  // to: 100 thou.
  GridEntry& grid = static_cast<GridSet*>(b->Grids)->current;
  grid.kind = kGridCartesian;
  grid.unit = kGridUnitThou;
  grid.x.numerator = grid.y.numerator = 100;
  grid.x.denominator = grid.y.denominator = 1;
  b->ClickState = 1;
  ClickAndSettle(10, 0);
  ASSERT_EQ(b->EditMode, Mode_EditSelection);
  ASSERT_TRUE(RunFrameEditingCommand(frame, window, b, 437));
  Settle();
  ASSERT_EQ(b->EditMode, Mode_SetBlockOrigin);
  // A point whose grid point, taken to the fine grid, is another fine point
  // than the mouse's own: the click is snapped to the grid first.
  int probe = 1;
  pl3::Point expected{}, fineOnly{};
  for (; probe < 40; ++probe) {
    MouseTo(3, 4 + probe);
    pl3::Point p = b->Cursor;
    fineOnly = p;
    SnapXYFine(&fineOnly.x, &fineOnly.y);
    expected = p;
    SnapXY(&expected.x, &expected.y, 0);
    SnapXYFine(&expected.x, &expected.y);
    if (expected.x != fineOnly.x || expected.y != fineOnly.y) break;
  }
  ASSERT_LT(probe, 40) << "no point tells the two snaps apart";
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, Pixel(3, 4 + probe));
  SendMessageA(window, WM_LBUTTONUP, 0, Pixel(3, 4 + probe));
  EXPECT_EQ(b->EditMode, Mode_EditSelection);
  EXPECT_EQ(b->BlockOrigin.x, expected.x);
  EXPECT_EQ(b->BlockOrigin.y, expected.y);
  ASSERT_NE(b->OriginalBlockOrigin, nullptr);
  EXPECT_EQ(b->OriginalBlockOrigin->x, expected.x) << "a cancel puts the selection back from here";
}

}  // namespace
