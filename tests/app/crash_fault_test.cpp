// Real faults: pl3_crash_child installs the program's filter and writes
// through an unmapped address; the dialog is answered headless.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/test_paths.h"

extern char** environ;

namespace {

struct ChildEnd {
  int status = 0;
  std::string report;  // the one crash file the child kept, or empty
  int files = 0;
};

ChildEnd RunChild(const char* mode) {
  const std::string folder = pl3test::MakeTempDir(std::string("crash_child_") + mode);
  const char* argv[] = {PL3_CRASH_CHILD, folder.c_str(), mode, nullptr};
  pid_t child = 0;
  ChildEnd end;
  if (posix_spawn(&child, PL3_CRASH_CHILD, nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
    return end;
  waitpid(child, &end.status, 0);
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("crash-", 0) != 0) continue;
    ++end.files;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    end.report = text.str();
  }
  return end;
}

// The code dump's bracketed byte is the faulting instruction's first
// (movb $0x2a, (%rax): c6 00 2a), and the exception address is the
// instruction pointer.
void ExpectFaultingInstructionMarked(const std::string& report) {
  EXPECT_NE(report.find("code 0xc0000005\r\n"), std::string::npos);
  EXPECT_NE(report.find(" [c6] 00 2a "), std::string::npos) << report;
  const std::size_t rip = report.find("rip\t0x");
  ASSERT_NE(rip, std::string::npos);
  const unsigned long long ip = std::strtoull(report.c_str() + rip + 6, nullptr, 16);
  char address[64];
  std::snprintf(address, sizeof address, "Exception address 0x%.8llx - ", ip);
  EXPECT_NE(report.find(address), std::string::npos) << report;
  // The stack was read: at least the words of the child's own frame.
  const std::size_t stack = report.find("Stack\r\n\r\n0x");
  EXPECT_NE(stack, std::string::npos);
}

TEST(CrashFault, DontSendEndsWithExitCodeOneAndAKeptReport) {
  const ChildEnd end = RunChild("dont-send");
  ASSERT_TRUE(WIFEXITED(end.status)) << end.status;
  EXPECT_EQ(WEXITSTATUS(end.status), 1);
  EXPECT_EQ(end.files, 1);
  ExpectFaultingInstructionMarked(end.report);
}

TEST(CrashFault, ShowNormalErrorGivesTheFaultToTheSystem) {
  const ChildEnd end = RunChild("normal-error");
  ASSERT_TRUE(WIFSIGNALED(end.status)) << end.status;
  EXPECT_EQ(WTERMSIG(end.status), SIGSEGV);
  EXPECT_EQ(end.files, 1);
  ExpectFaultingInstructionMarked(end.report);
}

}  // namespace
