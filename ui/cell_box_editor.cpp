// The CELLBOX grid's in-place editors: a one-line EDIT for text cells (with
// Alt+keypad character codes) and a drop-down list for choice cells. One
// editor is open at most; it is a subclassed child of the grid laid over the
// cell it edits.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/string_dialog.h"  // LegacyFontHasGlyph
#include "platform/controls.h"
#include "platform/text_case.h"
#include "platform/user_constants.h"
#include "ui/cell_box_state.h"

namespace {

constexpr std::uint32_t kTextEditor = kCellText | kCellButton | kCellUpperCase;
constexpr std::uint32_t kListEditor = kCellChoice | kCellChoiceInOrder;

bool IsTextEditor(std::uint32_t type) { return (type & kTextEditor) != 0; }

// The digit a numeric-keypad key stands for, -1 for any other key. With Num
// Lock off the keypad sends the navigation keys, which are not extended.
int KeypadDigit(WPARAM key, LPARAM bits) {
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return static_cast<int>(key - VK_NUMPAD0);
  if (bits & (LPARAM{1} << 24)) return -1;
  switch (key) {
    case VK_INSERT: return 0;
    case VK_END: return 1;
    case VK_DOWN: return 2;
    case VK_NEXT: return 3;
    case VK_LEFT: return 4;
    case VK_RIGHT: return 6;
    case VK_HOME: return 7;
    case VK_UP: return 8;
    case VK_PRIOR: return 9;
    default: return -1;
  }
}

// The first line of the editor's text; a text of only white space is empty.
std::string EditorLine(HWND editor) {
  const int length = GetWindowTextLengthA(editor);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  GetWindowTextA(editor, text.data(), length + 1);
  text.resize(std::strlen(text.c_str()));
  const std::size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) return text;
  return std::string();
}

void CloseEditor(HWND grid, CellBoxState& st) {
  if (CellBoxCell* cell = CellBoxCellAt(st, st.editColumn, st.editRow)) cell->state &= ~kCellEditing;
  HWND editor = st.editor;
  const int row = st.editRow;
  st.editor = nullptr;
  st.editColumn = st.editRow = -1;
  st.altHeld = 0;
  st.altCode = 0;
  // The editor gets its own handler back before it goes: a drop-down list
  // closes its dropped list and lets go of the mouse only in its own
  // WM_DESTROY, which the grid's handler would not pass on once the grid
  // has forgotten the editor.
  if (editor && st.editorProc)
    SetWindowLongPtrA(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(st.editorProc));
  st.editorProc = nullptr;
  if (editor) DestroyWindow(editor);
  if (CellBoxState* now = CellBoxStateOf(grid)) {
    EnableWindow(now->rowList, TRUE);
    SetFocus(now->rowList);
    CellBoxRepaintRow(*now, row);
  }
}

// Stores the text, tells the owner, closes and moves down one row.
void StoreAndMoveDown(HWND grid, CellBoxState& st, const char* text) {
  const int column = st.editColumn;
  const int row = st.editRow;
  if (CellBoxCell* cell = CellBoxCellAt(st, column, row)) CellBoxStoreText(*cell, text);
  NMCELLBOXALLOW changed{{}, column, row, 1};
  CellBoxNotify(grid, kCellChanged, &changed.hdr);
  CellBoxState* now = CellBoxStateOf(grid);
  if (!now) return;
  CloseEditor(grid, *now);
  if ((now = CellBoxStateOf(grid)) != nullptr) SendMessageA(now->rowList, WM_KEYDOWN, VK_DOWN, 0);
}

void CommitText(HWND grid, CellBoxState& st) {
  const std::string text = EditorLine(st.editor);
  NMCELLBOXVALIDATE ask{{}, st.editColumn, st.editRow, 1, text.c_str()};
  CellBoxNotify(grid, kCellValidate, &ask.hdr);
  CellBoxState* now = CellBoxStateOf(grid);
  if (!now || !now->editor) return;
  if (!ask.accept) {
    SendMessageA(now->editor, EM_SETSEL, 0, -1);
    return;
  }
  StoreAndMoveDown(grid, *now, text.c_str());
}

void CommitChoice(HWND grid, CellBoxState& st) {
  const auto chosen = static_cast<int>(SendMessageA(st.editor, CB_GETCURSEL, 0, 0));
  if (chosen < 0) {
    CloseEditor(grid, st);
    if (CellBoxState* now = CellBoxStateOf(grid)) SendMessageA(now->rowList, WM_KEYDOWN, VK_DOWN, 0);
    return;
  }
  const auto length = static_cast<int>(SendMessageA(st.editor, CB_GETLBTEXTLEN, static_cast<WPARAM>(chosen), 0));
  std::string text(static_cast<std::size_t>(std::max(0, length)) + 1, '\0');
  SendMessageA(st.editor, CB_GETLBTEXT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  StoreAndMoveDown(grid, st, text.c_str());
}

// A character typed while Alt is held: the keypad code replaces it when the
// text font can show it. False when the editor beeps and types nothing.
bool TakeAltCode(CellBoxState& st, WPARAM& character) {
  const std::uint8_t code = st.altCode;
  st.altHeld = 0;
  st.altCode = 0;
  if (code >= 30 && !LegacyFontHasGlyph(code)) {
    CellBoxBeep();
    return false;
  }
  character = code;
  return true;
}

LRESULT CALLBACK EditorProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND grid = GetParent(editor);
  CellBoxState* st = CellBoxStateOf(grid);
  if (!st || st->editor != editor || !st->editorProc) return DefWindowProcA(editor, message, wParam, lParam);
  const WNDPROC original = st->editorProc;
  const CellBoxCell* cell = CellBoxCellAt(*st, st->editColumn, st->editRow);
  const bool text = cell && IsTextEditor(cell->type);
  switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | CallWindowProcA(original, editor, message, wParam, lParam);
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        if (text)
          CommitText(grid, *st);
        else
          CommitChoice(grid, *st);
        return 0;
      }
      if (wParam == VK_ESCAPE) {
        CloseEditor(grid, *st);
        return 0;
      }
      break;
    case WM_SYSKEYDOWN:
      if (text && wParam == VK_MENU && !st->altHeld) {
        st->altHeld = 1;
        st->altCode = 0;
      }
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (!text) break;
      if (wParam == VK_MENU && message == WM_SYSKEYUP) {
        st->altHeld = 0;
        st->altCode = 0;
      } else if (st->altHeld) {
        const int digit = KeypadDigit(wParam, lParam);
        if (digit >= 0) st->altCode = static_cast<std::uint8_t>(st->altCode * 10 + digit);
      }
      break;
    case WM_CHAR:
      if (wParam == '\r' || wParam == 0x1B) return 0;
      if (text && st->altHeld && !TakeAltCode(*st, wParam)) return 0;
      break;
    default: break;
  }
  return CallWindowProcA(original, editor, message, wParam, lParam);
}

HWND OpenTextEditor(HWND grid, const CellBoxState& st, const CellBoxCell& cell) {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
  if (cell.type & kCellUpperCase) style |= ES_UPPERCASE;
  HWND editor = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", style, 0, 0, 0, 0, grid, nullptr, nullptr, nullptr);
  if (!editor) return nullptr;
  SendMessageA(editor, WM_SETFONT, reinterpret_cast<WPARAM>(st.font), 0);
  return editor;
}

// The text goes in once the editor has its size, so that it shows from its start.
void FillTextEditor(HWND editor, const CellBoxCell& cell, int startChar) {
  if (startChar) {
    const char first[2] = {static_cast<char>(startChar), 0};
    SetWindowTextA(editor, first);
    SendMessageA(editor, EM_SETSEL, 1, 1);
  } else {
    SetWindowTextA(editor, cell.text);
    SendMessageA(editor, EM_SETSEL, 0, -1);
  }
}

// The choices in their stored order (sorted naturally unless the cell keeps
// them as added); an empty entry first unless it keeps their order.
HWND OpenListEditor(HWND grid, const CellBoxState& st, int column, const CellBoxCell& cell) {
  HWND editor = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 0, 0, 100,
                                grid, nullptr, nullptr, nullptr);
  if (!editor) return nullptr;
  SendMessageA(editor, WM_SETFONT, reinterpret_cast<WPARAM>(st.font), 0);
  const bool inOrder = cell.type & kCellChoiceInOrder;
  if (!inOrder) SendMessageA(editor, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
  const CellBoxOptions& choices = CellBoxChoicesOf(st, column, cell);
  // An empty text picks the empty entry, which begins every list but a kept
  // order: Enter on an empty cell leaves it empty.
  int selected = !inOrder && !*cell.text ? 0 : -1;
  for (std::uint32_t i = 0; i < choices.count; ++i) {
    const auto at = static_cast<int>(SendMessageA(editor, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choices.items[i])));
    if (selected < 0 && pl3::StartsWithNoCase(choices.items[i], cell.text)) selected = at;
  }
  if (selected < 0 && !inOrder) selected = 0;
  SendMessageA(editor, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  return editor;
}

}  // namespace

void CellBoxBeginEdit(HWND grid, int startChar) {
  CellBoxState* st = CellBoxStateOf(grid);
  if (!st || st->editor) return;
  const int column = st->currentColumn;
  const int row = st->currentRow;
  if (!CellBoxCellAt(*st, column, row)) return;
  if (!CellBoxCanEdit(grid, column, row)) return;
  st = CellBoxStateOf(grid);
  CellBoxCell* cell = st ? CellBoxCellAt(*st, column, row) : nullptr;
  if (!cell || st->editor) return;
  // A cell reached by keys may lie beyond the rows' width: it comes into
  // view before its editor is laid over it.
  CellBoxScrollColumnIntoView(grid, *st, column);
  if ((st = CellBoxStateOf(grid)) == nullptr || (cell = CellBoxCellAt(*st, column, row)) == nullptr || st->editor)
    return;
  HWND editor = nullptr;
  if (IsTextEditor(cell->type))
    editor = OpenTextEditor(grid, *st, *cell);
  else if (cell->type & kListEditor)
    editor = OpenListEditor(grid, *st, column, *cell);
  else {
    CellBoxBeep();
    return;
  }
  if (!editor) return;
  cell->state |= kCellEditing;
  st->editor = editor;
  st->editColumn = column;
  st->editRow = row;
  st->startedByChar = startChar ? 1 : 0;
  st->startChar = static_cast<std::uint8_t>(startChar);
  st->altHeld = 0;
  st->altCode = 0;
  st->editorProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrA(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditorProc)));
  CellBoxPlaceEditor(grid, *st);
  if (IsTextEditor(cell->type)) FillTextEditor(editor, *cell, startChar);
  SetFocus(editor);
  // A starting character picks a choice by its first letter.
  if (startChar && !IsTextEditor(cell->type)) SendMessageA(editor, WM_CHAR, static_cast<WPARAM>(startChar), 0);
}

void CellBoxFinishEdit(HWND grid, bool commit) {
  CellBoxState* st = CellBoxStateOf(grid);
  if (!st || !st->editor) return;
  const CellBoxCell* cell = CellBoxCellAt(*st, st->editColumn, st->editRow);
  if (!commit || !cell)
    CloseEditor(grid, *st);
  else if (IsTextEditor(cell->type))
    CommitText(grid, *st);
  else
    CommitChoice(grid, *st);
}
