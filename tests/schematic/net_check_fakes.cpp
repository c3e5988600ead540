// Recording fakes for the net checks: the log lines and the run's report lines.
#include <cstdarg>
#include <cstdio>

#include "net_fixture.h"
#include "objects/console_seams.h"
#include "app/check_progress.h"

namespace nettest {
// The list is a function-local static that lives as long as the process, so the fixture's SetUp
// has to clear it before each test.
std::vector<LogLine>& Logged() {
  static std::vector<LogLine> lines;
  return lines;
}
std::vector<std::string>& Reported() {
  static std::vector<std::string> lines;
  return lines;
}
}  // namespace nettest

ConsoleLine* AddConsoleMessage(ConsolePane*, std::uint32_t kind, std::int32_t x, std::int32_t y, std::int32_t page,
                               std::uint32_t flags, const char* format, ...) {
  // A message longer than 2047 characters is cut, since vsnprintf keeps room for the terminator.
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  nettest::Logged().push_back({kind, x, y, page, flags, text});
  // No console line is made here, so the caller gets null back.
  return nullptr;
}

void SendReportLine(HWND, const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  nettest::Reported().push_back(text);
}
