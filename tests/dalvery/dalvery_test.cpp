// The datasheet library, loaded as the program loads it, against a private
// MariaDB server: look-ups, adding and removing entries, the connection
// settings, escaping and the failures the user may meet.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog_hooks.h"
#include "platform/dynlib.h"
#include "platform/kernel_files.h"
#include "platform/registry.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "tests/dalvery/mariadb_server.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait_limits.h"

namespace {

namespace fs = std::filesystem;

// Shared by all tests here; made and deleted by ServerEnvironment, so it is valid only between its
// SetUp and TearDown.
pl3test::MariaDbServer* gServer = nullptr;
// Stays false when the server cannot start, which makes each Datasheets test skip itself rather
// than fail.
bool gServerStarted = false;

// Runs one server for the whole test program, since googletest calls a global environment once
// before the first test and once after the last. Tests therefore share its tables and must reset
// what they change.
class ServerEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    gServer = new pl3test::MariaDbServer;
    gServerStarted = gServer->Start();
  }
  void TearDown() override {
    delete gServer;
    gServer = nullptr;
  }
};
// The initializer registers the environment before main runs. Googletest takes ownership and
// deletes it, so nothing here may.
testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new ServerEnvironment);

constexpr const char* kSettingsKey = "SOFTWARE\\Corvane\\Pelmora3\\Dalvery";
// Dialog numbers that the hooks are keyed by. In the first dialog, control 1001 shows the
// attribute, 1002 the filename and 1003 is the "..." button; in the second, 1004 to 1007 are
// server, user, password and database.
constexpr int kAddDatasheet = 101;
constexpr int kConfigure = 102;
// Compared in full with the recorded message boxes, so a change of wording in the library has to
// be made here too.
constexpr const char* kAddQuestion =
    "The datasheet could not be looked up, would you like to add this datasheet to the database?";
constexpr const char* kDeleteQuestion = "Are you sure you want to delete this entry from the database?";

using LookUp = int (*)(const char*, const char*);
using Configure = int (*)();

// Gives each test an empty table, working connection settings, a folder holding one PDF and a
// freshly loaded library. Tests queue answers or set dialog hooks first, then call an export, then
// look at the recorded boxes, choosers and opened files.
class Datasheets : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping returns from SetUp and leaves out the test body, but TearDown still runs, with
    // library_ still null.
    if (!gServerStarted) GTEST_SKIP() << "no MariaDB server: " << gServer->Why();
    // Rows from an earlier test would otherwise turn a missing entry into a found one.
    ASSERT_TRUE(gServer->Run("DELETE FROM datasheets")) << gServer->Why();
    WriteSettings({{"MySQL_Server", "localhost"}, {"MySQL_User", "root"}, {"MySQL_Database", "sheets"}});
    host_ = pl3test::MakeTempDir("sheets");
    // The same folder in two spellings: host_ is used to create files, folder_ is what the library
    // is given.
    folder_ = pl3::ProgramPath(host_) + "\\Sheets";
    fs::create_directories(host_ + "/Sheets/sub");
    pl3test::WriteFileBytes(host_ + "/Sheets/sub/a.pdf", "%PDF");
    library_ = LoadLibrary(DALVERY_LIBRARY);
    ASSERT_NE(library_, nullptr) << pl3::LastDynlibError();
    dalvery_ = reinterpret_cast<LookUp>(GetProcAddress(library_, "Dalvery"));
    modify_ = reinterpret_cast<LookUp>(GetProcAddress(library_, "ModifyDatasheet"));
    configure_ = reinterpret_cast<Configure>(GetProcAddress(library_, "ConfigureDatasheet"));
    ASSERT_TRUE(dalvery_ && modify_ && configure_);
  }
  void TearDown() override {
    // Null when SetUp skipped or the load failed.
    if (library_) FreeLibrary(library_);
  }

  // Creates the settings key and writes each value as REG_SZ without its NUL.
  static void WriteSettings(const std::vector<std::pair<const char*, std::string>>& values) {
    // RegCreateKeyEx opens the key if it is already there, and values not listed keep what they
    // held. Tests rely on this to change one setting while the others stay as SetUp wrote them.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const auto& [name, text] : values)
      RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()));
    RegCloseKey(key);
  }
  // Answers "(no key)" and "(absent)" as separate texts, so a test can tell a missing key from a
  // missing value. A value longer than the 4096-byte buffer also reads as "(absent)", because the
  // query then fails.
  static std::string Setting(const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "(no key)";
    std::string value(4096, '\0');
    DWORD size = static_cast<DWORD>(value.size());
    DWORD type = 0;
    const LSTATUS status =
        RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return "(absent)";
    value.resize(strnlen(value.data(), size));  // strings come back with their NUL
    return value;
  }

  // Both texts are escaped because a backslash is an escape character in SQL strings: sub\a.pdf
  // has to be sent as sub\\a.pdf to be stored with its single backslash.
  static void Store(const std::string& attribute, const std::string& fileName) {
    ASSERT_TRUE(gServer->Run("INSERT INTO datasheets VALUES(\"" + gServer->Escaped(attribute) + "\",\"" +
                             gServer->Escaped(fileName) + "\")"))
        << gServer->Why();
  }

  // "Configure" counted in `shown` and cancelled.
  static void CancelConfigure(int& shown) {
    // The hook keeps a reference to the counter, so the caller's variable must outlive every call
    // that can show the dialog.
    pl3::SetDialogHook(kConfigure, [&shown](HWND dialog) {
      ++shown;
      pl3::ClickDialogButton(dialog, IDCANCEL);
    });
  }
  // A dialog control's text.
  static std::string ItemText(HWND dialog, int id) {
    // Longer text is cut to 255 characters, which is enough for the short values compared here.
    char text[256] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
  }
  // The records of one kind, in order.
  static std::vector<pl3::ResponderRecord> Records(pl3::ResponderKind kind) {
    // Returns copies, so a result stays usable after the records are cleared.
    std::vector<pl3::ResponderRecord> out;
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
      if (r.kind == kind) out.push_back(r);
    return out;
  }
  static std::vector<std::string> Opened() {
    std::vector<std::string> files;
    for (const pl3::ResponderRecord& r : Records(pl3::ResponderKind::ShellOpen)) files.push_back(r.text);
    return files;
  }
  static std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const pl3::ResponderRecord& r : Records(pl3::ResponderKind::MessageBox)) texts.push_back(r.text);
    return texts;
  }

  // "Add Datasheet" answers: "..." choosing `chosen` when given, then the
  // Filename typed when given, then OK.
  static void AddAnswers(const std::string& chosen, const char* typed = nullptr, int button = IDOK) {
    // Captured by value because the dialog appears after this function has returned. Only the
    // pointer `typed` is copied, so its text must live until then. Null leaves the Filename box
    // alone, while "" empties it.
    pl3::SetDialogHook(kAddDatasheet, [chosen, typed, button](HWND dialog) {
      if (!chosen.empty()) {
        // The answer is queued before the click, as the click is what opens the chooser that uses
        // it.
        pl3::PushPathAnswer(chosen);
        pl3::ClickDialogButton(dialog, 1003);
      }
      if (typed) pl3::TypeDialogText(dialog, 1002, typed);
      pl3::ClickDialogButton(dialog, button);
    });
  }

  std::string host_, folder_;
  HMODULE library_ = nullptr;
  LookUp dalvery_ = nullptr, modify_ = nullptr;
  Configure configure_ = nullptr;
};

// Also tries the compiler's decorated form of LookUpDatasheet, since a C++ function left visible
// would be exported under that name and not the plain one.
TEST_F(Datasheets, OnlyTheThreeExportsAreShown) {
  for (const char* hidden : {"LookUpDatasheet", "AskToAddDatasheet", "MakeRelativeToFolder", "EditConnectionSettings",
                             "ReadDatasheetSetting", "_Z15LookUpDatasheetPKcS0_i"})
    EXPECT_EQ(GetProcAddress(library_, hidden), nullptr) << hidden;
}

// The stored name is relative, so the folder is put in front of it: the file is opened as folder_
// plus \sub\a.pdf, while the record's answer gives the matching path on the host.
TEST_F(Datasheets, AStoredEntryOpensBelowTheFolder) {
  Store("LM317", "sub\\a.pdf");
  EXPECT_EQ(dalvery_(folder_.c_str(), "LM317"), 1);
  const auto shells = Records(pl3::ResponderKind::ShellOpen);
  ASSERT_EQ(shells.size(), 1u);
  EXPECT_EQ(shells[0].text, folder_ + "\\sub\\a.pdf");
  EXPECT_EQ(shells[0].caption, "open");
  EXPECT_EQ(shells[0].flags, static_cast<UINT>(SW_SHOW));
  EXPECT_EQ(shells[0].owner, GetDesktopWindow());
  EXPECT_EQ(shells[0].answer, host_ + "/Sheets/sub/a.pdf");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_NE(gServer->GeneralLog().find("SELECT filename FROM datasheets WHERE attribute=\"LM317\""),
            std::string::npos);
}

// A drive letter or a leading backslash marks the name as absolute, and the folder is then not put
// in front.
TEST_F(Datasheets, AnAbsoluteStoredNameOpensAsItIs) {
  Store("LM7805", "C:\\docs\\x.pdf");
  Store("LM7812", "\\docs\\y.pdf");
  EXPECT_EQ(dalvery_(folder_.c_str(), "LM7805"), 1);
  EXPECT_EQ(dalvery_(folder_.c_str(), "LM7812"), 1);
  EXPECT_EQ(Opened(), (std::vector<std::string>{"C:\\docs\\x.pdf", "\\docs\\y.pdf"}));
}

TEST_F(Datasheets, AbsentTextsReturnZeroWithoutConnecting) {
  // The server logs connections and statements, so an unchanged log shows that the null checks
  // come before any contact with it.
  const std::string before = gServer->GeneralLog();
  EXPECT_EQ(dalvery_(nullptr, "LM317"), 0);
  EXPECT_EQ(dalvery_(folder_.c_str(), nullptr), 0);
  EXPECT_EQ(modify_(nullptr, "LM317"), 0);
  EXPECT_EQ(modify_(folder_.c_str(), nullptr), 0);
  EXPECT_EQ(gServer->GeneralLog(), before);
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

TEST_F(Datasheets, AMissingEntryIsAddedRelativeToTheFolderAndOpened) {
  // Chosen in capitals on purpose. The folder prefix is removed and the rest takes its spelling
  // from the disk, so \SUB\A.PDF is stored as sub\a.pdf.
  AddAnswers(folder_ + "\\SUB\\A.PDF");
  pl3::PushButtonAnswer(IDYES);
  EXPECT_EQ(dalvery_(folder_.c_str(), "LM317"), 1);
  EXPECT_EQ(gServer->FileNamesOf("LM317"), std::vector<std::string>{"sub\\a.pdf"});
  EXPECT_EQ(Opened(), std::vector<std::string>{folder_ + "\\sub\\a.pdf"});
  const auto boxes = Records(pl3::ResponderKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kAddQuestion);
  EXPECT_EQ(boxes[0].caption, "Datasheet");
  EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  const auto choosers = Records(pl3::ResponderKind::OpenFile);
  ASSERT_EQ(choosers.size(), 1u);
  EXPECT_EQ(choosers[0].text, "PDF Files (*.PDF)|*.PDF|All Files (*.*)|*.*");
  // The record joins start folder and file name with a bar; nothing follows the bar because no
  // file has been chosen yet.
  EXPECT_EQ(choosers[0].initial, folder_ + "|");
  EXPECT_EQ(choosers[0].flags, static_cast<UINT>(OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST));
  // The stored name went to the server escaped and reads back as chosen.
  EXPECT_NE(gServer->GeneralLog().find("INSERT INTO datasheets VALUES(\"LM317\",\"sub\\\\a.pdf\")"),
            std::string::npos);
}

TEST_F(Datasheets, TheChooserStartsAgainAtTheLastChosenFile) {
  fs::create_directories(host_ + "/Other");
  pl3test::WriteFileBytes(host_ + "/Other/b.pdf", "%PDF");
  const std::string other = pl3::ProgramPath(host_) + "\\Other\\b.pdf";
  // Capturing by reference works here because the hook runs inside the modify_ call below, while
  // these locals still exist.
  pl3::SetDialogHook(kAddDatasheet, [&](HWND dialog) {
    pl3::PushPathAnswer(other);
    pl3::ClickDialogButton(dialog, 1003);
    EXPECT_EQ(ItemText(dialog, 1002), host_ + "/Other/b.pdf") << "as a person writes the path";
    EXPECT_EQ(ItemText(dialog, 1001), "NE555");
    pl3::PushPathAnswer(folder_ + "\\sub\\A");  // the default extension completes it
    pl3::ClickDialogButton(dialog, 1003);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  pl3::PushButtonAnswer(IDYES);
  EXPECT_EQ(modify_(folder_.c_str(), "NE555"), 1);
  const auto choosers = Records(pl3::ResponderKind::OpenFile);
  ASSERT_EQ(choosers.size(), 2u);
  EXPECT_EQ(choosers[0].initial, folder_ + "|");
  // The second chooser starts in the folder of the first choice, with that file's full path as the
  // proposed name.
  EXPECT_EQ(choosers[1].initial, pl3::ProgramPath(host_) + "\\Other|" + other);
  // "A.PDF" is stored as the file is spelled on disk.
  EXPECT_EQ(gServer->FileNamesOf("NE555"), std::vector<std::string>{"sub\\a.pdf"});
  EXPECT_TRUE(Opened().empty());  // ModifyDatasheet opens nothing
}

TEST_F(Datasheets, AFileBesideTheFolderKeepsItsFullPath) {
  // "Sheets2" begins with "Sheets" but is not inside it.
  fs::create_directories(host_ + "/Sheets2");
  pl3test::WriteFileBytes(host_ + "/Sheets2/a.pdf", "%PDF");
  // A plain prefix test would cut this to "2\a.pdf"; the folder counts as a match only when a
  // separator follows it.
  const std::string beside = pl3::ProgramPath(host_) + "\\Sheets2\\a.pdf";
  AddAnswers(beside);
  pl3::PushButtonAnswer(IDYES);
  EXPECT_EQ(dalvery_(folder_.c_str(), "TL072"), 1);
  EXPECT_EQ(gServer->FileNamesOf("TL072"), std::vector<std::string>{beside});
  // The full path was stored, so opening it must not put the folder in front.
  EXPECT_EQ(Opened(), std::vector<std::string>{beside});
}

// Refusing the question and cancelling the dialog end alike: both exports return 0, no row is
// added and no file is opened.
TEST_F(Datasheets, DecliningOrCancellingAddsNothing) {
  struct Case {
    const char* name;
    std::function<void()> answer;
  };
  const Case cases[] = {
      {"No", [] { pl3::PushButtonAnswer(IDNO); }},
      {"Cancel", [&] {
         pl3::PushButtonAnswer(IDYES);
         AddAnswers(folder_ + "\\sub\\a.pdf", nullptr, IDCANCEL);
       }},
  };
  for (const Case& c : cases) {
    // Clears what the previous case recorded, so the check for opened files concerns this case
    // alone.
    pl3::ClearResponderRecords();
    c.answer();
    EXPECT_EQ(dalvery_(folder_.c_str(), "LM317"), 0) << c.name;
    EXPECT_EQ(modify_(folder_.c_str(), "LM317"), 0) << c.name;
    EXPECT_TRUE(gServer->AllRows().empty()) << c.name;
    EXPECT_TRUE(Opened().empty()) << c.name;
  }
}

// The Filename box shows the chosen file as a person writes its path; a name
// typed in that form or the program's is stored in the program's.
TEST_F(Datasheets, ATypedFilenameIsStoredInTheProgramsForm) {
  struct Case {
    const char* typed;
    std::string stored;
  };
  // Relative names only have their slashes turned, while a path from the root also gains the
  // drive: /data/d.pdf becomes C:\data\d.pdf.
  const Case cases[] = {{"sub/b.pdf", "sub\\b.pdf"}, {"sub\\c.pdf", "sub\\c.pdf"}, {"/data/d.pdf", "C:\\data\\d.pdf"}};
  for (const Case& c : cases) {
    AddAnswers("", c.typed);
    pl3::PushButtonAnswer(IDYES);
    // The typed text doubles as the attribute, which gives each case a row of its own.
    EXPECT_EQ(modify_(folder_.c_str(), c.typed), 1) << c.typed;
    EXPECT_EQ(gServer->FileNamesOf(c.typed), std::vector<std::string>{c.stored}) << c.typed;
  }
  const std::string chosen = pl3::ProgramPath(host_) + "\\x.pdf";
  std::string shown;
  pl3::SetDialogHook(kAddDatasheet, [&](HWND dialog) {
    pl3::PushPathAnswer(chosen);
    pl3::ClickDialogButton(dialog, 1003);
    shown = ItemText(dialog, 1002);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  pl3::PushButtonAnswer(IDYES);
  EXPECT_EQ(modify_(folder_.c_str(), "LM358"), 1);
  // The box shows the host's spelling, yet the row must hold the program's, so the text is
  // converted back when OK is pressed.
  EXPECT_EQ(shown, host_ + "/x.pdf");
  EXPECT_EQ(gServer->FileNamesOf("LM358"), std::vector<std::string>{chosen})
      << "a chosen file left as shown is stored as chosen";
}

// Typing "" differs from passing null to AddAnswers: the box is set to empty explicitly. The row
// is then stored with an empty name rather than refused.
TEST_F(Datasheets, AnEmptyFilenameIsStillAdded) {
  AddAnswers("", "");
  pl3::PushButtonAnswer(IDYES);
  EXPECT_EQ(modify_(folder_.c_str(), "BC547"), 1);
  EXPECT_EQ(gServer->FileNamesOf("BC547"), std::vector<std::string>{""});
}

TEST_F(Datasheets, ModifyAskedNoDeletesNothing) {
  Store("LM317", "sub\\a.pdf");
  pl3::PushButtonAnswer(IDNO);
  // Returns 1 although nothing changed: an entry was found, and declining its removal is not a
  // failure. Declining to add a missing one returns 0.
  EXPECT_EQ(modify_(folder_.c_str(), "LM317"), 1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{kDeleteQuestion});
  EXPECT_EQ(Records(pl3::ResponderKind::MessageBox)[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(gServer->FileNamesOf("LM317").size(), 1u);
  EXPECT_TRUE(Opened().empty());
}

TEST_F(Datasheets, ModifyAskedYesDeletesEveryRowOfTheAttribute) {
  Store("LM317", "sub\\a.pdf");
  // The same attribute can have several rows, and one confirmed question removes them all. LM337
  // is there to show that other attributes are kept.
  Store("LM317", "sub\\b.pdf");
  Store("LM337", "sub\\c.pdf");
  pl3::PushButtonAnswer(IDYES);
  EXPECT_EQ(modify_(folder_.c_str(), "LM317"), 1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{kDeleteQuestion});  // no failure box
  EXPECT_EQ(gServer->AllRows(), (std::vector<std::pair<std::string, std::string>>{{"LM337", "sub\\c.pdf"}}));
  EXPECT_TRUE(Opened().empty());
}

TEST_F(Datasheets, ValuesWithQuotesBackslashesAndAccentsRoundTrip) {
  // Each value holds something that SQL could misread: quotes, a backslash, the wildcards % and _,
  // or bytes above 0x7F. The literal is split after \xDC because the following "c" would count as
  // another hex digit.
  const std::string attributes[] = {"a\"b", "a\\b", "a'b", "100%_x", "R\xDC" "ckw\xE4" "rts \x80"};
  for (const std::string& attribute : attributes) {
    pl3::ClearResponderRecords();
    AddAnswers(folder_ + "\\sub\\a.pdf");
    pl3::PushButtonAnswer(IDYES);
    EXPECT_EQ(dalvery_(folder_.c_str(), attribute.c_str()), 1) << attribute;
    EXPECT_EQ(gServer->FileNamesOf(attribute), std::vector<std::string>{"sub\\a.pdf"}) << attribute;
    pl3::ClearResponderRecords();
    // The second look-up must find the row just added, which it does only if the text is escaped
    // the same way in the SELECT and the INSERT.
    EXPECT_EQ(dalvery_(folder_.c_str(), attribute.c_str()), 1) << attribute;
    EXPECT_TRUE(Boxes().empty()) << attribute;  // found, not offered again
    EXPECT_EQ(Opened(), std::vector<std::string>{folder_ + "\\sub\\a.pdf"}) << attribute;
  }
  // One row for each attribute shows that no value matched the row of another.
  EXPECT_EQ(gServer->AllRows().size(), std::size(attributes));
}

TEST_F(Datasheets, OverlongValuesAreRefused) {
  const std::string huge(70000, 'x');
  // Refused before the add question, so the user sees nothing and the result is 0.
  EXPECT_EQ(dalvery_(folder_.c_str(), huge.c_str()), 0);
  EXPECT_TRUE(pl3::ResponderRecords().empty());
  // A file name that would not fit the INSERT is refused like a failed one.
  const std::string longName(40000, '\\');
  AddAnswers("", longName.c_str());
  pl3::PushButtonAnswer(IDYES);
  EXPECT_EQ(modify_(folder_.c_str(), "LM317"), 1);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{kAddQuestion, "Unable to add datasheet to the database"}));
  EXPECT_TRUE(gServer->AllRows().empty());
}

TEST_F(Datasheets, FailuresOfTheServer) {
  Store("LM317", "sub\\a.pdf");
  // No server answers (ours listens on its socket only): 0, and nothing shown.
  WriteSettings({{"MySQL_Server", "127.0.0.1"}});
  // A numeric address makes the client use TCP, whereas "localhost" uses the socket the test
  // server listens on.
  EXPECT_EQ(dalvery_(folder_.c_str(), "LM317"), 0);
  EXPECT_TRUE(pl3::ResponderRecords().empty());
  WriteSettings({{"MySQL_Server", "localhost"}});
  // A failing SELECT.
  ASSERT_TRUE(gServer->Run("RENAME TABLE datasheets TO kept"));
  // With the table renamed the query itself fails. That must not be taken for a missing entry, so
  // there is no offer to add one.
  EXPECT_EQ(dalvery_(folder_.c_str(), "LM317"), 0);
  EXPECT_EQ(modify_(folder_.c_str(), "LM317"), 0);
  // Restores the table with its LM317 row, which the DELETE part below still needs.
  ASSERT_TRUE(gServer->Run("RENAME TABLE kept TO datasheets"));
  EXPECT_TRUE(pl3::ResponderRecords().empty());
  // A failing INSERT: the box, and still 1 (and the file opens).
  ASSERT_TRUE(gServer->Run("CREATE TRIGGER refuse_insert BEFORE INSERT ON datasheets FOR EACH ROW "
                           "SIGNAL SQLSTATE '45000'"));
  AddAnswers(folder_ + "\\sub\\a.pdf");
  pl3::PushButtonAnswer(IDYES);
  EXPECT_EQ(dalvery_(folder_.c_str(), "NE555"), 1);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{kAddQuestion, "Unable to add datasheet to the database"}));
  EXPECT_EQ(Records(pl3::ResponderKind::MessageBox)[1].flags, static_cast<UINT>(MB_OK));
  // The chosen file opens even though its row could not be stored, so the failure box does not end
  // the call.
  EXPECT_EQ(Opened(), std::vector<std::string>{folder_ + "\\sub\\a.pdf"});
  // The triggers live in the shared server, so they are dropped here; one left behind would make
  // Store fail in later tests.
  ASSERT_TRUE(gServer->Run("DROP TRIGGER refuse_insert"));
  // A failing DELETE.
  pl3::ClearResponderRecords();
  ASSERT_TRUE(gServer->Run("CREATE TRIGGER refuse_delete BEFORE DELETE ON datasheets FOR EACH ROW "
                           "SIGNAL SQLSTATE '45000'"));
  pl3::PushButtonAnswer(IDYES);
  // The trigger runs for each matching row, so this fails only because LM317 is still stored. The
  // result is 1 all the same, with the box as the only sign of failure.
  EXPECT_EQ(modify_(folder_.c_str(), "LM317"), 1);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{kDeleteQuestion, "Unable to remove the datasheet from the database"}));
  // Left in place, it would make the DELETE in the next SetUp fail.
  ASSERT_TRUE(gServer->Run("DROP TRIGGER refuse_delete"));
  EXPECT_EQ(gServer->FileNamesOf("LM317").size(), 1u);
}

// Server, user and database come from SetUp; only the password is added here. Two boxes are
// retyped and two left alone, to show that OK writes back the unchanged values as well.
TEST_F(Datasheets, ConfigureShowsTheStoredValuesAndWritesTheFourOnOk) {
  WriteSettings({{"MySQL_Password", "secret"}});
  pl3::SetDialogHook(kConfigure, [](HWND dialog) {
    EXPECT_EQ(ItemText(dialog, 1004), "localhost");
    EXPECT_EQ(ItemText(dialog, 1005), "root");
    EXPECT_EQ(ItemText(dialog, 1006), "secret");
    EXPECT_EQ(ItemText(dialog, 1007), "sheets");
    pl3::TypeDialogText(dialog, 1005, "ann");
    pl3::TypeDialogText(dialog, 1007, "parts");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  EXPECT_EQ(configure_(), 1);
  EXPECT_EQ(Setting("MySQL_Server"), "localhost");
  EXPECT_EQ(Setting("MySQL_User"), "ann");
  EXPECT_EQ(Setting("MySQL_Password"), "secret");
  EXPECT_EQ(Setting("MySQL_Database"), "parts");
  // Cancel writes nothing.
  pl3::SetDialogHook(kConfigure, [](HWND dialog) {
    pl3::TypeDialogText(dialog, 1005, "bob");
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  // Cancel returns 0, and the user stays "ann" from the earlier OK although "bob" was typed.
  EXPECT_EQ(configure_(), 0);
  EXPECT_EQ(Setting("MySQL_User"), "ann");
}

TEST_F(Datasheets, WithoutAServerSettingConfigureComesFirst) {
  // Deleting the tree and writing an empty list leaves a key without values. The key has to exist,
  // because pressing OK in the dialog does not create it.
  ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, kSettingsKey), ERROR_SUCCESS);
  WriteSettings({});
  Store("LM317", "sub\\a.pdf");
  int shown = 0;
  CancelConfigure(shown);
  // Cancelling the settings ends the look-up with 0, before the stored entry can be found.
  EXPECT_EQ(dalvery_(folder_.c_str(), "LM317"), 0);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(Opened().empty());
  pl3::SetDialogHook(kConfigure, [&](HWND dialog) {
    ++shown;
    pl3::TypeDialogText(dialog, 1004, "localhost");
    pl3::TypeDialogText(dialog, 1005, "root");
    pl3::TypeDialogText(dialog, 1007, "sheets");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  // After OK the same call goes on with the new settings, so the entry opens without a second
  // look-up by the user.
  EXPECT_EQ(dalvery_(folder_.c_str(), "LM317"), 1);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(Opened(), std::vector<std::string>{folder_ + "\\sub\\a.pdf"});
}

TEST_F(Datasheets, WithoutTheSettingsKeyNothingIsWritten) {
  ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, kSettingsKey), ERROR_SUCCESS);
  pl3::SetDialogHook(kConfigure, [](HWND dialog) {
    pl3::TypeDialogText(dialog, 1004, "localhost");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  // Returns 1 because OK was pressed, even though no key was there to take the values.
  EXPECT_EQ(configure_(), 1);
  EXPECT_EQ(Setting("MySQL_Server"), "(no key)");
  // The look-up asks again while no server is stored; the second time is cancelled.
  int shown = 0;
  pl3::SetDialogHook(kConfigure, [&](HWND dialog) {
    pl3::TypeDialogText(dialog, 1004, "localhost");
    // The first showing is confirmed and the second cancelled. Confirming each time would keep the
    // look-up asking, as the server name is never stored.
    pl3::ClickDialogButton(dialog, ++shown < 2 ? IDOK : IDCANCEL);
  });
  EXPECT_EQ(dalvery_(folder_.c_str(), "LM317"), 0);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(Setting("MySQL_Server"), "(no key)");
}

TEST_F(Datasheets, HugeOrMissingSettingsReadAsAbsent) {
  // A server name that fills the whole buffer reads as absent: Configure shows.
  WriteSettings({{"MySQL_Server", std::string(65535, 's')}});
  int shown = 0;
  // The hook and its counter stay in place for the second call below, where an unchanged count of
  // 1 shows that the dialog did not appear again.
  CancelConfigure(shown);
  EXPECT_EQ(dalvery_(folder_.c_str(), "LM317"), 0);
  EXPECT_EQ(shown, 1);
  // One byte shorter is a server name (that no server answers to).
  WriteSettings({{"MySQL_Server", std::string(65534, 's')}});
  // Returns 0 as before, but for another reason: the name is now accepted and the connection
  // fails.
  EXPECT_EQ(dalvery_(folder_.c_str(), "LM317"), 0);
  EXPECT_EQ(shown, 1);
}

TEST_F(Datasheets, EachCallReadsTheSettingsAndClosesItsConnection) {
  // Databases outlive a test, so IF NOT EXISTS and the DELETE let this setup run again on the same
  // server.
  ASSERT_TRUE(gServer->Run("CREATE DATABASE IF NOT EXISTS other"));
  ASSERT_TRUE(gServer->Run("CREATE TABLE IF NOT EXISTS other.datasheets (attribute VARCHAR(255), filename VARCHAR(1024))"));
  ASSERT_TRUE(gServer->Run("DELETE FROM other.datasheets"));
  // This statement is written by hand, so its backslash is doubled once for C++ and once for SQL;
  // the stored name is sub\other.pdf.
  ASSERT_TRUE(gServer->Run("INSERT INTO other.datasheets VALUES(\"LM317\",\"sub\\\\other.pdf\")"));
  Store("LM317", "sub\\a.pdf");
  // Taken before the library is called, as the baseline that the count has to return to.
  const long threads = gServer->ThreadsConnected();
  EXPECT_EQ(dalvery_(folder_.c_str(), "LM317"), 1);
  WriteSettings({{"MySQL_Database", "other"}});
  EXPECT_EQ(dalvery_(folder_.c_str(), "LM317"), 1);
  // The same attribute opens a different file once the database setting changes, so the settings
  // are read on each call and not kept from the first.
  EXPECT_EQ(Opened(), (std::vector<std::string>{folder_ + "\\sub\\a.pdf", folder_ + "\\sub\\other.pdf"}));
  pl3::PushButtonAnswer(IDNO);
  // Included so that the export which opens no file is also checked for a connection left open.
  EXPECT_EQ(modify_(folder_.c_str(), "LM317"), 1);
  // The server counts a closed connection gone once it has seen the close.
  long now = -1;
  const auto limit = pl3test::WaitDeadline(std::chrono::seconds(2));
  while ((now = gServer->ThreadsConnected()) != threads && std::chrono::steady_clock::now() < limit) usleep(20000);
  // Reached when the count matches or the time limit passes, whichever comes first; after a
  // timeout the check reports the last count seen.
  EXPECT_EQ(now, threads);
}

}  // namespace
