#include "platform/shell_execute.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "platform/user_constants.h"
#include "tests/support/child_process.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait_limits.h"

namespace {

namespace fs = std::filesystem;

class ShellExecuteTest : public testing::Test {
 protected:
  void SetUp() override {
    host_ = pl3test::MakeTempDir("shell");
    dir_ = pl3::ProgramPath(host_);
    fs::create_directories(host_ + "/Sheets/Sub");
    pl3test::WriteFileBytes(host_ + "/Sheets/Sub/LM317.pdf", "%PDF");
  }
  std::string host_, dir_;
};

TEST_F(ShellExecuteTest, ResultsAndRecordsPerTarget) {
  struct Case {
    const char* verb;
    std::string file;
    const char* directory;
    INT result;
    std::string handed;
  };
  const std::string sheets = dir_ + "\\Sheets";
  const Case cases[] = {
      // Found without regard to case; the host path is what the opener gets.
      {"open", sheets + "\\sub\\lm317.PDF", nullptr, kShellExecuteDone, host_ + "/Sheets/Sub/LM317.pdf"},
      {nullptr, sheets + "\\Sub\\LM317.pdf", nullptr, kShellExecuteDone, host_ + "/Sheets/Sub/LM317.pdf"},
      // A relative file is taken from the folder given.
      {"open", "Sub\\LM317.pdf", sheets.c_str(), kShellExecuteDone, host_ + "/Sheets/Sub/LM317.pdf"},
      // An absolute file ignores the folder.
      {"open", sheets + "\\Sub\\LM317.pdf", "C:\\nowhere", kShellExecuteDone, host_ + "/Sheets/Sub/LM317.pdf"},
      {"open", "https://example.org/a b?x=1", nullptr, kShellExecuteDone, "https://example.org/a b?x=1"},
      {"open", "mailto:ann@example.org", nullptr, kShellExecuteDone, "mailto:ann@example.org"},
      {"print", sheets + "\\Sub\\LM317.pdf", nullptr, SE_ERR_NOASSOC, ""},
      {"open", sheets + "\\Sub\\Missing.pdf", nullptr, SE_ERR_FNF, ""},
      {"open", sheets + "\\Gone\\LM317.pdf", nullptr, SE_ERR_PNF, ""},
      {"open", "", nullptr, SE_ERR_FNF, ""},
  };
  for (const Case& c : cases) {
    pl3::ClearResponderRecords();
    HWND owner = reinterpret_cast<HWND>(0x50);
    const INT result =
        pl3::ShellExecuteResult(ShellExecute(owner, c.verb, c.file.c_str(), "-x", c.directory, SW_SHOW));
    EXPECT_EQ(result, c.result) << c.file;
    ASSERT_EQ(pl3::ResponderRecords().size(), 1u) << c.file;
    const pl3::ResponderRecord& r = pl3::ResponderRecords()[0];
    EXPECT_EQ(r.kind, pl3::ResponderKind::ShellOpen);
    EXPECT_EQ(r.owner, owner);
    EXPECT_EQ(r.text, c.file);
    EXPECT_EQ(r.caption, c.verb ? c.verb : "");
    EXPECT_EQ(r.flags, static_cast<UINT>(SW_SHOW));
    EXPECT_EQ(r.initial, std::string(c.directory ? c.directory : "") + "|-x");
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.answer, c.handed) << c.file;
  }
}

// A stand-in opener on PATH writes its arguments, one a line, to a file.
class FakeOpener : public ShellExecuteTest {
 protected:
  void SetUp() override {
    ShellExecuteTest::SetUp();
    const std::string bin = host_ + "/bin";
    fs::create_directories(bin);
    log_ = host_ + "/opened.txt";
    pl3test::WriteFileBytes(bin + "/xdg-open",
                            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log_ + ".part'; done\nmv '" +
                                log_ + ".part' '" + log_ + "'\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    setenv("PATH", (bin + ":" + savedPath_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", savedPath_.c_str(), 1); }
  // What the opener was given, waiting up to five seconds (on an idle
  // machine) for it.
  std::string Opened() const {
    const auto limit = pl3test::WaitDeadline(std::chrono::seconds(5));
    while (!fs::exists(log_) && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(log_) ? pl3test::ReadFileBytes(log_) : std::string();
  }
  std::string log_, savedPath_;
};

TEST_F(FakeOpener, HeadlessRecordsAndStartsNothing) {
  ASSERT_FALSE(pl3::HasRealDisplay());
  EXPECT_EQ(pl3::ShellExecuteResult(
                ShellExecute(nullptr, "open", (dir_ + "\\Sheets\\Sub\\LM317.pdf").c_str(), nullptr, nullptr, SW_SHOW)),
            kShellExecuteDone);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(log_));
}

TEST_F(FakeOpener, TheTargetIsOneArgumentThatNoShellReads) {
  // Spaces, quotes and a command substitution reach the opener as written.
  const std::string target = host_ + "/a b \"c\" $(touch " + host_ + "/ran) ;x";
  ASSERT_TRUE(pl3::OpenWithDesktop(target));
  EXPECT_EQ(Opened(), target + "\n");
  EXPECT_FALSE(fs::exists(host_ + "/ran"));
}

// What the opener opens is the user's and outlives the program, so the
// opener runs in a session of its own: not one of the program's children
// that end with it.
TEST_F(FakeOpener, TheOpenerRunsInASessionOfItsOwn) {
  pl3test::WriteFileBytes(host_ + "/bin/xdg-open", "#!/bin/sh\nread -r line < /proc/$$/stat\nset -- $line\necho $6 > '" +
                                                       log_ + ".part'\nmv '" + log_ + ".part' '" + log_ + "'\n");
  ASSERT_TRUE(pl3::OpenWithDesktop(host_ + "/Sheets/Sub/LM317.pdf"));
  const std::string session = Opened();
  ASSERT_FALSE(session.empty());
  EXPECT_NE(std::stoi(session), getsid(0));
}

TEST_F(FakeOpener, AMissingOpenerIsReported) {
  setenv("PATH", (host_ + "/empty").c_str(), 1);
  EXPECT_FALSE(pl3::OpenWithDesktop(host_ + "/Sheets/Sub/LM317.pdf"));
}

// A command ends by itself (its status as system() gives it), past its time,
// or when the caller, asked every few milliseconds while it waits, says no;
// a command cut short is killed with what it started.
bool gAnswer = true;
int gAsked = 0;
bool AskedAndAnswered() {
  ++gAsked;
  return gAnswer;
}

TEST(RunShellCommandWithin, ACommandEndsByItselfPastItsTimeOrWhenTheCallerSaysNo) {
  const struct {
    const char* command;
    std::uint32_t limitMs;
    bool answer;
    pl3::CommandEnd end;
    int exitCode;  // -1: killed
  } cases[] = {
      {"exit 3", 60000, true, pl3::CommandEnd::Finished, 3},
      {"sleep 30", 100, true, pl3::CommandEnd::TimedOut, -1},
      {"sleep 30", 60000, false, pl3::CommandEnd::Stopped, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    gAnswer = c.answer;
    gAsked = 0;
    pl3::CommandEnd end = pl3::CommandEnd::Finished;
    const auto started = std::chrono::steady_clock::now();
    const int status = pl3::RunShellCommandWithin(c.command, c.limitMs, &end, &AskedAndAnswered);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_EQ(end, c.end);
    if (c.exitCode >= 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitCode) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
    if (c.end == pl3::CommandEnd::Stopped) {
      EXPECT_EQ(gAsked, 1);
    }
  }
}

// Cut short, past its time or when the caller says no, a command ends with
// its whole process group: the jobs its shell left in the background and
// what those started in turn, not the shell alone. (This process takes in
// what the shell leaves, so that a sleep outliving it shows.)
std::string gPidsFile;
bool UntilThePidsAreWritten() { return !fs::exists(gPidsFile); }
bool KeepWaiting() { return true; }

TEST(RunShellCommandWithin, ACommandCutShortEndsWithEverythingItStarted) {
  const pl3test::TakeInOrphans takeIn;
  gPidsFile = pl3test::MakeTempDir("command_group") + "/pids";
  // The shell's own pid, a background sleep, and a background shell whose
  // sleep is the command's grandchild; then the shell waits for them.
  const std::string command = "echo $$ > " + gPidsFile + ".part; sleep 300 & echo $! >> " + gPidsFile +
                              ".part; sh -c 'sleep 301; :' & echo $! >> " + gPidsFile + ".part; mv " + gPidsFile +
                              ".part " + gPidsFile + "; wait";
  const struct {
    const char* name;
    std::uint32_t limitMs;
    bool (*keepWaiting)();
    pl3::CommandEnd end;
  } cases[] = {
      {"past its time", 3000, &KeepWaiting, pl3::CommandEnd::TimedOut},
      {"stopped", 60000, &UntilThePidsAreWritten, pl3::CommandEnd::Stopped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(gPidsFile);
    pl3::CommandEnd end = pl3::CommandEnd::Finished;
    const auto started = std::chrono::steady_clock::now();
    const int status = pl3::RunShellCommandWithin(command.c_str(), c.limitMs, &end, c.keepWaiting);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_EQ(end, c.end);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const std::vector<pid_t> left = pl3test::ChildProcessesLeft();
    for (pid_t pid : left) kill(pid, SIGKILL);
    EXPECT_TRUE(left.empty()) << left.size() << " processes of the command outlived it";
    std::ifstream in(gPidsFile);
    std::vector<pid_t> jobs;
    for (pid_t pid; in >> pid;) jobs.push_back(pid);
    ASSERT_EQ(jobs.size(), 3u) << "the command had not started its jobs";
    for (pid_t pid : jobs) EXPECT_FALSE(pl3test::ProcessRuns(pid)) << pid;
  }
}

}  // namespace
