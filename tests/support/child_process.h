// A child process that does one thing and then waits to be killed, for tests
// of what a process leaves behind when it is stopped.
#pragma once
#include <sys/types.h>

#include <functional>

namespace pl3test {

// Forks a child that runs `act` and then waits; returns the child's id once
// `act` has returned true, or -1 (the child gone) when it returned false.
pid_t ForkWaitingChild(const std::function<bool()>& act);

}  // namespace pl3test
