// What a user sees while editing a board, through the mouse messages a user
// makes in a board window: the ghosts of the tools, the items an accept
// stores (on the display list and in the view's pixels, with their undo
// step), and the selection. Pixels are read from the window's surface on the
// headless backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/frame_command_hub.h"
#include "app/frame_editing_commands.h"
#include "draw/display_list.h"
#include "edit/edit_modes.h"
#include "edit/mouse_road.h"
#include "edit/engine_seams.h"
#include "edit/selection.h"
#include "edit/tool_commands.h"
#include "edit/window_data.h"
#include "objects/graphic_records.h"
#include "objects/info_boxes.h"
#include "objects/grid_sets.h"
#include "objects/type_codes.h"
#include "geometry/view_mapping.h"
#include "objects/view_seams.h"
#include "platform/menus.h"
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
  // A command of the frame's menus, as a click on the menu item sends it.
  void MenuCommand(UINT id) {
    DoFrameCommand(frame, MAKEWPARAM(id, 0), 0, nullptr);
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
  MenuCommand(256);  // Insert, Circle: the circle of the current size rides on the cursor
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

// Insert, Via takes up a via on the cursor; one click stores it as an undo
// step of its own, and it shows at once.
TEST_F(EditingFeedback, OneClickStoresTheViaInHandWithItsOwnUndoStep) {
  SetPixelsPerStep(40);
  StoreTrack(-8, 6, 8, 6);  // an earlier step whose caption must not stay
  const std::string earlier = UndoCaption();
  const RECT area = Around(-3, -3, 3, 3, 2);
  MouseTo(0, 0);
  Settle();
  const auto before = Pixels(area);
  MenuCommand(457);
  ASSERT_EQ(b->EditMode, Mode_AddNewVia);
  EXPECT_GT(Changed(before, area), 10) << "the via rides on the cursor";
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
  MenuCommand(258);  // Insert, Rectangle: the rectangle rides on the cursor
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

// A ghost held over the coordinate origin's marker while the view repaints
// (the paint takes the overlays off and puts them back) leaves nothing
// behind when it moves on: the marker, drawn with a copy pen, lies under the
// XOR ghost both times.
TEST_F(EditingFeedback, AGhostOverTheOriginMarkerLeavesNothingAfterARepaint) {
  SetPixelsPerStep(20);
  b->CoordinateOrigin = World(0, 0);
  Repaint();
  const RECT area = Around(-3, -3, 3, 3, 8);
  MouseTo(10, 10);
  Settle();
  const auto before = Pixels(area);
  MenuCommand(258);  // Insert, Rectangle: the rectangle rides on the cursor
  ASSERT_EQ(b->EditMode, Mode_AddNewRectangle);
  MouseTo(0, 0);
  Settle();
  const auto ghost = Pixels(area);
  ASSERT_GT(Differing(before, ghost), 10) << "the ghost shows over the marker";
  Repaint();
  EXPECT_EQ(Pixels(area), ghost) << "a repaint shows the ghost as it was";
  MouseTo(10, 10);
  Settle();
  EXPECT_EQ(Differing(before, Pixels(area)), 0) << "the ghost took all of itself along";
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

// The polygon tool: each left click fixes the vertex that follows the mouse
// and starts the next; the ghost shows the edges drawn so far.
TEST_F(EditingFeedback, LeftClicksAddThePolygonsVertices) {
  SetPixelsPerStep(20);
  const RECT area = Around(0, 0, 8, 8, 4);
  MouseTo(0, 0);
  Settle();
  const auto before = Pixels(area);
  SetPolygonTool();
  ClickAndSettle(0, 0);
  ASSERT_EQ(b->EditMode, Mode_AddNewPolygon);
  ASSERT_NE(b->PendingRecord, nullptr);
  const int start = b->PendingRecord->as<PolygonHead>().count;
  MouseTo(8, 0);
  ClickAndSettle(8, 0);
  MouseTo(8, 8);
  ClickAndSettle(8, 8);
  MouseTo(0, 8);
  Settle();
  ASSERT_NE(b->PendingRecord, nullptr);
  EXPECT_EQ(b->PendingRecord->as<PolygonHead>().count, start + 2) << "two vertices fixed by two clicks";
  const auto ghost = Pixels(area);
  EXPECT_GT(Differing(before, ghost), 100) << "the edges show";
  Repaint();
  EXPECT_EQ(Pixels(area), ghost) << "a repaint keeps them";
}

// Shift in Edit Selection holds the selection's ghost without the angle
// assist until it is released: the view is as it was after the release,
// however often the key repeated, and the mouse moves it on from there.
TEST_F(EditingFeedback, ShiftRedrawsTheSelectionGhostAndItsReleaseGivesItBack) {
  StoreTrack(0, 0, 12, 6);  // diagonal: its ghost takes the assist's bend
  b->SelectionAngleAssist = 1;
  b->ClickState = 1;
  ClickAndSettle(6, 3);
  ASSERT_EQ(b->EditMode, Mode_EditSelection);
  const RECT area = Around(-2, -2, 14, 8, 4);
  MouseTo(6, 3);
  Settle();
  const auto held = Pixels(area);
  pl3::InjectKey(VK_SHIFT, true);
  pl3::InjectKey(VK_SHIFT, true);  // the key repeats
  Settle();
  EXPECT_TRUE(b->ShiftGhostShown);
  const auto shifted = Pixels(area);
  EXPECT_NE(shifted, held) << "the ghost is drawn without the bend while Shift is held";
  Repaint();
  EXPECT_EQ(Pixels(area), shifted) << "a repaint keeps the Shift ghost";
  pl3::InjectKey(VK_SHIFT, false);
  Settle();
  EXPECT_FALSE(b->ShiftGhostShown);
  EXPECT_EQ(Pixels(area), held) << "the release gives the ghost with the bend back";
}

// An info box's leaders reach the display list with the box they belong to.
TEST_F(EditingFeedback, AnInfoBoxIsListedWithItsLeaders) {
  Tower* box = CreateInfoBox(b->design, "check", 1);
  ASSERT_NE(box, nullptr);
  const pl3::Point a = World(0, 0), c = World(10, 4);
  AddInfoBoxPoint(box, a.x, a.y);
  AddInfoBoxPoint(box, c.x, c.y);
  PlaceInfoBoxLabel(box);
  int leaders = 0;
  const auto* list = static_cast<const DisplayList*>(b->Display);
  for (const DisplayNode* n = list->lists[DisplayList_Markers]; n; n = n->next)
    if (n->item->kind == 1 && TowerEntity(n->item->entity) == TowerEntity(box)) ++leaders;
  EXPECT_EQ(leaders, 2) << "one leader from each point to the label";
  ReleaseTower(&box);
}

// The print zone dragged in mode 105 is kept, or dropped when it has no
// area, and the frame's "Clear Print Zone" follows.
TEST_F(EditingFeedback, ClearPrintZoneFollowsTheDraggedZone) {
  // The frame's menu of a board, as activating the board builds it.
  ChangeMenu(static_cast<int>(b->editorKind));
  ASSERT_NE(GetMenuState(GetMenu(frame), 2475, MF_BYCOMMAND), static_cast<UINT>(-1));
  const struct {
    int x2, y2;
    bool kept;
  } drags[] = {{6, 4, true}, {0, 4, false}};
  for (const auto& d : drags) {
    b->EditMode = Mode_SetPrintZone;
    Press(0, 0);
    MouseTo(d.x2, d.y2, MK_LBUTTON);
    Release(d.x2, d.y2);
    Settle();
    const UINT state = GetMenuState(GetMenu(frame), 2475, MF_BYCOMMAND);
    EXPECT_EQ((state & MF_GRAYED) == 0, d.kept) << d.x2;
    EXPECT_EQ(b->PrintZone.xmin != -1, d.kept) << d.x2;
  }
}

// A track whose end is dragged with the selection's angle assist on shows
// the bend the accept stores: what the ghost shows is what is kept.
TEST_F(EditingFeedback, ADraggedTrackEndIsStoredAsItsGhostShowedIt) {
  SetPixelsPerStep(20);
  StoreTrack(0, 0, 20, 0);
  b->SelectionAngleAssist = 1;
  b->ClickState = 1;
  ClickAndSettle(20, 0);  // on the track's second end
  ASSERT_EQ(Selected(), 1);
  ASSERT_EQ(b->SelectionList->grabbedPart, 2) << "held by its end";
  MouseTo(26, 6);
  Settle();
  // The end rides on the (fine) snapped cursor; the orthogonal bend puts the
  // corner level with the fixed end.
  const pl3::Point end = b->BlockOrigin, start = World(0, 0);
  const pl3::Point corner{end.x, start.y}, across{(start.x + end.x) / 2, (start.y + end.y) / 2};
  auto around = [&](pl3::Point at) {
    pl3::WorldToView(at.x, at.y);
    return Pixels(RECT{at.x - 3, at.y - 3, at.x + 4, at.y + 4});
  };
  const std::vector<std::uint32_t> blank(49, 0);
  EXPECT_NE(around(corner), blank) << "the ghost bends at the corner";
  EXPECT_EQ(around(across), blank) << "and does not cut across";
  ClickAndSettle(26, 6);
  EXPECT_EQ(ItemsOfType(Type_Track).size(), 2u) << "the bend is stored as two segments";
  EXPECT_NE(around(corner), blank);
  EXPECT_EQ(around(across), blank);
}

}  // namespace
