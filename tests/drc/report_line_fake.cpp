/*
 * Formats each line as printf would, cut at 2,047 characters, and appends it with its window to a
 * global list; emptying the list is left to its users.
 */
#include "tests/drc/report_line_fake.h"

#include <cstdarg>
#include <cstdio>

#include "app/check_progress.h"

namespace drctest {

std::vector<ReportLine> ReportLines;

std::vector<std::string> ReportTexts() {
  std::vector<std::string> texts;
  for (const ReportLine& line : ReportLines) texts.push_back(line.text);
  return texts;
}

}  // namespace drctest

void SendReportLine(HWND report, const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  drctest::ReportLines.push_back({report, text});
}
