// The Function Table Editor with New Function and Edit Function Name, driven headless.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/command_seams.h"
#include "library/file_explorer.h"
#include "library/function_table.h"
#include "library/pin_dialogs.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/netfs_writer.h"
#include "tests/support/test_paths.h"
#include "tests/library/pin_symbol_fixture.h"

namespace {

using Names = std::vector<std::string>;

// The dialog hooks capture nothing and look up their steps here when a dialog opens, so a test can
// change the steps between runs without installing the hooks again.
std::function<void(HWND)> gTableSteps;
std::vector<std::string> gNewEntries;  // typed into New Function, each followed by Add
std::function<void(HWND)> gRenameSteps;

// The names come from each item's data, which is read as a C string pointer, not from the
// displayed text. They are copied into strings, so the result stays usable after the list changes
// or the dialog closes.
Names ListNames(HWND dialog) {
  Names names;
  HWND list = GetDlgItem(dialog, kFunctionList);
  const auto count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    names.push_back(reinterpret_cast<const char*>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
  return names;
}
// Gives the position in displayed order, or -1 when the name is not listed. The comparison is
// exact, including case.
int ListIndex(HWND dialog, const char* name) {
  const Names names = ListNames(dialog);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

// Run stores a test's steps and opens the editor; the table hook plays them and then closes the
// dialog. A step that clicks New or Edit sets off the hook of the nested dialog. Results leave the
// captureless lambdas through static locals.
class FunctionTableEditor : public pintest::SymbolFixture {
 protected:
  void SetUp() override {
    SymbolFixture::SetUp();
    gNewEntries.clear();
    pl3::SetDialogHook(kFunctionTableDialogId, [](HWND dialog) {
      if (gTableSteps) gTableSteps(dialog);
      // Steps may have closed the dialog themselves, so Close is clicked only while it is still
      // showing.
      if (IsWindowVisible(dialog)) pl3::ClickDialogButton(dialog, kFunctionClose);
    });
    pl3::SetDialogHook(kNewFunctionDialogId, [](HWND dialog) {
      for (const std::string& entry : gNewEntries) {
        // An empty entry closes the dialog, so the entries after it must not be typed.
        if (!IsWindowVisible(dialog)) return;
        pl3::TypeDialogText(dialog, kFunctionNewName, entry.c_str());
        pl3::ClickDialogButton(dialog, kFunctionAdd);
      }
    });
    pl3::SetDialogHook(kEditFunctionDialogId, [](HWND dialog) {
      if (gRenameSteps) gRenameSteps(dialog);
    });
  }
  // Steps left over from one test would otherwise run in the next. The hooks check for an empty
  // function before calling it; the typed entries are cleared in SetUp instead.
  void TearDown() override {
    gTableSteps = nullptr;
    gRenameSteps = nullptr;
    SymbolFixture::TearDown();
  }
  // Returns the editor's own result, which the tests expect to be 0 for an untouched table and 1
  // for a changed one.
  int Run(std::function<void(HWND)> steps) {
    gTableSteps = std::move(steps);
    return RunFunctionTableEditor(nullptr, design);
  }
  // Joins caption and text as "caption: text", in recorded order, so one comparison checks the
  // wording, number and sequence of the boxes.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) out.push_back(r.caption + ": " + r.text);
    return out;
  }
};

TEST_F(FunctionTableEditor, OpeningMakesTheTableAndListsNamesNaturally) {
  EXPECT_EQ(FindFunctionTable(design), nullptr);
  static Names listed;
  // Starts true so that the later check for false also fails if the steps never ran.
  static bool exportEnabled = true;
  // The table made empty by the opening is no change of the design's: 0.
  EXPECT_EQ(Run([](HWND dialog) { exportEnabled = IsWindowEnabled(GetDlgItem(dialog, kFunctionExport)); }), 0);
  Tower* table = FindFunctionTable(design);
  EXPECT_NE(table, nullptr);
  // The handle is released before the variable is reused for the one from MakeTable.
  ReleaseTower(&table);
  EXPECT_FALSE(exportEnabled);
  table = MakeTable({"D10", "D2", "CLK", "D1"});
  EXPECT_EQ(Run([](HWND dialog) { listed = ListNames(dialog); }), 0) << "a table only looked at is unchanged";
  // Digits compare as numbers: D2 comes before D10, where a plain string sort would give D1, D10,
  // D2.
  EXPECT_EQ(listed, (Names{"CLK", "D1", "D2", "D10"}));
  ReleaseTower(&table);
}

TEST_F(FunctionTableEditor, NewFunctionTakesRangesRefusesDuplicatesAndClosesOnAnEmptyText) {
  Tower* table = MakeTable({"D1"});
  // With D1 already present, D[0..2] adds D0 and D2 and reports D1 in a box, so one duplicate does
  // not stop the rest of the range. X[] beeps and adds nothing, CLK is added, and the empty text
  // closes the dialog.
  gNewEntries = {"D[0..2]", "X[]", "CLK", ""};
  static Names listed;
  static std::string selected;
  const int beeps = pl3::BeepCount();
  const int result = Run([](HWND dialog) {
    // The click returns only after the nested dialog has taken its entries, so the list read next
    // already shows them.
    pl3::ClickDialogButton(dialog, kFunctionNew);
    listed = ListNames(dialog);
    HWND list = GetDlgItem(dialog, kFunctionList);
    const LRESULT index = SendMessageA(list, LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL gives a negative value when nothing is selected, which must not be used as an
    // index.
    selected = index < 0 ? "" : ListNames(dialog)[static_cast<std::size_t>(index)];
  });
  EXPECT_EQ(result, 1) << "functions added change the table";
  EXPECT_EQ(listed, (Names{"CLK", "D0", "D1", "D2"}));
  EXPECT_EQ(selected, "CLK") << "the last added is selected";
  EXPECT_EQ(TableNames(), (Names{"CLK", "D0", "D1", "D2"}));
  EXPECT_EQ(Boxes(), (Names{"Add New Function: Error - function 'D1' already exists"}));
  EXPECT_EQ(pl3::BeepCount(), beeps + 1) << "X[] beeps";
  ReleaseTower(&table);
}

TEST_F(FunctionTableEditor, ANewNameIsCutAtItsLimit) {
  Tower* table = MakeTable({});
  gNewEntries = {std::string(400, 'F'), ""};
  Run([](HWND dialog) { pl3::ClickDialogButton(dialog, kFunctionNew); });
  // Asserted, not merely expected, because the next line indexes the first name.
  ASSERT_EQ(TableNames().size(), 1u);
  EXPECT_EQ(TableNames()[0].size(), static_cast<std::size_t>(kFunctionNameLimit));
  ReleaseTower(&table);
}

TEST_F(FunctionTableEditor, DeleteRefusesNothingSelectedAndFunctionsInUse) {
  Tower* table = MakeTable({"CLK", "EN"});
  // The pin puts CLK in use while EN stays free, so the three deletes meet no selection, a refusal
  // and a silent success in turn.
  Tower* pin = AddPin(1, "CLK", nullptr);
  static Names listed;
  Run([](HWND dialog) {
    pl3::ClickDialogButton(dialog, kFunctionDelete);
    pl3::PickDialogListItem(dialog, kFunctionList, ListIndex(dialog, "CLK"));
    pl3::ClickDialogButton(dialog, kFunctionDelete);
    pl3::PickDialogListItem(dialog, kFunctionList, ListIndex(dialog, "EN"));
    pl3::ClickDialogButton(dialog, kFunctionDelete);
    listed = ListNames(dialog);
  });
  EXPECT_EQ(Boxes(), (Names{"Delete Function: Nothing is selected.", "Delete Function: Function is in use."}));
  EXPECT_EQ(TableNames(), (Names{"CLK"}));
  EXPECT_EQ(listed, (Names{"CLK"}));
  ReleaseTower(&pin);
  ReleaseTower(&table);
}

TEST_F(FunctionTableEditor, TheDeleteKeyDeletesTheSelection) {
  Tower* table = MakeTable({"A", "B"});
  Run([](HWND dialog) {
    pl3::PickDialogListItem(dialog, kFunctionList, 1);
    HWND list = GetDlgItem(dialog, kFunctionList);
    // Sends what a list box sends its owner on a key press: the key in the low word, the caret
    // position in the high word and the list's handle as lParam.
    SendMessageA(dialog, WM_VKEYTOITEM, MAKEWPARAM(VK_DELETE, 1), reinterpret_cast<LPARAM>(list));
  });
  EXPECT_EQ(TableNames(), (Names{"A"}));
  ReleaseTower(&table);
}

TEST_F(FunctionTableEditor, RenamingReachesThePinsAndDropsTheOldName) {
  Tower* table = MakeTable({"CLK", "EN"});
  Tower* a = AddPin(1, "CLK", nullptr);
  Tower* b = AddPin(2, "CLK", nullptr);
  static std::string previousShown;
  // Runs inside the click on Edit, so the table list read after that click already shows the new
  // name.
  gRenameSteps = [](HWND dialog) {
    char text[300] = "";
    GetDlgItemTextA(dialog, kFunctionPrevious, text, sizeof text);
    previousShown = text;
    pl3::TypeDialogText(dialog, kFunctionNewName, "CLOCK");
    pl3::ClickDialogButton(dialog, IDOK);
  };
  static Names listed;
  Run([](HWND dialog) {
    pl3::PickDialogListItem(dialog, kFunctionList, ListIndex(dialog, "CLK"));
    pl3::ClickDialogButton(dialog, kFunctionEdit);
    listed = ListNames(dialog);
  });
  EXPECT_EQ(previousShown, "CLK");
  EXPECT_EQ(Values(a, kFunctionNameKind), (Names{"CLOCK"}));
  EXPECT_EQ(Values(b, kFunctionNameKind), (Names{"CLOCK"}));
  EXPECT_EQ(TableNames(), (Names{"CLOCK", "EN"}));
  EXPECT_EQ(listed, (Names{"CLOCK", "EN"}));
  for (Tower** t : {&a, &b, &table}) ReleaseTower(t);
}

TEST_F(FunctionTableEditor, AnEmptyNewNameBeepsAndAnUnchangedOneDoesNothing) {
  Tower* table = MakeTable({"CLK"});
  static int beeps = 0;
  static bool stayed = false;
  // Both attempts use the same dialog: the empty name must leave it open for the second OK.
  // Entering CLK again must not be reported as a duplicate of itself, hence no boxes at the end.
  gRenameSteps = [](HWND dialog) {
    const int before = pl3::BeepCount();
    pl3::TypeDialogText(dialog, kFunctionNewName, "");
    pl3::ClickDialogButton(dialog, IDOK);
    beeps = pl3::BeepCount() - before;
    stayed = IsWindowVisible(dialog) != FALSE;
    pl3::TypeDialogText(dialog, kFunctionNewName, "CLK");
    pl3::ClickDialogButton(dialog, IDOK);
  };
  Run([](HWND dialog) {
    pl3::PickDialogListItem(dialog, kFunctionList, 0);
    // A double-click is a second way into the rename dialog, beside the Edit button.
    pl3::DoubleClickDialogListItem(dialog, kFunctionList, 0);
  });
  EXPECT_EQ(beeps, 1);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(TableNames(), (Names{"CLK"}));
  EXPECT_TRUE(pl3::ResponderRecords().empty());
  ReleaseTower(&table);
}

TEST_F(FunctionTableEditor, EditWithoutASelectionBeeps) {
  Tower* table = MakeTable({"CLK"});
  static bool renameOpened = false;
  gRenameSteps = [](HWND dialog) {
    renameOpened = true;
    // Cancels a dialog that should not have opened, so that the failure shows up in the check on
    // renameOpened.
    pl3::ClickDialogButton(dialog, IDCANCEL);
  };
  const int beeps = pl3::BeepCount();
  Run([](HWND dialog) { pl3::ClickDialogButton(dialog, kFunctionEdit); });
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_FALSE(renameOpened);
  ReleaseTower(&table);
}

// The command table's way in: the window in edit mode 89 while the dialog
// runs, idle afterwards, and the design marked changed.
// A table only looked at leaves the design unchanged (no Modified Note, so
// that closing asks nothing); a function added marks it changed.
TEST_F(FunctionTableEditor, OpenFunctionEditorRunsInTheModalModeAndMarksTheDesignOnlyWhenTheTableChanged) {
  // Looks the note up afresh on each call, since it may appear between the two runs.
  const auto marked = [&] {
    Tower* note = GetChildTower(design, Type_ModifiedNote);
    const bool found = note && FindNextEntity(note);
    ReleaseTower(&note);
    return found;
  };
  // No valid mode is -1 here, so the check for 89 also proves that the steps ran.
  static int modeWhileOpen = -1;
  window->EditMode = 0;
  // Set directly because OpenFunctionEditor is the entry point under test, and Run would bypass
  // it.
  gTableSteps = [](HWND) { modeWhileOpen = ActiveWindowData->EditMode; };
  OpenFunctionEditor(nullptr);
  EXPECT_EQ(modeWhileOpen, 89);
  EXPECT_EQ(window->EditMode, 0);
  EXPECT_FALSE(marked()) << "a table only looked at (and made empty at opening) is no change";
  gNewEntries = {"IN", ""};
  gTableSteps = [](HWND dialog) { pl3::ClickDialogButton(dialog, kFunctionNew); };
  OpenFunctionEditor(nullptr);
  EXPECT_TRUE(marked()) << "a function added is a design change";
}

// ---- Import... from a library -------------------------------------------------------------

class ImportFromLibrary : public FunctionTableEditor {
 protected:
  void SetUp() override {
    // The filing layer is started before the base fixture and closed after it in TearDown.
    NetFS_Initialise();
    NetFS_SetRetryInterval(1);
    FunctionTableEditor::SetUp();
    library = pl3test::MakeTempDir("function_tables") + "/Tables.p3l";
    // The table is built outside the design, turned into record bytes and deleted, so the import
    // can find it only in the library file.
    Tower* logic = towertest::NewTopLevelEntity(Type_FunctionTable);
    AddAttribute(logic, kFunctionNameKind, "CLK");
    AddAttribute(logic, kFunctionNameKind, "D0");
    const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(logic));
    DeleteEntity(logic);
    ReleaseTower(&logic);
    NetfsTreeNode root = NetfsNewTreeForUser("Administrator", "");
    // The Logic part of this path is the entry that the explorer hook picks by name below.
    EXPECT_TRUE(NetfsTreePutContent(root, "\\Logic?functiontable\\data", stream.data(), stream.size()));
    const ByteBuffer image = NetfsBuildImage(root);
    pl3test::WriteFileBytes(library, std::string(image.begin(), image.end()));
    // Queued in advance, because the path is asked for in the middle of the import.
    pl3::PushPathAnswer(library);
    SetExplorerIdleHook([](HWND explorer) {
      pl3::PickDialogListViewText(explorer, kExplorerListId, "Logic");
      // The OK button is a child of the tool row window, not of the explorer itself.
      pl3::ClickDialogButton(ExplorerStateOf(explorer)->request->toolRow, kExplorerOkId);
    });
  }
  void TearDown() override {
    SetExplorerIdleHook(nullptr);
    FunctionTableEditor::TearDown();
    ShutdownFilingSystem();
    NetFS_CloseAll();
  }
  // Counts by stepping through the design's function tables; a null tower gives 0.
  int Tables() const {
    Tower* t = GetChildTower(design, Type_FunctionTable);
    int count = 0;
    while (t && FindNextEntity(t)) ++count;
    ReleaseTower(&t);
    return count;
  }
  std::string library;
};

TEST_F(ImportFromLibrary, TheChosenTableMergesOnYesAndItsCopyGoes) {
  Tower* table = MakeTable({"EN", "CLK"});
  // The answer must be waiting before Run, as the merge question comes up during the import click.
  pl3::PushButtonAnswer(IDYES);
  static Names listed;
  Run([](HWND dialog) {
    pl3::ClickDialogButton(dialog, kFunctionImport);
    listed = ListNames(dialog);
  });
  // EN and CLK merged with CLK and D0 give three names: the shared CLK appears once.
  EXPECT_EQ(TableNames(), (Names{"CLK", "D0", "EN"}));
  EXPECT_EQ(listed, (Names{"CLK", "D0", "EN"}));
  EXPECT_EQ(Tables(), 1) << "the imported copy is deleted";
  // Guards the call to back(), which is undefined on an empty vector.
  ASSERT_FALSE(pl3::ResponderRecords().empty());
  EXPECT_EQ(pl3::ResponderRecords().back().caption, "Pelmora3");
  ReleaseTower(&table);
}

}  // namespace
