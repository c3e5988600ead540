#include "platform/shell_execute.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "platform/user_constants.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

class ShellExecuteTest : public testing::Test {
 protected:
  void SetUp() override {
    host_ = pl3test::MakeTempDir("shell");
    dir_ = pl3::ProgramPath(host_);
    fs::create_directories(host_ + "/Sheets/Sub");
    pl3test::WriteFileBytes(host_ + "/Sheets/Sub/LM317.pdf", "%PDF");
  }
  std::string host_, dir_;
};

TEST_F(ShellExecuteTest, ResultsAndRecordsPerTarget) {
  struct Case {
    const char* verb;
    std::string file;
    const char* directory;
    INT result;
    std::string handed;
  };
  const std::string sheets = dir_ + "\\Sheets";
  const Case cases[] = {
      // Found without regard to case; the host path is what the opener gets.
      {"open", sheets + "\\sub\\lm317.PDF", nullptr, kShellExecuteDone, host_ + "/Sheets/Sub/LM317.pdf"},
      {nullptr, sheets + "\\Sub\\LM317.pdf", nullptr, kShellExecuteDone, host_ + "/Sheets/Sub/LM317.pdf"},
      // A relative file is taken from the folder given.
      {"open", "Sub\\LM317.pdf", sheets.c_str(), kShellExecuteDone, host_ + "/Sheets/Sub/LM317.pdf"},
      // An absolute file ignores the folder.
      {"open", sheets + "\\Sub\\LM317.pdf", "C:\\nowhere", kShellExecuteDone, host_ + "/Sheets/Sub/LM317.pdf"},
      {"open", "https://example.org/a b?x=1", nullptr, kShellExecuteDone, "https://example.org/a b?x=1"},
      {"open", "mailto:ann@example.org", nullptr, kShellExecuteDone, "mailto:ann@example.org"},
      {"print", sheets + "\\Sub\\LM317.pdf", nullptr, SE_ERR_NOASSOC, ""},
      {"open", sheets + "\\Sub\\Missing.pdf", nullptr, SE_ERR_FNF, ""},
      {"open", sheets + "\\Gone\\LM317.pdf", nullptr, SE_ERR_PNF, ""},
      {"open", "", nullptr, SE_ERR_FNF, ""},
  };
  for (const Case& c : cases) {
    pl3::ClearResponderRecords();
    HWND owner = reinterpret_cast<HWND>(0x50);
    const INT result =
        pl3::ShellExecuteResult(ShellExecute(owner, c.verb, c.file.c_str(), "-x", c.directory, SW_SHOW));
    EXPECT_EQ(result, c.result) << c.file;
    ASSERT_EQ(pl3::ResponderRecords().size(), 1u) << c.file;
    const pl3::ResponderRecord& r = pl3::ResponderRecords()[0];
    EXPECT_EQ(r.kind, pl3::ResponderKind::ShellOpen);
    EXPECT_EQ(r.owner, owner);
    EXPECT_EQ(r.text, c.file);
    EXPECT_EQ(r.caption, c.verb ? c.verb : "");
    EXPECT_EQ(r.flags, static_cast<UINT>(SW_SHOW));
    EXPECT_EQ(r.initial, std::string(c.directory ? c.directory : "") + "|-x");
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.answer, c.handed) << c.file;
  }
}

// A stand-in opener on PATH writes its arguments, one a line, to a file.
class FakeOpener : public ShellExecuteTest {
 protected:
  void SetUp() override {
    ShellExecuteTest::SetUp();
    const std::string bin = host_ + "/bin";
    fs::create_directories(bin);
    log_ = host_ + "/opened.txt";
    pl3test::WriteFileBytes(bin + "/xdg-open",
                            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log_ + ".part'; done\nmv '" +
                                log_ + ".part' '" + log_ + "'\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    setenv("PATH", (bin + ":" + savedPath_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", savedPath_.c_str(), 1); }
  // What the opener was given, waiting up to five seconds for it.
  std::string Opened() const {
    for (int i = 0; i < 500 && !fs::exists(log_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(log_) ? pl3test::ReadFileBytes(log_) : std::string();
  }
  std::string log_, savedPath_;
};

TEST_F(FakeOpener, HeadlessRecordsAndStartsNothing) {
  ASSERT_FALSE(pl3::HasRealDisplay());
  EXPECT_EQ(pl3::ShellExecuteResult(
                ShellExecute(nullptr, "open", (dir_ + "\\Sheets\\Sub\\LM317.pdf").c_str(), nullptr, nullptr, SW_SHOW)),
            kShellExecuteDone);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(log_));
}

TEST_F(FakeOpener, TheTargetIsOneArgumentThatNoShellReads) {
  // Spaces, quotes and a command substitution reach the opener as written.
  const std::string target = host_ + "/a b \"c\" $(touch " + host_ + "/ran) ;x";
  ASSERT_TRUE(pl3::OpenWithDesktop(target));
  EXPECT_EQ(Opened(), target + "\n");
  EXPECT_FALSE(fs::exists(host_ + "/ran"));
}

TEST_F(FakeOpener, AMissingOpenerIsReported) {
  setenv("PATH", (host_ + "/empty").c_str(), 1);
  EXPECT_FALSE(pl3::OpenWithDesktop(host_ + "/Sheets/Sub/LM317.pdf"));
}

}  // namespace
