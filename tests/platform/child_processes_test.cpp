// The processes the program started end with it: its descendants in its own
// session, and the members of the command groups it noted, even once their
// shell is gone; a process in a session of its own (the desktop's opener)
// is left alone. The tests start real processes, so they use the host's
// process calls directly.
#include "platform/child_processes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/test_paths.h"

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

// The id a shell wrote into the file, waiting ten seconds at most for it.
pid_t IdWrittenTo(const std::string& file) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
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

TEST_F(ChildProcesses, EveryDescendantInTheSessionEndsAndAProcessInASessionOfItsOwnStays) {
  // This process takes in what the shell leaves, so that an orphaned
  // grandchild would still show here.
  const pl3test::TakeInOrphans takeIn;
  const pid_t shell = Started(StartShell("sleep 100 & echo $! > '" + dir_ + "/grandchild'; wait", 0));
  const pid_t away = Started(StartShell("exec sleep 100", POSIX_SPAWN_SETSID));
  ASSERT_GT(shell, 0);
  ASSERT_GT(away, 0);
  const pid_t grandchild = Started(IdWrittenTo(dir_ + "/grandchild"));
  ASSERT_GT(grandchild, 0);

  EXPECT_EQ(pl3::EndChildProcesses(), 2) << "the shell and its sleep";
  int status = 0;
  ASSERT_EQ(waitpid(shell, &status, 0), shell);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_TRUE(pl3test::ProcessEnds(grandchild));
  EXPECT_TRUE(pl3test::ProcessRuns(away)) << "a process in a session of its own is not the program's to end";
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
