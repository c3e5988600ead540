// The session's end in a real process: the program (tests/app/session_end_child.cpp,
// the real WinMain on SDL's invisible driver) has a board with unsaved
// tracks when it gets SIGTERM. It must end within five seconds with status
// 0, asking nothing, with the tracks in a backup and the user's project as
// saved; the next start (this process, headless) offers the backup, and the
// board it opens has every track and says "(Recovered)". A second SIGTERM
// during the backup changes nothing, and a kill at any moment of it leaves
// every backup file whole. The same holds while a script or a simulation
// holds the program, and nothing the program started outlives it. The test
// drives real processes, so it uses the host's process calls directly.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/auto_backup.h"
#include "app/core_utilities.h"
#include "app/frame_menus.h"
#include "app/frame_window.h"
#include "app/library_window_seams.h"
#include "app/pcb_window_seams.h"
#include "app/schematic_window_seams.h"
#include "app/win_main.h"
#include "edit/window_data.h"
#include "library/package_editor.h"
#include "objects/type_codes.h"
#include "pcb/new_pcb_dialog.h"
#include "platform/dialog_hooks.h"
#include "platform/kernel_files.h"
#include "platform/mdi.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "platform/session_end.h"
#include "platform/user.h"
#include "store/document_backups.h"
#include "store/filing_settings.h"
#include "store/filing_seams.h"
#include "store/item_stream.h"
#include "store/netfs_format.h"
#include "store/tower.h"
#include "tests/app/program_start_support.h"
#include "tests/app/session_end_kinds.h"
#include "tests/support/child_process.h"
#include "tests/support/image_bytes.h"
#include "tests/support/test_paths.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The waits of a child's start and end allow what an idle machine needs
// times the suite's factor, so that a machine kept busy by other work (and
// the sanitizers) still passes; a wait ends as soon as what it waits for comes.
constexpr int kTimeScale = PL3_TEST_TIME_SCALE;

constexpr int kProjectTracks = 3;  // what pl3_projectgen puts on the board

// The child started with the test's own configuration folder, its output read through a pipe.
struct Child {
  pid_t pid = -1;
  int output = -1;
};

Child StartChild(std::vector<std::string> arguments) {
  Child child;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return child;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("PL3_BACKEND=", 0) != 0 && entry.rfind("SDL_VIDEODRIVER=", 0) != 0) env.push_back(entry);
  }
  env.push_back("PL3_BACKEND=sdl");
  env.push_back("SDL_VIDEODRIVER=dummy");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = PL3_SESSION_END_CHILD;
  std::vector<char*> argv{program.data()};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  if (posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  child.output = pipeFds[0];
  return child;
}

// What the child printed until `line` came (with it), reading for
// `seconds` at most; empty when the line did not come.
std::string ReadUntil(Child& child, const std::string& line, int seconds, std::string* seen) {
  const auto limit = Clock::now() + std::chrono::seconds(seconds);
  do {
    pollfd wait{child.output, POLLIN, 0};
    if (poll(&wait, 1, seconds ? 500 : 0) == 1) {
      char buffer[256];
      const ssize_t n = read(child.output, buffer, sizeof buffer);
      if (n <= 0) break;
      seen->append(buffer, static_cast<std::size_t>(n));
    }
    if (seen->find(line) != std::string::npos) return *seen;
  } while (Clock::now() < limit);
  return {};
}

// Waits for the child's "ready"; false (the child killed) when it does not come.
bool WaitReady(Child& child) {
  std::string seen;
  if (!ReadUntil(child, "ready\n", 30 * kTimeScale, &seen).empty()) return true;
  ADD_FAILURE() << "the child did not get ready: '" << seen << "'";
  kill(child.pid, SIGKILL);
  waitpid(child.pid, nullptr, 0);
  return false;
}

// Waits for the child's end, killing it should it outlast the limit; its
// status, and how long it took.
int WaitEnd(const Child& child, std::chrono::milliseconds* took,
            std::chrono::seconds limit = std::chrono::seconds(30 * kTimeScale)) {
  const auto start = Clock::now();
  int status = 0;
  while (waitpid(child.pid, &status, WNOHANG) == 0) {
    if (Clock::now() - start > limit) {
      kill(child.pid, SIGKILL);
      waitpid(child.pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (took) *took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  close(child.output);
  return status;
}

// A session's end (SIGTERM, or SIGHUP): the child ends with 0 within five
// seconds.
void EndWithSignal(const Child& child, int signal) {
  kill(child.pid, signal);
  std::chrono::milliseconds took{};
  const int status = WaitEnd(child, &took);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_LT(took.count(), 5000) << "the program must end within five seconds";
}

std::string BackupsRoot() { return pl3::ConfigFolder() + "/backups"; }

// Every backup file the runs left, and every other file beside them.
std::vector<std::string> BackupFiles(std::vector<std::string>* others = nullptr) {
  std::vector<std::string> files;
  if (!fs::exists(BackupsRoot())) return files;
  for (const auto& entry : fs::recursive_directory_iterator(BackupsRoot())) {
    if (!entry.is_regular_file()) continue;
    if (entry.path().extension() == ".p3b")
      files.push_back(entry.path());
    else if (others && entry.path().filename() != ".owner")
      others->push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The tracks of a board's item data stream; -1 when it is damaged.
int TracksInStream(const ByteBuffer& stream) {
  Tower* parent = NewTower(0);
  LastLevel(parent).typeCode = 800;
  InsertAtLastLevel(parent, 0);
  Tower* design = ParseRecordStream(stream.data(), stream.size(), parent, nullptr);
  const int n = design ? pl3test::CountTracks(design) : -1;
  if (design) DeleteEntity(design);
  ReleaseTower(&design);
  DeleteEntity(parent);
  ReleaseTower(&parent);
  return n;
}

// The tracks a backup holds, read by the hardened reader; -1 when it is not whole.
int TracksInBackup(const std::string& file) {
  BackupFile backup;
  std::string error;
  return ReadBackupFile(pl3::ProgramPath(file), backup, &error) ? TracksInStream(backup.stream) : -1;
}

// The tracks of the board item in the project file; -1 when it is not whole.
int TracksInProject(const std::string& project, const std::string& item = "Main") {
  const std::string image = pl3test::ReadFileBytes(project);
  NetfsVolume v = NetfsVolumeFromMemory(reinterpret_cast<const std::uint8_t*>(image.data()), image.size());
  ByteBuffer content;
  const std::string data = "\\" + item + "?pcb\\data";
  if (!NetfsOpenVolume(v, nullptr) || NetfsReadFileContent(v, data.c_str(), content, nullptr) != NetfsResult::Ok)
    return -1;
  return TracksInStream(content);
}

class SessionEnd : public testing::Test {
 protected:
  void SetUp() override {
    dir = pl3test::MakeTempDir("session");
    project = dir + "/Board.p3p";
    ASSERT_TRUE(pl3test::GenerateProject(PL3_PROJECTGEN, "write", project, "Main"));
    // A first start writes the configuration a start looks for, so that the
    // child asks nothing when it starts.
    ASSERT_TRUE(pl3test::StartOnce());
    fs::remove_all(BackupsRoot());
  }
  void TearDown() override { fs::remove_all(BackupsRoot()); }
  // A child whose board has `tracks` tracks more, ready; the backups of an
  // earlier round gone, so that it is offered none. `work` follows the
  // board's change (a script, or "spice" and a console command).
  Child ReadyChild(int tracks, std::vector<std::string> work = {}) {
    fs::remove_all(BackupsRoot());
    std::vector<std::string> arguments{project, "Main", std::to_string(tracks)};
    arguments.insert(arguments.end(), work.begin(), work.end());
    Child child = StartChild(arguments);
    if (child.pid <= 0) ADD_FAILURE() << "the child did not start";
    if (child.pid > 0 && !WaitReady(child)) child.pid = -1;
    return child;
  }
  std::string dir;
  std::string project;
};

// What the next start (headless, in this process) finds of the child's run.
struct Recovery {
  bool asked = false;
  std::string question;
  std::string title;
  int tracks = -1;
  int saved = 0;
};
Recovery gRecovery;
// What the next start shows once its loop runs: the question asked, the
// board's title and tracks; then Save, and the end.
void LookAtRecoveredBoard(HWND frame, UINT, UINT_PTR id, DWORD) {
  KillTimer(frame, id);
  const auto& records = pl3::ResponderRecords();
  gRecovery.asked = !records.empty() && records[0].text.rfind("Recover the unsaved changes of ", 0) == 0;
  if (!records.empty()) gRecovery.question = records[0].text;
  if (HWND board = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0))) {
    char title[512] = {};
    GetWindowTextA(board, title, sizeof title);
    gRecovery.title = title;
    if (ActiveWindowData && ActiveWindowData->design) gRecovery.tracks = pl3test::CountTracks(ActiveWindowData->design);
    gRecovery.saved = SavePCBWindow(board);
  }
  PostMessageA(frame, WM_CLOSE, 0, 0);
}

// The next start (the program's state of the first start gone, as between
// two processes): Yes to the question; what it showed is in gRecovery.
void StartAgainAndRecover() {
  pl3::ResetGlobalStateForTests();
  gRecovery = Recovery{};
  pl3::PushButtonAnswer(IDYES);
  // The backups are offered once the frame is ready; the board is looked at
  // when the loop runs.
  FrameReadyHook = [](HWND frame) { SetTimer(frame, 77, 10, &LookAtRecoveredBoard); };
  char line[] = "";
  EXPECT_EQ(WinMain(nullptr, nullptr, line, SW_SHOW), 0);
}

TEST_F(SessionEnd, SigtermKeepsTheWorkInABackupEndsAtOnceAndTheNextStartRecoversIt) {
  Child child = ReadyChild(5);
  ASSERT_GT(child.pid, 0);
  const std::string saved = pl3test::ReadFileBytes(project);
  ASSERT_NO_FATAL_FAILURE(EndWithSignal(child, SIGTERM));
  EXPECT_EQ(pl3test::ReadFileBytes(project), saved) << "the user's project is as saved";
  const std::vector<std::string> files = BackupFiles();
  ASSERT_FALSE(files.empty()) << "no backup";
  EXPECT_EQ(TracksInBackup(files.back()), kProjectTracks + 5 + 1) << "the newest backup holds every track";

  // The next start: the question, Yes, the board as it was left.
  StartAgainAndRecover();
  EXPECT_TRUE(gRecovery.asked);
  // The board is named as a person writes its path.
  EXPECT_EQ(gRecovery.question.find(project + "/"), std::string("Recover the unsaved changes of ").size())
      << gRecovery.question;
  EXPECT_EQ(gRecovery.question.find('\\'), std::string::npos) << gRecovery.question;
  EXPECT_NE(gRecovery.title.find("(Recovered)"), std::string::npos) << gRecovery.title;
  EXPECT_EQ(gRecovery.tracks, kProjectTracks + 5 + 1);
  EXPECT_EQ(gRecovery.saved, 1) << "saved into its item, unasked";
  EXPECT_EQ(TracksInProject(project), kProjectTracks + 5 + 1);
  EXPECT_TRUE(BackupFiles().empty()) << "saving cleared the backup; the stopped run's folder is gone";
}

TEST_F(SessionEnd, ASecondSigtermDuringTheBackupChangesNothing) {
  constexpr int kTracks = 20000;  // a backup that takes a while
  for (int delay : {0, 2, 20}) {
    Child child = ReadyChild(kTracks);
    ASSERT_GT(child.pid, 0);
    kill(child.pid, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    kill(child.pid, SIGTERM);
    std::chrono::milliseconds took{};
    const int status = WaitEnd(child, &took);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << " after " << delay << " ms";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_LT(took.count(), 5000);
    const std::vector<std::string> files = BackupFiles();
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(TracksInBackup(files.back()), kProjectTracks + kTracks + 1) << "after " << delay << " ms";
  }
}

TEST_F(SessionEnd, AKillAtAnyMomentOfTheBackupLeavesEveryBackupWhole) {
  constexpr int kTracks = 20000;
  int newest = 0;
  // From cuts early in the write to kills after the program ended by itself.
  for (int delay : {0, 1, 3, 8, 15, 30, 60, 120, 250, 500, 2000}) {
    Child child = ReadyChild(kTracks);
    ASSERT_GT(child.pid, 0);
    kill(child.pid, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    kill(child.pid, SIGKILL);
    WaitEnd(child, nullptr);
    std::vector<std::string> others;
    const std::vector<std::string> files = BackupFiles(&others);
    ASSERT_FALSE(files.empty()) << "the first backup stays, whatever the kill cut";
    for (const std::string& file : files) {
      const int tracks = TracksInBackup(file);
      EXPECT_TRUE(tracks == kProjectTracks + kTracks || tracks == kProjectTracks + kTracks + 1)
          << file << " holds " << tracks << " tracks after " << delay << " ms";
      newest += tracks == kProjectTracks + kTracks + 1;
    }
    for (const std::string& other : others)
      EXPECT_EQ(fs::path(other).extension(), ".saving") << "only a cut write is left beside them";
  }
  EXPECT_GT(newest, 0) << "some run finished its backup before the kill";
}

// ---- Long work holding the program ----------------------------------------------------

// The item a backup was written from ("\\Main?pcb"); empty when it cannot be read.
std::string BackupItem(const std::string& file) {
  BackupFile backup;
  std::string error;
  return ReadBackupFile(pl3::ProgramPath(file), backup, &error) ? std::string(backup.origin.itemPath) : std::string();
}

// How many records of `type` a board's backup holds at its top level, or
// (with `group`) under each record of `group` there; -1 when it is not whole.
int RecordsInBackup(const std::string& file, std::uint16_t type, std::uint16_t group = 0) {
  BackupFile backup;
  std::string error;
  if (!ReadBackupFile(pl3::ProgramPath(file), backup, &error)) return -1;
  Tower* parent = NewTower(0);
  LastLevel(parent).typeCode = 800;
  InsertAtLastLevel(parent, 0);
  Tower* design = ParseRecordStream(backup.stream.data(), backup.stream.size(), parent, nullptr);
  int n = -1;
  const auto count = [&](const Tower* in) {
    Tower* records = GetChildTower(in, type);
    while (records && FindNextEntity(records)) ++n;
    ReleaseTower(&records);
  };
  if (design) {
    n = 0;
    if (group) {
      Tower* groups = GetChildTower(design, group);
      while (groups && FindNextEntity(groups)) count(groups);
      ReleaseTower(&groups);
    } else {
      count(design);
    }
    DeleteEntity(design);
  }
  ReleaseTower(&design);
  DeleteEntity(parent);
  ReleaseTower(&parent);
  return n;
}

// The board outline lines of a board's backup (a DXF import's lines).
int OutlinesInBackup(const std::string& file) { return RecordsInBackup(file, Type_BoardOutlineLine); }
// The parts of the netlists a board's backup holds.
int ImportedPartsInBackup(const std::string& file) {
  return RecordsInBackup(file, Type_ImportedSymbol, Type_NetHierGroup);
}

// A Tango netlist of `parts` resistors in a chain, each joined to the next
// by a net of its own. Large enough that the plug-in is still reading it
// when the signal comes, on a fast machine too: what follows the reading
// (the bin's list, the backup of the board) is not stopped, and a hundred
// thousand parts were read whole before the signal on a quiet machine.
constexpr int kLargeNetlistParts = 300000;
void WriteLargeNetlist(const std::string& path, int parts) {
  std::string text;
  text.reserve(static_cast<std::size_t>(parts) * 48);
  for (int i = 1; i <= parts; ++i) text.append("[\nR").append(std::to_string(i)).append("\nAXIAL\n10k\n]\n");
  for (int i = 1; i < parts; ++i) {
    text.append("(\nN").append(std::to_string(i)).append("\nR").append(std::to_string(i)).append(",2\nR");
    text.append(std::to_string(i + 1)).append(",1\n)\n");
  }
  pl3test::WriteFileBytes(path, text);
}

// A DXF file of `lines` LINE entities, a thousand to a row, each 0.1 mm
// long and the rows 0.1 mm apart, running down from the child's coordinate
// origin, which stands at the top of the world: every one lies in the
// world, so that the import stores every line it reads.
constexpr int kLargeDxfLines = 1000000;
void WriteLargeDxf(const std::string& path, int lines) {
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  text.reserve(static_cast<std::size_t>(lines) * 56);
  const auto tenths = [](int n) { return std::to_string(n / 10) + "." + std::to_string(n % 10); };
  for (int i = 0; i < lines; ++i) {
    const std::string x = tenths(i % 1000), y = "-" + tenths(i / 1000);
    text.append("0\nLINE\n8\n0\n10\n").append(x).append("\n20\n").append(y);
    text.append("\n11\n").append(tenths(i % 1000 + 1)).append("\n21\n").append(y).append("\n");
  }
  text += "0\nENDSEC\n0\nEOF\n";
  pl3test::WriteFileBytes(path, text);
}

// The processor time a process has used so far, all its threads, in ms
// (readable until the ended process is reaped); -1 when it cannot be read.
long long ProcessorMs(pid_t pid) {
  const std::string text = pl3test::ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t name = text.rfind(')');
  if (name == std::string::npos) return -1;
  std::istringstream fields(text.substr(name + 1));
  std::string field;
  long long ticks = 0;
  // The fields after the name start at the third: user time is the 14th,
  // system time the 15th.
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) ticks += std::stoll(field);
  return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

// A session's end while the program is busy: the child ends with 0, its work
// (when it was still going on as the signal was sent: the child had not yet
// said that it came back, looked at just before the signal, so that work
// that ended on its own meanwhile is not taken for stopped) stopped where it
// was and come back to the loop
// within `seconds` of the processor time the child used after the signal (a
// count that a machine kept busy by other work does not stretch; the time
// that passed is allowed the suite's factor on it), and in any case within
// `seconds` of the new backup of its changed board: once the work is safe the
// end does not linger, however long the backup took (a board that took in a
// million lines).
// `seen` is what the child printed so far; `working` tells whether the work
// still went on, `after` what the child printed after the signal.
void EndBusyWithSignal(Child& child, int seconds, std::string& seen, bool* working, std::string* after) {
  const std::vector<std::string> before = BackupFiles();
  const long long processorAtSignal = ProcessorMs(child.pid);
  *working = ReadUntil(child, "idle\n", 0, &seen).empty();
  kill(child.pid, SIGTERM);
  const auto start = Clock::now();
  std::optional<Clock::time_point> backedUp;
  long long processorAtEnd = -1;
  for (;;) {
    // Ended, not yet reaped: its processor time can still be read.
    siginfo_t ended{};
    if (waitid(P_PID, static_cast<id_t>(child.pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid != 0) {
      processorAtEnd = ProcessorMs(child.pid);
      break;
    }
    if (!backedUp && BackupFiles() != before) backedUp = Clock::now();
    if (Clock::now() - start > std::chrono::seconds(30 * kTimeScale)) {
      kill(child.pid, SIGKILL);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  int status = 0;
  waitpid(child.pid, &status, 0);
  const auto end = Clock::now();
  // What the child printed after the signal: "idle" once its work came back.
  after->clear();
  char buffer[256];
  for (ssize_t n; (n = read(child.output, buffer, sizeof buffer)) > 0;) after->append(buffer, static_cast<std::size_t>(n));
  close(child.output);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  if (*working) {
    ASSERT_GE(processorAtSignal, 0);
    ASSERT_GE(processorAtEnd, 0);
    EXPECT_LT(processorAtEnd - processorAtSignal, seconds * 1000)
        << "the work did not stop at the session's end (ms of processor time)";
    EXPECT_LT(ms(end - start), seconds * 1000 * kTimeScale) << "the work did not stop at the session's end";
    // Stopped, not cut off by the watchdog: the work came back to the loop,
    // which wrote the backups.
    EXPECT_NE(after->find("idle\n"), std::string::npos) << "the work never came back: '" << *after << "'";
    EXPECT_EQ(after->find("left open"), std::string::npos) << "the stopped work left its view open";
  }
  if (backedUp) {
    // A clock's time, as the limit on the whole end above: a busy machine
    // stretches it by the suite's factor.
    EXPECT_LT(ms(end - *backedUp), seconds * 1000 * kTimeScale) << "the program lingered after its backup";
  }
}

// The child's user-interface thread kept to one processor that two programs
// which never sleep share with it, as on a machine kept busy by other work:
// it gets about a third of the time it would have. The two end with this.
class SharedProcessor {
 public:
  explicit SharedProcessor(pid_t child) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (!CPU_ISSET(cpu, &allowed)) continue;
      CPU_SET(cpu, &one);
      break;
    }
    if (sched_setaffinity(child, sizeof one, &one) != 0) return;
    for (int n = 0; n < 2; ++n) {
      const pid_t other = fork();
      if (other == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        sched_setaffinity(0, sizeof one, &one);
        volatile unsigned spin = 0;
        for (;;) spin = spin + 1;
      }
      if (other > 0) others_.push_back(other);
    }
    shared_ = others_.size() == 2;
  }
  ~SharedProcessor() {
    for (pid_t other : others_) {
      kill(other, SIGKILL);
      waitpid(other, nullptr, 0);
    }
  }
  SharedProcessor(const SharedProcessor&) = delete;
  SharedProcessor& operator=(const SharedProcessor&) = delete;
  bool shared() const { return shared_; }

 private:
  std::vector<pid_t> others_;
  bool shared_ = false;
};

// The session's end meets a save of the board and lets it finish: the word
// the program leaves should the watchdog end it while it is still closing
// names the file the save finished, and speaks of backups only when a
// document with changes is in one (here a new shape changed and never saved).
TEST_F(SessionEnd, TheWordAtTheEndNamesASaveItLetFinishAndTheBackupsOnlyWhenTheyHoldWork) {
  const std::string head = "Pelmora 3: the session ended while the program was still closing; ";
  struct Case {
    const char* what;
    bool save;
    bool newShape;
    std::string said;
  };
  const Case cases[] = {
      {"the board changed, not saved", false, false, head + "the changed documents are in backups\n"},
      {"the board saved as the end came", true, false,
       head + "the save of \"" + project + "\" was finished and the documents are saved\n"},
      {"the board saved, a new shape changed", true, true,
       head + "the save of \"" + project + "\" was finished; the other changed documents are in backups\n"},
  };
  static const Case* running = nullptr;
  static std::string folder;
  static std::string said;
  folder = dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(BackupsRoot());
    pl3::ResetGlobalStateForTests();
    running = &c;
    said = "the board did not open";
    SaveShowInitialiseWindowValue(0);  // a new shape opens without its set-up dialog
    // Once the loop runs (the run's backups have started by then): the
    // board changed, SIGTERM, the save, and the frame's WM_ENDSESSION as the
    // loop hands it over, which ends the run.
    FrameReadyHook = [](HWND frame) {
      pl3::CloseWindowOnSignals(frame);
      SetTimer(frame, 77, 10, [](HWND frame, UINT, UINT_PTR id, DWORD) {
        KillTimer(frame, id);
        const sessionkinds::Kind& board = sessionkinds::kKinds[0];
        const sessionkinds::Kind& shape = sessionkinds::kKinds[6];
        HWND window = sessionkinds::OpenKind(frame, folder, board);
        if (!window) {
          PostMessageA(frame, WM_CLOSE, 0, 0);
          return;
        }
        sessionkinds::DrawLine(board, 1);
        if (running->newShape && sessionkinds::OpenKind(frame, folder, shape)) sessionkinds::DrawLine(shape, 1);
        raise(SIGTERM);
        if (running->save) SavePCBWindow(window);
        EndSessionWithBackups();
        said = pl3::SessionEndClosingText();
        pl3::CloseWindowOnSignals(nullptr);
      });
    };
    char line[] = "";
    EXPECT_EQ(WinMain(nullptr, nullptr, line, SW_SHOW), 0);
    FrameReadyHook = nullptr;
    EXPECT_EQ(said, c.said);
    EXPECT_EQ(BackupFiles().size(), c.save && !c.newShape ? 0u : 1u);
  }
}

// The program busy with long work that is not a script when the session
// ends: a board of a million tracks being opened (read, expanded, built into
// the store, its view built and painted), a DXF file of a million lines being
// imported into the changed board, the rule check of a board of 400,000
// tracks, an image chosen for the bitmap import that the image decoder
// hangs on, and the other long roads a user takes on such a board (autocut,
// a save of a board of a million tracks, finished before the end, the
// builds of the 3D view and of the contour view, dropped). The
// signal comes at moments spread over the work (a moment the
// work has passed is a session's end after it, which must hold too), once
// more after the program's processor came to be shared with others for the
// last seconds. Each time the work stops where it is (the open taken back,
// the import taken out of the board, the check stopped, the wait for the
// decoder ended, a view's build dropped with its view) and comes back to
// the loop (an import met while its undo step is recorded is taken back too,
// one met after it kept whole), the program ends with 0 within five seconds of processor time
// after the signal and five seconds after its backup (fifteen on the shared
// processor, where it has a third of the time), the changed board is
// in a backup as it was before the work began, read back whole, and the next
// start offers it.
struct BusyCase {
  const char* name;
  const char* kind;       // the child's "open", "dxf", "decode", "pl2", "netlist", "command" or "road"
  const char* board;      // pl3_projectgen's arguments for the other project's board "Big"
  const char* command;    // the frame's command for "command", the road's name for "road"
  std::vector<int> delays;  // when the signal comes after the work began, in ms
  int sharedDelay;        // the same, the processor shared for its last seconds; 0: not
  // The processor time the work may take after the signal: what a stopped
  // road needs to come back, or a save (finished, not stopped) needs whole.
  int seconds = 5;
  // The outlines the work adds when it goes to its end (an import's lines).
  int outlines = 0;
  // The netlist's parts the work adds to the changed board when it goes to
  // its end (an import of a netlist).
  int parts = 0;
};
const BusyCase kBusyCases[] = {
    // The view's first build stops too: the open comes back in well under a
    // second of processor time, where the whole build took four.
    {"OpeningABigBoard", "open", "Big --tracks 1000000", nullptr, {300, 4000, 10000}, 10000, 3},
    {"InsertingALargeDxf", "dxf", nullptr, nullptr, {300, 1200, 3000, 6000}, 0, 5, kLargeDxfLines},
    // An earlier-generation board as large as that generation holds, into a
    // board of its own: dropped with its window when stopped.
    {"ImportingALargeEarlierBoard", "pl2", nullptr, nullptr, {3000}, 6000, 5},
    {"ImportingALargeNetlist", "netlist", nullptr, nullptr, {3000}, 6000, 5, 0, kLargeNetlistParts},
    // One net's copper is walked whole before the check looks again: the walk
    // itself stops at the session's end.
    {"CheckingTheRulesOfABigBoard", "command", "Big --tracks 400000 --pads 4000 --symbols 400 --nets 400", "441",
     {1000, 5000}, 6000},
    {"WaitingForTheImageDecoder", "decode", nullptr, nullptr, {500}, 0},
    {"AutocuttingABigBoard", "road", "Big --tracks 400000 --pads 4000 --symbols 400 --nets 400 --layers 4 --planes 2",
     "autocut", {1000, 5000}, 6000},
    {"SavingABigBoard", "road", "Big --tracks 1000000", "save", {300, 2000}, 0, 20},
    {"BuildingThe3DViewOfABigBoard", "road",
     "Big --tracks 400000 --pads 4000 --symbols 400 --nets 400 --layers 4 --planes 2", "view3d", {300, 1500}, 0},
    {"BuildingTheContourViewOfABigBoard", "road",
     "Big --tracks 400000 --pads 4000 --symbols 400 --nets 400 --layers 4 --planes 2", "contour", {1000, 5000}, 0},
};

// A program in the image decoder's place that hangs on every image, for
// the child's decoder while one stands.
struct HangingDecoder {
  HangingDecoder() {
    setenv("PL3_TEST_IMAGE_DECODER", PL3_FAKE_IMAGE_DECODER, 1);
    setenv("PL3_FAKE_DECODER", "hang", 1);
  }
  ~HangingDecoder() {
    unsetenv("PL3_TEST_IMAGE_DECODER");
    unsetenv("PL3_FAKE_DECODER");
  }
};
void PrintTo(const BusyCase& c, std::ostream* out) { *out << c.name; }

class SessionEndWhileBusy : public SessionEnd, public testing::WithParamInterface<BusyCase> {};

TEST_P(SessionEndWhileBusy, SigtermStopsTheWorkAndKeepsTheChangedBoardInABackup) {
  const BusyCase& c = GetParam();
  std::vector<std::string> work{c.kind};
  std::optional<HangingDecoder> hanging;
  if (std::string(c.kind) == "decode") {
    const std::string file = dir + "/chosen.png";
    pl3test::WriteFileBytes(file, pl3test::MakePng(pl3test::ColourPicture()));
    hanging.emplace();
    work.push_back(file);
  } else if (std::string(c.kind) == "pl2") {
    const std::string file = dir + "/Big.PCB";
    ASSERT_EQ(std::system((std::string(PL3_PL2_WRITER) + " '" + file + "' big >/dev/null").c_str()), 0);
    work.push_back(file);
  } else if (std::string(c.kind) == "netlist") {
    const std::string file = dir + "/large.net";
    WriteLargeNetlist(file, kLargeNetlistParts);
    work.push_back(file);
  } else if (c.board) {
    const std::string file = dir + "/Big.p3p";
    ASSERT_TRUE(pl3test::GenerateProject(PL3_PROJECTGEN, "board", file, c.board));
    work.push_back(file);
    if (c.command) work.push_back(c.command);
  } else {
    const std::string file = dir + "/large.dxf";
    WriteLargeDxf(file, kLargeDxfLines);
    work.push_back(file);
  }
  const bool saves = c.command && std::string(c.command) == "save";
  std::vector<std::pair<int, bool>> runs;
  for (int delay : c.delays) runs.emplace_back(delay, false);
  if (c.sharedDelay) runs.emplace_back(c.sharedDelay, true);
  int during = 0;
  for (const auto& [delay, shared] : runs) {
    SCOPED_TRACE(std::to_string(delay) + " ms after the work began" + (shared ? ", on a shared processor" : ""));
    // A netlist's import starts from the board without a netlist each time.
    if (c.parts) {
      ASSERT_TRUE(pl3test::GenerateProject(PL3_PROJECTGEN, "write", project, "Main"));
    }
    // The recovery of an earlier run saved its tracks into the project.
    const int saved = TracksInProject(project);
    const int bigBefore = saves ? TracksInProject(work[1], "Big") : 0;
    bool working = false;
    std::string after;
    Child child = ReadyChild(5, work);
    ASSERT_GT(child.pid, 0);
    std::string seen;
    ASSERT_FALSE(ReadUntil(child, "busy\n", 30 * kTimeScale, &seen).empty()) << "the work did not start: " << seen;
    {
      constexpr int kSharedMs = 3000;
      std::this_thread::sleep_for(std::chrono::milliseconds(shared ? std::max(0, delay - kSharedMs) : delay));
      std::optional<SharedProcessor> others;
      if (shared) others.emplace(child.pid);
      ASSERT_TRUE(!shared || others->shared()) << "the processor could not be shared";
      if (shared) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(delay, kSharedMs)));
      ASSERT_NO_FATAL_FAILURE(EndBusyWithSignal(child, shared ? 3 * c.seconds : c.seconds, seen, &working, &after));
      during += working ? 1 : 0;
    }
    // What the work itself said of its end: cut short by the session's end,
    // or gone to its end (before the signal, or in the moment after it that
    // the work took to notice it).
    const std::string said = seen + after;
    const bool stopped = said.find("stopped\n") != std::string::npos;
    EXPECT_TRUE(stopped || said.find("finished\n") != std::string::npos) << "the work did not say how it ended: " << said;
    if (!working) {
      EXPECT_FALSE(stopped) << "work that had come back before the signal was stopped";
    }
    // The other board has a backup only once a road that changes it went
    // to its end (a stopped one leaves it as it opened); then it is whole.
    std::vector<std::string> files;
    for (const std::string& backup : BackupFiles()) {
      // An imported board is a new one, kept in a backup only once whole
      // (the import had come back before the end): it goes, so that the
      // next start offers the changed board alone.
      if (std::string(c.kind) == "pl2" && BackupItem(backup) != "\\Main?pcb") {
        EXPECT_FALSE(stopped) << backup << ": the stopped import left its board";
        EXPECT_GT(TracksInBackup(backup), 0) << backup << " is not whole";
        fs::remove(backup);
        continue;
      }
      if (BackupItem(backup) != "\\Big?pcb") {
        files.push_back(backup);
        continue;
      }
      EXPECT_FALSE(stopped) << backup << ": the stopped work left the other board changed";
      EXPECT_GT(TracksInBackup(backup), 0) << backup << " is not whole";
    }
    // The other board's file, whatever the end met, reads back whole; a
    // save the end met is finished, with the track it saves.
    if (c.board) {
      const int big = TracksInProject(work[1], "Big");
      EXPECT_GT(big, 0) << "the other board's file is not whole";
      if (saves) {
        EXPECT_EQ(big, bigBefore + 1) << "the save the session's end met was not finished";
      }
    }
    ASSERT_FALSE(files.empty()) << "no backup";
    EXPECT_EQ(TracksInBackup(files.back()), saved + 5 + 1) << "the newest backup holds every track";
    // A netlist's import the end did not take back is kept whole: the
    // board's newest backup holds every part of it.
    if (c.parts && !stopped) {
      EXPECT_EQ(ImportedPartsInBackup(files.back()), c.parts)
          << files.back() << ": the import that said it was kept whole is not in the newest backup";
    }
    for (const std::string& backup : files) {
      const int tracks = TracksInBackup(backup);
      EXPECT_TRUE(tracks == saved + 5 || tracks == saved + 5 + 1)
          << backup << " holds " << tracks << " tracks: only the changed board has backups, each whole";
      // An import met by the end is taken out whole, or kept whole once its
      // reading was over: never a part of it.
      if (c.outlines) {
        const int outlines = OutlinesInBackup(backup);
        EXPECT_TRUE(outlines == 0 || outlines == c.outlines)
            << backup << " holds " << outlines << " lines of an import of " << c.outlines;
      } else if (working || stopped) {
        EXPECT_EQ(OutlinesInBackup(backup), 0) << backup << " holds outlines no work made";
      }
      if (c.parts) {
        const int parts = ImportedPartsInBackup(backup);
        EXPECT_TRUE(parts == 0 || parts == c.parts)
            << backup << " holds " << parts << " parts of a netlist of " << c.parts;
        if (stopped) {
          EXPECT_EQ(parts, 0) << backup << ": the stopped import left a part of the netlist";
        }
      }
    }
    StartAgainAndRecover();
    EXPECT_TRUE(gRecovery.asked) << "the next start offers the backup";
    EXPECT_EQ(gRecovery.tracks, saved + 5 + 1);
  }
  EXPECT_GT(during, 0) << "no signal came while the work went on";
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionEndWhileBusy, testing::ValuesIn(kBusyCases),
                         [](const testing::TestParamInfo<BusyCase>& info) { return std::string(info.param.name); });

// A backup that takes longer than the four seconds the session's end allows a
// hung program is written whole all the same: the board of many tracks
// changed once more, SIGTERM, and the program ends with 0 once the backup
// of every track is written.
TEST_F(SessionEnd, ABackupLongerThanTheWatchdogsTimeIsFinished) {
  constexpr int kTracks = 1200000;
  Child child = ReadyChild(kTracks);
  ASSERT_GT(child.pid, 0);
  kill(child.pid, SIGTERM);
  std::chrono::milliseconds took{};
  const int status = WaitEnd(child, &took);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "after " << took.count() << " ms";
  std::printf("the backup of %d tracks and the end took %lld ms\n", kTracks, static_cast<long long>(took.count()));
  const std::vector<std::string> files = BackupFiles();
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(TracksInBackup(files.back()), kProjectTracks + kTracks + 1) << "the newest backup holds every track";
}

// ---- A script or a simulation holding the program --------------------------------------

// What holds the program when the session ends: a script (its first line
// writes the marker file, so the test knows it runs), or a command typed
// into the "Spice Console" that writes the marker through the simulator's
// shell.
struct HeldCase {
  const char* name;
  const char* script;  // MARK stands for the line that writes the marker
  const char* spice;   // a console command; MARKER stands for the marker's path
};

const HeldCase kHeldCases[] = {
    // One call of the string library that backtracks for minutes.
    {"PatternSearch", "MARK return string.rep('a', 20000):find('.-.-.-.-.-b')", nullptr},
    // A finaliser, which Lua runs with the hooks off, that loops at the close.
    {"LoopingFinaliser", "MARK local p = newproxy(true) getmetatable(p).__gc = function() while true do end end",
     nullptr},
    // The same on the file handles, at the state's close and at a collection
    // during the run: refused, the script ends and the program runs on.
    {"FileHandleFinaliserAtTheClose", "MARK getmetatable(io.stdout).__gc = function() while true do end end",
     nullptr},
    {"FileHandleFinaliserAtACollection",
     "MARK getmetatable(io.stdout).__gc = function() while true do end end io.open([[/dev/null]]) collectgarbage()",
     nullptr},
    {"ShellCommand", "MARK os.execute('sleep 100')", nullptr},
    // A job left in the background, its shell gone, then a pattern search.
    {"BackgroundJobThenPatternSearch",
     "os.execute('sleep 100 &') MARK return string.rep('a', 20000):find('.-.-.-.-.-b')", nullptr},
    // A job that left the program's session and its shell, then a pattern search.
    {"SessionOfItsOwnThenPatternSearch",
     "os.execute('setsid sleep 100 &') MARK return string.rep('a', 20000):find('.-.-.-.-.-b')", nullptr},
    // The same job, then the script ends and the program runs on.
    {"SessionOfItsOwn", "os.execute('setsid sleep 100 &') MARK", nullptr},
    {"Popen", "MARK local f = io.popen('sleep 100') f:read('*a')", nullptr},
    {"EndlessLoop", "MARK while true do end", nullptr},
    {"SpiceShell", nullptr, "shell touch MARKER & sleep 100"},
    // A job the simulator's shell leaves in the background, the shell gone.
    {"SpiceBackgroundJob", nullptr, "shell sleep 100 & touch MARKER"},
};

// Named in a failure by its case.
void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  const std::size_t at = text.find(what);
  return at == std::string::npos ? text : text.replace(at, what.size(), with);
}

// This process takes in what the child's descendants leave behind, so that
// a command the child started that outlives it shows here.
class SessionEndWhileHeld : public SessionEnd, public testing::WithParamInterface<HeldCase> {
 protected:
  void TearDown() override {
    for (pid_t left : pl3test::ChildProcessesLeft()) kill(left, SIGKILL);
    SessionEnd::TearDown();
  }
  pl3test::TakeInOrphans takeIn;
};

// SIGTERM while a script or a simulation holds the program, however it
// holds it: the program ends with 0 within five seconds, the board's work
// is in a backup that the next start offers and recovers, and no process
// it started is left running.
TEST_P(SessionEndWhileHeld, SigtermEndsItInTimeWithTheWorkInABackupAndNoChildLeft) {
  const HeldCase& c = GetParam();
  const std::string marker = dir + "/held.marker";
  std::vector<std::string> work;
  if (c.script) {
    const std::string script = dir + "/held.lua";
    pl3test::WriteFileBytes(script, Replaced(c.script, "MARK", "assert(io.open([[" + marker + "]], 'w')):close()"));
    work = {script};
  } else {
    work = {"spice", Replaced(c.spice, "MARKER", marker)};
  }
  Child child = ReadyChild(5, work);
  ASSERT_GT(child.pid, 0);
  const auto limit = Clock::now() + std::chrono::seconds(60);
  while (!fs::exists(marker) && Clock::now() < limit && waitpid(child.pid, nullptr, WNOHANG) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(marker)) << "the work did not start";
  ASSERT_NO_FATAL_FAILURE(EndWithSignal(child, SIGTERM));

  const std::vector<std::string> files = BackupFiles();
  ASSERT_FALSE(files.empty()) << "no backup";
  EXPECT_EQ(TracksInBackup(files.back()), kProjectTracks + 5 + 1) << "the newest backup holds every track";
  EXPECT_TRUE(pl3test::ChildProcessesLeft().empty()) << "a process the program started outlived it";

  StartAgainAndRecover();
  EXPECT_TRUE(gRecovery.asked);
  EXPECT_NE(gRecovery.title.find("(Recovered)"), std::string::npos) << gRecovery.title;
  EXPECT_EQ(gRecovery.tracks, kProjectTracks + 5 + 1);
}

// Reads the child's output until the line beginning with `start`; its
// rest, or "" when it does not come.
std::string WaitLine(const Child& child, const std::string& start) {
  std::string seen;
  const auto limit = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < limit) {
    pollfd wait{child.output, POLLIN, 0};
    if (poll(&wait, 1, 500) != 1) continue;
    char buffer[256];
    const ssize_t n = read(child.output, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(n));
    const std::size_t at = seen.find(start);
    const std::size_t end = at == std::string::npos ? at : seen.find('\n', at);
    if (end != std::string::npos) return seen.substr(at + start.size(), end - at - start.size());
  }
  return "";
}

// A backup that cannot be written just before a script runs (its folder
// unwritable, the disk full) leaves nothing taking the work for safe while
// the script holds the program; one that was written does.
TEST_F(SessionEnd, ABackupThatCannotBeWrittenBeforeAScriptIsNotTakenForSafe) {
  const std::string script = dir + "/runs.lua";
  pl3test::WriteFileBytes(script, "while true do end");
  const struct {
    const char* fault;
    const char* backedUp;
  } cases[] = {{nullptr, "1"}, {"folder", "0"}, {"disk", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault ? c.fault : "no fault");
    if (c.fault) setenv("PL3_TEST_BACKUP_FAULT", c.fault, 1);
    Child child = ReadyChild(5, {script});
    unsetenv("PL3_TEST_BACKUP_FAULT");
    ASSERT_GT(child.pid, 0);
    EXPECT_EQ(WaitLine(child, "backed up: "), c.backedUp);
    kill(child.pid, SIGTERM);
    WaitEnd(child, nullptr);
    // The backup written before the last change is all a failed one leaves.
    const std::vector<std::string> files = BackupFiles();
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(TracksInBackup(files.back()), kProjectTracks + 5 + (c.fault ? 0 : 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionEndWhileHeld, testing::ValuesIn(kHeldCases),
                         [](const testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// ---- Every kind of document a user changes ---------------------------------------------

// The library items as a user makes them: each kind's New, then Save As into
// the library under the kind's item name.
void SaveNewLibraryItems(HWND frame, const std::string& library) {
  static std::string typed;
  SaveShowInitialiseWindowValue(0);
  for (const sessionkinds::Kind& kind : sessionkinds::kKinds) {
    if (!kind.file || !kind.newCommand) continue;
    pl3::SetDialogHook(kPackageInfoDialogId, [](HWND dialog) {
      pl3::TypeDialogText(dialog, kPackageInfoName, "DIL");
      pl3::TypeDialogText(dialog, kPackageInfoDesignator, "U");
      pl3::TypeDialogText(dialog, kPackageInfoPins, "3");
      pl3::ClickDialogButton(dialog, IDOK);
    });
    SendMessageA(frame, WM_COMMAND, kind.newCommand, 0);
    typed = std::string(kind.item).substr(1, std::string(kind.item).find('?') - 1);
    pl3::PushPathAnswer(library);
    pl3::SetDialogHook("EnterTextDlg", [](HWND dialog) {
      pl3::TypeDialogText(dialog, 72, typed.c_str());
      pl3::ClickDialogButton(dialog, IDOK);
    });
    SendMessageA(frame, WM_COMMAND, 334, 0);  // Save As
    pl3::ClearDialogHooks();
  }
}

// What a document holds, read from its item data stream; empty when it
// cannot be read.
std::string ContentsOfStream(const ByteBuffer& stream) {
  Tower* parent = NewTower(0);
  LastLevel(parent).typeCode = 800;
  InsertAtLastLevel(parent, 0);
  Tower* document = ParseRecordStream(stream.data(), stream.size(), parent, nullptr);
  const std::string contents = document ? sessionkinds::Contents(document) : "";
  if (document) DeleteEntity(document);
  ReleaseTower(&document);
  DeleteEntity(parent);
  ReleaseTower(&parent);
  return contents;
}

// Contents (one "parent/type size" line a record) without the lines of
// bounding box records.
std::string WithoutBoxes(const std::string& contents) {
  const std::string box = "/" + std::to_string(Type_BoundingBox) + " ";
  std::string kept;
  std::size_t start = 0;
  while (start < contents.size()) {
    std::size_t end = contents.find('\n', start);
    end = end == std::string::npos ? contents.size() : end + 1;
    const std::string line = contents.substr(start, end - start);
    if (line.find(box) == std::string::npos) kept += line;
    start = end;
  }
  return kept;
}

// What a document of a saved item holds, read from its file; empty when it
// cannot be read.
std::string ContentsOfSavedItem(const std::string& file, const std::string& item) {
  const std::string image = pl3test::ReadFileBytes(file);
  NetfsVolume v = NetfsVolumeFromMemory(reinterpret_cast<const std::uint8_t*>(image.data()), image.size());
  ByteBuffer content;
  if (!NetfsOpenVolume(v, nullptr) || NetfsReadFileContent(v, item + "\\data", content, nullptr) != NetfsResult::Ok)
    return "";
  return ContentsOfStream(content);
}

// A recovered document as the next start shows it, and whether Save wrote it
// into its item.
struct RecoveredDocument {
  std::string title;
  std::string contents;
  int saved = -1;
};
std::map<std::uint16_t, RecoveredDocument> gRecoveredKinds;
std::vector<std::string> gShown;

int SaveWindow(HWND window, std::uint16_t type) {
  if (type == kItemPcb) return SavePCBWindow(window);
  if (type == kItemSchematic) return SaveSchematicWindow(window);
  return SaveLibraryWindowIfChanged(window);
}

// Every recovered window looked at, each saved item saved; the new shape
// closed unsaved (No), and the end.
void LookAtEveryRecoveredKind(HWND frame, UINT, UINT_PTR id, DWORD) {
  KillTimer(frame, id);
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) gShown.push_back(r.text);
  std::vector<HWND> windows;
  for (HWND c = GetWindow(MDIClientWindow, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) windows.push_back(c);
  for (HWND window : windows) {
    Tower* document = BackedUpDocument(GetDocumentWindowDesign(window));
    if (!document) continue;
    const std::uint16_t type = TowerEntity(document)->typeCode;
    RecoveredDocument& seen = gRecoveredKinds[type];
    char title[512] = {};
    GetWindowTextA(window, title, sizeof title);
    seen.title = title;
    seen.contents = sessionkinds::Contents(document);
    ReleaseTower(&document);
    const sessionkinds::Kind* kind = sessionkinds::KindOfType(type);
    if (kind && kind->file) seen.saved = SaveWindow(window, type);
  }
  pl3::PushButtonAnswer(IDNO);
  PostMessageA(frame, WM_CLOSE, 0, 0);
}

// A folder with a board, a schematic and a library of every library item
// kind, each saved, as the documents of every kind open from; the
// configuration a start looks for written, and no backups left. Empty when
// it could not be made.
std::string MakeFolderOfEveryKind(const char* name) {
  const std::string dir = pl3test::MakeTempDir(name);
  if (!pl3test::GenerateProject(PL3_PROJECTGEN, "write", dir + "/Board.p3p", "Main") ||
      !pl3test::GenerateProject(PL3_PROJECTGEN, "packagesymbol", dir + "/Sheet.p3p", "Sheet"))
    return "";
  // A first start (which writes the configuration a start looks for) makes
  // the library.
  static std::string library;
  library = dir + "/Library.p3l";
  if (!pl3test::RunProgramWith([](HWND frame) { SaveNewLibraryItems(frame, library); }, 0)) return "";
  fs::remove_all(BackupsRoot());
  return pl3test::ReadFileBytes(library).empty() ? "" : dir;
}

// A board, a schematic and the items of a library, each saved, and a shape
// never saved: each is changed, a session's end (SIGTERM, or SIGHUP as a lost
// terminal sends it) ends the program, and the next start offers each back.
// Each comes back as it was changed, every page of the schematic, nothing of
// the paste still in hand; each saved one is tied to its item again, so that
// Save writes it there.
class SessionEndKinds : public testing::TestWithParam<int> {};

TEST_P(SessionEndKinds, EveryKindOfDocumentComesBackAsItWasChanged) {
  const std::string dir = MakeFolderOfEveryKind("session_kinds");
  ASSERT_FALSE(dir.empty()) << "the documents were not made";
  std::map<std::string, std::string> saved;
  for (const sessionkinds::Kind& kind : sessionkinds::kKinds)
    if (kind.file) saved[kind.file] = pl3test::ReadFileBytes(dir + "/" + kind.file);

  Child child = StartChild({"kinds", dir});
  ASSERT_GT(child.pid, 0);
  ASSERT_TRUE(WaitReady(child));
  ASSERT_NO_FATAL_FAILURE(EndWithSignal(child, GetParam()));
  for (const auto& [file, bytes] : saved)
    EXPECT_EQ(pl3test::ReadFileBytes(dir + "/" + file), bytes) << file << " is as the user saved it";

  // The next start: Yes to every question.
  pl3::ResetGlobalStateForTests();
  gRecoveredKinds.clear();
  gShown.clear();
  for (std::size_t i = 0; i < std::size(sessionkinds::kKinds); ++i) pl3::PushButtonAnswer(IDYES);
  FrameReadyHook = [](HWND frame) { SetTimer(frame, 77, 10, &LookAtEveryRecoveredKind); };
  char line[] = "";
  EXPECT_EQ(WinMain(nullptr, nullptr, line, SW_SHOW), 0);
  FrameReadyHook = nullptr;
  std::size_t questions = 0;
  for (const std::string& text : gShown) {
    questions += text.rfind("Recover the unsaved changes of ", 0) == 0;
    EXPECT_EQ(text.find('\\'), std::string::npos) << text;
  }
  EXPECT_EQ(questions, std::size(sessionkinds::kKinds)) << "one question a document";

  for (const sessionkinds::Kind& kind : sessionkinds::kKinds) {
    SCOPED_TRACE(kind.name);
    const auto found = gRecoveredKinds.find(kind.type);
    if (found == gRecoveredKinds.end()) {
      ADD_FAILURE() << "not recovered";
      continue;
    }
    const RecoveredDocument& seen = found->second;
    const std::string changed = pl3test::ReadFileBytes(sessionkinds::ContentsFile(dir, kind));
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(seen.contents, changed) << "recovered as it was changed";
    EXPECT_NE(seen.title.find("(Recovered)"), std::string::npos) << seen.title;
    if (!kind.file) continue;
    EXPECT_EQ(seen.saved, 1) << "saved into its item, unasked";
    // A save gives a pad stack the box of its shapes (its bounding box
    // record), which the window's copy had not needed: the rest is the change.
    const std::string saved = ContentsOfSavedItem(dir + "/" + kind.file, kind.item);
    EXPECT_EQ(WithoutBoxes(saved), WithoutBoxes(changed)) << "the saved item holds the change";
    if (kind.type == kItemPadStack) {
      EXPECT_NE(saved.find("/" + std::to_string(Type_BoundingBox) + " "), std::string::npos)
          << "the saved pad stack has no box: " << saved;
    }
  }
  EXPECT_TRUE(BackupFiles().empty()) << "each saved one took its backup, the shape closed unsaved took its own";
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionEndKinds, testing::Values(SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "Sigterm" : "Sighup");
                         });

// What the auto-backup timer wrote of each kind while the program ran: the
// contents of each backup by its document's type, the changed contents of
// each window, and the backups written before the interval had passed.
struct TimerBackups {
  std::string folder;
  std::map<std::uint16_t, std::string> changed;
  std::map<std::uint16_t, std::string> backedUp;
  std::size_t early = 0;
};
TimerBackups gTimer;

// Every kind opened and changed, then the message clock moved on to just
// before the interval and past it: the timer, no command, writes the backups.
void ChangeEveryKindAndLetTheTimerRun(HWND frame, UINT, UINT_PTR id, DWORD) {
  KillTimer(frame, id);
  SaveShowInitialiseWindowValue(0);
  for (const sessionkinds::Kind& kind : sessionkinds::kKinds) {
    HWND window = sessionkinds::OpenKind(frame, gTimer.folder, kind);
    if (!window) continue;
    sessionkinds::DrawLine(kind, 1);
    gTimer.changed[kind.type] = sessionkinds::ContentsOf(window);
  }
  const std::uint32_t interval = std::max(1u, GetAutoBackup().interval) * 60000u;
  pl3::AdvanceTestClock(interval - 1);
  pl3::PumpMessages();
  gTimer.early = BackupFiles().size();
  pl3::AdvanceTestClock(1);
  pl3::PumpMessages();
  for (const std::string& file : BackupFiles()) {
    BackupFile backup;
    std::string error;
    if (ReadBackupFile(pl3::ProgramPath(file), backup, &error))
      gTimer.backedUp[backup.origin.itemType] = ContentsOfStream(backup.stream);
  }
  for (std::size_t i = 0; i < std::size(sessionkinds::kKinds); ++i) pl3::PushButtonAnswer(IDNO);
  PostMessageA(frame, WM_CLOSE, 0, 0);
}

// With no signal and no command, the timer writes a backup of every changed
// document of every kind once the auto-backup interval has passed.
TEST(SessionEndKindsTimer, TheTimerBacksUpEveryKindOfDocument) {
  gTimer = TimerBackups{};
  gTimer.folder = MakeFolderOfEveryKind("session_timer");
  ASSERT_FALSE(gTimer.folder.empty()) << "the documents were not made";
  pl3::ResetGlobalStateForTests();
  FrameReadyHook = [](HWND frame) { SetTimer(frame, 77, 10, &ChangeEveryKindAndLetTheTimerRun); };
  char line[] = "";
  EXPECT_EQ(WinMain(nullptr, nullptr, line, SW_SHOW), 0);
  FrameReadyHook = nullptr;
  EXPECT_EQ(gTimer.early, 0u) << "nothing is written before the interval";
  for (const sessionkinds::Kind& kind : sessionkinds::kKinds) {
    SCOPED_TRACE(kind.name);
    ASSERT_TRUE(gTimer.changed.count(kind.type)) << "not opened";
    const auto found = gTimer.backedUp.find(kind.type);
    ASSERT_NE(found, gTimer.backedUp.end()) << "no backup";
    EXPECT_EQ(found->second, gTimer.changed[kind.type]);
  }
}

}  // namespace

// The question that offers a backup tells its document apart from the
// others: a saved one by its file and item, a new one by its kind and its
// window's number, or, in a backup of an earlier version without that
// number, its order among the documents of the run.
TEST(RecoveryQuestion, EachNewDocumentIsNamedByItsWindowOrItsOrder) {
  auto origin = [](const char* container, const char* item, const char* title, std::uint8_t window) {
    BackupOrigin o{};
    std::snprintf(o.containerPath, sizeof o.containerPath, "%s", container);
    std::snprintf(o.itemPath, sizeof o.itemPath, "%s", item);
    std::snprintf(o.title, sizeof o.title, "%s", title);
    o.itemType = kItemPcbSymbol;
    o.windowNumber = window;
    return o;
  };
  const struct {
    BackupOrigin origin;
    std::size_t order, count;
    const char* asked;
  } cases[] = {
      {origin("", "", "New Symbol Definition", 3), 1, 7, "Recover the unsaved changes of New Symbol Definition (window 3)?"},
      {origin("", "", "New Symbol Definition", 12), 7, 7,
       "Recover the unsaved changes of New Symbol Definition (window 12)?"},
      {origin("", "", "New Symbol Definition", 0), 2, 7,
       "Recover the unsaved changes of New Symbol Definition (document 2 of 7)?"},
      {origin("", "", "New Symbol Definition", 0), 1, 1, "Recover the unsaved changes of New Symbol Definition?"},
      {origin("C:\\home\\ann\\Lib.p3l", "\\RES?pcbsymbol", "RES", 4), 1, 2,
       "Recover the unsaved changes of /home/ann/Lib.p3l/RES?"},
  };
  for (const auto& c : cases) EXPECT_EQ(RecoveryQuestion(c.origin, c.order, c.count), c.asked);
}

// The number a new document's recovery question gives it is the one the
// Window menu gave it: of three new boards, the one the menu's third line
// brings forward is changed, and its backup's question names "window 3".
TEST(RecoveryQuestion, ANewDocumentIsNamedByItsNumberInTheWindowMenu) {
  static std::vector<std::string> asked;
  static std::string chosen;
  asked.clear();
  chosen = "no board chosen";
  ASSERT_TRUE(pl3test::StartOnce());
  fs::remove_all(BackupsRoot());
  pl3::ResetGlobalStateForTests();
  // Once the loop runs (the run's backups have started by then).
  FrameReadyHook = [](HWND frame) {
    SetTimer(frame, 77, 10, [](HWND frame, UINT, UINT_PTR id, DWORD) {
      KillTimer(frame, id);
      pl3::SetDialogHook(kNewPcbDialogId, [](HWND dialog) {
        pl3::TypeDialogText(dialog, kNewPcbLayersId, "2");
        pl3::ClickDialogButton(dialog, IDOK);
      });
      for (int i = 0; i < 3; ++i) SendMessageA(frame, WM_COMMAND, 284, 0);
      // The Window menu's third line, chosen: the window it brings forward.
      BuildWindowMenuList();
      UINT third = 0;
      for (int i = 0; i < GetMenuItemCount(WindowMenu); ++i) {
        char text[300] = {};
        GetMenuStringA(WindowMenu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        if (std::string(text).rfind("&3 ", 0) == 0) third = GetMenuItemID(WindowMenu, i);
      }
      HWND active = nullptr;
      if (third) {
        SendMessageA(frame, WM_COMMAND, third, 0);
        active = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0));
      }
      if (active && ActiveWindowData && ActiveWindowData->design) {
        char title[256] = {};
        GetWindowTextA(active, title, sizeof title);
        chosen = title;
        sessionkinds::DrawLine(sessionkinds::kKinds[0], 1);
        BackupChangedDocuments(nullptr);
        for (const std::string& file : BackupFiles()) {
          BackupFile backup;
          std::string error;
          if (ReadBackupFile(pl3::ProgramPath(file), backup, &error))
            asked.push_back(RecoveryQuestion(backup.origin, 1, 1));
        }
      }
      fs::remove_all(BackupsRoot());
      pl3::ClearDialogHooks();
      for (int i = 0; i < 3; ++i) pl3::PushButtonAnswer(IDNO);
      PostMessageA(frame, WM_CLOSE, 0, 0);
    });
  };
  char line[] = "";
  EXPECT_EQ(WinMain(nullptr, nullptr, line, SW_SHOW), 0);
  FrameReadyHook = nullptr;
  ASSERT_EQ(asked.size(), 1u) << "one board was changed";
  const std::string end = " (window 3)?";
  EXPECT_TRUE(asked[0].size() > end.size() && asked[0].compare(asked[0].size() - end.size(), end.size(), end) == 0)
      << asked[0] << ", asked of the board titled " << chosen;
}
