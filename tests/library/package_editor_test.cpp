// The package editor in a frame of the test's own, on the real grid: every
// kind of grid edit leaves the pin records equal to the rows (and a saved
// package reopens with the same grid), dialog 1034's checks and bounds, the
// edit rules of the grid, the row commands and the footprint's pad names.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/cell_box_seams.h"
#include "app/core_utilities.h"
#include "app/open_requests.h"
#include "edit/window_data.h"
#include "library/function_table.h"
#include "library/library_item_save.h"
#include "library/library_window.h"
#include "library/package_editor.h"
#include "library/pin_dialogs.h"
#include "objects/attribute_services.h"
#include "objects/item_helpers.h"
#include "objects/pad_names.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/mdi.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "schematic/package_records.h"
#include "schematic/packaging.h"
#include "schematic/spice_attributes.h"
#include "schematic/spice_dialogs.h"
#include "store/filing_seams.h"
#include "store/item_stream.h"
#include "store/tower.h"
#include "tests/library/library_frame.h"
#include "tests/store/filing_fixture.h"
#include "tests/store/tower_test_support.h"
#include "tests/support/test_paths.h"
#include "ui/cell_box.h"

namespace {

using Row = std::array<std::string, 4>;  // Pin, Function, Gates, Global Net

// The pin count is text like the rest, so a test can type an empty or zero count just as a user
// could.
struct PackageAnswer {
  std::string name, value, designator, pins, footprint;
};

class PackageEditorTest : public testing::Test {
 protected:
  void SetUp() override {
    frame = librarytest::OpenLibraryFrame();
    ASSERT_NE(frame, nullptr);
    // Both window classes are registered per test and unregistered in TearDown, after the frame
    // and its children are gone. A class left behind would make the next registration of its name
    // fail.
    ASSERT_NE(RegisterCellBoxClass(nullptr), 0);
    ASSERT_NE(RegisterPackageClass(nullptr), 0);
    // Off, the value that keeps the description dialog away in the new item tests, so that the
    // package dialog is the one to answer.
    SaveShowInitialiseWindowValue(0);
    OpenRequestFlags = 0;
    pl3::ClearResponderRecords();
    dir = pl3test::MakeTempDir("package_editor");
  }
  void TearDown() override {
    librarytest::CloseLibraryFrame(frame);
    UnregisterClassA("PACKAGE_CHILD", nullptr);
    UnregisterClassA("CELLBOX", nullptr);
    OpenRequestFlags = 0;
  }

  static void Answer(const PackageAnswer& answer) {
    // The hook captures nothing and runs later, when the window code opens the dialog, so the
    // answer is copied to a static that outlives this call.
    static PackageAnswer typed;
    typed = answer;
    pl3::SetDialogHook(kPackageInfoDialogId, [](HWND dialog) {
      pl3::TypeDialogText(dialog, kPackageInfoName, typed.name.c_str());
      pl3::TypeDialogText(dialog, kPackageInfoValue, typed.value.c_str());
      pl3::TypeDialogText(dialog, kPackageInfoDesignator, typed.designator.c_str());
      pl3::TypeDialogText(dialog, kPackageInfoPins, typed.pins.c_str());
      pl3::TypeDialogText(dialog, kPackageInfoFootprint, typed.footprint.c_str());
      // The message count before OK is the yardstick: if it has grown, OK was refused and the
      // dialog is still open, so Cancel ends it. If it is unchanged the dialog has been accepted
      // and must not be clicked again.
      const std::size_t shown = pl3::ResponderRecords().size();
      pl3::ClickDialogButton(dialog, IDOK);
      // A refused OK says why and keeps the dialog: the test leaves it.
      if (pl3::ResponderRecords().size() != shown) pl3::ClickDialogButton(dialog, IDCANCEL);
    });
  }
  HWND NewPackage(int pins, const std::string& footprint = "") {
    Answer({"DIL", "74HC04", "U", std::to_string(pins), footprint});
    HWND w = NewPackageWindow(nullptr);
    // The hook is dropped at once, so a package dialog opened later in the test is not answered
    // with this text. The result is null when the dialog was refused.
    pl3::ClearDialogHooks();
    return w;
  }

  // Dereferences without a check, so the window must still exist and be a library window.
  static CurrentWindowData& Block(HWND w) { return *LibraryWindowData(w); }
  static HWND Grid(HWND w) { return GetDlgItem(w, kPackageGridId); }
  // The row list is a child of the grid, not of the package window. Keys that open a cell editor
  // are sent to this list.
  static HWND List(HWND w) { return GetDlgItem(Grid(w), kCellBoxRowListId); }
  static void Enter(HWND window) {
    SendMessageA(window, WM_KEYDOWN, VK_RETURN, 1);
    // The key press can destroy the window it was sent to, as when an editor closes on Enter. The
    // release then goes to whichever window has the focus, as it would from a real keyboard.
    SendMessageA(IsWindow(window) ? window : GetFocus(), WM_KEYUP, VK_RETURN, 1);
  }
  // Opens the cell's editor as Enter does; null when the window refused it.
  static HWND OpenEditor(HWND w, int column, int row, const char* cls) {
    // Enter acts on the current cell, so the cell has to be set before the key is sent.
    CellBoxSetCurrentCell(Grid(w), column, row);
    Enter(List(w));
    return FindWindowExA(Grid(w), nullptr, cls, nullptr);
  }
  // Types the text into a text cell and presses Enter; false when refused.
  static bool EditCell(HWND w, int column, int row, const char* text) {
    HWND edit = OpenEditor(w, column, row, "EDIT");
    if (!edit) return false;
    SetWindowTextA(edit, text);
    // Enter hands the text to the grid. The true below says that the editor opened, not that the
    // text was stored as typed: "1=2" may come back as "1,2".
    Enter(edit);
    return true;
  }
  // Picks the choice in the Function cell; false when refused.
  static bool ChooseFunction(HWND w, int row, const char* function) {
    HWND combo = OpenEditor(w, kPackageFunctionColumn, row, "COMBOBOX");
    if (!combo) return false;
    // Starting at -1 searches the whole list. A name that is not there gives CB_ERR, which is also
    // -1, and selecting -1 clears the choice; the function still returns true, so callers must
    // check the rows.
    const LRESULT index = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(function));
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    Enter(combo);
    return true;
  }
  static std::vector<Row> Rows(HWND w) {
    std::vector<Row> rows;
    // The row count sits above the low 16 bits of the size, so a value of 0x00030004 would read as
    // 3 rows.
    const int count = static_cast<int>(CellBoxGetSize(Grid(w)) >> 16);
    for (int r = 0; r < count; ++r) {
      Row row;
      for (int c = 0; c < 4; ++c) row[static_cast<std::size_t>(c)] = CellBoxGetCellText(Grid(w), c, r);
      rows.push_back(row);
    }
    return rows;
  }
  // The pin records as rows, oldest first; a pin without exactly one Pin
  // Number shows "<n numbers>".
  static std::vector<Row> Records(const Tower* package) {
    std::vector<Tower*> pins;
    // The walk moves this one handle from pin to pin, so each pin is kept as a duplicate.
    // Inserting at the front reverses the order of the walk, which is what puts the oldest pin
    // first.
    Tower* list = GetChildTower(package, Type_PackagePin);
    while (list && FindNextEntity(list)) pins.insert(pins.begin(), DuplicateTower(list));
    ReleaseTower(&list);
    std::vector<Row> rows;
    for (Tower*& pin : pins) {
      // The numbers select the attribute kind: 1 fills the Pin column, 5 Function, 7 Gates and 8
      // Global Net.
      const auto numbers = ReadAttributeTexts(pin, 1);
      const auto functions = ReadAttributeTexts(pin, 5);
      const auto nets = ReadAttributeTexts(pin, 8);
      std::string gates;
      // A pin holds one attribute per gate while the grid shows one text, so "A" and "B" are
      // joined to "A,B" with no comma before the first.
      for (const std::string& g : ReadAttributeTexts(pin, 7)) gates += (gates.empty() ? "" : ",") + g;
      // A missing or doubled pin number turns into a text no grid row holds, so comparing with the
      // rows fails visibly. For functions and nets the first one is used and none gives an empty
      // text.
      rows.push_back({numbers.size() == 1 ? numbers[0] : "<" + std::to_string(numbers.size()) + " numbers>",
                      functions.empty() ? "" : functions[0], gates, nets.empty() ? "" : nets[0]});
      // Every duplicate made above is released here, once its texts have been copied.
      ReleaseTower(&pin);
    }
    return rows;
  }
  static void AddFunctions(HWND w, std::initializer_list<const char*> names) {
    // Adding to the table does not by itself serve the tests: the choices are filled from it
    // afterwards, and ChooseFunction can find a name only once it is among them.
    Tower* table = GetOrCreateFunctionTable(Block(w).design);
    for (const char* name : names) AddFunction(w, nullptr, table, name);
    FillFunctionChoices(Grid(w), table);
    ReleaseTower(&table);
  }
  // Closes the window unasked, its changes dropped.
  static void Discard(HWND w) {
    // LibraryItemChanged goes back to false when this note is gone, which the SPICE test below
    // uses as well.
    DeleteChildEntities(Block(w).design, kRecordModifiedNote);
    SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(w), 0);
    SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);
  }

  HWND frame = nullptr;
  std::string dir;
};

// ---- Writing the grid back ------------------------------------------------------------

TEST_F(PackageEditorTest, EveryKindOfEditLeavesOnePinRecordPerRowEqualToIt) {
  // The expected rows are written once and held against both the grid and the pin records, so an
  // edit that reaches only one of them fails.
  struct Case {
    const char* what;
    void (*edit)(HWND w);
    std::vector<Row> rows;
  };
  // Each case starts from a new package with pins 1, 2 and 3 and otherwise empty cells. In the
  // Gates case " A, ,B " loses its spaces and its blank entry and is kept as "A,B".
  const Case cases[] = {
      {"Pin cell", [](HWND w) { EXPECT_TRUE(EditCell(w, 0, 1, "7")); },
       {{"1", "", "", ""}, {"7", "", "", ""}, {"3", "", "", ""}}},
      {"Function cell", [](HWND w) { EXPECT_TRUE(ChooseFunction(w, 0, "OUT")); },
       {{"1", "OUT", "", ""}, {"2", "", "", ""}, {"3", "", "", ""}}},
      {"Gates cell", [](HWND w) { EXPECT_TRUE(EditCell(w, 2, 2, " A, ,B ")); },
       {{"1", "", "", ""}, {"2", "", "", ""}, {"3", "", "A,B", ""}}},
      {"Global Net cell", [](HWND w) { EXPECT_TRUE(EditCell(w, 3, 0, "GND")); },
       {{"1", "", "", "GND"}, {"2", "", "", ""}, {"3", "", "", ""}}},
      {"Add Pin After",
       [](HWND w) {
         // Row 0 is current, so command 2495 puts the empty row between pins 1 and 2.
         CellBoxSetCurrentCell(Grid(w), 0, 0);
         SendMessageA(w, WM_COMMAND, 2495, 0);
       },
       {{"1", "", "", ""}, {"", "", "", ""}, {"2", "", "", ""}, {"3", "", "", ""}}},
      {"Add Pin Before",
       [](HWND w) {
         // Row 2 holds pin 3, so command 2496 puts the empty row between pins 2 and 3. The new row
         // has no pin number; the others keep theirs.
         CellBoxSetCurrentCell(Grid(w), 0, 2);
         SendMessageA(w, WM_COMMAND, 2496, 0);
       },
       {{"1", "", "", ""}, {"2", "", "", ""}, {"", "", "", ""}, {"3", "", "", ""}}},
      {"Delete Pin",
       [](HWND w) {
         // The middle row goes, and pin 3 keeps its number instead of moving up to 2.
         CellBoxSetCurrentCell(Grid(w), 0, 1);
         SendMessageA(w, WM_COMMAND, 2497, 0);
       },
       {{"1", "", "", ""}, {"3", "", "", ""}}},
      {"Function table loses a function in use",
       [](HWND w) {
         // Two functions are in use so that deleting IN can be seen to empty the cell of pin 2
         // while pin 3 keeps OUT.
         EXPECT_TRUE(ChooseFunction(w, 1, "IN"));
         EXPECT_TRUE(ChooseFunction(w, 2, "OUT"));
         pl3::SetDialogHook(kFunctionTableDialogId, [](HWND dialog) {
           // The list is drawn by its owner: its items' data are the names.
           HWND list = GetDlgItem(dialog, kFunctionList);
           const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
           for (int i = 0; i < count; ++i)
             if (std::string(reinterpret_cast<const char*>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0))) == "IN")
               pl3::PickDialogListItem(dialog, kFunctionList, i);
           pl3::ClickDialogButton(dialog, kFunctionDelete);
           pl3::ClickDialogButton(dialog, kFunctionClose);
         });
         // The hook has to be in place before command 470, because the dialog is answered while
         // this call runs.
         SendMessageA(w, WM_COMMAND, 470, 0);
         pl3::ClearDialogHooks();
       },
       {{"1", "", "", ""}, {"2", "", "", ""}, {"3", "OUT", "", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new window per case keeps one edit from showing up in the rows of the next.
    HWND w = NewPackage(3);
    ASSERT_NE(w, nullptr);
    AddFunctions(w, {"IN", "OUT"});
    c.edit(w);
    EXPECT_EQ(Rows(w), c.rows);
    EXPECT_EQ(Records(Block(w).design), c.rows);
    // The count is kept apart from the grid and the records, so adding or deleting a row must
    // update it too.
    EXPECT_EQ(Block(w).PackageRowCount, c.rows.size());
    EXPECT_TRUE(LibraryItemChanged(Block(w)));
    Discard(w);
  }
}

TEST_F(PackageEditorTest, ASavedPackageReopensWithTheSameGrid) {
  HWND w = NewPackage(3);
  ASSERT_NE(w, nullptr);
  AddFunctions(w, {"IN", "OUT"});
  ASSERT_TRUE(EditCell(w, 0, 0, "10"));
  ASSERT_TRUE(ChooseFunction(w, 1, "IN"));
  ASSERT_TRUE(EditCell(w, 2, 1, "A,B"));
  ASSERT_TRUE(EditCell(w, 3, 2, "VCC"));
  // The net typed into this row just before turns "3=4" into "3,4". The order of these two edits
  // does not matter to the outcome.
  ASSERT_TRUE(EditCell(w, 0, 2, "3=4"));
  // Shown as typed; a reopened package lists its pins in pin-name order:
  // the text before the trailing number first ("" before "3,"), then the number.
  const std::vector<Row> expected = {{"2", "IN", "A,B", ""}, {"10", "", "", ""}, {"3,4", "", "", "VCC"}};
  const std::string file = dir + "/Packages.p3l";
  // The file and item name are supplied before command 334 opens its dialog.
  librarytest::AnswerSaveAs(file, "DIL14");
  SendMessageA(w, WM_COMMAND, 334, 0);
  pl3::ClearDialogHooks();
  // The save must clear the changed state; the plain WM_CLOSE that follows then closes the window
  // with no answer prepared for a question.
  EXPECT_FALSE(LibraryItemChanged(Block(w)));
  SendMessageA(w, WM_CLOSE, 0, 0);
  ASSERT_FALSE(IsWindow(w));

  HWND again = librarytest::OpenStoredItem(file, "\\DIL14?package", &NewPackageWindow);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Block(again).editorKind, kEditorPackage);
  // Pin "10" was the first row before saving and is now second: "2" and "10" have no text before
  // the number and compare as 2 and 10, while "3,4" has "3," before its 4 and so comes last.
  EXPECT_EQ(Rows(again), expected);
  EXPECT_EQ(Block(again).PackageRowCount, 3u);
  // Stored complete: packaging a symbol takes only a complete package.
  EXPECT_EQ(IsItemComplete(Block(again).design), 1);
  // The function choices come back with the table.
  ASSERT_TRUE(ChooseFunction(again, 0, "OUT"));
  // Row 0 is pin 2, which came back with IN, so OUT here shows that the reopened package writes
  // its records like a new one.
  EXPECT_EQ(Records(Block(again).design)[0][1], "OUT");
}

// ---- Dialog 1034 ----------------------------------------------------------------------

TEST_F(PackageEditorTest, TheNewPackageDialogChecksItsFieldsInOrderAndKeepsTheDialog) {
  // Several cases leave more than one field wrong, which fixes the order of the checks: name, then
  // designator, then pin count. With "DIL", no designator and 0 pins, the designator message comes
  // first. An empty count is treated like 0.
  const struct {
    PackageAnswer answer;
    const char* message;
    int focus;
  } cases[] = {
      {{"", "", "", "", ""}, "You must enter a name for the package", kPackageInfoName},
      {{"", "", "U", "3", ""}, "You must enter a name for the package", kPackageInfoName},
      {{"DIL", "", "", "0", ""}, "You must enter a default designator for the package", kPackageInfoDesignator},
      {{"DIL", "", "U", "0", ""}, "You must enter a pin number count greater than zero", kPackageInfoPins},
      {{"DIL", "", "U", "", ""}, "You must enter a pin number count greater than zero", kPackageInfoPins},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    static PackageAnswer typed;
    static int focus;
    static bool focused;
    typed = c.answer;
    focus = c.focus;
    focused = false;
    pl3::ClearResponderRecords();
    pl3::SetDialogHook(kPackageInfoDialogId, [](HWND dialog) {
      pl3::TypeDialogText(dialog, kPackageInfoName, typed.name.c_str());
      pl3::TypeDialogText(dialog, kPackageInfoDesignator, typed.designator.c_str());
      pl3::TypeDialogText(dialog, kPackageInfoPins, typed.pins.c_str());
      pl3::ClickDialogButton(dialog, IDOK);
      // The focus is read between OK and Cancel, while the dialog still exists. The IsWindow check
      // turns an OK that closed the dialog into a failed expectation.
      focused = IsWindow(dialog) && GetFocus() == GetDlgItem(dialog, focus);
      pl3::ClickDialogButton(dialog, IDCANCEL);
    });
    // A refused dialog must leave neither a returned window nor a child in the MDI client, which
    // the last check of the loop confirms.
    EXPECT_EQ(NewPackageWindow(nullptr), nullptr);
    pl3::ClearDialogHooks();
    ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
    EXPECT_EQ(pl3::ResponderRecords()[0].text, c.message);
    EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Error");
    EXPECT_TRUE(focused);
    EXPECT_EQ(GetWindow(MDIClientWindow, GW_CHILD), nullptr);
  }
}

TEST_F(PackageEditorTest, TheDialogWritesTheAttributesAndCutsLongTexts) {
  // Both texts are made long so that the limits for name and value, which are separate constants,
  // can cut them; the expected values are the leading parts.
  const std::string longName(5000, 'N');
  const std::string longValue(300, 'V');
  Answer({longName, longValue, "IC", "2", ""});
  HWND w = NewPackageWindow(nullptr);
  pl3::ClearDialogHooks();
  ASSERT_NE(w, nullptr);
  const Tower* package = Block(w).design;
  EXPECT_EQ(LastLevel(package).typeCode, Type_PackageDefinition);
  EXPECT_EQ(std::string(GetUserAttributeValue(package, "NAME")), longName.substr(0, kPackageNewNameLimit));
  EXPECT_EQ(std::string(GetUserAttributeValue(package, "VALUE")), longValue.substr(0, kPackageTextLimit));
  EXPECT_EQ(GetUserAttributeValue(package, "FOOTPRINT"), nullptr) << "an empty footprint is not set";
  // The designator is read as an attribute by its code, not by name as NAME and VALUE are.
  // Comparing the whole list also shows that there is exactly one.
  EXPECT_EQ(ReadAttributeTexts(package, kAttributeDesignatorName), std::vector<std::string>{"IC"});
  EXPECT_EQ(Rows(w), (std::vector<Row>{{"1", "", "", ""}, {"2", "", "", ""}}));

  // Edit Package Information replaces them; the pin count stays.
  static bool pinsEnabled;
  // Starts as true, so the later check for false fails if the hook never ran.
  pinsEnabled = true;
  pl3::SetDialogHook(kPackageInfoDialogId, [](HWND dialog) {
    pinsEnabled = IsWindowEnabled(GetDlgItem(dialog, kPackageInfoPins));
    pl3::TypeDialogText(dialog, kPackageInfoName, "SO8");
    // Clearing the field must remove the old VALUE altogether; an empty text left in the package
    // would fail the null check below.
    pl3::TypeDialogText(dialog, kPackageInfoValue, "");
    pl3::TypeDialogText(dialog, kPackageInfoDesignator, "Q");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  SendMessageA(w, WM_COMMAND, 2367, 0);
  pl3::ClearDialogHooks();
  EXPECT_FALSE(pinsEnabled);
  // The command has to leave the edit mode at 0 again when its dialog closes.
  EXPECT_EQ(Block(w).EditMode, 0);
  EXPECT_STREQ(GetUserAttributeValue(package, "NAME"), "SO8");
  EXPECT_EQ(GetUserAttributeValue(package, "VALUE"), nullptr);
  EXPECT_EQ(ReadAttributeTexts(package, kAttributeDesignatorName), std::vector<std::string>{"Q"});
  EXPECT_EQ(Block(w).PackageRowCount, 2u);
}

TEST_F(PackageEditorTest, EditSpiceInformationWritesTheGatesOnOkAndMarksTheChange) {
  Answer({"NAND", "", "U", "3", ""});
  HWND w = NewPackageWindow(nullptr);
  pl3::ClearDialogHooks();
  ASSERT_NE(w, nullptr);
  const Tower* package = Block(w).design;
  // Removes the changed mark first, so whatever the checks below find was set by the SPICE
  // command.
  DeleteChildEntities(package, kRecordModifiedNote);
  // Counts by walking the records; a package without any gives 0.
  const auto spiceRecords = [&] {
    Tower* info = GetChildTower(package, Type_PackageSpiceInfo);
    int count = 0;
    while (info && FindNextEntity(info)) ++count;
    ReleaseTower(&info);
    return count;
  };
  // Cancel comes first, while there is no SPICE record: neither a record nor a changed mark may
  // appear. The same command with OK then has to produce both.
  pl3::SetDialogHook(kSpiceGateListDialogId, [](HWND dialog) { pl3::ClickDialogButton(dialog, IDCANCEL); });
  SendMessageA(w, WM_COMMAND, 2568, 0);
  EXPECT_EQ(spiceRecords(), 0);
  EXPECT_FALSE(LibraryItemChanged(Block(w)));
  pl3::SetDialogHook(kSpiceGateListDialogId, [](HWND dialog) { pl3::ClickDialogButton(dialog, IDOK); });
  SendMessageA(w, WM_COMMAND, 2568, 0);
  pl3::ClearDialogHooks();
  EXPECT_EQ(spiceRecords(), 1) << "OK writes the package's SPICE information";
  EXPECT_TRUE(LibraryItemChanged(Block(w)));
  EXPECT_EQ(Block(w).EditMode, 0);
}

// ---- The grid's rules and the row commands ------------------------------------------

TEST_F(PackageEditorTest, AGlobalNetRowRefusesFunctionAndGatesAndTheReverse) {
  // Each case fills one cell and then tries to open a second cell of the same row. A net shuts out
  // function and gates and they shut out a net, while the pin column goes with either side.
  const struct {
    int filledColumn;
    const char* filled;
    int triedColumn;
    bool allowed;
  } cases[] = {
      {kPackageGlobalNetColumn, "GND", kPackageFunctionColumn, false},
      {kPackageGlobalNetColumn, "GND", kPackageGatesColumn, false},
      {kPackageGlobalNetColumn, "GND", kPackagePinColumn, true},
      {kPackageGatesColumn, "A", kPackageGlobalNetColumn, false},
      {kPackageFunctionColumn, "IN", kPackageGlobalNetColumn, false},
      {kPackageGatesColumn, "A", kPackageFunctionColumn, true},
      {kPackagePinColumn, "5", kPackageGlobalNetColumn, true},
  };
  // One row per case, seven in all, so a filled cell cannot influence the next case.
  HWND w = NewPackage(static_cast<int>(std::size(cases)));
  ASSERT_NE(w, nullptr);
  AddFunctions(w, {"IN"});
  for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
    const auto& c = cases[row];
    SCOPED_TRACE(row);
    if (c.filledColumn == kPackageFunctionColumn)
      ASSERT_TRUE(ChooseFunction(w, row, c.filled));
    else
      ASSERT_TRUE(EditCell(w, c.filledColumn, row, c.filled));
    // The Function column opens a combo box and the others an edit field. Looking for the wrong
    // class would find nothing and pass for a refusal.
    const char* cls = c.triedColumn == kPackageFunctionColumn ? "COMBOBOX" : "EDIT";
    HWND editor = OpenEditor(w, c.triedColumn, row, cls);
    EXPECT_EQ(editor != nullptr, c.allowed);
    // Closes the open editor with its text unchanged before the next row is used.
    if (editor) Enter(editor);
  }
}

TEST_F(PackageEditorTest, EqualsSignsInTheGlobalNetRowsPinsBecomeCommas) {
  HWND w = NewPackage(3);
  ASSERT_NE(w, nullptr);
  // Net first, then the pins; pins first, then the net; no net at all.
  ASSERT_TRUE(EditCell(w, 3, 0, "VCC"));
  // The net is already there, so the signs are replaced as the pins are entered: "1=2=3" becomes
  // "1,2,3".
  ASSERT_TRUE(EditCell(w, 0, 0, "1=2=3"));
  ASSERT_TRUE(EditCell(w, 0, 1, "4=5"));
  // Here the pins came first, so entering the net has to rewrite "4=5" in a cell that is not being
  // edited.
  ASSERT_TRUE(EditCell(w, 3, 1, "GND"));
  // Without a net the text stays "6=7", in the grid and in the record.
  ASSERT_TRUE(EditCell(w, 0, 2, "6=7"));
  const std::vector<Row> expected = {{"1,2,3", "", "", "VCC"}, {"4,5", "", "", "GND"}, {"6=7", "", "", ""}};
  EXPECT_EQ(Rows(w), expected);
  EXPECT_EQ(Records(Block(w).design), expected);
}

TEST_F(PackageEditorTest, DeletePinOnTheLastRowAndRowCommandsWithoutARowBeep) {
  HWND w = NewPackage(1);
  ASSERT_NE(w, nullptr);
  CellBoxSetCurrentCell(Grid(w), 0, 0);
  // Beeps are counted from here, so earlier ones do not matter.
  const int before = pl3::BeepCount();
  // Deleting the last remaining row is refused with one beep; grid, records and count must all
  // stay at 1.
  SendMessageA(w, WM_COMMAND, 2497, 0);
  EXPECT_EQ(pl3::BeepCount(), before + 1);
  EXPECT_EQ(Rows(w).size(), 1u);
  EXPECT_EQ(Records(Block(w).design).size(), 1u);
  EXPECT_EQ(Block(w).PackageRowCount, 1u);
  // With the only row gone from the selection, adding has nowhere to go.
  SendMessageA(List(w), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  // LB_SETCURSEL sends no notification, so the grid is told of the change by hand. Without this it
  // would still hold row 0 as current.
  SendMessageA(Grid(w), WM_COMMAND, MAKEWPARAM(kCellBoxRowListId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(List(w)));
  ASSERT_EQ(CellBoxGetCurrentCell(Grid(w)), -1);
  SendMessageA(w, WM_COMMAND, 2495, 0);
  SendMessageA(w, WM_COMMAND, 2497, 0);
  // One beep from the refused delete above, then one each from adding and deleting without a
  // current row.
  EXPECT_EQ(pl3::BeepCount(), before + 3);
  EXPECT_EQ(Rows(w).size(), 1u);
}

// ---- The footprint's pad names --------------------------------------------------------

class PackageFootprintTest : public PackageEditorTest {
 protected:
  // A library holding the PCB symbol "R0805" with pads of the names; its
  // path in the program's form with the item's name after it.
  std::string FootprintWithPads(const std::vector<const char*>& names) {
    // The pads are added in the order of the names given, which lets a test store them unsorted.
    Tower* symbol = towertest::NewTopLevelEntity(Type_SymbolDefinition);
    for (const char* name : names) {
      Tower* pad = InsertEmptyEntity(symbol, Type_PadStackInstanceHier);
      SetPadLabel(pad, name);
      ReleaseTower(&pad);
    }
    NetfsTreeNode tree = filingtest::StandardTree();
    filingtest::PutStream(tree, "\\R0805?pcbsymbol\\data", WriteRecordStream(TowerEntity(symbol)));
    // The symbol is written to the stream first; after that the copy in memory can be deleted and
    // its handle released.
    DeleteEntity(symbol);
    ReleaseTower(&symbol);
    // A file at /tmp/x/pads.p3l becomes C:\tmp\x\pads.p3l\R0805 once the loop below has turned the
    // slashes.
    std::string path = "C:" + filingtest::WriteTree(dir + "/pads.p3l", tree) + "\\R0805";
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }
};

TEST_F(PackageFootprintTest, PadNamesFillThePinColumnInPinNameOrder) {
  // The pads are sorted before they are cut to the pin count. Of the five names in the second case
  // "10" comes first, having no letters, then A2 before A10 by number, and B1 and B2 find no row.
  // With two pads for four pins, the rows left over keep their numbers 3 and 4.
  const struct {
    std::vector<const char*> pads;
    int pins;
    std::vector<std::string> column;
  } cases[] = {
      {{"2", "10", "1"}, 3, {"1", "2", "10"}},
      {{"B2", "A10", "10", "A2", "B1"}, 3, {"10", "A2", "A10"}},
      {{"2", "1"}, 4, {"1", "2", "3", "4"}},
      {{}, 3, {"1", "2", "3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column.back());
    HWND w = NewPackage(c.pins, FootprintWithPads(c.pads));
    ASSERT_NE(w, nullptr);
    std::vector<std::string> column;
    for (const Row& row : Rows(w)) column.push_back(row[0]);
    EXPECT_EQ(column, c.column);
    // The names must reach the pin records as well as the grid, though no cell was edited.
    std::vector<std::string> recorded;
    for (const Row& row : Records(Block(w).design)) recorded.push_back(row[0]);
    EXPECT_EQ(recorded, c.column);
    Discard(w);
  }
}

TEST_F(PackageFootprintTest, AFootprintThatIsNotThereLeavesTheNumbers) {
  // A path that leads nowhere must not stop the package from being made; the rows keep the plain
  // numbering.
  HWND w = NewPackage(2, "C:\\no\\such\\library.p3l\\R0805");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Rows(w), (std::vector<Row>{{"1", "", "", ""}, {"2", "", "", ""}}));
}

}  // namespace
