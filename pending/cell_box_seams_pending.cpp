// The program's stand-ins for the CELLBOX calls of app/cell_box_seams.h until
// the grid lands with its own: each sends the grid the message its call
// names, so a grid that answers them works as it will with the real calls.
#include "app/cell_box_seams.h"

#include <cstring>

namespace {
// Packs the column into the low word and the row into the high word, so column 2, row 3 gives
// 0x00030002. Each is cut to 16 bits: -1 goes out as 0xFFFF.
WPARAM CellAt(int column, int row) { return MAKEWPARAM(static_cast<WORD>(column), static_cast<WORD>(row)); }
}  // namespace

void CellBoxInitialise(HWND grid, std::uint32_t styleFlags) {
  SendMessageA(grid, kCellBoxInitialise, 0, static_cast<LPARAM>(styleFlags));
}
void CellBoxAddColumn(HWND grid, const CellBoxColumn& column) {
  SendMessageA(grid, kCellBoxAddColumn, 0, reinterpret_cast<LPARAM>(&column));
  // Runs after every added column, so a grid given five columns is asked to lay itself out five
  // times.
  SendMessageA(grid, kCellBoxLayout, 0, 0);
}
int CellBoxAddRow(HWND grid) { return static_cast<int>(SendMessageA(grid, kCellBoxAddRow, 0, 0)); }
void CellBoxDeleteRow(HWND grid, int row) { SendMessageA(grid, kCellBoxDeleteRow, static_cast<WPARAM>(row), 0); }
void CellBoxEndEdit(HWND grid) { SendMessageA(grid, kCellBoxEndEdit, 1, 0); }
const char* CellBoxGetCellText(HWND grid, int column, int row) {
  return reinterpret_cast<const char*>(SendMessageA(grid, kCellBoxGetCellText, CellAt(column, row), 0));
}
void CellBoxGetColumnWidth(HWND grid, CellBoxColumnWidth* width) {
  SendMessageA(grid, kCellBoxGetColumnWidth, 0, reinterpret_cast<LPARAM>(width));
}
int CellBoxGetCurrentCell(HWND grid) {
  // Without a window the answer is -1; a send to a null window would return 0, which a caller
  // could take for a cell.
  return grid ? static_cast<int>(SendMessageA(grid, kCellBoxGetCurrentCell, 0, 0)) : -1;
}
// Row data is 32 bits wide both ways, so a 64-bit pointer would not survive it.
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
void CellBoxSetCheckCell(HWND grid, int column, int row, std::uint32_t bits) {
  // Room for both letters and the terminator; the zero fill ends the text in every case, and no
  // bits set gives an empty text.
  char text[3] = {};
  int n = 0;
  // D must be written before X, because CellBoxGetCheckCell compares whole texts and knows "DX"
  // but not "XD".
  if (bits & kCheckCellDisabled) text[n++] = 'D';
  if (bits & kCheckCellChecked) text[n++] = 'X';
  CellBoxSetCellText(grid, column, row, text);
}
std::uint32_t CellBoxGetCheckCell(HWND grid, int column, int row) {
  const char* text = CellBoxGetCellText(grid, column, row);
  // A null answer from the grid must be caught before strcmp; it reads as neither checked nor
  // disabled, as does any unknown text.
  if (!text) return 0;
  if (std::strcmp(text, "X") == 0) return kCheckCellChecked;
  if (std::strcmp(text, "D") == 0) return kCheckCellDisabled;
  if (std::strcmp(text, "DX") == 0) return kCheckCellChecked | kCheckCellDisabled;
  return 0;
}
