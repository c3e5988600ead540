/*
 * Checks how mouse input turns into a cursor position, a zoom, a scroll step or a coordinate
 * origin. The view services that the tested functions call are defined here as fakes that append a
 * text to gCalls, so a test sees which services ran and in what order. The fixture makes its own
 * window record the active one; tests set its fields, call a function and read the fields back.
 * Several tests compare the whole log without clearing it first, so it has to be empty when they
 * start.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "objects/cursor_zoom.h"
#include "objects/view_seams.h"
#include "edit/picking_tool_seams.h"
#include "platform/reset_hooks.h"
#include "platform/scroll.h"
#include "platform/user.h"
#include "platform/user_constants.h"

// The view services, recorded; the grid snaps to 1,000,000 units, the fine
// snap to 1,000.
namespace {
std::vector<std::string> gCalls;
int gAttached = 0;
void ResetFakes() {
  gCalls.clear();
  gAttached = 0;
}
// The initialiser runs for its side effect: it hands ResetFakes to the reset hooks during static
// initialisation.
const bool gRegistered = pl3::RegisterGlobalReset(&ResetFakes);
std::string At(const char* what, pl3::Point p) { return std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y); }
}  // namespace

// Integer division cuts towards zero, so 302,999,999 becomes 302,000,000 and not the nearer
// 303,000,000.
void SnapXY(std::int32_t* x, std::int32_t* y, int) {
  *x = *x / 1000000 * 1000000;
  *y = *y / 1000000 * 1000000;
}
void SnapXYFine(std::int32_t* x, std::int32_t* y) {
  *x = *x / 1000 * 1000;
  *y = *y / 1000 * 1000;
}
int IsItemAttachedToCursor() { return gAttached; }
// Like the real one, it takes the point as the mouse's and warps the
// pointer, which queues a mouse move.
void SetCursorToPoint(void*, pl3::Point p) {
  gCalls.push_back(At("pointer", p));
  if (ActiveWindowData) {
    ActiveWindowData->MouseWorld = p;
    ActiveWindowData->MousePixel = {p.x / 1000000, p.y / 1000000};
  }
  SetCursorPos(p.x / 1000000, p.y / 1000000);
}
void CentreViewOnPoint(void*, pl3::Point p) { gCalls.push_back(At("centre", p)); }
// The 7 is a mark: a caller that returns 7 has passed on this result, as MoveCursorToPoint is
// expected to.
int UpdateStatusBar(void*) {
  gCalls.push_back("status");
  return 7;
}
void RedrawView(void*) { gCalls.push_back("redraw"); }
// The query click of the picking tools, never clicked here.
int ShowObjectInformationAt(HWND, pl3::Point) { return 1; }
void DoScroll(void*, std::uint32_t bar, std::uint32_t code) {
  gCalls.push_back(std::string(bar == WM_HSCROLL ? "h" : "v") + (code == SB_LINEDOWN ? " down" : " up"));
}

namespace {

class CursorZoom : public testing::Test {
 protected:
  void SetUp() override { ActiveWindowData = &w_; }
  CurrentWindowData w_{};
  // hasWorldPoint has to be set, since TrackMouseCursor leaves everything alone for a record
  // without it.
  MouseRecord Record(pl3::Point world) {
    MouseRecord r{};
    r.hasWorldPoint = 1;
    r.world = world;
    return r;
  }
};

TEST_F(CursorZoom, ZoomStepsHoldTheLimitsAndAlwaysCentre) {
  struct Case {
    std::uint32_t from;
    bool out;
    std::uint32_t to;
  };
  // A step halves or doubles the zoom and is then held to 500..1,024,000: 600 would halve to 300
  // and stops at 500, 600,000 would double to 1,200,000 and stops at 1,024,000.
  const Case cases[] = {
      {600, false, 500}, {500, false, 500}, {64000, false, 32000}, {1024000, true, 1024000},
      {600000, true, 1024000}, {1000, true, 2000},
  };
  const pl3::Point p{300000000, 400000000};
  for (const Case& c : cases) {
    gCalls.clear();
    w_.Zoom = c.from;
    // The value 1 tells a factor left alone at the limit from one that was worked out again.
    pl3::g_raster.viewFactor = 1;
    c.out ? ZoomOutAtPoint(nullptr, Record(p)) : ZoomInAtPoint(nullptr, Record(p));
    EXPECT_EQ(w_.Zoom, c.to) << c.from;
    ASSERT_FALSE(gCalls.empty());
    EXPECT_EQ(gCalls.back(), "centre 300000000,400000000");
    if (c.from == c.to) {
      EXPECT_EQ(gCalls.size(), 1u) << "at the limit only the centring";
      EXPECT_EQ(pl3::g_raster.viewFactor, 1u);
    } else {
      EXPECT_EQ(gCalls.front(), "pointer 300000000,400000000");
      EXPECT_EQ(pl3::g_raster.viewFactor, 0xFFFFFFFFu / c.to);
    }
  }
}

TEST_F(CursorZoom, ZoomLevels) {
  // Each level doubles the one before, from 2,000: level 4 gives 2,000 * 16 = 32,000 and level 9
  // gives 2,000 * 512 = 1,024,000, the upper limit.
  const std::pair<char, std::uint32_t> cases[] = {{'0', 2000}, {'1', 4000}, {'4', 32000}, {'9', 1024000}};
  for (auto [level, zoom] : cases) {
    ZoomToLevel(nullptr, Record({0, 0}), level);
    EXPECT_EQ(w_.Zoom, zoom) << level;
    EXPECT_EQ(pl3::g_raster.viewFactor, 0xFFFFFFFFu / zoom);
  }
}

TEST_F(CursorZoom, MouseMovesTheCursorByViewSteps) {
  w_.Zoom = 1000;
  MouseRecord r = Record({500000000, 600000000});
  // The step is the pixel difference times the zoom: x moves 3 * 1,000 and y moves -2 * 1,000. The
  // record's view point then takes the mouse's pixel, so the second call finds no difference.
  r.view = {10, 20};
  r.mouseView = {13, 18};
  TrackMouseCursor(nullptr, r);
  EXPECT_EQ(r.world.x, 500003000);
  EXPECT_EQ(r.world.y, 599998000);
  EXPECT_EQ(r.previousWorld.x, 500000000);
  EXPECT_EQ(r.view.x, 13);
  EXPECT_EQ(w_.DisplayedCursor.x, 500003000);
  EXPECT_EQ(gCalls, std::vector<std::string>{"status"});

  gCalls.clear();
  TrackMouseCursor(nullptr, r);
  EXPECT_TRUE(gCalls.empty()) << "no move, no refresh";
}

TEST_F(CursorZoom, LockedAxisStaysAndEditModesSnapTheShownPoint) {
  w_.Zoom = 1000;
  // This lock holds x: neither the world x nor the view x takes up the 50 pixels, while y still
  // moves by 1 * 1,000. The snap applies to the displayed point; the record keeps the exact
  // 600,001,000.
  w_.AxisLock = 1;
  w_.EditMode = 3;
  MouseRecord r = Record({500000000, 600000000});
  r.mouseView = {50, 1};
  TrackMouseCursor(nullptr, r);
  EXPECT_EQ(r.world.x, 500000000);
  EXPECT_EQ(r.view.x, 0);
  EXPECT_EQ(r.world.y, 600001000);
  EXPECT_EQ(w_.DisplayedCursor.y, 600000000) << "snapped to the grid";
  gAttached = 1;
  r.mouseView = {50, 3};
  TrackMouseCursor(nullptr, r);
  EXPECT_EQ(w_.DisplayedCursor.y, 600003000) << "fine snap while items follow the cursor";
}

TEST_F(CursorZoom, CursorStaysAtTheEdgeAndRejoinsTheMouse) {
  w_.Zoom = 1000000;
  w_.ViewOriginX = 0;
  MouseRecord r = Record({183880000, 600000000});
  r.view = {183, 600};
  // The step would reach 183,880,000 - 33 * 1,000,000 = 150,880,000, and the cursor is held at
  // kAreaLow instead.
  r.mouseView = {150, 600};
  TrackMouseCursor(nullptr, r);
  EXPECT_EQ(r.world.x, kAreaLow);
  for (int x : {140, 100, 0, -50}) {
    r.mouseView.x = x;
    TrackMouseCursor(nullptr, r);
    EXPECT_EQ(r.world.x, kAreaLow) << x;
  }
  // Adding steps to the held cursor would leave it apart from the mouse by the distance lost at
  // the edge, so the position is taken afresh: 300 * 1,000,000 plus the origin 0.
  r.mouseView.x = 300;
  TrackMouseCursor(nullptr, r);
  EXPECT_EQ(r.world.x, 300000000) << "back inside: the absolute position";
  // 5,000 * 1,000,000 does not fit in 32 bits, so the limit has to be applied before the value is
  // narrowed.
  r.mouseView.x = 5000;
  TrackMouseCursor(nullptr, r);
  EXPECT_EQ(r.world.x, kAreaHigh);
}

TEST_F(CursorZoom, RecordWithoutWorldPointChangesNothing) {
  w_.DisplayedCursor = {400000000, 500000000};
  w_.EditMode = 1;
  MouseRecord r{};
  r.mouseView = {40, 50};
  r.world = {300000000, 300000000};
  TrackMouseCursor(nullptr, r);
  EXPECT_EQ(r.world.x, 300000000) << "nothing tracked";
  EXPECT_EQ(r.previousWorld.x, 0);
  EXPECT_EQ(w_.DisplayedCursor.x, 400000000);
  EXPECT_EQ(w_.DisplayedCursor.y, 500000000);
  EXPECT_TRUE(gCalls.empty()) << "no status refresh, no redraw";
}

TEST_F(CursorZoom, ResetOriginTakesTheSnapOriginOnlyInsideTheArea) {
  // {100, 100} lies outside the area, so a fixed fallback point is taken; the two limits
  // themselves count as inside. Bit 0x2 of ViewFlags is cleared and the other bits are kept.
  w_.SnapOrigin = {100, 100};
  w_.ViewFlags = 0x7;
  ResetCoordinateOrigin(nullptr);
  EXPECT_EQ(w_.CoordinateOrigin.x, 1005000000);
  EXPECT_EQ(w_.CoordinateOrigin.y, 1005000000);
  EXPECT_EQ(w_.ViewFlags, 0x5u);
  EXPECT_EQ(gCalls, std::vector<std::string>{"redraw"});
  w_.SnapOrigin = {kAreaLow, kAreaHigh};
  ResetCoordinateOrigin(nullptr);
  EXPECT_EQ(w_.CoordinateOrigin.x, kAreaLow);
  EXPECT_EQ(w_.CoordinateOrigin.y, kAreaHigh);
}

TEST_F(CursorZoom, SetOriginSnapsThePoint) {
  SetCoordinateOrigin(nullptr, Record({201234567, 302999999}));
  EXPECT_EQ(w_.CoordinateOrigin.x, 201000000);
  EXPECT_EQ(w_.CoordinateOrigin.y, 302000000);
}

TEST_F(CursorZoom, MovingTheCursorOutOfViewCentresOnIt) {
  w_.Zoom = 1000;
  EXPECT_EQ(MoveCursorToPoint(nullptr, {500000000, 500000000}), 7);
  EXPECT_EQ(w_.Cursor.x, 500000000);
  EXPECT_EQ(w_.DisplayedCursor.y, 500000000);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"pointer 500000000,500000000", "centre 500000000,500000000", "status"}));
}

TEST_F(CursorZoom, MovingTheCursorDropsTheWarpsMouseMoveAndTakesTheMouseAlong) {
  // A window under the pointer, for the warp's mouse move to go to.
  WNDCLASSA viewClass{};
  viewClass.lpfnWndProc = DefWindowProcA;
  viewClass.lpszClassName = "CursorZoomView";
  RegisterClassA(&viewClass);
  // Covers pixels 0 to 199 both ways, so both warps, to {40, 30} and to {50, 30}, land on it.
  HWND under = CreateWindowExA(0, "CursorZoomView", "view", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(under, nullptr);
  w_.Zoom = 1000;
  w_.MouseWorld = {123, 456};
  w_.MousePixel = {3, 4};
  w_.LastMouseLParam = MAKELONG(3, 4);
  MoveCursorToPoint(nullptr, {40000000, 30000000});
  // The next mouse move steps from the point and the pixel it was put on,
  // not from where the mouse stood before.
  EXPECT_EQ(w_.MouseWorld.x, 40000000);
  EXPECT_EQ(w_.MouseWorld.y, 30000000);
  EXPECT_EQ(w_.LastMouseLParam, static_cast<std::uint32_t>(MAKELONG(40, 30)));
  MSG queued{};
  EXPECT_FALSE(PeekMessage(&queued, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE));
  // A warp outside the move still queues one: the check above sees the queue.
  SetCursorToPoint(nullptr, {50000000, 30000000});
  EXPECT_TRUE(PeekMessage(&queued, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
  DestroyWindow(under);
}

TEST_F(CursorZoom, WheelScrollsWithCtrlOrShiftAndOtherwiseZoomsAtTheCursor) {
  const auto wheel = [](int delta, std::uint32_t keys) {
    // The signed delta goes in the high word and the keys in the low one: -120 with MK_CONTROL
    // gives 0xFF880008.
    return (static_cast<std::uint32_t>(static_cast<std::uint16_t>(delta)) << 16) | keys;
  };
  // Ctrl wins when Shift is held too, and a delta of 0 counts as down.
  const struct {
    std::uint32_t parameter;
    const char* call;
  } cases[] = {
      {wheel(-120, MK_CONTROL), "h down"}, {wheel(120, MK_CONTROL), "h up"}, {wheel(0, MK_SHIFT), "v down"},
      {wheel(120, MK_SHIFT), "v up"},      {wheel(120, MK_CONTROL | MK_SHIFT), "h up"},
  };
  for (const auto& c : cases) {
    gCalls.clear();
    EditorMouseWheel(nullptr, c.parameter);
    EXPECT_EQ(gCalls, std::vector<std::string>{c.call}) << std::hex << c.parameter;
  }
  // Without a key the view is centred on the window's Cursor: one step out takes 4,000 to 8,000,
  // and two steps in bring it to 2,000.
  w_.Cursor = {400000000, 500000000};
  w_.Zoom = 4000;
  EditorMouseWheel(nullptr, wheel(-120, 0));
  EXPECT_EQ(w_.Zoom, 8000u) << "towards the user: out";
  EXPECT_EQ(gCalls.back(), "centre 400000000,500000000");
  EditorMouseWheel(nullptr, wheel(120, 0));
  EditorMouseWheel(nullptr, wheel(120, 0));
  EXPECT_EQ(w_.Zoom, 2000u);
}

}  // namespace
