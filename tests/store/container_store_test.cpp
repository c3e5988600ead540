#include "store/container_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "platform/file_checks.h"
#include "platform/kernel_files.h"
#include "store/netfs_writer.h"
#include "store/safe_file.h"
#include "tests/store/netfs_fixtures.h"
#include "tests/support/bad_files.h"
#include "tests/support/child_process.h"
#include "tests/support/file_replacements.h"
#include "tests/support/test_paths.h"

#include <signal.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

std::string WriteContainer(const std::string& dir, const std::string& name, const netfs_fixture::Bytes& image) {
  const std::string path = dir + "/" + name;
  pl3test::WriteFileBytes(path, std::string(image.begin(), image.end()));
  return path;
}

// What a working copy of a container holds: its bytes, then the mark that
// says the program made it (a tag and the count of the bytes before it).
std::string WorkingCopyOf(const std::string& container) {
  std::string copy = container;
  copy.append("PL3WORKINGCOPY\0\0", 16);
  const std::uint64_t size = container.size();
  for (int shift = 0; shift < 64; shift += 8) copy.push_back(static_cast<char>(size >> shift));
  return copy;
}

std::vector<std::string> Names(const DirectoryListing& l) {
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < l.Count(); ++i) names.emplace_back(EntryName(l.Entry(i)));
  return names;
}

class ContainerStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    NetFS_Initialise();
    NetFS_SetRetryInterval(1);
    dir = pl3test::MakeTempDir("store");
    // Administrator (password "abc") may do all; everyone may read.
    path = WriteContainer(dir, "Amp.p3p", netfs_fixture::MakeStandard(PasswordHash("abc")).image);
  }
  void TearDown() override { NetFS_CloseAll(); }
  NetFSHandle* OpenAdmin() { return NetFS_OpenContainer(path.c_str(), "Administrator", "abc"); }
  std::string dir;
  std::string path;
};

}  // namespace

// A file that cannot be written is named in the reason as a person writes its
// path, though the program names it in its own form.
TEST(SafeFile, AFailureNamesTheFileAsAPersonWritesItsPath) {
  const std::string dir = pl3test::MakeTempDir("safefile");
  std::string error;
  EXPECT_FALSE(WriteBytesSafely(pl3::ProgramPath(dir) + "\\missing\\a.p3p", {1, 2, 3}, &error));
  EXPECT_EQ(error.rfind("cannot create " + dir + "/missing/a.p3p.saving (error ", 0), 0u) << error;
}

TEST(ContainerStoreBare, CallsBeforeInitialisingFailWithError1) {
  EXPECT_EQ(NetFS_OpenContainer("/nowhere.p3p", "Administrator", ""), nullptr);
  EXPECT_EQ(NetFS_GetLastError(), 1u);
  NetFS_SetLastError(77);
  NetFSHandle fake;
  EXPECT_EQ(NetFS_ReleaseAllLocks(&fake), 0u);
  EXPECT_EQ(NetFS_GetLastError(), 77u) << "release leaves the last error untouched";
}

TEST_F(ContainerStoreTest, FilesThatAreNoContainersGiveError13) {
  EXPECT_EQ(NetFS_OpenContainer((dir + "/missing.p3p").c_str(), "Administrator", "abc"), nullptr);
  EXPECT_EQ(NetFS_GetLastError(), 13u);
  auto bad = netfs_fixture::MakeStandard().image;
  bad[0] = 0;
  const std::string wrong = WriteContainer(dir, "wrong.p3p", bad);
  EXPECT_EQ(NetFS_OpenContainer(wrong.c_str(), "Administrator", ""), nullptr);
  EXPECT_EQ(NetFS_GetLastError(), 13u);
  EXPECT_TRUE(fs::remove(wrong)) << "the file is closed again";
  // Damaged: a FAT beyond the file's end; no working copy is left behind.
  auto damaged = netfs_fixture::MakeStandard().image;
  netfs_fixture::Put32(damaged, 12, 500);
  const std::string d = WriteContainer(dir, "damaged.p3p", damaged);
  EXPECT_EQ(NetFS_OpenContainer(d.c_str(), "Administrator", ""), nullptr);
  EXPECT_EQ(NetFS_GetLastError(), 13u);
  EXPECT_FALSE(fs::exists(dir + "/damaged.tmp"));
  // Without its users file a container cannot be served.
  NetfsTreeNode tree = NetfsNewTreeForUser("Administrator", "");
  ASSERT_TRUE(NetfsTreeDelete(tree, "\\users?system"));
  const ByteBuffer image = NetfsBuildImage(tree);
  const std::string noUsers = WriteContainer(dir, "nousers.p3p", netfs_fixture::Bytes(image.begin(), image.end()));
  EXPECT_EQ(NetFS_OpenContainer(noUsers.c_str(), "Administrator", ""), nullptr);
  EXPECT_EQ(NetFS_GetLastError(), 13u);
  EXPECT_FALSE(fs::exists(dir + "/nousers.tmp"));
}

// A FIFO, a device or a folder given as a container is refused at once, and
// named for what it is, as the file readers name it: not "permission
// denied", which sends the user after the file's rights.
TEST_F(ContainerStoreTest, APathThatIsNoFileIsRefusedAtOnceNamingWhatItIs) {
  pl3test::HangGuard guard;
  for (const pl3test::BadFile& bad : pl3test::MakeBadFiles("no_container", 1)) {
    if (bad.problem == pl3::FileProblem::kTooLarge) continue;  // a container has no size bound
    SCOPED_TRACE(bad.what);
    EXPECT_EQ(NetFS_OpenContainer(bad.path.c_str(), "Administrator", ""), nullptr);
    EXPECT_EQ(NetFS_GetLastError(), 13u);
    EXPECT_EQ(NetFS_GetLastErrorText(), pl3::FileProblemText({bad.problem}));
    if (bad.problem == pl3::FileProblem::kFifo) {
      EXPECT_EQ(NetFS_GetLastErrorText(), "it is a FIFO (a named pipe), not a file");
    }
    // The copy a read-only container is opened through meets it the same.
    NetFS_SetOpenFailure(bad.path, ERROR_ACCESS_DENIED);
    EXPECT_EQ(NetFS_GetLastErrorText(), pl3::FileProblemText({bad.problem}));
  }
  // A file the user may not open keeps its reason.
  const std::string locked = WriteContainer(dir, "locked.p3p", netfs_fixture::MakeStandard().image);
  NetFS_SetOpenFailure(locked, ERROR_ACCESS_DENIED);
  EXPECT_EQ(NetFS_GetLastErrorText(), "permission denied");
}

// A container cut short is refused at open, whatever survives of it: every
// prefix of a written container (its header, its block table, any part of
// its blocks) answers 13 with a reason, and leaves no working copy; the whole
// file opens.
TEST_F(ContainerStoreTest, EveryPrefixOfAContainerIsRefusedAndTheWholeOpens) {
  NetfsTreeNode tree = NetfsNewTreeForUser("Administrator", "");
  for (int i = 0; i < 6; ++i) {
    std::string content(3000 + 1500 * i, static_cast<char>('a' + i));
    for (std::size_t k = 0; k < content.size(); k += 7) content[k] = static_cast<char>(k * 31 + i);
    ASSERT_TRUE(NetfsTreePutContent(tree, "\\Parts\\R" + std::to_string(i) + "?shape\\data", content.data(),
                                    content.size()));
  }
  const ByteBuffer image = NetfsBuildImage(tree);
  const std::string whole(image.begin(), image.end());
  ASSERT_GE(whole.size(), 4u * 4096);
  std::vector<std::size_t> cuts{0, 1, 39, 40, 4095, 4096, 4097, 8191, 8192, 8193, whole.size() - 1};
  for (std::size_t at = 12288; at < whole.size(); at += 4096) {
    cuts.push_back(at - 1000);
    cuts.push_back(at);
  }
  for (std::size_t at : cuts) {
    SCOPED_TRACE("cut at byte " + std::to_string(at));
    const std::string cut = dir + "/Cut.p3l";
    pl3test::WriteFileBytes(cut, whole.substr(0, at));
    EXPECT_EQ(NetFS_OpenContainer(cut.c_str(), "Administrator", ""), nullptr);
    EXPECT_EQ(NetFS_GetLastError(), 13u);
    EXPECT_FALSE(NetFS_GetLastErrorText().empty());
    EXPECT_FALSE(fs::exists(dir + "/Cut.tmp"));
    if (testing::Test::HasFailure()) return;  // one cut's trace is enough
  }
  const std::string full = dir + "/Whole.p3l";
  pl3test::WriteFileBytes(full, whole);
  NetFSHandle* h = NetFS_OpenContainer(full.c_str(), "Administrator", "");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(NetFS_ReadFile(h, "\\Parts\\R5?shape\\data"));
  NetFS_CloseContainer(h);
}

TEST_F(ContainerStoreTest, OpenLogsOnAndSharesTheHandleAcrossSpellings) {
  NetFSHandle* h = OpenAdmin();
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->loggedIn);
  const std::string other = dir + "/./AMP.P3P";
  EXPECT_EQ(NetFS_OpenContainer(other.c_str(), "x", "y"), h);
  const fs::path cwd = fs::current_path();
  fs::current_path(dir);
  EXPECT_EQ(NetFS_OpenContainer("amp.p3p", "x", "y"), h);
  fs::current_path(cwd);

  // Log-on by name regardless of case; wrong password 5, unknown user 6.
  EXPECT_TRUE(NetFS_Login(h, "ADMINISTRATOR", "abc"));
  EXPECT_FALSE(NetFS_Login(h, "Administrator", "abd"));
  EXPECT_EQ(NetFS_GetLastError(), 5u);
  EXPECT_FALSE(h->loggedIn);
  EXPECT_FALSE(NetFS_Login(h, "nobody", "abc"));
  EXPECT_EQ(NetFS_GetLastError(), 6u);
  NetFS_CloseContainer(h);
}

TEST_F(ContainerStoreTest, ListingReadingAndEntries) {
  NetFSHandle* h = OpenAdmin();
  ASSERT_NE(h, nullptr);
  auto root = NetFS_ListDirectory(h, "\\");
  ASSERT_TRUE(root);
  EXPECT_EQ(Names(*root), (std::vector<std::string>{"users?system", "permissions?system", "a", "Designs", "notes"}));
  auto a = NetFS_ListDirectory(h, "\\a\\");
  ASSERT_TRUE(a);
  EXPECT_EQ(Names(*a), std::vector<std::string>{"x"});
  EXPECT_FALSE(NetFS_ListDirectory(h, "\\nothing\\"));
  EXPECT_EQ(NetFS_GetLastError(), 3u);

  auto stored = NetFS_ReadFile(h, "\\designs\\AMP?pcb\\data");
  ASSERT_TRUE(stored);
  EXPECT_EQ(NetFS_GetFileSize(h, "\\Designs\\Amp?PCB\\data"), stored->size());
  ASSERT_TRUE(DecompressStoredFile(*stored));
  EXPECT_EQ(stored->size(), 10000u);
  EXPECT_FALSE(NetFS_ReadFile(h, "\\Designs\\none"));
  EXPECT_EQ(NetFS_GetLastError(), 3u);

  auto entry = NetFS_GetEntry(h, "\\a");
  ASSERT_TRUE(entry);
  EXPECT_EQ(EntryName(*entry), "a");
  EXPECT_EQ(entry->flags & kDirectoryFlag, kDirectoryFlag);
  EXPECT_FALSE(NetFS_GetEntry(h, "\\b"));
  EXPECT_EQ(NetFS_GetLastError(), 3u);
  EXPECT_EQ(NetFS_GetFileSize(h, "\\b"), 0u);
  EXPECT_EQ(NetFS_GetLastError(), 3u);
  NetFS_CloseContainer(h);
}

TEST_F(ContainerStoreTest, EditLocksAndRights) {
  NetFSHandle* h = OpenAdmin();
  ASSERT_NE(h, nullptr);
  const char* data = "\\Designs\\Amp?PCB\\data";
  EXPECT_EQ(NetFS_OpenFile(h, data, kLockEditing), 1);
  EXPECT_EQ(NetFS_OpenFile(h, data, kLockEditing), 0);
  EXPECT_EQ(NetFS_GetLastError(), 9u) << "a second edit open fails, even in this process";
  EXPECT_EQ(NetFS_OpenFile(h, data, kLockReading), 1) << "a read open turns the entry into a read entry";
  EXPECT_EQ(NetFS_OpenFile(h, data, kLockEditing), 1);
  EXPECT_EQ(NetFS_CloseFile(h, data), 1u);
  EXPECT_EQ(NetFS_OpenFile(h, data, kLockEditing), 1);

  // Request 18 makes an empty folder, saved at once; an existing path is 12.
  EXPECT_EQ(NetFS_CreateDirectory(h, "\\a"), 0);
  EXPECT_EQ(NetFS_GetLastError(), 12u);
  EXPECT_EQ(NetFS_OpenFile(h, "\\fresh", kLockEditing), 1) << "an edit open of a new name only locks it";
  EXPECT_FALSE(NetFS_GetEntry(h, "\\fresh"));
  EXPECT_EQ(NetFS_CreateDirectory(h, "\\fresh"), 1);
  EXPECT_EQ(NetFS_GetLastError(), 0u);
  NetFS_CloseFile(h, "\\fresh");
  EXPECT_EQ(NetFS_CreateDirectory(h, "\\notes\\inner"), 0) << "a stream is no folder to hold one";
  NetFS_CloseContainer(h);
  h = OpenAdmin();
  ASSERT_NE(h, nullptr);
  const auto fresh = NetFS_GetEntry(h, "\\fresh");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->flags & kDirectoryFlag, kDirectoryFlag) << "the folder is in the container after reopening";
  EXPECT_EQ(NetFS_OpenFile(h, data, kLockEditing), 1);

  // Every client call of this process shares one client UUID: releasing on
  // the handle releases every lock of the process on the container.
  EXPECT_EQ(NetFS_ReleaseAllLocks(h), 1u);
  EXPECT_EQ(NetFS_OpenFile(h, data, kLockEditing), 1);

  // A log-on entry of this client is kept until it disconnects; then a guest
  // logs on, who may only read.
  EXPECT_TRUE(NetFS_Login(h, "guest", ""));
  EXPECT_EQ(NetFS_OpenFile(h, "\\notes", kLockEditing), 1) << "still the administrator's entry";
  NetFS_CloseFile(h, "\\notes");
  EXPECT_TRUE(NetFS_Disconnect(h));
  EXPECT_TRUE(NetFS_Login(h, "guest", ""));
  EXPECT_EQ(NetFS_OpenFile(h, "\\notes", kLockEditing), 0);
  EXPECT_EQ(NetFS_GetLastError(), 7u);
  EXPECT_EQ(NetFS_OpenFile(h, "\\notes", kLockReading), 1);
  EXPECT_EQ(NetFS_CreateDirectory(h, "\\new"), 0);
  EXPECT_EQ(NetFS_GetLastError(), 7u);

  // Not logged on: 14. Unknown container handle: 8.
  EXPECT_FALSE(NetFS_Login(h, "guest", "wrong"));
  EXPECT_EQ(NetFS_GetLastError(), 5u);
  EXPECT_TRUE(NetFS_Disconnect(h));
  EXPECT_FALSE(NetFS_ReadFile(h, "\\notes"));
  EXPECT_EQ(NetFS_GetLastError(), 14u);
  NetFSHandle unknown;
  unknown.handleNumber = 999;
  EXPECT_EQ(NetFS_OpenFile(&unknown, "\\notes", kLockReading), 0);
  EXPECT_EQ(NetFS_GetLastError(), 8u);
  EXPECT_EQ(NetFS_CloseFile(&unknown, "\\notes"), 0u);
  NetFS_CloseContainer(h);
}

TEST_F(ContainerStoreTest, RenameStatusesAndWritingBack) {
  NetFSHandle* h = OpenAdmin();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(NetFS_Rename(h, "\\notes", "a"), 0);
  EXPECT_EQ(NetFS_GetLastError(), 15u);
  EXPECT_EQ(NetFS_Rename(h, "\\missing", "b"), 0);
  EXPECT_EQ(NetFS_GetLastError(), 3u);
  EXPECT_EQ(NetFS_OpenFile(h, "\\Designs\\Amp?PCB\\data", kLockReading), 1);
  EXPECT_EQ(NetFS_Rename(h, "\\Designs", "Boards"), 0);
  EXPECT_EQ(NetFS_GetLastError(), 10u) << "something below it is open";
  EXPECT_EQ(NetFS_Rename(h, "\\Designs\\", "Boards"), 0);
  EXPECT_EQ(NetFS_GetLastError(), 10u);
  NetFS_CloseFile(h, "\\Designs\\Amp?PCB\\data");
  // An open neighbour whose name merely begins with the entry's is no reason
  // to refuse.
  EXPECT_EQ(NetFS_OpenFile(h, "\\notes2", kLockEditing), 1);
  EXPECT_EQ(NetFS_Rename(h, "\\notes", "memo"), 1);
  EXPECT_EQ(NetFS_Rename(h, "\\memo", "notes"), 1);
  NetFS_CloseFile(h, "\\notes2");
  // The system files keep their names: the container opens only with them.
  EXPECT_EQ(NetFS_Rename(h, "\\users?system", "old users"), 0);
  EXPECT_EQ(NetFS_GetLastError(), 7u);
  EXPECT_EQ(NetFS_Rename(h, "\\Permissions?System", "x"), 0);
  EXPECT_EQ(NetFS_GetLastError(), 7u);
  EXPECT_EQ(NetFS_Rename(h, "\\notes", "NOTES"), 1) << "same name in other case";
  EXPECT_EQ(NetFS_Rename(h, "\\Designs", "Boards"), 1);
  auto root = NetFS_ListDirectory(h, "\\");
  ASSERT_TRUE(root);
  EXPECT_EQ(Names(*root), (std::vector<std::string>{"users?system", "permissions?system", "a", "Boards", "NOTES"}));
  EXPECT_TRUE(NetFS_ReadFile(h, "\\Boards\\Amp?PCB\\data")) << "the store goes on with the new file";
  NetFS_CloseContainer(h);

  // The rename is in the file on disk.
  auto bytes = pl3test::ReadFileBytes(path);
  const netfs_fixture::Bytes image(bytes.begin(), bytes.end());
  NetfsVolume v = NetfsVolumeFromMemory(image.data(), image.size());
  ASSERT_TRUE(NetfsOpenVolume(v, nullptr));
  DirectoryListing listing;
  ASSERT_EQ(NetfsListDirectory(v, "\\boards\\", listing, nullptr), NetfsResult::Ok);
  EXPECT_EQ(Names(listing), std::vector<std::string>{"Amp?PCB"});
  EXPECT_FALSE(fs::exists(SavingPathBeside(path)));
  ASSERT_NE((h = OpenAdmin()), nullptr) << "the renamed container opens again";
  NetFS_CloseContainer(h);
}

TEST_F(ContainerStoreTest, WorkingCopyLivesWhileOpenAndTheTimeIsRestored) {
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(path, old);
  NetFSHandle* h = OpenAdmin();
  ASSERT_NE(h, nullptr);
  const std::string working = dir + "/Amp.tmp";
  EXPECT_EQ(NetFS_WorkingCopyPath(NetFS_FullPath(path.c_str())), NetFS_FullPath(working.c_str()));
  ASSERT_TRUE(fs::exists(working));
  EXPECT_EQ(pl3test::ReadFileBytes(working), WorkingCopyOf(pl3test::ReadFileBytes(path)));
  fs::last_write_time(path, fs::file_time_type::clock::now());  // touched while open
  NetFS_CloseContainer(h);
  EXPECT_FALSE(fs::exists(working));
  // Restored to the 100 ns the platform's file times hold.
  EXPECT_LT(std::chrono::abs(fs::last_write_time(path) - old), std::chrono::nanoseconds(100));
}

TEST_F(ContainerStoreTest, WrittenContainerKeepsItsNewTime) {
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(path, old);
  NetFSHandle* h = OpenAdmin();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(NetFS_WriteFile(h, "\\Designs\\New?pcb\\data", "fresh", 5), 1);
  auto stored = NetFS_ReadFile(h, "\\Designs\\New?pcb\\data");
  ASSERT_TRUE(stored);
  ASSERT_TRUE(DecompressStoredFile(*stored));
  EXPECT_EQ(std::string(stored->begin(), stored->end()), "fresh");
  NetFS_CloseContainer(h);
  EXPECT_GT(fs::last_write_time(path), old);

  // Nobody writes the store's own files.
  h = OpenAdmin();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(NetFS_WriteFile(h, "\\users?system", "x", 1), 0);
  EXPECT_EQ(NetFS_GetLastError(), 7u);
  EXPECT_EQ(NetFS_WriteFile(h, "\\PERMISSIONS?SYSTEM", "x", 1), 0);
  EXPECT_EQ(NetFS_GetLastError(), 7u);
  NetFS_CloseContainer(h);
  h = OpenAdmin();
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(NetFS_ReadFile(h, "\\Designs\\New?pcb\\data")) << "the administrator still logs on";
  NetFS_CloseContainer(h);

  // A guest may not write.
  h = NetFS_OpenContainer(path.c_str(), "guest", "");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(NetFS_WriteFile(h, "\\Designs\\Other?pcb\\data", "x", 1), 0);
  EXPECT_EQ(NetFS_GetLastError(), 7u);
  NetFS_CloseContainer(h);
}

// Several files written in one call replace the container once, with all
// of them; a call with one file refused writes none of them.
TEST_F(ContainerStoreTest, FilesWrittenTogetherReplaceTheContainerOnceAllOrNone) {
  NetFSHandle* h = OpenAdmin();
  ASSERT_NE(h, nullptr);
  pl3test::FileReplacements replaced(dir);
  ASSERT_TRUE(replaced.Watching());
  const std::string big(20000, 'd');  // more than a block, so that the layout moves
  const NetFSFileContent both[] = {{"\\Designs\\Amp?PCB\\data", big.data(), static_cast<std::uint32_t>(big.size())},
                                   {"\\Designs\\Amp?PCB\\description", "a board", 7}};
  ASSERT_EQ(NetFS_WriteFiles(h, both, 2), 1);
  EXPECT_EQ(replaced.RenamesOnto("Amp.p3p"), 1) << "one save for both files";
  const auto read = [&](const char* path) {
    auto stored = NetFS_ReadFile(h, path);
    if (!stored || NetFS_GetLastError() != kNetfsOk || !DecompressStoredFile(*stored)) return std::string("?");
    return std::string(stored->begin(), stored->end());
  };
  EXPECT_EQ(read("\\Designs\\Amp?PCB\\data"), big);
  EXPECT_EQ(read("\\Designs\\Amp?PCB\\description"), "a board");
  EXPECT_EQ(read("\\notes"), "remember the milk") << "what the call did not name stays";

  const std::string before = pl3test::ReadFileBytes(path);
  struct Refused {
    const char* second;
    std::uint32_t error;
  };
  for (const Refused& c : {Refused{"\\users?system", kNetfsAccessDenied}, Refused{"\\notes\\inner", kNetfsPathNotFound}}) {
    SCOPED_TRACE(c.second);
    const NetFSFileContent files[] = {{"\\Designs\\Amp?PCB\\data", "new", 3}, {c.second, "x", 1}};
    EXPECT_EQ(NetFS_WriteFiles(h, files, 2), 0);
    EXPECT_EQ(NetFS_GetLastError(), c.error);
    EXPECT_EQ(replaced.RenamesOnto("Amp.p3p"), 1) << "a refused write saves nothing";
    EXPECT_EQ(pl3test::ReadFileBytes(path), before);
    EXPECT_EQ(read("\\Designs\\Amp?PCB\\data"), big) << "the first file is not written either";
  }
  NetFS_CloseContainer(h);
}

TEST_F(ContainerStoreTest, FailedLogOnStillClosesTheContainer) {
  NetFSHandle* h = NetFS_OpenContainer(path.c_str(), "Administrator", "wrong");
  ASSERT_NE(h, nullptr) << "the open succeeds without a log-on";
  EXPECT_FALSE(h->loggedIn);
  EXPECT_FALSE(NetFS_ReadFile(h, "\\notes"));
  EXPECT_EQ(NetFS_GetLastError(), 14u);
  NetFS_CloseContainer(h);
  EXPECT_FALSE(fs::exists(dir + "/Amp.tmp"));
  EXPECT_TRUE(fs::remove(path)) << "the file is closed";
}

// The working copy of a killed process: while that process runs it keeps
// its copy (another process's open makes none and its close leaves it);
// once it is killed, the next open takes the copy over, renews it and
// removes it at close.
TEST_F(ContainerStoreTest, AWorkingCopyIsKeptWhileItsProcessRunsAndRenewedAfterItsKilled) {
  const std::string working = dir + "/Amp.tmp";
  const pid_t child = pl3test::ForkWaitingChild([&] {
    NetFS_CloseAll();
    NetFS_Initialise();
    return NetFS_OpenContainer(path.c_str(), "Administrator", "abc") != nullptr && fs::exists(working);
  });
  ASSERT_GT(child, 0);
  // The other process's copy, one byte changed so that a renewal would show.
  std::string marked = pl3test::ReadFileBytes(working);
  ASSERT_EQ(marked, WorkingCopyOf(pl3test::ReadFileBytes(path)));
  marked[100] = static_cast<char>(marked[100] ^ 0x55);
  pl3test::WriteFileBytes(working, marked);
  NetFSHandle* h = OpenAdmin();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(pl3test::ReadFileBytes(working), marked) << "a running process's copy is not replaced";
  NetFS_CloseContainer(h);
  EXPECT_EQ(pl3test::ReadFileBytes(working), marked) << "nor removed";

  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(fs::exists(working)) << "a killed process leaves its copy";
  h = OpenAdmin();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(pl3test::ReadFileBytes(working), WorkingCopyOf(pl3test::ReadFileBytes(path))) << "taken over and renewed";
  NetFS_CloseContainer(h);
  EXPECT_FALSE(fs::exists(working));
  EXPECT_TRUE(fs::exists(path));
}

// What stands at the working copy's name decides: only a copy the program
// made and marked is renewed and removed at close. Anything else there is
// the user's, a container saved under that name above all, and stays as it
// was while the container opens and closes without a working copy; so does
// a left copy when the container itself is damaged and refused.
TEST_F(ContainerStoreTest, OnlyAWorkingCopyTheProgramMadeIsReplacedAndNothingOfADamagedOne) {
  const std::string working = dir + "/Amp.tmp";
  const netfs_fixture::Bytes olderImage = netfs_fixture::MakeStandard().image;
  const std::string older(olderImage.begin(), olderImage.end());
  std::string wrongCount = WorkingCopyOf(older);
  wrongCount[wrongCount.size() - 8] = static_cast<char>(wrongCount[wrongCount.size() - 8] + 1);
  struct Case {
    const char* what;
    std::string before;
    bool leftAlone;
  };
  const Case cases[] = {
      {"an older copy of the program's", WorkingCopyOf(older), false},
      {"a copy of the program's cut short", WorkingCopyOf(older).substr(0, older.size() + 5), true},
      {"a mark whose count is not the bytes before it", wrongCount, true},
      {"the user's own container", older, true},
      {"an empty file", "", true},
      {"notes of the user's", "my notes on the amplifier\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pl3test::WriteFileBytes(working, c.before);
    NetFSHandle* h = OpenAdmin();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(pl3test::ReadFileBytes(working), c.leftAlone ? c.before : WorkingCopyOf(pl3test::ReadFileBytes(path)));
    EXPECT_EQ(NetFS_WriteFile(h, "\\Designs\\New?pcb\\data", "fresh", 5), 1) << "the container works without a copy";
    NetFS_CloseContainer(h);
    EXPECT_EQ(fs::exists(working), c.leftAlone);
    if (c.leftAlone) {
      EXPECT_EQ(pl3test::ReadFileBytes(working), c.before);
    }
  }
  // A damaged container beside the copy a killed process left of it.
  auto damaged = netfs_fixture::MakeStandard().image;
  netfs_fixture::Put32(damaged, 12, 500);
  const std::string broken = WriteContainer(dir, "Broken.p3p", damaged);
  pl3test::WriteFileBytes(dir + "/Broken.tmp", WorkingCopyOf(older));
  EXPECT_EQ(NetFS_OpenContainer(broken.c_str(), "Administrator", ""), nullptr);
  EXPECT_EQ(pl3test::ReadFileBytes(dir + "/Broken.tmp"), WorkingCopyOf(older));
}

// Two containers of one base name in one folder share the working copy's
// name: the first opened keeps the copy, the second makes none, and closing
// the second leaves the first's copy.
TEST_F(ContainerStoreTest, TwoContainersOfOneBaseNameDoNotTakeEachOthersCopy) {
  const std::string library = WriteContainer(dir, "Amp.p3l", netfs_fixture::MakeStandard().image);
  NetFSHandle* project = OpenAdmin();
  ASSERT_NE(project, nullptr);
  NetFSHandle* lib = NetFS_OpenContainer(library.c_str(), "Administrator", "");
  ASSERT_NE(lib, nullptr);
  NetFS_CloseContainer(lib);
  EXPECT_EQ(pl3test::ReadFileBytes(dir + "/Amp.tmp"), WorkingCopyOf(pl3test::ReadFileBytes(path)));
  NetFS_CloseContainer(project);
  EXPECT_FALSE(fs::exists(dir + "/Amp.tmp"));
}

TEST_F(ContainerStoreTest, ContainerNamedLikeItsWorkingCopySurvivesClose) {
  const std::string tmp = WriteContainer(dir, "scratch.tmp", netfs_fixture::MakeStandard().image);
  NetFSHandle* h = NetFS_OpenContainer(tmp.c_str(), "Administrator", "");
  ASSERT_NE(h, nullptr);
  NetFS_CloseContainer(h);
  EXPECT_TRUE(fs::exists(tmp));
}

namespace {
std::vector<ByteBuffer> gNotified;
std::uint32_t gNestedSize = 0;
NetFSHandle* gHandle = nullptr;
void RecordNotification(const ByteBuffer& request) {
  gNotified.push_back(request);
  gNestedSize = NetFS_GetFileSize(gHandle, "\\notes");  // a client call from inside a broadcast
}
}  // namespace

TEST_F(ContainerStoreTest, BroadcastReachesTheHandlerWhichMayCallTheStore) {
  gNotified.clear();
  gHandle = OpenAdmin();
  ASSERT_NE(gHandle, nullptr);
  NetFS_RegisterNotificationHandler(0, &RecordNotification);
  const std::uint32_t data[2] = {1, 0x41414141};
  NetFS_BroadcastNotification(gHandle, data, sizeof data);
  EXPECT_EQ(NetFS_GetLastError(), 0u);
  ASSERT_EQ(gNotified.size(), 1u);
  const ByteBuffer& r = gNotified[0];
  ASSERT_EQ(r.size(), 28u + sizeof data);
  std::uint32_t code, kind;
  std::memcpy(&code, r.data(), 4);
  std::memcpy(&kind, r.data() + 28, 4);
  EXPECT_EQ(code, 34u);
  EXPECT_EQ(kind, 1u);
  EXPECT_GT(gNestedSize, 0u);
  NetFS_CloseContainer(gHandle);
}

TEST_F(ContainerStoreTest, MissingRepliesAreRetriedFiveTimes) {
  NetFSHandle* h = OpenAdmin();
  ASSERT_NE(h, nullptr);
  NetFS_DropRequestsForTests(24, 4);  // the fifth try gets its reply
  EXPECT_GT(NetFS_GetFileSize(h, "\\notes"), 0u);
  EXPECT_EQ(NetFS_GetLastError(), 0u);
  NetFS_DropRequestsForTests(24, 5);  // five tries without a reply
  EXPECT_EQ(NetFS_GetFileSize(h, "\\notes"), 0u);
  EXPECT_EQ(NetFS_GetLastError(), 4u);
  NetFS_DropRequestsForTests(0);
  EXPECT_GT(NetFS_GetFileSize(h, "\\notes"), 0u);
  NetFS_CloseContainer(h);
}

TEST_F(ContainerStoreTest, CloseAllClosesEverything) {
  ASSERT_NE(OpenAdmin(), nullptr);
  NetFS_CloseAll();
  EXPECT_FALSE(NetFS_IsInitialised());
  EXPECT_FALSE(fs::exists(dir + "/Amp.tmp"));
  EXPECT_EQ(NetFS_OpenContainer(path.c_str(), "Administrator", "abc"), nullptr);
  EXPECT_EQ(NetFS_GetLastError(), 1u);
}

namespace {
std::vector<std::string> gRemoved;  // paths of kind-2 notifications
void RecordRemoval(const ByteBuffer& request) {
  std::uint32_t kind = 0;
  if (request.size() >= 32) std::memcpy(&kind, request.data() + 28, 4);
  if (kind == kNotifyEntryRemoved && request.size() >= 32 + kRequestPathSize)
    gRemoved.emplace_back(reinterpret_cast<const char*>(request.data()) + 32);
}

// Whether a fresh process opening the container sees exactly these names in
// the folder, and reads the given stream.
bool OtherProcessSees(const std::string& container, const char* folder, const std::vector<std::string>& names,
                      const char* stream) {
  const pid_t child = pl3test::ForkWaitingChild([&] {
    NetFS_CloseAll();
    NetFS_Initialise();
    NetFSHandle* h = NetFS_OpenContainer(container.c_str(), "Administrator", "abc");
    if (!h) return false;
    auto listing = NetFS_ListDirectory(h, folder);
    return listing && Names(*listing) == names && NetFS_ReadFile(h, stream).has_value();
  });
  if (child < 0) return false;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return true;
}

// The administrator's handle, after writing the streams, listening for
// removals; null when a write failed.
NetFSHandle* OpenAdminWith(const std::string& container, const std::vector<const char*>& streams) {
  gRemoved.clear();
  NetFS_RegisterNotificationHandler(0, &RecordRemoval);
  NetFSHandle* h = NetFS_OpenContainer(container.c_str(), "Administrator", "abc");
  for (const char* stream : streams)
    if (h && !NetFS_WriteFile(h, stream, stream, 1)) return nullptr;
  return h;
}
}  // namespace

TEST_F(ContainerStoreTest, DeleteRemovesItemsAndFoldersAndSavesTheContainer) {
  NetFSHandle* h = OpenAdminWith(path, {"\\Designs\\Pre?PCB\\data", "\\Designs\\Pre?PCB\\description",
                                   "\\a\\deep\\Filter?schematic\\data"});
  ASSERT_NE(h, nullptr);

  // An item: the directory with its streams goes, its neighbours stay.
  EXPECT_EQ(NetFS_DeleteEntry(h, "\\designs\\pre?pcb"), 1);
  EXPECT_EQ(NetFS_GetLastError(), 0u);
  auto designs = NetFS_ListDirectory(h, "\\Designs\\");
  ASSERT_TRUE(designs);
  EXPECT_EQ(Names(*designs), std::vector<std::string>{"Amp?PCB"});
  EXPECT_FALSE(NetFS_ReadFile(h, "\\Designs\\Pre?PCB\\description"));
  EXPECT_EQ(gRemoved, std::vector<std::string>{"\\designs\\pre?pcb"}) << "announced once, with the path asked";

  // A folder with a folder and an item below it.
  EXPECT_EQ(NetFS_DeleteEntry(h, "\\a\\"), 1);
  auto root = NetFS_ListDirectory(h, "\\");
  ASSERT_TRUE(root);
  EXPECT_EQ(Names(*root), (std::vector<std::string>{"users?system", "permissions?system", "Designs", "notes"}));
  EXPECT_FALSE(NetFS_GetEntry(h, "\\a\\deep\\Filter?schematic\\data"));
  EXPECT_TRUE(NetFS_ReadFile(h, "\\Designs\\Amp?PCB\\data")) << "the store goes on with the saved file";
  NetFS_CloseContainer(h);
  EXPECT_EQ(gRemoved.size(), 2u);
  EXPECT_FALSE(fs::exists(SavingPathBeside(path)));

  EXPECT_TRUE(OtherProcessSees(path, "\\", {"users?system", "permissions?system", "Designs", "notes"},
                               "\\Designs\\Amp?PCB\\data"))
      << "the container opened anew lacks the deleted entries and keeps the others";
  EXPECT_TRUE(OtherProcessSees(path, "\\Designs\\", {"Amp?PCB"}, "\\notes"));
}

TEST_F(ContainerStoreTest, DeleteRefusalsChangeNothing) {
  NetFSHandle* h = OpenAdminWith(path, {"\\Lib\\One?pcb\\data", "\\Library\\Two?pcb\\data"});
  ASSERT_NE(h, nullptr);
  const auto before = pl3test::ReadFileBytes(path);
  struct Case {
    const char* path;
    const char* locked;  // held before the delete, or null
    std::uint32_t mode;
    std::uint32_t status;
  } cases[] = {
      {"\\missing", nullptr, 0, 3},
      {"\\Designs\\Amp?PCB\\nothing", nullptr, 0, 3},
      {"\\notes\\below a file", nullptr, 0, 3},
      {"\\", nullptr, 0, 3},
      {"", nullptr, 0, 3},
      {"\\users?system", nullptr, 0, 7},
      {"\\PERMISSIONS?SYSTEM", nullptr, 0, 7},
      {"\\Designs\\Amp?PCB", "\\Designs\\Amp?PCB", kLockEditing, 9},
      {"\\Designs\\Amp?PCB", "\\Designs\\Amp?PCB", kLockReading, 10},
      {"\\Designs\\Amp?PCB", "\\designs\\amp?pcb\\data", kLockEditing, 10},
      {"\\Designs", "\\Designs\\Amp?PCB\\data", kLockReading, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    if (c.locked) {
      ASSERT_EQ(NetFS_OpenFile(h, c.locked, c.mode), 1);
    }
    EXPECT_EQ(NetFS_DeleteEntry(h, c.path), 0);
    EXPECT_EQ(NetFS_GetLastError(), c.status);
    if (c.locked) NetFS_CloseFile(h, c.locked);
  }
  EXPECT_EQ(pl3test::ReadFileBytes(path), before) << "a refused delete writes nothing";
  EXPECT_TRUE(gRemoved.empty()) << "a refused delete is not announced";

  // A lock on a neighbour whose name merely begins with the path's is no
  // reason to refuse.
  ASSERT_EQ(NetFS_OpenFile(h, "\\Library\\Two?pcb\\data", kLockEditing), 1);
  EXPECT_EQ(NetFS_DeleteEntry(h, "\\Lib"), 1);
  EXPECT_TRUE(NetFS_ReadFile(h, "\\Library\\Two?pcb\\data"));
  NetFS_CloseContainer(h);

  // A guest may read but not delete; one not logged on gets 14.
  h = NetFS_OpenContainer(path.c_str(), "guest", "");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(NetFS_DeleteEntry(h, "\\notes"), 0);
  EXPECT_EQ(NetFS_GetLastError(), 7u);
  EXPECT_TRUE(NetFS_Disconnect(h));
  EXPECT_EQ(NetFS_DeleteEntry(h, "\\notes"), 0);
  EXPECT_EQ(NetFS_GetLastError(), 14u);
  NetFS_CloseContainer(h);
  NetFSHandle unknown;
  unknown.handleNumber = 999;
  EXPECT_EQ(NetFS_DeleteEntry(&unknown, "\\notes"), 0);
  EXPECT_EQ(NetFS_GetLastError(), 8u);
  EXPECT_EQ(NetFS_DeleteEntry(&unknown, std::string(kRequestPathSize, 'x').c_str()), 0);
  EXPECT_EQ(NetFS_GetLastError(), 3u) << "a path too long for its field is not cut to another entry";
}
