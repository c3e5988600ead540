// The contour view window in a test frame with its MDI client, console and
// Tools pane: the document it makes and deletes, the fit, the wheel zoom
// about the cursor and its limits, the scroll codes and ranges, the pane
// following activation, a drill edit shown at once, and command 2690.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "app/consoles.h"
#include "app/frame_menus.h"
#include "app/frame_window.h"
#include "app/open_requests.h"
#include "app/pane_clients.h"
#include "app/settings_block.h"
#include "draw/display_list.h"
#include "edit/window_data.h"
#include "objects/type_codes.h"
#include "output/contour_view.h"
#include "output/output_commands.h"
#include "output/tools_pane.h"
#include "platform/dialog_hooks.h"
#include "platform/mdi.h"
#include "platform/scroll.h"
#include "platform/user.h"
#include "store/filing_seams.h"
#include "store/node_pool.h"
#include "store/tower.h"
#include "tests/output/contour_test_support.h"
#include "tests/support/test_windows.h"
#include "ui/property_grid.h"

namespace {

using namespace contourtest;

// Builds a search tower whose last level carries only the contour view's type code and counts the
// matches until FindNextEntity returns false. Callers compare a count taken before with one taken
// after, so items already in the store do no harm.
int CountContourItems() {
  Tower* t = NewTower(0);
  LastLevel(t).typeCode = Type_ContourView;
  ResetTowerSearch(t, kSearchMatch);
  int n = 0;
  while (FindNextEntity(t)) ++n;
  ReleaseTower(&t);
  return n;
}

// A bare MDI child that hands every message to the default procedure. It does nothing with the
// Tools pane itself, so a change in the pane when it is activated has to come from somewhere else.
LRESULT CALLBACK OtherDocumentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefMDIChildProc(window, message, wParam, lParam);
}

// Sets up the globals the view works with (frame, MDI client, console, settings, Tools pane) for
// each test and takes them down again. Open, Wheel and the cursor helper let a test drive a real
// window by messages, then compare its ContourState with what the window shows.
class ContourWindow : public testing::Test {
 protected:
  void SetUp() override {
    InitTowerStore();
    Settings = ReadSettings();
    frame = MakeTestParentWindow("ContourTestFrame");
    ASSERT_NE(frame, nullptr);
    // The frame is given a fixed size because several tests need room in the view, such as a half
    // client wider than 130 pixels.
    MoveWindow(frame, 0, 0, 800, 600, FALSE);
    ShowWindow(frame, SW_SHOW);
    FrameWindow = frame;
    CLIENTCREATESTRUCT ccs{nullptr, 2455};
    MDIClientWindow = CreateWindowExA(0, "mdiclient", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 800,
                                      600, frame, nullptr, nullptr, &ccs);
    RegisterConsoleClass(nullptr);
    DiagramConsoleWindow =
        CreateWindowExA(0, "CONSOLECLASS", "", WS_CHILD, 0, 0, 300, 100, frame, nullptr, nullptr, nullptr);
    ASSERT_NE(RegisterContourViewClass(nullptr), 0);
    // The grid classes are registered before the pane is created, because the pane holds a
    // property grid, which the tests reach through ToolsPaneGrid.
    ASSERT_TRUE(RegisterPropertyGridClasses(nullptr));
    ASSERT_NE(RegisterToolsPaneClass(nullptr), 0);
    tools = CreateWindowExA(0, "TOOLSPANECLASS", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 400, frame, nullptr, nullptr,
                            nullptr);
    // The pane is published under its identifier. The tests never hand it to the view, yet expect
    // the view to fill and empty it.
    SetPaneClientWindow(kToolsPaneId, tools);
  }
  void TearDown() override {
    // A hook set by one test must not answer a dialog in the next.
    pl3::ClearDialogHooks();
    if (HWND active = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0)))
      SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(active), 0);
    // Takes the first child until none is left, so views that a test left open, or that a failed
    // ASSERT skipped closing, go too. This runs while the pane, console and settings still exist.
    while (HWND child = GetWindow(MDIClientWindow, GW_CHILD))
      SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
    SetPaneClientWindow(kToolsPaneId, nullptr);
    DestroyWindow(tools);
    DestroyFrameMenus();
    DestroyWindow(DiagramConsoleWindow);
    DiagramConsoleWindow = nullptr;
    DestroyWindow(frame);
    // Windows refuses to unregister a class that still has windows, so this follows the
    // destruction of the frame and its children. ContourOtherDocument is registered by one test
    // only; in the others its call fails and the result is ignored.
    UnregisterClassA("CONTOUR_CHILD", nullptr);
    UnregisterClassA("TOOLSPANECLASS", nullptr);
    UnregisterClassA("CONSOLECLASS", nullptr);
    UnregisterClassA("ContourOtherDocument", nullptr);
    MDIClientWindow = nullptr;
    FrameWindow = nullptr;
    FreeSettings(Settings);
    Settings = nullptr;
  }
  // A view of an empty board: the tests give it their own groups.
  HWND Open() {
    // The list is freed as soon as the view is made, so the view may not hold on to it; the
    // opening test checks that source is null.
    DisplayList* list = NewDisplayList();
    HWND view = CreateContourView(nullptr, nullptr, list);
    FreeDisplayList(list);
    return view;
  }
  RECT Client(HWND view) {
    RECT r{};
    GetClientRect(view, &r);
    return r;
  }
  POINT CursorInClient(HWND view) {
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(view, &p);
    return p;
  }
  // Sends one wheel message at a client point. WM_MOUSEWHEEL carries screen coordinates, hence the
  // conversion, and the real cursor is moved as well because the zoom test reads its position
  // afterwards. The cast to WORD keeps a negative delta's bits: -120 becomes 0xFF88 in the high
  // word, with no key flags in the low one.
  void Wheel(HWND view, POINT client, short delta) {
    POINT screen = client;
    ClientToScreen(view, &screen);
    SetCursorPos(screen.x, screen.y);
    SendMessageA(view, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), MAKELPARAM(screen.x, screen.y));
  }
  HWND frame = nullptr;
  HWND tools = nullptr;
};

TEST_F(ContourWindow, OpensOnANewContourItemAndClosingDeletesIt) {
  const int before = CountContourItems();
  HWND view = Open();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(CountContourItems(), before + 1);
  ASSERT_NE(ActiveWindowData, nullptr);
  EXPECT_EQ(ActiveWindowData->editorKind, kContourDocumentKind);
  EXPECT_EQ(ActiveWindowData->Window, view);
  ContourState* state = ContourViewState(view);
  ASSERT_NE(state, nullptr);
  ASSERT_EQ(state->layerCount, kContourLayerCount);
  for (std::uint32_t i = 0; i < kContourLayerCount; ++i) {
    EXPECT_STREQ(state->layers[i].name, kContourLayerNames[i]);
    EXPECT_EQ(state->layers[i].visible, 1u);
  }
  EXPECT_EQ(state->source, nullptr);  // the board's list is not kept
  EXPECT_NE(state->sideDC[ContourSide_Top], nullptr);
  EXPECT_NE(state->sideDC[ContourSide_Bottom], nullptr);
  EXPECT_EQ(ToolsPaneContour(tools), state);
  EXPECT_GT(PropertyGridItemCount(ToolsPaneGrid(tools)), 0);
  // Both sides' backgrounds, red and blue, ORed on the screen.
  InvalidateRect(view, nullptr, FALSE);
  // InvalidateRect only marks the area. UpdateWindow has WM_PAINT handled before it returns, so
  // the pixel read next belongs to the new picture.
  UpdateWindow(view);
  HDC dc = GetDC(view);
  EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 0, 255));
  ReleaseDC(view, dc);

  SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(view), 0);
  EXPECT_FALSE(IsWindow(view));
  EXPECT_EQ(CountContourItems(), before);
  EXPECT_EQ(ToolsPaneContour(tools), nullptr);
  EXPECT_EQ(PropertyGridItemCount(ToolsPaneGrid(tools)), 0);
  // Closing may leave no active document or another one, so both are accepted; the null test comes
  // first to guard the member access.
  EXPECT_TRUE(ActiveWindowData == nullptr || ActiveWindowData->editorKind != kContourDocumentKind);
}

TEST_F(ContourWindow, AStoredItemOpensAsAnEmptyViewOfThatItem) {
  Tower* item = NewTower(0);
  LastLevel(item).typeCode = Type_ContourView;
  ASSERT_TRUE(InsertAtLastLevel(item, 0));
  // Counted after the insertion, so an unchanged count once the view is open shows that it took
  // this item and did not add a second.
  const int before = CountContourItems();
  // The flag and the pending tower together form the request. The flag is cleared right after the
  // call so that later opens in the process don't see it.
  OpenRequestFlags = kOpenTakePendingItem;
  PendingItemTower = item;
  HWND view = CreateContourView(nullptr, nullptr, nullptr);
  OpenRequestFlags = 0;
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(PendingItemTower, nullptr);  // taken
  EXPECT_EQ(CountContourItems(), before);
  ContourState* state = ContourViewState(view);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->topGroups, nullptr);
  EXPECT_EQ(state->bottomGroups, nullptr);
  EXPECT_TRUE(state->drillGroups.empty());
  EXPECT_EQ(state->layerCount, kContourLayerCount);
  // Closing deletes the item it took.
  SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(view), 0);
  EXPECT_EQ(CountContourItems(), before - 1);
}

// Each case starts from disturbed scroll and flag values, runs FitContourView and checks the box,
// scale, flags and vertical scroll range it leaves.
TEST_F(ContourWindow, TheFitTakesTheTopSideAloneAndAnEmptyBoxAsOneUnit) {
  HWND view = Open();
  ContourState* state = ContourViewState(view);
  ASSERT_NE(state, nullptr);
  const RECT client = Client(view);
  ASSERT_GT(client.right, 100);
  ASSERT_GT(client.bottom, 100);
  // The scale fits the client as the fit's scroll bars leave it.
  struct Case {
    const char* name;
    bool top;
    bool bottom;
    pl3::Box box;
    bool byWidth;
    // World units that the fitted side of the client is divided by. The empty box {-1, -1, 0, 0}
    // read as unsigned runs from 0xFFFFFFFF to 0, which wraps to a length of 1.
    double extent;
  } cases[] = {
      // Wider than high: the width fits.
      {"top", true, false, {1000000, 2000000, 5000000, 4000000}, true, 4000000.0},
      // The bottom side never counts: with it alone the box stays empty.
      {"bottom only", false, true, {-1, -1, 0, 0}, false, 1.0},
      {"both", true, true, {1000000, 2000000, 5000000, 4000000}, true, 4000000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreeContourGroups(state);
    // Group takes its box from the copper alone, which ends at x = 3,000,000. The expected xmax of
    // 5,000,000 comes from the isolation path, so the fit has to count the path as well.
    if (c.top) state->topGroups = Group(Square(1000000, 2000000, 2000000), nullptr, Square(3000000, 2000000, 2000000));
    if (c.bottom) state->bottomGroups = Group(Square(100, 100, 900000000));
    // A scroll of 77 and a cleared flag, so that the zero scroll and the flag of 1 expected below
    // can only come from the fit.
    state->scrollX = 77;
    state->viewFlags[2] = 0;
    FitContourView(view, state);
    EXPECT_EQ(state->boardBox.xmin, c.box.xmin);
    EXPECT_EQ(state->boardBox.ymin, c.box.ymin);
    EXPECT_EQ(state->boardBox.xmax, c.box.xmax);
    EXPECT_EQ(state->boardBox.ymax, c.box.ymax);
    const RECT fitted = Client(view);
    EXPECT_DOUBLE_EQ(state->scale, (c.byWidth ? fitted.right : fitted.bottom) / c.extent);
    EXPECT_EQ(state->scrollX, 0);
    EXPECT_EQ(state->scrollY, 0);
    EXPECT_EQ(state->viewFlags[0], 0u);
    EXPECT_EQ(state->viewFlags[1], 1u);
    EXPECT_EQ(state->viewFlags[2], 1u);
    EXPECT_EQ(state->viewFlags[3], 1u);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(view, SB_VERT, &info);
    // The subtraction is done in 32-bit unsigned arithmetic before it becomes a double, so the
    // empty box gives 0 - 0xFFFFFFFF = 1 and not a large negative height.
    const double height = static_cast<std::uint32_t>(c.box.ymax) - static_cast<std::uint32_t>(c.box.ymin);
    // The range is the board's height plus a margin of 144,000 units, in pixels. For the empty box
    // and a client 400 high the scale is 400, giving 144,001 * 400 = 57,600,400.
    EXPECT_EQ(info.nMax, static_cast<int>((height + 144000) * state->scale));
    // The page is the client, or the whole range when that is shorter.
    EXPECT_EQ(info.nPage, std::min(static_cast<UINT>(Client(view).bottom), static_cast<UINT>(info.nMax + 1)));
    // Painted without overflow, the bottom-only board far off to the left.
    InvalidateRect(view, nullptr, FALSE);
    UpdateWindow(view);
  }
}

// A view made before its window takes its size (maximised after it was
// made, or resized) is fitted to the size it is shown at, until the
// designer zooms or scrolls: then a new size keeps the scale and scroll.
TEST_F(ContourWindow, TheFitFollowsTheWindowsSizeUntilAZoomOrAScroll) {
  HWND view = Open();
  ContourState* state = ContourViewState(view);
  ASSERT_NE(state, nullptr);
  state->topGroups = Group(Square(1000000, 2000000, 4000000));
  // SetWindowPos delivers the size messages before it returns, so the state can be checked
  // straight after a resize.
  auto resize = [&](int width, int height) {
    SetWindowPos(view, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
  };
  resize(300, 250);
  FitContourView(view, state);
  const double small = state->scale;
  // The copper is a square of 4,000,000 units, so the shorter side of the client decides the
  // scale.
  EXPECT_DOUBLE_EQ(small, std::min(Client(view).right, Client(view).bottom) / 4000000.0);

  resize(600, 500);
  EXPECT_DOUBLE_EQ(state->scale, std::min(Client(view).right, Client(view).bottom) / 4000000.0);
  // Both window sides double, while borders and scroll bars keep their thickness. The bound of 1.8
  // is loose on purpose of that, yet a scale left at the old size would fail it.
  EXPECT_GT(state->scale, 1.8 * small);

  struct Case {
    const char* name;
    std::function<void()> move;
  } cases[] = {
      {"zoomed", [&] { Wheel(view, POINT{100, 50}, 120); }},
      {"scrolled", [&] { SendMessageA(view, WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resize(600, 500);
    // Fits afresh so that the second case does not start from the zoom left by the first.
    FitContourView(view, state);
    c.move();
    const double scale = state->scale;
    const std::int32_t scrollX = state->scrollX;
    resize(300, 250);
    EXPECT_DOUBLE_EQ(state->scale, scale);
    EXPECT_EQ(state->scrollX, scrollX);
  }
}

TEST_F(ContourWindow, TheWheelZoomsAboutTheCursorAndCentresItUnlessAtTheCorner) {
  HWND view = Open();
  ContourState* state = ContourViewState(view);
  ASSERT_NE(state, nullptr);
  state->boardBox = {0, 0, 100000000, 100000000};
  const RECT client = Client(view);
  const int cx = client.right / 2, cy = client.bottom / 2;
  // The cursor's point (100, 50) lands on (120, 60) after zooming in. With halves above 130 and 70
  // it stays short of the middle, so centring it would take a negative scroll; the corner cases
  // rely on this.
  ASSERT_GT(cx, 130);
  ASSERT_GT(cy, 70);
  struct Case {
    const char* name;
    std::int32_t scrollX, scrollY;
    short delta;
    double factor;
    // The zoomed point is (scroll + cursor) * factor. Zooming in from 5000 gives (5000 + 100) *
    // 1.2 = 6120 across and (3000 + 50) * 1.2 = 3660 down; zooming out gives 4250 and 2541, the
    // latter cut from 2541.67.
    int wantScrollX, wantScrollY;  // before the half client is taken off; -1: at the corner
    POINT atCorner;                 // where the cursor goes on a cornered axis
  } cases[] = {
      {"in at the top-left corner", 0, 0, 120, 1.2, -1, -1, {120, 60}},
      {"out at the top-left corner", 0, 0, -120, 0.8333333333333334, -1, -1, {83, 41}},
      {"in, centred", 5000, 3000, 120, 1.2, 6120, 3660, {}},
      {"out, centred", 5000, 3000, -120, 0.8333333333333334, 4250, 2541, {}},
      {"in, centred across, cornered down", 5000, 0, 120, 1.2, 6120, -1, {0, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A power of two, so dividing the factor by it adds no rounding of its own.
    state->scale = 1.0 / 1024.0;
    state->scrollX = c.scrollX;
    state->scrollY = c.scrollY;
    Wheel(view, POINT{100, 50}, c.delta);
    EXPECT_DOUBLE_EQ(state->scale, c.factor / 1024.0);
    const POINT cursor = CursorInClient(view);
    // One axis: centred (scroll = the zoomed point less half the client, the
    // cursor at the middle) or at the corner (scroll 0, the cursor on the point).
    auto check = [](const char* axis, int want, std::int32_t scroll, LONG at, int half, LONG corner) {
      SCOPED_TRACE(axis);
      if (want < 0) {
        EXPECT_EQ(scroll, 0);
        // One pixel of slack for rounding when the point is turned into whole cursor coordinates.
        EXPECT_NEAR(at, corner, 1);
      } else {
        EXPECT_NEAR(scroll, want - half, 1);
        EXPECT_EQ(at, half);
      }
    };
    check("x", c.wantScrollX, state->scrollX, cursor.x, cx, c.atCorner.x);
    check("y", c.wantScrollY, state->scrollY, cursor.y, cy, c.atCorner.y);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(view, SB_HORZ, &info);
    // The range has to follow the new scale: zoomed in, 100,144,000 * 1.2 / 1024 = 117,356.25, cut
    // to 117,356.
    EXPECT_EQ(info.nMax, static_cast<int>((100000000 + 144000) * state->scale));
  }
}

TEST_F(ContourWindow, ZoomStopsWhereAUnitWouldPassTwoToThe27PixelsOrTheBoardOnePixel) {
  HWND view = Open();
  ContourState* state = ContourViewState(view);
  ASSERT_NE(state, nullptr);
  // The longer side decides the lower limit. From 1.3 / 1000 a step out leaves 1.08 pixels across
  // and is taken, although the height of 500 units is then about half a pixel. From 1.1 / 1000 it
  // would leave 0.92 and is refused.
  state->boardBox = {0, 0, 1000, 500};  // 1000 units across
  struct Case {
    double scale;
    short delta;
    double after;
  } cases[] = {
      {kContourMaxScale / 1.1, 120, kContourMaxScale / 1.1},  // would pass 2^27
      {kContourMaxScale / 1.25, 120, kContourMaxScale / 1.25 * 1.2},
      {1.0 / 1000.0, -120, 1.0 / 1000.0},  // the board would be under a pixel
      {1.1 / 1000.0, -120, 1.1 / 1000.0},
      {1.3 / 1000.0, -120, 1.3 / 1000.0 * 0.8333333333333334},
  };
  for (const Case& c : cases) {
    state->scale = c.scale;
    state->scrollX = state->scrollY = 0;
    Wheel(view, POINT{10, 10}, c.delta);
    EXPECT_DOUBLE_EQ(state->scale, c.after) << c.scale << " " << c.delta;
    InvalidateRect(view, nullptr, FALSE);
    UpdateWindow(view);
  }
  // Many steps each way stay within the limits.
  for (int i = 0; i < 300; ++i) Wheel(view, POINT{10, 10}, 120);
  EXPECT_LE(state->scale, kContourMaxScale);
  // The allowed scales span a factor of about 1.3e11, roughly 141 steps of 1.2, so 300 steps in
  // and 600 out both run well into their limits.
  for (int i = 0; i < 600; ++i) Wheel(view, POINT{10, 10}, -120);
  EXPECT_GE(state->scale * 1000, 1.0);
}

TEST_F(ContourWindow, ScrollCodesMoveByTenthsAndNineTenthsOfThePageOrToTheThumb) {
  HWND view = Open();
  ContourState* state = ContourViewState(view);
  ASSERT_NE(state, nullptr);
  state->boardBox = {0, 0, 10000000, 5000000};
  // At this scale the board is 10,000 by 5,000 pixels, so both thumb positions used, 777 and 4321,
  // lie inside their ranges.
  state->scale = 0.001;
  const RECT client = Client(view);
  struct Case {
    UINT message;
    WORD code;
    // The position sent in the message's high word. The codes that should not move anything carry
    // a 5 here, which would show up if it were taken as a position.
    WORD thumb;
    double pages;  // ignored for the thumb
    bool moves;
  } cases[] = {
      {WM_HSCROLL, SB_LINEUP, 0, -0.1, true},   {WM_HSCROLL, SB_LINEDOWN, 0, 0.1, true},
      {WM_HSCROLL, SB_PAGEUP, 0, -0.9, true},   {WM_HSCROLL, SB_PAGEDOWN, 0, 0.9, true},
      {WM_VSCROLL, SB_LINEDOWN, 0, 0.1, true},  {WM_VSCROLL, SB_PAGEUP, 0, -0.9, true},
      {WM_HSCROLL, SB_THUMBTRACK, 777, 0, true}, {WM_VSCROLL, SB_THUMBPOSITION, 4321, 0, true},
      {WM_HSCROLL, SB_ENDSCROLL, 5, 0, false},  {WM_VSCROLL, SB_TOP, 5, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.message << " " << c.code);
    // Both axes start at 1000, which lets the test see that the other one stays put and leaves
    // room to move back. With a page of 700, a line down gives 1070 and a page up 370.
    state->scrollX = state->scrollY = 1000;
    SendMessageA(view, c.message, MAKEWPARAM(c.code, c.thumb), 0);
    const bool horizontal = c.message == WM_HSCROLL;
    const std::int32_t moved = horizontal ? state->scrollX : state->scrollY;
    const std::int32_t other = horizontal ? state->scrollY : state->scrollX;
    const double page = horizontal ? client.right : client.bottom;
    EXPECT_EQ(other, 1000);
    if (!c.moves)
      EXPECT_EQ(moved, 1000);
    else if (c.code == SB_THUMBTRACK || c.code == SB_THUMBPOSITION)
      EXPECT_EQ(moved, c.thumb);
    else
      EXPECT_EQ(moved, static_cast<std::int32_t>(1000 + c.pages * page));
  }
  // Ranges: the board and 0.1 mm more, in pixels; pages the client.
  SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
  GetScrollInfo(view, SB_HORZ, &info);
  EXPECT_EQ(info.nMin, 0);
  // (10,000,000 + 144,000) * 0.001 = 10,144; the vertical range below is worked out the same way
  // from 5,000,000.
  EXPECT_EQ(info.nMax, 10144);
  EXPECT_EQ(info.nPage, static_cast<UINT>(client.right));
  GetScrollInfo(view, SB_VERT, &info);
  EXPECT_EQ(info.nMax, 5144);
  EXPECT_EQ(info.nPage, static_cast<UINT>(client.bottom));
}

TEST_F(ContourWindow, AnotherDocumentEmptiesTheToolsPaneAndTheViewRefillsIt) {
  HWND view = Open();
  ContourState* state = ContourViewState(view);
  ASSERT_NE(state, nullptr);
  ASSERT_EQ(ToolsPaneContour(tools), state);
  WNDCLASSA wc{};
  wc.lpfnWndProc = &OtherDocumentProc;
  wc.lpszClassName = "ContourOtherDocument";
  RegisterClassA(&wc);
  MDICREATESTRUCTA mdi{"ContourOtherDocument", "Board", nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, 0, 0};
  // WM_MDICREATE also activates the new child, so the view is deactivated before this returns and
  // the pane can be checked at once.
  HWND other = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi)));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(ToolsPaneContour(tools), nullptr);
  EXPECT_EQ(PropertyGridItemCount(ToolsPaneGrid(tools)), 0);
  // Activating the view again must bring back the same state object, not a new one.
  SendMessageA(MDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(view), 0);
  EXPECT_EQ(ToolsPaneContour(tools), state);
  EXPECT_GT(PropertyGridItemCount(ToolsPaneGrid(tools)), 0);
  EXPECT_EQ(ActiveWindowData->editorKind, kContourDocumentKind);
}

TEST_F(ContourWindow, ADrillEditRepaintsTheViewWithTheNewDiameter) {
  HWND view = Open();
  ContourState* state = ContourViewState(view);
  ASSERT_NE(state, nullptr);
  ShowAll(*state, 100000.0);  // 1 mm = 14.4 pixels
  for (std::uint32_t layer : {ContourLayer_TopCopper, ContourLayer_BottomCopper}) state->layers[layer].visible = 0;
  AddDrillGroup(*state, Drills({{10000000, 10000000}}, 720000), 1.0);  // pixel (100, 100)
  // The drill group was added straight to the state, so the pane has to be told to rebuild its
  // rows before one can be looked up.
  UpdateToolsPane(state);
  InvalidateRect(view, nullptr, FALSE);
  UpdateWindow(view);
  auto shown = [&](int x, int y) {
    HDC dc = GetDC(view);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(view, dc);
    return c;
  };
  // Black holes on a black background would show nothing: light the bottom side.
  state->layers[ContourLayer_BottomCopper].visible = 1;
  InvalidateRect(view, nullptr, FALSE);
  UpdateWindow(view);
  ASSERT_EQ(shown(100, 100), RGB(0, 0, 0));
  // A 1 mm tool has a radius of 7.2 pixels, so 11 pixels from the centre still shows the
  // background. This is the pixel that the 2 mm tool must cover later.
  ASSERT_EQ(shown(100 + 11, 100), RGB(0, 0, 255));
  // The hook has to be in place before the button message is sent, because it is what fills in and
  // closes the dialog opened by that message.
  pl3::SetDialogHook(kDrillingToolDialog, [](HWND dialog) {
    pl3::TypeDialogText(dialog, kToolDiameterField, "2 mm");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  PropertyItem* entry = nullptr;
  // Walks the rows until the grid returns null and picks the first drill's entry by its
  // identifier, so the test does not depend on the row's position.
  for (int row = 0; PropertyItem* item = PropertyGridRowItem(ToolsPaneGrid(tools), row); ++row)
    if (item->identifier == kToolsFirstDrill) entry = item;
  ASSERT_NE(entry, nullptr);
  SendMessageA(tools, kToolsPaneButton, reinterpret_cast<WPARAM>(entry), 0);
  // The 100 is the feed that AddDrillGroup gave the tool; editing the diameter leaves it alone.
  EXPECT_STREQ(entry->value, "Drill 2 mm (PR:100 mm/min)");
  RECT update{};
  // The test does not invalidate the view here, so a pending update must come from the edit. It is
  // read before UpdateWindow, which paints and clears it.
  EXPECT_TRUE(GetUpdateRect(view, &update, FALSE));
  UpdateWindow(view);
  EXPECT_EQ(shown(100 + 11, 100), RGB(0, 0, 0));
  // The radius is now 14.4 pixels: 11 from the centre is inside the hole and 16 is outside.
  EXPECT_EQ(shown(100 + 16, 100), RGB(0, 0, 255));
}

// Neither a contour view nor a null window counts as a board window. Each call returns 0 and beeps
// once, measured against the count taken beforehand.
TEST_F(ContourWindow, Command2690WantsABoardWindow) {
  HWND view = Open();
  const int beeps = pl3::BeepCount();
  EXPECT_EQ(OpenContourViewCommand(view), 0);
  EXPECT_EQ(OpenContourViewCommand(nullptr), 0);
  EXPECT_EQ(pl3::BeepCount(), beeps + 2);
}

}  // namespace
