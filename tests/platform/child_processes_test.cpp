// The processes the program started end with it: its descendants in any
// session, those that left their shell behind too, and the jobs of its
// commands once their shell is gone; a process in a desktop opener's
// session is left alone, and so is every process the program did not start,
// whatever group it is in. The tests start real processes, so they use the
// host's process calls directly.
#include "platform/child_processes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "platform/shell_execute.h"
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

// The parent of a process, as /proc/<pid>/stat gives it; -1 when it is gone.
pid_t ParentOf(pid_t pid) {
  // A process that ends while its stat is read makes the read fail (the
  // library throws for it): it is gone.
  std::string stat;
  try {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    stat.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return -1;
  }
  const std::size_t nameEnd = stat.rfind(')');
  char state = 0;
  int parent = -1;
  if (nameEnd == std::string::npos || std::sscanf(stat.c_str() + nameEnd + 1, " %c %d", &state, &parent) != 2)
    return -1;
  return parent;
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

// A command started as the program starts its commands (a group of its
// own, noted) leaves a job in the background, and its shell ends: the
// program took the job in as the shell went, so it is still the program's
// and ends with it.
TEST_F(ChildProcesses, AJobOfACommandEndsThoughItsShellIsGone) {
  pl3::CommandEnd end = pl3::CommandEnd::Stopped;
  const std::string command = "sleep 100 & echo $! > '" + dir_ + "/job'";
  ASSERT_EQ(pl3::RunShellCommandWithin(command.c_str(), 10000, &end), 0);
  ASSERT_EQ(end, pl3::CommandEnd::Finished);
  const pid_t job = Started(IdWrittenTo(dir_ + "/job"));
  ASSERT_GT(job, 0);
  EXPECT_EQ(ParentOf(job), getpid()) << "the job was not taken in as its shell ended";
  EXPECT_EQ(pl3::EndChildProcesses(), 1);
  EXPECT_TRUE(pl3test::ProcessEnds(job));
  EXPECT_TRUE(pl3test::ChildProcessesLeft().empty());
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// A command started by another thread of the program, which is still alive:
// the kernel lists the child under that thread alone, not under the
// program's first thread, and it ends with the program's children all the
// same.
TEST_F(ChildProcesses, AChildOfAnotherThreadEnds) {
  std::mutex lock;
  std::condition_variable changed;
  pid_t child = 0;
  bool ended = false;
  std::thread starter([&] {
    const pid_t started = StartShell("exec sleep 100", 0);
    std::unique_lock<std::mutex> held(lock);
    child = started;
    changed.notify_all();
    // Alive until the children were ended: a thread that ends hands its
    // children over to another thread of the program.
    changed.wait(held, [&] { return ended; });
  });
  {
    std::unique_lock<std::mutex> held(lock);
    changed.wait(held, [&] { return child != 0; });
  }
  if (child > 0) Started(child);
  const int count = child > 0 ? pl3::EndChildProcesses() : -1;
  {
    const std::lock_guard<std::mutex> held(lock);
    ended = true;
  }
  changed.notify_all();
  starter.join();
  ASSERT_GT(child, 0);
  EXPECT_EQ(count, 1);
  ASSERT_TRUE(pl3test::ProcessEnds(child)) << "the other thread's child still runs";
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

// A process of the program's session that the program did not start (its
// starter ended while the program took in no orphans) stays, though its
// group's number is one the program noted: a command's group number names
// other processes once the command's own are gone.
TEST_F(ChildProcesses, AProcessTheProgramDidNotStartStaysWhateverItsGroup) {
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  int ids[2];
  ASSERT_EQ(pipe(ids), 0);
  const pid_t between = fork();
  if (between == 0) {
    const pid_t stranger = fork();
    if (stranger == 0) {
      setpgid(0, 0);
      for (;;) pause();
    }
    setpgid(stranger, stranger);
    _exit(write(ids[1], &stranger, sizeof stranger) == sizeof stranger ? 0 : 1);
  }
  close(ids[1]);
  pid_t stranger = -1;
  ASSERT_EQ(read(ids[0], &stranger, sizeof stranger), static_cast<ssize_t>(sizeof stranger));
  close(ids[0]);
  ASSERT_EQ(waitpid(between, nullptr, 0), between);
  ASSERT_NE(ParentOf(stranger), getpid());
  pl3::NoteCommandGroup(stranger);
  EXPECT_EQ(pl3::EndChildProcesses(), 0);
  EXPECT_TRUE(pl3test::ProcessRuns(stranger)) << "a process the program did not start was ended";
  kill(stranger, SIGKILL);
}

}  // namespace
