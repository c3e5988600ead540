#include "tests/support/child_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>

#include "tests/support/wait_limits.h"

namespace pl3test {

pid_t ForkWaitingChild(const std::function<bool()>& act) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    close(ready[0]);
    const char done = act() ? 1 : 0;
    if (write(ready[1], &done, 1) != 1 || !done) _exit(2);
    for (;;) pause();
  }
  close(ready[1]);
  char done = 0;
  const bool told = read(ready[0], &done, 1) == 1;
  close(ready[0]);
  if (told && done) return child;
  waitpid(child, nullptr, 0);
  return -1;
}

TakeInOrphans::TakeInOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

TakeInOrphans::~TakeInOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 0); }

namespace {

using Clock = std::chrono::steady_clock;

// A process's state letter and parent from /proc/<pid>/stat; false when it
// is gone (a process may end while it is read: the read then fails with
// ESRCH, which a stream would throw as an exception).
bool ReadState(const std::string& pid, char* state, int* parent) {
  const int fd = open(("/proc/" + pid + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[1024];
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return false;
  const std::string stat(text, static_cast<std::size_t>(got));
  const std::size_t nameEnd = stat.rfind(')');
  return nameEnd != std::string::npos && std::sscanf(stat.c_str() + nameEnd + 1, " %c %d", state, parent) == 2;
}

// Waits until `done` holds, ten seconds at most on an idle machine; whether it did.
template <typename Done>
bool WaitUntil(Done done) {
  const auto limit = WaitDeadline(std::chrono::seconds(10));
  while (!done() && Clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

// One look through /proc; false when the listing failed part way (processes
// come and go while it is read), to be looked through again.
bool LookForLiveChildren(std::vector<pid_t>* alive) {
  alive->clear();
  std::error_code error;
  std::filesystem::directory_iterator entry("/proc", error);
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const std::string name = entry->path().filename();
    char state = 0;
    int parent = 0;
    if (name.find_first_not_of("0123456789") != std::string::npos || !ReadState(name, &state, &parent) ||
        parent != getpid())
      continue;
    if (state == 'Z')
      waitpid(std::stoi(name), nullptr, WNOHANG);
    else
      alive->push_back(std::stoi(name));
  }
  return !error;
}

std::vector<pid_t> LiveChildren() {
  std::vector<pid_t> alive;
  for (int look = 0; look < 100 && !LookForLiveChildren(&alive); ++look) {
  }
  return alive;
}

}  // namespace

bool ProcessRuns(pid_t pid) {
  char state = 0;
  int parent = 0;
  return ReadState(std::to_string(pid), &state, &parent) && state != 'Z';
}

bool ProcessEnds(pid_t pid) {
  return WaitUntil([pid] { return !ProcessRuns(pid); });
}

std::vector<pid_t> ChildProcessesLeft(pid_t kept) {
  std::vector<pid_t> left;
  WaitUntil([&] {
    left = LiveChildren();
    std::erase(left, kept);
    return left.empty();
  });
  return left;
}

}  // namespace pl3test
