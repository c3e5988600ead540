// The processes the program started end with it: its descendants in any
// session, those that left their shell behind too, and the members of the
// command groups it noted, even once their shell is gone; a process in a
// desktop opener's session is left alone. The tests start real processes, so they use the host's
// process calls directly.
#include "platform/child_processes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait_limits.h"

extern char** environ;

namespace {

// Starts "sh -c script" with the spawn flags (a group or a session of its
// own); its id, or -1.
pid_t StartShell(const std::string& script, short flags) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, flags);
  posix_spawnattr_setpgroup(&attributes, 0);
  std::string text = script;
  char shell[] = "/bin/sh";
  char dashC[] = "-c";
  char* argv[] = {shell, dashC, text.data(), nullptr};
  pid_t child = -1;
  if (posix_spawn(&child, shell, nullptr, &attributes, argv, environ) != 0) child = -1;
  posix_spawnattr_destroy(&attributes);
  return child;
}

// The id a shell wrote into the file, waiting ten seconds (on an idle
// machine) at most for it.
pid_t IdWrittenTo(const std::string& file) {
  const auto limit = pl3test::WaitDeadline(std::chrono::seconds(10));
  for (;;) {
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!text.empty() && text.back() == '\n') return std::stoi(text);
    if (std::chrono::steady_clock::now() > limit) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

class ChildProcesses : public testing::Test {
 protected:
  void SetUp() override { dir_ = pl3test::MakeTempDir("children"); }
  void TearDown() override {
    for (pid_t pid : started_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, WNOHANG);
    }
  }
  pid_t Started(pid_t pid) {
    started_.push_back(pid);
    return pid;
  }
  std::string dir_;
  std::vector<pid_t> started_;
};

TEST_F(ChildProcesses, EveryDescendantEndsAndWhatADesktopOpenerStartedStays) {
  // This process takes in what the shell leaves, so that an orphaned
  // grandchild would still show here.
  const pl3test::TakeInOrphans takeIn;
  const pid_t shell = Started(StartShell("sleep 100 & echo $! > '" + dir_ + "/grandchild'; wait", 0));
  const pid_t away = Started(StartShell("exec sleep 100", POSIX_SPAWN_SETSID));
  ASSERT_GT(shell, 0);
  ASSERT_GT(away, 0);
  const pid_t grandchild = Started(IdWrittenTo(dir_ + "/grandchild"));
  ASSERT_GT(grandchild, 0);
  pl3::NoteDesktopSession(away);

  EXPECT_EQ(pl3::EndChildProcesses(), 2) << "the shell and its sleep";
  int status = 0;
  ASSERT_EQ(waitpid(shell, &status, 0), shell);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_TRUE(pl3test::ProcessEnds(grandchild));
  EXPECT_TRUE(pl3test::ProcessRuns(away)) << "a desktop opener's session is not the program's to end";
}

// A command that puts a job into a session of its own and ends: the job's
// parent is gone and it is in no group or session of the program's, yet the
// program took it in, so it ends with the program's children all the same;
// one that ended by itself is reaped.
TEST_F(ChildProcesses, AJobThatLeftTheSessionAndItsShellStillEnds) {
  pl3::TakeInOrphanedDescendants();
  const std::string keep = "setsid sh -c 'echo $$ > \"" + dir_ + "/%s\"; exec sleep %s' &";
  char job[512], brief[512];
  std::snprintf(job, sizeof job, keep.c_str(), "job", "100");
  std::snprintf(brief, sizeof brief, keep.c_str(), "brief", "0");
  const pid_t shell = StartShell(std::string(job) + " " + brief, POSIX_SPAWN_SETPGROUP);
  ASSERT_GT(shell, 0);
  ASSERT_EQ(waitpid(shell, nullptr, 0), shell);
  const pid_t away = Started(IdWrittenTo(dir_ + "/job"));
  const pid_t ended = IdWrittenTo(dir_ + "/brief");
  ASSERT_GT(away, 0);
  ASSERT_GT(ended, 0);
  EXPECT_NE(getsid(away), getsid(0)) << "the job left the program's session";
  ASSERT_TRUE(pl3test::ProcessEnds(ended));
  pl3::NoteCommandGroup(shell);
  EXPECT_NE(kill(ended, 0), 0) << "the job that ended by itself was reaped";
  EXPECT_EQ(pl3::EndChildProcesses(), 1);
  EXPECT_TRUE(pl3test::ProcessEnds(away));
  EXPECT_TRUE(pl3test::ChildProcessesLeft().empty());
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST_F(ChildProcesses, AJobOfANotedCommandGroupEndsThoughItsShellIsGone) {
  const pid_t shell = StartShell("sleep 100 & echo $! > '" + dir_ + "/job'", POSIX_SPAWN_SETPGROUP);
  ASSERT_GT(shell, 0);
  ASSERT_EQ(waitpid(shell, nullptr, 0), shell);
  const pid_t job = Started(IdWrittenTo(dir_ + "/job"));
  ASSERT_GT(job, 0);
  // Its shell gone, the job is nobody's descendant here: only the note makes
  // it the program's.
  EXPECT_EQ(pl3::EndChildProcesses(), 0);
  EXPECT_TRUE(pl3test::ProcessRuns(job));
  pl3::NoteCommandGroup(shell);
  EXPECT_EQ(pl3::EndChildProcesses(), 1);
  EXPECT_TRUE(pl3test::ProcessEnds(job));
}

}  // namespace
