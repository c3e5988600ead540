// The SPICE binding over the real libngspice: a circuit run end to end, the
// routing of its two output streams, "quit" and a fresh simulator, commands
// run in the simulator's background thread while the user-interface thread
// goes on, "bg_halt" for an endless analysis and an endless .control loop,
// a deck that fails, plots copied and drawn, and StartSpice's loading and
// binding of "ngspice.dll".
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/settings_block.h"
#include "platform/child_processes.h"
#include "platform/dialogs.h"
#include "platform/dynlib.h"
#include "platform/gdi.h"
#include "platform/helper_wait.h"
#include "platform/kernel_files.h"
#include "platform/sync.h"
#include "platform/user.h"
#include "schematic/spice_binding.h"
#include "schematic/spice_deck_check.h"
#include "schematic/spice_start.h"
#include "tests/schematic/spice_decks.h"
#include "tests/schematic/spice_window_fake.h"
#include "tests/support/child_process.h"
#include "tests/support/test_windows.h"
#include "tests/support/wait_limits.h"

namespace {

std::vector<std::string> streams[2];
std::vector<SpiceViewport*> opened;

int Out0(const char* text) {
  streams[0].emplace_back(text);
  return 1;
}
int Out1(const char* text) {
  streams[1].emplace_back(text);
  return 1;
}
HWND RecordViewport(void* viewport) {
  opened.push_back(static_cast<SpiceViewport*>(viewport));
  return reinterpret_cast<HWND>(2);
}


std::string ScratchFolder(const char* name) {
  std::filesystem::path p = std::filesystem::temp_directory_path() /
                            ("pl3_spice_" + std::string(name) + "_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string();
}

// Milliseconds of real time since `start`.
long long MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// How long a call that must not hold the caller may take: `ms` on an idle
// machine, scaled as the waits are (the halt's own waits of a second are
// counted in steps of a millisecond, which a busy machine stretches).
long long LoadedLimit(long long ms) { return pl3test::WaitLimit(std::chrono::milliseconds(ms)).count(); }

// Pumps for `ms` of real time, for what must not come (a fixed time: no
// wait's limit, which grows with the suite's scale).
void PumpFor(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    pl3::PumpMessages();
    Sleep(2);
  } while (std::chrono::steady_clock::now() < until);
}

// The index of the first line of the stream holding the text, or -1.
int Find(int stream, const std::string& text) {
  for (size_t i = 0; i < streams[stream].size(); ++i)
    if (streams[stream][i].find(text) != std::string::npos) return static_cast<int>(i);
  return -1;
}

// The number after "=" in the first line holding the name, NaN without one.
double ValueOf(int stream, const std::string& name) {
  const int i = Find(stream, name);
  if (i < 0) return NAN;
  const std::string& line = streams[stream][i];
  const size_t eq = line.find('=');
  return eq == std::string::npos ? NAN : std::strtod(line.c_str() + eq + 1, nullptr);
}

// Waits until every command given so far has run: a mark echoed after them
// comes back (and is taken out again), and the simulator has said that the
// run ended (which may come a moment after its last line).
void Finish() {
  static int marks = 0;
  const std::string mark = "finished-" + std::to_string(++marks);
  Spice_ExecuteCommand(("echo " + mark).c_str());
  ASSERT_TRUE(PumpMessagesUntil([&] { return Find(0, mark) >= 0 && !pl3::SpiceBusy(); }))
      << "the commands did not end";
  streams[0].erase(streams[0].begin() + Find(0, mark));
}

class SpiceBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    pl3::SetSpiceHostProgram(PL3_SPICE_HOST);
    pl3::SetSpiceSimulatorPath(nullptr);  // a fresh simulator for each test
    folder = ScratchFolder("lib");
    Spice_SetLibraryFolder(pl3::ProgramPath(folder).c_str());
    Spice_RedirectIO(0, &Out0);
    Spice_RedirectIO(1, &Out1);
    Spice_SetNewViewportCreateProc(&RecordViewport);
    ASSERT_EQ(Spice_Initialise(), 0);
    Clear();
  }
  void TearDown() override {
    // What the simulator said, to read when a test failed.
    if (HasFailure())
      for (int stream = 0; stream < 2; ++stream)
        for (const std::string& line : streams[stream]) std::fprintf(stderr, "stream %d| %s\n", stream, line.c_str());
    Spice_ExecuteCommand("bg_halt");  // nothing of a test runs on into the next
    std::filesystem::remove_all(folder);
  }
  // A deck file in the test's folder; its host path, as "source" takes it.
  std::string Deck(const char* name, const char* text) {
    const std::string path = folder + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  static void Clear() {
    streams[0].clear();
    streams[1].clear();
    opened.clear();
  }
  static void RunRc() {
    ASSERT_EQ(Spice_SetSourceCircuit(kRcDeck), 0);
    ASSERT_EQ(Spice_ExecuteCommand("tran 10u 5m"), 0);
    Finish();
  }
  std::string folder;
};

TEST_F(SpiceBinding, RcStepMeasuresOneTimeConstantOnStreamZero) {
  RunRc();
  Clear();
  Spice_ExecuteCommand("meas tran vtau find v(2) at=1m");
  Finish();
  const double expected = 1 - std::exp(-1.0);
  const double measured = ValueOf(0, "vtau");
  EXPECT_NEAR(measured, expected, expected * 0.01);
  EXPECT_EQ(Find(1, "vtau"), -1);
  for (const auto& stream : streams)
    for (const std::string& line : stream) {
      EXPECT_EQ(line.rfind("stdout ", 0), std::string::npos) << line;
      EXPECT_EQ(line.rfind("stderr ", 0), std::string::npos) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << "one line per call: " << line;
    }
}

TEST_F(SpiceBinding, StandardOutputGoesToStreamZeroAndErrorsToStreamOne) {
  struct Case {
    const char* command;
    const char* text;
    int stream;
  } cases[] = {
      {"echo routed-to-out", "routed-to-out", 0},
      {"no_such_command_here", "no_such_command_here", 1},
  };
  for (const Case& c : cases) {
    Clear();
    Spice_ExecuteCommand(c.command);
    Finish();
    EXPECT_GE(Find(c.stream, c.text), 0) << c.command;
    EXPECT_EQ(Find(1 - c.stream, c.text), -1) << c.command;
  }
}

TEST_F(SpiceBinding, QuitResetsTheSimulatorAndANewDeckRuns) {
  RunRc();
  Spice_ExecuteCommand("quit");
  Clear();
  // The old run is gone with the old simulator.
  EXPECT_NE(Spice_ExecuteCommand("plot v(2)"), 0);
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(Spice_SetSourceCircuit(kDividerDeck), 0);
  ASSERT_EQ(Spice_ExecuteCommand("op"), 0);
  Clear();
  Spice_ExecuteCommand("print v(2)");
  Finish();
  EXPECT_NEAR(ValueOf(0, "v(2)"), 2.0, 1e-6);
}

TEST_F(SpiceBinding, OutputOfTheBackgroundThreadWaitsForTheUiThread) {
  EXPECT_EQ(Spice_ExecuteCommand("echo from-the-background"), 0);
  Sleep(200);  // long done in the simulator's thread
  EXPECT_EQ(Find(0, "from-the-background"), -1);
  pl3::DeliverSpiceOutput();
  EXPECT_GE(Find(0, "from-the-background"), 0);
  // A short command says nothing of running.
  PumpFor(50);
  EXPECT_EQ(Find(0, "Simulation running"), -1);
}

TEST_F(SpiceBinding, BusyUntilEveryCommandHasEndedAndItsOutputArrived) {
  EXPECT_FALSE(pl3::SpiceBusy());
  ASSERT_EQ(Spice_ExecuteCommand("echo busy-first"), 0);
  ASSERT_EQ(Spice_ExecuteCommand("echo busy-second"), 0);  // after the first
  Sleep(200);  // what runs is long done in the simulator's thread
  // Only the message loop hears of a run's end.
  EXPECT_TRUE(pl3::SpiceBusy());
  pl3::DeliverSpiceOutput();
  EXPECT_TRUE(pl3::SpiceBusy());
  ASSERT_TRUE(PumpMessagesUntil([] { return !pl3::SpiceBusy(); }, 3000));
  const int first = Find(0, "busy-first");
  const int second = Find(0, "busy-second");
  EXPECT_GE(first, 0);
  EXPECT_GT(second, first);
  // Nothing of the two comes after.
  const size_t lines = streams[0].size() + streams[1].size();
  PumpFor(50);
  EXPECT_EQ(streams[0].size() + streams[1].size(), lines);
  EXPECT_FALSE(pl3::SpiceBusy());
}

int timerTicks = 0;
void CountTick(HWND, UINT, UINT_PTR, DWORD) { ++timerTicks; }

TEST_F(SpiceBinding, AnEndlessAnalysisRunsInTheBackgroundAndBgHaltStopsIt) {
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Spice_ExecuteCommand(("source " + Deck("tran.cir", kEndlessTranDeck)).c_str()), 0);
  ASSERT_EQ(Spice_ExecuteCommand("run"), 0);
  EXPECT_LT(MsSince(start), LoadedLimit(500)) << "the commands held the caller";
  // "run" waits for "source" only when the simulator's thread has not ended
  // it yet, which depends on the machine; the queue is checked below, where
  // a command is typed during the endless run.
  ASSERT_TRUE(PumpMessagesUntil([] { return Find(0, "Initial Transient Solution") >= 0; }, 3000));
  // The user-interface thread goes on: its timers fire, and after a moment
  // the console says that the simulation runs.
  EXPECT_EQ(Find(0, "Simulation running"), -1);
  timerTicks = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, &CountTick);
  pl3::AdvanceTestClock(400);
  ASSERT_TRUE(PumpMessagesUntil([] { return Find(0, "Simulation running... (Escape halts it)") >= 0; }, 3000));
  KillTimer(nullptr, timer);
  EXPECT_GE(timerTicks, 1);
  const int running = Find(0, "Simulation running");
  EXPECT_GT(running, Find(0, "Circuit: endless tran"));
  EXPECT_EQ(Find(0, "Simulation halted."), -1);
  // Commands typed meanwhile wait for it.
  ASSERT_EQ(Spice_ExecuteCommand("echo waits-for-the-run"), 0);
  ASSERT_FALSE(streams[0].empty());
  EXPECT_EQ(streams[0].back(), "Queued until the simulation ends (Escape halts it).");
  PumpFor(200);
  EXPECT_EQ(Find(0, "waits-for-the-run"), -1);

  const auto halting = std::chrono::steady_clock::now();
  EXPECT_EQ(Spice_ExecuteCommand("bg_halt"), 0);
  EXPECT_LT(MsSince(halting), LoadedLimit(1000));
  const int halted = Find(0, "Simulation halted.");
  EXPECT_GT(halted, running);
  // Dropped, not run: the only line naming it says so.
  EXPECT_GT(Find(0, "Not run: echo waits-for-the-run"), halted);
  EXPECT_EQ(Find(0, "waits-for-the-run"), Find(0, "Not run: echo waits-for-the-run"));
  EXPECT_EQ(Find(1, "abandoned"), -1);
  for (const auto& stream : streams)
    for (const std::string& line : stream) EXPECT_EQ(line.find("Background thread"), std::string::npos) << line;
  // The same simulator goes on: the halted run's circuit is still there.
  Clear();
  Spice_ExecuteCommand("echo after-the-halt");
  Finish();
  EXPECT_GE(Find(0, "after-the-halt"), 0);
  EXPECT_NE(Spice_ExecuteCommand("bg_halt"), 0) << "nothing left to halt";
}

TEST_F(SpiceBinding, AnEndlessControlLoopIsLeftAndANewSimulatorTakesOver) {
  ASSERT_EQ(Spice_ExecuteCommand(("source " + Deck("loop.cir", kEndlessLoopDeck)).c_str()), 0);
  ASSERT_TRUE(PumpMessagesUntil([] { return Find(0, "Circuit: endless loop") >= 0; }, 3000));
  pl3::AdvanceTestClock(400);
  ASSERT_TRUE(PumpMessagesUntil([] { return Find(0, "Simulation running") >= 0; }, 3000));
  const auto halting = std::chrono::steady_clock::now();
  EXPECT_EQ(Spice_ExecuteCommand("bg_halt"), 0);
  EXPECT_LT(MsSince(halting), LoadedLimit(3000));
  EXPECT_GE(Find(1, "Simulation abandoned: the simulator did not stop, so a new one takes the next commands"), 0);
  EXPECT_EQ(Find(0, "Simulation halted."), -1);
  // The next commands run on a simulator of their own.
  Clear();
  RunRc();
  Spice_ExecuteCommand("meas tran vtau find v(2) at=1m");
  Finish();
  EXPECT_NEAR(ValueOf(0, "vtau"), 1 - std::exp(-1.0), 0.01);
  // "quit" loads it afresh once more, and that one runs too.
  Spice_ExecuteCommand("quit");
  Clear();
  Spice_ExecuteCommand("echo after-quit");
  Finish();
  EXPECT_GE(Find(0, "after-quit"), 0);
}

// A command the simulator runs through its shell holds its thread where the
// library's halt does not reach: the halt ends the command with what it
// started, so the simulation is halted, not abandoned, and nothing of the
// command runs on. (This process takes in what the shell leaves, so that
// a sleep outliving it would show.)
TEST_F(SpiceBinding, AHaltEndsAShellCommandAndWhatItStarted) {
  const pl3test::TakeInOrphans takeIn;
  const std::string marker = folder + "/shell-ran";
  ASSERT_EQ(Spice_ExecuteCommand(("shell touch " + marker + " & sleep 100").c_str()), 0);
  ASSERT_TRUE(PumpMessagesUntil([&] { return std::filesystem::exists(marker); }, 30000))
      << "the shell command did not start";
  const auto halting = std::chrono::steady_clock::now();
  EXPECT_EQ(Spice_ExecuteCommand("bg_halt"), 0);
  EXPECT_LT(MsSince(halting), LoadedLimit(5000));
  EXPECT_GE(Find(0, "Simulation halted."), 0);
  EXPECT_EQ(Find(1, "abandoned"), -1);
  EXPECT_EQ(Find(1, "stop"), -1) << "the library's word on its thread is not the user's";
  // The simulator's host stays.
  EXPECT_TRUE(pl3test::ChildProcessesLeft(pl3::SpiceHostProcess()).empty()) << "the shell command runs on";
  // The same simulator takes the next command.
  Clear();
  Spice_ExecuteCommand("echo after-the-shell");
  Finish();
  EXPECT_GE(Find(0, "after-the-shell"), 0);
}

// A window that counts its paints and presses Escape at its first: what the
// user sees and does while the program waits for the simulator.
int gPaints = 0;
LRESULT CALLBACK PaintCountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
  PAINTSTRUCT ps;
  BeginPaint(window, &ps);
  EndPaint(window, &ps);
  if (gPaints++ == 0) pl3::InjectKeyStroke(VK_ESCAPE);
  InvalidateRect(window, nullptr, FALSE);  // painted again at the wait's next look
  return 0;
}

// With the simulator's host stopped, a command waits for its answer with the
// windows painting, and Escape ends the wait at once rather than after 30
// seconds: the console says the simulator was given up, and the next
// command starts a new one.
TEST_F(SpiceBinding, AWaitForAStoppedHostPaintsTheWindowsAndEscapeEndsIt) {
  HWND window = MakeShownTestWindow("PaintCounting", &PaintCountingProc);
  Finish();
  const int stopped = pl3::SpiceHostProcess();
  ASSERT_GT(stopped, 0);
  kill(stopped, SIGSTOP);
  gPaints = 0;
  InvalidateRect(window, nullptr, FALSE);
  const auto start = std::chrono::steady_clock::now();
  Spice_ExecuteCommand("echo never-answered");
  EXPECT_LT(MsSince(start), 8000) << "the wait ran on towards its 30 seconds";
  EXPECT_GT(gPaints, 1) << "the window was not painted during the wait";
  EXPECT_GE(Find(1, "SPICE simulator stopped: the wait for the SPICE simulator was cancelled; the next command "
                    "starts a new one."),
            0);
  EXPECT_TRUE(pl3test::ProcessEnds(stopped)) << "the stopped host was left";
  DestroyWindow(window);
  Clear();
  Spice_ExecuteCommand("echo answered");
  Finish();
  EXPECT_GE(Find(0, "answered"), 0);
  EXPECT_NE(pl3::SpiceHostProcess(), stopped);
}

// The text of the wait's box at its first paint, read by a window painted at
// each look of the wait, which then presses Escape.
std::string gBoxText;
LRESULT CALLBACK BoxReadingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
  PAINTSTRUCT ps;
  BeginPaint(window, &ps);
  EndPaint(window, &ps);
  if (HWND box = FindWindowA(nullptr, pl3::kHelperWaitCaption); box && gBoxText.empty()) {
    char text[256] = {};
    GetDlgItemTextA(box, pl3::kHelperWaitTextId, text, sizeof text);
    gBoxText = text;
    pl3::InjectKeyStroke(VK_ESCAPE);
  }
  InvalidateRect(window, nullptr, FALSE);
  return 0;
}

// The "Please wait" box of a command waiting for a stopped host names the
// command as the user typed it, not as the binding hands it to the library.
TEST_F(SpiceBinding, TheWaitsBoxNamesTheCommandAsTyped) {
  HWND window = MakeShownTestWindow("BoxReading", &BoxReadingProc);
  const std::pair<const char*, const char*> cases[] = {
      {"echo two", "Waiting for the SPICE simulator: echo two"},
      {"  echo   three  ", "Waiting for the SPICE simulator: echo   three"},
      {"bg_echo four", "Waiting for the SPICE simulator: bg_echo four"},
  };
  for (const auto& [typed, shown] : cases) {
    SCOPED_TRACE(typed);
    Spice_ExecuteCommand("echo ready");  // a new host after the last one was given up
    Finish();
    const int stopped = pl3::SpiceHostProcess();
    ASSERT_GT(stopped, 0);
    kill(stopped, SIGSTOP);
    gBoxText.clear();
    InvalidateRect(window, nullptr, FALSE);
    Spice_ExecuteCommand(typed);
    EXPECT_EQ(gBoxText, shown);
    EXPECT_TRUE(pl3test::ProcessEnds(stopped)) << "the stopped host was left";
  }
  DestroyWindow(window);
}

// The processes whose command line is `words` (NUL-separated, as the
// kernel keeps it).
std::vector<pid_t> ProcessesRunning(const std::string& words) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process that ends while its line is read makes the read fail
    // (the library throws for it): it is not one of those looked for.
    std::string cmdline;
    try {
      std::ifstream in(entry.path() / "cmdline", std::ios::binary);
      cmdline.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
      continue;
    }
    if (cmdline == words) found.push_back(std::stoi(name));
  }
  return found;
}

// A job the simulator's shell leaves running in the background outlives
// the shell, but not the program: the program's end (its session end calls
// the same) ends it. The program took the job in as its shell ended, as it
// does for whatever it starts, so the job is found among its own.
TEST_F(SpiceBinding, AShellJobLeftInTheBackgroundEndsWithTheProgram) {
  const std::string seconds = std::to_string(1000 + ::testing::UnitTest::GetInstance()->random_seed() % 1000);
  const std::string sleeper = std::string("sleep") + '\0' + seconds + '\0';
  ASSERT_EQ(Spice_ExecuteCommand(("shell sleep " + seconds + " &").c_str()), 0);
  Finish();
  std::vector<pid_t> jobs;
  for (int i = 0; i < 500 && jobs.empty(); ++i, Sleep(10)) jobs = ProcessesRunning(sleeper);
  ASSERT_EQ(jobs.size(), 1u) << "the shell job did not start";
  // The simulator goes on meanwhile.
  Spice_ExecuteCommand("echo beside-the-job");
  Finish();
  EXPECT_GE(Find(0, "beside-the-job"), 0);
  EXPECT_TRUE(pl3test::ProcessRuns(jobs[0]));
  pl3::EndChildProcesses();
  EXPECT_TRUE(pl3test::ProcessEnds(jobs[0])) << "the shell job outlived the program";
  kill(jobs[0], SIGKILL);
}

// The same job ends with the simulator's host, without waiting for the
// program's end: when the host is ended ("quit" starts a fresh one) and
// when it is lost (it was killed, and the console says it stopped).
TEST_F(SpiceBinding, AShellJobLeftInTheBackgroundEndsWithItsHost) {
  struct Case {
    const char* name;
    bool lost;
  } cases[] = {{"ended", false}, {"lost", true}};
  for (const Case& c : cases) {
    const std::string seconds = std::to_string(2000 + ::testing::UnitTest::GetInstance()->random_seed() % 1000);
    const std::string sleeper = std::string("sleep") + '\0' + seconds + '\0';
    ASSERT_EQ(Spice_ExecuteCommand(("shell sleep " + seconds + " &").c_str()), 0) << c.name;
    Finish();
    std::vector<pid_t> jobs;
    for (int i = 0; i < 500 && jobs.empty(); ++i, Sleep(10)) jobs = ProcessesRunning(sleeper);
    ASSERT_EQ(jobs.size(), 1u) << c.name << ": the shell job did not start";
    const int host = pl3::SpiceHostProcess();
    ASSERT_GT(host, 0);
    if (c.lost) {
      kill(host, SIGKILL);
      EXPECT_TRUE(PumpMessagesUntil([] { return Find(1, "SPICE simulator stopped") >= 0; })) << c.name;
    } else {
      Spice_ExecuteCommand("quit");
      EXPECT_NE(pl3::SpiceHostProcess(), host) << c.name;
    }
    EXPECT_TRUE(pl3test::ProcessEnds(jobs[0])) << c.name << ": the shell job outlived its host";
    kill(jobs[0], SIGKILL);
    Clear();
  }
}

// Each spelling of a deck that includes itself which the checks cannot
// read as the library does (a CRLF line end, "~", a variable, braces, a
// backquote, an alias, a glob, a .control block) and a word of 512
// characters in a deck: the simulator's host may crash on it, the program
// goes on, the console says what happened, commands queued after it are
// dropped, and the next command runs on a new simulator.
TEST_F(SpiceBinding, EverySpellingOfASelfIncludeLeavesTheProgramRunning) {
  const std::string f = folder + "/";
  Deck("crlf.cir", ("crlf\r\n.include " + f + "crlf.cir\r\n.end\r\n").c_str());
  Deck("home.cir", "home\n.include ~/home.cir\n.end\n");
  Deck("self.cir", ("self\n.include " + f + "self.cir\n.end\n").c_str());
  Deck("control.cir", "control\nV1 1 0 DC 1\nR1 1 0 1k\n.control\nset d = ~/self.cir\nsource $d\n.endc\n.end\n");
  const std::string word(512, 'w');
  Deck("word.cir", ("word\nV1 1 0 DC 1\nR1 1 0 " + word + "\n.end\n").c_str());
  const struct Case {
    const char* name;
    std::vector<std::string> commands;
    std::string circuit;  // given to Spice_SetSourceCircuit after the commands
  } cases[] = {
      {"CRLF", {"source " + f + "crlf.cir"}, {}},
      {"CRLF in a circuit", {}, "circuit\r\n.include " + f + "crlf.cir\r\n.end\r\n"},
      {"tilde", {"source ~/home.cir"}, {}},
      {"tilde in a circuit", {}, "circuit\n.include ~/home.cir\n.end\n"},
      {"variable", {"set f = " + f + "self.cir", "source $f"}, {}},
      {"braces", {"source " + f + "{self}.cir"}, {}},
      {"braces with a comma", {"source " + f + "{self,self}.cir"}, {}},
      {"backquote", {"source `echo " + f + "self.cir`"}, {}},
      {"alias", {"alias deck source " + f + "self.cir", "deck"}, {}},
      {"glob", {"source " + f + "s?lf.cir"}, {}},
      {"braces round the path", {"source {" + f + "self.cir}"}, {}},
      {".control block", {"source " + f + "control.cir"}, {}},
      {"512-character word", {"source " + f + "word.cir"}, {}},
      {"512-character word in a circuit", {}, "word\nV1 1 0 DC 1\nR1 1 0 " + word + "\n.end\n"},
  };
  // "~" is the home folder of the simulator's host, started here with it.
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  setenv("HOME", folder.c_str(), 1);
  pl3::SetSpiceSimulatorPath(nullptr);
  ASSERT_EQ(Spice_Initialise(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    const int host = pl3::SpiceHostProcess();
    for (const std::string& command : c.commands) Spice_ExecuteCommand(command.c_str());
    if (!c.circuit.empty()) Spice_SetSourceCircuit(c.circuit.c_str());
    Spice_ExecuteCommand("echo queued-after");
    EXPECT_TRUE(PumpMessagesUntil([] { return !pl3::SpiceBusy(); }, 30000)) << "the simulator holds the program";
    const int stopped = Find(1, "SPICE simulator stopped: ");
    if (stopped >= 0) {
      EXPECT_NE(streams[1][stopped].find("; the next command starts a new one."), std::string::npos)
          << streams[1][stopped];
      EXPECT_NE(streams[1][stopped].find("killed by signal "), std::string::npos) << streams[1][stopped];
      EXPECT_FALSE(pl3test::ProcessRuns(host));
    } else {
      // The library read it without harm: it said why it did not run it.
      EXPECT_FALSE(streams[1].empty());
    }
    // What waited for a simulator that stopped in the background was not
    // run on another (a circuit stops it before the echo is given).
    if (stopped >= 0 && c.circuit.empty()) {
      EXPECT_GE(Find(0, "Not run: echo queued-after"), 0);
      EXPECT_EQ(std::count(streams[0].begin(), streams[0].end(), "queued-after"), 0);
    }
    Clear();
    Spice_ExecuteCommand("echo after-the-spelling");
    Finish();
    EXPECT_GE(Find(0, "after-the-spelling"), 0);
  }
  setenv("HOME", savedHome.c_str(), 1);
  pl3::SetSpiceSimulatorPath(nullptr);
}

TEST_F(SpiceBinding, ADeckThatFailsGivesItsErrorLines) {
  const char* const bad =
      "bad deck\n"
      "V1 1 0 DC 1\n"
      "R1 1 2 1k\n"
      "Q7 1 2 3 nomodel\n"
      ".tran 1u 1m\n"
      ".end\n";
  Spice_ExecuteCommand(("source " + Deck("bad.cir", bad)).c_str());
  Spice_ExecuteCommand("run");
  Finish();
  EXPECT_GE(Find(1, "q7 1 2 3 nomodel"), 0);
  EXPECT_GE(Find(1, "could not find a valid modelname"), 0);
  EXPECT_GE(Find(1, "Error: circuit not parsed."), 0);
  // The simulator stays usable.
  Clear();
  RunRc();
  Spice_ExecuteCommand("print v(2)[10]");
  Finish();
  EXPECT_GE(Find(0, "v(2)[10] = "), 0);
}

// The library's lexer reads one byte past its buffer for a word of 64, 128,
// 256 or 512 characters (a sourced deck's path among them): such a path is
// handed over two characters longer and the deck runs; its neighbours run
// as they are. Under the address checker a byte read past would end the test.
TEST_F(SpiceBinding, ADeckPathOfALengthTheLibraryMisreadsStillRunsTheDeck) {
  const char* const deck =
      "divider\n"
      "V1 1 0 DC 3\n"
      "R1 1 2 1k\n"
      "R2 2 0 2k\n"
      ".control\n"
      "op\n"
      "print v(2)\n"
      ".endc\n"
      ".end\n";
  for (const std::size_t length : {63, 64, 65, 128, 256}) {
    SCOPED_TRACE(length);
    const std::size_t name = length - folder.size() - 1;
    const std::string path = Deck((std::string(name - 4, 'd') + ".cir").c_str(), deck);
    ASSERT_EQ(path.size(), length);
    Clear();
    EXPECT_EQ(Spice_ExecuteCommand(("source " + path).c_str()), 0);
    Finish();
    EXPECT_NEAR(ValueOf(0, "v(2)"), 2.0, 1e-6);
    EXPECT_TRUE(streams[1].empty()) << streams[1].front();
  }
}

TEST_F(SpiceBinding, AnyOtherWordOfAMisreadLengthIsRefusedWithItsReason) {
  for (const std::size_t length : {63, 64, 65, 127, 128, 512}) {
    SCOPED_TRACE(length);
    Clear();
    const std::string word(length, 'w');
    const int result = Spice_ExecuteCommand(("echo " + word).c_str());
    Finish();
    if (length == 64 || length == 128 || length == 512) {
      EXPECT_EQ(result, 1);
      EXPECT_GE(Find(1, "Not run: a word of " + std::to_string(length) + " characters"), 0);
      EXPECT_LT(Find(0, word), 0);
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_GE(Find(0, word), 0);
    }
  }
  // Quotes count as the library counts them: 62 characters in double quotes
  // are 64 to it; in single quotes 62.
  Clear();
  EXPECT_EQ(Spice_ExecuteCommand(("echo \"" + std::string(62, 'q') + "\"").c_str()), 1);
  EXPECT_EQ(Spice_ExecuteCommand(("echo '" + std::string(62, 'q') + "'").c_str()), 0);
  Finish();
  EXPECT_GE(Find(0, std::string(62, 'q')), 0);
}

// The library follows includes without end: a deck that includes itself,
// directly or through another file, or a .lib section that names itself,
// is refused with the file and line, and the simulator goes on.
TEST_F(SpiceBinding, ADeckThatIncludesItselfIsRefusedAndTheSimulatorGoesOn) {
  const std::string self = folder + "/self.cir";
  Deck("self.cir", ("self\n.include " + self + "\n.end\n").c_str());
  const std::string a = folder + "/a.cir", b = folder + "/b.inc";
  Deck("a.cir", "a\n.include b.inc\n.end\n");
  Deck("b.inc", ("* b\n.include " + a + "\n").c_str());
  const std::string lib = folder + "/loop.lib";
  Deck("loop.lib", ".lib tt\n.lib 'loop.lib' tt\n.endl tt\n");
  Deck("top.cir", "top\n.lib loop.lib tt\n.end\n");
  // Line 1 is read when it includes a file: this deck would end the host.
  const std::string first = folder + "/first.cir";
  Deck("first.cir", (".include " + first + "\nV1 1 0 DC 1\nR1 1 0 1k\n.end\n").c_str());
  // So is an include inside a .control block.
  const std::string control = folder + "/control.cir";
  Deck("control.cir", ("control\nV1 1 0 DC 1\nR1 1 0 1k\n.control\n.include " + control + "\n.endc\n.end\n").c_str());
  const int host = pl3::SpiceHostProcess();
  const struct {
    std::string deck;
    std::string message;
  } cases[] = {
      {self, "source: not run: " + self + " line 2 includes " + self + " again while reading it: a loop of includes."},
      {first, "source: not run: " + first + " line 1 includes " + first + " again while reading it: a loop of includes."},
      {control,
       "source: not run: " + control + " line 5 includes " + control + " again while reading it: a loop of includes."},
      {a, "source: not run: " + b + " line 2 includes " + a + " again while reading it: a loop of includes."},
      {folder + "/top.cir", "source: not run: " + lib + " line 2 includes " + lib +
                                " again while reading it: a loop of includes."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deck);
    Clear();
    EXPECT_EQ(Spice_ExecuteCommand(("source " + c.deck).c_str()), 1);
    Finish();
    ASSERT_EQ(streams[1].size(), 1u);
    EXPECT_EQ(streams[1][0], c.message);
  }
  Clear();
  EXPECT_EQ(Spice_SetSourceCircuit(("circuit\n.include " + self + "\n.end\n").c_str()), 1);
  EXPECT_GE(Find(1, "circuit: not loaded: " + self + " line 2 includes " + self + " again"), 0);
  Clear();
  EXPECT_EQ(Spice_SetSourceCircuit((".include " + first + "\n.end\n").c_str()), 1);
  EXPECT_GE(Find(1, "circuit: not loaded: " + first + " line 1 includes " + first + " again"), 0);
  // Given line by line, the line that would read the loop in is refused.
  Clear();
  EXPECT_EQ(Spice_ExecuteCommand(("circbyline .include " + first).c_str()), 1);
  EXPECT_EQ(Spice_ExecuteCommand("circbyline .end"), 0);
  Finish();
  EXPECT_GE(Find(1, "circbyline: not run: " + first + " line 1 includes " + first + " again"), 0);
  EXPECT_EQ(pl3::SpiceHostProcess(), host) << "the simulator's host was ended";
  Clear();
  RunRc();
  Spice_ExecuteCommand("print v(2)[10]");
  Finish();
  EXPECT_GE(Find(0, "v(2)[10] = "), 0);
}

// The checks follow a deck's line 1 where the library reads it, on each road
// a deck takes to it: sourced, given as text, given line by line. For each
// spelling of line 1, the library's reading of a harmless include (a
// resistor that takes v(2) from 2 V to 1.5 V) agrees with the checks'
// refusal of the same spelling naming a file that includes itself.
TEST_F(SpiceBinding, LineOneIsFollowedByTheChecksWhereTheLibraryFollowsIt) {
  Deck("r3.inc", "R3 2 0 2k\n");
  Deck("r3.lib", ".lib tt\nR3 2 0 2k\n.endl tt\n");
  Deck("loop.inc", ("* again\n.include " + folder + "/loop.inc\n").c_str());
  Deck("loop.lib", (".lib tt\n.lib " + folder + "/loop.lib tt\n.endl tt\n").c_str());
  const char* const spellings[] = {
      ".include FILE.inc", ".INCLUDE FILE.inc", ".inc 'FILE.inc'", "  .include FILE.inc", "\t.inc FILE.inc",
      ".lib FILE.lib tt",  " .lib FILE.lib tt", "*.include FILE.inc", "divider",
  };
  const std::string body = "V1 1 0 DC 3\nR1 1 2 1k\nR2 2 0 2k\n.end\n";
  const auto deckWith = [&](const std::string& spelling, const std::string& file) {
    std::string first = spelling;
    const std::size_t at = first.find("FILE");
    if (at != std::string::npos) first.replace(at, 4, folder + "/" + file);
    return first + "\n" + body;
  };
  const auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      out.push_back(text.substr(start, end - start));
    return out;
  };
  enum Road { kSourced, kText, kLines };
  for (const char* spelling : spellings) {
    for (const Road road : {kSourced, kText, kLines}) {
      SCOPED_TRACE(std::string(spelling) + (road == kSourced ? " sourced" : road == kText ? " as text" : " by lines"));
      const std::string harmless = deckWith(spelling, "r3"), looping = deckWith(spelling, "loop");
      const pl3::SpiceDeckPlaces places{folder};
      bool refused = false;
      Clear();
      if (road == kSourced) {
        refused = pl3::CheckSpiceCommand("source " + Deck("loop.cir", looping.c_str()), places).refused;
        Spice_ExecuteCommand(("source " + Deck("harmless.cir", harmless.c_str())).c_str());
      } else if (road == kText) {
        refused = !pl3::CheckSpiceDeckText(looping, places).empty();
        Spice_SetSourceCircuit(harmless.c_str());
      } else {
        pl3::SpiceLineCircuit circuit;
        for (const std::string& line : lines(looping))
          refused = pl3::CheckSpiceCommand("circbyline " + line, places, &circuit).refused || refused;
        for (const std::string& line : lines(harmless)) Spice_ExecuteCommand(("circbyline " + line).c_str());
      }
      Spice_ExecuteCommand("op");
      Spice_ExecuteCommand("print v(2)");
      Finish();
      const double v2 = ValueOf(0, "v(2)");
      ASSERT_TRUE(std::fabs(v2 - 1.5) < 1e-6 || std::fabs(v2 - 2.0) < 1e-6) << v2;
      EXPECT_EQ(refused, std::fabs(v2 - 1.5) < 1e-6) << "the checks and the library read line 1 apart";
    }
  }
}

// Includes nested as deep as allowed run; a .control line holding a word of
// a misread length refuses its deck.
TEST_F(SpiceBinding, DeepIncludesRunAndAMisreadControlWordRefusesItsDeck) {
  for (int i = 2; i <= pl3::kSpiceMaxIncludeDepth; ++i) {
    const std::string next = i < pl3::kSpiceMaxIncludeDepth ? ".include n" + std::to_string(i + 1) + ".inc\n"
                                                            : "R2 2 0 2k\n";
    Deck(("n" + std::to_string(i) + ".inc").c_str(), ("* level\n" + next).c_str());
  }
  const std::string top = Deck("deep.cir",
                               "deep\nV1 1 0 DC 3\nR1 1 2 1k\n.include n2.inc\n"
                               ".control\nop\nprint v(2)\n.endc\n.end\n");
  EXPECT_EQ(Spice_ExecuteCommand(("source " + top).c_str()), 0);
  Finish();
  EXPECT_NEAR(ValueOf(0, "v(2)"), 2.0, 1e-6);

  Clear();
  const std::string echo = Deck("echo.cir", ("echo\nV1 1 0 DC 1\nR1 1 0 1k\n.control\necho " +
                                             std::string(64, 'e') + "\n.endc\n.end\n").c_str());
  EXPECT_EQ(Spice_ExecuteCommand(("source " + echo).c_str()), 1);
  Finish();
  EXPECT_GE(Find(1, "source: not run: " + echo + " line 5 has a word of 64 characters"), 0);
}

TEST_F(SpiceBinding, QuitInADecksControlLoadsTheSimulatorAfreshAfterTheRun) {
  const char* const quitting =
      "quitting\n"
      "V1 1 0 DC 3\n"
      "R1 1 2 1k\n"
      "R2 2 0 2k\n"
      ".control\n"
      "op\n"
      "print v(2)\n"
      "quit\n"
      ".endc\n"
      ".end\n";
  Spice_ExecuteCommand(("source " + Deck("quit.cir", quitting)).c_str());
  Finish();
  EXPECT_NEAR(ValueOf(0, "v(2)"), 2.0, 1e-6);
  Clear();
  // Loaded afresh: the run's vectors went with the old simulator.
  EXPECT_TRUE(PumpMessagesUntil([] { return Spice_ExecuteCommand("plot v(2)") != 0; }, 3000));
  Spice_ExecuteCommand("echo still-here");
  Finish();
  EXPECT_GE(Find(0, "still-here"), 0);
}

TEST_F(SpiceBinding, PlotCopiesTheVectorsAndOpensAViewport) {
  RunRc();
  ASSERT_EQ(Spice_ExecuteCommand("plot v(2) v(1)"), 0);
  ASSERT_EQ(opened.size(), 1u);
  SpiceViewport* view = opened[0];
  ASSERT_EQ(view->traces.size(), 2u);
  EXPECT_EQ(view->traces[0].name, "v(2)");
  EXPECT_EQ(view->scaleName, "time");
  ASSERT_EQ(view->scale.size(), view->traces[0].values.size());
  // Copies: a new run does not change them.
  Spice_ExecuteCommand("quit");
  size_t at = 0;
  while (at + 1 < view->scale.size() && view->scale[at] < 1e-3) ++at;
  EXPECT_NEAR(view->traces[0].values[at], 1 - std::exp(-1.0), 0.01);
  EXPECT_NEAR(view->traces[1].values[at], 1.0, 1e-6);
  EXPECT_NEAR(view->scale.back(), 5e-3, 1e-9);
}

TEST_F(SpiceBinding, AComplexVectorPlotsItsMagnitudeOverFrequency) {
  ASSERT_EQ(Spice_SetSourceCircuit("rc ac\nV1 1 0 DC 0 AC 1\nR1 1 2 1k\nC1 2 0 1u\n.end\n"), 0);
  Spice_ExecuteCommand("ac dec 10 1 100k");
  Finish();
  ASSERT_EQ(Spice_ExecuteCommand("plot v(2)"), 0);
  ASSERT_EQ(opened.size(), 1u);
  const SpiceViewport& view = *opened[0];
  EXPECT_EQ(view.scaleName, "frequency");
  ASSERT_FALSE(view.traces[0].values.empty());
  // |1 / (1 + j w R C)|: 1 at 1 Hz, 1/sqrt(2) at the corner 159 Hz.
  EXPECT_NEAR(view.traces[0].values.front(), 1.0, 1e-4);
  for (size_t i = 0; i < view.scale.size(); ++i) {
    const double wrc = 2 * M_PI * view.scale[i] * 1e-3;
    EXPECT_NEAR(view.traces[0].values[i], 1 / std::sqrt(1 + wrc * wrc), 1e-6) << view.scale[i];
  }
}

TEST_F(SpiceBinding, PlotOfAnUnknownVectorSaysSoAndOpensNothing) {
  RunRc();
  Clear();
  EXPECT_NE(Spice_ExecuteCommand("plot v(2) v(99)"), 0);
  EXPECT_TRUE(opened.empty());
  EXPECT_GE(Find(1, "v(99)"), 0);
  EXPECT_NE(Spice_ExecuteCommand("plot"), 0);
  EXPECT_TRUE(opened.empty());
}

// Whether a pixel of the colour lies within two pixels of the point.
bool ColourNear(HDC dc, int x, int y, COLORREF colour) {
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (GetPixel(dc, x + dx, y + dy) == colour) return true;
  return false;
}

struct Canvas {
  Canvas(int w, int h) : dc(CreateCompatibleDC(nullptr)), bitmap(CreateCompatibleBitmap(dc, w, h)) {
    old = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HBITMAP old;
};

// The client point of a value, as the plot area maps the view.
POINT ClientOf(const SpiceViewport& view, double x, double y) {
  int left, top, right, bottom;
  pl3::SpicePlotArea(view, &left, &top, &right, &bottom);
  return {static_cast<LONG>(std::lround(left + (x - view.left) / (view.right - view.left) * (right - left))),
          static_cast<LONG>(std::lround(bottom - (y - view.bottom) / (view.top - view.bottom) * (bottom - top)))};
}

TEST_F(SpiceBinding, RedrawDrawsTheTraceThroughOneTimeConstant) {
  RunRc();
  ASSERT_EQ(Spice_ExecuteCommand("plot v(2)"), 0);
  ASSERT_EQ(opened.size(), 1u);
  SpiceViewport* view = opened[0];
  const RECT client{0, 0, 400, 300};
  Spice_Resize(&client, view);
  Canvas canvas(400, 300);
  Spice_Redraw(canvas.dc, view);
  const COLORREF trace = RGB(0, 0, 255);
  const POINT tau = ClientOf(*view, 1e-3, 1 - std::exp(-1.0));
  EXPECT_TRUE(ColourNear(canvas.dc, tau.x, tau.y, trace)) << tau.x << "," << tau.y;
  // Not drawn where the curve is not: 1 ms at 0.2 V.
  const POINT off = ClientOf(*view, 1e-3, 0.2);
  EXPECT_FALSE(ColourNear(canvas.dc, off.x, off.y, trace));
  // The background is white, the frame of the plot area black.
  EXPECT_EQ(GetPixel(canvas.dc, 399, 299), RGB(255, 255, 255));
  int left, top, right, bottom;
  pl3::SpicePlotArea(*view, &left, &top, &right, &bottom);
  EXPECT_EQ(GetPixel(canvas.dc, left, (top + bottom) / 2), RGB(0, 0, 0));
}

}  // namespace

// ---- Zoom and reset on a plot made by hand --------------------------------------------------------

namespace {

SpiceViewport Ramp() {
  SpiceViewport view;
  view.scaleName = "time";
  view.traces.push_back({"v(1)", {}});
  for (int i = 0; i <= 100; ++i) {
    view.scale.push_back(i * 0.01);                   // 0 .. 1 s
    view.traces[0].values.push_back(2.0 * i * 0.01);  // 0 .. 2 V
  }
  const RECT client{0, 0, 500, 400};
  Spice_Resize(&client, &view);
  Spice_ResetView(&view);
  return view;
}

TEST(SpiceView, ResetShowsAllTheDataAndZoomKeepsThePointUnderTheMouse) {
  SpiceViewport view = Ramp();
  EXPECT_DOUBLE_EQ(view.left, 0);
  EXPECT_DOUBLE_EQ(view.right, 1);
  EXPECT_LT(view.bottom, 0);  // a margin around the traces
  EXPECT_GT(view.top, 2);
  const double width = view.right - view.left, height = view.top - view.bottom;
  struct Case {
    void (*zoom)(void*, const POINT*);
    double factor;
  } cases[] = {{&Spice_ZoomIn, 0.5}, {&Spice_ZoomOut, 2.0}};
  for (const Case& c : cases) {
    Spice_ResetView(&view);
    const POINT at = ClientOf(view, 0.25, 1.5);
    c.zoom(&view, &at);
    EXPECT_NEAR(view.right - view.left, width * c.factor, 1e-9);
    EXPECT_NEAR(view.top - view.bottom, height * c.factor, 1e-9);
    // The value under the mouse stays under it (to a pixel's worth).
    const POINT again = ClientOf(view, 0.25, 1.5);
    EXPECT_NEAR(again.x, at.x, 1);
    EXPECT_NEAR(again.y, at.y, 1);
  }
  Spice_ResetView(&view);
  EXPECT_DOUBLE_EQ(view.right - view.left, width);
}

// The widths of the runs of dark columns in a strip of the canvas, runs
// closer than 5 blank columns counted as one (the letters of one value).
std::vector<int> InkRuns(HDC dc, int left, int right, int top, int bottom) {
  std::vector<int> runs;
  int start = -1, last = -100;
  for (int x = left; x < right; ++x) {
    bool ink = false;
    for (int y = top; y < bottom && !ink; ++y) ink = GetRValue(GetPixel(dc, x, y)) < 128;
    if (!ink) continue;
    if (x - last > 5) {
      if (start >= 0) runs.push_back(last - start + 1);
      start = x;
    }
    last = x;
  }
  if (start >= 0) runs.push_back(last - start + 1);
  return runs;
}

TEST(SpiceView, TimeValuesOfANarrowPlotStandApart) {
  // Five milliseconds in steps of half of one: ten grid lines whose values
  // ("0.0005" and the like) are wider than the room between the lines.
  struct Case {
    int width;
    std::size_t fewestValues;
  } cases[] = {{280, 2}, {900, 6}};
  for (const Case& c : cases) {
    SpiceViewport view = Ramp();
    for (double& t : view.scale) t *= 0.005;
    const RECT client{0, 0, c.width, 300};
    Spice_Resize(&client, &view);
    Spice_ResetView(&view);
    Canvas canvas(c.width, 300);
    Spice_Redraw(canvas.dc, &view);
    int left, top, right, bottom;
    pl3::SpicePlotArea(view, &left, &top, &right, &bottom);
    // The values' row below the plot area, short of the scale's name.
    const std::vector<int> runs = InkRuns(canvas.dc, 0, c.width, bottom + 4, bottom + 13);
    EXPECT_GE(runs.size(), c.fewestValues) << c.width;
    for (int run : runs) EXPECT_LT(run, 60) << "values run together at width " << c.width;
  }
}

TEST(SpiceView, OddInputDrawsWithoutHarm) {
  SpiceViewport flat = Ramp();
  flat.traces[0].values.assign(flat.scale.size(), 5.0);  // a constant gives a range around it
  Spice_ResetView(&flat);
  EXPECT_LT(flat.bottom, 5.0);
  EXPECT_GT(flat.top, 5.0);
  SpiceViewport tiny = Ramp();
  const RECT small{0, 0, 3, 3};
  Spice_Resize(&small, &tiny);
  Canvas canvas(3, 3);
  Spice_Redraw(canvas.dc, &tiny);   // too small for a plot area: only the background
  Spice_Redraw(canvas.dc, nullptr);
  Spice_ZoomIn(nullptr, nullptr);
  for (int i = 0; i < 80; ++i) Spice_ZoomIn(&flat, nullptr);  // stops before the doubles run out
  EXPECT_GT(flat.right, flat.left);
  EXPECT_EQ(GetPixel(canvas.dc, 1, 1), RGB(255, 255, 255));
}

// ---- StartSpice --------------------------------------------------------------------------------

const char* const kEntryOrder[] = {"Spice_RedirectIO",     "Spice_Initialise", "Spice_ExecuteCommand",
                                   "Spice_SetSourceCircuit", "Spice_SetNewViewportCreateProc", "Spice_Redraw",
                                   "Spice_Resize",         "Spice_ZoomIn",     "Spice_ZoomOut",
                                   "Spice_ResetView",      "Spice_SetLibraryFolder"};

class StartSpiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install = ScratchFolder("install");
    installProgram = pl3::ProgramPath(install);
    settings.InstallPath = installProgram.data();
    saved = Settings;
    Settings = &settings;
    SpiceWindows() = SpiceWindowFake{};
    pl3::SetSpiceHostProgram(PL3_SPICE_HOST);
    pl3::SetSpiceSimulatorPath(nullptr);  // not yet started, as at the program's start
  }
  void TearDown() override {
    // What the simulator said, to read when a test failed.
    if (HasFailure())
      for (int stream = 0; stream < 2; ++stream)
        for (const std::string& line : streams[stream]) std::fprintf(stderr, "stream %d| %s\n", stream, line.c_str());
    Settings = saved;
    pl3::SetSpiceSimulatorPath(nullptr);
    pl3::RegisterSpiceBinding();
    std::filesystem::remove_all(install);
  }
  std::string install, installProgram;
  SettingsBlock settings{};
  SettingsBlock* saved = nullptr;
};

bool AnyEntryBound() {
  const SpiceEntryPoints& e = SpiceEntries;
  return e.RedirectIO || e.Initialise || e.ExecuteCommand || e.SetSourceCircuit || e.SetNewViewportCreateProc ||
         e.Redraw || e.Resize || e.ZoomIn || e.ZoomOut || e.ResetView || e.SetLibraryFolder;
}

TEST_F(StartSpiceTest, BindsAllElevenSetsTheLibraryFolderAndRoutesOutputToTheConsole) {
  StartSpice();
  FinishStartingSpice();
  ASSERT_TRUE(SpiceEntries.ExecuteCommand);
  EXPECT_TRUE(SpiceEntries.SetSourceCircuit && SpiceEntries.Redraw && SpiceEntries.ResetView);
  const std::string lib = installProgram + "\\Spice\\Lib";
  EXPECT_EQ(pl3::SpiceLibraryFolder(), lib);
  const std::string host = pl3::HostPath(lib);
  EXPECT_STREQ(std::getenv("SPICE_LIB_DIR"), host.c_str());
  EXPECT_STREQ(std::getenv("SPICE_SCRIPTS"), host.c_str());
  ASSERT_TRUE(std::filesystem::exists(host + "/spinit"));
  EXPECT_EQ(std::filesystem::file_size(host + "/spinit"), 0u);
  SpiceWindows().consoleLines.clear();
  SpiceEntries.ExecuteCommand("echo to-the-console");
  ASSERT_TRUE(PumpMessagesUntil([] { return !SpiceWindows().consoleLines.empty(); }));
  EXPECT_EQ(SpiceWindows().consoleLines, std::vector<std::string>{"to-the-console"});
}

TEST_F(StartSpiceTest, APlotBecomesASpicePlotItemAndAWindow) {
  StartSpice();
  FinishStartingSpice();
  ASSERT_TRUE(SpiceEntries.ExecuteCommand);
  ASSERT_EQ(SpiceEntries.SetSourceCircuit(kRcDeck), 0);
  SpiceEntries.ExecuteCommand("tran 10u 5m");
  SpiceEntries.ExecuteCommand("plot v(2)");
  ASSERT_TRUE(PumpMessagesUntil([] { return !SpiceWindows().viewports.empty(); }));
  ASSERT_EQ(SpiceWindows().viewports.size(), 1u);
  EXPECT_EQ(SpiceWindows().itemTypes[0], 8009u);
  const auto* view = static_cast<const SpiceViewport*>(SpiceWindows().viewports[0]);
  ASSERT_EQ(view->traces.size(), 1u);
  EXPECT_EQ(view->traces[0].name, "v(2)");
}

TEST_F(StartSpiceTest, AMissingSimulatorIsReportedOnceAndNothingIsBound) {
  pl3::SetSpiceSimulatorPath((install + "/none/libngspice.so.0").c_str());
  StartSpice();
  FinishStartingSpice();
  ASSERT_EQ(SpiceWindows().consoleLines.size(), 1u);
  const std::string& line = SpiceWindows().consoleLines[0];
  EXPECT_EQ(line.rfind("SPICE simulator not available: cannot load library ", 0), 0u) << line;
  EXPECT_NE(line.find("libngspice.so.0"), std::string::npos) << line;
  EXPECT_EQ(line.back(), '.');
  EXPECT_FALSE(AnyEntryBound());
}

// Stand-ins for the eleven entries that note each start-up call.
std::vector<std::string> startCalls;
int StubRedirectIO(int stream, SpiceOutputProc output) {
  startCalls.push_back("RedirectIO " + std::to_string(stream) + (output == &SpiceOutputCallback ? " console" : ""));
  return 0;
}
int StubInitialise() {
  startCalls.emplace_back("Initialise");
  return 0;
}
int StubExecuteCommand(const char*) { return 0; }
int StubSetSourceCircuit(const char*) { return 0; }
int StubSetNewViewportCreateProc(SpiceNewViewportProc proc) {
  startCalls.emplace_back(proc == &SpiceNewViewportCallback ? "SetNewViewportCreateProc callback" : "other");
  return 0;
}
void StubRedraw(HDC, void*) {}
void StubResize(const RECT*, void*) {}
void StubZoom(void*, const POINT*) {}
void StubResetView(void*) {}
int StubSetLibraryFolder(const char* folder) {
  startCalls.push_back(std::string("SetLibraryFolder ") + folder);
  return 0;
}
const pl3::BuiltInSymbol kStubs[] = {
    {"Spice_RedirectIO", reinterpret_cast<FARPROC>(&StubRedirectIO)},
    {"Spice_Initialise", reinterpret_cast<FARPROC>(&StubInitialise)},
    {"Spice_ExecuteCommand", reinterpret_cast<FARPROC>(&StubExecuteCommand)},
    {"Spice_SetSourceCircuit", reinterpret_cast<FARPROC>(&StubSetSourceCircuit)},
    {"Spice_SetNewViewportCreateProc", reinterpret_cast<FARPROC>(&StubSetNewViewportCreateProc)},
    {"Spice_Redraw", reinterpret_cast<FARPROC>(&StubRedraw)},
    {"Spice_Resize", reinterpret_cast<FARPROC>(&StubResize)},
    {"Spice_ZoomIn", reinterpret_cast<FARPROC>(&StubZoom)},
    {"Spice_ZoomOut", reinterpret_cast<FARPROC>(&StubZoom)},
    {"Spice_ResetView", reinterpret_cast<FARPROC>(&StubResetView)},
    {"Spice_SetLibraryFolder", reinterpret_cast<FARPROC>(&StubSetLibraryFolder)},
};

// The slots of SpiceEntries in the order of kEntryOrder, bound or not.
std::vector<bool> BoundSlots() {
  const SpiceEntryPoints& e = SpiceEntries;
  return {e.RedirectIO != nullptr, e.Initialise != nullptr, e.ExecuteCommand != nullptr,
          e.SetSourceCircuit != nullptr, e.SetNewViewportCreateProc != nullptr, e.Redraw != nullptr,
          e.Resize != nullptr, e.ZoomIn != nullptr, e.ZoomOut != nullptr,
          e.ResetView != nullptr, e.SetLibraryFolder != nullptr};
}

TEST_F(StartSpiceTest, AMissingEntryDisablesOnlyItsOwnCalls) {
  StartSpice();  // the real library registered once, then replaced below
  FinishStartingSpice();
  const std::string folderCall = "SetLibraryFolder " + installProgram + "\\Spice\\Lib";
  // The start-up calls each entry makes, in their order.
  const std::vector<std::pair<int, std::vector<std::string>>> callsOf = {
      {0, {"RedirectIO 0 console", "RedirectIO 1 console"}},
      {10, {folderCall}},
      {4, {"SetNewViewportCreateProc callback"}},
      {1, {"Initialise"}}};
  static std::vector<pl3::BuiltInSymbol> symbols;
  for (int missing = 0; missing < 11; ++missing) {
    symbols.assign(std::begin(kStubs), std::end(kStubs));
    symbols.erase(symbols.begin() + missing);
    pl3::RegisterBuiltInLibrary({"ngspice.dll", symbols.data(), 10, nullptr});
    SpiceWindows().consoleLines.clear();
    startCalls.clear();
    StartSpice();
    FinishStartingSpice();
    ASSERT_EQ(SpiceWindows().consoleLines.size(), 1u) << kEntryOrder[missing];
    const std::string expected =
        std::string("SPICE simulator entry missing: symbol ") + kEntryOrder[missing] + " not found in ngspice.dll";
    EXPECT_EQ(SpiceWindows().consoleLines[0].rfind(expected, 0), 0u) << SpiceWindows().consoleLines[0];
    std::vector<bool> bound(11, true);
    bound[missing] = false;
    EXPECT_EQ(BoundSlots(), bound) << kEntryOrder[missing];
    std::vector<std::string> calls;
    for (const auto& [entry, made] : callsOf)
      if (entry != missing) calls.insert(calls.end(), made.begin(), made.end());
    EXPECT_EQ(startCalls, calls) << kEntryOrder[missing];
  }
}

// The start does not wait for the simulator's host (a stand-in here holds
// the real one back until the test lets it go): nothing is bound and the
// console stays quiet meanwhile, while the messages go on; once the host
// answers, the message loop finishes the start as it always was, and
// commands run.
TEST_F(StartSpiceTest, TheStartGoesOnWithoutWaitingForTheSimulatorsHost) {
  const std::string gate = install + "/go";
  const std::string held = install + "/held_host";
  std::ofstream(held) << "#!/bin/sh\nwhile [ ! -e '" << gate << "' ]; do sleep 0.02; done\nexec '" << PL3_SPICE_HOST
                      << "' \"$@\"\n";
  std::filesystem::permissions(held, std::filesystem::perms(0755));
  pl3::SetSpiceHostProgram(held.c_str());
  StartSpice();
  EXPECT_GT(pl3::SpiceHostProcess(), 0) << "the host was not started";
  EXPECT_FALSE(AnyEntryBound());
  PumpFor(300);
  EXPECT_FALSE(AnyEntryBound()) << "the start went on before the host answered";
  EXPECT_TRUE(SpiceWindows().consoleLines.empty());
  std::ofstream(gate) << "go\n";
  ASSERT_TRUE(PumpMessagesUntil([] { return SpiceEntries.ExecuteCommand != nullptr; }));
  EXPECT_EQ(BoundSlots(), std::vector<bool>(11, true));
  EXPECT_EQ(pl3::SpiceLibraryFolder(), installProgram + "\\Spice\\Lib");
  SpiceWindows().consoleLines.clear();
  SpiceEntries.ExecuteCommand("echo after-the-wait");
  ASSERT_TRUE(PumpMessagesUntil([] { return !SpiceWindows().consoleLines.empty(); }));
  EXPECT_EQ(SpiceWindows().consoleLines, std::vector<std::string>{"after-the-wait"});
}

TEST_F(StartSpiceTest, ALibraryWithoutEntriesNamesEachInItsOrderAndMakesNoCall) {
  StartSpice();
  FinishStartingSpice();
  pl3::RegisterBuiltInLibrary({"ngspice.dll", kStubs, 0, nullptr});
  SpiceWindows().consoleLines.clear();
  startCalls.clear();
  StartSpice();
  FinishStartingSpice();
  ASSERT_EQ(SpiceWindows().consoleLines.size(), 11u);
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ(SpiceWindows().consoleLines[i].rfind(std::string("SPICE simulator entry missing: symbol ") +
                                                       kEntryOrder[i] + " not found",
                                                   0),
              0u)
        << SpiceWindows().consoleLines[i];
  EXPECT_FALSE(AnyEntryBound());
  EXPECT_TRUE(startCalls.empty());
}

// A simulator library that has only ngSpice_Init and ngSpice_Command, built
// for the test and loaded as the real one is: "ngspice.dll" then lacks only
// Spice_SetSourceCircuit, the console says why, and commands still run.
TEST_F(StartSpiceTest, ASimulatorWithSomeFunctionsLeavesOutOnlyTheEntriesThatNeedTheOthers) {
  pl3::SetSpiceSimulatorPath(PL3_SPICE_STAND_IN);
  StartSpice();
  FinishStartingSpice();
  std::vector<bool> bound(11, true);
  bound[3] = false;  // Spice_SetSourceCircuit needs ngSpice_Circ
  EXPECT_EQ(BoundSlots(), bound);
  const std::vector<std::string>& lines = SpiceWindows().consoleLines;
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0].rfind("SPICE simulator entry missing: symbol Spice_SetSourceCircuit not found in ngspice.dll", 0),
            0u)
      << lines[0];
  // Then, on the error stream, each function the library lacks.
  for (const char* function : {"ngGet_Vec_Info", "ngSpice_Circ", "ngSpice_CurPlot", "ngSpice_AllVecs"}) {
    const std::string note = std::string("SPICE simulator: symbol ") + function + " not found in ";
    EXPECT_NE(std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(note, 0) == 0; }),
              lines.end())
        << function;
  }
  SpiceWindows().consoleLines.clear();
  ASSERT_TRUE(SpiceEntries.ExecuteCommand);
  EXPECT_EQ(SpiceEntries.ExecuteCommand("tran 1u 1m"), 0);
  ASSERT_TRUE(PumpMessagesUntil([] { return !SpiceWindows().consoleLines.empty(); }));
  EXPECT_EQ(SpiceWindows().consoleLines, std::vector<std::string>{"stand-in ran: tran 1u 1m"});
  // "plot" needs the vectors the library cannot give: it says so and opens nothing.
  SpiceWindows().consoleLines.clear();
  PumpFor(50);
  EXPECT_NE(SpiceEntries.ExecuteCommand("plot v(1)"), 0);
  ASSERT_EQ(SpiceWindows().consoleLines.size(), 1u);
  EXPECT_EQ(SpiceWindows().consoleLines[0], "plot: not available, the simulator library has no ngGet_Vec_Info");
  EXPECT_TRUE(SpiceWindows().viewports.empty());
}

}  // namespace
