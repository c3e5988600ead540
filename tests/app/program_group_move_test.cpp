// Moving what is selected, on a real board in a program run in-process
// (tests/app/escape_board.h): what a dragged rectangle holds moves whole,
// the board only shifted, never bent; a part picked by its body is ghosted
// where it will land, through its moves and turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/win_main.h"
#include "edit/edit_modes.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "geometry/transform.h"
#include "objects/type_codes.h"
#include "platform/responder.h"
#include "store/tower.h"
#include "tests/app/escape_board.h"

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
    std::vector<Shape> shifted = before;
    for (Shape& s : shifted) {
      // The placed part's turn stays; only its point moves.
      const std::size_t n = s.code == Type_SymbolInstance ? 1 : s.points.size();
      for (std::size_t k = 0; k < n; ++k) s.points[k] = {s.points[k].x + dx, s.points[k].y + dy};
    }
    std::sort(shifted.begin(), shifted.end());
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(after == shifted) << "an item was bent or left behind";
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

}  // namespace escapetest

