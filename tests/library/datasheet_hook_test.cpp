// The datasheet hook over stand-in datasheet libraries (dalvery_stub.cpp,
// built as "user" returning 11, "plain" returning 22 and "nomodify", without
// the modify export, returning 33). Each case copies the variants it wants
// into this program's own folder under the names the hook loads, so the
// program folder's place in the library search is what finds them; every
// load, call and unload lands in a log file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../schematic/imported_symbol_records.h"
#include "../store/tower_test_support.h"
#include "app/command_seams.h"
#include "app/settings_block.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/type_codes.h"
#include "platform/dialog_hooks.h"
#include "platform/registry.h"
#include "store/tower.h"

namespace {

namespace fs = std::filesystem;

fs::path ProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }
fs::path Variant(const char* name) { return fs::path(DALVERY_STUB_FOLDER) / (std::string(name) + ".dll"); }

class DatasheetHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log = fs::temp_directory_path() / ("dalvery_calls_" + std::to_string(getpid()) + ".txt");
    fs::remove(log);
    setenv("DALVERY_STUB_LOG", log.c_str(), 1);
    Uninstall();
    block.DatasheetPath = folder;
    saved = Settings;
    Settings = &block;
  }
  void TearDown() override {
    Uninstall();
    fs::remove(log);
    unsetenv("DALVERY_STUB_LOG");
    Settings = saved;
  }
  static void Uninstall() {
    for (const char* name : {"dalvery_user.dll", "dalvery.dll"}) fs::remove(ProgramFolder() / name);
  }
  // Puts the variant in the program folder under the name; a new file, so a
  // library still mapped would keep its old contents.
  static void Install(const char* name, const char* variant) {
    fs::remove(ProgramFolder() / name);
    fs::copy_file(Variant(variant), ProgramFolder() / name);
  }
  std::vector<std::string> Calls() const {
    std::vector<std::string> lines;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path log;
  char folder[16] = "C:\\sheets";
  SettingsBlock block{};
  SettingsBlock* saved = nullptr;
};

TEST_F(DatasheetHookTest, EachCallLoadsOneLibraryCallsOneExportAndFreesIt) {
  enum Call { kLaunch, kModify, kConfigure };
  struct Case {
    const char* name;
    const char* user;   // the variant installed as "dalvery_user.dll", or null
    const char* plain;  // the variant installed as "dalvery.dll", or null
    Call call;
    const char* value;
    int result;
    std::vector<std::string> calls;
  } cases[] = {
      {"the user's library wins", "user", "plain", kLaunch, "hc00.pdf", 11,
       {"user load", "user Dalvery [C:\\sheets] [hc00.pdf]", "user unload"}},
      {"the installed one alone", nullptr, "plain", kModify, "hc00.pdf", 22,
       {"plain load", "plain ModifyDatasheet [C:\\sheets] [hc00.pdf]", "plain unload"}},
      {"no modify export: 0, and no second library", "nomodify", "plain", kModify, "x.pdf", 0,
       {"nomodify load", "nomodify unload"}},
      {"no modify export still launches", "nomodify", nullptr, kLaunch, "x.pdf", 33,
       {"nomodify load", "nomodify Dalvery [C:\\sheets] [x.pdf]", "nomodify unload"}},
      {"the value as stored, empty too", "user", nullptr, kLaunch, "", 11,
       {"user load", "user Dalvery [C:\\sheets] []", "user unload"}},
      {"no library", nullptr, nullptr, kLaunch, "hc00.pdf", 0, {}},
      {"no value loads nothing", "user", "plain", kLaunch, nullptr, 0, {}},
      {"configuration", "user", "plain", kConfigure, nullptr, 11,
       {"user load", "user ConfigureDatasheet", "user unload"}},
      {"configuration without a library", nullptr, nullptr, kConfigure, nullptr, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Uninstall();
    fs::remove(log);
    if (c.user) Install("dalvery_user.dll", c.user);
    if (c.plain) Install("dalvery.dll", c.plain);
    const int result = c.call == kConfigure ? RunDatasheetConfiguration()
                                            : RunDatasheetLauncher(c.value, c.call == kLaunch ? 1 : 0);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Calls(), c.calls);
  }
}

// The datasheet library itself, installed as the program installs it, binds
// to this program's platform: its "Configure" shows, and OK writes what was
// typed into the settings key.
TEST_F(DatasheetHookTest, TheRealLibraryRunsItsConfigureDialog) {
  fs::remove(ProgramFolder() / "dalvery.dll");
  fs::copy_file(DALVERY_LIBRARY, ProgramFolder() / "dalvery.dll");
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Pelmora3\\Dalvery", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr),
            ERROR_SUCCESS);
  pl3::SetDialogHook(102, [](HWND dialog) {
    pl3::TypeDialogText(dialog, 1004, "sheets.example");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  EXPECT_EQ(RunDatasheetConfiguration(), 1);
  char server[64] = "";
  DWORD size = sizeof server;
  EXPECT_EQ(RegQueryValueEx(key, "MySQL_Server", nullptr, nullptr, reinterpret_cast<BYTE*>(server), &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(server, "sheets.example");
  // Cancel gives 0 through the hook as well.
  pl3::SetDialogHook(102, [](HWND dialog) { pl3::ClickDialogButton(dialog, IDCANCEL); });
  EXPECT_EQ(RunDatasheetConfiguration(), 0);
  RegCloseKey(key);
}

TEST_F(DatasheetHookTest, ALibraryReplacedBetweenTwoCallsServesTheSecond) {
  Install("dalvery.dll", "plain");
  EXPECT_EQ(RunDatasheetLauncher("a.pdf", 1), 22);
  Install("dalvery.dll", "nomodify");
  EXPECT_EQ(RunDatasheetLauncher("a.pdf", 1), 33);
  EXPECT_EQ(RunDatasheetLauncher("a.pdf", 0), 0);
  Install("dalvery_user.dll", "user");
  EXPECT_EQ(RunDatasheetLauncher("a.pdf", 0), 11);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"plain load", "plain Dalvery [C:\\sheets] [a.pdf]", "plain unload",
                                               "nomodify load", "nomodify Dalvery [C:\\sheets] [a.pdf]",
                                               "nomodify unload", "nomodify load", "nomodify unload", "user load",
                                               "user ModifyDatasheet [C:\\sheets] [a.pdf]", "user unload"}));
}

// ---- The value of the symbol under the cursor -------------------------------------------------

class DatasheetValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    ActiveWindowData = &window;
  }
  void TearDown() override {
    for (Tower*& t : held) ReleaseTower(&t);
    ActiveWindowData = nullptr;
  }
  Tower* Hold(Tower* t) {
    held.push_back(t);
    return t;
  }
  // A board symbol with its designator, and the netlist's imported symbol of
  // that designator with the attributes.
  Tower* BoardSymbol(const Tower* board, const char* designator) {
    Tower* symbol = Hold(InsertEmptyEntity(board, Type_SymbolInstance));
    if (designator) {
      Tower* group = InsertEmptyEntity(symbol, Type_Designator);
      importedtest::InsertText(group, Type_DesignatorString, designator);
      ReleaseTower(&group);
    }
    return symbol;
  }
  void Imported(const Tower* board, const char* designator,
                std::initializer_list<std::pair<const char*, const char*>> entries) {
    Tower* group = Hold(InsertEmptyEntity(board, Type_NetHierGroup));
    Hold(importedtest::InsertImportedSymbol(group, designator, entries));
  }
  static std::string Value(const CurrentWindowData& w, const Tower* symbol) {
    const char* v = DatasheetValueOf(w, symbol);
    return v ? v : "(null)";
  }

  CurrentWindowData window{};
  std::vector<Tower*> held;
};

TEST_F(DatasheetValueTest, OnABoardTheImportedSymbolOfTheDesignatorAnswers) {
  Tower* board = Hold(towertest::NewTopLevelEntity(Type_PCB));
  window.design = board;
  window.editorKind = kEditorPcb;
  Imported(board, "U1", {{"VALUE", "74HC00"}, {"Datasheet", "hc00.pdf"}});
  EXPECT_EQ(Value(window, BoardSymbol(board, "U1")), "hc00.pdf");
  EXPECT_EQ(Value(window, BoardSymbol(board, "U2")), "(null)");  // not in the netlist
  EXPECT_EQ(Value(window, BoardSymbol(board, nullptr)), "(null)");  // no designator
  Imported(board, "R1", {{"VALUE", "10k"}});
  EXPECT_EQ(Value(window, BoardSymbol(board, "R1")), "(null)");  // no such attribute
  EXPECT_EQ(Value(window, nullptr), "(null)");
}

TEST_F(DatasheetValueTest, OnASchematicThePackageInstanceAnswers) {
  Tower* schematic = Hold(towertest::NewTopLevelEntity(Type_Schematic));
  window.design = schematic;
  window.editorKind = kEditorSchematic;
  Tower* package = Hold(InsertEmptyEntity(schematic, 11008));
  Tower* bare = Hold(InsertEmptyEntity(schematic, 11008));
  auto symbolOf = [&](const Tower* instance) {
    Tower* symbol = Hold(InsertEmptyEntity(schematic, 30));
    if (instance) {
      const std::uint32_t reference = NodeRefOf(TowerEntity(instance));
      Tower* link = InsertEntity(symbol, sizeof reference, 11015, &reference);
      ReleaseTower(&link);
    }
    return symbol;
  };
  Tower* attribute = SetUserAttribute(package, "Datasheet", "sheets/u1.pdf");
  ReleaseTower(&attribute);
  EXPECT_EQ(Value(window, symbolOf(package)), "sheets/u1.pdf");
  EXPECT_EQ(Value(window, symbolOf(bare)), "(null)");     // packaged, no attribute
  EXPECT_EQ(Value(window, symbolOf(nullptr)), "(null)");  // not packaged
  // Another kind of window has no datasheet.
  window.editorKind = kEditorPcbSymbol;
  EXPECT_EQ(Value(window, symbolOf(package)), "(null)");
}

}  // namespace
