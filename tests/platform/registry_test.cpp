/*
 * Checks a registry kept in memory and saved to one XML file per root, through the Windows
 * registry calls. Most tests store something, close the handle, call Restart to drop what is in
 * memory, and open the key again, so that the second read has to come from the file. The fixture
 * removes the files before each test, and its helpers check the status of the calls they wrap.
 * Other tests damage a file or make a write fail and look at what is left on disk. The last ones
 * hand text straight to the parser and need no files.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel_files.h"
#include "platform/reset_hooks.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// The cast gives the constant the type the registry calls return, so that EXPECT_EQ compares like
// with like.
constexpr LSTATUS OK = static_cast<LSTATUS>(ERROR_SUCCESS);

// Every test starts with no registry files: a fresh user.
class Registry : public testing::Test {
 protected:
  void SetUp() override {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT}) {
      std::string file = pl3::RegistryFile(root);
      // Copies set aside by an earlier test have to go too: a leftover .corrupt would push the
      // next one to .corrupt.1 and upset the tests that look for them by name. Removing a file
      // that is not there is no error.
      for (const char* suffix : {"", ".tmp", ".corrupt", ".corrupt.1", ".corrupt.2"}) fs::remove(file + suffix);
    }
  }
  // What a restart does: the registry forgets everything it holds in memory.
  static void Restart() { pl3::ResetGlobalStateForTests(); }

  // Opens the key if it exists and otherwise creates it with any missing parents, as in
  // "Mid\\Leaf". The caller closes the handle.
  static HKEY Create(HKEY root, const char* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              OK);
    return key;
  }
  // A test that wants the open to fail passes the status it expects; the handle starts as null, so
  // there is then nothing to close.
  static HKEY OpenKey(HKEY root, const char* path, LSTATUS expected = OK) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(root, path, 0, KEY_READ, &key), expected) << path;
    return key;
  }
  // The size counts the closing NUL, so "abcdef" is stored as 7 bytes.
  static LSTATUS SetString(HKEY key, const char* name, const std::string& text) {
    return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>(text.size() + 1));
  }
  static LSTATUS SetDword(HKEY key, const char* name, DWORD value) {
    return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }
  static std::string GetString(HKEY key, const char* name) {
    char buf[512];
    DWORD size = sizeof buf, type = 0;
    // A failed query gives a marker rather than "", because an empty string is a value the tests
    // store and read back.
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) != OK) return "<missing>";
    EXPECT_TRUE(type == REG_SZ || type == REG_EXPAND_SZ);
    EXPECT_EQ(buf[size - 1], '\0');
    return buf;
  }
  static DWORD GetDword(HKEY key, const char* name) {
    // The same number marks a failed query, so a test must not store 0xDEADBEEF and expect to tell
    // the two apart.
    DWORD value = 0xDEADBEEF, size = sizeof value, type = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != OK) return 0xDEADBEEF;
    EXPECT_EQ(type, REG_DWORD);
    return value;
  }
  static std::vector<std::string> SubkeyNames(HKEY key) {
    std::vector<std::string> names;
    char name[256];
    for (DWORD i = 0;; ++i) {
      // The call takes the buffer size here and puts the name's length, without its NUL, in the
      // same variable, so it has to be set again on each pass.
      DWORD length = sizeof name;
      LSTATUS status = RegEnumKeyEx(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
      if (status == static_cast<LSTATUS>(ERROR_NO_MORE_ITEMS)) break;
      EXPECT_EQ(status, OK);
      EXPECT_EQ(length, std::strlen(name));
      names.push_back(name);
    }
    return names;
  }
  static std::vector<std::string> ValueNames(HKEY key) {
    std::vector<std::string> names;
    char name[256];
    for (DWORD i = 0;; ++i) {
      DWORD length = sizeof name;
      // Any status but OK ends the walk, so a failure part of the way shows up as names missing
      // from the comparison.
      if (RegEnumValue(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != OK) break;
      names.push_back(name);
    }
    return names;
  }
};

TEST_F(Registry, ValuesSurviveARestart) {
  HKEY key = Create(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Pelmora3\\Initialisation");
  ASSERT_EQ(SetString(key, "LastProjectDirectory", "\\home\\ann\\Boards"), OK);
  // The top bit is set to catch a value that turns negative or is cut on its way through the
  // file's text.
  ASSERT_EQ(SetDword(key, "Flags", 0x80000001u), OK);
  // A zero byte, bytes above 0x7F and markup characters: data that cannot stand in XML as it is
  // and has to be encoded.
  const BYTE blob[] = {0, 1, 2, 0xFE, 0xFF, '<', '&'};
  ASSERT_EQ(RegSetValueEx(key, "Placement", 0, REG_BINARY, blob, sizeof blob), OK);
  ASSERT_EQ(SetString(key, "Odd", "tab\there & <there> \"quoted\""), OK);
  ASSERT_EQ(SetString(key, "Empty", ""), OK);
  RegCloseKey(key);
  EXPECT_TRUE(fs::exists(pl3::RegistryFile(HKEY_CURRENT_USER)));

  Restart();
  // The path and the value names are spelt in another case than they were stored in, so lookups
  // have to ignore case.
  key = OpenKey(HKEY_CURRENT_USER, "software\\CORVANE\\pelmora3\\initialisation");
  EXPECT_EQ(GetString(key, "lastprojectdirectory"), "\\home\\ann\\Boards");
  EXPECT_EQ(GetDword(key, "FLAGS"), 0x80000001u);
  EXPECT_EQ(GetString(key, "Odd"), "tab\there & <there> \"quoted\"");
  EXPECT_EQ(GetString(key, "Empty"), "");
  // Larger than the seven bytes stored, so that the size handed back is the value's own and not
  // the buffer's.
  BYTE back[16];
  DWORD size = sizeof back, type = 0;
  ASSERT_EQ(RegQueryValueEx(key, "Placement", nullptr, &type, back, &size), OK);
  EXPECT_EQ(type, REG_BINARY);
  ASSERT_EQ(size, sizeof blob);
  EXPECT_EQ(std::memcmp(back, blob, sizeof blob), 0);
  RegCloseKey(key);
}

TEST_F(Registry, EnumerationIsSortedWithoutRegardToCaseAndStable) {
  HKEY key = Create(HKEY_CURRENT_USER, "Order");
  // Created out of order. Plain byte order would put "Beta" before "alpha2", since capitals sort
  // first; the expected lists are in an order that ignores case, with "ALPHA" before "alpha2"
  // because it is the shorter of the two.
  for (const char* name : {"gamma", "Beta", "alpha2", "ALPHA", "delta"}) RegCloseKey(Create(key, name));
  for (const char* name : {"zeta", "Eta", "theta", "ETA2"}) SetDword(key, name, 1);
  const std::vector<std::string> keys = {"ALPHA", "alpha2", "Beta", "delta", "gamma"};
  const std::vector<std::string> values = {"Eta", "ETA2", "theta", "zeta"};
  EXPECT_EQ(SubkeyNames(key), keys);
  EXPECT_EQ(ValueNames(key), values);
  RegCloseKey(key);
  // The order must also hold for a tree built from the file, not just for one built by these
  // calls.
  Restart();
  key = OpenKey(HKEY_CURRENT_USER, "order");
  EXPECT_EQ(SubkeyNames(key), keys);
  EXPECT_EQ(ValueNames(key), values);

  // A name keeps the case it was created with.
  HKEY again = Create(key, "BETA");
  RegCloseKey(again);
  // Changes the data of "zeta" but neither renames it nor adds a second value, as the list and the
  // count of 4 below confirm.
  SetDword(key, "ZETA", 2);
  EXPECT_EQ(SubkeyNames(key), keys);
  EXPECT_EQ(ValueNames(key), values);
  EXPECT_EQ(GetDword(key, "zeta"), 2u);

  DWORD subkeys = 0, count = 0, longestKey = 0, longestName = 0, longestData = 0;
  ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subkeys, &longestKey, nullptr, &count, &longestName,
                            &longestData, nullptr, nullptr),
            OK);
  EXPECT_EQ(subkeys, 5u);
  EXPECT_EQ(count, 4u);
  // Lengths leave out the NUL: "alpha2" has 6 letters and "theta" 5, while the longest data is a
  // DWORD's 4 bytes.
  EXPECT_EQ(longestKey, 6u);
  EXPECT_EQ(longestName, 5u);
  EXPECT_EQ(longestData, 4u);
  RegCloseKey(key);
}

TEST_F(Registry, AnInterruptedWriteLeavesThePreviousFile) {
  HKEY key = Create(HKEY_CURRENT_USER, "Safe");
  ASSERT_EQ(SetDword(key, "Count", 1), OK);
  const std::string file = pl3::RegistryFile(HKEY_CURRENT_USER);
  // The file as it stands with Count = 1; each failed write below must leave exactly these bytes.
  const std::string before = pl3test::ReadFileBytes(file);

  for (int stage : {1, 2}) {
    // A fault is used up by the write it breaks, so each stage sets its own.
    pl3::SetRegistryWriteFaultForTests(stage);
    EXPECT_EQ(SetDword(key, "Count", 2), static_cast<LSTATUS>(ERROR_REGISTRY_IO_FAILED)) << stage;
    EXPECT_EQ(pl3test::ReadFileBytes(file), before) << stage;
    EXPECT_TRUE(fs::exists(file + ".tmp")) << stage;  // what the crash left behind
    EXPECT_EQ(GetDword(key, "Count"), 1u) << stage;  // the failed change is not kept
  }

  // The next start ignores the half-written temporary file.
  RegCloseKey(key);
  // Memory is dropped while the .tmp file still lies beside the real one, so the load has to
  // choose between them.
  Restart();
  key = OpenKey(HKEY_CURRENT_USER, "Safe");
  EXPECT_EQ(GetDword(key, "Count"), 1u);
  // The leftover must not block the next save, and that save must clear it away.
  ASSERT_EQ(SetDword(key, "Count", 3), OK);
  EXPECT_FALSE(fs::exists(file + ".tmp"));
  RegCloseKey(key);
  Restart();
  key = OpenKey(HKEY_CURRENT_USER, "Safe");
  EXPECT_EQ(GetDword(key, "Count"), 3u);
  RegCloseKey(key);
}

// Writing a value as it already is leaves the file alone (the start writes
// many settings back unchanged): a write that would fail does not happen.
// A different value or type is written.
TEST_F(Registry, WritingAValueAsItIsRewritesNothing) {
  HKEY key = Create(HKEY_CURRENT_USER, "Same");
  ASSERT_EQ(SetDword(key, "Count", 1), OK);
  ASSERT_EQ(SetString(key, "Name", "a"), OK);
  // The fault stays armed through the two unchanged writes, which succeed because they never reach
  // the file. The third call, a real change, sets it off, and the same call then succeeds once the
  // fault is spent.
  pl3::SetRegistryWriteFaultForTests(2);
  EXPECT_EQ(SetDword(key, "count", 1), OK);  // the same value, named in another case
  EXPECT_EQ(SetString(key, "Name", "a"), OK);
  // These four bytes are the DWORD 1 in little-endian order, so the type is the only thing that
  // differs from the stored value.
  EXPECT_EQ(RegSetValueEx(key, "Count", 0, REG_BINARY, reinterpret_cast<const BYTE*>("\1\0\0\0"), 4),
            static_cast<LSTATUS>(ERROR_REGISTRY_IO_FAILED))
      << "another type is a change, written (and failing here)";
  ASSERT_EQ(RegSetValueEx(key, "Count", 0, REG_BINARY, reinterpret_cast<const BYTE*>("\1\0\0\0"), 4), OK);
  RegCloseKey(key);
  Restart();
  key = OpenKey(HKEY_CURRENT_USER, "Same");
  EXPECT_EQ(GetString(key, "Name"), "a");
  DWORD type = 0, size = 4;
  BYTE data[4];
  ASSERT_EQ(RegQueryValueEx(key, "Count", nullptr, &type, data, &size), OK);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  RegCloseKey(key);
}

TEST_F(Registry, AnUnreadableFileIsKeptAsideAndTheRootStartsEmpty) {
  const std::string file = pl3::RegistryFile(HKEY_CURRENT_USER);
  // The file is put in place with no Restart, so this root must not have been loaded before the
  // open that follows.
  pl3test::WriteFileBytes(file, "<registry><key name=\"A\">");  // cut short
  // This open makes the root load: the broken file is moved aside and the key is not found,
  // although the text names it.
  OpenKey(HKEY_CURRENT_USER, "A", static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(pl3test::ReadFileBytes(file + ".corrupt"), "<registry><key name=\"A\">");
  HKEY key = Create(HKEY_CURRENT_USER, "A");
  EXPECT_NE(key, nullptr);
  RegCloseKey(key);
}

// A file of `levels` keys, each inside the one before.
std::string NestedKeys(std::size_t levels) {
  // NestedKeys(2) gives two opening tags inside the registry element and then two closing ones.
  // Loops build the text, so a depth of 50000 costs no stack here.
  std::string text = "<registry>";
  for (std::size_t i = 0; i < levels; ++i) text += "<key name=\"k\">";
  for (std::size_t i = 0; i < levels; ++i) text += "</key>";
  return text + "</registry>";
}

TEST_F(Registry, EveryUnreadableFileIsKeptAsideWithoutReplacingAnEarlierOne) {
  const std::string file = pl3::RegistryFile(HKEY_CURRENT_USER);
  // Three separate grounds for refusal: text cut short, keys nested beyond the limit of 512, and a
  // root element of the wrong name.
  const std::string texts[] = {"<registry><key name=\"A\">", NestedKeys(50000), "<other/>"};
  for (const std::string& text : texts) {
    pl3test::WriteFileBytes(file, text);
    // Without this the root would go on using what it holds in memory and never read the file just
    // written.
    Restart();
    OpenKey(HKEY_CURRENT_USER, "k", static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
    HKEY key = Create(HKEY_CURRENT_USER, "Fresh");  // defaults in use: the root works and saves
    RegCloseKey(key);
  }
  // The first file keeps the plain name and later ones take the next free number, so no earlier
  // copy is lost.
  EXPECT_EQ(pl3test::ReadFileBytes(file + ".corrupt"), texts[0]);
  EXPECT_EQ(pl3test::ReadFileBytes(file + ".corrupt.1"), texts[1]);
  EXPECT_EQ(pl3test::ReadFileBytes(file + ".corrupt.2"), texts[2]);

  // The machine's branch goes back to its defaults.
  const std::string machineFile = pl3::RegistryFile(HKEY_LOCAL_MACHINE);
  // 600 levels are past the limit, so the file is refused although it is well formed.
  pl3test::WriteFileBytes(machineFile, NestedKeys(600));
  Restart();
  HKEY init = OpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\Pelmora3\\Initialisation");
  // The refused file holds no such value, so the 4 can only come from the built-in defaults.
  EXPECT_EQ(GetDword(init, "NumberOfBackups"), 4u);
  RegCloseKey(init);
  EXPECT_EQ(pl3test::ReadFileBytes(machineFile + ".corrupt"), NestedKeys(600));
}

TEST_F(Registry, KeysNestNoDeeperThanAFileCanHold) {
  std::string path;
  // 512 names, the greatest depth the parser accepts. A key one level deeper could be saved but
  // not loaded: the whole file would be refused at the next start, so the calls have to refuse it
  // first.
  for (int i = 0; i < 512; ++i) path += "k\\";
  HKEY deepest = Create(HKEY_CURRENT_USER, path.c_str());
  ASSERT_NE(deepest, nullptr);
  HKEY key = nullptr;
  // This would be level 513.
  EXPECT_EQ(RegCreateKeyEx(deepest, "one", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                           nullptr),
            static_cast<LSTATUS>(ERROR_BADKEY));
  EXPECT_EQ(key, nullptr);
  // A copy that would land too deep is refused as well, and the deepest key
  // still reads back after a restart.
  HKEY top = OpenKey(HKEY_CURRENT_USER, "k");
  // Whatever is copied would land below level 512, so the first subkey is already too deep.
  EXPECT_EQ(RegCopyTree(top, nullptr, deepest), static_cast<LSTATUS>(ERROR_BADKEY));
  RegCloseKey(top);
  RegCloseKey(deepest);
  Restart();
  RegCloseKey(OpenKey(HKEY_CURRENT_USER, path.c_str()));
  // No copy set aside means that the file with 512 levels was read and accepted.
  EXPECT_FALSE(fs::exists(pl3::RegistryFile(HKEY_CURRENT_USER) + ".corrupt"));
}

TEST_F(Registry, QuerySizesAndMissingValues) {
  HKEY key = Create(HKEY_CURRENT_USER, "Sizes");
  ASSERT_EQ(SetString(key, "Name", "abcdef"), OK);
  DWORD size = 0, type = 0;
  // With no buffer the call only reports the size: six letters and the NUL make 7.
  ASSERT_EQ(RegQueryValueEx(key, "Name", nullptr, &type, nullptr, &size), OK);
  EXPECT_EQ(size, 7u);
  char small[4];
  size = sizeof small;
  // A buffer that is too small still gets the full size back, so that a caller can allocate it and
  // ask again.
  EXPECT_EQ(RegQueryValueEx(key, "Name", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
            static_cast<LSTATUS>(ERROR_MORE_DATA));
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(RegQueryValueEx(key, "Other", nullptr, &type, nullptr, &size), static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
  // A string set without its NUL still reads back with one.
  ASSERT_EQ(RegSetValueEx(key, "NoNul", 0, REG_SZ, reinterpret_cast<const BYTE*>("xyz"), 3), OK);
  EXPECT_EQ(GetString(key, "NoNul"), "xyz");
  // A DWORD must come with four bytes; two are refused, and the value is not created.
  EXPECT_EQ(RegSetValueEx(key, "Bad", 0, REG_DWORD, reinterpret_cast<const BYTE*>("xy"), 2),
            static_cast<LSTATUS>(ERROR_INVALID_PARAMETER));
  char name[3];
  DWORD length = sizeof name;
  // Index 0 is "Name", which needs five characters with its NUL and does not fit in three.
  EXPECT_EQ(RegEnumValue(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
            static_cast<LSTATUS>(ERROR_MORE_DATA));
  ASSERT_EQ(RegDeleteValue(key, "NAME"), OK);
  EXPECT_EQ(RegDeleteValue(key, "NAME"), static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
  RegCloseKey(key);
  // The first close ended the handle, so the second must be reported as an error.
  EXPECT_EQ(RegCloseKey(key), static_cast<LSTATUS>(ERROR_INVALID_HANDLE));
}

TEST_F(Registry, DeletingKeys) {
  HKEY top = Create(HKEY_CURRENT_USER, "Top");
  // Creates "Mid" on the way, which gives it the subkey that makes the plain delete below fail.
  HKEY leaf = Create(top, "Mid\\Leaf");
  EXPECT_EQ(RegDeleteKey(top, "mid"), static_cast<LSTATUS>(ERROR_ACCESS_DENIED));  // it has a subkey
  ASSERT_EQ(RegDeleteTree(top, "MID"), OK);
  // The handle was open when its key went with the tree. It still counts as a handle, but writing
  // through it fails, and it has to be closed as usual.
  EXPECT_EQ(SetDword(leaf, "x", 1), static_cast<LSTATUS>(ERROR_KEY_DELETED));
  RegCloseKey(leaf);
  RegCloseKey(Create(top, "Single"));
  ASSERT_EQ(RegDeleteKey(top, "single"), OK);
  EXPECT_EQ(RegDeleteKey(top, "single"), static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(SubkeyNames(top).empty());
  RegCloseKey(top);
  // Deletions have to reach the file too, or the old keys would come back here.
  Restart();
  HKEY again = OpenKey(HKEY_CURRENT_USER, "Top");
  EXPECT_TRUE(SubkeyNames(again).empty());
  RegCloseKey(again);
}

TEST_F(Registry, MachineBranchStartsFromTheDefaultsAndCopiesIntoTheUsersBranch) {
  HKEY machine = OpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\Pelmora3\\Directories");
  ASSERT_NE(machine, nullptr);
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  // The expected text is built from this machine's own HOME, turned into the program's form.
  // Backslashes at its end are taken off so that joining a folder does not double them.
  std::string homeProgram = pl3::ProgramPath(home);
  while (homeProgram.size() > 1 && homeProgram.back() == '\\') homeProgram.pop_back();
  EXPECT_EQ(GetString(machine, "ProjectPath"), homeProgram + "\\Pelmora3\\Projects");
  EXPECT_EQ(GetString(machine, "ConfigurationPath"), pl3::ProgramPath(pl3::ConfigFolder()));
  RegCloseKey(machine);
  {
    // The folders under home are handed out with the drive, as the program
    // recognises absolute paths.
    const std::string savedHome = home;
    // The old value was copied first, because the pointer from getenv may not outlive a setenv.
    // The slash at the end tests that the joined path has no double backslash.
    setenv("HOME", "/home/ann/", 1);
    // The default folders are worked out from HOME when the branch is loaded, so a change of HOME
    // shows only after a restart.
    Restart();
    HKEY folders = OpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\Pelmora3\\Directories");
    const std::string project = GetString(folders, "ProjectPath");
    const std::string config = GetString(folders, "ConfigurationPath");
    RegCloseKey(folders);
    // HOME is put back before the checks, and the restart after it drops the defaults made from
    // the false one, which the rest of the test must not see.
    setenv("HOME", savedHome.c_str(), 1);
    Restart();
    EXPECT_EQ(project, "C:\\home\\ann\\Pelmora3\\Projects");
    EXPECT_EQ(config.substr(0, 3), "C:\\");
    EXPECT_EQ(pl3::HostPath(config), pl3::ConfigFolder());
  }
  HKEY init = OpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\Pelmora3\\Initialisation");
  EXPECT_EQ(GetDword(init, "NumberOfBackups"), 4u);
  RegCloseKey(init);
  EXPECT_FALSE(fs::exists(pl3::RegistryFile(HKEY_LOCAL_MACHINE)));  // nothing written until changed

  // Start-up's copy of the machine branch into the user's.
  HKEY user = Create(HKEY_CURRENT_USER, "SOFTWARE\\Corvane");
  HKEY source = OpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE");
  // Copies what is inside "Corvane", not the key itself, so the destination has to be the user's
  // own "Corvane" for the paths to match.
  ASSERT_EQ(RegCopyTree(source, "Corvane", user), OK);
  RegCloseKey(source);
  RegCloseKey(user);
  Restart();
  HKEY copied = OpenKey(HKEY_CURRENT_USER, "Software\\Corvane\\Pelmora3\\Directories");
  EXPECT_EQ(GetString(copied, "ProjectPath"), homeProgram + "\\Pelmora3\\Projects");
  RegCloseKey(copied);
}

TEST_F(Registry, RootsAreSeparate) {
  HKEY key = Create(HKEY_CLASSES_ROOT, "PL3ProjectFile\\shell\\open\\command");
  // A null name means the key's default value, which is read back below under the name "".
  ASSERT_EQ(SetString(key, nullptr, "pl3 \"%1\""), OK);
  RegCloseKey(key);
  // The key was made under another root, so the user's branch must not find it.
  OpenKey(HKEY_CURRENT_USER, "PL3ProjectFile", static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
  Restart();
  key = OpenKey(HKEY_CLASSES_ROOT, "pl3projectfile\\SHELL\\open\\command");
  EXPECT_EQ(GetString(key, ""), "pl3 \"%1\"");
  RegCloseKey(key);
  EXPECT_TRUE(fs::exists(pl3::RegistryFile(HKEY_CLASSES_ROOT)));
}

TEST_F(Registry, AnyNameAndTextSurviveARestart) {
  // Names and texts as the program may store them: control characters,
  // markup characters, and bytes of a Windows code page that are not UTF-8.
  const std::string names[] = {"Tab\tName", "Line\nBreak", "\x01Low", "Caf\xE9", "<&\"'>", " spaced "};
  // Each text goes with the name at the same index. The literal is split after \xDC because a hex
  // escape takes in every hex digit that follows, and the b of "bung" is one. An XML reader turns
  // a bare tab or line break in an attribute into a space, so these have to be written as escapes.
  const std::string texts[] = {"a\tb", "first\r\nsecond", "\x01\x1F", "C:\\\xDC""bung\\\xB5m", "<&\"'>", "  "};
  HKEY key = Create(HKEY_CURRENT_USER, "Odd Names");
  for (std::size_t i = 0; i < std::size(names); ++i) {
    ASSERT_EQ(SetString(key, names[i].c_str(), texts[i]), OK) << i;
    // A subkey of the same name beside the value: the two are kept apart, and key names need the
    // same escaping.
    RegCloseKey(Create(key, names[i].c_str()));
  }
  RegCloseKey(key);
  Restart();
  key = OpenKey(HKEY_CURRENT_USER, "odd names");
  ASSERT_NE(key, nullptr);
  for (std::size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(GetString(key, names[i].c_str()), texts[i]) << i;
    HKEY sub = OpenKey(key, names[i].c_str());
    RegCloseKey(sub);
  }
  // No two names may have merged or been lost on the way.
  EXPECT_EQ(SubkeyNames(key).size(), std::size(names));
  RegCloseKey(key);
}

}  // namespace

namespace {

TEST(RegistryText, MalformedFilesAreRefused) {
  // The refused numbers sit just outside what fits: 4294967296 is one more than a DWORD holds, and
  // "0a1" has an odd count of hex digits. A key name may not be empty or hold a backslash, which
  // separates the parts of a path. A type without a name is accepted as a number, such as 42, but
  // an unknown name is not.
  struct Case {
    const char* text;
    bool readable;
  } cases[] = {
      {"<registry version=\"1\"/>", true},
      {"<registry><key name=\"A\"><value name=\"v\" type=\"REG_DWORD\" data=\"0x10\"/></key></registry>", true},
      {"<registry><value name=\"b\" type=\"REG_BINARY\" data=\"0aFF\" encoding=\"hex\"/></registry>", true},
      {"<registry><value name=\"n\" type=\"42\" data=\"00\" encoding=\"hex\"/></registry>", true},
      {"", false},
      {"<other/>", false},
      {"<registry><key name=\"A\">", false},
      {"<registry><key name=\"\"/></registry>", false},
      {"<registry><key name=\"A\\B\"/></registry>", false},
      {"<registry><value name=\"v\" type=\"REG_DWORD\" data=\"4294967296\"/></registry>", false},
      {"<registry><value name=\"v\" type=\"REG_DWORD\" data=\"12x\"/></registry>", false},
      {"<registry><value name=\"v\" type=\"REG_QWORD\" data=\"\"/></registry>", false},
      {"<registry><value name=\"b\" type=\"REG_BINARY\" data=\"0a1\" encoding=\"hex\"/></registry>", false},
      {"<registry><value name=\"b\" type=\"REG_BINARY\" data=\"zz\" encoding=\"hex\"/></registry>", false},
      {"<registry><value name=\"b\" type=\"REG_WHAT\" data=\"\"/></registry>", false},
  };
  for (const Case& c : cases) EXPECT_EQ(pl3::ParseRegistryText(c.text), c.readable) << c.text;
}

TEST(RegistryText, NestingIsBoundedWithoutExhaustingTheStack) {
  EXPECT_TRUE(pl3::ParseRegistryText(NestedKeys(512)));
  // 513 is the first depth refused, which pins the limit exactly. The larger ones check that the
  // parser gives up at the limit instead of recursing through the whole text.
  for (std::size_t levels : {513u, 5000u, 50000u}) EXPECT_FALSE(pl3::ParseRegistryText(NestedKeys(levels))) << levels;
}

}  // namespace
