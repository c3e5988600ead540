// The calls by which dialogs drive a CELLBOX grid: each sends the grid the
// message it names. They sit apart from the grid itself so that a dialog's
// tests may answer the messages with a small grid of their own.
#include <cctype>
#include <cstring>

#include "ui/cell_box.h"

namespace {
// Column goes in the low word and row in the high word, so column 2, row 5 travels as 0x00050002.
// Each is cut to 16 bits, and an index of -1 arrives as 0xFFFF.
WPARAM CellAt(int column, int row) { return MAKEWPARAM(static_cast<WORD>(column), static_cast<WORD>(row)); }
}  // namespace

void CellBoxInitialise(HWND grid, std::uint32_t styleFlags) {
  SendMessageA(grid, kCellBoxInitialise, 0, static_cast<LPARAM>(styleFlags));
}
// The column is lent by address for the length of the send only. A layout message follows each
// added column, so callers need not send one.
void CellBoxAddColumn(HWND grid, const CellBoxColumn& column) {
  SendMessageA(grid, kCellBoxAddColumn, 0, reinterpret_cast<LPARAM>(&column));
  SendMessageA(grid, kCellBoxLayout, 0, 0);
}
int CellBoxAddRow(HWND grid) { return static_cast<int>(SendMessageA(grid, kCellBoxAddRow, 0, 0)); }
void CellBoxDeleteRow(HWND grid, int row) { SendMessageA(grid, kCellBoxDeleteRow, static_cast<WPARAM>(row), 0); }
// The same message as CellBoxCancelEdit sends, told apart by wParam: 1 here, 0 there.
void CellBoxEndEdit(HWND grid) { SendMessageA(grid, kCellBoxEndEdit, 1, 0); }
// No copy is made: the caller gets the very pointer the grid answers with, which
// CellBoxGetCheckCell allows to be null.
const char* CellBoxGetCellText(HWND grid, int column, int row) {
  return reinterpret_cast<const char*>(SendMessageA(grid, kCellBoxGetCellText, CellAt(column, row), 0));
}
void CellBoxGetColumnWidth(HWND grid, CellBoxColumnWidth* width) {
  SendMessageA(grid, kCellBoxGetColumnWidth, 0, reinterpret_cast<LPARAM>(width));
}
// The null test matters because a send to no window returns 0, not the -1 given here.
int CellBoxGetCurrentCell(HWND grid) {
  return grid ? static_cast<int>(SendMessageA(grid, kCellBoxGetCurrentCell, 0, 0)) : -1;
}
std::uint32_t CellBoxGetRowData(HWND grid, int row) {
  return static_cast<std::uint32_t>(SendMessageA(grid, kCellBoxGetRowData, static_cast<WPARAM>(row), 0));
}
std::uint32_t CellBoxGetSize(HWND grid) { return static_cast<std::uint32_t>(SendMessageA(grid, kCellBoxGetSize, 0, 0)); }
void CellBoxSetCellText(HWND grid, int column, int row, const char* text) {
  SendMessageA(grid, kCellBoxSetCellText, CellAt(column, row), reinterpret_cast<LPARAM>(text));
}
void CellBoxSetCellType(HWND grid, int column, int row, std::uint32_t type) {
  SendMessageA(grid, kCellBoxSetCellType, CellAt(column, row), static_cast<LPARAM>(type));
}
void CellBoxSetRowData(HWND grid, int row, std::uint32_t value) {
  SendMessageA(grid, kCellBoxSetRowData, static_cast<WPARAM>(row), static_cast<LPARAM>(value));
}
void CellBoxSetCurrentCell(HWND grid, int column, int row) {
  SendMessageA(grid, kCellBoxSetCurrentCell, CellAt(column, row), 0);
}
// The state is kept as the cell's text: "" for neither bit, "D" for disabled, "X" for checked,
// "DX" for both. The D must come first, since CellBoxGetCheckCell looks for it there.
void CellBoxSetCheckCell(HWND grid, int column, int row, std::uint32_t bits) {
  char text[3] = {};
  int n = 0;
  if (bits & kCheckCellDisabled) text[n++] = 'D';
  if (bits & kCheckCellChecked) text[n++] = 'X';
  CellBoxSetCellText(grid, column, row, text);
}
// Reads back what CellBoxSetCheckCell wrote, in either case: "dx" gives both bits, "X" only the
// checked one. A null text gives 0.
std::uint32_t CellBoxGetCheckCell(HWND grid, int column, int row) {
  const char* text = CellBoxGetCellText(grid, column, row);
  if (!text) return 0;
  std::uint32_t bits = 0;
  const auto upper = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
  // The comma puts both steps under the test: the D is recorded and skipped, so that the X test
  // below sees the character after it.
  if (upper(text[0]) == 'D') bits = kCheckCellDisabled, ++text;
  if (upper(text[0]) == 'X' && text[1] == 0) return bits | kCheckCellChecked;
  // Only a text that ends here keeps its bits: "D" stays disabled, while "DY" or "yes" counts as
  // no state and gives 0.
  return text[0] == 0 ? bits : 0;
}
void CellBoxSetCheckCell(HWND dialog, int id, int column, int row, std::uint32_t bits) {
  CellBoxSetCheckCell(GetDlgItem(dialog, id), column, row, bits);
}
std::uint32_t CellBoxGetCheckCell(HWND dialog, int id, int column, int row) {
  return CellBoxGetCheckCell(GetDlgItem(dialog, id), column, row);
}

// Choices for a whole column are addressed by the bare column number; CellBoxAddCellOption packs
// column and row instead.
void CellBoxAddColumnOption(HWND grid, int column, const char* option) {
  SendMessageA(grid, kCellBoxAddColumnOption, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(option));
}
int CellBoxInsertRow(HWND grid, int row) {
  return static_cast<int>(SendMessageA(grid, kCellBoxInsertRow, static_cast<WPARAM>(row), 0));
}
void CellBoxClearColumnOptions(HWND grid, int column) {
  SendMessageA(grid, kCellBoxClearColumnOptions, static_cast<WPARAM>(column), 0);
}
void CellBoxCancelEdit(HWND grid) { SendMessageA(grid, kCellBoxEndEdit, 0, 0); }
void CellBoxResetCellTypes(HWND grid) { SendMessageA(grid, kCellBoxResetCellTypes, 0, 0); }
void CellBoxSetRowCount(HWND grid, int count) {
  SendMessageA(grid, kCellBoxSetRowCount, static_cast<WPARAM>(count), 0);
}
void CellBoxAddCellOption(HWND grid, int column, int row, const char* option) {
  SendMessageA(grid, kCellBoxAddCellOption, CellAt(column, row), reinterpret_cast<LPARAM>(option));
}
