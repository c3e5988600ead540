/*
 * Runs the progress log dialog as a modeless child of a test frame and checks how it opens, closes
 * and paints. The fixture passes its block as the creation parameter, the dialog fills in the
 * handles, and the tests then work on the list through that block. Lines go in as heap records
 * whose pointers are the list's item data, so closing must empty the list as well as hide the
 * window. The painting test needs no list entry: it hands one line straight to the drawing
 * function over a memory bitmap.
 */
#include "app/progress_log_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "app/core_utilities.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/surface.h"
#include "platform/user.h"
#include "tests/support/test_windows.h"

namespace {

// Record and text are two separate malloc blocks. Nothing here frees them: once LB_ADDSTRING has
// taken the pointer, they belong to the list.
void AddLine(HWND list, const char* text, std::uint32_t colour) {
  auto* line = static_cast<ProgressLogLine*>(std::malloc(sizeof(ProgressLogLine)));
  line->text = static_cast<char*>(std::malloc(std::strlen(text) + 1));
  std::strcpy(line->text, text);
  line->colour = colour;
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
}

class ProgressLog : public testing::Test {
 protected:
  // The frame is made first because it is both the dialog's parent and the window that must have
  // the focus after Close.
  void SetUp() override {
    frame = MakeTestParentWindow("ProgressLogFrame");
    ASSERT_NE(frame, nullptr);
    FrameWindow = frame;
    dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCE(kProgressLogDialogId), frame, &ProgressLogDlgProc,
                                reinterpret_cast<LPARAM>(&block));
    ASSERT_NE(dialog, nullptr);
  }
  void TearDown() override {
    // Closing only hides the dialog, so it normally still exists here and is destroyed before the
    // block it was given goes away.
    if (IsWindow(dialog)) DestroyWindow(dialog);
    FrameWindow = nullptr;
  }
  HWND frame = nullptr;
  HWND dialog = nullptr;
  ProgressLogBlock block{};
};

TEST_F(ProgressLog, OpeningFillsTheBlockAndCloseEmptiesTheList) {
  EXPECT_EQ(block.dialog, dialog);
  EXPECT_EQ(block.list, GetDlgItem(dialog, kProgressLogList));
  EXPECT_EQ(block.opened, 1u);
  char caption[64] = {};
  GetWindowTextA(dialog, caption, sizeof caption);
  EXPECT_STREQ(caption, "Net Import Progress");
  AddLine(block.list, "Reading netlist", RGB(0, 0, 255));
  AddLine(block.list, "Component R1 not found", RGB(255, 0, 0));
  EXPECT_EQ(SendMessageA(block.list, LB_GETCOUNT, 0, 0), 2);
  SendMessageA(dialog, WM_COMMAND, kProgressLogClose, 0);
  // Every line was freed with the list's items (the leak check sees to it).
  EXPECT_EQ(SendMessageA(block.list, LB_GETCOUNT, 0, 0), 0);
  EXPECT_FALSE(IsWindowVisible(dialog));
  EXPECT_EQ(GetFocus(), frame);
}

// Escape in the log, on its list or its button, closes it as Close does.
TEST_F(ProgressLog, EscapeClosesTheLogAsCloseDoes) {
  ShowWindow(dialog, SW_SHOW);
  AddLine(block.list, "Net List imported ok.", RGB(0, 128, 0));
  // The one line is added before the loop, so the first pass empties the list and the second finds
  // it empty and checks the hiding again.
  for (HWND focus : {block.list, GetDlgItem(dialog, kProgressLogClose)}) {
    ShowWindow(dialog, SW_SHOW);
    SetFocus(focus);
    MSG m{};
    m.hwnd = focus;
    m.message = WM_KEYDOWN;
    m.wParam = VK_ESCAPE;
    // No message loop runs here, so the key press is built by hand and given to the dialog's
    // keyboard handling, which takes Escape as a cancel.
    EXPECT_TRUE(IsDialogMessageA(dialog, &m));
    EXPECT_FALSE(IsWindowVisible(dialog)) << (focus == block.list ? "on the list" : "on the button");
    EXPECT_EQ(SendMessageA(block.list, LB_GETCOUNT, 0, 0), 0);
  }
}

TEST_F(ProgressLog, ALineIsDrawnInItsColourOnTheSelectionOrWindowColour) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 20);
  ReleaseDC(nullptr, screen);
  HBITMAP old = SelectObject(dc, bitmap);
  ProgressLogLine line{const_cast<char*>("MMMMMMMM"), RGB(255, 0, 0)};
  DRAWITEMSTRUCT draw{};
  draw.CtlType = ODT_LISTBOX;
  draw.CtlID = kProgressLogList;
  draw.itemAction = ODA_DRAWENTIRE;
  draw.hDC = dc;
  draw.rcItem = {0, 0, 200, 20};
  draw.itemData = reinterpret_cast<ULONG_PTR>(&line);
  // An unlikely text colour and the opaque mode are set beforehand, so the checks after drawing
  // show that both were put back.
  SetTextColor(dc, RGB(1, 2, 3));
  SetBkMode(dc, OPAQUE);
  auto count = [&](COLORREF colour) {
    int n = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 200; ++x)
        if (GetPixel(dc, x, y) == colour) ++n;
    return n;
  };
  DrawProgressLogLine(dialog, &draw, false, false);
  EXPECT_GT(count(RGB(255, 0, 0)), 0);
  // The far right column lies beyond the text, so it shows the background fill alone.
  EXPECT_EQ(GetPixel(dc, 199, 0), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  DrawProgressLogLine(dialog, &draw, true, false);
  // The same bitmap is drawn over: no red may remain, so a selected line gives up its own colour
  // and the old text is painted out.
  EXPECT_EQ(count(RGB(255, 0, 0)), 0);
  EXPECT_EQ(GetPixel(dc, 199, 0), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_GT(count(GetSysColor(COLOR_HIGHLIGHTTEXT)), 0);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
