// Windows and messages: the order in which a window procedure hears about
// creation, sizing, showing and painting; SendMessage re-entrancy; posted
// message order; PeekMessage filters; timers on the test clock; subclassing;
// focus and capture; input routing and painting into the framebuffer.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/dialog_hooks.h"
#include "platform/gdi.h"
#include "platform/common_dialogs.h"
#include "platform/responder.h"
#include "platform/reset_hooks.h"
#include "platform/session_end.h"
#include "platform/user.h"
#include "platform/long_work.h"
#include "tests/platform/heard_messages.h"
#include "tests/support/test_windows.h"

namespace {

using pl3::test::Heard;
std::vector<Heard> g_log;

bool Interesting(UINT m) {
  switch (m) {
    case WM_NCCREATE: case WM_CREATE: case WM_SIZE: case WM_MOVE: case WM_SHOWWINDOW: case WM_ACTIVATE:
    case WM_SETFOCUS: case WM_KILLFOCUS: case WM_PAINT: case WM_ERASEBKGND: case WM_DESTROY: case WM_NCDESTROY:
    case WM_CLOSE: case WM_TIMER: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_MOUSEMOVE:
    case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_SYSKEYDOWN: case WM_MOUSEWHEEL: case WM_CAPTURECHANGED:
    case WM_COMMAND: case WM_COPYDATA: case WM_SETCURSOR:
      return true;
    default: return m >= WM_USER;
  }
}

LRESULT CALLBACK LoggingProc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  if (Interesting(m)) g_log.push_back(Heard{hwnd, m, w, l});
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &ps.rcPaint, b);
    DeleteObject(b);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcA(hwnd, m, w, l);
}

std::vector<UINT> Messages(HWND only = nullptr) {
  std::vector<UINT> out;
  for (const Heard& h : g_log)
    if (!only || h.hwnd == only) out.push_back(h.message);
  return out;
}

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &LoggingProc;
    wc.lpszClassName = "Test_Window";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    wc.hCursor = LoadCursorA(nullptr, IDC_CROSS);
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
  HWND MakeTop(DWORD style = WS_OVERLAPPEDWINDOW) {
    return CreateWindowExA(0, "TEST_WINDOW", "Top", style, 100, 50, 200, 150, nullptr, nullptr, nullptr, nullptr);
  }
  // A visible top-level window of a class of its own.
  static HWND MakeOwnClassTop(const char* className, WNDPROC proc) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = className;
    RegisterClassA(&wc);
    return CreateWindowExA(0, className, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr,
                           nullptr, nullptr);
  }
};

TEST_F(WindowTest, CreationSizingShowingAndPaintingComeInOrder) {
  HWND h = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Messages(h), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATE,
                                            WM_SETFOCUS}));
  EXPECT_EQ(g_log[2].lParam, MAKELPARAM(200, 150));
  g_log.clear();
  EXPECT_EQ(pl3::PumpMessages(), 1);
  EXPECT_EQ(Messages(h), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
  // Painted: no second WM_PAINT until something is invalidated again.
  g_log.clear();
  EXPECT_EQ(pl3::PumpMessages(), 0);
  RECT r{10, 10, 20, 20};
  InvalidateRect(h, &r, FALSE);
  RECT u;
  EXPECT_TRUE(GetUpdateRect(h, &u, FALSE));
  EXPECT_EQ(u.left, 10);
  EXPECT_EQ(u.bottom, 20);
  pl3::PumpMessages();
  EXPECT_EQ(Messages(h), (std::vector<UINT>{WM_PAINT}));  // no erase asked for
  // The blue paint reached the framebuffer.
  const pl3::PixelSurface* s = pl3::WindowSurface(h);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->pixels[15 * s->stride + 15], 0x0000FFu);
}

TEST_F(WindowTest, DestroyTellsParentFirstAndFreesChildrenBeforeParent) {
  HWND top = MakeTop();
  HWND child = CreateWindowExA(0, "test_window", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top,
                               reinterpret_cast<HMENU>(7), nullptr, nullptr);
  ASSERT_EQ(GetDlgCtrlID(child), 7);
  EXPECT_EQ(GetDlgItem(top, 7), child);
  g_log.clear();
  EXPECT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, UINT>> got;
  for (const Heard& h : g_log)
    if (h.message == WM_DESTROY || h.message == WM_NCDESTROY) got.emplace_back(h.hwnd, h.message);
  EXPECT_EQ(got, (std::vector<std::pair<HWND, UINT>>{
                     {top, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}}));
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(SendMessageA(top, WM_USER, 0, 0), 0);  // a stale handle is harmless
  EXPECT_FALSE(PostMessageA(top, WM_USER, 0, 0));
}

LRESULT CALLBACK ReentrantProc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 1) {
    g_log.push_back(Heard{hwnd, m, w, l});
    if (w < 3) SendMessageA(hwnd, WM_USER + 1, w + 1, 0);
    g_log.push_back(Heard{hwnd, WM_USER + 2, w, l});
    return static_cast<LRESULT>(w * 10);
  }
  return DefWindowProcA(hwnd, m, w, l);
}

TEST_F(WindowTest, SendMessageIsSynchronousAndReentrant) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &ReentrantProc;
  wc.lpszClassName = "Reentrant";
  RegisterClassA(&wc);
  HWND h = CreateWindowExA(0, "Reentrant", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(SendMessageA(h, WM_USER + 1, 1, 0), 10);
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const Heard& x : g_log) got.emplace_back(x.message, x.wParam);
  EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{
                     {WM_USER + 1, 1}, {WM_USER + 1, 2}, {WM_USER + 1, 3}, {WM_USER + 2, 3}, {WM_USER + 2, 2},
                     {WM_USER + 2, 1}}));
}

TEST_F(WindowTest, PostedMessagesArriveInOrderBeforePaintAndQuit) {
  HWND h = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  g_log.clear();
  PostMessageA(h, WM_USER + 4, 1028, 0);
  PostMessageA(h, WM_USER + 5, 0, 0);
  PostQuitMessage(3);
  PostMessageA(h, WM_USER + 6, 0, 0);
  MSG m;
  std::vector<UINT> got;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    got.push_back(m.message);
    DispatchMessageA(&m);
  }
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  // Posted messages first, in order; the quit only when none is left; the paint never (quit came first).
  EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 4, WM_USER + 5, WM_USER + 6}));
  EXPECT_EQ(WM_USER + 4, 1028u);
}

// Calls another thread hands over run on this thread, in their order, after
// the messages already posted and only when a loop dispatches them.
std::vector<std::string> g_calls;
std::thread::id g_callThread;
void RecordCall(void* context) {
  g_calls.push_back(static_cast<const char*>(context));
  g_callThread = std::this_thread::get_id();
  g_log.push_back(Heard{nullptr, 0, 0, 0});
}

TEST_F(WindowTest, CallsFromAnotherThreadRunOnThisOneWhenALoopDispatchesThem) {
  HWND h = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  g_log.clear();
  g_calls.clear();
  PostMessageA(h, WM_USER + 4, 0, 0);
  static const char* const names[] = {"first", "second"};
  std::thread worker([] {
    for (const char* name : names) pl3::PostUiThreadCall(&RecordCall, const_cast<char*>(name));
  });
  worker.join();
  PostMessageA(h, WM_USER + 5, 0, 0);
  EXPECT_TRUE(g_calls.empty()) << "ran before a loop dispatched it";
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(g_callThread, std::this_thread::get_id());
  // The calls come after the posted messages, before the paint.
  const std::vector<UINT> heard = Messages();
  ASSERT_GE(heard.size(), 4u);
  EXPECT_EQ(std::vector<UINT>(heard.begin(), heard.begin() + 4), (std::vector<UINT>{WM_USER + 4, WM_USER + 5, 0, 0}));
}

// What a signal left in the queue: (window, message, wParam, lParam).
using Posted = std::tuple<HWND, UINT, WPARAM, LPARAM>;
std::vector<Posted> SignalMessages() {
  std::vector<Posted> out;
  MSG m;
  while (PeekMessageA(&m, nullptr, WM_ENDSESSION, WM_ENDSESSION, PM_REMOVE) ||
         PeekMessageA(&m, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE))
    out.emplace_back(m.hwnd, m.message, m.wParam, m.lParam);
  return out;
}

TEST_F(WindowTest, CtrlCClosesTheNamedWindowAndKillOrALostSessionEndsTheSession) {
  HWND h = MakeTop(WS_OVERLAPPEDWINDOW);
  HWND other = MakeTop(WS_OVERLAPPEDWINDOW);
  pl3::CloseWindowOnSignals(h);
  EXPECT_TRUE(SignalMessages().empty()) << "no signal yet";
  // Ctrl+C: the user's close, once per signal.
  for (int i = 0; i < 2; ++i) {
    raise(SIGINT);
    EXPECT_EQ(SignalMessages(), (std::vector<Posted>{{h, WM_CLOSE, 0, 0}}));
  }
  // kill: the session ends, once; later signals of any kind change nothing.
  raise(SIGTERM);
  EXPECT_EQ(SignalMessages(), (std::vector<Posted>{{h, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP}}));
  raise(SIGTERM);
  raise(SIGHUP);
  raise(SIGINT);
  EXPECT_TRUE(SignalMessages().empty());
  // A lost terminal or session: the session ends as a logoff.
  pl3::CloseWindowOnSignals(h);
  raise(SIGHUP);
  EXPECT_EQ(SignalMessages(), (std::vector<Posted>{{h, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF}}));
  // The default close ends the window and the loop, as the user's close does.
  pl3::CloseWindowOnSignals(h);
  raise(SIGINT);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_TRUE(IsWindow(other));
  // A signal after the window is gone posts nothing anywhere.
  raise(SIGTERM);
  EXPECT_TRUE(SignalMessages().empty());
  // Null gives the signals their default action back.
  pl3::CloseWindowOnSignals(nullptr);
  EXPECT_EXIT(raise(SIGTERM), testing::KilledBySignal(SIGTERM), "");
  EXPECT_EXIT(raise(SIGHUP), testing::KilledBySignal(SIGHUP), "");
}

// A question on the screen (a modal loop of its own) does not hold the
// session's end back: the window hears of it while the box is up.
HWND g_box = nullptr;
bool g_endHeardWithBoxUp = false;
LRESULT CALLBACK EndingProc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ENDSESSION && w) {
    g_endHeardWithBoxUp = g_box && IsWindow(g_box);
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, m, w, l);
}

TEST_F(WindowTest, TheSessionsEndReachesTheWindowWhileAModalLoopRuns) {
  HWND h = MakeTop(WS_OVERLAPPEDWINDOW);
  SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EndingProc));
  g_box = nullptr;
  g_endHeardWithBoxUp = false;
  pl3::CloseWindowOnSignals(h);
  pl3::SetDialogHookByCaption("Question", [](HWND box) {
    g_box = box;
    raise(SIGTERM);
  });
  // The box drawn as a dialog, as on a screen: its loop delivers the end to
  // the window, whose quit ends the box unanswered.
  pl3::SetMessageBoxBackend(&pl3::ShowMessageBoxDialog);
  EXPECT_EQ(MessageBox(h, "Save changes?", "Question", MB_YESNOCANCEL), IDCANCEL);
  pl3::SetMessageBoxBackend(nullptr);
  EXPECT_TRUE(g_endHeardWithBoxUp);
  MSG m;
  EXPECT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit is left for the outer loop";
  pl3::CloseWindowOnSignals(nullptr);
}

TEST(SessionEndDeathTest, AProgramThatDoesNotEndInTimeIsEnded) {
  EXPECT_EXIT(
      {
        pl3::CloseWindowOnSignals(MakeTestParentWindow("Hung"));
        raise(SIGTERM);
        for (;;) pause();  // hung: nothing looks for messages
      },
      testing::ExitedWithCode(1), "did not end in time");
}

// Held inside one long call with the work in backups written before it: the
// program is ended, with success, since nothing is lost. Backups that could
// not be written leave the failure above.
TEST(SessionEndDeathTest, AThreadHeldWithTheWorkInBackupsIsEndedWithSuccess) {
  EXPECT_EXIT(
      {
        pl3::CloseWindowOnSignals(MakeTestParentWindow("Held"));
        const pl3::WorkBackedUpGuard held(true);
        raise(SIGTERM);
        for (;;) pause();
      },
      testing::ExitedWithCode(0), "while a script held the program");
  EXPECT_EXIT(
      {
        pl3::CloseWindowOnSignals(MakeTestParentWindow("Held"));
        const pl3::WorkBackedUpGuard held(false);
        raise(SIGTERM);
        for (;;) pause();
      },
      testing::ExitedWithCode(1), "did not end in time");
}

// Sleeps the seconds through the watchdog's alarms.
void SleepThrough(int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// What the session's end waits for (the backups being written) is finished,
// however long it takes, and the program ends as it then ends: the watchdog
// does not cut it off at four seconds.
TEST(SessionEndDeathTest, WorkTheEndWaitsForIsFinishedNotCutOff) {
  EXPECT_EXIT(
      {
        pl3::CloseWindowOnSignals(MakeTestParentWindow("Writing"));
        {
          const pl3::SessionEndWaitsFor writing;
          raise(SIGTERM);
          SleepThrough(6);
        }
        std::fputs("written\n", stderr);
        _exit(0);
      },
      testing::ExitedWithCode(0), "written");
}

// Once the end has every changed document in a backup, what follows (closing
// a large document, say) gets four seconds afresh, and a program still
// closing then is ended with success: nothing is lost.
TEST(SessionEndDeathTest, AProgramStillClosingWithEverythingInBackupsIsEndedWithSuccess) {
  EXPECT_EXIT(
      {
        pl3::CloseWindowOnSignals(MakeTestParentWindow("Closing"));
        raise(SIGTERM);
        {
          const pl3::SessionEndWaitsFor writing;
          SleepThrough(5);
        }
        pl3::NoteSessionEndBackedUp(1);
        const auto backedUp = std::chrono::steady_clock::now();
        for (;;) {
          pause();
          if (std::chrono::steady_clock::now() - backedUp < std::chrono::milliseconds(3500)) _exit(5);
        }
      },
      testing::ExitedWithCode(0), "still closing");
}

// What a program still closing says as the watchdog ends it, everything
// safe: where the work is. A save the end let finish is named with its file,
// and the backups are spoken of only when they hold changed documents.
TEST(SessionEndTest, TheWordAtTheEndSaysWhereTheWorkIs) {
  const std::string head = "Pelmora 3: the session ended while the program was still closing; ";
  struct Case {
    const char* what;
    std::vector<const char*> saves;  // finished after the end came
    int changed;                     // documents with changes, in backups
    std::string said;
  };
  const Case cases[] = {
      {"backups written", {}, 2, head + "the changed documents are in backups\n"},
      {"a save finished, nothing else changed", {"/home/ann/Board.p3p"}, 0,
       head + "the save of \"/home/ann/Board.p3p\" was finished and the documents are saved\n"},
      {"a save finished, another document changed", {"/home/ann/Board.p3p"}, 1,
       head + "the save of \"/home/ann/Board.p3p\" was finished; the other changed documents are in backups\n"},
      {"two saves finished", {"/home/ann/A.p3p", "/home/ann/B.p3p"}, 0,
       head + "the saves of \"/home/ann/B.p3p\" and 1 more were finished and the documents are saved\n"},
      {"nothing changed", {}, 0, head + "no document had unsaved changes\n"},
  };
  HWND h = MakeTestParentWindow("Closing");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pl3::CloseWindowOnSignals(h);
    // A save finished before the end is no save the end let finish.
    pl3::NoteSaveFinishedAtSessionEnd("/home/ann/Before.p3p");
    raise(SIGTERM);
    for (const char* file : c.saves) {
      const pl3::SessionEndWaitsFor saving;
      pl3::NoteSaveFinishedAtSessionEnd(file);
    }
    pl3::NoteSessionEndBackedUp(c.changed);
    const std::string said = pl3::SessionEndClosingText();
    pl3::CloseWindowOnSignals(nullptr);
    EXPECT_EQ(said, c.said);
  }
  DestroyWindow(h);
}

// The watchdog says it as it ends a program still closing after a save the
// end let finish: with success, the documents saved.
TEST(SessionEndDeathTest, AProgramStillClosingAfterASaveTheEndLetFinishSaysTheDocumentsAreSaved) {
  EXPECT_EXIT(
      {
        pl3::CloseWindowOnSignals(MakeTestParentWindow("Saved"));
        raise(SIGTERM);
        {
          const pl3::SessionEndWaitsFor saving;
          pl3::NoteSaveFinishedAtSessionEnd("/home/ann/Board.p3p");
        }
        { const pl3::SessionEndWaitsFor writing; }
        pl3::NoteSessionEndBackedUp(0);
        for (;;) pause();
      },
      testing::ExitedWithCode(0), "the save of \"/home/ann/Board.p3p\" was finished and the documents are saved");
}

// Long work that ticks is told to stop once the session ends, and is given
// the time to come back however long that takes; a thread that stops
// ticking without coming back is ended as a hung one is.
TEST(SessionEndDeathTest, LongWorkIsToldToStopAndWaitedForWhileItTicks) {
  EXPECT_EXIT(
      {
        pl3::CloseWindowOnSignals(MakeTestParentWindow("Ticking"));
        bool told = true;
        for (std::uint32_t k = 0; k < 4 * pl3::kLongWorkTicksPerCall; ++k) told = pl3::LongWorkTick() && told;
        if (!told || pl3::SessionEndRequested()) _exit(3);
        raise(SIGTERM);
        if (!pl3::SessionEndRequested()) _exit(4);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(6);
        std::uint32_t stops = 0;
        while (std::chrono::steady_clock::now() < until) {
          for (std::uint32_t k = 0; k < pl3::kLongWorkTicksPerCall; ++k) stops += pl3::LongWorkTick() ? 0 : 1;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::fprintf(stderr, "came back, told to stop %s\n", stops ? "each time" : "never");
        _exit(0);
      },
      testing::ExitedWithCode(0), "came back, told to stop each time");
  EXPECT_EXIT(
      {
        pl3::CloseWindowOnSignals(MakeTestParentWindow("Ticked"));
        raise(SIGTERM);
        for (std::uint32_t k = 0; k < 8 * pl3::kLongWorkTicksPerCall; ++k) pl3::LongWorkTick();
        for (;;) pause();  // ticked a while, then stood still
      },
      testing::ExitedWithCode(1), "did not end in time");
}

// Once every changed document is in a backup, long work that goes on
// ticking (a check that has not yet seen that the session ended, the close
// of a large document) holds the end no longer than the usual four seconds:
// the program is ended with success.
TEST(SessionEndDeathTest, TicksAfterTheBackupsDoNotHoldTheEnd) {
  EXPECT_EXIT(
      {
        pl3::CloseWindowOnSignals(MakeTestParentWindow("TickingOn"));
        raise(SIGTERM);
        { const pl3::SessionEndWaitsFor writing; }
        pl3::NoteSessionEndBackedUp(1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(12);
        while (std::chrono::steady_clock::now() < until) {
          for (std::uint32_t k = 0; k < pl3::kLongWorkTicksPerCall; ++k) pl3::LongWorkTick();
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::fputs("ticked on\n", stderr);
        _exit(7);
      },
      testing::ExitedWithCode(0), "still closing");
}

// The user-interface thread's CPU time in milliseconds.
std::int64_t ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A machine kept busy by other programs: this thread shares one processor
// with four that never sleep, and its long work, which ticks every 400 ms of
// its own time, ticks only every two seconds or so. The watchdog counts the
// thread's own time, not the time it stood waiting for the processor: the
// work is given the time to come back.
TEST(SessionEndDeathTest, LongWorkOnAProcessorSharedWithOthersIsNotTakenForHung) {
  EXPECT_EXIT(
      {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(static_cast<unsigned>(sched_getcpu()), &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(3);
        std::vector<pid_t> others;
        for (int n = 0; n < 4; ++n) {
          const pid_t other = fork();
          if (other == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            volatile unsigned spin = 0;
            for (;;) spin = spin + 1;
          }
          if (other > 0) others.push_back(other);
        }
        pl3::CloseWindowOnSignals(MakeTestParentWindow("Shared"));
        raise(SIGTERM);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(12);
        while (std::chrono::steady_clock::now() < until) {
          const std::int64_t from = ThreadCpuMs();
          while (ThreadCpuMs() - from < 400) {
          }
          for (std::uint32_t k = 0; k < pl3::kLongWorkTicksPerCall; ++k) pl3::LongWorkTick();
        }
        for (pid_t other : others) kill(other, SIGKILL);
        std::fputs("came back\n", stderr);
        _exit(0);
      },
      testing::ExitedWithCode(0), "came back");
}

TEST_F(WindowTest, PeekMessageFiltersByWindowAndRangeAndLeavesOrRemoves) {
  HWND a = MakeTop();
  HWND b = MakeTop();
  PostMessageA(a, WM_USER + 1, 0, 0);
  PostMessageA(b, WM_USER + 2, 0, 0);
  PostMessageA(a, WM_COMMAND, 5, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 2);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(m.hwnd, a);
  EXPECT_FALSE(PeekMessageA(&m, a, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&m, a, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 1);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 2);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, TimersFireOnTheTestClockOnlyWhenDue) {
  HWND h = MakeTop();
  EXPECT_EQ(SetTimer(h, 2, 250, nullptr), 2u);
  g_log.clear();
  pl3::AdvanceTestClock(249);
  pl3::PumpMessages();
  EXPECT_TRUE(Messages(h).empty());
  pl3::AdvanceTestClock(1);
  pl3::PumpMessages();
  ASSERT_EQ(Messages(h), std::vector<UINT>{WM_TIMER});
  EXPECT_EQ(g_log[0].wParam, 2u);
  // One WM_TIMER however long the wait: timers do not pile up.
  g_log.clear();
  pl3::AdvanceTestClock(1000);
  pl3::PumpMessages();
  EXPECT_EQ(Messages(h).size(), 1u);
  EXPECT_TRUE(KillTimer(h, 2));
  EXPECT_FALSE(KillTimer(h, 2));
  g_log.clear();
  pl3::AdvanceTestClock(1000);
  pl3::PumpMessages();
  EXPECT_TRUE(Messages(h).empty());
}

int g_timerProcCalls = 0;
void CALLBACK CountingTimerProc(HWND, UINT, UINT_PTR, DWORD) { ++g_timerProcCalls; }

TEST_F(WindowTest, ThreadTimersCallTheirProcedureAndGetMessageWaitsForThem) {
  g_timerProcCalls = 0;
  UINT_PTR id = SetTimer(nullptr, 0, 1000, &CountingTimerProc);
  ASSERT_NE(id, 0u);
  MSG m;
  // Headless, waiting moves the clock on to the timer.
  ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), 1);
  EXPECT_EQ(m.message, WM_TIMER);
  DispatchMessageA(&m);
  EXPECT_EQ(g_timerProcCalls, 1);
  EXPECT_EQ(pl3::MessageClockNow(), 1000u);
  KillTimer(nullptr, id);
}

WNDPROC g_oldProc = nullptr;
LRESULT CALLBACK SubclassProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 9) return 99;
  return CallWindowProcA(g_oldProc, h, m, w, l);
}

TEST_F(WindowTest, SubclassingUserDataPropertiesAndExtraBytes) {
  HWND h = MakeTop();
  g_oldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
  EXPECT_EQ(g_oldProc, &LoggingProc);
  EXPECT_EQ(SendMessageA(h, WM_USER + 9, 0, 0), 99);
  g_log.clear();
  SendMessageA(h, WM_USER + 3, 0, 0);
  EXPECT_EQ(Messages(h), std::vector<UINT>{WM_USER + 3});  // passed on to the old procedure
  int block = 0;
  SetWindowLongPtrA(h, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&block));
  EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongPtrA(h, GWLP_USERDATA)), &block);
  EXPECT_TRUE(SetPropA(h, "TabData", &block));
  EXPECT_EQ(GetPropA(h, "tabdata"), &block);
  EXPECT_EQ(RemovePropA(h, "TABDATA"), &block);
  EXPECT_EQ(GetPropA(h, "TabData"), nullptr);
  char cls[32];
  GetClassNameA(h, cls, sizeof cls);
  EXPECT_STREQ(cls, "Test_Window");
  EXPECT_EQ(FindWindowA("test_WINDOW", nullptr), h);
}

TEST_F(WindowTest, CoordinatesMapThroughParentsAndRectangles) {
  HWND top = MakeTop();
  HWND child = CreateWindowExA(0, "Test_Window", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 30, 50, 40, top,
                               reinterpret_cast<HMENU>(1), nullptr, nullptr);
  RECT wr, cr;
  GetWindowRect(child, &wr);
  GetClientRect(child, &cr);
  EXPECT_EQ(wr.left, 120);
  EXPECT_EQ(wr.top, 80);
  EXPECT_EQ(cr.right, 48);  // one-pixel border on each side
  POINT p{0, 0};
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 121);
  EXPECT_EQ(p.y, 81);
  ScreenToClient(top, &p);
  EXPECT_EQ(p.x, 21);
  POINT q{5, 5};
  MapWindowPoints(child, top, &q, 1);
  EXPECT_EQ(q.x, 26);
  EXPECT_EQ(q.y, 36);
  g_log.clear();
  MoveWindow(child, 0, 0, 60, 60, TRUE);
  EXPECT_EQ(Messages(child), (std::vector<UINT>{WM_SIZE, WM_MOVE}));
}

TEST_F(WindowTest, FocusAndCaptureChangesAreAnnounced) {
  HWND top = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND a = CreateWindowExA(0, "Test_Window", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, reinterpret_cast<HMENU>(1),
                           nullptr, nullptr);
  HWND b = CreateWindowExA(0, "Test_Window", "", WS_CHILD | WS_VISIBLE, 60, 0, 50, 50, top, reinterpret_cast<HMENU>(2),
                           nullptr, nullptr);
  SetFocus(a);
  g_log.clear();
  EXPECT_EQ(SetFocus(b), a);
  ASSERT_EQ(g_log.size(), 2u);
  EXPECT_EQ(g_log[0].hwnd, a);
  EXPECT_EQ(g_log[0].message, WM_KILLFOCUS);
  EXPECT_EQ(reinterpret_cast<HWND>(g_log[0].wParam), b);
  EXPECT_EQ(g_log[1].hwnd, b);
  EXPECT_EQ(g_log[1].message, WM_SETFOCUS);
  EXPECT_EQ(GetFocus(), b);
  // A disabled window loses the focus.
  EnableWindow(b, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);
  // Capture: mouse input goes to the capturing window wherever the mouse is.
  SetCapture(a);
  pl3::PumpMessages();
  g_log.clear();
  pl3::InjectMouseButton(pl3::MouseButton::Left, true, POINT{100 + 80, 50 + 10});
  pl3::PumpMessages();
  ASSERT_EQ(Messages(a), std::vector<UINT>{WM_LBUTTONDOWN});
  EXPECT_EQ(GET_X_LPARAM(g_log.back().lParam), 80);
  g_log.clear();
  ReleaseCapture();
  ASSERT_EQ(Messages(a), std::vector<UINT>{WM_CAPTURECHANGED});
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowTest, MouseInputReachesTheWindowUnderThePointWithDoubleClicks) {
  HWND top = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  pl3::PumpMessages();
  g_log.clear();
  pl3::InjectClick(top, POINT{10, 20});
  pl3::PumpMessages();
  EXPECT_EQ(pl3::CurrentCursorShape(), IDC_CROSS_ID);  // the class cursor, set through WM_SETCURSOR
  pl3::AdvanceTestClock(100);
  pl3::InjectClick(top, POINT{11, 20});
  pl3::PumpMessages();
  std::vector<UINT> buttons;
  for (UINT m : Messages(top))
    if (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_LBUTTONDBLCLK) buttons.push_back(m);
  EXPECT_EQ(buttons, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
  // Too late for a double click.
  g_log.clear();
  pl3::AdvanceTestClock(600);
  pl3::InjectClick(top, POINT{11, 20});
  pl3::PumpMessages();
  std::vector<UINT> late = Messages(top);
  EXPECT_NE(std::find(late.begin(), late.end(), WM_LBUTTONDOWN), late.end());
  EXPECT_EQ(std::find(late.begin(), late.end(), WM_LBUTTONDBLCLK), late.end());
  // The wheel goes to the window under the pointer with the delta in the high word.
  g_log.clear();
  POINT p{10, 10};
  ClientToScreen(top, &p);
  pl3::InjectMouseWheel(-120, p);
  pl3::PumpMessages();
  ASSERT_EQ(Messages(top), std::vector<UINT>{WM_MOUSEWHEEL});
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(g_log[0].wParam), -120);
}

TEST_F(WindowTest, KeysAreTranslatedToCharactersWithShiftAndKeyState) {
  HWND top = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  pl3::PumpMessages();
  g_log.clear();
  pl3::InjectText("aB1!");
  pl3::PumpMessages();
  std::string chars;
  for (const Heard& h : g_log)
    if (h.message == WM_CHAR) chars.push_back(static_cast<char>(h.wParam));
  EXPECT_EQ(chars, "aB1!");
  pl3::InjectKey(VK_CONTROL, true);
  pl3::PumpMessages();
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  pl3::InjectKey(VK_CONTROL, false);
  pl3::PumpMessages();
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  // Alt+key is a system key.
  g_log.clear();
  pl3::InjectKey(VK_MENU, true);
  pl3::InjectKey('X', true);
  pl3::InjectKey('X', false);
  pl3::InjectKey(VK_MENU, false);
  pl3::PumpMessages();
  EXPECT_EQ(Messages(top).front(), WM_SYSKEYDOWN);
  (void)top;
}

LRESULT CALLBACK CopyDataProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COPYDATA) {
    auto* cds = reinterpret_cast<COPYDATASTRUCT*>(l);
    if (cds->dwData == 1028) PostMessageA(h, WM_USER + 4, reinterpret_cast<WPARAM>(cds->lpData), 0);
    return 0;
  }
  return LoggingProc(h, m, w, l);
}

TEST_F(WindowTest, CopyDataIsHandledWhileTheSenderWaits) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &CopyDataProc;
  wc.lpszClassName = "PCB_EDITOR";
  RegisterClassA(&wc);
  HWND frame = CreateWindowExA(0, "PCB_EDITOR", "Pelmora 3", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_EQ(FindWindowA("pcb_editor", nullptr), frame);
  char path[] = "C:\\x.p3p";
  COPYDATASTRUCT cds{1028, sizeof path, path};
  g_log.clear();
  SendMessageA(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
  pl3::PumpMessages();
  ASSERT_EQ(Messages(frame), std::vector<UINT>{1028});
  EXPECT_EQ(reinterpret_cast<char*>(g_log[0].wParam), path);
}

TEST_F(WindowTest, ClosingSendsCloseAndTheDefaultDestroys) {
  HWND top = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  PostMessageA(top, WM_SYSCOMMAND, SC_CLOSE, 0);
  pl3::PumpMessages();
  EXPECT_FALSE(IsWindow(top));
  std::vector<UINT> m = Messages(top);
  EXPECT_NE(std::find(m.begin(), m.end(), WM_CLOSE), m.end());
}

TEST_F(WindowTest, ResetLeavesNoWindowsClassesTimersOrMessages) {
  HWND top = MakeTop();
  SetTimer(top, 1, 100, nullptr);
  PostMessageA(top, WM_USER, 0, 0);
  pl3::ResetGlobalStateForTests();
  EXPECT_FALSE(IsWindow(top));
  EXPECT_EQ(FindWindowA("Test_Window", nullptr), nullptr);
  MSG m;
  pl3::AdvanceTestClock(1000);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  WNDCLASSA wc{};
  wc.lpfnWndProc = &LoggingProc;
  wc.lpszClassName = "Test_Window";
  EXPECT_NE(RegisterClassA(&wc), 0);  // the old registration is gone
  // The built-in control classes survive.
  EXPECT_NE(CreateWindowExA(0, "BUTTON", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

// ---- Re-entrancy: windows destroyed while their messages are under way --------------

// What the procedure of a "Victim" window does with WM_USER + 1.
enum class OnUser1 { Nothing, DestroySelf, DestroyOther, SendToOther };
OnUser1 g_onUser1 = OnUser1::Nothing;
HWND g_other = nullptr;
std::vector<LRESULT> g_afterwards;  // what calls on the window gave once it was gone

LRESULT CALLBACK VictimProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (Interesting(m)) g_log.push_back(Heard{h, m, w, l});
  if (m == WM_USER + 1) {
    switch (g_onUser1) {
      case OnUser1::DestroySelf: DestroyWindow(h); break;
      case OnUser1::DestroyOther: DestroyWindow(g_other); break;
      case OnUser1::SendToOther: SendMessageA(g_other, WM_USER + 3, 0, 0); break;
      case OnUser1::Nothing: break;
    }
    // The procedure carries on with a handle that may no longer name a window.
    g_afterwards = {DefWindowProcA(h, WM_GETTEXTLENGTH, 0, 0), SetWindowTextA(h, "after"),
                    GetWindowLongPtrA(h, GWLP_USERDATA), PostMessageA(h, WM_USER + 7, 0, 0),
                    SendMessageA(h, WM_USER + 8, 0, 0), static_cast<LRESULT>(SetTimer(h, 9, 10, nullptr))};
    return 0;
  }
  if (m == WM_USER + 3) {
    DestroyWindow(g_other == h ? GetParent(h) : g_other);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

class ReentryTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    g_onUser1 = OnUser1::Nothing;
    g_other = nullptr;
    g_afterwards.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = &VictimProc;
    wc.lpszClassName = "Victim";
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
  static HWND MakeVictim(HWND parent = nullptr) {
    DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    return CreateWindowExA(0, "Victim", "v", style, 0, 0, 50, 50, parent, parent ? reinterpret_cast<HMENU>(3) : nullptr,
                           nullptr, nullptr);
  }
  static bool Heard(HWND h, UINT message) {
    return std::any_of(g_log.begin(), g_log.end(), [&](const ::Heard& x) { return x.hwnd == h && x.message == message; });
  }
};

TEST_F(ReentryTest, AWindowDestroyedByItsOwnHandlerTakesItsFocusCaptureTimersAndMessagesWithIt) {
  HWND top = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND victim = MakeVictim(top);
  SetFocus(victim);
  SetCapture(victim);
  SetTimer(victim, 1, 50, nullptr);
  PostMessageA(victim, WM_USER + 1, 0, 0);
  PostMessageA(victim, WM_USER + 2, 0, 0);  // queued behind the message that destroys it
  g_onUser1 = OnUser1::DestroySelf;
  pl3::PumpMessages();
  g_log.clear();
  pl3::AdvanceTestClock(100);
  pl3::PumpMessages();

  EXPECT_FALSE(IsWindow(victim));
  EXPECT_TRUE(IsWindow(top));
  EXPECT_EQ(g_afterwards, (std::vector<LRESULT>{0, FALSE, 0, FALSE, 0, 0}));
  EXPECT_FALSE(Heard(victim, WM_USER + 2));
  EXPECT_FALSE(Heard(victim, WM_USER + 7));
  EXPECT_FALSE(Heard(victim, WM_TIMER));
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetDlgItem(top, 3), nullptr);
  // Input aimed where the child was reaches its parent.
  g_log.clear();
  pl3::InjectClick(top, POINT{10, 10});
  pl3::PumpMessages();
  EXPECT_TRUE(Heard(top, WM_LBUTTONDOWN));
}

TEST_F(ReentryTest, DestroyingAnotherWindowDuringDispatchDropsWhatWasQueuedForIt) {
  HWND a = MakeVictim();
  HWND b = MakeVictim();
  g_other = b;
  g_onUser1 = OnUser1::DestroyOther;
  PostMessageA(a, WM_USER + 1, 0, 0);
  PostMessageA(b, WM_USER + 2, 0, 0);
  PostMessageA(a, WM_USER + 2, 0, 0);
  pl3::PumpMessages();
  EXPECT_FALSE(IsWindow(b));
  EXPECT_FALSE(Heard(b, WM_USER + 2));
  EXPECT_TRUE(Heard(a, WM_USER + 2));
  EXPECT_EQ(g_afterwards[1], TRUE);  // `a` itself is alive
}

TEST_F(ReentryTest, ASentMessageWhoseHandlerDestroysTheCallerLeavesTheCallerHarmless) {
  HWND top = MakeVictim();
  HWND child = MakeVictim(top);
  g_other = child;  // the child's WM_USER + 3 destroys its parent, the window still inside WM_USER + 1
  g_onUser1 = OnUser1::SendToOther;
  EXPECT_EQ(SendMessageA(top, WM_USER + 1, 0, 0), 0);
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(g_afterwards, (std::vector<LRESULT>{0, FALSE, 0, FALSE, 0, 0}));
  EXPECT_TRUE(Heard(child, WM_NCDESTROY));
  EXPECT_TRUE(Heard(top, WM_NCDESTROY));
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

LRESULT CALLBACK DestroyAgainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (Interesting(m)) g_log.push_back(Heard{h, m, w, l});
  if (m == WM_DESTROY) {
    // Both the window and its child destroy the top window again from inside WM_DESTROY.
    HWND parent = GetParent(h);
    DestroyWindow(parent ? parent : h);
  }
  return DefWindowProcA(h, m, w, l);
}

TEST_F(ReentryTest, DestroyingAWindowAgainFromInsideItsDestructionHappensOnce) {
  HWND top = MakeOwnClassTop("DestroyAgain", &DestroyAgainProc);
  HWND child = CreateWindowExA(0, "DestroyAgain", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top,
                               reinterpret_cast<HMENU>(1), nullptr, nullptr);
  g_log.clear();
  EXPECT_TRUE(DestroyWindow(top));
  EXPECT_FALSE(DestroyWindow(top));
  for (HWND h : {top, child}) {
    std::vector<UINT> got = Messages(h);
    EXPECT_EQ(std::count(got.begin(), got.end(), WM_DESTROY), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), WM_NCDESTROY), 1);
  }
  EXPECT_FALSE(IsWindow(child));
}

// ---- PeekMessage and GetMessage filters, as a table ---------------------------------

TEST_F(WindowTest, MessageFiltersTable) {
  HWND top = MakeTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND child = CreateWindowExA(0, "Test_Window", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, top,
                               reinterpret_cast<HMENU>(1), nullptr, nullptr);
  HWND other = MakeTop();
  const HWND thread = reinterpret_cast<HWND>(-1);
  struct Case {
    const char* what;
    HWND filter;
    UINT lo, hi;
    HWND wantWindow;
    UINT wantMessage;  // 0: nothing retrieved
  };
  const Case cases[] = {
      {"any window, any message: the first posted", nullptr, 0, 0, other, WM_USER + 1},
      {"a parent's filter takes its child's messages", top, 0, 0, child, WM_USER + 2},
      {"-1 takes only messages for no window", thread, 0, 0, nullptr, WM_USER + 3},
      {"a range skips what lies outside it", nullptr, WM_USER + 2, WM_USER + 3, child, WM_USER + 2},
      {"the range is inclusive at its top", nullptr, WM_USER + 3, WM_USER + 3, nullptr, WM_USER + 3},
      {"a window and a range together", other, WM_USER + 2, WM_USER + 9, nullptr, 0},
      {"a paint waits behind posted messages", nullptr, WM_PAINT, WM_PAINT, top, WM_PAINT},
      {"a window without messages", child, WM_USER + 1, WM_USER + 1, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MSG m{};
    PostMessageA(other, WM_USER + 1, 0, 0);
    PostMessageA(child, WM_USER + 2, 0, 0);
    PostThreadMessageA(0, WM_USER + 3, 0, 0);
    BOOL got = PeekMessageA(&m, c.filter, c.lo, c.hi, PM_NOREMOVE);
    EXPECT_EQ(got != FALSE, c.wantMessage != 0);
    if (got) {
      EXPECT_EQ(m.message, c.wantMessage);
      EXPECT_EQ(m.hwnd, c.wantWindow);
    }
    // PM_NOREMOVE left all three in place, in order.
    std::vector<UINT> left;
    while (PeekMessageA(&m, nullptr, WM_USER, WM_USER + 100, PM_REMOVE)) left.push_back(m.message);
    EXPECT_EQ(left, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
  }
  // A paint is not removed by PM_REMOVE: it stays until the window is validated.
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, top, WM_PAINT, WM_PAINT, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&m, top, WM_PAINT, WM_PAINT, PM_REMOVE));
  ValidateRect(top, nullptr);
  ValidateRect(child, nullptr);
  EXPECT_FALSE(PeekMessageA(&m, top, WM_PAINT, WM_PAINT, PM_REMOVE));
  // A due timer comes after posted messages and only through a range holding WM_TIMER.
  SetTimer(child, 4, 10, nullptr);
  pl3::AdvanceTestClock(10);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessageA(&m, top, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(m.hwnd, child);
  EXPECT_EQ(m.wParam, 4u);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));  // not due again yet
}

TEST_F(WindowTest, TheQuitMessageIsRetrievedWhateverTheRangeFilter) {
  HWND top = MakeTop();
  PostQuitMessage(5);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_QUIT);
  // A loop that waits only for mouse input still ends.
  EXPECT_EQ(GetMessageA(&m, top, WM_MOUSEFIRST, WM_MOUSELAST), 0);
  EXPECT_EQ(m.wParam, 5u);
  // Headless, a filtered wait for what can never come ends with a quit too.
  EXPECT_EQ(GetMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST), 0);
}

TEST_F(WindowTest, HeadlessAWaitThatNoPendingTimerCanAnswerEndsWithAQuit) {
  HWND a = MakeTop();
  HWND b = MakeTop();
  SetTimer(b, 1, 100, nullptr);
  MSG m;
  // Neither a wait for `a` alone nor one for keys can be answered by b's timer.
  EXPECT_EQ(GetMessageA(&m, a, 0, 0), 0);
  EXPECT_EQ(GetMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST), 0);
  // A wait the timer answers moves the clock on to it.
  ASSERT_EQ(GetMessageA(&m, b, WM_TIMER, WM_TIMER), 1);
  EXPECT_EQ(m.hwnd, b);
  EXPECT_EQ(pl3::MessageClockNow(), 100u);
}

// ---- WM_PAINT and the update region ----------------------------------------------------------

int g_paints = 0;
enum class PaintMode { Ignore, Reinvalidate };
PaintMode g_paintMode = PaintMode::Ignore;
LRESULT CALLBACK PaintModeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    ++g_paints;
    if (g_paintMode == PaintMode::Reinvalidate) {
      PAINTSTRUCT ps;
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      if (g_paints < 3) InvalidateRect(h, nullptr, FALSE);  // an animation asks for the next frame
    }
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

TEST_F(WindowTest, APaintHandlerThatValidatesNothingIsNotAskedAgainButARepaintItAsksForComes) {
  HWND h = MakeOwnClassTop("PaintMode", &PaintModeProc);
  g_paints = 0;
  g_paintMode = PaintMode::Ignore;
  EXPECT_EQ(pl3::PumpMessages(), 1);
  EXPECT_EQ(g_paints, 1);
  g_paints = 0;
  g_paintMode = PaintMode::Reinvalidate;
  InvalidateRect(h, nullptr, FALSE);
  pl3::PumpMessages();
  EXPECT_EQ(g_paints, 3);
}

}  // namespace
