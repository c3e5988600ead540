// The mouse wheel over the lists and texts: it reaches the control under the
// pointer whichever window holds the keyboard, and scrolls it by three lines
// a notch, never past the last page.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/user.h"
#include "tests/platform/controls/test_window.h"

namespace {

// Has to be well above what a 200-pixel control shows at once, or there would be nothing to
// scroll. The bounds in the last-page test are worked out from it.
constexpr int kRows = 40;
// Shared by all tests here, so each one clears it at its start. Handles are kept rather than a
// count, because the capture test has two windows with the same procedure.
std::vector<HWND> g_parentWheels;  // the windows whose wheel reached the parent

// Answers the wheel with 0 instead of passing it on, so a wheel is recorded by the first window of
// this class that gets it.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEWHEEL) {
    g_parentWheels.push_back(hwnd);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

enum class Kind { ListBox, Edit, ListView, TreeView };

// The name becomes part of the test's name, which GoogleTest limits to letters, digits and
// underscores.
struct Case {
  const char* name;
  Kind kind;
};
// GoogleTest finds this by argument type and prints the name in failures, where it would otherwise
// dump the structure's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A control of the kind holding kRows rows "row 0" .. "row 39".
HWND MakeFilled(Kind kind, HWND parent, int x, int id) {
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL;
  HWND c = nullptr;
  switch (kind) {
    case Kind::ListBox:
      // LBS_NOINTEGRALHEIGHT keeps the full 200 pixels; otherwise the list box would shrink to a
      // whole number of rows.
      c = CreateWindowExA(0, "LISTBOX", "", child | LBS_NOINTEGRALHEIGHT, x, 10, 150, 200, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
      break;
    case Kind::Edit:
      c = CreateWindowExA(0, "EDIT", "", child | ES_MULTILINE, x, 10, 150, 200, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
      break;
    case Kind::ListView:
      c = CreateWindowExA(0, WC_LISTVIEW, "", child | LVS_REPORT, x, 10, 150, 200, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
      break;
    case Kind::TreeView:
      c = CreateWindowExA(0, WC_TREEVIEW, "", child, x, 10, 150, 200, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
      break;
  }
  if (!c) return nullptr;
  std::string text;
  // A list view in report mode shows its items in columns, so one must exist before the rows are
  // of any use.
  if (kind == Kind::ListView) {
    LVCOLUMN column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 120;
    column.pszText = const_cast<char*>("Rows");
    SendMessageA(c, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
  }
  for (int i = 0; i < kRows; ++i) {
    char row[16];
    std::snprintf(row, sizeof row, "row %d", i);
    switch (kind) {
      case Kind::ListBox: SendMessageA(c, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row)); break;
      // The edit takes its text in one piece after the loop. The line break goes before every row
      // but the first, so there are exactly forty lines and no empty one at the end.
      case Kind::Edit: text += (i ? "\r\n" : "") + std::string(row); break;
      case Kind::ListView: {
        LVITEM item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = row;
        SendMessageA(c, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
        break;
      }
      case Kind::TreeView: {
        TVINSERTSTRUCT is{};
        is.hParent = TVI_ROOT;
        is.hInsertAfter = TVI_LAST;
        is.item.mask = TVIF_TEXT;
        is.item.pszText = row;
        TreeView_InsertItem(c, &is);
        break;
      }
    }
  }
  if (kind == Kind::Edit) SetWindowTextA(c, text.c_str());
  return c;
}

// The row shown at the top of the control.
int TopRow(Kind kind, HWND c) {
  switch (kind) {
    case Kind::ListBox: return static_cast<int>(SendMessageA(c, LB_GETTOPINDEX, 0, 0));
    case Kind::Edit: return static_cast<int>(SendMessageA(c, EM_GETFIRSTVISIBLELINE, 0, 0));
    case Kind::ListView: return static_cast<int>(SendMessageA(c, LVM_GETTOPINDEX, 0, 0));
    // A tree has no row numbers, so the first visible item's label is read and the number taken
    // from it: "row 9" gives 9. This works only with MakeFilled's labels; with no item, or a label
    // of another form, the result is -1.
    case Kind::TreeView: {
      auto first = reinterpret_cast<HTREEITEM>(SendMessageA(c, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
      char buffer[16] = "";
      TVITEM it{};
      it.mask = TVIF_TEXT;
      it.hItem = first;
      it.pszText = buffer;
      it.cchTextMax = sizeof buffer;
      int row = -1;
      if (first && TreeView_GetItem(c, &it)) std::sscanf(buffer, "row %d", &row);
      return row;
    }
  }
  return -1;
}

// Notches of the wheel (positive: turned away from the user) over the middle of a window.
void Wheel(HWND over, int notches) {
  // The window rectangle is already in screen coordinates, which is what the injected position
  // needs.
  RECT r{};
  GetWindowRect(over, &r);
  // A notch is WHEEL_DELTA units. Negative notches turn towards the user and move to later rows.
  pl3::InjectMouseWheel(notches * WHEEL_DELTA, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  pl3::PumpMessages();
}

// Runs each test once per kind of control. The wheel is aimed at "control" while "focus", a
// separate field to its right, holds the keyboard, so a wheel that followed the keyboard would
// leave the control unmoved.
class WheelTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    g_parentWheels.clear();
    parent = pl3test::MakeParentWindow("WheelParent", ParentProc, 560, 300);
    control = MakeFilled(GetParam().kind, parent, 10, 7);
    // The keyboard stays in another field all along.
    focus = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 200, 10, 150, 24, parent, nullptr,
                            nullptr, nullptr);
    SetFocus(focus);
    pl3::PumpMessages();
  }
  void TearDown() override { DestroyWindow(parent); }

  HWND parent = nullptr, control = nullptr, focus = nullptr;
};

TEST_P(WheelTest, ScrollsTheControlUnderThePointerThreeLinesANotch) {
  const Kind kind = GetParam().kind;
  ASSERT_NE(control, nullptr);
  ASSERT_EQ(GetFocus(), focus);
  EXPECT_EQ(TopRow(kind, control), 0);
  // The top row goes 0, 3, 9, 6: three rows for each notch, including the two that arrive in a
  // single message.
  Wheel(control, -1);
  EXPECT_EQ(TopRow(kind, control), 3) << "one notch towards the user";
  Wheel(control, -2);
  EXPECT_EQ(TopRow(kind, control), 9) << "two notches more";
  Wheel(control, 1);
  EXPECT_EQ(TopRow(kind, control), 6) << "one notch back";
  EXPECT_EQ(GetFocus(), focus) << "the wheel leaves the keyboard where it was";
  EXPECT_TRUE(g_parentWheels.empty()) << "a control that scrolls keeps the wheel from its parent";
}

TEST_P(WheelTest, StopsAtTheLastPageAndTheFirstRow) {
  const Kind kind = GetParam().kind;
  // Forty notches ask for 120 rows, three times what there is, so the control has to stop by
  // itself.
  Wheel(control, -kRows);
  const int last = TopRow(kind, control);
  // The top row must lie between 21 and 36: far enough down to have reached the end, but with more
  // than three rows still below the top.
  EXPECT_GT(last, kRows / 2) << "the end of the rows is reached";
  EXPECT_LT(last, kRows - 3) << "a full page of rows stays shown at the end";
  Wheel(control, -1);
  EXPECT_EQ(TopRow(kind, control), last);
  Wheel(control, kRows);
  EXPECT_EQ(TopRow(kind, control), 0);
}

TEST_P(WheelTest, TakesNoneWhileDisabled) {
  const Kind kind = GetParam().kind;
  // The parent is disabled, not the control: a control inside a disabled window must not scroll
  // either.
  EnableWindow(parent, FALSE);
  Wheel(control, -1);
  EXPECT_EQ(TopRow(kind, control), 0);
  EnableWindow(parent, TRUE);
  Wheel(control, -1);
  // Row 3 and not 6: the notch sent while disabled was dropped, not kept for later.
  EXPECT_EQ(TopRow(kind, control), 3);
}

INSTANTIATE_TEST_SUITE_P(Controls, WheelTest,
                         ::testing::Values(Case{"ListBox", Kind::ListBox}, Case{"Edit", Kind::Edit},
                                           Case{"ListView", Kind::ListView}, Case{"TreeView", Kind::TreeView}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A field of one line has nothing to scroll: the wheel goes on to its parent.
TEST(WheelRouting, OneLineFieldPassesTheWheelToItsParent) {
  g_parentWheels.clear();
  HWND parent = pl3test::MakeParentWindow("WheelParent", ParentProc, 300, 200);
  HWND field = CreateWindowExA(0, "EDIT", "text", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 150, 24, parent,
                               nullptr, nullptr, nullptr);
  Wheel(field, -1);
  // Compares the whole list, so the wheel must arrive at the parent exactly once.
  EXPECT_EQ(g_parentWheels, std::vector<HWND>{parent});
  DestroyWindow(parent);
}

// A window that holds the mouse keeps the wheel wherever the pointer is.
TEST(WheelRouting, CaptureKeepsTheWheel) {
  g_parentWheels.clear();
  HWND parent = pl3test::MakeParentWindow("WheelParent", ParentProc, 400, 260);
  HWND list = MakeFilled(Kind::ListBox, parent, 200, 3);
  // Uses the parent's own window class, so a wheel that reaches the holder is recorded under its
  // handle. It covers x 10 to 110 and the list starts at 200, so the pointer over the list is
  // clearly outside it.
  HWND holder = CreateWindowExA(0, "WheelParent", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, parent, nullptr,
                                nullptr, nullptr);
  SetCapture(holder);
  Wheel(list, -1);
  // The holder alone is recorded: it answers the wheel itself, so the parent hears nothing, and
  // the list under the pointer stays at row 0.
  EXPECT_EQ(g_parentWheels, std::vector<HWND>{holder});
  EXPECT_EQ(TopRow(Kind::ListBox, list), 0);
  ReleaseCapture();
  // The same notch at the same place now scrolls the list, so the capture alone had kept it away.
  Wheel(list, -1);
  EXPECT_EQ(TopRow(Kind::ListBox, list), 3);
  DestroyWindow(parent);
}

}  // namespace
