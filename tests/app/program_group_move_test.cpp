// Moving what is selected, on a real board in a program run in-process
// (tests/app/escape_board.h): what a dragged rectangle holds moves whole,
// the board only shifted, never bent; a part picked by its body is ghosted
// where it will land, through its moves and turns; the arrow keys move what
// is in hand by 1/20 inch a key; a width or layer chosen in a dialog for the
// item in hand changes that alone, wherever the mouse went over the dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/select_layer_dialog.h"
#include "app/win_main.h"
#include "edit/edit_modes.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "geometry/transform.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "store/tower.h"
#include "tests/app/escape_board.h"
#include "ui/size_dialogs.h"

namespace escapetest {

namespace {

// An item of the board by the points that place it.
struct Shape {
  std::uint16_t code;
  std::vector<pl3::Point> points;
  bool operator<(const Shape& o) const {
    if (code != o.code) return code < o.code;
    return std::lexicographical_compare(points.begin(), points.end(), o.points.begin(), o.points.end(),
                                        [](pl3::Point a, pl3::Point c) { return a.x != c.x ? a.x < c.x : a.y < c.y; });
  }
  bool operator==(const Shape& o) const {
    return code == o.code && points.size() == o.points.size() &&
           std::equal(points.begin(), points.end(), o.points.begin(),
                      [](pl3::Point a, pl3::Point c) { return a.x == c.x && a.y == c.y; });
  }
};

template <typename T>
T Read(const Entity* e) {
  T t{};
  std::memcpy(&t, EntityPayload(e), std::min<std::size_t>(sizeof t, e->payloadSize));
  return t;
}

// Every track, hole, circle, rectangle, plane and placed part of the board,
// in a fixed order.
std::vector<Shape> Shapes(const Board& b) {
  std::vector<Shape> shapes;
  const auto at = [](std::int32_t x, std::int32_t y) { return pl3::Point{x, y}; };
  for (const std::uint16_t code : {Type_Track, Type_Hole, Type_Circle, Type_Rectangle, Type_Plane,
                                   Type_SymbolInstance}) {
    Tower* all = GetChildTower(b.w->design, code);
    while (all && FindNextEntity(all)) {
      const Entity* e = TowerEntity(all);
      Shape s{code, {}};
      switch (code) {
        case Type_Track: {
          const auto t = Read<pl3::TrackLayout>(e);
          s.points = {at(t.x1, t.y1), at(t.x2, t.y2)};
          break;
        }
        case Type_Hole: {
          const auto h = Read<pl3::HoleLayout>(e);
          s.points = {at(h.centreX, h.centreY)};
          break;
        }
        case Type_Circle: {
          const auto c = Read<pl3::CircleLayout>(e);
          s.points = {at(c.centreX, c.centreY)};
          break;
        }
        case Type_Rectangle: {
          const auto r = Read<pl3::RectangleLayout>(e);
          for (const pl3::Point& p : r.corners) s.points.push_back(at(p.x, p.y));
          break;
        }
        case Type_Plane: {
          const auto* p = reinterpret_cast<const pl3::PolygonLayout*>(EntityPayload(e));
          for (int k = 0; k < p->count; ++k) s.points.push_back(at(pl3::PolygonPoints(p)[k].x, pl3::PolygonPoints(p)[k].y));
          break;
        }
        default: {
          pl3::Transform t = pl3::kIdentityTransform;
          if (const auto* stored = static_cast<const pl3::Transform*>(GetEntityData(all, Type_Transform))) t = *stored;
          s.points = {at(t.tx, t.ty), {t.a, t.b}, {t.c, t.d}};
          break;
        }
      }
      shapes.push_back(s);
    }
    ReleaseTower(&all);
  }
  std::sort(shapes.begin(), shapes.end());
  return shapes;
}

void Button(const Board& b, int x, int y, bool down) {
  POINT at{x, y};
  ClientToScreen(b.view, &at);
  pl3::InjectMouseButton(pl3::MouseButton::Left, down, at);
  pl3::PumpMessages();
}

// The start's splash stands over the middle of the view for a while: it is
// closed as its timer closes it, so that the mouse reaches the view there.
void CloseSplash() {
  if (SplashWindow && IsWindow(SplashWindow)) DestroyWindow(SplashWindow);
}

// Space over an empty spot, then a rectangle dragged by hand from one
// corner to the other and let go there.
void SelectByRectangle(const Board& b, int x0, int y0, int x1, int y1) {
  CloseSplash();
  PickAt(b, 380, 110);
  MouseTo(b, x0, y0);
  Button(b, x0, y0, true);
  Drag(b, x0, y0, x1, y1);
  Button(b, x1, y1, false);
}

// The via, by its centre: where the board went.
pl3::Point ViaAt(const Board& b) {
  Tower* via = NewestChildTower(b.w->design, Type_Hole);
  const auto h = Read<pl3::HoleLayout>(TowerEntity(via));
  ReleaseTower(&via);
  return {h.centreX, h.centreY};
}

// The pixels of the view as they are drawn now: all but a margin, where
// the part is moved to.
constexpr RECT kShown{40, 40, 664, 374};
struct Pixels {
  std::vector<COLORREF> colours;
  COLORREF At(int x, int y) const {
    return colours[static_cast<std::size_t>((y - kShown.top) * (kShown.right - kShown.left) +
                                            (x - kShown.left))];
  }
};
Pixels ViewPixels(const Board& b) {
  Pixels p;
  HDC dc = GetDC(b.view);
  for (int y = kShown.top; y < kShown.bottom; ++y)
    for (int x = kShown.left; x < kShown.right; ++x) p.colours.push_back(GetPixel(dc, x, y));
  ReleaseDC(b.view, dc);
  return p;
}

// How many pixels of a row (x0..x1 at y) or a column (y0..y1 at x) differ
// from the view as it was drawn.
int ChangedAlong(const Board& b, const Pixels& was, POINT from, POINT step, int count) {
  HDC dc = GetDC(b.view);
  int n = 0;
  for (int k = 0; k < count; ++k) {
    const int x = from.x + k * step.x, y = from.y + k * step.y;
    n += GetPixel(dc, x, y) != was.At(x, y);
  }
  ReleaseDC(b.view, dc);
  return n;
}
int ChangedInRow(const Board& b, const Pixels& was, int x0, int x1, int y) {
  return ChangedAlong(b, was, {x0, y}, {1, 0}, x1 - x0 + 1);
}
int ChangedInColumn(const Board& b, const Pixels& was, int x, int y0, int y1) {
  return ChangedAlong(b, was, {x, y0}, {0, 1}, y1 - y0 + 1);
}

// The pixel a world point is drawn at.
POINT PixelOf(const Board& b, pl3::Point p) {
  const auto zoom = static_cast<std::int32_t>(b.w->Zoom);
  return {p.x / zoom - b.w->ViewOriginX, p.y / zoom - b.w->ViewOriginY};
}
// The part's outline, 20 pixels about its origin, lies in the pixels kept.
bool Shown(POINT o) {
  return o.x - 20 >= kShown.left && o.x + 20 < kShown.right && o.y - 20 >= kShown.top &&
         o.y + 20 < kShown.bottom;
}

// The placement of the part: of its working copy while it is in hand.
pl3::Transform PartPlacement(const Board& b) {
  const Tower* part = nullptr;
  for (const SelectionInfo* s = b.w->SelectionList; s; s = s->next)
    if (TowerEntity(s->workingCopy)->typeCode == Type_SymbolInstance) part = s->workingCopy;
  Tower* stored = part ? nullptr : NewestChildTower(b.w->design, Type_SymbolInstance);
  pl3::Transform t = *static_cast<const pl3::Transform*>(GetEntityData(part ? part : stored, Type_Transform));
  ReleaseTower(&stored);
  return t;
}

// Every item of the board moved by (dx, dy); a placed part keeps its turn.
std::vector<Shape> Shifted(std::vector<Shape> shapes, std::int32_t dx, std::int32_t dy) {
  for (Shape& s : shapes) {
    const std::size_t n = s.code == Type_SymbolInstance ? 1 : s.points.size();
    for (std::size_t k = 0; k < n; ++k) s.points[k] = {s.points[k].x + dx, s.points[k].y + dy};
  }
  std::sort(shapes.begin(), shapes.end());
  return shapes;
}

// The board's one track, as stored.
pl3::TrackLayout StoredTrack(const Board& b) {
  Tower* track = NewestChildTower(b.w->design, Type_Track);
  const auto t = Read<pl3::TrackLayout>(TowerEntity(track));
  ReleaseTower(&track);
  return t;
}

constexpr std::int32_t kKeyStep = 1'828'800;  // 1/20 inch

// The mouse over the dialog, as a hand goes to its buttons: a move to a
// pixel of the view far from what is in hand, made while the dialog is up.
void MouseOverDialog(const Board& b) {
  POINT at{600, 350};
  ClientToScreen(b.view, &at);
  pl3::InjectMouseMove(at);
}

// The row of the Select Layer list that shows the layer.
int LayerRow(HWND dialog, std::uint8_t layer) {
  const auto rows = static_cast<int>(SendDlgItemMessage(dialog, kSelectLayerList, LB_GETCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row)
    if (SendDlgItemMessage(dialog, kSelectLayerList, LB_GETITEMDATA, static_cast<WPARAM>(row), 0) == layer) return row;
  return -1;
}


}  // namespace

// A rectangle round the whole board, a move of 30 pixels and a click: every
// track, the via, the circle, the rectangle, every corner of the plane and
// the placed part move by one offset.
TEST(ProgramGroupMove, ARectangleRoundTheBoardMovesItWhole) {
  OnBoardWithItems([](Board& b) {
    const pl3::Point via = ViaAt(b);
    const std::vector<Shape> before = Shapes(b);
    pl3::ClearResponderRecords();
    SelectByRectangle(b, 42, 42, 664, 372);
    ASSERT_EQ(b.w->EditMode, Mode_EditSelection);
    for (const SelectionInfo* s = b.w->SelectionList; s; s = s->next)
    Drag(b, 664, 372, 634, 342);
    Click(b, 634, 342);
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) ADD_FAILURE() << r.caption << ": " << r.text;
    EXPECT_EQ(b.w->EditMode, Mode_Idle);
    const pl3::Point moved = ViaAt(b);
    const std::int32_t dx = moved.x - via.x, dy = moved.y - via.y;
    EXPECT_TRUE(dx != 0 || dy != 0) << "the board did not move";
    const std::vector<Shape> after = Shapes(b);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(after == Shifted(before, dx, dy)) << "an item was bent or left behind";
  });
}

// The part is picked by a click on its body after an earlier move left the
// block origin elsewhere. While it is in hand its ghost (the top edge of its
// outline, 40 pixels long and 8 above its origin) is drawn where the part
// will land, across the mouse's moves and a turn by "."; the click puts the
// part down there, turned.
TEST(ProgramGroupMove, APartPickedByItsBodyIsGhostedWhereItLands) {
  OnBoardWithItems([](Board& b) {
    CloseSplash();
    // The via moved first: the block origin is left at its new place.
    PickAt(b, 300, 60);
    Drag(b, 300, 60, 340, 100);
    Click(b, 340, 100);
    ASSERT_EQ(b.w->EditMode, Mode_Idle);
    MouseTo(b, 380, 110);
    const Pixels board = ViewPixels(b);
    PickAt(b, 562, 282);
    ASSERT_EQ(b.w->EditMode, Mode_EditSelection);
    const pl3::Transform picked = PartPlacement(b);
    for (const POINT at : {POINT{450, 170}, POINT{340, 170}}) {
      MouseTo(b, at.x, at.y);
      const pl3::Transform t = PartPlacement(b);
      const POINT o = PixelOf(b, {t.tx, t.ty});
      ASSERT_TRUE(Shown(o)) << "the part went to " << o.x << "," << o.y;
      EXPECT_GE(ChangedInRow(b, board, o.x - 18, o.x + 18, o.y - 8), 30) << "no ghost where the part would land, at "
                                                                          << o.x << "," << o.y;
    }
    EXPECT_NE(PartPlacement(b).tx, picked.tx) << "the part did not follow the mouse";
    // Zoomed in about the mouse, the ghost is drawn again where the part
    // now shows: a move then erases it there (the pixels change back) and
    // draws it at the new place.
    Press(b, 'Z');
    const Pixels zoomed = ViewPixels(b);
    const pl3::Transform before = PartPlacement(b);
    const POINT was = PixelOf(b, {before.tx, before.ty});
    ASSERT_TRUE(Shown(was)) << "the part shows at " << was.x << "," << was.y;
    POINT mouse{};
    GetCursorPos(&mouse);
    ScreenToClient(b.view, &mouse);
    MouseTo(b, mouse.x + 240, mouse.y);
    const pl3::Transform after = PartPlacement(b);
    const POINT now = PixelOf(b, {after.tx, after.ty});
    ASSERT_TRUE(Shown(now)) << "the part went to " << now.x << "," << now.y;
    ASSERT_GT(now.x, was.x + 40) << "the part did not follow the mouse after the zoom";
    EXPECT_GE(ChangedInRow(b, zoomed, was.x - 30, was.x + 30, was.y - 16), 50) << "the ghost was not where the part was";
    EXPECT_GE(ChangedInRow(b, zoomed, now.x - 30, now.x + 30, now.y - 16), 50) << "no ghost where the part now is";
    Press(b, 'U');
    const Pixels unzoomed = ViewPixels(b);
    const pl3::Transform unturned = PartPlacement(b);
    const POINT flat = PixelOf(b, {unturned.tx, unturned.ty});
    ASSERT_TRUE(Shown(flat)) << "the part shows at " << flat.x << "," << flat.y;
    Press(b, VK_OEM_PERIOD);
    const pl3::Transform turned = PartPlacement(b);
    EXPECT_NE(turned.a, pl3::kIdentityTransform.a) << "the part did not turn";
    const POINT o = PixelOf(b, {turned.tx, turned.ty});
    ASSERT_TRUE(Shown(o)) << "the part went to " << o.x << "," << o.y;
    // Turned a quarter, the edge stands upright 8 pixels to one side; the
    // unturned edge is gone.
    const int upright = std::max(ChangedInColumn(b, unzoomed, o.x - 8, o.y - 18, o.y + 18),
                                 ChangedInColumn(b, unzoomed, o.x + 8, o.y - 18, o.y + 18));
    EXPECT_GE(upright, 30) << "the ghost does not show the turn";
    EXPECT_GE(ChangedInRow(b, unzoomed, flat.x - 18, flat.x + 18, flat.y - 8), 30) << "the unturned ghost was left";
    GetCursorPos(&mouse);
    ScreenToClient(b.view, &mouse);
    Click(b, mouse.x, mouse.y);
    EXPECT_EQ(b.w->EditMode, Mode_Idle);
    const pl3::Transform put = PartPlacement(b);
    EXPECT_EQ(put.tx, turned.tx);
    EXPECT_EQ(put.ty, turned.ty);
    EXPECT_EQ(put.a, turned.a);
    EXPECT_EQ(put.b, turned.b);
  });
}

// A rectangle round the whole board, then Right three times, Down twice and
// Enter: every item moves by three and two steps of 1/20 inch, nothing
// bent. A part picked by its body then moves the same way by Left twice, Up
// once and Enter.
TEST(ProgramGroupMove, ArrowKeysMoveWhatIsInHandByTheirSteps) {
  OnBoardWithItems([](Board& b) {
    const std::vector<Shape> before = Shapes(b);
    const pl3::Point via = ViaAt(b);
    pl3::ClearResponderRecords();
    SelectByRectangle(b, 42, 42, 664, 372);
    ASSERT_EQ(b.w->EditMode, Mode_EditSelection);
    // Released, the rectangle holds the board where it was: the mouse set on
    // the first item's point moved nothing.
    for (const SelectionInfo* s = b.w->SelectionList; s; s = s->next) {
      EXPECT_EQ(s->currentPoint.x, s->grabPoint.x) << "type " << TowerEntity(s->workingCopy)->typeCode;
      EXPECT_EQ(s->currentPoint.y, s->grabPoint.y) << "type " << TowerEntity(s->workingCopy)->typeCode;
    }
    // A step is some 114 pixels here.
    for (const std::uint16_t key : {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_DOWN}) Press(b, key);
    Press(b, VK_RETURN);
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) ADD_FAILURE() << r.caption << ": " << r.text;
    EXPECT_EQ(b.w->EditMode, Mode_Idle);
    EXPECT_TRUE(Shapes(b) == Shifted(before, 3 * kKeyStep, 2 * kKeyStep))
        << "the board in hand did not move by three steps right and two down (the via went by "
        << ViaAt(b).x - via.x << ", " << ViaAt(b).y - via.y << ")";

    const pl3::Transform part = PartPlacement(b);
    CentreViewOnPoint(b.view, {part.tx, part.ty});
    const POINT body = PixelOf(b, {part.tx, part.ty});
    PickAt(b, body.x + 2, body.y + 2);
    ASSERT_EQ(b.w->EditMode, Mode_EditSelection);
    for (const std::uint16_t key : {VK_LEFT, VK_LEFT, VK_UP}) Press(b, key);
    Press(b, VK_RETURN);
    EXPECT_EQ(b.w->EditMode, Mode_Idle);
    const pl3::Transform put = PartPlacement(b);
    EXPECT_EQ(put.tx, part.tx - 2 * kKeyStep);
    EXPECT_EQ(put.ty, part.ty - kKeyStep);
  });
}

// A rectangle round the track alone, let go near its first end: the track
// is held whole, by its middle snapped to the grid (not by the end the
// rectangle ended at), and the mouse is set there, snapped as what is in
// hand is; Right and Enter then move it by exactly one step.
TEST(ProgramGroupMove, ARectangleHoldsATrackByItsMiddle) {
  OnBoardWithItems([](Board& b) {
    const pl3::TrackLayout was = StoredTrack(b);
    SelectByRectangle(b, 215, 80, 45, 45);
    ASSERT_EQ(b.w->EditMode, Mode_EditSelection);
    const SelectionInfo* held = b.w->SelectionList;
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(held->next, nullptr) << "the rectangle took more than the track";
    pl3::Point middle{static_cast<std::int32_t>(static_cast<std::uint32_t>(was.x1) / 2 +
                                                static_cast<std::uint32_t>(was.x2) / 2),
                      static_cast<std::int32_t>(static_cast<std::uint32_t>(was.y1) / 2 +
                                                static_cast<std::uint32_t>(was.y2) / 2)};
    SnapXY(&middle.x, &middle.y, 0);
    EXPECT_EQ(held->grabPoint.x, middle.x);
    EXPECT_EQ(held->grabPoint.y, middle.y);
    pl3::Point mouse = middle;
    SnapXYFine(&mouse.x, &mouse.y);
    EXPECT_EQ(b.w->Cursor.x, mouse.x);
    EXPECT_EQ(b.w->Cursor.y, mouse.y);
    POINT pointer{};
    GetCursorPos(&pointer);
    ScreenToClient(b.view, &pointer);
    const POINT expected = PixelOf(b, mouse);
    EXPECT_LE(std::abs(pointer.x - expected.x), 1) << "the pointer is not on the track's middle";
    EXPECT_LE(std::abs(pointer.y - expected.y), 1) << "the pointer is not on the track's middle";
    Press(b, VK_RIGHT);
    Press(b, VK_RETURN);
    const pl3::TrackLayout now = StoredTrack(b);
    EXPECT_EQ(now.x1, was.x1 + kKeyStep);
    EXPECT_EQ(now.x2, was.x2 + kKeyStep);
    EXPECT_EQ(now.y1, was.y1);
    EXPECT_EQ(now.y2, was.y2);
  });
}

// The track picked and given a new width by W, by "Options", "Set Size..."
// and a new layer by L; while each dialog is up the mouse goes elsewhere
// over the view, and Enter then puts the track down: it changed its width
// or its layer, and nothing else moved.
TEST(ProgramGroupMove, AWidthOrLayerChangeChangesNothingElse) {
  OnBoardWithItems([](Board& b) {
    CloseSplash();
    pl3::SetDialogHook("SELECTSIZEDLG", [&b](HWND dialog) {
      MouseOverDialog(b);
      SendDlgItemMessage(dialog, kSelectSizeList, LB_SETCURSEL, 10, 0);
      pl3::ClickDialogButton(dialog, IDOK);
    });
    pl3::SetDialogHook("SELECTLAYERDLG", [&b](HWND dialog) {
      MouseOverDialog(b);
      ASSERT_TRUE(pl3::PickDialogListItem(dialog, kSelectLayerList, LayerRow(dialog, Layer_Bottom)));
      pl3::ClickDialogButton(dialog, IDOK);
    });
    struct Road {
      const char* name;
      void (*change)(const Board&);
      bool layer;
    };
    const Road roads[] = {
        {"W", [](const Board& board) { Press(board, 'W'); }, false},
        {"Options, Set Size...",
         [](const Board& board) {
           SendMessageA(board.frame, WM_COMMAND, 2029, 0);
           pl3::PumpMessages();
         },
         false},
        {"L", [](const Board& board) { Press(board, 'L'); }, true},
    };
    for (const Road& road : roads) {
      const pl3::TrackLayout was = StoredTrack(b);
      const std::vector<Shape> others = Shapes(b);
      PickAt(b, 130, 60);
      ASSERT_EQ(b.w->EditMode, Mode_EditSelection) << road.name;
      road.change(b);
      Press(b, VK_RETURN);
      EXPECT_EQ(b.w->EditMode, Mode_Idle) << road.name;
      const pl3::TrackLayout now = StoredTrack(b);
      EXPECT_EQ(now.x1, was.x1) << road.name;
      EXPECT_EQ(now.y1, was.y1) << road.name;
      EXPECT_EQ(now.x2, was.x2) << road.name;
      EXPECT_EQ(now.y2, was.y2) << road.name;
      if (road.layer) {
        EXPECT_EQ(now.head.layer, Layer_Bottom) << road.name;
      } else {
        EXPECT_EQ(now.head.layer, was.head.layer) << road.name;
        EXPECT_TRUE(now.head.sizeFlags & kSizeByIndex) << road.name;
        EXPECT_EQ(now.head.sizeIndex, 10u) << road.name;
      }
      EXPECT_TRUE(Shapes(b) == others) << road.name << ": an item moved";
    }
    pl3::ClearDialogHooks();
  });
}

}  // namespace escapetest
