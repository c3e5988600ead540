// A report line for a progress dialog, in a file of its own because the
// tests of the checks record their lines with fakes of it.
#include <cstdarg>
#include <cstdio>
#include <memory>

#include "app/check_progress.h"
#include "platform/user.h"

void SendReportLine(HWND window, const char* format, ...) {
  if (!window || !format) return;
  // Zero-filled, so a line cut short still ends inside the buffer.
  const std::unique_ptr<char[]> text(new char[kReportLineLength + 1]());
  va_list args;
  va_start(args, format);
  std::vsnprintf(text.get(), kReportLineLength + 1, format, args);
  va_end(args);
  SendMessageA(window, kReportLineMessage, reinterpret_cast<WPARAM>(text.get()), 0);
}
