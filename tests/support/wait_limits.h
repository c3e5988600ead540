// The limits of the tests' waits on a result (a child process starting or
// ending, a file or a line appearing, another thread's answer). A limit is
// what an idle machine needs, times the suite's scale: PL3_WAIT_SCALE, the
// setting the real-window scripts read too, 4 when unset. A machine kept busy
// by other work is slower by as much, and a wait ends as soon as what it
// waits for is there, so only a test that fails waits its whole limit.
// Checks of how fast something happened are no waits and take no scale.
#pragma once
#include <chrono>

namespace pl3test {

// PL3_WAIT_SCALE as a whole number of at least 1; 4 when unset or unreadable.
int WaitScale();

// The limit of a wait that needs `idle` on an idle machine.
std::chrono::milliseconds WaitLimit(std::chrono::milliseconds idle);

// The same as a point of time from now.
std::chrono::steady_clock::time_point WaitDeadline(std::chrono::milliseconds idle);

// The same in whole seconds, for alarm().
unsigned WaitLimitSeconds(unsigned idle);

}  // namespace pl3test
