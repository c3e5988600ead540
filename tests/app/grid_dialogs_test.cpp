/*
 * Drives the grid selection and polar grid dialogs as a user would, and checks what they show,
 * change and save. A test installs a hook for a dialog id and then runs the dialog; the hook picks
 * rows, types, clicks and finally closes it, after which the test checks the results. The dialog
 * hooks capture nothing, so values pass between hook and test through gSet or function statics.
 * Hooks for nested dialogs, answers for file pickers and keys for the pop-up menu must be in place
 * before the click that needs them.
 */
#include "app/grid_dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core_utilities.h"
#include "app/new_grid_dialog.h"
#include "app/start_values.h"
#include "draw/grid_files.h"
#include "edit/window_data.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/kernel_files.h"
#include "platform/menus.h"
#include "platform/responder.h"
#include "platform/user_constants.h"
#include "store/file_dialogs.h"
#include "tests/app/grid_seam_fakes.h"
#include "tests/app/settings_test_support.h"
#include "tests/draw/grid_test_entries.h"
#include "tests/support/test_paths.h"

namespace {

using gridtest::Cartesian;
using gridtest::MakeSet;
using gridtest::Polar;
using gridtest::SameEntry;

// The zeroed buffer makes an empty or absent control read as an empty string. Text beyond 511
// characters is cut off, so compare only shorter texts.
std::string ItemText(HWND dialog, int id) {
  char text[512] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

HWND List(HWND dialog) { return GetDlgItem(dialog, kGridListId); }

// LVM_GETITEMTEXT takes the row in wParam and the column in iSubItem, and writes into the caller's
// buffer through pszText. At most 63 characters come back.
std::string Cell(HWND dialog, int row, int column) {
  char text[64] = {};
  LVITEM item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessage(List(dialog), LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

int RowCount(HWND dialog) { return static_cast<int>(SendMessage(List(dialog), LVM_GETITEMCOUNT, 0, 0)); }

// LVM_GETNEXTITEM looks after the row it is given, so starting at -1 lets row 0 be found, and its
// -1 answer ends the loop. With only row 1 selected, r goes -1, 1, -1 and the result is {1}.
std::vector<int> SelectedRows(HWND dialog) {
  std::vector<int> rows;
  for (int r = -1; (r = static_cast<int>(SendMessage(List(dialog), LVM_GETNEXTITEM, static_cast<WPARAM>(r), LVNI_SELECTED))) >= 0;)
    rows.push_back(r);
  return rows;
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// Sends the command straight to the dialog instead of through the button, so it reaches the dialog
// procedure even while that button is disabled. Tests use it to check that the handler itself
// refuses.
void Command(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0); }

// The "New..." pop-up's item `index` chosen with the keys.
void ChooseNewItem(int index) {
  // The pop-up opens with nothing highlighted, so the first Down lands on item 0: index 0 needs
  // one Down and index 1 two, then Return chooses. The hook runs after this function has returned,
  // so index is captured by value.
  pl3::SetMenuHook([index](HMENU, HWND) {
    for (int i = 0; i <= index; ++i) pl3::InjectKeyStroke(VK_DOWN);
    pl3::InjectKeyStroke(VK_RETURN);
  });
}

// Keeps only message boxes, in the order they appeared, as "caption: text". The responder records
// other kinds too, such as file pickers, so a test that cares about those reads ResponderRecords
// directly.
std::vector<std::string> Messages() {
  std::vector<std::string> texts;
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
    if (r.kind == pl3::ResponderKind::MessageBox) texts.push_back(r.caption + ": " + r.text);
  return texts;
}

// The dialog's set while it runs (the test's variable).
GridSet* gSet = nullptr;

// Gives a test a window holding three grids, a temporary folder and a default grids file path
// inside it. Tests refer to the grids by row: 0 is 5 thou with key A, 1 is 1/4 mm and current, 2
// is polar with key P. Only the displayed flag is set at the start.
class SelectGrid : public testing::Test {
 protected:
  CurrentWindowData window{kEditorPcb};
  std::string dir;
  void SetUp() override {
    pl3test::ForgetRegistry();
    dir = pl3test::MakeTempDir("griddialogs");
    DialogStartFolders().configurationPath = pl3::ProgramPath(dir);
    // The global owns a heap string, so the previous one is freed before it is replaced. TearDown
    // leaves the string in place; the next SetUp frees it.
    std::free(DefaultGridsFile);
    DefaultGridsFile = DuplicateString((pl3::ProgramPath(dir) + "\\DEFAULT.GRD").c_str());
    window.Grids = MakeSet({Cartesian(kGridUnitThou, 5, 1, 'A'), Cartesian(kGridUnitMm, 1, 4),
                            Polar(kGridUnitMm, 2.0, kAngleEveryFraction, 10.0, 'P')},
                           1, kGridDisplayed);
    ActiveWindowData = &window;
    // TearDown frees gSet whether or not the test called Run, so it has to start as null.
    gSet = nullptr;
  }
  void TearDown() override {
    pl3::ClearDialogHooks();
    pl3::ClearMenuHook();
    // The window is a member of the fixture and dies with it, so the global pointer to it is
    // cleared first.
    ActiveWindowData = nullptr;
    // Frees whatever set the window holds by now; after OK that is not the one SetUp made.
    std::free(window.Grids);
    std::free(gSet);
    gSet = nullptr;
  }
  // Call this again after a dialog has run rather than keeping the reference: OK puts a different
  // set in window.Grids.
  GridSet& WindowSet() { return *static_cast<GridSet*>(window.Grids); }
  std::string ProgramFile(const char* name) const { return pl3::ProgramPath(dir) + "\\" + name; }
  // Runs the dialog on a copy of the window's set (kept in gSet).
  int Run() {
    // The dialog gets the address of gSet, so loading a file can put another set there and hooks
    // that read gSet see the one in use. Call Run once per test, since a second call would
    // overwrite the pointer without freeing the first copy.
    gSet = DuplicateGridSet(&WindowSet());
    return RunSelectGridDialog(nullptr, &gSet);
  }
};

TEST_F(SelectGrid, OpensOnTheCurrentGridWithTheFlagsAndTheGridsFile) {
  pl3::SetDialogHook(kSelectGridDialogId, [](HWND dialog) {
    EXPECT_EQ(RowCount(dialog), 3);
    EXPECT_EQ(SelectedRows(dialog), std::vector<int>{1});
    // Focus is a state separate from selection, so a selected row is not necessarily the focused
    // one; both must be on the current grid.
    EXPECT_EQ(SendMessage(List(dialog), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kGridDisplayedCheck), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, kGridSnapCheck), static_cast<UINT>(BST_UNCHECKED));
    // The five columns, each row one grid.
    const std::vector<std::vector<std::string>> rows = {{"5", "5", "thou", "Cartesian", "A"},
                                                        {"0.25", "0.25", "mm", "Cartesian", ""},
                                                        {"36\xB0", "2", "mm", "Polar", "P"}};
    // Row 1 shows its 1/4 as 0.25. Row 2 stores 10.0 as a fraction of the circle, so its first
    // column shows 360 / 10 = 36 followed by the degree sign, byte B0, and its second shows the
    // ring spacing.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 5; ++c) EXPECT_EQ(Cell(dialog, r, c), rows[r][c]) << r << "," << c;
    const std::string path = ItemText(dialog, kGridFilePathField);
    EXPECT_EQ(path, pl3::DisplayPath(DefaultGridsFile)) << "the path as a person writes it";
    DWORD start = 0, end = 0;
    // EM_GETSEL fills two 32-bit values through the pointers. Equal start and end mean a bare
    // caret with nothing selected.
    SendDlgItemMessage(dialog, kGridFilePathField, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, path.size()) << "the caret at the end";
    EXPECT_EQ(end, path.size());
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  // Taken before the dialog runs, so the comparison covers the whole set, flags and current grid
  // included, and not just the entries.
  GridSet* before = DuplicateGridSet(&WindowSet());
  EXPECT_EQ(ShowSelectGridDialog(nullptr), 0);
  EXPECT_EQ(std::memcmp(before, &WindowSet(), GetGridSetSize(before)), 0) << "Cancel changes nothing";
  EXPECT_TRUE(gridfakes::Calls().empty());
  std::free(before);
}

TEST_F(SelectGrid, OkMakesTheSelectedGridCurrentAndBringsTheWindowUpToDate) {
  pl3::SetDialogHook(kSelectGridDialogId, [](HWND dialog) {
    pl3::PickDialogListViewItem(dialog, kGridListId, 2);
    pl3::SetDialogCheck(dialog, kGridSnapCheck, true);
    pl3::SetDialogCheck(dialog, kGridDisplayedCheck, false);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  // Copied by value because OK replaces the set this entry lives in. The old set's address, kept
  // next, is only compared and never followed.
  const GridEntry polar = *GridSetEntry(&WindowSet(), 2);
  void* oldGrids = window.Grids;
  EXPECT_EQ(ShowSelectGridDialog(nullptr), 1);
  EXPECT_NE(window.Grids, oldGrids);
  EXPECT_TRUE(SameEntry(WindowSet().current, polar));
  // The unary plus hands EXPECT_EQ a promoted copy instead of a reference to the field, and makes
  // narrow integers compare and print as numbers. The same form is used for other fields below.
  EXPECT_EQ(+WindowSet().flags, +kGridSnap);
  ASSERT_NE(DefaultGridSet, nullptr);
  EXPECT_NE(static_cast<void*>(DefaultGridSet), window.Grids) << "each holds its own copy";
  EXPECT_EQ(std::memcmp(DefaultGridSet, &WindowSet(), GetGridSetSize(&WindowSet())), 0);
  // The whole list is compared, so an extra, absent or reordered update fails the test.
  EXPECT_EQ(gridfakes::Calls(), (std::vector<std::string>{"pane 1 1030", "redraw", "toolbar 1", "pane 2 1030"}));
  const gridfakes::PaneCall last = gridfakes::PaneCalls().back();
  EXPECT_EQ(last.wParam, 0u);
  EXPECT_EQ(last.lParam, reinterpret_cast<LPARAM>(&window));
}

TEST_F(SelectGrid, OkWithNothingSelectedDoesNothing) {
  static bool stillOpen = false;
  pl3::SetDialogHook(kSelectGridDialogId, [](HWND dialog) {
    // Index -1 applies the change to every row, and a zero state under the LVIS_SELECTED mask
    // clears the selection.
    LVITEM none{};
    none.stateMask = LVIS_SELECTED;
    SendMessage(List(dialog), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    pl3::ClickDialogButton(dialog, IDOK);
    // Sampled between OK and Cancel, because the window is gone once Run returns. Cancel then ends
    // the dialog, without which Run would not come back.
    stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(stillOpen);
}

TEST_F(SelectGrid, DeleteKeepsTheSelectionAtItsRowOrOnTheNewLastRow) {
  // The rows go from three to two, one and none. Deleting row 2 leaves no row there, so the
  // selection drops to row 1; deleting row 0 leaves the 1/4 mm grid, which slides up to row 0 and
  // is selected.
  pl3::SetDialogHook(kSelectGridDialogId, [](HWND dialog) {
    pl3::PickDialogListViewItem(dialog, kGridListId, 2);
    pl3::ClickDialogButton(dialog, kGridDeleteButton);
    EXPECT_EQ(RowCount(dialog), 2);
    EXPECT_EQ(SelectedRows(dialog), std::vector<int>{1}) << "the new last row";
    EXPECT_FALSE(Enabled(dialog, kGridMoveDownButton));
    EXPECT_TRUE(Enabled(dialog, kGridMoveUpButton));
    pl3::PickDialogListViewItem(dialog, kGridListId, 0);
    pl3::ClickDialogButton(dialog, kGridDeleteButton);
    EXPECT_EQ(SelectedRows(dialog), std::vector<int>{0}) << "the row that moved up";
    EXPECT_EQ(+gSet->count, 1u);
    EXPECT_EQ(+GridSetEntry(gSet, 0)->unit, kGridUnitMm);
    pl3::ClickDialogButton(dialog, kGridDeleteButton);
    EXPECT_EQ(RowCount(dialog), 0);
    EXPECT_TRUE(SelectedRows(dialog).empty());
    Command(dialog, kGridDeleteButton);  // nothing left to delete
    Command(dialog, kGridMoveUpButton);
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  Run();
}

TEST_F(SelectGrid, MoveUpAndDownExchangeWithANeighbourButNeverPastTheEnds) {
  pl3::SetDialogHook(kSelectGridDialogId, [](HWND dialog) {
    // Copies, not references, because the moves rewrite the slots. With the grids as F, S, T the
    // order goes F S T, then S F T, then S T F after two moves down, and back to S F T after the
    // move up.
    const GridEntry first = *GridSetEntry(gSet, 0), second = *GridSetEntry(gSet, 1), third = *GridSetEntry(gSet, 2);
    pl3::PickDialogListViewItem(dialog, kGridListId, 0);
    EXPECT_FALSE(Enabled(dialog, kGridMoveUpButton));
    Command(dialog, kGridMoveUpButton);  // even when sent: nothing moves
    EXPECT_TRUE(SameEntry(*GridSetEntry(gSet, 0), first));
    EXPECT_EQ(SelectedRows(dialog), std::vector<int>{0});
    pl3::ClickDialogButton(dialog, kGridMoveDownButton);
    EXPECT_TRUE(SameEntry(*GridSetEntry(gSet, 0), second));
    EXPECT_TRUE(SameEntry(*GridSetEntry(gSet, 1), first));
    EXPECT_EQ(SelectedRows(dialog), std::vector<int>{1}) << "the selection follows";
    pl3::ClickDialogButton(dialog, kGridMoveDownButton);
    EXPECT_TRUE(SameEntry(*GridSetEntry(gSet, 2), first));
    EXPECT_FALSE(Enabled(dialog, kGridMoveDownButton));
    Command(dialog, kGridMoveDownButton);
    EXPECT_TRUE(SameEntry(*GridSetEntry(gSet, 2), first));
    EXPECT_TRUE(SameEntry(*GridSetEntry(gSet, 1), third));
    pl3::ClickDialogButton(dialog, kGridMoveUpButton);
    EXPECT_TRUE(SameEntry(*GridSetEntry(gSet, 1), first));
    EXPECT_EQ(SelectedRows(dialog), std::vector<int>{1});
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  Run();
}

TEST_F(SelectGrid, EditingACartesianGridMakesItCurrentAndAPolarOneDoesNot) {
  static std::string caption;
  pl3::SetDialogHook(kNewGridDialogName, [](HWND dialog) {
    char text[64] = {};
    GetWindowText(dialog, text, sizeof text);
    caption = text;
    // With check 117 cleared, the 7 typed into field 48 changes x alone; y is expected to keep its
    // 5.
    pl3::SetDialogCheck(dialog, 117, false);
    pl3::TypeDialogText(dialog, 48, "7");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  pl3::SetDialogHook(kEditPolarGridDialogId, [](HWND dialog) {
    pl3::TypeDialogText(dialog, kPolarAngleField, "20");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  pl3::SetDialogHook(kSelectGridDialogId, [](HWND dialog) {
    pl3::PickDialogListViewItem(dialog, kGridListId, 0);
    // The click returns only after the nested edit dialog has closed, so the checks that follow
    // already see the edited entry.
    pl3::ClickDialogButton(dialog, kGridEditButton);
    EXPECT_EQ(caption, "Edit Cartesian Grid");
    EXPECT_EQ(+GridSetEntry(gSet, 0)->x.numerator, 7u);
    EXPECT_EQ(+GridSetEntry(gSet, 0)->y.numerator, 5u);
    // The set holds its current grid as an entry of its own, not as a row number, so an edit to a
    // row has to be copied there as well.
    EXPECT_TRUE(SameEntry(gSet->current, *GridSetEntry(gSet, 0))) << "edited cartesian grids become current";
    pl3::PickDialogListViewItem(dialog, kGridListId, 2);
    pl3::ClickDialogButton(dialog, kGridEditButton);
    EXPECT_EQ(+GridSetEntry(gSet, 2)->angleValue, 20.0);
    EXPECT_TRUE(SameEntry(gSet->current, *GridSetEntry(gSet, 0))) << "a polar edit leaves the current grid";
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  Run();
}

TEST_F(SelectGrid, NewGridsAreAppendedAndSelectedAndOnlyCartesianOnesBecomeCurrent) {
  static std::string caption, size;
  static std::vector<std::string> polarFields;
  pl3::SetDialogHook(kNewGridDialogName, [](HWND dialog) {
    char text[64] = {};
    GetWindowText(dialog, text, sizeof text);
    caption = text;
    size = ItemText(dialog, 68);  // the window's current grid, 1/4 mm
    pl3::TypeDialogText(dialog, 68, "8");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  pl3::SetDialogHook(kEditPolarGridDialogId, [](HWND dialog) {
    // The combo box index stands for the angle style: 1 is kAngleEveryFraction and 0 is
    // kAngleEveryDegrees.
    polarFields = {ItemText(dialog, kPolarAngleField), ItemText(dialog, kPolarRadiusField),
                   std::to_string(SendDlgItemMessage(dialog, kPolarStyleCombo, CB_GETCURSEL, 0, 0)),
                   ItemText(dialog, kPolarKeyField)};
    pl3::ClickDialogButton(dialog, IDOK);
  });
  pl3::SetDialogHook(kSelectGridDialogId, [](HWND dialog) {
    // The menu opens inside the click on New, so its keys have to be arranged first.
    ChooseNewItem(0);
    pl3::ClickDialogButton(dialog, kGridNewButton);
    EXPECT_EQ(caption, "New Cartesian Grid");
    EXPECT_EQ(size, "4");
    ASSERT_EQ(RowCount(dialog), 4);
    EXPECT_EQ(SelectedRows(dialog), std::vector<int>{3});
    EXPECT_EQ(+GridSetEntry(gSet, 3)->x.denominator, 8u);
    // The first new grid lands in row 3 and becomes current. The polar one added next goes to row
    // 4, and current must still equal row 3.
    EXPECT_TRUE(SameEntry(gSet->current, *GridSetEntry(gSet, 3)));
    ChooseNewItem(1);
    pl3::ClickDialogButton(dialog, kGridNewButton);
    EXPECT_EQ(polarFields, (std::vector<std::string>{"10", "2 mm", "1", "none"}));
    ASSERT_EQ(RowCount(dialog), 5);
    EXPECT_EQ(SelectedRows(dialog), std::vector<int>{4});
    const GridEntry& polar = *GridSetEntry(gSet, 4);
    EXPECT_EQ(+polar.kind, kGridPolar);
    EXPECT_EQ(+polar.unit, kGridUnitMm);
    EXPECT_EQ(+polar.ringSpacing, 2.0);
    EXPECT_EQ(+polar.angleStyle, kAngleEveryFraction);
    EXPECT_EQ(+polar.polarWord, 1u);
    EXPECT_EQ(+polar.angleValue, 10.0);
    EXPECT_TRUE(SameEntry(gSet->current, *GridSetEntry(gSet, 3))) << "a new polar grid is not made current";
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  Run();
}

// ---- Grid files from the dialog --------------------------------------------------------

TEST_F(SelectGrid, AMissingFileIsReportedUnderOpenSizesError) {
  // Queues the answer that the next file picker gives in place of a user.
  pl3::PushPathAnswer(ProgramFile("absent.grd"));
  static std::string path;
  pl3::SetDialogHook(kSelectGridDialogId, [](HWND dialog) {
    pl3::ClickDialogButton(dialog, kGridLoadButton);
    EXPECT_EQ(RowCount(dialog), 3) << "the dialog's set stays";
    path = ItemText(dialog, kGridFilePathField);
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  Run();
  EXPECT_EQ(path, pl3::DisplayPath(DefaultGridsFile));
  const std::vector<std::string> messages = Messages();
  // back() on an empty vector is undefined, so the test stops here when no message was shown.
  ASSERT_FALSE(messages.empty());
  // The answer was given with a backslash, but the message shows the path in its display form with
  // a forward slash.
  EXPECT_EQ(messages.back(), "Open Sizes Error: File \"" + dir + "/absent.grd\" does not exist.");
  // The file picker is recorded before the error, so the first record is the picker and the last
  // message the error.
  EXPECT_EQ(pl3::ResponderRecords().front().caption, "Select Size List");
}

TEST_F(SelectGrid, LoadGridsWorksOnTheLoadedSetAndShowsTheFile) {
  // Differs from the window's set in row count, current row and flags, so the checks can tell the
  // loaded set from the one the dialog opened with.
  GridSet* file = MakeSet({Cartesian(kGridUnitInch, 1, 20), Polar(kGridUnitCm, 1.5, kAngleEveryDegrees, 45.0)}, 1, kGridSnap);
  ASSERT_EQ(SaveGridList(ProgramFile("mine.grd").c_str(), file), 1);
  pl3::PushPathAnswer(ProgramFile("mine"));  // the extension is added
  pl3::SetDialogHook(kSelectGridDialogId, [](HWND dialog) {
    pl3::ClickDialogButton(dialog, kGridLoadButton);
    EXPECT_EQ(RowCount(dialog), 2);
    EXPECT_EQ(SelectedRows(dialog), std::vector<int>{1}) << "the file's current grid";
    EXPECT_EQ(IsDlgButtonChecked(dialog, kGridSnapCheck), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, kGridDisplayedCheck), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(ItemText(dialog, kGridFilePathField), pl3::DisplayPath(DialogGridFile.path));
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  Run();
  EXPECT_EQ(std::string(DialogGridFile.path), ProgramFile("mine.grd"));
  EXPECT_STREQ(DialogGridFile.name, "mine.grd");
  // The dialog ended with Cancel, yet gSet holds the two loaded grids, because loading replaced
  // the set through the pointer Run passed. Cancel does not bring the earlier set back.
  EXPECT_EQ(+gSet->count, 2u);
  ASSERT_NE(DefaultGridSet, nullptr);
  EXPECT_EQ(+DefaultGridSet->count, 2u) << "loading replaces the default set too";
  std::free(file);
}

TEST_F(SelectGrid, AFileThatIsNoGridFileIsReportedAndChangesNothing) {
  // Four bytes are too few for the header, which is the reason the message gives.
  pl3test::WriteFileBytes(dir + "/junk.grd", "junk");
  pl3::PushPathAnswer(ProgramFile("junk.grd"));
  pl3::SetDialogHook(kSelectGridDialogId, [](HWND dialog) {
    pl3::ClickDialogButton(dialog, kGridLoadButton);
    EXPECT_EQ(RowCount(dialog), 3);
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  Run();
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(),
            "Load Grids: The grid file \"" + dir + "/junk.grd\" could not be read: it is shorter than its header.");
}

TEST_F(SelectGrid, SaveGridsAndSaveAsDefaultWriteTheDialogsSet) {
  pl3::PushPathAnswer(ProgramFile("saved.txt"));
  pl3::SetDialogHook(kSelectGridDialogId, [](HWND dialog) {
    // Without a file of its own the dialog saves as default to the grids file.
    pl3::ClickDialogButton(dialog, kGridSaveDefaultButton);
    // The clicks write two files. The first default save puts three grids in DEFAULT.GRD; one
    // deletion later Save writes two to saved.grd, which becomes the dialog's file; after another
    // deletion the second default save overwrites saved.grd with one.
    pl3::ClickDialogButton(dialog, kGridDeleteButton);
    pl3::ClickDialogButton(dialog, kGridSaveButton);
    EXPECT_EQ(ItemText(dialog, kGridFilePathField), pl3::DisplayPath(DialogGridFile.path));
    pl3::ClickDialogButton(dialog, kGridDeleteButton);
    pl3::ClickDialogButton(dialog, kGridSaveDefaultButton);
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  // Kept as a separate string because the second default save points DefaultGridsFile at
  // saved.grd.
  const std::string firstDefault = DefaultGridsFile;
  Run();
  EXPECT_TRUE(Messages().empty());
  GridSet* read = nullptr;
  ASSERT_EQ(LoadGridList(firstDefault.c_str(), &read), 1);
  EXPECT_EQ(+read->count, 3u);
  ASSERT_EQ(LoadGridList(ProgramFile("saved.grd").c_str(), &read), 1) << "saved with the grid extension";
  EXPECT_EQ(+read->count, 1u) << "the second Save As Default went to the dialog's file";
  std::free(read);
  EXPECT_STREQ(DefaultGridsFile, ProgramFile("saved.grd").c_str());
  // The new default path must also reach the stored settings, not only the global.
  EXPECT_EQ(pl3test::GetStored("Initialisation", "DefaultGridsFile").Text(), ProgramFile("saved.grd"));
  EXPECT_EQ(std::string(GridFileChoice.path), ProgramFile("saved.grd"));
  EXPECT_STREQ(GridFileChoice.name, "saved.grd");
}

// ---- "Edit Polar Grid" ----------------------------------------------------------------------

TEST(EditPolarGrid, OkNeedsALengthWithAUnitAndAStepAngle) {
  struct Case {
    const char* radius;
    const char* angle;
    bool enabled;
  };
  // OK needs a finite length above zero with a known unit, and a finite angle other than zero. A
  // negative angle such as -45 passes, "1 furlong" fails on its unit, and 1e999 is too large for a
  // double. The table is static so that the hook can use it without a capture.
  static const Case cases[] = {
      {"2.5 thou", "10", true}, {"2.5", "10", false},     {"0 mm", "10", false}, {"abc", "10", false},
      {"3 cm", "0", false},     {"3 cm", "-45", true},    {"3 cm", "x", false},  {"", "", false},
      {".5 inch", "7.5", true}, {"1 furlong", "1", false}, {"3 cm", "inf", false},
      {"1e999 mm", "10", false},
  };
  pl3::SetDialogHook(kEditPolarGridDialogId, [](HWND dialog) {
    for (const Case& c : cases) {
      pl3::TypeDialogText(dialog, kPolarRadiusField, c.radius);
      pl3::TypeDialogText(dialog, kPolarAngleField, c.angle);
      // Read only after both fields are typed, so the state halfway through, with one field left
      // from the case before, does not count.
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE, c.enabled) << c.radius << " / " << c.angle;
    }
    // The last case leaves OK disabled, so valid values go in before it is clicked.
    pl3::TypeDialogText(dialog, kPolarRadiusField, "12.5 cm");
    pl3::TypeDialogText(dialog, kPolarAngleField, "15");
    pl3::PickDialogListItem(dialog, kPolarStyleCombo, 0);
    // A lower-case q typed into the key field is stored as the capital Q.
    SendDlgItemMessage(dialog, kPolarKeyField, WM_CHAR, 'q', 0);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  // Starts with a different unit, spacing, angle and style from those entered, so none of these
  // checks can pass on a value that was never written back.
  GridEntry e = Polar(kGridUnitMm, 2.0, kAngleEveryFraction, 10.0);
  ASSERT_EQ(EditPolarGrid(nullptr, &e), 1);
  EXPECT_EQ(+e.unit, kGridUnitCm);
  EXPECT_EQ(+e.ringSpacing, 12.5);
  EXPECT_EQ(+e.angleValue, 15.0);
  EXPECT_EQ(+e.angleStyle, kAngleEveryDegrees);
  EXPECT_EQ(+e.keyStroke, 'Q');
  EXPECT_EQ(+e.kind, kGridPolar);
  // These tests have no fixture to clean up after them, so the hook is removed here before a later
  // test opens the same dialog.
  pl3::ClearDialogHooks();
}

TEST(EditPolarGrid, ShowsTheGridAndCancelKeepsIt) {
  static std::vector<std::string> shown;
  pl3::SetDialogHook(kEditPolarGridDialogId, [](HWND dialog) {
    shown = {ItemText(dialog, kPolarAngleField), ItemText(dialog, kPolarRadiusField),
             std::to_string(SendDlgItemMessage(dialog, kPolarStyleCombo, CB_GETCURSEL, 0, 0)),
             ItemText(dialog, kPolarKeyField)};
    // Typed so that Cancel has an edit to throw away; without it the comparison below would prove
    // little.
    pl3::TypeDialogText(dialog, kPolarAngleField, "99");
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  GridEntry e = Polar(kGridUnitThou, 0.125, kAngleEveryDegrees, 22.5, 'K');
  const GridEntry before = e;
  EXPECT_EQ(EditPolarGrid(nullptr, &e), 0);
  // The key is shown in quotes, and as "none" for a grid without one. The lengths carry their unit
  // in the same field.
  EXPECT_EQ(shown, (std::vector<std::string>{"22.5", "0.125 thou", "0", "'K'"}));
  EXPECT_TRUE(SameEntry(e, before));
  pl3::ClearDialogHooks();
}

}  // namespace
