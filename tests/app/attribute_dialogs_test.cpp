/*
 * Runs the Edit Attributes, Enter New Attribute and Enter Text dialogs with no user at hand and
 * checks both what they show and what they leave behind. A hook set for a dialog's id gets the
 * open dialog's window and types, clicks and reads there; the test then looks at the returned
 * value, the item or the recorded message boxes. The grid of Edit Attributes is a fake window
 * class whose rows sit in a map keyed by window, so steps can read and change cells directly. The
 * class has to be registered, and the hook set, before the dialog is shown.
 */
#include "app/attribute_dialogs.h"
#include "app/frame_operation_seams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/cell_box_seams.h"
#include "app/registry_values.h"
#include "app/type_ahead.h"
#include "objects/attribute_names.h"
#include "objects/attribute_services.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/file_dialogs.h"
#include "store/tower.h"
#include "tests/support/test_paths.h"

namespace {

// ---- A small CELLBOX: rows of cells, a current cell, column widths ---------------------------

struct FakeRow {
  // The number set and read by the row data messages; 0 until one is set.
  std::uint32_t value = 0;
  // Index 0 is the name shown, index 1 the value, in the order the dialog adds its two columns.
  std::string cells[2];
  // Each starts as its column's flags and can then be replaced for one cell, which is how a single
  // value cell gets the kCellButton bit.
  std::uint32_t types[2] = {};
};
struct FakeGrid {
  // Until this is set, messages from WM_USER to WM_USER + 99 other than the initialise message are
  // answered with 0 and change nothing.
  bool initialised = false;
  std::vector<CellBoxColumn> columns;
  std::vector<std::string> titles;
  std::vector<FakeRow> rows;
  // -1 means no current row. The first row added makes it 0, and tests write it directly to choose
  // the row that Delete acts on.
  int currentRow = -1;
  // Counts the requests to finish a cell edit since the window was made, so a test can tell that
  // its buttons asked for one.
  int endEdits = 0;
};
// An entry appears with the first message a window gets and goes with WM_NCDESTROY. Whatever a
// test wants to check after the dialog has closed must be copied out while it is open.
std::map<HWND, FakeGrid> gGrids;

// Looking up a window not seen before makes an empty grid for it, so the result is always usable
// as a reference.
FakeGrid& GridOf(HWND grid) { return gGrids[grid]; }
// Cell messages pack both indexes in one word, column low and row high: 0x00020001 is row 2,
// column 1.
WORD Column(WPARAM w) { return LOWORD(w); }
WORD Row(WPARAM w) { return HIWORD(w); }

// Plays the grid control towards the dialog: it answers the CELLBOX messages from the FakeGrid of
// its window and leaves the rest to the default procedure. It never notifies the parent by itself;
// EditValue and ClickButtonCell do that.
LRESULT CALLBACK FakeCellBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  FakeGrid& g = GridOf(window);
  if (message != kCellBoxInitialise && message >= WM_USER && message < WM_USER + 100 && !g.initialised) return 0;
  switch (message) {
    case kCellBoxInitialise: g.initialised = true; return 1;
    case kCellBoxAddColumn: {
      const auto* column = reinterpret_cast<const CellBoxColumn*>(lParam);
      g.columns.push_back(*column);
      g.titles.push_back(column->title);
      return 1;
    }
    case kCellBoxLayout: return 1;
    case kCellBoxAddRow: {
      FakeRow row;
      // Stops at two because a FakeRow has room for two cells, and at the column count because a
      // row may be added before both columns exist.
      for (std::size_t c = 0; c < 2 && c < g.columns.size(); ++c) row.types[c] = g.columns[c].flags;
      g.rows.push_back(row);
      if (g.currentRow < 0) g.currentRow = 0;
      return static_cast<LRESULT>(g.rows.size() - 1);
    }
    // The text is copied into the row, so the caller's buffer may go afterwards. A row that does
    // not exist makes at() throw.
    case kCellBoxSetCellText: g.rows.at(Row(wParam)).cells[Column(wParam)] = reinterpret_cast<const char*>(lParam); return 1;
    // Hands out a pointer into the stored string, good only until that cell's text changes or the
    // rows move.
    case kCellBoxGetCellText: return reinterpret_cast<LRESULT>(g.rows.at(Row(wParam)).cells[Column(wParam)].c_str());
    case kCellBoxSetCellType: g.rows.at(Row(wParam)).types[Column(wParam)] = static_cast<std::uint32_t>(lParam); return 1;
    case kCellBoxSetRowData: g.rows.at(wParam).value = static_cast<std::uint32_t>(lParam); return 1;
    case kCellBoxGetRowData: return wParam < g.rows.size() ? g.rows[wParam].value : 0;
    // Rows go in the high word and columns in the low one: three rows of two columns give
    // 0x00030002.
    case kCellBoxGetSize: return static_cast<LRESULT>((g.rows.size() << 16) | g.columns.size());
    // The current column is always reported as 1, the value column, so row 1 gives 0x00010001.
    // With no current row the answer is -1.
    case kCellBoxGetCurrentCell: return g.currentRow < 0 ? -1 : (g.currentRow << 16) | 1;
    case kCellBoxDeleteRow:
      if (wParam < g.rows.size()) g.rows.erase(g.rows.begin() + static_cast<std::ptrdiff_t>(wParam));
      // Keeps the current row inside the grid. Deleting row 2 of three while it is current leaves
      // two rows and moves it to 1; deleting the last remaining row gives -1.
      if (g.currentRow >= static_cast<int>(g.rows.size())) g.currentRow = static_cast<int>(g.rows.size()) - 1;
      return 1;
    case kCellBoxGetColumnWidth: {
      auto* width = reinterpret_cast<CellBoxColumnWidth*>(lParam);
      // The extra 7 makes the width reported here differ from the width the dialog asked for, so a
      // saved width shows which of the two was stored.
      if (width->column >= 0 && width->column < static_cast<int>(g.columns.size()))
        width->width = g.columns[static_cast<std::size_t>(width->column)].width + 7;  // the user widened it
      return 1;
    }
    case kCellBoxEndEdit: ++g.endEdits; return 1;
    // The reference taken at the top is dead once the entry is erased, so nothing may use it after
    // this point.
    case WM_NCDESTROY: gGrids.erase(window); return DefWindowProcA(window, message, wParam, lParam);
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

// What a user's edit of a value cell does: the text changes, the parent hears 20003.
void EditValue(HWND dialog, int row, const char* text) {
  HWND grid = GetDlgItem(dialog, kAttributeGrid);
  GridOf(grid).rows.at(static_cast<std::size_t>(row)).cells[1] = text;
  // The text is already in the cell when the notice goes out, so a dialog that reads the cell back
  // while handling it finds the new value.
  NMCELLBOX note{{grid, static_cast<UINT_PTR>(kAttributeGrid), kCellChanged}, 1, row};
  SendMessageA(dialog, WM_NOTIFY, kAttributeGrid, reinterpret_cast<LPARAM>(&note));
}
// Sends the notice of a click on the button of a value cell. SendMessage returns after the dialog
// has handled it, so the caller can check the cell at once.
void ClickButtonCell(HWND dialog, int row) {
  HWND grid = GetDlgItem(dialog, kAttributeGrid);
  NMCELLBOX note{{grid, static_cast<UINT_PTR>(kAttributeGrid), kCellButtonClicked}, 1, row};
  SendMessageA(dialog, WM_NOTIFY, kAttributeGrid, reinterpret_cast<LPARAM>(&note));
}
FakeGrid& DialogGrid(HWND dialog) { return GridOf(GetDlgItem(dialog, kAttributeGrid)); }
bool ApplyEnabled(HWND dialog) { return IsWindowEnabled(GetDlgItem(dialog, kApplyAttributesButton)) != FALSE; }

// Makes an item with no attributes to hang them on. The type code is set before the level is
// inserted, and the caller gives the tower back with ReleaseTower.
Tower* NewItem() {
  Tower* t = NewTower(0);
  LastLevel(t).typeCode = 30;
  InsertAtLastLevel(t, 0);
  return t;
}

// The item's user attributes as "name=value", in the item's order.
std::vector<std::string> Attributes(const Tower* item) {
  std::vector<std::string> out;
  Tower* t = GetChildTower(item, Type_Attribute);
  while (t && FindNextEntity(t)) {
    Tower* v = GetChildTower(t, Type_AttributeValue);
    // A missing value tower or an empty one leaves name and value as empty strings, so such an
    // attribute is listed as "=" and still counts in the size.
    Entity* e = v ? FindNextEntity(v) : nullptr;
    const char* name = "";
    const char* value = "";
    if (e) SplitNameValuePair(reinterpret_cast<const char*>(EntityPayload(e)), e->payloadSize, &name, &value);
    out.push_back(std::string(name) + "=" + value);
    // A new value tower is taken on each round and has to be released on each round; the strings
    // were copied into the result before this.
    ReleaseTower(&v);
  }
  ReleaseTower(&t);
  return out;
}

// Only the effect on the item is wanted, so the tower that SetUserAttribute returns is released
// straight away.
void Set(const Tower* item, const char* name, const char* value) {
  Tower* t = SetUserAttribute(item, name, value);
  ReleaseTower(&t);
}

using Steps = std::function<void(HWND)>;
// What the fixture's dialog hook runs. Run sets it for one dialog and TearDown empties it.
Steps gSteps;

// Gives each test an item with three attributes and a way to open the dialog on it. The hook is
// set once and calls whatever gSteps holds at that moment, so a test passes just its steps to Run.
// Each set of steps ends by closing the dialog.
class EditAttributes : public testing::Test {
 protected:
  void SetUp() override {
    gGrids.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = &FakeCellBoxProc;
    wc.lpszClassName = "CELLBOX";
    // The grid control can be created only if its class is known, so without this the rest of the
    // test would have nothing to work on.
    ASSERT_TRUE(RegisterClassA(&wc));
    item = NewItem();
    // Row numbers in the tests do not follow this order: the dialog lists the attributes as
    // 3dmodel, Footprint, Value, which makes them rows 0, 1 and 2.
    Set(item, "value", "10k");
    Set(item, "Footprint", "0805");
    Set(item, "3DMODEL", "r.ac");
    pl3::SetDialogHook(kEditAttributesDialogId, [](HWND dialog) {
      if (gSteps) gSteps(dialog);
    });
  }
  void TearDown() override {
    ReleaseTower(&item);
    pl3::ClearDialogHooks();
    gSteps = nullptr;
  }
  // Opens the dialog, lets the steps work in it and returns its result once it has closed. The
  // tests expect 1 when the item was changed and 0 when it was not.
  std::uint32_t Run(Steps steps) {
    gSteps = std::move(steps);
    return ShowEditAttributesDialog(nullptr, item, "Symbol R1");
  }
  Tower* item = nullptr;
};

TEST_F(EditAttributes, RowsShowTheUserAttributesWithButtonCellsForFiles) {
  static std::vector<std::string> names, values, titles;
  static std::vector<std::uint32_t> valueTypes;
  static std::string caption;
  static bool applyEnabled = true;
  // These are static and would still hold the earlier rows if the test ran again in the same
  // process, so they are emptied before being filled.
  names.clear();
  values.clear();
  valueTypes.clear();
  Run([](HWND dialog) {
    char text[64];
    GetWindowTextA(dialog, text, sizeof text);
    caption = text;
    for (const FakeRow& row : DialogGrid(dialog).rows) {
      names.push_back(row.cells[0]);
      values.push_back(row.cells[1]);
      valueTypes.push_back(row.types[1]);
    }
    titles = DialogGrid(dialog).titles;
    applyEnabled = ApplyEnabled(dialog);
    pl3::ClickDialogButton(dialog, kAttributesCancel);
  });
  EXPECT_EQ(caption, "Symbol R1");
  EXPECT_EQ(titles, (std::vector<std::string>{"Name", "Value"}));
  // Shown names have a capital first and small letters after it: "3DMODEL" appears as "3dmodel"
  // and "value" as "Value". The item keeps its own spelling, as the tests that write values check.
  EXPECT_EQ(names, (std::vector<std::string>{"3dmodel", "Footprint", "Value"}));
  EXPECT_EQ(values, (std::vector<std::string>{"r.ac", "0805", "10k"}));
  EXPECT_EQ(valueTypes[0] & kCellButton, kCellButton);
  EXPECT_EQ(valueTypes[1] & kCellButton, kCellButton);
  EXPECT_EQ(valueTypes[2] & kCellButton, 0u);
  EXPECT_FALSE(applyEnabled);
}

TEST_F(EditAttributes, AChangedValueIsWrittenOnOk) {
  static bool enabledAfterEdit = false;
  EXPECT_EQ(Run([](HWND dialog) {
              // Row 2 is Value.
              EditValue(dialog, 2, "22k");
              enabledAfterEdit = ApplyEnabled(dialog);
              pl3::ClickDialogButton(dialog, kAttributesOk);
            }),
            1u);
  EXPECT_TRUE(enabledAfterEdit);
  const std::vector<std::string> now = Attributes(item);
  EXPECT_EQ(now.size(), 3u);
  // The value is found under "value", the stored spelling, although the grid shows "Value". The
  // size of 3 above shows that no second attribute was made.
  EXPECT_NE(std::find(now.begin(), now.end(), "value=22k"), now.end());
  EXPECT_NE(std::find(now.begin(), now.end(), "Footprint=0805"), now.end());
}

TEST_F(EditAttributes, ApplyWithoutChangesChangesNothing) {
  EXPECT_EQ(Run([](HWND dialog) {
              // Called directly, Apply reports 0 for rows that match the item, and OK afterwards
              // must still return 0.
              EXPECT_EQ(ApplyAttributeRows(dialog, nullptr), 0);
              pl3::ClickDialogButton(dialog, kAttributesOk);
            }),
            0u);
  EXPECT_EQ(Attributes(item).size(), 3u);
}

// Escape handed on by the grid (no cell being edited) is Cancel: what was
// typed is not written.
TEST_F(EditAttributes, EscapeFromTheGridCancels) {
  static bool closedByEscape = false;
  EXPECT_EQ(Run([](HWND dialog) {
              EditValue(dialog, 2, "22k");
              // The key goes to the dialog itself, as when the grid passes it on, and is handled
              // before SendMessage returns.
              SendMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
              closedByEscape = !IsWindowVisible(dialog);  // an ended dialog is hidden at once
            }),
            0u);
  EXPECT_TRUE(closedByEscape);
  const std::vector<std::string> now = Attributes(item);
  EXPECT_NE(std::find(now.begin(), now.end(), "value=10k"), now.end());
}

TEST_F(EditAttributes, CancelAfterDeleteKeepsTheAttribute) {
  EXPECT_EQ(Run([](HWND dialog) {
              // Delete works on the grid's current row, here Footprint. It takes away the row and
              // enables Apply, but the item still has all three attributes until the rows are
              // applied.
              DialogGrid(dialog).currentRow = 1;
              pl3::ClickDialogButton(dialog, kDeleteAttributeButton);
              EXPECT_EQ(DialogGrid(dialog).rows.size(), 2u);
              EXPECT_TRUE(ApplyEnabled(dialog));
              pl3::ClickDialogButton(dialog, kAttributesCancel);
            }),
            0u);
  EXPECT_EQ(Attributes(item).size(), 3u);
}

TEST_F(EditAttributes, DeleteAndApplyRemovesTheAttribute) {
  EXPECT_EQ(Run([](HWND dialog) {
              DialogGrid(dialog).currentRow = 1;
              pl3::ClickDialogButton(dialog, kDeleteAttributeButton);
              pl3::ClickDialogButton(dialog, kApplyAttributesButton);
              EXPECT_FALSE(ApplyEnabled(dialog));
              // Two buttons have been clicked by now, Delete and Apply, and the grid was told to
              // finish its cell edit at least that many times.
              EXPECT_GE(DialogGrid(dialog).endEdits, 2);
              // With -1 the fake reports no current cell, so Delete has nothing to act on and must
              // beep. The beep count is a running total, hence the comparison with its value just
              // before.
              DialogGrid(dialog).currentRow = -1;
              const int beeps = pl3::BeepCount();
              pl3::ClickDialogButton(dialog, kDeleteAttributeButton);  // no current row
              EXPECT_EQ(pl3::BeepCount(), beeps + 1);
              pl3::ClickDialogButton(dialog, kAttributesCancel);
            }),
            1u);  // Apply changed the item before Cancel
  const std::vector<std::string> now = Attributes(item);
  EXPECT_EQ(now.size(), 2u);
  EXPECT_EQ(std::find(now.begin(), now.end(), "Footprint=0805"), now.end());
}

// The second dialog opens from inside the first one's steps, so its hook has to be in place before
// Run. The click on the New button returns when that dialog is done, and the new row can then be
// read.
TEST_F(EditAttributes, ANewAttributeComesFromEnterNewAttribute) {
  pl3::SetDialogHook(kEnterNewAttributeDialogId, [](HWND dialog) {
    // The names offered are those the item knows of (none here).
    EXPECT_EQ(SendDlgItemMessageA(dialog, kNewAttributeName, CB_GETCOUNT, 0, 0), 0);
    pl3::TypeDialogText(dialog, kNewAttributeName, "default_PACKAGE");
    pl3::TypeDialogText(dialog, kNewAttributeValue, "SO8");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  EXPECT_EQ(Run([](HWND dialog) {
              pl3::ClickDialogButton(dialog, kNewAttributeButton);
              const FakeRow& row = DialogGrid(dialog).rows.back();
              // The typed "default_PACKAGE" gets its capital and small letters on the way into the
              // grid. There is no older spelling on the item, so this form is also the one stored.
              EXPECT_EQ(row.cells[0], "Default_package");
              EXPECT_EQ(row.types[1] & kCellButton, kCellButton);
              EXPECT_TRUE(ApplyEnabled(dialog));
              pl3::ClickDialogButton(dialog, kAttributesOk);
            }),
            1u);
  const std::vector<std::string> now = Attributes(item);
  EXPECT_NE(std::find(now.begin(), now.end(), "Default_package=SO8"), now.end());
}

// A name the grid already shows (whatever its case) takes the new value in
// its own row: the item keeps one attribute of the name.
TEST_F(EditAttributes, ANewAttributeOfAShownNameGivesThatRowItsValue) {
  pl3::SetDialogHook(kEnterNewAttributeDialogId, [](HWND dialog) {
    pl3::TypeDialogText(dialog, kNewAttributeName, "VALUE");
    pl3::TypeDialogText(dialog, kNewAttributeValue, "22k");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  EXPECT_EQ(Run([](HWND dialog) {
              pl3::ClickDialogButton(dialog, kNewAttributeButton);
              const std::vector<FakeRow>& rows = DialogGrid(dialog).rows;
              ASSERT_EQ(rows.size(), 3u);
              EXPECT_EQ(rows[2].cells[0], "Value");
              EXPECT_EQ(rows[2].cells[1], "22k");
              EXPECT_TRUE(ApplyEnabled(dialog));
              pl3::ClickDialogButton(dialog, kAttributesOk);
            }),
            1u);
  const std::vector<std::string> now = Attributes(item);
  EXPECT_EQ(now.size(), 3u);
  // rfind with position 0 matches at the start of the string only, so this counts attributes named
  // "value" and ignores the text appearing elsewhere.
  EXPECT_EQ(std::count_if(now.begin(), now.end(), [](const std::string& a) { return a.rfind("value=", 0) == 0; }), 1);
  EXPECT_NE(std::find(now.begin(), now.end(), "value=22k"), now.end());
}

TEST_F(EditAttributes, AModelOutsideTheModelFolderIsNotTaken) {
  const std::string folder = pl3test::MakeTempDir("models");
  DialogStartFolders().modelPath3D = folder;
  // The two answers are used in turn, one for each click on a cell with a chooser: the first path
  // lies below the model folder, the second does not.
  pl3::PushPathAnswer(folder + "\\parts\\r0805.ac");
  pl3::PushPathAnswer("/elsewhere/other.ac");
  Run([](HWND dialog) {
    ClickButtonCell(dialog, 0);
    // The folder and the separator after it are cut off, leaving "parts\r0805.ac". The second
    // click must leave this text as it is.
    EXPECT_EQ(DialogGrid(dialog).rows[0].cells[1], "parts\\r0805.ac");
    ClickButtonCell(dialog, 0);
    EXPECT_EQ(DialogGrid(dialog).rows[0].cells[1], "parts\\r0805.ac");
    const int beeps = pl3::BeepCount();
    ClickButtonCell(dialog, 2);  // "Value" has no chooser
    EXPECT_EQ(pl3::BeepCount(), beeps + 1);
    pl3::ClickDialogButton(dialog, kAttributesOk);
  });
  bool titled = false;
  // Looks through the records for a file question with the model caption, which shows that the
  // clicks did open a file chooser.
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
    if (r.kind == pl3::ResponderKind::OpenFile && r.caption == "Select A Model") titled = true;
  EXPECT_TRUE(titled);
  const std::vector<std::string> now = Attributes(item);
  EXPECT_NE(std::find(now.begin(), now.end(), "3DMODEL=parts\\r0805.ac"), now.end());
}

TEST_F(EditAttributes, ColumnWidthsAreSavedWhenTheDialogCloses) {
  static std::vector<std::int32_t> widths;
  Run([](HWND dialog) {
    widths.clear();
    // These are the widths the dialog asked for when it added the columns, not the ones the fake
    // reports later.
    for (const CellBoxColumn& c : DialogGrid(dialog).columns) widths.push_back(c.width);
    SendMessageA(dialog, WM_CLOSE, 0, 0);
  });
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_GT(widths[0], 0);
  EXPECT_EQ(widths[0], widths[1]);  // half each
  char* saved = GetRegistryString("Initialisation\\DefaultAttributeEditorHeader");
  ASSERT_NE(saved, nullptr);
  // The saved text must hold the widths reported by the grid. If the dialog asked for 100 and 100,
  // the fake answers 107 and 107 and the text is "107 107".
  EXPECT_EQ(std::string(saved), std::to_string(widths[0] + 7) + " " + std::to_string(widths[1] + 7));
  std::free(saved);
}

// ---- Enter New Attribute -----------------------------------------------------------------------

AttributeNameList* NameList(std::initializer_list<const char*> names) {
  // AddNameSorted returns the head of the list, which changes when a name goes in front, so its
  // result must be kept each time. The caller frees the list with FreeNameList.
  AttributeNameList* list = nullptr;
  for (const char* name : names) list = AddNameSorted(name, list);
  return list;
}

TEST(EnterNewAttribute, AnEmptyNameIsRefusedAndAnEmptyValueIsNone) {
  pl3::ClearResponderRecords();
  pl3::SetDialogHook(kEnterNewAttributeDialogId, [](HWND dialog) {
    // Nothing has been typed yet, so this OK is refused with a message box and the dialog stays
    // open for the second try.
    pl3::ClickDialogButton(dialog, IDOK);
    pl3::TypeDialogText(dialog, kNewAttributeName, "Tolerance");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  NewAttributeBlock block{nullptr, nullptr, nullptr};
  EXPECT_EQ(ShowEnterNewAttributeDialog(nullptr, &block), 1);
  ASSERT_NE(block.name, nullptr);
  EXPECT_STREQ(block.name, "Tolerance");
  // A value left empty comes back as a null pointer and not as an empty string, so callers have to
  // test for null.
  EXPECT_EQ(block.value, nullptr);
  std::free(block.name);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Error - you cannot enter an empty attribute name");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Add new attribute");
  pl3::ClearDialogHooks();
}

TEST(EnterNewAttribute, TheNameBoxCompletesFromTheOfferedNames) {
  AttributeNameList* names = NameList({"Value", "Tolerance", "Voltage"});
  static std::string completed;
  static int offered = 0;
  pl3::SetDialogHook(kEnterNewAttributeDialogId, [](HWND dialog) {
    offered = static_cast<int>(SendDlgItemMessageA(dialog, kNewAttributeName, CB_GETCOUNT, 0, 0));
    HWND combo = GetDlgItem(dialog, kNewAttributeName);
    // The typing has to reach the edit field inside the combo box, which is found by a point
    // within it; the characters are then handled as real key presses.
    HWND edit = ChildWindowFromPoint(combo, POINT{20, 5});
    SendMessageA(edit, WM_CHAR, 'v', 0);
    SendMessageA(edit, WM_CHAR, 'o', 0);
    char text[64] = {};
    GetWindowTextA(combo, text, sizeof text);
    completed = text;
    // The questions the box asks, answered from the list.
    EXPECT_EQ(SendMessageA(dialog, kTypeAheadHasCompletion, reinterpret_cast<WPARAM>("vo"), 0), 1);
    char rest[16] = {};
    pl3::TypeDialogText(dialog, kNewAttributeName, "Vo");
    // "Voltage" has seven letters and "Vo" two, so five are left to add, the "ltage" copied below.
    EXPECT_EQ(SendMessageA(dialog, kTypeAheadCompletionLength, 0, 0), 5);
    EXPECT_EQ(SendMessageA(dialog, kTypeAheadCopyCompletion, sizeof rest, reinterpret_cast<LPARAM>(rest)), 1);
    EXPECT_STREQ(rest, "ltage");
    pl3::TypeDialogText(dialog, kNewAttributeName, "x");
    EXPECT_EQ(SendMessageA(dialog, kTypeAheadHasCompletion, 0, 0), 0);
    EXPECT_EQ(SendMessageA(dialog, kTypeAheadCopyCompletion, sizeof rest, reinterpret_cast<LPARAM>(rest)), 0);
    // Without a match the buffer is emptied, so the "ltage" from the earlier call does not linger.
    EXPECT_STREQ(rest, "");
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  NewAttributeBlock block{names, nullptr, nullptr};
  EXPECT_EQ(ShowEnterNewAttributeDialog(nullptr, &block), 0);
  EXPECT_EQ(offered, 3);
  // What was typed keeps its case and only the missing end is added: "vo" and "ltage" make
  // "voltage", while the list has "Voltage".
  EXPECT_EQ(completed, "voltage");
  EXPECT_EQ(block.name, nullptr);
  // The list still belongs to the test after the dialog has closed, also on Cancel.
  FreeNameList(names);
  pl3::ClearDialogHooks();
}

// ---- Enter Text ---------------------------------------------------------------------------

TEST(AskText, OkAllAndCancel) {
  static std::string prompt, shown;
  pl3::SetDialogHook(kEnterTextDialogId, [](HWND dialog) {
    char text[64] = {};
    GetDlgItemTextA(dialog, kEnterTextPrompt, text, sizeof text);
    prompt = text;
    GetDlgItemTextA(dialog, kEnterTextField, text, sizeof text);
    shown = text;
    pl3::TypeDialogText(dialog, kEnterTextField, "VCC");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  char initial[] = "GND";
  char* answer = AskText("Insert Global Net Locator", "Enter net or click 'All'", initial);
  EXPECT_STREQ(answer, "VCC");
  // Compares pointers. The answer is freed next, and initial is a local array that must never be.
  EXPECT_NE(answer, initial);
  std::free(answer);
  EXPECT_EQ(prompt, "Enter net or click 'All'");
  EXPECT_EQ(shown, "GND");
  pl3::SetDialogHook(kEnterTextDialogId, [](HWND dialog) { pl3::ClickDialogButton(dialog, kEnterTextAll); });
  answer = AskText("Insert Global Net Locator", "Enter net or click 'All'", nullptr);
  ASSERT_NE(answer, nullptr);
  EXPECT_STREQ(answer, "");
  std::free(answer);
  pl3::SetDialogHook(kEnterTextDialogId, [](HWND dialog) { pl3::ClickDialogButton(dialog, IDCANCEL); });
  // Also a comparison of pointers: after Cancel the caller holds its own text, so it must check
  // for that before freeing the answer.
  EXPECT_EQ(AskText("c", "p", initial), initial);
  EXPECT_EQ(AskText("c", "p", nullptr), nullptr);
  pl3::ClearDialogHooks();
}

TEST(AskGlobalNetName, TheEnterTextDialogWithNoInitialName) {
  static std::string caption, shown;
  pl3::SetDialogHook(kEnterTextDialogId, [](HWND dialog) {
    char text[64] = {};
    GetWindowTextA(dialog, text, sizeof text);
    caption = text;
    GetDlgItemTextA(dialog, kEnterTextField, text, sizeof text);
    shown = text;
    pl3::TypeDialogText(dialog, kEnterTextField, "VCC");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  char* answer = AskGlobalNetName("Insert Global Net Locator", "Enter net or click 'All'", 0);
  EXPECT_STREQ(answer, "VCC");
  std::free(answer);
  EXPECT_EQ(caption, "Insert Global Net Locator");
  EXPECT_EQ(shown, "");
  pl3::SetDialogHook(kEnterTextDialogId, [](HWND dialog) { pl3::ClickDialogButton(dialog, IDCANCEL); });
  // Without an initial name there is nothing for Cancel to give back, so the result is null.
  EXPECT_EQ(AskGlobalNetName("Insert Global Net Locator", "Enter net or click 'All'", 0), nullptr)
      << "Cancel names no net";
  pl3::ClearDialogHooks();
}

}  // namespace
