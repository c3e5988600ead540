// The CELLBOX grid's records, shared by its files: the state in the grid
// window's user data, the column records and the rows held as the row
// list's item data. Every text is a malloc'd heap string.
#pragma once
#include <cstdint>

#include "ui/cell_box.h"

// A list of heap strings: a column's or a cell's choices.
struct CellBoxOptions {
  std::uint32_t count;
  char** items;
};

struct CellBoxColumnRecord {
  std::uint32_t cellType;
  std::uint32_t flags;  // new cells take these as their type
  std::int32_t width;
  char* title;
  CellBoxOptions options;
  std::int32_t headerIndex;  // -1 until the column is added
};

constexpr std::uint32_t kCellEditing = 0x1;

struct CellBoxCell {
  std::uint32_t type;
  std::uint32_t state;  // kCellEditing while an editor is open on it
  char* text;           // never null
  CellBoxOptions options;
  RECT rect;  // in row-list coordinates, written when the row is painted
};

struct CellBoxRow {
  std::uint32_t value;
  CellBoxCell* cells;  // column count of them
};

struct CellBoxState {
  std::int32_t currentColumn;
  std::int32_t currentRow;
  std::int32_t rowCount;
  std::int32_t columnCount;
  std::uint32_t style;
  CellBoxColumnRecord* columns;
  HFONT font;
  HWND editor;
  std::int32_t editColumn;
  std::int32_t editRow;
  HWND rowList;
  HWND header;
  WNDPROC rowListProc;
  WNDPROC editorProc;
  std::int32_t nextHeaderInsert;
  std::uint32_t startedByChar;
  std::uint8_t startChar;
  HBRUSH background;
  HCURSOR ibeam;
  HCURSOR arrow;
  // Mouse and keyboard moments of the row list and the editor.
  std::uint32_t leftHeld;
  std::uint32_t enterPressed;  // Enter went down in the row list (not in an editor that closed)
  std::uint32_t altHeld;
  std::uint8_t altCode;
  std::uint32_t inLayout;
};

CellBoxState* CellBoxStateOf(HWND grid);
// The row record of a row-list index; null when there is none.
CellBoxRow* CellBoxRowAt(const CellBoxState& st, int row);
// The cell at column and row; null outside the grid.
CellBoxCell* CellBoxCellAt(const CellBoxState& st, int column, int row);
// The choices a cell offers: its own when it has any, else its column's.
const CellBoxOptions& CellBoxChoicesOf(const CellBoxState& st, int column, const CellBoxCell& cell);
// Replaces the cell's text with a copy (null counts as empty).
void CellBoxStoreText(CellBoxCell& cell, const char* text);
// Sends a notification with the given record (its header is filled here).
LRESULT CellBoxNotify(HWND grid, UINT code, NMHDR* record);
// 20002 for a cell: non-zero when the owner allows it.
bool CellBoxCanEdit(HWND grid, int column, int row);
void CellBoxBeep();
// The sum of the column widths, and the number of rows the row list holds.
int CellBoxTotalWidth(const CellBoxState& st);
int CellBoxListCount(const CellBoxState& st);
void CellBoxRepaintRow(const CellBoxState& st, int row);

// Painting (ui/cell_box_paint.cpp).
void CellBoxDrawRow(HWND grid, CellBoxState& st, const DRAWITEMSTRUCT& item);
void CellBoxPaintBackground(HWND rowList, const CellBoxState& st);
// The "..." button's width in the grid's default font.
int CellBoxButtonWidth(HWND grid);
void CellBoxPlaceEditor(HWND grid, CellBoxState& st);

// Editors (ui/cell_box_editor.cpp).
void CellBoxBeginEdit(HWND grid, int startChar);
// Ends the open editor as Enter (commit) or Escape would.
void CellBoxFinishEdit(HWND grid, bool commit);

// The row list's keys and clicks (ui/cell_box_input.cpp).
LRESULT CALLBACK CellBoxRowListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
void CellBoxSetCurrentColumn(HWND grid, CellBoxState& st, int column);
// Slides the rows and the header sideways until the column shows whole.
void CellBoxScrollColumnIntoView(HWND grid, const CellBoxState& st, int column);
