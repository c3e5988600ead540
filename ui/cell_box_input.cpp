// The CELLBOX grid's row list: the current cell by keys and clicks, editing
// by Enter, a typed character or a double click, check-box toggling, the
// "..." button, and fill-down by Insert and the keypad's "+" and "-".
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/controls.h"
#include "platform/scroll.h"
#include "platform/text_case.h"
#include "platform/user_constants.h"
#include "ui/cell_box_state.h"

namespace {

// GetKeyState sets the top bit of its SHORT while the key is down, which makes the value negative.
bool Held(int key) { return GetKeyState(key) < 0; }

// Calls the list's own procedure directly. A key sent to the window would come back through
// CellBoxRowListProc and OnKeyDown. The current row is not written here.
void MoveRow(HWND list, WNDPROC original, int key) { CallWindowProcA(original, list, WM_KEYDOWN, static_cast<WPARAM>(key), 0); }

// The column under x (row-list coordinates); past every column the last.
int ColumnAt(const CellBoxState& st, int x) {
  // From window to content coordinates: with columns 100 and 50 wide and the rows scrolled by 30,
  // x = 80 becomes 110 and falls in column 1.
  x += GetScrollPos(st.rowList, SB_HORZ);
  int right = 0;
  for (int c = 0; c < st.columnCount; ++c) {
    right += std::max(0, st.columns[c].width);
    if (x < right) return c;
  }
  // With no columns at all this gives -1, which CellBoxSetCurrentColumn ignores.
  return st.columnCount - 1;
}

// True when the point lies on the "..." button of the cell.
bool OnButton(HWND grid, const CellBoxState& st, int column, int row, POINT p) {
  const CellBoxCell* cell = CellBoxCellAt(st, column, row);
  if (!cell || !(cell->type & kCellButton)) return false;
  RECT rc;
  if (SendMessageA(st.rowList, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rc)) == LB_ERR) return false;
  // Starts at the left edge of the scrolled content; the loop then adds the widths up to and
  // including this column, which leaves the cell's right edge.
  int right = rc.left - GetScrollPos(st.rowList, SB_HORZ);
  for (int c = 0; c <= column; ++c) right += std::max(0, st.columns[c].width);
  // The button takes the last pixels of the cell, right edge excluded: with the edge at 150 and a
  // button 20 wide, x from 130 to 149 hits.
  return p.x >= right - CellBoxButtonWidth(grid) && p.x < right && p.y >= rc.top && p.y < rc.bottom;
}

// The list answers with the row in the low word and a miss flag in the high word; a miss becomes
// -1.
int RowAt(const CellBoxState& st, POINT p) {
  const LRESULT hit = SendMessageA(st.rowList, LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y));
  return HIWORD(hit) ? -1 : LOWORD(hit);
}

void SendButton(HWND grid, int column, int row) {
  NMCELLBOX note{{}, column, row};
  CellBoxNotify(grid, kCellButtonClicked, &note.hdr);
}

// A leading D is the disabled mark that CellBoxSetCheckCell writes.
bool StartsWithD(const char* text) { return text[0] == 'D' || text[0] == 'd'; }
// Only a lone X counts, so "DX" is not checked here; OnDoubleClick rules out the D texts first.
bool IsChecked(const char* text) { return (text[0] == 'X' || text[0] == 'x') && text[1] == 0; }

// Left and Right walk the cells, wrapping to the row before or after.
void StepColumn(HWND list, CellBoxState& st, WNDPROC original, int by) {
  HWND grid = GetParent(list);
  if (st.currentRow < 0 || st.columnCount == 0) return;
  int column = st.currentColumn + by;
  if (column < 0) {
    if (st.currentRow == 0) return;
    // The row moves before the column is set. With three columns, Left from column 0 of row 5 ends
    // on column 2 of row 4, and Right from there comes back.
    MoveRow(list, original, VK_UP);
    column = st.columnCount - 1;
  } else if (column >= st.columnCount) {
    if (st.currentRow >= CellBoxListCount(st) - 1) return;
    MoveRow(list, original, VK_DOWN);
    column = 0;
  }
  // The state is looked up again because it may be gone once the list has handled the row move.
  if (CellBoxState* now = CellBoxStateOf(grid)) {
    CellBoxSetCurrentColumn(grid, *now, column);
    CellBoxScrollColumnIntoView(grid, *now, column);
  }
}

// True for an editor open on whatever cell, not just the current one, so that fill-down does not
// change cells behind it.
bool CurrentEditing(const CellBoxState& st) {
  const CellBoxCell* cell = CellBoxCellAt(st, st.currentColumn, st.currentRow);
  return st.editor || (cell && (cell->state & kCellEditing));
}

// Insert copies the cell into the one below; Ctrl+Insert asks the owner
// for a text for the cell itself.
void FillDown(HWND list, CellBoxState& st, WNDPROC original, bool ctrl) {
  HWND grid = GetParent(list);
  const int column = st.currentColumn;
  const int row = st.currentRow;
  CellBoxCell* cell = CellBoxCellAt(st, column, row);
  if (!cell || CurrentEditing(st)) {
    CellBoxBeep();
    return;
  }
  // Plain Insert writes one row down, so the last row refuses it with a beep.
  const bool last = row >= CellBoxListCount(st) - 1;
  if ((!ctrl && last) || !CellBoxCanEdit(grid, column, row + 1)) {
    CellBoxBeep();
    return;
  }
  // The state and both cells are looked up again after CellBoxCanEdit; pointers taken before that
  // call may no longer hold.
  CellBoxState* now = CellBoxStateOf(grid);
  if (!now) return;
  if (!ctrl) {
    CellBoxCell* below = CellBoxCellAt(*now, column, row + 1);
    cell = CellBoxCellAt(*now, column, row);
    if (!below || !cell) return;
    CellBoxStoreText(*below, cell->text);
    // Stepping down makes the copy the source of the next Insert, so repeated presses carry one
    // text down the column.
    MoveRow(list, original, VK_DOWN);
    return;
  }
  // The text starts as null, and an owner that leaves it so leaves the cell unchanged.
  NMCELLBOXTEXT ask{{}, {0, 0}, nullptr};
  CellBoxNotify(grid, kCellDefaultText, &ask.hdr);
  if ((now = CellBoxStateOf(grid)) == nullptr || (cell = CellBoxCellAt(*now, column, row)) == nullptr) return;
  if (ask.text) CellBoxStoreText(*cell, ask.text);
  CellBoxRepaintRow(*now, row);
  if (row < CellBoxListCount(*now) - 1) {
    MoveRow(list, original, VK_DOWN);
  } else {
    InvalidateRect(GetParent(grid), nullptr, TRUE);
    CellBoxBeep();
  }
}

// Case is ignored, the first of equal options wins, and -1 means the text is not among them.
int FindOption(const CellBoxOptions& options, const char* text) {
  for (std::uint32_t i = 0; i < options.count; ++i)
    if (pl3::EqualsNoCase(options.items[i], text)) return static_cast<int>(i);
  return -1;
}

// The text the keypad's "+" or "-" writes below; null (after a beep) when none.
char* NumberedText(const CellBoxState& st, const CellBoxCell& cell, bool up, bool shift) {
  const CellBoxOptions& options = st.columns[st.currentColumn].options;
  const bool text = cell.type & (kCellText | kCellUpperCase);
  const bool choice = cell.type & (kCellChoice | kCellChoiceInOrder);
  // Shift steps through the column's choices instead of counting. With Red, Green, Blue, "+" on
  // Green gives Blue; on Blue it gives null, as the ends do not wrap. A text cell, or a text not
  // in the list, gives null too.
  if (shift) {
    const int at = choice && !text ? FindOption(options, cell.text) : -1;
    const int next = at < 0 ? -1 : at + (up ? 1 : -1);
    if (next < 0 || next >= static_cast<int>(options.count)) return nullptr;
    // A heap copy, like the result of StepLastNameToken, so that the caller can free either one
    // the same way.
    return strdup(options.items[next]);
  }
  char* stepped = StepLastNameToken(cell.text, up ? 1 : 0);
  if (!stepped) return nullptr;
  // An unchanged text means there was nothing to step, such as "0" going down, and counts as no
  // result.
  if (std::strcmp(stepped, cell.text) != 0) {
    if (text) return stepped;
    // A choice cell may hold only listed texts: "3" steps to "4" only if the column offers "4".
    if (choice && FindOption(options, stepped) >= 0) return stepped;
  }
  std::free(stepped);
  return nullptr;
}

void NumberedFillDown(HWND list, CellBoxState& st, WNDPROC original, bool up) {
  HWND grid = GetParent(list);
  const int column = st.currentColumn;
  const int row = st.currentRow;
  const CellBoxCell* cell = CellBoxCellAt(st, column, row);
  // A fixed cell ignores the key silently, while the refusals below beep.
  if (!cell || (cell->type & kCellFixed)) return;
  if (CurrentEditing(st) || row >= CellBoxListCount(st) - 1 || !CellBoxCanEdit(grid, column, row + 1)) {
    CellBoxBeep();
    return;
  }
  CellBoxState* now = CellBoxStateOf(grid);
  if (!now || (cell = CellBoxCellAt(*now, column, row)) == nullptr) return;
  char* text = NumberedText(*now, *cell, up, Held(VK_SHIFT));
  CellBoxCell* below = CellBoxCellAt(*now, column, row + 1);
  // The text is this function's to free on both paths; free accepts the null of a failed step.
  if (!text || !below) {
    std::free(text);
    CellBoxBeep();
    return;
  }
  CellBoxStoreText(*below, text);
  std::free(text);
  // The cell just written becomes the source of the next key, so "+" pressed repeatedly on "7"
  // fills 8, 9, 10 downwards.
  MoveRow(list, original, VK_DOWN);
}

LRESULT OnKeyDown(HWND list, CellBoxState& st, WNDPROC original, WPARAM key, LPARAM bits) {
  switch (key) {
    case VK_LEFT: StepColumn(list, st, original, -1); return 0;
    case VK_RIGHT: StepColumn(list, st, original, 1); return 0;
    case VK_INSERT: FillDown(list, st, original, Held(VK_CONTROL)); return 0;
    case VK_ADD: NumberedFillDown(list, st, original, true); return 0;
    case VK_SUBTRACT: NumberedFillDown(list, st, original, false); return 0;
    case VK_RETURN:
      st.enterPressed = 1;  // editing begins on the key's release
      return 0;
    case VK_F1:
    case VK_F2:
    case VK_F5:
    case VK_F6:
    case VK_ESCAPE:  // no cell is being edited: the dialog may close on it
      // The list's parent is the grid and the grid's parent the dialog, so these keys skip the
      // grid.
      return SendMessageA(GetParent(GetParent(list)), WM_KEYDOWN, key, bits);
    default: return CallWindowProcA(original, list, WM_KEYDOWN, key, bits);
  }
}

LRESULT OnLeftDown(HWND list, CellBoxState& st, WNDPROC original, WPARAM wParam, LPARAM lParam) {
  HWND grid = GetParent(list);
  // The editor commits before the list sees the click. A commit steps one row down, and the click
  // must have the last word on where the selection lands.
  if (st.editor) CellBoxFinishEdit(grid, true);
  const LRESULT result = CallWindowProcA(original, list, WM_LBUTTONDOWN, wParam, lParam);
  CellBoxState* now = CellBoxStateOf(grid);
  if (!now) return result;
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const int row = RowAt(*now, p);
  if (row >= 0) {
    now->currentRow = row;
    // Marks a press that began on a row: WM_MOUSEMOVE then lets the column follow the mouse, and
    // WM_LBUTTONUP may report a button click.
    now->leftHeld = 1;
    CellBoxSetCurrentColumn(grid, *now, ColumnAt(*now, p.x));
  }
  return result;
}

LRESULT OnDoubleClick(HWND list, CellBoxState& st, LPARAM lParam) {
  HWND grid = GetParent(list);
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const int row = RowAt(st, p);
  if (row < 0) return 0;
  const int column = ColumnAt(st, p.x);
  CellBoxCell* cell = CellBoxCellAt(st, column, row);
  if (!cell) return 0;
  // The button is tested first, so a double click on it notifies the owner, while one elsewhere in
  // the same cell opens the editor.
  if (OnButton(grid, st, column, row, p)) {
    SendButton(grid, column, row);
    return 0;
  }
  // Toggles between "X" and empty without an editor. A disabled check box keeps its text and goes
  // on to CellBoxBeginEdit, which has no editor for a plain check box.
  if ((cell->type & kCellCheckBox) && !StartsWithD(cell->text)) {
    CellBoxStoreText(*cell, IsChecked(cell->text) ? "" : "X");
    CellBoxRepaintRow(st, row);
    return 0;
  }
  // CellBoxBeginEdit takes no cell but opens on the current one, so the clicked cell must be made
  // current first.
  st.currentRow = row;
  st.currentColumn = column;
  if (!(cell->type & (kCellText | kCellButton | kCellUpperCase | kCellChoice | kCellChoiceInOrder | kCellCheckBox))) {
    // A cell without an editor: the owner hears the double click as a list
    // box's (WM_COMMAND, notification code 2), to act on the row.
    SendMessageA(GetParent(grid), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(grid)), LBN_DBLCLK),
                 reinterpret_cast<LPARAM>(grid));
    return 0;
  }
  CellBoxBeginEdit(grid, 0);
  return 0;
}

}  // namespace

// The rows and the header slide sideways so that the whole column shows
// (its left edge when it is wider than the rows' width).
void CellBoxScrollColumnIntoView(HWND grid, const CellBoxState& st, int column) {
  if (!st.rowList || column < 0 || column >= st.columnCount) return;
  int left = 0;
  for (int c = 0; c < column; ++c) left += std::max(0, st.columns[c].width);
  const int right = left + std::max(0, st.columns[column].width);
  RECT client{};
  GetClientRect(st.rowList, &client);
  const int width = client.right - client.left;
  const int now = GetScrollPos(st.rowList, SB_HORZ);
  int to = now;
  // The left edge is tested last and so wins. With 200 pixels in view and no scroll, a column from
  // 180 to 260 scrolls to 60; one from 100 to 400 would go to 200 but is brought back to 100.
  if (right > now + width) to = right - width;
  if (left < to) to = left;
  if (to == now || width <= 0) return;
  SetScrollPos(st.rowList, SB_HORZ, to, FALSE);
  SendMessageA(st.rowList, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(to)), 0);
  // The position is read back, not taken from the wanted value, because the scroll range may have
  // limited it; the header has to match where the rows really are.
  SendMessageA(grid, kCellBoxScrolled, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(GetScrollPos(st.rowList, SB_HORZ))),
               0);
}

void CellBoxSetCurrentColumn(HWND grid, CellBoxState& st, int column) {
  (void)grid;
  // A column out of range leaves the current one as it was.
  if (column < 0 || column >= st.columnCount) return;
  st.currentColumn = column;
  InvalidateRect(st.rowList, nullptr, FALSE);
}

LRESULT CALLBACK CellBoxRowListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND grid = GetParent(list);
  CellBoxState* st = CellBoxStateOf(grid);
  // The list can get messages before the grid has recorded it and its former procedure, or after
  // the state is gone; they take the default handling.
  if (!st || st->rowList != list || !st->rowListProc) return DefWindowProcA(list, message, wParam, lParam);
  // Kept in a local because the state may disappear while a message is being handled.
  const WNDPROC original = st->rowListProc;
  switch (message) {
    case WM_GETDLGCODE: {
      // The rows take the arrows and the characters, as a list does; Enter,
      // Escape and Tab go to the dialog (OK, Cancel, the next control). The
      // release of an Enter pressed on the rows begins an edit when the
      // dialog stays.
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      // The message pointer is null when the dialog asks in general and not about a particular
      // key.
      if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) st->enterPressed = 1;
      return DLGC_WANTARROWS | DLGC_WANTCHARS | CallWindowProcA(original, list, message, wParam, lParam);
    }
    case WM_KEYDOWN: return OnKeyDown(list, *st, original, wParam, lParam);
    case WM_KEYUP:
      // The release of the Enter that closed an editor opens no new one.
      if (wParam == VK_RETURN && st->enterPressed && !st->editor) {
        st->enterPressed = 0;
        CellBoxBeginEdit(grid, 0);
        return 0;
      }
      return CallWindowProcA(original, list, message, wParam, lParam);
    case WM_CHAR:
      // The keypad's "+" and "-" have already acted on WM_KEYDOWN; their characters would
      // otherwise open an editor on the next cell.
      if (wParam == '\r' || wParam == 0x1B || wParam == '+' || wParam == '-') return 0;
      // Control characters and 127, which Ctrl+Backspace produces, start no edit. The rest becomes
      // the first character of the editor's text, or picks a choice.
      if (wParam >= 32 && wParam != 127 && !st->editor) {
        CellBoxBeginEdit(grid, static_cast<int>(wParam & 0xFF));
        return 0;
      }
      return CallWindowProcA(original, list, message, wParam, lParam);
    case WM_LBUTTONDOWN: return OnLeftDown(list, *st, original, wParam, lParam);
    case WM_MOUSEMOVE:
      // Both tests are needed: a drag that began outside the rows has the button down but no
      // leftHeld.
      if (st->leftHeld && (wParam & MK_LBUTTON)) CellBoxSetCurrentColumn(grid, *st, ColumnAt(*st, GET_X_LPARAM(lParam)));
      return CallWindowProcA(original, list, message, wParam, lParam);
    case WM_LBUTTONUP: {
      const LRESULT result = CallWindowProcA(original, list, message, wParam, lParam);
      if ((st = CellBoxStateOf(grid)) == nullptr) return result;
      const bool held = st->leftHeld;
      // Cleared before the owner is notified, since the state may not outlive that call and is not
      // touched after it.
      st->leftHeld = 0;
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // A button click counts on release, and for the cell that is current by then.
      if (held && OnButton(grid, *st, st->currentColumn, st->currentRow, p)) SendButton(grid, st->currentColumn, st->currentRow);
      return result;
    }
    case WM_RBUTTONUP:
      // A right click abandons the edit, where a left click commits it.
      if (st->editor) CellBoxFinishEdit(grid, false);
      return CallWindowProcA(original, list, message, wParam, lParam);
    case WM_LBUTTONDBLCLK: return OnDoubleClick(list, *st, lParam);
    case WM_HSCROLL: {
      const WORD code = LOWORD(wParam);
      if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK || code == SB_ENDSCROLL) {
        // The rows follow the thumb as the header does.
        const LRESULT result = CallWindowProcA(original, list, message, wParam, lParam);
        SendMessageA(grid, kCellBoxScrolled, wParam, 0);
        return result;
      }
      // Line and page scrolls are drawn in one go: the list's drawing is held back until it has
      // moved. The lock must be released straight after, as only one window at a time can hold it.
      LockWindowUpdate(list);
      const LRESULT result = CallWindowProcA(original, list, message, wParam, lParam);
      LockWindowUpdate(nullptr);
      // These scroll codes carry no position, so the new one is read from the list and reported in
      // the form of a thumb move.
      SendMessageA(grid, kCellBoxScrolled, MAKEWPARAM(SB_THUMBTRACK, GetScrollPos(list, SB_HORZ)), 0);
      return result;
    }
    case WM_PAINT: {
      const LRESULT result = CallWindowProcA(original, list, message, wParam, lParam);
      // Comes after the list has painted its rows, and only if the state is still there.
      if ((st = CellBoxStateOf(grid)) != nullptr) CellBoxPaintBackground(list, *st);
      return result;
    }
    default: return CallWindowProcA(original, list, message, wParam, lParam);
  }
}
