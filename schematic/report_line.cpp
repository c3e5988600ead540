// The report line of a net check: formatted and listed in the run's dialog.
#include <cstdarg>
#include <cstdio>

#include "platform/user.h"
#include "schematic/net_generate.h"
#include "schematic/report_line_seams.h"

void SendReportLine(HWND report, const char* format, ...) {
  if (!report || !format) return;
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  SendMessageA(report, kNetRunAddLine, reinterpret_cast<WPARAM>(text), 0);
}
