/*
 * Multiplies idle-machine limits by one scale from the environment, read at the first call and
 * kept for the rest of the program.
 */
#include "wait_limits.h"

#include <cstdlib>

namespace pl3test {

int WaitScale() {
  static const int scale = [] {
    const char* text = std::getenv("PL3_WAIT_SCALE");
    if (!text || !*text) return 4;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The whole text must be a number: "8x" and "0" give 4, while "5000" is cut to 1000 below.
    if (*end != '\0' || value < 1) return 4;
    return value > 1000 ? 1000 : static_cast<int>(value);
  }();
  return scale;
}

std::chrono::milliseconds WaitLimit(std::chrono::milliseconds idle) { return idle * WaitScale(); }

std::chrono::steady_clock::time_point WaitDeadline(std::chrono::milliseconds idle) {
  return std::chrono::steady_clock::now() + WaitLimit(idle);
}

unsigned WaitLimitSeconds(unsigned idle) { return idle * static_cast<unsigned>(WaitScale()); }

}  // namespace pl3test
