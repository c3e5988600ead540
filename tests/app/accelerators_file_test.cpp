// The key bindings file: what the program writes at start, and how the
// reader applies a user's edits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/accelerators_file.h"
#include "app/builtin_commands.h"
#include "app/command_table.h"
#include "app/settings_block.h"
#include "app/start_values.h"
#include "tests/support/test_paths.h"

namespace {

// The name alone does not identify a record: tools.select, for one, is looked up under kinds 1 and
// 32. The pointer leads into the live table and is null when nothing matches.
const CommandRecord* Find(const char* name, std::uint32_t kind) {
  for (std::uint32_t i = 0; i < LiveCommandTable.count; ++i) {
    const CommandRecord& r = LiveCommandTable.records[i];
    if (!std::strcmp(r.name, name) && r.contextBit == kind) return &r;
  }
  return nullptr;
}

std::string Keys(const char* name, std::uint32_t kind = 1) {
  const CommandRecord* r = Find(name, kind);
  if (!r) return "<none>";
  return r->keyText ? r->keyText : "";
}

class BindingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = pl3test::MakeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // RegisterCommands takes its folder from this buffer when the settings name none, so it has to
    // be filled before a test calls it.
    std::strcpy(DirectoryBuffer(ConfigurationFolder), folder_.c_str());
    path_ = folder_ + "/accelerators.txt";
  }
  std::string folder_, path_;
};

TEST_F(BindingsFile, FirstStartWritesEveryCommandAndASecondStartKeepsIt) {
  RegisterCommands();
  const std::string first = pl3test::ReadFileBytes(path_);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.back(), '\n');
  std::size_t lines = 0;
  // The comparison adds 1 for each line feed, and since the last byte is a line feed too, the sum
  // is the number of lines.
  for (char c : first) lines += c == '\n';
  EXPECT_EQ(lines, 215u);
  EXPECT_EQ(first.find('\r'), std::string::npos);
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // file begins with the line.
  EXPECT_EQ(first.rfind("edit.accept=0x000d\n", 0), 0u);
  EXPECT_NE(first.find("\nwindows.next=0x0075\n"), std::string::npos);
  // The distance from the start of this line to the end of the file equals the line's own length,
  // so nothing follows it.
  EXPECT_EQ(first.size() - first.rfind("windows.next=0x0075\n"), std::strlen("windows.next=0x0075\n"));
  // The codes are virtual keys in hexadecimal: 0x0011 is Ctrl, 0x0010 is Shift and 0x0043 is C. A
  // command without keys still gets its line, with nothing after the equals sign.
  for (const char* line : {"\nedit.copy=0x0011,0x0043\n", "\ninsert.dxf=0x0011,0x0010,0x005a\n",
                           "\ntools.activatelinkededitor=0x0011,0x00df\n", "\ntools.copyandincrement=0x006b\n",
                           "\ntools.zoomlevel.10=0x0030\n", "\ninsert.arc.ends=\n", "\ntools.zoomlevel.1=0x0031\n"})
    EXPECT_NE(first.find(line), std::string::npos) << line;
  // Each name once, in case-free order.
  EXPECT_EQ(first.find("edit.delete="), first.rfind("edit.delete="));
  // Names are ordered as text, not by number, so 10 comes before 2. The names are compared without
  // the rest of the line: the equals sign sorts after the digit 0 and would otherwise put 10 ahead
  // of 1.
  EXPECT_LT(first.find("tools.zoomlevel.1="), first.find("tools.zoomlevel.10="));
  EXPECT_LT(first.find("tools.zoomlevel.10="), first.find("tools.zoomlevel.2="));
  EXPECT_STREQ(GetCommandKeyText(1, 2257), "Ctrl+C");

  // The second start finds the file the first one wrote, and reading it back must lead to the same
  // bytes.
  RegisterCommands();
  EXPECT_EQ(pl3test::ReadFileBytes(path_), first);
}

TEST_F(BindingsFile, UserLinesReplaceTheDefaults) {
  // Spaces around the equals sign and the comma, a carriage return and empty lines must all be
  // tolerated, and names match in either case. For tools.select, 0x10053 keeps its low 16 bits,
  // 0x0053, which is S.
  pl3test::WriteFileBytes(path_,
                          "edit.copy = 0x0011 , 0x0043\r\n"
                          "\n\n"
                          "insert.line=\n"
                          "tools.select=0x0020\n"
                          "TOOLS.SELECT=0x0011,0x10053\n"         // the last line wins; low 16 bits
                          "tools.undo=0x0011,zz,0x005a\n"         // a token without a hex start is skipped
                          "tools.redo=0x0011,0x0010,0x0059,0x0041\n"
                          "no.such.command=0x0041\n"
                          "garbage line without equals 0x0041\n");
  RegisterCommands();
  EXPECT_EQ(Keys("edit.copy"), "Ctrl+C");
  EXPECT_EQ(Keys("insert.line"), "");
  // Looked up under kind 32, whereas another test finds the same name under kind 1: one line in
  // the file serves the records of both.
  EXPECT_EQ(Keys("tools.select", 32), "Ctrl+S");
  // With zz dropped, 0x0011 and 0x005a remain, which is Ctrl+Z.
  EXPECT_EQ(Keys("tools.undo"), "Ctrl+Z");
  EXPECT_EQ(Find("tools.redo", 1)->keyCount, 4u);
  EXPECT_EQ(Keys("edit.delete"), "");  // not named: unbound, since the file exists
  const std::string written = pl3test::ReadFileBytes(path_);
  EXPECT_NE(written.find("\nedit.copy=0x0011,0x0043\n"), std::string::npos);
  EXPECT_NE(written.find("\ninsert.line=\n"), std::string::npos);
  EXPECT_NE(written.find("\ntools.select=0x0011,0x0053\n"), std::string::npos);
  EXPECT_NE(written.find("\ntools.redo=0x0011,0x0010,0x0059,0x0041\n"), std::string::npos);
  // A line for an unknown command is not carried over when the file is written back.
  EXPECT_EQ(written.find("no.such.command"), std::string::npos);
}

TEST_F(BindingsFile, TheSettingsConfigurationFolderHoldsTheFile) {
  // The settings name another configuration folder than the directory
  // buffer: the bindings are read from there and written back there.
  const std::string moved = pl3test::MakeTempDir("moved_configuration");
  // 0x0058 is X, unlike the default C, so the resulting key text shows which file was read.
  pl3test::WriteFileBytes(moved + "/accelerators.txt", "edit.copy=0x0011,0x0058\n");
  SettingsBlock block{};
  block.ConfigurationPath = const_cast<char*>(moved.c_str());
  Settings = &block;
  RegisterCommands();
  // The global points at a local block, so it is reset before the block goes out of scope and
  // before other tests register commands.
  Settings = nullptr;
  EXPECT_EQ(Keys("edit.copy"), "Ctrl+X");
  EXPECT_FALSE(std::filesystem::exists(path_)) << "the buffer's folder is left alone";
  const std::string written = pl3test::ReadFileBytes(moved + "/accelerators.txt");
  EXPECT_NE(written.find("\nedit.copy=0x0011,0x0058\n"), std::string::npos);
  // The default for edit.accept is 0x000d, but the file that was read does not name it, so it is
  // unbound and its line is empty.
  EXPECT_EQ(written.rfind("edit.accept=\n", 0), 0u) << "written back whole, in normal form";

  // Without the field the buffer serves.
  Settings = &block;
  block.ConfigurationPath = nullptr;
  RegisterCommands();
  Settings = nullptr;
  // The buffer's folder has held no file so far, so the defaults apply again and a new file is
  // written there.
  EXPECT_EQ(Keys("edit.copy"), "Ctrl+C");
  EXPECT_TRUE(std::filesystem::exists(path_));
}

TEST_F(BindingsFile, AnEmptyFileUnbindsEverythingAndAMissingOneKeepsDefaults) {
  pl3test::WriteFileBytes(path_, "");
  // An existing file replaces the defaults even with no lines in it, so each record ends up with
  // no keys. Only a missing file leaves the defaults in place.
  RegisterCommands();
  for (std::uint32_t i = 0; i < LiveCommandTable.count; ++i) ASSERT_EQ(LiveCommandTable.records[i].keyCount, 0u);
  EXPECT_EQ(GetCommandKeyText(1, 2257), nullptr);

  // RegisterCommands has to be followed by a removal here, so that the next read meets a path
  // without a file.
  std::remove(path_.c_str());
  ReadAcceleratorsFile(path_.c_str());
  EXPECT_EQ(Keys("edit.copy"), "");  // the table keeps what it had
  // Binds a key first, so that the following read of a missing file has something it could wrongly
  // clear. 17 and 67 are Ctrl and C.
  SetCommandKeys2("edit.copy", 17, 67);
  ReadAcceleratorsFile((folder_ + "/none.txt").c_str());
  EXPECT_EQ(Keys("edit.copy"), "Ctrl+C");
}

// A start that finds the bindings as it would write them leaves the file
// alone (no new file is renamed over it); a file that holds anything else,
// one byte short or one line long, gets the bindings.
TEST_F(BindingsFile, OnlyChangedBindingsAreWrittenAgain) {
  RegisterCommands();
  const std::string written = pl3test::ReadFileBytes(path_);
  struct stat before {};
  ASSERT_EQ(stat(path_.c_str(), &before), 0);
  RegisterCommands();
  struct stat again {};
  ASSERT_EQ(stat(path_.c_str(), &again), 0);
  // Renaming a new file over the old one would give the path another inode, so an equal number
  // shows the file was left in place, which equal bytes alone could not.
  EXPECT_EQ(again.st_ino, before.st_ino);
  EXPECT_EQ(pl3test::ReadFileBytes(path_), written);

  std::string changed = written;
  // Flipping one bit in the middle keeps the length the same, so a check of the size alone would
  // miss this change.
  changed[written.size() / 2] ^= 1;
  for (const std::string& held : {written.substr(0, written.size() - 1), written + "edit.copy=0x0041\n", changed}) {
    pl3test::WriteFileBytes(path_, held);
    // The writer is called directly because RegisterCommands would first read the altered file and
    // take its bindings over.
    WriteAcceleratorsFile(&LiveCommandTable, path_.c_str());
    EXPECT_EQ(pl3test::ReadFileBytes(path_), written) << held.size() << " bytes held";
  }
}

TEST_F(BindingsFile, LongLinesAndOddBytesAreHarmless) {
  std::string text = "edit.copy=" + std::string(10000, ' ') + "0x43";
  // Together with the 0x43 after the long run of spaces this makes 3001 codes, all on one line.
  for (int i = 0; i < 3000; ++i) text += ",0x0041";
  text += "\n" + std::string(5000, 'n') + "=0x41\n";
  // The zero byte is added as a single character because a string literal would end at it.
  // Skipping it joins the digits to 0x0054, which is T; stopping at it would lose them.
  text += std::string("insert.line=0x00") + '\0' + "54\n";
  pl3test::WriteFileBytes(path_, text);
  RegisterCommands();
  EXPECT_EQ(Find("edit.copy", 1)->keyCount, 3001u);
  EXPECT_EQ(Keys("insert.line"), "T");  // the zero byte is skipped
}

// Codes that no key of the layout gives, the key left of 1 of another
// layout among them, are read, named by their own character and written back
// as they were; a second start reads the same bindings from the file.
TEST_F(BindingsFile, CodesNoKeyGivesComeBackUnchanged) {
  struct Case {
    const char* name;
    const char* line;
    std::vector<std::uint16_t> codes;
    const char* text;
  };
  // The expected texts agree with naming such a code by its low byte: 0xffff gives the byte 0xFF,
  // while 0x0100 gives a zero byte, which ends the text after "Ctrl+".
  const Case cases[] = {
      {"tools.activatelinkededitor", "0x0011,0x00df", {17, 0xDF}, "Ctrl+\xDF"},
      {"edit.copy", "0x0011,0x0010,0x00e8", {17, 16, 0xE8}, "Ctrl+Shift+\xE8"},
      {"edit.cut", "0x0007", {0x07}, "\x07"},
      {"edit.paste", "0x0011,0x0100", {17, 0x0100}, "Ctrl+"},
      {"tools.select", "0xffff", {0xFFFF}, "\xFF"},
      {"tools.undo", "0x0008", {8}, "Backspace"},
  };
  std::string file;
  for (const Case& c : cases) file += std::string(c.name) + "=" + c.line + "\n";
  pl3test::WriteFileBytes(path_, file);
  // The first pass reads the lines made above, the second the file that the first pass wrote.
  for (int start = 0; start < 2; ++start) {
    RegisterCommands();
    for (const Case& c : cases) {
      const CommandRecord* r = Find(c.name, 1);
      ASSERT_NE(r, nullptr) << c.name;
      EXPECT_EQ(std::vector<std::uint16_t>(r->keyCodes, r->keyCodes + r->keyCount), c.codes) << c.name;
      EXPECT_EQ(Keys(c.name), c.text) << c.name;
    }
    const std::string written = pl3test::ReadFileBytes(path_);
    for (const Case& c : cases)
      EXPECT_NE(written.find("\n" + std::string(c.name) + "=" + c.line + "\n"), std::string::npos) << c.name;
    for (std::uint32_t i = 0; i < LiveCommandTable.count; ++i) {
      const CommandRecord& r = LiveCommandTable.records[i];
      // Holds for the whole table: a record has a key text exactly when it has at least one key
      // code.
      EXPECT_EQ(r.keyCount == 0, r.keyText == nullptr) << r.name;
    }
  }
}

TEST_F(BindingsFile, WrittenFromAnyTableWithTheFirstRecordsKeys) {
  // The built-in commands are not registered here. The whole file is compared below, so the table
  // must hold no more than these two names.
  AddCommand("b.second", "", 3, 0, nullptr, 0);
  AddCommand("A.first", "", 1, 0, nullptr, 0);
  SetCommandKeys3("b.second", 17, 16, 90);
  WriteAcceleratorsFile(&LiveCommandTable, path_.c_str());
  // A.first was added second but is written first, so the order comes from the names and not from
  // the table.
  EXPECT_EQ(pl3test::ReadFileBytes(path_), "A.first=\nb.second=0x0011,0x0010,0x005a\n");
}

}  // namespace
