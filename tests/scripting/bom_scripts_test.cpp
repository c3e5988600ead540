// The BOM scripts: their list, the submenu on "Bill Of Materials..." and the
// run of an entry.
#include <gtest/gtest.h>

#include "app/script_seams.h"
#include "pcb/pcb_command_seams.h"
#include "platform/menus.h"
#include "scripting/bom_scripts.h"
#include "tests/scripting/script_fixture.h"

namespace {

class BomScripts : public scripttest::ScriptBoard {
 protected:
  // The menu is destroyed here just when a test has built one. Destroying it also destroys the
  // pop-ups attached to it.
  void TearDown() override {
    FreeScriptLists();
    if (menu) DestroyMenu(menu);
    ScriptBoard::TearDown();
  }
  // A File pop-up whose "Export" pop-up holds the item the submenu hangs on,
  // between two others, as the program's File menu does.
  HMENU BuildMenu() {
    menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 286, "&Save");
    exportMenu = CreatePopupMenu();
    AppendMenuA(exportMenu, MF_STRING, 2370, "&Net List...");
    AppendMenuA(exportMenu, MF_STRING, kBomMenuCommand, "&Bill Of Materials...");
    AppendMenuA(exportMenu, MF_STRING, 2372, "&DXF R14...");
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(exportMenu), "&Export");
    // The list has to be built first, because the submenu is filled from it. BuildBomMenu gets the
    // outer menu and must find the item one level down, inside "Export".
    BuildBomScriptList();
    BuildBomMenu(menu);
    // GetSubMenu returns null if the item at position 1 has not become a pop-up, which the first
    // test checks for.
    return GetSubMenu(exportMenu, 1);
  }
  static std::string Text(HMENU popup, int position) {
    char text[128] = {};
    GetMenuStringA(popup, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
  }
  HMENU menu = nullptr;
  HMENU exportMenu = nullptr;
};

TEST_F(BomScripts, AScriptIsListedByItsCapitalisedWordsAfterFromPcbAndASeparator) {
  WriteInstallFile("Scripts\\bom\\my parts list.lua", "print('parts')");
  HMENU popup = BuildMenu();
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(GetMenuItemCount(popup), 3);
  EXPECT_EQ(GetMenuItemID(popup, 0), kBomFromPcbCommand);
  EXPECT_EQ(Text(popup, 0), "From PCB...");
  EXPECT_NE(GetMenuState(popup, 1, MF_BYPOSITION) & MF_SEPARATOR, 0u);
  EXPECT_EQ(GetMenuItemID(popup, 2), kFirstBomScriptCommand);
  EXPECT_EQ(Text(popup, 2), "My Parts List");
  // The other items of the menu stay as they were.
  EXPECT_EQ(GetMenuItemID(exportMenu, 0), 2370u);
  EXPECT_EQ(GetMenuItemID(exportMenu, 2), 2372u);
}

TEST_F(BomScripts, AnEmptyOrMissingFolderGivesOnlyFromPcbAndTheSeparator) {
  EXPECT_EQ(GetMenuItemCount(BuildMenu()), 2);
  // BuildMenu overwrites the menu handle, so the first menu is destroyed here; TearDown destroys
  // the second.
  DestroyMenu(menu);
  WriteInstallFile("Scripts\\bom\\sub\\inner.lua", "");
  EXPECT_EQ(GetMenuItemCount(BuildMenu()), 2);  // a sub-folder is no script
}

// Only the last extension goes, so "a.b.lua" keeps its first dot. A blank starts a new word but a
// dot does not, hence "A.b", and the other letters become lower case.
TEST_F(BomScripts, MenuTextsDropFolderAndExtensionAndCapitaliseEachWord) {
  const char* const cases[][2] = {
      {"C:\\x\\Scripts\\bom\\my parts list.lua", "My Parts List"},
      {"C:\\x\\Scripts\\bom\\BOM EXPORT.LUA", "Bom Export"},
      {"C:\\x\\Scripts\\bom\\a.b.lua", "A.b"},
      {"C:\\x\\Scripts\\bom\\noext", "Noext"},
      {"C:\\x\\Scripts\\bom\\two  blanks", "Two  Blanks"},
  };
  for (const auto& c : cases) EXPECT_EQ(BomMenuText(c[0]), c[1]) << c[0];
}

TEST_F(BomScripts, NamesKeepTheirCaseAndSortWithoutRegardToIt) {
  WriteInstallFile("Scripts\\bom\\b.lua", "print('b')");
  WriteInstallFile("Scripts\\bom\\A.lua", "print('A')");
  WriteInstallFile("Scripts\\bom\\c.LUA", "print('c')");
  BuildMenu();
  ASSERT_EQ(BomScriptCount(), 3u);
  EXPECT_EQ(std::string(BomScriptPath(0)), InstallFolder() + "\\Scripts\\bom\\A.lua");
  EXPECT_EQ(std::string(BomScriptPath(2)), InstallFolder() + "\\Scripts\\bom\\c.LUA");
  RunListedScript(2);
  RunListedScript(0);
  // Index 3 is one past the three entries and must print nothing.
  RunListedScript(3);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"c", "A"}));
}

TEST_F(BomScripts, FoldersInAnotherCaseAreFoundOnThisHost) {
  // The folder names differ in case from the "Scripts\bom" used elsewhere, so the search must not
  // depend on the host's exact spelling.
  WriteInstallFile("SCRIPTS\\Bom\\Parts.lua", "print('found')");
  BuildBomScriptList();
  ASSERT_EQ(BomScriptCount(), 1u);
  RunListedScript(0);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"found"}));
}

TEST_F(BomScripts, EntriesPastTheHundredAndTwentyEighthAreGreyedAndRunNothing) {
  for (int i = 0; i < 130; ++i) {
    char name[64];
    // The padded number makes name order equal to number order, so list index 127 is the script
    // that prints 127.
    std::snprintf(name, sizeof name, "Scripts\\bom\\s%03d.lua", i);
    WriteInstallFile(name, "print('" + std::to_string(i) + "')");
  }
  HMENU popup = BuildMenu();
  // 130 scripts plus "From PCB..." and the separator make 132: entries past the limit are still
  // shown.
  ASSERT_EQ(GetMenuItemCount(popup), 132);
  // Indexes 0 to 127 are the 128 that can run, so 127 is the last enabled entry and 128 the first
  // greyed one.
  EXPECT_EQ(GetMenuState(popup, kFirstBomScriptCommand + 127, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_NE(GetMenuState(popup, kFirstBomScriptCommand + 128, MF_BYCOMMAND) & MF_GRAYED, 0u);
  RunListedScript(127);
  // The run itself has to refuse this index too, since the call does not pass through the greyed
  // menu item.
  RunListedScript(128);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"127"}));
}

}  // namespace
