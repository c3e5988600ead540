// The rows of the grid lists: the "Select Grid" dialog's list and the Grids
// pane's control (ui/grid_control.cpp) order grids, write their cells and
// draw their rows alike.
#pragma once
#include <cstdint>
#include <vector>

#include "objects/grid_sets.h"
#include "platform/user.h"

struct NMLVDISPINFO;

// The columns, by the cell they show.
enum GridColumn : int {
  GridColumn_X = 0,
  GridColumn_Y = 1,
  GridColumn_Unit = 2,
  GridColumn_Type = 3,
  GridColumn_Key = 4,
  GridColumn_Position = 5,
};
constexpr int kGridColumnCount = 6;

// Orders two entries (a at place aPlace of its set, b at bPlace) by a
// column: -1, 0 or 1, reversed when descending. The size of an axis is
// numerator / denominator x the unit's size (0 without a denominator). X:
// x size, then y size, then unit size; Y: y, x, unit; Unit: unit, y, x; Key:
// key stroke, unit, y, x; Position: the places; Type: all equal.
int CompareGridEntries(const GridEntry& a, std::uint32_t aPlace, const GridEntry& b, std::uint32_t bPlace, int column,
                       int descending);
// Sorts indexes of the set's entries by a column, keeping the order of
// entries that compare equal.
void SortGridIndexes(const GridSet* set, std::vector<std::uint32_t>& indexes, int column, int descending);

// The text of a cell: the steps of axes 0 and 1, the unit's name,
// "Cartesian" or "Polar", the key stroke as one character (nothing for
// none), the place + 1. `text` holds kGridTextSize bytes.
void GridCellText(char* text, const GridEntry& entry, std::uint32_t place, int column);

// A report list's columns: titles and widths, subitems 0, 1, 2 ...
struct GridColumnHead {
  const char* title;
  int width;
};
void AddGridColumns(HWND list, const GridColumnHead* heads, int count);
// Answers a list's LVN_GETDISPINFO text request for a cell of the entry.
void FillGridCellInfo(NMLVDISPINFO& info, const GridEntry& entry, std::uint32_t place, int column);

// How a list's rows are drawn.
struct GridRowLook {
  HFONT normal;
  HFONT bold;        // the current grid's row
  int sortColumn;    // tinted with visual styles; -1 for none
  const int* cells;  // the GridColumn each list column shows, by column index
  int columnCount;
};
// Fills an owner-drawn list row: a selected row on interface colour 18 in
// the window-text colour with visual styles, else the highlight-text colour;
// other rows in the window colours. The text is then drawn transparent.
void FillListRow(const DRAWITEMSTRUCT& item, bool selected);
// Draws one row of an owner-drawn report list (WM_DRAWITEM) in the list's
// column order: selected rows on interface colour 18, the focused row
// framed; the current grid's row in bold.
void DrawGridRow(const DRAWITEMSTRUCT& item, const GridRowLook& look, const GridEntry& entry, std::uint32_t place,
                 bool current);
// Whether an entry is the set's current grid (every field equal).
bool IsCurrentGrid(const GridSet* set, const GridEntry& entry);
// The bold (weight 700) form of a font; the caller deletes it.
HFONT CreateBoldFont(HFONT font);
