// The calls with which dialogs drive a CELLBOX grid (the editable table of
// the docking panes and controls, whose class ui/cell_box.cpp builds).
// Declared here, where the application's dialogs reach them; each wrapper
// (ui/cell_box_calls.cpp) sends the grid one message. Without a registered "CELLBOX"
// class a dialog's grid control does not exist and every call does nothing.
#pragma once
#include <cstdint>

#include "platform/commctrl.h"  // NMHDR
#include "platform/user.h"

// The grid's messages.
constexpr UINT kCellBoxInitialise = 1025;
constexpr UINT kCellBoxAddColumn = 1026;
constexpr UINT kCellBoxAddColumnOption = 1027;
constexpr UINT kCellBoxSetCellText = 1028;
constexpr UINT kCellBoxGetCellText = 1029;
constexpr UINT kCellBoxInsertRow = 1030;
constexpr UINT kCellBoxGetCurrentCell = 1031;
constexpr UINT kCellBoxDeleteRow = 1032;
constexpr UINT kCellBoxSetCurrentCell = 1033;
constexpr UINT kCellBoxSetRowData = 1034;
constexpr UINT kCellBoxGetRowData = 1035;
constexpr UINT kCellBoxGetSize = 1036;
constexpr UINT kCellBoxAddRow = 1037;
constexpr UINT kCellBoxClearColumnOptions = 1038;
constexpr UINT kCellBoxGetColumnWidth = 1039;
constexpr UINT kCellBoxEndEdit = 1040;
constexpr UINT kCellBoxSetCellType = 1041;
constexpr UINT kCellBoxResetCellTypes = 1042;
constexpr UINT kCellBoxLayout = 1045;

// Cell types (also column flags).
constexpr std::uint32_t kCellFixed = 0x1;
constexpr std::uint32_t kCellText = 0x2;
constexpr std::uint32_t kCellChoice = 0x4;  // a drop-down of the column's choices
constexpr std::uint32_t kCellButton = 0x8;  // a "..." button at the cell's right end
constexpr std::uint32_t kCellUpperCase = 0x10;  // typed text goes upper case
constexpr std::uint32_t kCellCheckBox = 0x20;  // text "X" checked, "D" disabled, "DX" both

// Notifications the grid sends its parent as WM_NOTIFY.
constexpr UINT kCellCanEdit = 20002;
constexpr UINT kCellChanged = 20003;
// 20002 (allow) and 20003 (always 1): the cell and a word the owner may set.
struct NMCELLBOXALLOW {
  NMHDR hdr;
  int column;
  int row;
  int allow;
};
// 20004 (Ctrl+Insert): the owner points text at a text for the current cell, or leaves it null.
constexpr UINT kCellDefaultText = 20004;
struct NMCELLBOXTEXT {
  NMHDR hdr;
  int unused[2];
  const char* text;
};
constexpr UINT kCellButtonClicked = 20006;
struct NMCELLBOX {
  NMHDR hdr;
  int column;
  int row;
};

struct CellBoxColumn {
  std::int32_t index;
  std::int32_t width;
  std::uint32_t cellType;
  std::uint32_t flags;
  const char* title;
};

struct CellBoxColumnWidth {
  std::int32_t column;
  std::int32_t width;
};

void CellBoxInitialise(HWND grid, std::uint32_t styleFlags);
// Adds a header column and its record, then lays the grid out again.
void CellBoxAddColumn(HWND grid, const CellBoxColumn& column);
// Adds a choice to the drop-down of a column's choice cells.
void CellBoxAddColumnOption(HWND grid, int column, const char* option);
// Appends a row of empty cells typed by their columns; its index.
int CellBoxAddRow(HWND grid);
void CellBoxDeleteRow(HWND grid, int row);
// Inserts a row of empty cells before `row` (appends past the end); its index.
int CellBoxInsertRow(HWND grid, int row);
// Empties the drop-down choices of a column.
void CellBoxClearColumnOptions(HWND grid, int column);
// Gives every cell its column's type again.
void CellBoxResetCellTypes(HWND grid);
// Ends the in-place editor as Enter would.
void CellBoxEndEdit(HWND grid);
// The cell's text, owned by the grid (never null from a grid: "" when empty).
const char* CellBoxGetCellText(HWND grid, int column, int row);
void CellBoxGetColumnWidth(HWND grid, CellBoxColumnWidth* width);
// -1 when no row is selected, else row * 65,536 + column.
int CellBoxGetCurrentCell(HWND grid);
// Selects the row and makes the column current.
void CellBoxSetCurrentCell(HWND grid, int column, int row);
std::uint32_t CellBoxGetRowData(HWND grid, int row);
// Rows * 65,536 + columns.
std::uint32_t CellBoxGetSize(HWND grid);
void CellBoxSetCellText(HWND grid, int column, int row, const char* text);
void CellBoxSetCellType(HWND grid, int column, int row, std::uint32_t type);
// Adds a choice to the drop-down of one choice cell (in place of its column's).
void CellBoxAddCellOption(HWND grid, int column, int row, const char* option);
void CellBoxSetRowData(HWND grid, int row, std::uint32_t value);
// The check-box cells: bit 0 checked, bit 1 disabled, written as the cell's
// text ("", "X", "D" or "DX") and read back from it.
constexpr std::uint32_t kCheckCellChecked = 0x1;
constexpr std::uint32_t kCheckCellDisabled = 0x2;
void CellBoxSetCheckCell(HWND grid, int column, int row, std::uint32_t bits);
std::uint32_t CellBoxGetCheckCell(HWND grid, int column, int row);
