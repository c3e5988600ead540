/*
 * Checks the info pane, first as the lines of text computed from a window's data, then as pixels
 * painted by a real window. The text tests compare headings, cursor coordinates and grid steps
 * directly. The window tests send the pane refresh, repaint and size messages and count the pixels
 * that differ from the button face, so they notice missing or clipped text without knowing its
 * shape. The last test listens in a parent window for the Escape key.
 */
#include "ui/info_control.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/pane_clients.h"
#include "edit/window_data.h"
#include "objects/grid_sets.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "platform/user_constants.h"

namespace {

// World units in a millimetre; an inch is then 25.4 * 1440000 = 36576000 units.
constexpr std::int32_t kMillimetre = 1440000;

// Flattens each line to one string, headings in brackets and others as label and value, so that a
// whole pane can be compared at once.
std::vector<std::string> Texts(const std::vector<InfoLine>& lines) {
  std::vector<std::string> out;
  for (const InfoLine& l : lines) out.push_back(l.heading ? "[" + l.label + "]" : l.label + " " + l.value);
  return out;
}

// One zero-initialised window block serves each test. It owns its grid set, which stays null
// unless the test makes one.
class InfoControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    block.editorKind = kEditorPcb;
    // The origin is off zero and differs in x and y, so leaving it out or swapping the axes would
    // change the texts.
    block.CoordinateOrigin = {3 * kMillimetre, 5 * kMillimetre};
  }
  void TearDown() override {
    // free accepts null, so tests without grids need no special case.
    std::free(block.Grids);
    ActiveWindowData = nullptr;
  }
  CurrentWindowData block{};
};

TEST_F(InfoControlTest, TheCursorIsShownAgainstTheOriginInMillimetresAndInches) {
  struct Case {
    std::int32_t dx, dy;  // cursor - origin, world units
    const char* mmX;
    const char* mmY;
    const char* inchX;
    const char* inchY;
  } cases[] = {
      {kMillimetre, kMillimetre, "1 mm", "-1 mm", "0.0393701 inch", "-0.0393701 inch"},  // Y counts upwards
      {0, 0, "0 mm", "0 mm", "0 inch", "0 inch"},
      {-36576000, -2 * kMillimetre, "-25.4 mm", "2 mm", "-1 inch", "0.0787402 inch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mmX);
    // For dx = -36576000 the pane shows -36576000 / 1440000 = -25.4 mm, or -1 inch. A dy of -2 mm
    // appears as 2 mm, because y is turned round, and 2 / 25.4 gives 0.0787402 inch.
    block.DisplayedCursor = {block.CoordinateOrigin.x + c.dx, block.CoordinateOrigin.y + c.dy};
    // Six lines and no more: without a grid set there is no grid section.
    EXPECT_EQ(Texts(InfoPaneLines(block)),
              (std::vector<std::string>{"[Metric (mm)]", std::string("X ") + c.mmX, std::string("Y ") + c.mmY,
                                        "[Imperial (inch)]", std::string("X ") + c.inchX,
                                        std::string("Y ") + c.inchY}));
  }
}

TEST_F(InfoControlTest, TheGridSectionNamesTheActiveGridAndItsSpacing) {
  GridSet* set = BuildDefaultGridSet();
  block.Grids = set;
  for (std::uint32_t i = 0; i < set->count; ++i) {
    // A grid whose two spacings differ: Y takes the next grid's X step.
    set->current = *GridSetEntry(set, i);
    // The modulo lets the last grid borrow from the first. Only the current copy is changed, so
    // the entries stay intact for the next rounds.
    set->current.y = GridSetEntry(set, (i + 1) % set->count)->x;
    char unit[kGridTextSize], x[kGridTextSize], y[kGridTextSize];
    // The expected texts come from the shared grid formatting functions; the test checks which
    // values the pane shows and where, not how numbers are written.
    GetGridUnitName(unit, &set->current);
    FormatGridStep(x, 0, &set->current);
    FormatGridStep(y, 1, &set->current);
    const std::vector<std::string> texts = Texts(InfoPaneLines(block));
    // Six coordinate lines plus a heading and two steps make nine. The assertion stops the test
    // before a shorter list is indexed.
    ASSERT_EQ(texts.size(), 9u);
    EXPECT_EQ(texts[6], "[Grid (" + std::string(unit) + ")]");
    EXPECT_EQ(texts[7], "X " + std::string(x));
    EXPECT_EQ(texts[8], "Y " + std::string(y));
  }
  // The first built-in grid is a metric one.
  set->current = *GridSetEntry(set, 0);
  EXPECT_EQ(Texts(InfoPaneLines(block))[6], "[Grid (mm)]");
  block.editorKind = 64;  // a package window shows nothing
  EXPECT_TRUE(InfoPaneLines(block).empty());
}

// The pane's pixels: only the button face and its frame without a document or
// for a package; text once a board is active.
TEST_F(InfoControlTest, ThePanePaintsTextOnlyForADocumentThatIsNoPackage) {
  RegisterInfoControlClass(nullptr);
  HWND pane = CreateWindowExA(0, "InfoControlCLASS", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 220, 240, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(pane, nullptr);
  auto ink = [&] {
    // Invalidating and updating makes the pane paint at once, before its pixels are read. The
    // loops leave out the outermost pixel on each side, where the frame is.
    InvalidateRect(pane, nullptr, FALSE);
    UpdateWindow(pane);
    HDC dc = GetDC(pane);
    RECT client;
    GetClientRect(pane, &client);
    int n = 0;
    for (int y = 1; y < client.bottom - 1; ++y)
      for (int x = 1; x < client.right - 1; ++x) n += GetPixel(dc, x, y) != GetSysColor(COLOR_BTNFACE);
    ReleaseDC(pane, dc);
    return n;
  };
  block.DisplayedCursor = {block.CoordinateOrigin.x + kMillimetre, block.CoordinateOrigin.y + kMillimetre};
  ActiveWindowData = &block;
  // Setting the active window is not enough: the pane stays blank until a refresh message tells it
  // of the document.
  EXPECT_EQ(ink(), 0) << "no 1030 yet: no document";
  SendMessageA(pane, kInfoRefresh, 0, reinterpret_cast<LPARAM>(&block));
  const int shown = ink();
  EXPECT_GT(shown, 100);
  // The cursor moves: the texts change with it.
  block.DisplayedCursor.x += 1234 * kMillimetre;
  // The repaint message names no window: the block was changed in place, and the pane reads it
  // again.
  SendMessageA(pane, kInfoRepaint, 0, 0);
  EXPECT_NE(ink(), shown);
  block.editorKind = 64;
  SendMessageA(pane, kInfoRefresh, reinterpret_cast<WPARAM>(&block), 0);
  EXPECT_EQ(ink(), 0) << "a package";
  SendMessageA(pane, kInfoRefresh, 0, 0);
  EXPECT_EQ(ink(), 0) << "no document";
  DestroyWindow(pane);
}

// Shown from the pane menu, the pane floats at the size it answers: every
// line whole (nothing more shows at a larger size) and little room below
// them. Without a document it answers for a board's sections, which then
// show whole at that size.
TEST_F(InfoControlTest, TheFitSizeShowsEveryLineWhole) {
  RegisterInfoControlClass(nullptr);
  HWND parent = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 700, nullptr, nullptr,
                                nullptr, nullptr);
  HWND body = CreateWindowExA(0, "InfoControlCLASS", "", WS_CHILD | WS_VISIBLE, 0, 0, 150, 150, parent, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(body, nullptr);
  // Resizes the body, repaints it and counts the text pixels inside the frame. The parent is 700
  // by 700, so the body fits at each size used here.
  auto inkAt = [&](int width, int height) {
    SetWindowPos(body, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(body, nullptr, FALSE);
    UpdateWindow(body);
    HDC dc = GetDC(body);
    int n = 0;
    for (int y = 1; y < height - 1; ++y)
      for (int x = 1; x < width - 1; ++x) n += GetPixel(dc, x, y) != GetSysColor(COLOR_BTNFACE);
    ReleaseDC(body, dc);
    return n;
  };
  // The pane answers 1 when it has filled in the size passed by pointer.
  auto answer = [&] {
    SIZE fit{};
    EXPECT_EQ(SendMessageA(body, kPaneFitSizeMessage, 0, reinterpret_cast<LPARAM>(&fit)), 1);
    return fit;
  };
  block.Grids = BuildDefaultGridSet();
  ActiveWindowData = &block;
  SendMessageA(body, kInfoRefresh, 0, reinterpret_cast<LPARAM>(&block));
  const SIZE fit = answer();
  EXPECT_LT(fit.cx, 300);
  // Cursors far from the origin: long values, which the size leaves room for.
  for (const std::int32_t away : {0, -1234 * kMillimetre}) {
    // With away = -1234 mm, x lies 1234 mm left of the origin and y 1234 mm below it, so both
    // values are shown as -1234 mm, with a minus sign as well as many digits.
    block.DisplayedCursor = {block.CoordinateOrigin.x + away, block.CoordinateOrigin.y - away};
    const int whole = inkAt(600, 600);
    // Equal ink at the fitted size and at 600 by 600 means that nothing is cut off.
    EXPECT_EQ(inkAt(fit.cx, fit.cy), whole) << away;
    EXPECT_LT(inkAt(fit.cx, fit.cy - 16), whole) << "the last line stands in the last 16 pixels";
  }
  // Both the pane's document and the active window are cleared before the size is asked for, so
  // the answer cannot draw on the board.
  SendMessageA(body, kInfoRefresh, 0, 0);
  ActiveWindowData = nullptr;
  const SIZE empty = answer();
  ActiveWindowData = &block;
  SendMessageA(body, kInfoRefresh, 0, reinterpret_cast<LPARAM>(&block));
  // Each call sets its own size, so it does not matter which of the two arguments is evaluated
  // first.
  EXPECT_EQ(inkAt(empty.cx, empty.cy), inkAt(600, 600)) << "a board at the size answered without a document";
  EXPECT_EQ(SendMessageA(body, kPaneFitSizeMessage, 0, 0), 0) << "no size to fill";
  DestroyWindow(parent);
}

// Escape in the body goes to the pane as 1028 with 27.
std::vector<std::pair<UINT, WPARAM>> gPaneHeard;
// Only messages from WM_USER upwards are recorded, which keeps the system's own traffic, such as
// creation and painting, out of the list.
LRESULT CALLBACK PaneProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER) gPaneHeard.emplace_back(message, wParam);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(InfoControlTest, EscapeIsPassedToThePane) {
  RegisterInfoControlClass(nullptr);
  WNDCLASSA wc{};
  wc.lpfnWndProc = &PaneProc;
  wc.lpszClassName = "InfoTestPane";
  RegisterClassA(&wc);
  HWND pane = CreateWindowExA(0, "InfoTestPane", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                              nullptr, nullptr, nullptr);
  HWND body = CreateWindowExA(0, "InfoControlCLASS", "", WS_CHILD | WS_VISIBLE, 0, 0, 150, 150, pane, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(body, nullptr);
  // Emptied after both windows exist, so that nothing sent during their creation counts.
  gPaneHeard.clear();
  // An ordinary key must not be passed on: the comparison below allows the one Escape message and
  // nothing else.
  SendMessageA(body, WM_KEYDOWN, 'A', 1);
  SendMessageA(body, WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_EQ(gPaneHeard, (std::vector<std::pair<UINT, WPARAM>>{{1028, 27}}));
  DestroyWindow(pane);
}

}  // namespace
