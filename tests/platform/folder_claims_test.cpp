// Folder claims: a folder that a running process claims is never taken from
// it, one that a killed process claimed is free at once, and taking one for
// removal removes all it holds. Processes are real (fork), since what is
// tested is what the system does when one ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/folder_claims.h"
#include "platform/kernel_files.h"
#include "tests/support/child_process.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

class FolderClaims : public testing::Test {
 protected:
  void SetUp() override { root = pl3test::MakeTempDir("claims"); }
  // A folder with a file in it, as a stopped run leaves one.
  std::string LeftFolder(const std::string& name) {
    const std::string folder = root + "/" + name;
    fs::create_directories(folder + "/inner");
    std::ofstream(folder + "/board.p3p") << "copy";
    std::ofstream(folder + "/inner/x") << "x";
    return folder;
  }
  std::string root;
};

// A child process that claims the folder and waits to be killed; its id once
// the claim is made.
pid_t ClaimInChild(const std::string& folder) {
  return pl3test::ForkWaitingChild([&] {
    static pl3::FolderClaim claim;  // held until the child is killed
    claim = pl3::ClaimFolder(pl3::ProgramPath(folder));
    return claim.Held();
  });
}

TEST_F(FolderClaims, ARunningProcessKeepsItsFolderAndAKilledOneLeavesItFree) {
  const std::string folder = LeftFolder("Pelmora3-0000abcd");
  const pid_t child = ClaimInChild(folder);
  ASSERT_GT(child, 0);
  {
    pl3::FolderClaim taken = pl3::TakeUnclaimedFolder(pl3::ProgramPath(folder));
    EXPECT_FALSE(taken.Held()) << "the folder of a running process";
  }
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  pl3::FolderClaim taken = pl3::TakeUnclaimedFolder(pl3::ProgramPath(folder));
  ASSERT_TRUE(taken.Held()) << "the folder of a killed process is nobody's";
  EXPECT_TRUE(pl3::RemoveClaimedFolder(taken));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(taken.Held());
}

TEST_F(FolderClaims, AClaimOfThisProcessHoldsAgainstATakeAndItsReleaseLetsGo) {
  const std::string folder = root + "/a/b/run";
  pl3::FolderClaim claim = pl3::ClaimFolder(pl3::ProgramPath(folder));
  ASSERT_TRUE(claim.Held());
  EXPECT_TRUE(fs::is_directory(folder)) << "made with the folders above it";
  EXPECT_FALSE(pl3::TakeUnclaimedFolder(pl3::ProgramPath(folder)).Held());
  claim.Release();
  pl3::FolderClaim taken = pl3::TakeUnclaimedFolder(pl3::ProgramPath(folder));
  EXPECT_TRUE(taken.Held());
  EXPECT_TRUE(fs::is_directory(folder)) << "a release leaves the folder";
}

TEST_F(FolderClaims, AFolderTwoProcessesClaimStaysUntilTheLastLetsGo) {
  const std::string folder = LeftFolder("shared");
  const pid_t child = ClaimInChild(folder);
  ASSERT_GT(child, 0);
  pl3::FolderClaim mine = pl3::ClaimFolder(pl3::ProgramPath(folder));
  ASSERT_TRUE(mine.Held());
  EXPECT_FALSE(pl3::RemoveClaimedFolder(mine)) << "the other process still uses it";
  EXPECT_TRUE(fs::exists(folder + "/board.p3p"));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  pl3::FolderClaim again = pl3::ClaimFolder(pl3::ProgramPath(folder));
  ASSERT_TRUE(again.Held());
  EXPECT_TRUE(pl3::RemoveClaimedFolder(again));
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(FolderClaims, MissingFoldersAndLinksAreNeverTaken) {
  EXPECT_FALSE(pl3::TakeUnclaimedFolder(pl3::ProgramPath(root + "/missing")).Held());
  const std::string target = LeftFolder("target");
  fs::create_directory_symlink(target, root + "/link");
  EXPECT_FALSE(pl3::TakeUnclaimedFolder(pl3::ProgramPath(root + "/link")).Held());
  EXPECT_FALSE(pl3::ClaimFolder(pl3::ProgramPath(root + "/link")).Held());
  EXPECT_TRUE(fs::exists(target + "/board.p3p"));
  pl3::FolderClaim none;
  EXPECT_FALSE(pl3::RemoveClaimedFolder(none));
}

// A file claim: one claim at a time, in this process or another, made when
// missing and left as it is when present; a link, a folder or a FIFO is
// never claimed. A killed claimer's file is free.
TEST_F(FolderClaims, AFileIsClaimedByOneOpenAtATimeAndFreedWhenItsProcessEnds) {
  const std::string file = root + "/Amp.tmp";
  {
    pl3::FileClaim first = pl3::ClaimFileAlone(pl3::ProgramPath(file));
    ASSERT_TRUE(first.Held());
    EXPECT_TRUE(first.Made());
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 0u);
    pl3::FileClaim second = pl3::ClaimFileAlone(pl3::ProgramPath(file));
    EXPECT_FALSE(second.Held()) << "held by another claim of this process";
    EXPECT_FALSE(second.Made());
  }
  std::ofstream(file) << "kept";
  const pid_t child = pl3test::ForkWaitingChild([&] {
    static pl3::FileClaim claim;  // held until the child is killed
    claim = pl3::ClaimFileAlone(pl3::ProgramPath(file));
    return claim.Held() && !claim.Made();
  });
  ASSERT_GT(child, 0);
  EXPECT_FALSE(pl3::ClaimFileAlone(pl3::ProgramPath(file)).Held()) << "held by a running process";
  kill(child, SIGKILL);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  pl3::FileClaim after = pl3::ClaimFileAlone(pl3::ProgramPath(file));
  EXPECT_TRUE(after.Held()) << "a killed process's file is free";
  EXPECT_FALSE(after.Made());
  std::ifstream in(file);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "kept");

  fs::create_symlink(file, root + "/link.tmp");
  fs::create_directory(root + "/folder.tmp");
  ASSERT_EQ(mkfifo((root + "/pipe.tmp").c_str(), 0600), 0);
  for (const char* name : {"/link.tmp", "/folder.tmp", "/pipe.tmp"})
    EXPECT_FALSE(pl3::ClaimFileAlone(pl3::ProgramPath(root + name)).Held()) << name;
}

}  // namespace
