/*
 * Checks that paths are judged before they are read: a regular file within a size bound is
 * accepted, and anything else is refused with a reason fit to show a user. CheckRegularFile gives
 * the verdict alone, while ReadRegularFile gives it and fills a string, which is left empty on
 * refusal. FileRefusal and FileProblemText turn the verdict into words. The first test also holds
 * CreateFile and CopyFile to the same refusals. Paths come both in the program's form, through
 * ProgramPath, and as plain host paths.
 */
#include "platform/file_checks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/kernel_files.h"
#include "tests/support/bad_files.h"
#include "tests/support/test_paths.h"

namespace {

constexpr std::uint64_t kBound = 1 << 20;

TEST(FileChecks, EveryPathThatIsNoFileToReadIsRefusedWithItsReasonAndWithoutWaiting) {
  // Opening a FIFO for reading normally waits for a writer, so a mistake here could show as a hang
  // instead of a failed check.
  const pl3test::HangGuard guard;
  const struct {
    pl3::FileProblem problem;
    const char* reason;
  } reasons[] = {
      {pl3::FileProblem::kFifo, "it is a FIFO (a named pipe), not a file"},
      {pl3::FileProblem::kDevice, "it is a device, not a file"},
      {pl3::FileProblem::kFolder, "it is a folder"},
      {pl3::FileProblem::kTooLarge, "it is larger than 1 MB (3 MB)"},
  };
  // The large file is made three times the bound, which is where "1 MB (3 MB)" in the table comes
  // from.
  for (const pl3test::BadFile& bad : pl3test::MakeBadFiles("bad", 3 * kBound)) {
    const std::string program = pl3::ProgramPath(bad.path);
    const pl3::FileCheck check = pl3::CheckRegularFile(program, kBound);
    EXPECT_EQ(check.problem, bad.problem) << bad.what;
    // Starts with old content to show that a refused read empties the string.
    std::string bytes = "left over";
    EXPECT_EQ(pl3::ReadRegularFile(program, kBound, bytes).problem, bad.problem) << bad.what;
    EXPECT_TRUE(bytes.empty()) << bad.what;
    std::string reason;
    for (const auto& r : reasons)
      if (r.problem == bad.problem) reason = r.reason;
    EXPECT_EQ(pl3::FileRefusal(program, check), bad.path + " cannot be read: " + reason) << bad.what;
    // Opening it as a file fails at once; only the large one is a file.
    HANDLE file = CreateFile(program.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // The bound belongs to the file checks and not to CreateFile, so the large file opens
    // normally. It skips the rest, where CREATE_ALWAYS would truncate it.
    if (bad.problem == pl3::FileProblem::kTooLarge) {
      EXPECT_NE(file, INVALID_HANDLE_VALUE);
      CloseHandle(file);
      continue;
    }
    EXPECT_EQ(file, INVALID_HANDLE_VALUE) << bad.what;
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << bad.what;
    // Nor is it written over or copied from.
    EXPECT_EQ(CreateFile(program.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE)
        << bad.what;
    const std::string copy = pl3::ProgramPath(pl3test::ScratchDir() + "/copy-of-bad");
    // FALSE allows an existing target to be replaced, so a copy left there can't be the cause of
    // the failure.
    EXPECT_FALSE(CopyFile(program.c_str(), copy.c_str(), FALSE)) << bad.what;
  }
}

TEST(FileChecks, AFileUpToTheBoundIsReadWholeAndOneByteMoreIsRefused) {
  const std::string folder = pl3test::MakeTempDir("bound");
  pl3test::WriteFileBytes(folder + "/at", std::string(100, 'a'));
  pl3test::WriteFileBytes(folder + "/past", std::string(101, 'b'));
  std::string bytes;
  const pl3::FileCheck at = pl3::ReadRegularFile(pl3::ProgramPath(folder + "/at"), 100, bytes);
  EXPECT_TRUE(at);
  EXPECT_EQ(at.size, 100u);
  EXPECT_EQ(bytes, std::string(100, 'a'));
  // The string still holds the 100 bytes of the read before, so finding it empty afterwards shows
  // that it was cleared. The size reported is the real one, 101, not the bound.
  const pl3::FileCheck past = pl3::ReadRegularFile(folder + "/past", 100, bytes);
  EXPECT_EQ(past.problem, pl3::FileProblem::kTooLarge);
  EXPECT_EQ(past.size, 101u);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(pl3::FileProblemText(past), "it is larger than 100 bytes (101 bytes)");
  // An empty file is a file.
  pl3test::WriteFileBytes(folder + "/empty", "");
  EXPECT_TRUE(pl3::ReadRegularFile(folder + "/empty", 100, bytes));
}

TEST(FileChecks, MissingPathsAndLinksAreToldApart) {
  const std::string folder = pl3test::MakeTempDir("links");
  pl3test::WriteFileBytes(folder + "/real", "x");
  ASSERT_EQ(symlink((folder + "/real").c_str(), (folder + "/link").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", (folder + "/zero").c_str()), 0);
  EXPECT_TRUE(pl3::CheckRegularFile(folder + "/link", 10));
  // A link is judged by what it leads to: the one to a file passes, the one to /dev/zero is a
  // device.
  EXPECT_EQ(pl3::CheckRegularFile(folder + "/zero", 10).problem, pl3::FileProblem::kDevice);
  const pl3::FileCheck missing = pl3::CheckRegularFile(pl3::ProgramPath(folder + "/none"), 10);
  EXPECT_EQ(missing.problem, pl3::FileProblem::kMissing);
  EXPECT_EQ(pl3::FileRefusal(pl3::ProgramPath(folder + "/none"), missing),
            folder + "/none cannot be read: it does not exist");
  // A path that goes on below a regular file counts as missing, as does an empty path.
  EXPECT_EQ(pl3::CheckRegularFile(folder + "/real/below", 10).problem, pl3::FileProblem::kMissing);
  EXPECT_EQ(pl3::CheckRegularFile("", 10).problem, pl3::FileProblem::kMissing);
}

TEST(FileChecks, SizesReadAsAPersonWritesThem) {
  const struct {
    std::uint64_t bytes;
    // Units step by 1024, and a decimal appears only when needed: 1536 / 1024 gives 1.5 KB, 1024
    // gives plain 1 KB, and 1023 stays in bytes. The 300 GB row needs more than 32 bits.
    const char* text;
  } cases[] = {{0, "0 bytes"},       {1023, "1023 bytes"},       {1024, "1 KB"},       {1536, "1.5 KB"},
               {256u << 20, "256 MB"}, {300ull << 30, "300 GB"}, {(1u << 20) + (1u << 19), "1.5 MB"}};
  for (const auto& c : cases) EXPECT_EQ(pl3::ByteCountText(c.bytes), c.text) << c.bytes;
}

}  // namespace
