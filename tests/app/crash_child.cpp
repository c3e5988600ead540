// A program that faults on purpose, as the crash report's real-fault tests
// and screen check run it:
//
//   pl3_crash_child <configuration folder> dont-send|normal-error|wait
//
// It installs the program's filter, keeps its crash file in the folder
// given, and writes a byte through an unmapped address with a known
// instruction (movb $0x2a, (%rax): c6 00 2a). "dont-send" and
// "normal-error" answer the crash dialog headless with that button; "wait"
// leaves the dialog to whoever looks at the screen (the SDL backend under
// Xvfb).
#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/core_utilities.h"
#include "app/crash_report.h"
#include "app/start_values.h"
#include "platform/dialog_hooks.h"
#include "platform/kernel_files.h"
#include "platform/system_info.h"
#include "platform/user.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pl3_crash_child <configuration folder> dont-send|normal-error|wait\n");
    return 2;
  }
  std::snprintf(DirectoryBuffer(ConfigurationFolder), kDirectoryBufferSize, "%s", pl3::ProgramPath(argv[1]).c_str());
  const std::string mode = argv[2];
  if (mode == "dont-send") {
    pl3::SetDialogHook(kCrashDialog, [](HWND dialog) { pl3::ClickDialogButton(dialog, IDCANCEL); });
  } else if (mode == "normal-error") {
    pl3::SetDialogHook(kCrashDialog, [](HWND dialog) { pl3::ClickDialogButton(dialog, kCrashShowNormalError); });
  }
  // The program's frame stands behind the dialog as it would in a real
  // session (and the window backend knows the screen before the dialog is
  // placed).
  HWND frame = CreateWindowExA(0, "STATIC", "Pelmora 3", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                               nullptr, nullptr, nullptr);
  FrameWindow = frame;
  SetUnhandledExceptionFilter(&CrashExceptionFilter);
  // An address that is surely unmapped: a page reserved and given back.
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  munmap(page, 4096);
  std::printf("faulting\n");
  std::fflush(stdout);
  asm volatile("movb $0x2a, (%%rax)" : : "a"(page) : "memory");
  std::printf("not reached\n");
  return 0;
}
