// The progress dialog of a slow open, on the headless backend whose message
// clock the test moves: nothing within the first second of work, then the
// dialog with its bar following the work's share; only the dialog paints
// while the work goes on, and at the end the dialog goes and the frame is
// painted whole.
#include "app/open_progress.h"

#include <gtest/gtest.h>

#include "platform/commctrl.h"
#include "platform/dialogs.h"
#include "platform/user.h"
#include "tests/support/test_windows.h"

namespace {

struct OpenSeen {
  int paints = 0;
  int posted = 0;
};
OpenSeen* g_openSeen = nullptr;
constexpr UINT kOpenPosted = WM_USER + 41;

LRESULT CALLBACK OpenDocumentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_openSeen && message == WM_PAINT) ++g_openSeen->paints;
  if (g_openSeen && message == kOpenPosted) ++g_openSeen->posted;
  return DefWindowProcA(window, message, wParam, lParam);
}

class OpenProgressTest : public testing::Test {
 protected:
  void SetUp() override {
    g_openSeen = &seen;
    frame = MakeTestParentWindow("OpenProgressFrame");
    ASSERT_NE(frame, nullptr);
    ShowWindow(frame, SW_SHOW);
    WNDCLASSA wc{};
    wc.lpfnWndProc = OpenDocumentProc;
    wc.lpszClassName = "OpenProgressDocument";
    RegisterClassA(&wc);
    document = CreateWindowExA(0, "OpenProgressDocument", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, frame, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(document, nullptr);
    pl3::PumpMessages();
    seen = {};
  }
  void TearDown() override {
    g_openSeen = nullptr;
    DestroyWindow(frame);
  }
  // Ticks enough for `calls` calls of the handler, the clock moved on by `ms`
  // before each call, with the share done/total.
  static void Work(int calls, std::uint32_t ms, std::size_t done, std::size_t total) {
    for (int c = 0; c < calls; ++c) {
      pl3::AdvanceTestClock(ms);
      for (std::uint32_t k = 0; k < pl3::kLongWorkTicksPerCall; ++k) pl3::LongWorkTick(done, total);
    }
  }
  static HWND Dialog() { return FindWindowA(nullptr, kOpenProgressCaption); }
  static int Bar() { return static_cast<int>(SendDlgItemMessageA(Dialog(), kOpenProgressBarId, PBM_GETPOS, 0, 0)); }

  OpenSeen seen;
  HWND frame = nullptr;
  HWND document = nullptr;
};

TEST_F(OpenProgressTest, ShowsAfterASecondOfWorkFollowsItsShareAndPaintsTheFrameWholeAtTheEnd) {
  {
    OpenProgress progress(frame);
    SetOpenProgressPhase(progress, 0, 60);
    Work(1, 5000, 10, 100);  // the clock starts at the first unit of work, whatever came before
    Work(9, 100, 20, 100);
    EXPECT_EQ(Dialog(), nullptr) << "work of less than a second shows nothing";
    Work(2, 100, 50, 100);
    ASSERT_NE(Dialog(), nullptr) << "a second of work shows the dialog";
    EXPECT_TRUE(IsWindowVisible(Dialog()));
    EXPECT_EQ(Bar(), 30) << "half of the phase from 0 to 60";

    // Work that cannot tell its share creeps on within its phase, never past it.
    SetOpenProgressPhase(progress, 60, 95);
    Work(1, 100, 0, 0);
    const int crept = Bar();
    EXPECT_GT(crept, 60);
    Work(200, 100, 0, 0);
    EXPECT_GT(Bar(), crept);
    EXPECT_LE(Bar(), 95);
    // A share below what the bar shows does not move it back.
    SetOpenProgressPhase(progress, 0, 50);
    Work(1, 100, 1, 100);
    EXPECT_GE(Bar(), crept);

    // While the work goes on the document's pending paint and a message
    // posted to it wait: nothing but the dialog runs inside the open.
    InvalidateRect(document, nullptr, TRUE);
    PostMessageA(document, kOpenPosted, 0, 0);
    Work(3, 100, 0, 0);
    EXPECT_EQ(seen.paints, 0);
    EXPECT_EQ(seen.posted, 0);
  }
  EXPECT_EQ(Dialog(), nullptr) << "the dialog goes with the open";
  EXPECT_EQ(seen.paints, 1) << "the frame, the document with it, is painted at once";
  pl3::PumpMessages();
  EXPECT_EQ(seen.posted, 1) << "the posted message is handed out afterwards";
  // With the open over, ticks reach no handler.
  Work(20, 1000, 0, 0);
  EXPECT_EQ(Dialog(), nullptr);
}

TEST_F(OpenProgressTest, AQuickOpenShowsNothingAndLeavesThePaintToTheLoop) {
  {
    OpenProgress progress(frame);
    InvalidateRect(document, nullptr, TRUE);
    Work(5, 150, 1, 2);
  }
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(seen.paints, 0);
  pl3::PumpMessages();
  EXPECT_EQ(seen.paints, 1);
}

TEST_F(OpenProgressTest, ClosedForAMessageTheDialogStaysDownForTheRestOfTheOpen) {
  OpenProgress progress(frame);
  Work(12, 100, 0, 0);
  ASSERT_NE(Dialog(), nullptr);
  CloseOpenProgress(progress);
  EXPECT_EQ(Dialog(), nullptr);
  Work(12, 100, 0, 0);
  EXPECT_EQ(Dialog(), nullptr);
}

}  // namespace
