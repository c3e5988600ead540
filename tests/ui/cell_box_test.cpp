/*
 * Drives the CELLBOX grid with window messages and injected input, and checks what it stores,
 * paints and reports. Each test gets a parent window whose procedure records the grid's
 * notifications and answers them from an Owner the test can change, and a grid that has no columns
 * until the test initialises it. Keys and clicks go to the grid's row list, since that child
 * handles them, while an open editor is looked up as another child of the grid. Cells travel
 * packed in one value, column in the low word and row in the high word.
 */
#include "ui/cell_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "edit/status_seams.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/scroll.h"
#include "platform/user.h"
#include "platform/user_constants.h"

namespace {

// The grid's child window id: the check cell helpers find the grid by it, and its WM_COMMAND
// messages carry it.
constexpr int kGridId = 77;

// What the grid's owner heard, and how it answers.
struct Owner {
  // column and row are -1 where the recorder takes none from the notification, as for the row of a
  // column click.
  struct Note {
    UINT code;
    int column;
    int row;
  };
  std::vector<Note> notes;
  // The whole wParam: control id in the low word, notification code in the high word.
  std::vector<WPARAM> commands;
  std::vector<WPARAM> keys;  // WM_KEYDOWN handed on by the grid
  // allow answers whether an edit or a fill may go ahead, accept whether a typed text may be
  // stored. A test sets them to 0 to refuse.
  int allow = 1;
  int accept = 1;
  const char* defaultText = nullptr;
  // A copy of the last text put up for validation, so it can be compared after the editor is gone.
  std::string validated;
  int deletedRows = 0;

  int Count(UINT code) const {
    int n = 0;
    for (const Note& note : notes) n += note.code == code;
    return n;
  }
};
// The window procedure's way to the running test's record. While it is null, messages get default
// handling.
Owner* gOwner = nullptr;

// Deleted rows, commands and keys are noted and then still get default handling; WM_NOTIFY is the
// one message answered here.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DELETEITEM && gOwner) gOwner->deletedRows++;
  if (message == WM_COMMAND && gOwner) gOwner->commands.push_back(wParam);
  if (message == WM_KEYDOWN && gOwner) gOwner->keys.push_back(wParam);
  if (message != WM_NOTIFY || !gOwner) return DefWindowProcA(hwnd, message, wParam, lParam);
  // Every notification structure starts with an NMHDR, so the code can be read first and then
  // decides which full type lParam points to.
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  switch (hdr->code) {
    case kCellCanEdit: {
      auto* ask = reinterpret_cast<NMCELLBOXALLOW*>(lParam);
      gOwner->notes.push_back({hdr->code, ask->column, ask->row});
      // The answer goes back inside the structure; the return value is 0 for every notification.
      ask->allow = gOwner->allow;
      break;
    }
    case kCellValidate: {
      auto* ask = reinterpret_cast<NMCELLBOXVALIDATE*>(lParam);
      gOwner->notes.push_back({hdr->code, ask->column, ask->row});
      gOwner->validated = ask->text;
      ask->accept = gOwner->accept;
      break;
    }
    case kCellDefaultText: {
      reinterpret_cast<NMCELLBOXTEXT*>(lParam)->text = gOwner->defaultText;
      gOwner->notes.push_back({hdr->code, -1, -1});
      break;
    }
    case kColumnClick:
      gOwner->notes.push_back({hdr->code, reinterpret_cast<NMCELLBOXCOLUMN*>(lParam)->item, -1});
      break;
    // Anything else is read as an NMCELLBOX, such as kCellChanged and kCellButtonClicked. A
    // notification of another layout needs its own case above.
    default: {
      const auto* note = reinterpret_cast<const NMCELLBOX*>(lParam);
      gOwner->notes.push_back({hdr->code, note->column, note->row});
    }
  }
  return 0;
}

// Packs a cell as the messages take it: At(5, 1) is 0x00010005.
WPARAM At(int column, int row) { return MAKEWPARAM(static_cast<WORD>(column), static_cast<WORD>(row)); }

// Googletest builds a new fixture for each test, so the owner's lists start empty and its answers
// start as yes.
class CellBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before any window exists, so that messages sent during creation are recorded too.
    gOwner = &owner;
    WNDCLASSA wc{};
    wc.lpfnWndProc = &OwnerProc;
    wc.lpszClassName = "CellBoxOwner";
    ASSERT_NE(RegisterClassA(&wc), 0);
    ASSERT_NE(RegisterCellBoxClass(nullptr), 0);
    dialog = CreateWindowExA(0, "CellBoxOwner", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 400, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    // For a child window the menu parameter carries the control id.
    grid = CreateWindowExA(0, "CELLBOX", "", WS_CHILD | WS_VISIBLE, 10, 10, 560, 300, dialog,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kGridId)), nullptr, nullptr);
    ASSERT_NE(grid, nullptr);
  }
  void TearDown() override {
    // Destroying the parent takes the grid with it. gOwner is cleared afterwards, because the
    // window procedure still runs during the destruction.
    if (IsWindow(dialog)) DestroyWindow(dialog);
    gOwner = nullptr;
  }

  // A grid of columns of the given types, 80 pixels each, and rows.
  void Make(std::vector<std::uint32_t> types, int rows, std::uint32_t style = 0) {
    // Column count in the low word, row count in the high word, style in lParam. A grid can be
    // given to Make again, which starts it afresh with another style.
    ASSERT_EQ(SendMessageA(grid, kCellBoxInitialise, MAKEWPARAM(types.size(), rows), style), 1);
    for (std::size_t c = 0; c < types.size(); ++c) {
      const std::string title = "C" + std::to_string(c);
      CellBoxAddColumn(grid, {static_cast<std::int32_t>(c), 80, types[c], types[c], title.c_str()});
    }
  }
  HWND List() const { return GetDlgItem(grid, kCellBoxRowListId); }
  // Finds an open editor by its window class, null when there is none. Only direct children are
  // searched, so an edit field inside a combo box is not taken for a cell editor.
  HWND Editor(const char* cls = "EDIT") const { return FindWindowExA(grid, nullptr, cls, nullptr); }
  std::string Text(int column, int row) const {
    const char* text = CellBoxGetCellText(grid, column, row);
    // A std::string cannot be built from null, so a missing text becomes a marker that shows up in
    // the failure message.
    return text ? text : "<null>";
  }
  void Current(int column, int row) { CellBoxSetCurrentCell(grid, column, row); }
  // Sent straight to the row list, so neither focus nor modifier keys play a part; Press is for
  // the keys where they do.
  void Key(int vk) { SendMessageA(List(), WM_KEYDOWN, static_cast<WPARAM>(vk), 1); }
  // A key as the user presses it, with the modifiers held.
  void Press(int vk, bool shift = false, bool ctrl = false) {
    // Injected keys go to the window with the focus, and they take effect only once the queue is
    // pumped.
    SetFocus(List());
    pl3::InjectKeyStroke(vk, shift, ctrl);
    pl3::PumpMessages();
  }
  // Enter pressed and released where the focus is then.
  void Enter(HWND window) {
    SendMessageA(window, WM_KEYDOWN, VK_RETURN, 1);
    // The press may have ended the edit and destroyed the window, in which case the release
    // arrives at whatever has the focus now, as on a real keyboard. That matters because a release
    // on the row list can open an editor.
    SendMessageA(IsWindow(window) ? window : GetFocus(), WM_KEYUP, VK_RETURN, 1);
  }
  void DoubleClick(int column, int row) {
    RECT rc;
    SendMessageA(List(), LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rc));
    // Five pixels into a column of the width Make gives: column 1 is hit at x = 85.
    const int x = column * 80 + 5;
    // A double click reaches a window as press, release, double click, so the first press has
    // already made the cell current.
    SendMessageA(List(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, rc.top + 2));
    SendMessageA(List(), WM_LBUTTONUP, 0, MAKELPARAM(x, rc.top + 2));
    SendMessageA(List(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, rc.top + 2));
  }

  Owner owner;
  HWND dialog = nullptr;
  HWND grid = nullptr;
};

// ---- Messages -----------------------------------------------------------------------------------

TEST_F(CellBoxTest, SizeCurrentCellAndRowsFollowTheMessages) {
  Make({kCellText, kCellText, kCellText, kCellText}, 3);
  // Three rows and four columns read as 0x00030004.
  EXPECT_EQ(CellBoxGetSize(grid), (3u << 16) | 4u);
  EXPECT_EQ(CellBoxGetCurrentCell(grid), 0) << "row 0 is selected on creation";
  Current(2, 1);
  EXPECT_EQ(CellBoxGetCurrentCell(grid), (1 << 16) | 2);
  // Each row is marked with its old number and with 100 plus that number, so both kinds of content
  // can be followed: old row 1 goes to index 2 on the insert and back to index 1 when row 0 is
  // deleted.
  for (int row = 0; row < 3; ++row) {
    CellBoxSetCellText(grid, 0, row, std::to_string(row).c_str());
    CellBoxSetRowData(grid, row, 100u + static_cast<std::uint32_t>(row));
  }
  // A row inserted in the middle is blank and pushes the others down.
  EXPECT_EQ(CellBoxInsertRow(grid, 1), 1);
  EXPECT_EQ(Text(0, 1), "");
  EXPECT_EQ(Text(0, 2), "1");
  EXPECT_EQ(CellBoxGetRowData(grid, 2), 101u);
  // The answer is the new row's index: there were four rows, so it is 4 and the count becomes 5.
  EXPECT_EQ(CellBoxAddRow(grid), 4);
  EXPECT_EQ(CellBoxGetSize(grid) >> 16, 5u);
  CellBoxDeleteRow(grid, 0);
  EXPECT_EQ(CellBoxGetSize(grid) >> 16, 4u);
  EXPECT_EQ(owner.deletedRows, 1) << "the owner hears of a deleted row";
  EXPECT_EQ(Text(0, 1), "1");
  EXPECT_EQ(CellBoxGetRowData(grid, 1), 101u);
  EXPECT_EQ(CellBoxGetRowData(grid, 4), 0u) << "a missing row has no data";
  CellBoxDeleteRow(grid, 9);
  EXPECT_EQ(CellBoxGetSize(grid) >> 16, 4u) << "deleting a missing row changes nothing";
  // Setting the count discards the old rows even where they would still fit: row 1 held "1"
  // before.
  CellBoxSetRowCount(grid, 2);
  EXPECT_EQ(CellBoxGetSize(grid), (2u << 16) | 4u);
  EXPECT_EQ(Text(0, 1), "") << "the new rows are blank";
  CellBoxSetRowCount(grid, 0);
  // -1 and not 0, because 0 is the cell in column 0 of row 0.
  EXPECT_EQ(CellBoxGetCurrentCell(grid), -1) << "no row, no current cell";
}

TEST_F(CellBoxTest, CellsOutsideTheGridAnswerZeroAndChangeNothing) {
  Make({kCellText, kCellText}, 2);
  CellBoxSetCellText(grid, 1, 1, "kept");
  // One column too far, one row too far, -1 in both words, and a bad column in a good row. Column
  // and row have to be checked separately: counted as row * 2 + column, (2, 0) would land on the
  // valid cell (0, 1).
  const WPARAM outside[] = {At(2, 0), At(0, 2), At(0xFFFF, 0xFFFF), At(5, 1)};
  for (WPARAM at : outside) {
    SCOPED_TRACE(at);
    EXPECT_EQ(SendMessageA(grid, 1028, at, reinterpret_cast<LPARAM>("x")), 0);
    EXPECT_EQ(SendMessageA(grid, 1029, at, 0), 0);
    EXPECT_EQ(SendMessageA(grid, 1041, at, kCellChoice), 0);
    EXPECT_EQ(SendMessageA(grid, 1050, at, reinterpret_cast<LPARAM>("o")), 0);
    EXPECT_EQ(SendMessageA(grid, 1033, at, 0), 0);
  }
  EXPECT_EQ(Text(1, 1), "kept");
  EXPECT_EQ(CellBoxGetCurrentCell(grid), 0);
  // Before 1025 a grid has no state and answers nothing.
  HWND bare = CreateWindowExA(0, "CELLBOX", "", WS_CHILD, 0, 0, 100, 100, dialog, nullptr, nullptr, nullptr);
  EXPECT_EQ(SendMessageA(bare, 1036, 0, 0), 0);
  EXPECT_EQ(SendMessageA(bare, 1037, 0, 0), 0);
  EXPECT_EQ(SendMessageA(bare, 1029, 0, 0), 0);
}

TEST_F(CellBoxTest, ALongTextIsCopiedWhole) {
  Make({kCellText}, 1);
  // Different first and last letters show a cut at either end, not just a wrong length.
  std::string text(20000, 'a');
  text.back() = 'z';
  CellBoxSetCellText(grid, 0, 0, text.c_str());
  text[0] = 'b';  // the grid holds its own copy
  const std::string held = Text(0, 0);
  EXPECT_EQ(held.size(), 20000u);
  EXPECT_EQ(held.front(), 'a');
  EXPECT_EQ(held.back(), 'z');
  CellBoxSetCellText(grid, 0, 0, nullptr);
  EXPECT_EQ(Text(0, 0), "") << "a cell text is never null";
}

TEST_F(CellBoxTest, ColumnsAddedToAGridMadeWithoutACountGrowIt) {
  // The dialogs initialise without a size and add their columns after.
  CellBoxInitialise(grid, 0);
  CellBoxAddColumn(grid, {0, 120, kCellFixed, kCellFixed, "Name"});
  CellBoxAddColumn(grid, {1, 90, kCellText, kCellText, "Value"});
  // No rows yet, so the high word is 0 and the value is the column count alone.
  EXPECT_EQ(CellBoxGetSize(grid), 2u);
  const int row = CellBoxAddRow(grid);
  EXPECT_EQ(row, 0);
  CellBoxSetCellText(grid, 1, row, "v");
  EXPECT_EQ(Text(1, 0), "v");
  // The caller fills in the column index; the call fills in the width.
  CellBoxColumnWidth width{1, 0};
  CellBoxGetColumnWidth(grid, &width);
  EXPECT_EQ(width.width, 90);
  HWND header = GetDlgItem(grid, kCellBoxHeaderId);
  EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 2);
}

TEST_F(CellBoxTest, CheckCellsReadBackTheirBits) {
  Make({kCellCheckBox}, 1);
  // The state is kept as the cell's text, X for checked and D for disabled. Both together are
  // written as "DX", in that order.
  const struct {
    std::uint32_t bits;
    const char* text;
  } cases[] = {{0, ""}, {kCheckCellChecked, "X"}, {kCheckCellDisabled, "D"}, {3, "DX"}};
  for (const auto& c : cases) {
    // This form names the grid by its parent and id; the checks below the loop pass the grid
    // itself.
    CellBoxSetCheckCell(dialog, kGridId, 0, 0, c.bits);
    EXPECT_EQ(Text(0, 0), c.text);
    EXPECT_EQ(CellBoxGetCheckCell(dialog, kGridId, 0, 0), c.bits);
  }
  CellBoxSetCellText(grid, 0, 0, "dx");
  EXPECT_EQ(CellBoxGetCheckCell(grid, 0, 0), 3u) << "read without regard to case";
  CellBoxSetCellText(grid, 0, 0, "XD");
  // The text is matched as a whole and not searched for letters: "XD" is not "DX", so it counts as
  // neither checked nor disabled.
  EXPECT_EQ(CellBoxGetCheckCell(grid, 0, 0), 0u);
}

// ---- Choices ------------------------------------------------------------------------------------

std::vector<std::string> Entries(HWND combo) {
  std::vector<std::string> entries;
  const auto n = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    // CB_GETLBTEXT has no length limit, so an entry has to be shorter than this buffer.
    char text[64] = {};
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    entries.emplace_back(text);
  }
  return entries;
}

TEST_F(CellBoxTest, ChoicesSortNaturallyWithAnEmptyFirstEntryUnlessKeptInOrder) {
  // Both columns get the same options, so the difference in their lists comes from the type alone.
  Make({kCellChoice, kCellChoiceInOrder}, 3);
  for (const char* option : {"R10", "R2", "C1"}) {
    CellBoxAddColumnOption(grid, 0, option);
    CellBoxAddColumnOption(grid, 1, option);
  }
  CellBoxSetCellText(grid, 0, 0, "r2");
  Current(0, 0);
  Enter(List());
  HWND combo = Editor("COMBOBOX");
  ASSERT_NE(combo, nullptr);
  // Numbers inside the names compare as numbers, so R2 comes before R10; compared letter by letter
  // it would be the other way round.
  EXPECT_EQ(Entries(combo), (std::vector<std::string>{"", "C1", "R2", "R10"}));
  // "r2" finds R2 at index 2 regardless of case.
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2) << "the entry beginning with the cell's text";
  SendMessageA(combo, CB_SETCURSEL, 3, 0);
  Enter(combo);
  EXPECT_EQ(Editor("COMBOBOX"), nullptr);
  EXPECT_EQ(Text(0, 0), "R10");
  EXPECT_EQ(owner.Count(kCellChanged), 1);
  EXPECT_EQ(owner.Count(kCellValidate), 0) << "a choice is not validated";
  EXPECT_EQ(CellBoxGetCurrentCell(grid), 1 << 16) << "the row moves down";

  Current(1, 1);
  Enter(List());
  combo = Editor("COMBOBOX");
  ASSERT_NE(combo, nullptr);
  // This type keeps the order in which the options were added and gets no empty entry.
  EXPECT_EQ(Entries(combo), (std::vector<std::string>{"R10", "R2", "C1"}));
  SendMessageA(combo, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(Editor("COMBOBOX"), nullptr);
  EXPECT_EQ(Text(1, 1), "") << "Escape changes nothing";

  // An empty cell's list opens on the empty entry: Enter leaves it empty.
  Current(0, 1);
  Enter(List());
  ASSERT_NE(combo = Editor("COMBOBOX"), nullptr);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
  Enter(combo);
  EXPECT_EQ(Text(0, 1), "");

  // A cell's own choices stand in for its column's.
  CellBoxAddCellOption(grid, 0, 2, "Z9");
  CellBoxAddCellOption(grid, 0, 2, "Z10");
  Current(0, 2);
  Enter(List());
  ASSERT_NE(combo = Editor("COMBOBOX"), nullptr);
  // None of the column's R10, R2 and C1 remain, and the cell's own two are sorted in the same
  // natural way.
  EXPECT_EQ(Entries(combo), (std::vector<std::string>{"", "Z9", "Z10"}));
  CellBoxCancelEdit(grid);
  EXPECT_EQ(Editor("COMBOBOX"), nullptr);
}

TEST_F(CellBoxTest, AChoiceListStandsOverItsCellAtItsFieldsHeight) {
  Make({kCellChoice}, 3);
  CellBoxAddColumnOption(grid, 0, "IN");
  Current(0, 1);
  Enter(List());
  HWND combo = Editor("COMBOBOX");
  ASSERT_NE(combo, nullptr);
  RECT row, field;
  SendMessageA(List(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
  // The row's rectangle is in the list's coordinates and the combo box's in screen coordinates, so
  // the row is converted before they are compared. A RECT is passed as two points.
  MapWindowPoints(List(), nullptr, reinterpret_cast<POINT*>(&row), 2);
  GetWindowRect(combo, &field);
  EXPECT_EQ(field.top, row.top);
  EXPECT_LT(field.bottom - field.top, 2 * (row.bottom - row.top)) << "the list drops below; the field covers its row";
  // Index -1 asks for the height of the selection field rather than of a list entry. The field's
  // window is 6 pixels taller than that.
  EXPECT_EQ(field.bottom - field.top, SendMessageA(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0) + 6);
  CellBoxCancelEdit(grid);
}

// ---- Editing ------------------------------------------------------------------------------------

TEST_F(CellBoxTest, AnEditorOpensOnlyWhenTheOwnerAllowsIt) {
  Make({kCellText}, 2);
  owner.allow = 0;
  Enter(List());
  EXPECT_EQ(Editor(), nullptr);
  // One Enter asks the owner once, although the grid gets both a press and a release.
  ASSERT_EQ(owner.Count(kCellCanEdit), 1);
  EXPECT_EQ(owner.notes[0].row, 0);
  owner.allow = 1;
  // Sent to the row list: the character both opens the editor and ends up in it.
  SendMessageA(List(), WM_CHAR, 'q', 1);
  HWND edit = Editor();
  ASSERT_NE(edit, nullptr);
  char typed[8] = {};
  GetWindowTextA(edit, typed, sizeof typed);
  EXPECT_STREQ(typed, "q") << "a typed character starts the text";
}

TEST_F(CellBoxTest, ARefusedTextKeepsTheEditorOpenWithItsTextSelected) {
  Make({kCellText}, 2);
  CellBoxSetCellText(grid, 0, 0, "old");
  Enter(List());
  HWND edit = Editor();
  ASSERT_NE(edit, nullptr);
  SetWindowTextA(edit, "new one");
  // Leaves nothing selected, with the caret after the second character, so that the full selection
  // found later must come from the refusal.
  SendMessageA(edit, EM_SETSEL, 2, 2);
  owner.accept = 0;
  Enter(edit);
  ASSERT_TRUE(IsWindow(edit));
  EXPECT_EQ(owner.validated, "new one");
  DWORD from = 0, to = 0;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  // All seven characters of "new one".
  EXPECT_EQ(to, 7u);
  EXPECT_EQ(Text(0, 0), "old");
  EXPECT_EQ(owner.Count(kCellChanged), 0);
  // The owner still refuses texts here, but Escape ends the edit without needing its consent.
  SendMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(Text(0, 0), "old") << "Escape keeps the cell's text";
}

// Escape with no cell being edited is the owner's (a dialog closes on it);
// with a cell being edited it only ends the edit.
TEST_F(CellBoxTest, EscapeGoesToTheOwnerUnlessACellIsEdited) {
  Make({kCellText}, 2);
  Enter(List());
  HWND edit = Editor();
  ASSERT_NE(edit, nullptr);
  SendMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_TRUE(owner.keys.empty()) << "the Escape that ends an edit stays with the grid";
  // With the editor gone, the same key reaches the rows and is handed to the owner.
  Key(VK_ESCAPE);
  EXPECT_EQ(owner.keys, std::vector<WPARAM>{VK_ESCAPE});
}

// In a dialog the rows leave Enter and Escape to it, as a list does: Enter
// on the rows presses OK, Escape is Cancel; the release of that Enter begins
// an edit only where the dialog stays. An editor keeps both keys.
TEST_F(CellBoxTest, InADialogEnterOnTheRowsIsOkAndEscapeCancel) {
  Make({kCellText}, 2);
  SetFocus(List());
  // Passes a key through IsDialogMessageA, as a dialog's message loop would. That call either
  // turns it into a dialog command or lets the control have it, depending on what the control asks
  // for.
  const auto key = [&](HWND to, UINT message, WPARAM vk) {
    MSG m{};
    m.hwnd = to;
    m.message = message;
    m.wParam = vk;
    m.lParam = 1;
    IsDialogMessageA(dialog, &m);
  };
  key(List(), WM_KEYDOWN, VK_RETURN);
  // The press turns into an OK command and opens nothing; the edit can begin only with the release
  // below.
  EXPECT_EQ(owner.commands, std::vector<WPARAM>{MAKEWPARAM(IDOK, BN_CLICKED)});
  EXPECT_EQ(Editor(), nullptr);
  key(List(), WM_KEYUP, VK_RETURN);  // the dialog stayed
  HWND edit = Editor();
  ASSERT_NE(edit, nullptr);
  SetWindowTextA(edit, "R9");
  key(edit, WM_KEYDOWN, VK_RETURN);
  // The press has closed the editor, so its release goes to the window that now has the focus. It
  // must not be taken for the release that begins an edit.
  key(GetFocus(), WM_KEYUP, VK_RETURN);
  EXPECT_EQ(Text(0, 0), "R9");
  EXPECT_EQ(Editor(), nullptr) << "the Enter that ends an edit opens none";
  EXPECT_EQ(owner.commands.size(), 1u) << "nor presses OK";
  key(List(), WM_KEYDOWN, VK_ESCAPE);
  ASSERT_FALSE(owner.commands.empty());
  EXPECT_EQ(owner.commands.back(), MAKEWPARAM(IDCANCEL, BN_CLICKED));
  // Inside a dialog Escape arrives as a Cancel command and not also as a key.
  EXPECT_TRUE(owner.keys.empty());
}

TEST_F(CellBoxTest, EnterStoresTheTextTellsTheOwnerAndMovesDown) {
  // A text of blanks is stored as empty, a text with a line break is cut at the break, and outer
  // blanks stay when there is something between them.
  const struct {
    const char* typed;
    const char* stored;
  } cases[] = {{"   ", ""}, {"R1\r\nR2", "R1"}, {" a b ", " a b "}};
  // One row more than there are cases, so the last Enter still has a row to move down to.
  Make({kCellText}, 4);
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    CellBoxSetCellText(grid, 0, row, "was");
    Current(0, row);
    Enter(List());
    HWND edit = Editor();
    ASSERT_NE(edit, nullptr);
    SetWindowTextA(edit, c.typed);
    Enter(edit);
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(Editor(), nullptr) << "the release of that Enter opens no editor on the next row";
    EXPECT_EQ(Text(0, row), c.stored);
    ASSERT_FALSE(owner.notes.empty());
    // The report of the change comes last, after the owner was asked to allow the edit and to
    // validate the text.
    EXPECT_EQ(owner.notes.back().code, kCellChanged);
    EXPECT_EQ(owner.notes.back().row, row);
    EXPECT_EQ(CellBoxGetCurrentCell(grid), (row + 1) << 16);
    ++row;
  }
}

TEST_F(CellBoxTest, EndEditCommitsAsEnterAndCancelAsEscape) {
  Make({kCellText}, 2);
  Enter(List());
  SetWindowTextA(Editor(), "typed");
  CellBoxEndEdit(grid);
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(Text(0, 0), "typed");
  // Goes back to row 0 explicitly, so that the second edit starts there wherever the commit left
  // the current cell.
  Current(0, 0);
  Enter(List());
  SetWindowTextA(Editor(), "dropped");
  CellBoxCancelEdit(grid);
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(Text(0, 0), "typed");
}

TEST_F(CellBoxTest, UpperCaseCellsEditInUpperCase) {
  Make({kCellUpperCase}, 1);
  Enter(List());
  HWND edit = Editor();
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(GetWindowLongPtrA(edit, GWL_STYLE) & ES_UPPERCASE);
}

TEST_F(CellBoxTest, DoubleClicksToggleCheckBoxesOrBeginAnEdit) {
  Make({kCellCheckBox}, 1);
  // X in either case is cleared and an empty cell is checked. A disabled cell beeps and keeps its
  // text, unless its type also allows text: then the double click opens an editor.
  const struct {
    const char* before;
    std::uint32_t extraType;
    const char* after;
    bool editor;
    bool beep;
  } cases[] = {
      {"X", 0, "", false, false},  {"x", 0, "", false, false},       {"", 0, "X", false, false},
      {"D", 0, "D", false, true},  {"DX", kCellText, "DX", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    CellBoxSetCellType(grid, 0, 0, kCellCheckBox | c.extraType);
    CellBoxSetCellText(grid, 0, 0, c.before);
    // The count runs on across tests, so only the difference is compared.
    const int beeps = pl3::BeepCount();
    DoubleClick(0, 0);
    EXPECT_EQ(Text(0, 0), c.after);
    EXPECT_EQ(Editor() != nullptr, c.editor);
    EXPECT_EQ(pl3::BeepCount() - beeps, c.beep ? 1 : 0);
    // Closes the editor the last case opens; without an edit there is nothing to cancel.
    CellBoxCancelEdit(grid);
  }
}

TEST_F(CellBoxTest, ADoubleClickOnACellWithoutAnEditorGoesToTheOwner) {
  Make({kCellFixed, kCellText}, 2);
  const int beeps = pl3::BeepCount();
  DoubleClick(0, 1);
  ASSERT_EQ(owner.commands.size(), 1u);
  // The same message a plain list box with the grid's id would send, so an owner can treat the
  // grid as one.
  EXPECT_EQ(owner.commands[0], MAKEWPARAM(kGridId, LBN_DBLCLK));
  EXPECT_EQ(CellBoxGetCurrentCell(grid), 1 << 16);
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(pl3::BeepCount(), beeps);
  DoubleClick(1, 0);  // an editable cell edits and tells nobody
  EXPECT_EQ(owner.commands.size(), 1u);
  EXPECT_NE(Editor(), nullptr);
}

TEST_F(CellBoxTest, ACellWithoutAnEditorBeeps) {
  Make({kCellFixed, kCellButton}, 1);
  // The current cell is column 0 of the single row, which is fixed.
  const int beeps = pl3::BeepCount();
  Enter(List());
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(pl3::LastBeepType(), static_cast<UINT>(MB_ICONEXCLAMATION));
  // The "..." cell edits in an EDIT short of its button.
  Current(1, 0);
  Enter(List());
  HWND edit = Editor();
  ASSERT_NE(edit, nullptr);
  RECT rc;
  GetWindowRect(edit, &rc);
  // The column is 80 pixels wide, so the editor must leave room for the button yet still cover
  // more than half the cell.
  EXPECT_LT(rc.right - rc.left, 80);
  EXPECT_GT(rc.right - rc.left, 40);
}

TEST_F(CellBoxTest, TheButtonOfTheCurrentCellTellsTheOwner) {
  Make({kCellText, kCellText | kCellButton}, 2);
  RECT row;
  SendMessageA(List(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
  // Column 1 covers x = 80 to 159, so 158 lies just inside its right edge, where the button is.
  const LPARAM onButton = MAKELPARAM(158, row.top + 3);
  SendMessageA(List(), WM_LBUTTONDOWN, MK_LBUTTON, onButton);
  SendMessageA(List(), WM_LBUTTONUP, 0, onButton);
  // One click is enough, although the current cell was column 0 of row 0 before it.
  ASSERT_EQ(owner.Count(kCellButtonClicked), 1);
  EXPECT_EQ(owner.notes.back().column, 1);
  EXPECT_EQ(owner.notes.back().row, 1);
  // The text part of the cell is no button.
  const LPARAM onText = MAKELPARAM(100, row.top + 3);
  SendMessageA(List(), WM_LBUTTONDOWN, MK_LBUTTON, onText);
  SendMessageA(List(), WM_LBUTTONUP, 0, onText);
  EXPECT_EQ(owner.Count(kCellButtonClicked), 1);
  EXPECT_EQ(CellBoxGetCurrentCell(grid), (1 << 16) | 1);
}

TEST_F(CellBoxTest, AnAltCodeWithoutAGlyphBeepsAndTypesNothing) {
  Make({kCellText}, 1);
  Enter(List());
  HWND edit = Editor();
  ASSERT_NE(edit, nullptr);
  SetWindowTextA(edit, "");
  // Alt, then keypad 2, 5, 7: 257 wraps to 1... then one more digit: 10 + 0.
  SendMessageA(edit, WM_SYSKEYDOWN, VK_MENU, 1 << 29);
  // The digits are gathered as the keypad keys are released: 2, then 2 * 10 + 0 = 20, then 20 * 10
  // + 0 = 200.
  for (int digit : {2, 0, 0}) SendMessageA(edit, WM_SYSKEYUP, static_cast<WPARAM>(VK_NUMPAD0 + digit), 1 << 29);
  const int beeps = pl3::BeepCount();
  // The character that follows stands for the gathered code, so it is 200 that gets checked and
  // not the 'x'.
  SendMessageA(edit, WM_CHAR, 'x', 0);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1) << "no font is loaded: code 200 has no glyph";
  char text[8] = {};
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "");
  // The mark is gone: the next character types itself.
  SendMessageA(edit, WM_CHAR, 'y', 0);
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "y");
  // Releasing Alt alone clears the mark too.
  SendMessageA(edit, WM_SYSKEYDOWN, VK_MENU, 1 << 29);
  SendMessageA(edit, WM_SYSKEYUP, VK_NUMPAD9, 1 << 29);
  // The 9 just gathered is dropped here. Otherwise 'z' would be taken for code 9 instead of typing
  // itself.
  SendMessageA(edit, WM_SYSKEYUP, VK_MENU, 1 << 29);
  SendMessageA(edit, WM_CHAR, 'z', 0);
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "yz");
}

// ---- Moving --------------------------------------------------------------------------------------

TEST_F(CellBoxTest, LeftAndRightWalkTheCellsAndWrapBetweenRows) {
  Make({kCellText, kCellText, kCellText}, 2);
  // Right from the last column goes to column 0 of the next row, and Left from column 0 goes to
  // the last column of the row above. At the grid's first and last cell the key does nothing.
  const struct {
    int column, row, key, wantColumn, wantRow;
  } cases[] = {
      {0, 0, VK_LEFT, 0, 0},  {2, 1, VK_RIGHT, 2, 1}, {2, 0, VK_RIGHT, 0, 1},
      {0, 1, VK_LEFT, 2, 0},  {1, 0, VK_RIGHT, 2, 0}, {1, 1, VK_LEFT, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << "," << c.row << " key " << c.key);
    Current(c.column, c.row);
    Key(c.key);
    EXPECT_EQ(CellBoxGetCurrentCell(grid), (c.wantRow << 16) | c.wantColumn);
  }
}

TEST_F(CellBoxTest, AClickMakesTheCellUnderThePointerCurrent) {
  Make({kCellText, kCellText}, 3);
  RECT row;
  SendMessageA(List(), LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
  // Column 1 starts at x = 80, so 85 is in it and 10 is in column 0. The columns end at 160, and a
  // click beyond them, at 400, takes the last one.
  for (const auto& [x, column] : {std::pair{85, 1}, std::pair{10, 0}, std::pair{400, 1}}) {
    SendMessageA(List(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, row.top + 2));
    SendMessageA(List(), WM_LBUTTONUP, 0, MAKELPARAM(x, row.top + 2));
    EXPECT_EQ(CellBoxGetCurrentCell(grid), (2 << 16) | column) << x;
  }
}

TEST_F(CellBoxTest, AGridWithoutRowsHasNoCellAndEnterDoesNothing) {
  Make({kCellText}, 0);
  EXPECT_EQ(CellBoxGetCurrentCell(grid), -1);
  Enter(List());
  EXPECT_EQ(Editor(), nullptr);
  // The owner is not even asked whether an edit may begin.
  EXPECT_TRUE(owner.notes.empty());
}

// ---- Fill-down ------------------------------------------------------------------------------------

TEST_F(CellBoxTest, KeypadFillDownStepsTheLastTokenIntoTheCellBelow) {
  // A number is written back without leading zeros, so R007 gives R8. A has nothing before it, Z
  // nothing after it, 0 does not go below zero, and an empty text has nothing to step.
  const struct {
    const char* text;
    bool up;
    const char* below;  // null: a beep and nothing written
  } cases[] = {
      {"R9", true, "R10"}, {"R007", true, "R8"}, {"U1A", true, "U1B"}, {"A", false, nullptr},
      {"Z", true, nullptr}, {"R1", false, "R0"}, {"R0", false, nullptr}, {"", true, nullptr},
  };
  Make({kCellText}, 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CellBoxSetCellText(grid, 0, 0, c.text);
    // A known text below tells a cell left alone from one that was overwritten.
    CellBoxSetCellText(grid, 0, 1, "before");
    Current(0, 0);
    const int beeps = pl3::BeepCount();
    Press(c.up ? VK_ADD : VK_SUBTRACT);
    EXPECT_EQ(Text(0, 1), c.below ? c.below : "before");
    EXPECT_EQ(pl3::BeepCount() - beeps, c.below ? 0 : 1);
    // The current cell follows the fill down, but stays on row 0 when nothing was written.
    EXPECT_EQ(CellBoxGetCurrentCell(grid), (c.below ? 1 : 0) << 16);
  }
  EXPECT_EQ(owner.Count(kCellChanged), 0) << "fill-down writes are not reported";
}

TEST_F(CellBoxTest, KeypadFillDownOnChoicesTakesOnlyOptions) {
  // Column 1 is fixed and text at once, to show that the fixed type wins.
  Make({kCellChoice, kCellFixed | kCellText}, 3);
  for (const char* option : {"R1", "R2", "R3", "R5"}) CellBoxAddColumnOption(grid, 0, option);
  // Without Shift the name is stepped and the result must be an option: R3 gives R4, which is not
  // one, so it beeps. With Shift the next or previous option is taken, so R3 gives R5. R4 is not
  // in the list and so has no neighbours, and both ends of the list stop the step.
  const struct {
    const char* text;
    bool up, shift;
    const char* below;
  } cases[] = {
      {"R1", true, false, "R2"},  {"R3", true, false, nullptr}, {"R3", true, true, "R5"},
      {"R1", false, true, nullptr}, {"r2", false, true, "R1"},  {"R5", true, true, nullptr},
      {"R4", true, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << (c.up ? " +" : " -") << (c.shift ? " shift" : ""));
    CellBoxSetCellText(grid, 0, 0, c.text);
    CellBoxSetCellText(grid, 0, 1, "before");
    Current(0, 0);
    const int beeps = pl3::BeepCount();
    Press(c.up ? VK_ADD : VK_SUBTRACT, c.shift);
    EXPECT_EQ(Text(0, 1), c.below ? c.below : "before");
    EXPECT_EQ(pl3::BeepCount() - beeps, c.below ? 0 : 1);
  }
  // A fixed cell is skipped quietly; Shift on a text cell beeps.
  CellBoxSetCellText(grid, 1, 0, "N1");
  Current(1, 0);
  const int beeps = pl3::BeepCount();
  Press(VK_ADD);
  EXPECT_EQ(Text(1, 1), "");
  EXPECT_EQ(pl3::BeepCount(), beeps);
  // Now a plain text cell: it has no option list for Shift to walk.
  CellBoxSetCellType(grid, 1, 0, kCellText);
  Press(VK_ADD, true);
  EXPECT_EQ(Text(1, 1), "");
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
}

TEST_F(CellBoxTest, InsertCopiesDownAndCtrlInsertAsksTheOwner) {
  Make({kCellText}, 2);
  CellBoxSetCellText(grid, 0, 0, "N$1");
  // A new grid starts on row 0, so this copies row 0 to row 1.
  Press(VK_INSERT);
  EXPECT_EQ(Text(0, 1), "N$1");
  EXPECT_EQ(CellBoxGetCurrentCell(grid), 1 << 16);
  int beeps = pl3::BeepCount();
  Press(VK_INSERT);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1) << "Insert on the last row";
  // Refused by the owner: nothing written.
  Current(0, 0);
  CellBoxSetCellText(grid, 0, 1, "");
  owner.allow = 0;
  beeps = pl3::BeepCount();
  // The owner's refusal counts for a copied text as it does for typing.
  Press(VK_INSERT);
  EXPECT_EQ(Text(0, 1), "");
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  owner.allow = 1;
  // Ctrl+Insert writes the owner's text into the current cell.
  owner.defaultText = "GND";
  // Unlike a plain Insert, this writes to the current cell itself and not to the one below.
  Press(VK_INSERT, false, true);
  EXPECT_EQ(Text(0, 0), "GND");
  EXPECT_EQ(owner.Count(kCellDefaultText), 1);
  EXPECT_EQ(CellBoxGetCurrentCell(grid), 1 << 16);
  // On the last row it writes, then beeps; without a text the cell keeps its own.
  owner.defaultText = nullptr;
  CellBoxSetCellText(grid, 0, 1, "own");
  beeps = pl3::BeepCount();
  // The owner is asked, but its answer is null and leaves "own" in place. The beep is for the
  // missing row below.
  Press(VK_INSERT, false, true);
  EXPECT_EQ(Text(0, 1), "own");
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(owner.Count(kCellChanged), 0);
}

// ---- Name stepping ----------------------------------------------------------------------------------

TEST(StepNames, TheLastTokenOrTheFirstNumberSteps) {
  // last steps the final letter or number, first the first number wherever it stands: U1A becomes
  // U1B or U2A. A text with nothing to step, or already at the end of its range, comes back
  // unchanged. The first form also rewrites later numbers without leading zeros: D3_07 going down
  // gives D2_7.
  const struct {
    const char* text;
    int up;
    const char* last;
    const char* first;
  } cases[] = {
      {"R9", 1, "R10", "R10"},        {"R007", 1, "R8", "R8"},       {"U1A", 1, "U1B", "U2A"},
      {"A", 0, "A", "A"},             {"Z", 1, "Z", "Z"},            {"z", 0, "y", "z"},
      {"N0", 0, "N0", "N0"},          {"", 1, "", ""},               {"D3_07", 0, "D3_6", "D2_7"},
      {"a-b", 1, "a-c", "a-b"},       {"X9", 0, "X8", "X8"},         {"12", 1, "13", "13"},
      {"R1.", 1, "R1.", "R2."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " up " << c.up);
    // Both return a new string from malloc, even when nothing was stepped, and the caller has to
    // free it.
    char* last = StepLastNameToken(c.text, c.up);
    char* first = StepFirstNameNumber(c.text, c.up);
    ASSERT_NE(last, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(last, c.last);
    EXPECT_STREQ(first, c.first);
    std::free(last);
    std::free(first);
  }
}

// ---- Header and painting -------------------------------------------------------------------------

TEST_F(CellBoxTest, RowsPaintTheCurrentCellOrTheWholeRowHighlightedAndTheRestAsWorkspace) {
  for (const std::uint32_t style : {0u, kCellBoxWholeRowHighlight}) {
    SCOPED_TRACE(style);
    // Three columns of 80 pixels: they start at 0, 80 and 160 and end at 240, and the points read
    // below are chosen from that.
    Make({kCellText, kCellText, kCellText}, 2, style);
    Current(1, 0);
    InvalidateRect(List(), nullptr, FALSE);
    // Paints at once, so that the pixels read next are up to date.
    UpdateWindow(List());
    RECT row0, row1, client;
    SendMessageA(List(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row0));
    SendMessageA(List(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row1));
    GetClientRect(List(), &client);
    HDC dc = GetDC(List());
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT), window = GetSysColor(COLOR_WINDOW);
    const int y0 = row0.top + 3, y1 = row1.top + 3;
    // The cells are empty and the points lie near a cell's right end, so no text can get in the
    // way of the colours.
    EXPECT_EQ(GetPixel(dc, 155, y0), highlight) << "the current cell";
    EXPECT_EQ(GetPixel(dc, 75, y0), style ? highlight : window) << "the current row's other cells";
    EXPECT_EQ(GetPixel(dc, 75, y1), window) << "another row";
    EXPECT_EQ(GetPixel(dc, 80, y1), GetSysColor(COLOR_BTNFACE)) << "the cells' frame";
    EXPECT_EQ(GetPixel(dc, 250, y0), GetSysColor(COLOR_APPWORKSPACE)) << "right of the columns";
    EXPECT_EQ(GetPixel(dc, 100, row1.bottom + 5), GetSysColor(COLOR_APPWORKSPACE)) << "below the rows";
    EXPECT_EQ(GetPixel(dc, 240, y0), RGB(0, 0, 0)) << "the line along the columns' right edge";
    ReleaseDC(List(), dc);
    // Makes sure that the point read below the rows was inside the list. It comes after ReleaseDC
    // because a failed assertion leaves the test at once.
    ASSERT_LT(row1.bottom + 5, client.bottom);
  }
}

TEST_F(CellBoxTest, HeaderClicksAndWidthsReachTheGrid) {
  Make({kCellText, kCellText}, 1);
  HWND header = GetDlgItem(grid, kCellBoxHeaderId);
  // The notification the header sends for a click on its second item, made by hand.
  NMHEADER click{{header, kCellBoxHeaderId, HDN_ITEMCLICK}, 1, 0, nullptr};
  SendMessageA(grid, WM_NOTIFY, kCellBoxHeaderId, reinterpret_cast<LPARAM>(&click));
  ASSERT_EQ(owner.Count(kColumnClick), 1);
  EXPECT_EQ(owner.notes.back().column, 1);
  HDITEM item{};
  item.mask = HDI_WIDTH;
  item.cxy = 130;
  // The width is set on the header itself, so the grid has to pick it up from there.
  SendMessageA(header, HDM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
  CellBoxColumnWidth width{0, 0};
  CellBoxGetColumnWidth(grid, &width);
  EXPECT_EQ(width.width, 130);
  // The new 130 pixels plus the 80 of the other column.
  EXPECT_EQ(SendMessageA(List(), LB_GETHORIZONTALEXTENT, 0, 0), 210);
}

// Columns wider than the grid scroll sideways: the row list's bar moves the
// rows and the header together, by its codes and by its thumb, and a click
// takes the column under the pointer where the rows stand.
TEST_F(CellBoxTest, WideColumnsScrollSidewaysWithTheirHeader) {
  Make(std::vector<std::uint32_t>(9, kCellText), 3);
  HWND header = GetDlgItem(grid, kCellBoxHeaderId);
  ASSERT_NE(GetWindowLongPtrA(List(), GWL_STYLE) & WS_HSCROLL, 0) << "720 pixels of columns in a narrower list";
  RECT client;
  GetClientRect(List(), &client);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
  GetScrollInfo(List(), SB_HORZ, &si);
  EXPECT_EQ(si.nMax, 719);
  // The page is the visible width, so the furthest scroll position is 719 - page + 1, the 720 -
  // client.right used below.
  EXPECT_EQ(si.nPage, static_cast<UINT>(client.right));
  // The header's left edge in the grid's coordinates: 0 at the start, and minus the scrolled
  // distance after that.
  auto headerX = [&] {
    RECT r;
    GetWindowRect(header, &r);
    POINT p{r.left, r.top};
    ScreenToClient(grid, &p);
    return static_cast<int>(p.x);
  };
  EXPECT_EQ(headerX(), 0);
  SendMessageA(List(), WM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_EQ(GetScrollPos(List(), SB_HORZ), 8);
  EXPECT_EQ(headerX(), -8);
  const int last = 720 - client.right;
  SendMessageA(List(), WM_HSCROLL, SB_RIGHT, 0);
  EXPECT_EQ(GetScrollPos(List(), SB_HORZ), last);
  EXPECT_EQ(headerX(), -last);

  // The last column's current cell is on the screen, where the rows stand.
  Current(8, 0);
  InvalidateRect(List(), nullptr, FALSE);
  UpdateWindow(List());
  RECT row;
  SendMessageA(List(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  HDC dc = GetDC(List());
  // A column's place on the screen is its place in the row less the scrolled distance: column 8
  // starts at 640, and 40 more is its middle.
  EXPECT_EQ(GetPixel(dc, 8 * 80 + 40 - last, row.top + 3), GetSysColor(COLOR_HIGHLIGHT)) << "the current cell";
  EXPECT_EQ(GetPixel(dc, 7 * 80 + 40 - last, row.top + 3), GetSysColor(COLOR_WINDOW)) << "the cell before it";
  EXPECT_EQ(GetPixel(dc, 8 * 80 - last, row.top + 3), GetSysColor(COLOR_BTNFACE)) << "the frame between them";
  ReleaseDC(List(), dc);
  SendMessageA(List(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, row.top + 2));
  SendMessageA(List(), WM_LBUTTONUP, 0, MAKELPARAM(10, row.top + 2));
  // The click at x = 10 falls on 10 + last within the row, and dividing by 80 gives the column.
  EXPECT_EQ(CellBoxGetCurrentCell(grid), (10 + last) / 80);

  // The thumb dragged back to the start takes the rows and the header along.
  pl3::PumpMessages();
  const int arrow = GetSystemMetrics(SM_CYHSCROLL);
  // The bar is at its far end, so the thumb touches the right arrow: three pixels left of that
  // arrow is on the thumb. The bar lies just below the client area, hence half its height under
  // client.bottom.
  POINT thumb{client.right - arrow - 3, client.bottom + arrow / 2};
  ClientToScreen(List(), &thumb);
  pl3::InjectMouseMove(thumb);
  pl3::InjectMouseButton(pl3::MouseButton::Left, true, thumb);
  // 600 pixels is more than the whole list is wide, so the thumb is stopped by the start of the
  // bar.
  pl3::InjectMouseMove(POINT{thumb.x - 600, thumb.y});
  pl3::InjectMouseButton(pl3::MouseButton::Left, false, POINT{thumb.x - 600, thumb.y});
  pl3::PumpMessages();
  EXPECT_EQ(GetScrollPos(List(), SB_HORZ), 0);
  EXPECT_EQ(headerX(), 0);
  SendMessageA(List(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, row.top + 2));
  SendMessageA(List(), WM_LBUTTONUP, 0, MAKELPARAM(10, row.top + 2));
  EXPECT_EQ(CellBoxGetCurrentCell(grid), 0);
}

TEST_F(CellBoxTest, ABorderFrameTakesTheControlsPlaceAndTheControlMovesInside) {
  Make({kCellText}, 1);
  HWND frame = FrameControlWithBorder(dialog, grid);
  ASSERT_NE(frame, nullptr);
  RECT outer, inner;
  GetWindowRect(frame, &outer);
  GetWindowRect(grid, &inner);
  // Both rectangles are brought from the screen into the dialog's coordinates, the ones in which
  // the grid was created at 10, 10 with a size of 560 by 300.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&outer), 2);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&inner), 2);
  EXPECT_EQ(outer.left, 10);
  EXPECT_EQ(outer.top, 10);
  EXPECT_EQ(outer.right, 570);
  EXPECT_EQ(outer.bottom, 310);
  // Without themes the border is one pixel wide.
  EXPECT_EQ(inner.left, 11);
  EXPECT_EQ(inner.top, 11);
  EXPECT_EQ(inner.right, 569);
  EXPECT_EQ(inner.bottom, 309);
  // Without a control there is nothing to frame, and the answer is null.
  EXPECT_EQ(FrameControlWithBorder(dialog, nullptr), nullptr);
}

}  // namespace
