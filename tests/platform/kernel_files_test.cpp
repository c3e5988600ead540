/*
 * Checks file calls in the Win32 manner against a real folder, on a host that keeps names of
 * different case apart. The fixture puts files there by their host names; the tests act on them
 * through program paths with drives and backslashes and then look at the host side again. HostPath
 * is the bridge between the two: it finds the stored spelling, and opening, copying, moving and
 * searching are expected to find the same files. An error is read from GetLastError straight after
 * the call that failed, before another call can change it.
 */
#include "platform/kernel_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder named in program form ("C:\tmp\...\files-1").
class Files : public testing::Test {
 protected:
  void SetUp() override {
    host_ = pl3test::MakeTempDir("files");
    dir_ = pl3::ProgramPath(host_);
  }
  std::string P(const std::string& name) const { return dir_ + "\\" + name; }
  // Writes straight to the host with the spelling given, past the calls under test, so a test
  // knows exactly which case is stored. Parent folders are made on the way.
  void Make(const std::string& relativeHost, const std::string& bytes = "") {
    fs::create_directories(fs::path(host_ + "/" + relativeHost).parent_path());
    pl3test::WriteFileBytes(host_ + "/" + relativeHost, bytes);
  }
  // A handle returned here belongs to the caller: left open, it keeps its share mode in force
  // against later opens.
  HANDLE Open(const std::string& name, DWORD access, DWORD share, DWORD creation) const {
    return CreateFile(P(name).c_str(), access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  std::string host_, dir_;
};

TEST_F(Files, HostPathConvertsSeparatorsDropsDrivesAndFindsCase) {
  Make("Boards/Amp/Main.P3P");
  EXPECT_EQ(pl3::HostPath(dir_ + "\\Boards\\Amp\\Main.P3P"), host_ + "/Boards/Amp/Main.P3P");
  EXPECT_EQ(pl3::HostPath(dir_ + "\\boards\\AMP\\main.p3p"), host_ + "/Boards/Amp/Main.P3P");
  EXPECT_EQ(pl3::HostPath("c:" + dir_.substr(2) + "/BOARDS/amp/MAIN.p3p"), host_ + "/Boards/Amp/Main.P3P");
  // What does not exist keeps the case it was given, below the last folder found.
  EXPECT_EQ(pl3::HostPath(dir_ + "\\boards\\New\\Sub.p3p"), host_ + "/Boards/New/Sub.p3p");
  // A doubled separator counts as one, and a trailing one is kept, so the result still says that a
  // folder is meant.
  EXPECT_EQ(pl3::HostPath(dir_ + "\\boards\\\\amp\\"), host_ + "/Boards/Amp/");
  EXPECT_EQ(pl3::HostPath("relative\\name.txt"), "relative/name.txt");
  // A drive with nothing behind it means the current folder, whereas "C:\" is the host's root;
  // DisplayPath shows both as "/".
  EXPECT_EQ(pl3::HostPath("C:"), ".");
  // Drive C: is the host's root; any other drive, or none, opens the same file.
  const std::string bare = dir_.substr(2);
  EXPECT_EQ(pl3::HostPath("D:" + bare + "\\boards\\AMP\\main.p3p"), host_ + "/Boards/Amp/Main.P3P");
  EXPECT_EQ(pl3::HostPath(bare + "\\boards\\AMP\\main.p3p"), host_ + "/Boards/Amp/Main.P3P");
}

TEST_F(Files, LongPathNameSpellsEachComponentAsStored) {
  Make("Sheets/Sub Folder/LM317.Pdf");
  const std::string bare = dir_.substr(2);  // without "C:"
  struct Case {
    std::string given;
    std::string expected;
  };
  // The drive stays as given, lower case included, while slashes become backslashes and a trailing
  // separator is kept. Only the components are looked up.
  const Case cases[] = {
      {dir_ + "\\sheets\\SUB FOLDER\\lm317.pdf", dir_ + "\\Sheets\\Sub Folder\\LM317.Pdf"},
      {"d:" + bare + "/SHEETS/sub folder", "d:" + bare + "\\Sheets\\Sub Folder"},
      {bare + "\\SHEETS\\", bare + "\\Sheets\\"},
  };
  for (const Case& c : cases) {
    char buffer[MAX_PATH];
    const DWORD length = GetLongPathName(c.given.c_str(), buffer, sizeof buffer);
    EXPECT_EQ(length, c.expected.size()) << c.given;
    EXPECT_EQ(std::string(buffer), c.expected) << c.given;
  }
  // A relative path stays relative.
  char previous[MAX_PATH];
  ASSERT_GT(GetCurrentDirectory(sizeof previous, previous), 0u);
  // The current folder belongs to the whole process, so the old one is kept first and put back
  // before the text is compared. The check in between is an EXPECT, which lets the test run on to
  // the line that restores it.
  ASSERT_TRUE(SetCurrentDirectory(dir_.c_str()));
  char relative[MAX_PATH];
  EXPECT_EQ(GetLongPathName("SHEETS\\sub folder\\lm317.PDF", relative, sizeof relative), 27u);
  SetCurrentDirectory(previous);
  EXPECT_STREQ(relative, "Sheets\\Sub Folder\\LM317.Pdf");
}

TEST_F(Files, LongPathNameReportsRoomAndMissingPaths) {
  Make("Sheets/a.pdf");
  const std::string given = dir_ + "\\SHEETS\\A.PDF";
  const std::string expected = dir_ + "\\Sheets\\a.pdf";
  // Room for the characters but not for the NUL, filled with x so that a partial write would show.
  // The size asked for counts the NUL, while the length returned on success does not.
  std::string buffer(expected.size(), 'x');
  // Too small by the NUL: the size needed, nothing written.
  EXPECT_EQ(GetLongPathName(given.c_str(), buffer.data(), static_cast<DWORD>(buffer.size())), expected.size() + 1);
  EXPECT_EQ(buffer, std::string(expected.size(), 'x'));
  EXPECT_EQ(GetLongPathName(given.c_str(), nullptr, 0), expected.size() + 1);
  // In place.
  char same[MAX_PATH];
  std::strcpy(same, given.c_str());
  EXPECT_EQ(GetLongPathName(same, same, sizeof same), expected.size());
  EXPECT_EQ(std::string(same), expected);
  SetLastError(0);
  EXPECT_EQ(GetLongPathName((dir_ + "\\Sheets\\b.pdf").c_str(), same, sizeof same), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetLongPathName("", same, sizeof same), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(ProgramPaths, HostPathsGainDriveCAndComeBackUnchanged) {
  struct Case {
    const char* host;
    const char* program;
  };
  const Case cases[] = {
      {"/home/ann/Boards/a.p3p", "C:\\home\\ann\\Boards\\a.p3p"},
      {"/tmp/", "C:\\tmp\\"},
      {"/", "C:\\"},
      {"Boards/a.p3p", "Boards\\a.p3p"},  // relative: no drive
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pl3::ProgramPath(c.host), c.program) << c.host;
    if (*c.host == '/') {
      EXPECT_EQ(pl3::HostPath(c.program), c.host) << c.program;
    }
  }
}

// What a person reads of a program path: pure text, nothing looked up.
TEST(ProgramPaths, DisplayFormsDropTheDriveAndTurnTheSeparators) {
  struct Case {
    const char* program;
    const char* display;
  };
  // Nothing is resolved: runs of separators become one and a drive is dropped, but "." and ".."
  // stay, where HostPath works them out. A question mark is ordinary text here.
  const Case cases[] = {
      {"C:\\home\\ann\\boards\\a.p3p", "/home/ann/boards/a.p3p"},
      {"c:\\home\\ann", "/home/ann"},           // the drive letter in either case
      {"D:\\home\\ann\\a.p3p", "/home/ann/a.p3p"},  // any drive opens the host's root
      {"C:\\", "/"},
      {"C:", "/"},
      {"C:\\tmp\\", "/tmp/"},                 // a trailing separator stays
      {"C:\\tmp\\\\", "/tmp/"},
      {"\\home\\ann\\a.p3p", "/home/ann/a.p3p"},  // no drive
      {"\\\\server\\share\\a.p3p", "/server/share/a.p3p"},  // a doubled separator opens as one
      {"C:\\home\\\\ann\\a.p3p", "/home/ann/a.p3p"},
      {"boards\\a.p3p", "boards/a.p3p"},      // relative stays relative
      {"..\\boards\\.\\a.p3p", "../boards/./a.p3p"},  // dots as written
      {"a.p3p", "a.p3p"},
      {"C:\\home\\ren\xE9\\caf\xE9.p3p", "/home/ren\xE9/caf\xE9.p3p"},  // Windows-1252 names unchanged
      {"C:\\home\\ann\\a.p3p\\Main?pcb", "/home/ann/a.p3p/Main?pcb"},  // an item inside a container
      {"C:\\x\\a.p3p?pcb\\Main", "/x/a.p3p?pcb/Main"},        // a container's item path with its type
      {"\\Lib\\SO8?package", "/Lib/SO8?package"},              // an item path within its container
      {"/home/ann/a.p3p", "/home/ann/a.p3p"},  // already in display form
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(pl3::DisplayPath(c.program), c.display) << c.program;
}

// A path read off the screen and typed back names the same file.
TEST_F(Files, ADisplayedPathTypedBackOpensTheSameFile) {
  Make("Boards/Amp/Main.P3P");
  // A file in another case, a folder with its trailing separator, and a name that does not exist:
  // the way through the display form must not change what HostPath finds.
  for (const std::string& p : {P("boards\\AMP\\main.p3p"), P("Boards\\"), P("Boards\\new.p3p")})
    EXPECT_EQ(pl3::HostPath(pl3::DisplayPath(p)), pl3::HostPath(p)) << p;
  // Pins the actual file, as the comparison above would also hold if both sides were wrong in the
  // same way.
  EXPECT_EQ(pl3::HostPath(pl3::DisplayPath(P("boards\\AMP\\main.p3p"))), host_ + "/Boards/Amp/Main.P3P");
}

TEST(ProgramPaths, CommandLinePathsCarryTheDriveAndBlanksAreQuoted) {
  struct Case {
    std::vector<const char*> argv;
    const char* line;
  };
  const Case cases[] = {
      {{"/opt/pl3/bin/pl3", "/home/ann/Boards/a.p3p"}, "C:\\opt\\pl3\\bin\\pl3 C:\\home\\ann\\Boards\\a.p3p"},
      {{"pl3", "/home/ann/My Boards/a.p3p"}, "pl3 \"C:\\home\\ann\\My Boards\\a.p3p\""},
      {{"build/app/pl3", "Boards/a.p3l", ""}, "build/app/pl3 Boards/a.p3l \"\""},  // relative: as given
      {{"pl3"}, "pl3"},
  };
  for (const Case& c : cases) {
    // Replaces the command line of the whole process, so the last call decides what GetCommandLine
    // gives. Absolute host paths are turned into program form, and an argument with a blank, or an
    // empty one, is put in quotes.
    pl3::SetProgramArguments(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_STREQ(GetCommandLine(), c.line);
  }
  // Whatever drive a path carries, it opens the host path given.
  pl3::SetProgramArguments(2, cases[0].argv.data());
  const std::string line = GetCommandLine();
  EXPECT_EQ(pl3::HostPath(line.substr(line.find(' ') + 1)), "/home/ann/Boards/a.p3p");
}

TEST_F(Files, FoldersHandedOutCarryTheDrive) {
  char path[MAX_PATH];
  const std::string temp = std::getenv("TMPDIR");
  ASSERT_GT(GetTempPath(sizeof path, path), 0u);
  // The path handed out ends in a separator whether or not TMPDIR does, so one is added to the
  // expected text when it is missing.
  EXPECT_EQ(std::string(path), pl3::ProgramPath(temp.back() == '/' ? temp : temp + "/"));
  EXPECT_EQ(std::string(path, 3), "C:\\");

  const fs::path before = fs::current_path();
  ASSERT_TRUE(SetCurrentDirectory(dir_.c_str()));
  const DWORD n = GetCurrentDirectory(sizeof path, path);
  // Put back through the standard library rather than the calls under test, and before the ASSERT
  // on the result could leave the test early.
  fs::current_path(before);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(std::string(path, n), dir_);
  EXPECT_EQ(dir_.substr(0, 3), "C:\\");
}

TEST_F(Files, ExactCaseWinsOverAnotherCase) {
  // Two files whose names differ in case alone. An exact match wins; for Name.TXT neither is
  // exact, and NAME.txt comes first because 'N' is 0x4E and 'n' is 0x6E.
  Make("Case/name.txt", "lower");
  Make("Case/NAME.txt", "upper");
  EXPECT_EQ(pl3::HostPath(dir_ + "\\case\\NAME.txt"), host_ + "/Case/NAME.txt");
  EXPECT_EQ(pl3::HostPath(dir_ + "\\case\\name.txt"), host_ + "/Case/name.txt");
  EXPECT_EQ(pl3::HostPath(dir_ + "\\case\\Name.TXT"), host_ + "/Case/NAME.txt");  // first in byte order
}

TEST_F(Files, HostPathEdgeCases) {
  Make("Boards/Amp/Main.P3P", "main");
  struct Case {
    std::string program, host;
  };
  // Each ".." cancels the component written before it: in a\..\..\b the first removes a, and the
  // second has nothing left to remove, so it stays. At the root there is nothing above, and it is
  // dropped.
  const Case cases[] = {
      {"", ""},
      {"C:\\", "/"},
      {"\\", "/"},
      {dir_ + "\\Boards\\..\\boards\\amp", host_ + "/Boards/Amp"},
      // "..": taken from the path as written, whether or not the folder it climbs out of exists.
      {dir_ + "\\Missing\\..\\boards\\AMP\\main.p3p", host_ + "/Boards/Amp/Main.P3P"},
      {dir_ + "\\boards\\amp\\..", host_ + "/Boards"},
      {dir_ + "\\.\\boards\\.\\amp\\", host_ + "/Boards/Amp/"},
      {"\\..\\x", "/x"},
      {"..\\..\\a", "../../a"},
      {"a\\..\\..\\b", "../b"},
      {"a\\b\\..", "a"},
      {".\\", "./"},
  };
  for (const Case& c : cases) EXPECT_EQ(pl3::HostPath(c.program), c.host) << c.program;
  // The same rule through an open: Gone is never made, and a host left to resolve the path itself
  // would fail on it.
  HANDLE h = CreateFile((dir_ + "\\Gone\\..\\BOARDS\\amp\\main.p3p").c_str(), GENERIC_READ, FILE_SHARE_READ,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
}

TEST_F(Files, AFolderBelowWhichThePathGoesOnWinsOverAFileOfAnotherCase) {
  // The folder data and the file Data differ in case alone. When more of the path follows, a file
  // cannot be the right match, even if its spelling is exact or it sorts first.
  Make("data/x.txt", "in the folder");
  Make("Data", "a file");  // first in byte order, but a file
  EXPECT_EQ(pl3::HostPath(dir_ + "\\DATA\\x.txt"), host_ + "/data/x.txt");
  EXPECT_EQ(pl3::HostPath(dir_ + "\\Data\\X.TXT"), host_ + "/data/x.txt");  // the exact name is a file
  EXPECT_EQ(pl3::HostPath(dir_ + "\\DATA"), host_ + "/Data");  // the last component may be either
  EXPECT_EQ(pl3::HostPath(dir_ + "\\data"), host_ + "/data");
}

TEST_F(Files, CreationDispositions) {
  DWORD rw = GENERIC_READ | GENERIC_WRITE;
  HANDLE h = Open("a.bin", rw, 0, OPEN_EXISTING);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A missing folder on the way gives a different error from a missing file in a folder that
  // exists.
  EXPECT_EQ(Open("missing\\a.bin", rw, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  h = Open("a.bin", rw, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "hello", 5, &n, nullptr));
  EXPECT_EQ(n, 5u);
  EXPECT_TRUE(CloseHandle(h));

  // CREATE_NEW has to look for the name in any case; otherwise a second file differing only in
  // case would be made.
  EXPECT_EQ(Open("A.BIN", rw, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);

  h = Open("A.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // OPEN_ALWAYS succeeds either way, and the last error tells which: already exists for a file
  // that was there, success for one just made, as with b.bin below.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(GetFileSize(h, nullptr), 5u);
  CloseHandle(h);

  h = Open("a.bin", GENERIC_WRITE, 0, TRUNCATE_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(h, nullptr), 0u);
  CloseHandle(h);

  h = Open("b.bin", GENERIC_WRITE, 0, OPEN_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(h);
  EXPECT_EQ(Open("b.bin", GENERIC_READ, 0, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);  // needs write access
  EXPECT_EQ(pl3::OpenKernelHandleCount(), 0u);
}

TEST_F(Files, ReadWriteSeekAndSize) {
  HANDLE h = Open("data.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
  EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
  char buf[16] = {};
  ASSERT_TRUE(ReadFile(h, buf, 3, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "234");
  EXPECT_EQ(SetFilePointer(h, -2, nullptr, FILE_END), 8u);
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));  // short read at the end
  EXPECT_EQ(std::string(buf, n), "89");
  // Reading at the end succeeds with a count of 0, which is how a caller sees the end; it is not
  // an error.
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(n, 0u);
  // The position is 10, so -20 would lie before the start and is refused.
  EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  // With a high part the offset is 64 bits wide, and the variable comes back holding the upper
  // half of the new position.
  LONG high = 0;
  EXPECT_EQ(SetFilePointer(h, 4, &high, FILE_BEGIN), 4u);
  EXPECT_EQ(high, 0);
  // The file is cut at the current position, so the seek to 4 must come first; 0123 is what
  // remains.
  ASSERT_TRUE(SetEndOfFile(h));
  DWORD sizeHigh = 99;
  EXPECT_EQ(GetFileSize(h, &sizeHigh), 4u);
  EXPECT_EQ(sizeHigh, 0u);
  EXPECT_TRUE(FlushFileBuffers(h));
  CloseHandle(h);
  EXPECT_EQ(pl3test::ReadFileBytes(host_ + "/data.bin"), "0123");

  h = Open("data.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(h);
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
}

TEST_F(Files, ShareModesAreHonoured) {
  // Sharing is checked in both directions: the access asked for must be shared by those who hold
  // the file, and the share mode offered must cover the access they already have.
  HANDLE writer = Open("shared.bin", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Open("shared.bin", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // A reader must let the writer go on writing.
  EXPECT_EQ(Open("shared.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  // It asks only to read, which the writer shares, and lets writing go on, so both conditions
  // hold. The share check must also see the same file under a name in another case.
  HANDLE reader = Open("SHARED.bin", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(DeleteFile(P("shared.bin").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(reader);
  CloseHandle(writer);
  HANDLE locked = Open("shared.bin", GENERIC_READ, 0, OPEN_EXISTING);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Open("shared.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  CloseHandle(locked);
  EXPECT_TRUE(DeleteFile(P("shared.bin").c_str()));
}

TEST_F(Files, AFileHeldWithoutSharingIsNeitherTruncatedNorOverwritten) {
  Make("held.bin", "precious");
  Make("other.bin", "other");
  HANDLE held = Open("held.bin", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // Both dispositions would empty the file, so the share check has to come before any content is
  // touched; the bytes are compared below to prove it.
  for (DWORD creation : {CREATE_ALWAYS, TRUNCATE_EXISTING}) {
    EXPECT_EQ(Open("held.bin", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, creation), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  }
  EXPECT_FALSE(CopyFile(P("other.bin").c_str(), P("held.bin").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(pl3test::ReadFileBytes(host_ + "/held.bin"), "precious");
  // Copying from it is reading, which its holder shares.
  EXPECT_TRUE(CopyFile(P("held.bin").c_str(), P("copy.bin").c_str(), FALSE));
  EXPECT_EQ(pl3test::ReadFileBytes(host_ + "/copy.bin"), "precious");
  CloseHandle(held);
  // With nothing shared even reading is refused, so the file cannot serve as the source of a copy.
  HANDLE locked = Open("held.bin", GENERIC_READ, 0, OPEN_EXISTING);
  EXPECT_FALSE(CopyFile(P("held.bin").c_str(), P("copy2.bin").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(locked);
  EXPECT_TRUE(CopyFile(P("other.bin").c_str(), P("held.bin").c_str(), FALSE));
  EXPECT_EQ(pl3test::ReadFileBytes(host_ + "/held.bin"), "other");
}

TEST_F(Files, ReadOnlyAttributeIsTheWritePermission) {
  Make("ro.txt", "keep");
  std::string name = P("RO.TXT");
  EXPECT_EQ(GetFileAttributes(name.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  ASSERT_TRUE(SetFileAttributes(name.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_NE(GetFileAttributes(name.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(fs::status(host_ + "/ro.txt").permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(Open("ro.txt", GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // The attribute blocks deletion too, although a POSIX host decides that by the folder's
  // permissions.
  EXPECT_FALSE(DeleteFile(name.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  HANDLE reader = Open("ro.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  CloseHandle(reader);
  ASSERT_TRUE(SetFileAttributes(name.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributes(name.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_TRUE(DeleteFile(name.c_str()));
  EXPECT_EQ(GetFileAttributes(name.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_NE(GetFileAttributes(dir_.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST_F(Files, LastWriteTimeIsSetAndReadBack) {
  Make("t.txt", "x");
  // The fields are year, month, weekday, day and then the time, so the 0 is the weekday and 14 the
  // day.
  SYSTEMTIME st{2019, 7, 0, 14, 9, 30, 15, 250};
  FILETIME when;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &when));
  HANDLE h = Open("T.txt", GENERIC_WRITE, 0, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &when));
  CloseHandle(h);

  h = Open("t.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  FILETIME written{};
  ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &written));
  CloseHandle(h);
  EXPECT_EQ(CompareFileTime(&written, &when), 0);
  SYSTEMTIME back{};
  ASSERT_TRUE(FileTimeToSystemTime(&written, &back));
  EXPECT_EQ(back.wYear, 2019);
  EXPECT_EQ(back.wMonth, 7);
  EXPECT_EQ(back.wDay, 14);
  EXPECT_EQ(back.wDayOfWeek, 0);  // a Sunday
  EXPECT_EQ(back.wHour, 9);
  EXPECT_EQ(back.wMilliseconds, 250);

  WIN32_FIND_DATA data;
  HANDLE search = FindFirstFile(P("t.txt").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &when), 0);
  FindClose(search);

  // A copy keeps the time.
  ASSERT_TRUE(CopyFile(P("t.txt").c_str(), P("copy.txt").c_str(), TRUE));
  h = Open("copy.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &written));
  CloseHandle(h);
  EXPECT_EQ(CompareFileTime(&written, &when), 0);
}

// A copy holds exactly the original's bytes, however the kernel moves them:
// an empty file, one larger than any single step, one replacing a longer
// file, and a file whose size the system reports as 0 although it has
// content (/proc), which the in-kernel copy cannot see.
TEST_F(Files, CopiesHoldExactlyTheOriginalsBytes) {
  std::string large(3 * 1024 * 1024 + 17, '\0');
  // 131 is odd, so the first term alone repeats every 256 bytes and each block of 4096 would look
  // the same. Adding i / 4096 makes neighbouring blocks differ, so one copied twice in a row or
  // left out shows.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 131 + i / 4096);
  struct Case {
    const char* what;
    std::string bytes;
    std::string before;  // what the target held
  };
  for (const Case& c : {Case{"empty", "", ""}, Case{"large", large, ""}, Case{"over a longer file", "ab", large}}) {
    SCOPED_TRACE(c.what);
    pl3test::WriteFileBytes(host_ + "/from.bin", c.bytes);
    // The target exists in each case, and in the last it is longer than the source: what lies past
    // the second byte must be gone after the copy.
    pl3test::WriteFileBytes(host_ + "/to.bin", c.before);
    ASSERT_TRUE(CopyFile(P("from.bin").c_str(), P("to.bin").c_str(), FALSE));
    EXPECT_TRUE(pl3test::ReadFileBytes(host_ + "/to.bin") == c.bytes);
  }
  ASSERT_TRUE(CopyFile("/proc/self/status", P("status.txt").c_str(), FALSE));
  EXPECT_NE(pl3test::ReadFileBytes(host_ + "/status.txt").find("Name:"), std::string::npos);
}

TEST_F(Files, CopyMoveAndDelete) {
  Make("src.txt", "source");
  Make("dst.txt", "old");
  // TRUE means that an existing target is to be refused. Copying reports this as
  // ERROR_FILE_EXISTS, while moving below reports ERROR_ALREADY_EXISTS.
  EXPECT_FALSE(CopyFile(P("src.txt").c_str(), P("dst.txt").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  ASSERT_TRUE(CopyFile(P("SRC.txt").c_str(), P("DST.txt").c_str(), FALSE));
  EXPECT_EQ(pl3test::ReadFileBytes(host_ + "/dst.txt"), "source");
  EXPECT_FALSE(CopyFile(P("none.txt").c_str(), P("x.txt").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  EXPECT_FALSE(MoveFile(P("src.txt").c_str(), P("dst.txt").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  Make("dst.txt", "replaced?");
  ASSERT_TRUE(MoveFileEx(P("src.txt").c_str(), P("dst.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(pl3test::ReadFileBytes(host_ + "/dst.txt"), "source");
  EXPECT_FALSE(fs::exists(host_ + "/src.txt"));
  // Looking up the new name in any case finds the file being moved, which must not count as an
  // existing target.
  ASSERT_TRUE(MoveFile(P("dst.txt").c_str(), P("Dst.TXT").c_str()));  // a change of case only
  EXPECT_TRUE(fs::exists(host_ + "/Dst.TXT"));
  EXPECT_FALSE(fs::exists(host_ + "/dst.txt"));
  EXPECT_TRUE(DeleteFile(P("dst.txt").c_str()));
  EXPECT_FALSE(DeleteFile(P("dst.txt").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(Files, Folders) {
  ASSERT_TRUE(CreateDirectory(P("Sub").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectory(P("sub").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectory(P("no\\such").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  Make("Sub/f.txt");
  EXPECT_FALSE(RemoveDirectory(P("SUB").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_FALSE(DeleteFile(P("sub").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  ASSERT_TRUE(DeleteFile(P("sub\\F.TXT").c_str()));
  EXPECT_TRUE(RemoveDirectory(P("SUB").c_str()));
  EXPECT_FALSE(fs::exists(host_ + "/Sub"));
}

TEST_F(Files, TemporaryFolderAndNames) {
  char path[MAX_PATH];
  DWORD length = GetTempPath(sizeof path, path);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(path[length - 1], '\\');
  EXPECT_EQ(GetTempPath(1, path), length + 1);

  char name[MAX_PATH];
  // With number 0 the call picks one itself and makes the file, which reserves the name. Only the
  // first three characters of the prefix are used, so PLabc gives PLa.
  UINT number = GetTempFileName(dir_.c_str(), "PLabc", 0, name);
  ASSERT_NE(number, 0u);
  std::string made = name;
  EXPECT_EQ(made.rfind(dir_ + "\\PLa", 0), 0u) << made;
  EXPECT_EQ(made.substr(made.size() - 4), ".tmp");
  EXPECT_TRUE(fs::exists(pl3::HostPath(made)));
  UINT second = GetTempFileName(dir_.c_str(), "PL", 0, name);
  EXPECT_NE(second, 0u);
  EXPECT_NE(std::string(name), made);
  // A given number is written in hexadecimal, 0x1A as 1A, and the separator at the end of the
  // folder is not doubled.
  EXPECT_EQ(GetTempFileName((dir_ + "\\").c_str(), "x", 0x1A, name), 0x1Au);
  EXPECT_EQ(std::string(name), dir_ + "\\x1A.tmp");
  EXPECT_FALSE(fs::exists(pl3::HostPath(name)));  // a given number makes no file
}

// Collects the names in the order in which the search gives them. A pattern without a match gives
// an empty list; otherwise the loop must end with ERROR_NO_MORE_FILES, so an early stop for
// another reason is noticed.
std::vector<std::string> FindAll(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATA data;
  HANDLE search = FindFirstFile(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return names;
  do names.push_back(data.cFileName);
  while (FindNextFile(search, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  FindClose(search);
  return names;
}

TEST_F(Files, FindFirstFileMatchesWildcardsWithoutRegardToCase) {
  for (const char* name : {"Board.P3P", "board2.p3p", "notes.txt", "README", "a.b.c", "x"}) Make(name, "12345");
  fs::create_directories(host_ + "/Lib");
  using Names = std::vector<std::string>;
  // The lists are ordered without regard to case, so Lib stands between board2.p3p and notes.txt.
  // "*.*" also takes names without a dot, "?" needs exactly one character, so x? misses x, and the
  // entries "." and ".." do not appear.
  struct Case {
    const char* pattern;
    Names expected;
  } cases[] = {
      {"*.p3p", {"Board.P3P", "board2.p3p"}},
      {"*", {"a.b.c", "Board.P3P", "board2.p3p", "Lib", "notes.txt", "README", "x"}},
      {"*.*", {"a.b.c", "Board.P3P", "board2.p3p", "Lib", "notes.txt", "README", "x"}},
      {"?OARD*", {"Board.P3P", "board2.p3p"}},
      {"board?.p3p", {"board2.p3p"}},
      {"*.TXT", {"notes.txt"}},
      {"a.*.c", {"a.b.c"}},
      {"readme", {"README"}},
      {"x?", {}},
      {"*2*", {"board2.p3p"}},
      {"nothing*", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FindAll(P(c.pattern)), c.expected) << c.pattern;

  WIN32_FIND_DATA data;
  HANDLE search = FindFirstFile(P("notes.txt").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  FindClose(search);
  search = FindFirstFile(P("lib").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_TRUE(CloseHandle(search));  // CloseHandle ends a search too

  // No match in a folder that exists and a folder that is missing are told apart by the error.
  EXPECT_EQ(FindFirstFile(P("nothing*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFile(P("nofolder\\*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(pl3::OpenKernelHandleCount(), 0u);
}

// *ab against aab needs a second try: the star first takes nothing, a matches, b does not, and the
// star then has to take one a. Letters are compared without regard to case.
TEST(Wildcards, MatchTable) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*", "", true},          {"*.*", "noext", true},   {"?", "", false},       {"?", "a", true},
      {"a*b*c", "aXbYc", true}, {"a*b*c", "aXbY", false}, {"*ab", "aab", true},   {"**x", "x", true},
      {"A?C", "abc", true},     {"abc", "ABC", true},     {"abc", "abcd", false}, {"*.p3?", "x.P3L", true},
  };
  for (const Case& c : cases) EXPECT_EQ(pl3::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

}  // namespace

namespace {

// Everything a program path names, read through the program's own calls.
std::string ReadAll(const std::string& programPath) {
  HANDLE f = CreateFile(programPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return "<cannot open>";
  char buf[256];
  DWORD got = 0;
  ReadFile(f, buf, sizeof buf, &got, nullptr);
  CloseHandle(f);
  return std::string(buf, got);
}

TEST_F(Files, HostNamesAreUtf8AndNamesTheCodePageLacksStillReopen) {
  // The program's "café" (Windows-1252) is the host's UTF-8 one.
  HANDLE f = Open("caf\xE9.txt", GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  CloseHandle(f);
  // The single byte E9 becomes the two UTF-8 bytes C3 A9 on the host, and a lookup by the
  // program's name finds them again.
  EXPECT_TRUE(fs::exists(host_ + "/caf\xC3\xA9.txt"));
  EXPECT_EQ(pl3::HostPath(P("CAF\xE9.txt")), host_ + "/caf\xC3\xA9.txt");
  // Two names the code page cannot hold, and a folder of that kind.
  Make("\xCE\xA9.txt", "omega");
  // A character that the code page lacks shows as "?", so both files would be "?.txt"; one of them
  // gets ~2 before its ending to keep the names apart.
  Make("\xD0\x96.txt", "zhe");
  Make("\xE2\x88\x9E/inner.txt", "inside");
  WIN32_FIND_DATA data;
  HANDLE find = FindFirstFile(P("*").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  std::vector<std::string> found;
  do found.push_back(data.cFileName);
  while (FindNextFile(find, &data));
  FindClose(find);
  // Sorted, so the test does not rely on the order of the search. The contents are sorted below
  // because either file may have got the plain name.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"?", "?.txt", "?~2.txt", "caf\xE9.txt"}));
  // Each handed-out name opens its own file, and keeps naming it.
  std::vector<std::string> contents{ReadAll(P("?.txt")), ReadAll(P("?~2.txt"))};
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"omega", "zhe"}));
  // Remembers which file the name stood for. A new search must not hand the names out afresh, or a
  // name kept by a caller could open the other file.
  std::string first = ReadAll(P("?.txt"));
  find = FindFirstFile(P("?.txt").c_str(), &data);  // '?' matches one character: both again
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  FindClose(find);
  EXPECT_EQ(ReadAll(P("?.txt")), first);
  EXPECT_EQ(ReadAll(P("?\\inner.txt")), "inside");
  EXPECT_EQ(pl3::ProgramPath(host_ + "/\xE2\x88\x9E/inner.txt"), dir_ + "\\?\\inner.txt");
  // A name never handed out stays missing.
  EXPECT_EQ(ReadAll(P("?~3.txt")), "<cannot open>");
}

}  // namespace
