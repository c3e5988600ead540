// The report line and the message pump of the progress dialogs, against a
// window that records what reaches it.
#include "app/check_progress.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/controls.h"
#include "platform/session_end.h"
#include "platform/user.h"
#include "tests/support/test_windows.h"

namespace {

struct Seen {
  std::vector<std::string> lines;
  std::vector<UINT> messages;
  int cancels = 0;
};
Seen* g_seen = nullptr;

constexpr UINT kPosted = WM_USER + 40;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_seen) {
    if (message == kReportLineMessage) g_seen->lines.emplace_back(reinterpret_cast<const char*>(wParam));
    if (message == kPosted) g_seen->messages.push_back(message);
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) ++g_seen->cancels;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

class CheckProgress : public testing::Test {
 protected:
  void SetUp() override {
    g_seen = &seen;
    HWND parent = MakeTestParentWindow("CheckProgressParent");
    ASSERT_NE(parent, nullptr);
    parents.push_back(parent);
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "CheckProgressRecorder";
    RegisterClassA(&wc);
    window = CreateWindowExA(0, "CheckProgressRecorder", "", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    MSG m{};
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  void TearDown() override {
    g_seen = nullptr;
    for (HWND p : parents) DestroyWindow(p);
  }
  Seen seen;
  std::vector<HWND> parents;
  HWND window = nullptr;
};

TEST_F(CheckProgress, ReportLinesAreFormattedAndCutAt2047) {
  struct Case {
    std::size_t length;
    std::size_t arrives;
  } cases[] = {{0, 0}, {17, 17}, {2046, 2046}, {2047, 2047}, {2048, 2047}, {9000, 2047}};
  for (const Case& c : cases) {
    seen.lines.clear();
    const std::string name(c.length, 'n');
    SendReportLine(window, "%s", name.c_str());
    ASSERT_EQ(seen.lines.size(), 1u) << c.length;
    EXPECT_EQ(seen.lines[0], name.substr(0, c.arrives)) << c.length;
  }
  seen.lines.clear();
  SendReportLine(window, "Too close (%s) %d", "Default Rule", 7);
  EXPECT_EQ(seen.lines, std::vector<std::string>{"Too close (Default Rule) 7"});
  SendReportLine(nullptr, "%s", "nowhere");
  EXPECT_EQ(seen.lines.size(), 1u);
}

TEST_F(CheckProgress, PumpDispatchesWaitingMessagesAndReturnsOnAnEmptyQueue) {
  EXPECT_EQ(PumpDialogMessages(nullptr), 0) << "an empty queue returns at once";
  PostMessageA(window, kPosted, 0, 0);
  PostMessageA(window, kPosted, 0, 0);
  EXPECT_EQ(PumpDialogMessages(nullptr), 0);
  EXPECT_EQ(seen.messages.size(), 2u);
  MSG m{};
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) << "the queue was drained";
}

TEST_F(CheckProgress, AQuitSurvivesThePumpAndCancelsTheRun) {
  PostQuitMessage(7);
  EXPECT_EQ(PumpDialogMessages(window), 1);
  EXPECT_EQ(seen.cancels, 1) << "the dialog was told to stop as by its Cancel button";
  MSG m{};
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT)) << "the quit is left for the program's loop";
  EXPECT_EQ(m.wParam, 7u);
}

// The clock is due on its first question and then once each interval from
// the tick it last answered yes: asked without a pause for a third of a
// second it says yes about four times, never more than the interval allows,
// however the asking thread is held up (a clock that kept its first tick
// only would say yes to every question after the first interval).
TEST(ProgressClockTest, ItIsDueOncePerIntervalFromItsLastTick) {
  ProgressClock clock;
  EXPECT_TRUE(clock.Due()) << "due on its first question";
  EXPECT_FALSE(clock.Due()) << "not again at once";
  const auto start = std::chrono::steady_clock::now();
  int due = 1;
  long long questions = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(3 * kProgressRepaintInterval + 50)) {
    due += clock.Due() ? 1 : 0;
    ++questions;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_GE(due, 2) << "due again once an interval has passed";
  EXPECT_LE(due, took.count() / static_cast<long long>(kProgressRepaintInterval) + 1)
      << due << " repaints in " << took.count() << " ms of " << questions << " questions";
}

// Once the session ends (SIGTERM) a check's pump stops the run as its Cancel
// button would and hands out nothing: what waits in the queue (the session's
// end among it) is left for the program's loop, which writes the backups.
// A check between two repaints pumps at once too.
TEST_F(CheckProgress, TheSessionsEndCancelsTheRunAndLeavesTheQueueToTheProgramsLoop) {
  PostMessageA(window, kPosted, 0, 0);
  pl3::CloseWindowOnSignals(parents[0]);
  raise(SIGTERM);
  const int pumped = PumpDialogMessages(window);
  ProgressClock clock;
  EXPECT_TRUE(clock.Due());
  const int pumpedWhenNotDue = PumpWhenDue(window, clock, 1, 5);
  pl3::CloseWindowOnSignals(nullptr);
  EXPECT_EQ(pumped, 1);
  EXPECT_EQ(pumpedWhenNotDue, 1) << "the pump is not put off to the next repaint";
  EXPECT_EQ(seen.cancels, 2) << "the dialog was told to stop as by its Cancel button";
  EXPECT_TRUE(seen.messages.empty()) << "nothing was handed out inside the check";
  MSG m{};
  int posted = 0;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) posted += m.message == kPosted ? 1 : 0;
  EXPECT_EQ(posted, 1) << "the queue is left for the program's loop";
}

}  // namespace
