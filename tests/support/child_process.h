// A child process that does one thing and then waits to be killed, for tests
// of what a process leaves behind when it is stopped; and the processes a
// test's own children leave running.
#pragma once
#include <sys/types.h>

#include <functional>
#include <vector>

namespace pl3test {

// Forks a child that runs `act` and then waits; returns the child's id once
// `act` has returned true, or -1 (the child gone) when it returned false.
pid_t ForkWaitingChild(const std::function<bool()>& act);

// While one lives, this process takes in what its descendants leave behind
// (a process whose parent ended becomes its child), so that a process
// outliving the one that started it still shows in ChildProcessesLeft.
class TakeInOrphans {
 public:
  TakeInOrphans();
  ~TakeInOrphans();
  TakeInOrphans(const TakeInOrphans&) = delete;
  TakeInOrphans& operator=(const TakeInOrphans&) = delete;
};

// Whether the process runs (one that ended and waits to be reaped does not).
bool ProcessRuns(pid_t pid);
// Waits for the process to end (a kill takes a moment to land), ten seconds
// at most on an idle machine (see WaitLimit); whether it did.
bool ProcessEnds(pid_t pid);
// This process's children that still run, once they had ten seconds (on an
// idle machine, see WaitLimit) at most to end, but `kept` (a child the test keeps on purpose); those that
// ended are reaped.
std::vector<pid_t> ChildProcessesLeft(pid_t kept = 0);

}  // namespace pl3test
