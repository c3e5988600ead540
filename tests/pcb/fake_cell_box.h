// A small "CELLBOX" class for dialogs with a grid: rows of text cells with
// their types and row values, a current cell, and the messages of
// app/cell_box_seams.h. Registered for the length of a test.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace cellboxtest {

struct FakeRow {
  std::uint32_t value = 0;
  std::vector<std::string> cells;
  std::vector<std::uint32_t> types;
};
struct FakeGrid {
  bool initialised = false;
  std::vector<std::string> titles;
  std::vector<std::int32_t> widths;
  std::vector<std::uint32_t> columnTypes;
  std::vector<FakeRow> rows;
  int currentRow = -1;
  int currentColumn = 0;
};

// Registers the class (true when it was registered now).
bool RegisterFakeCellBox();
void UnregisterFakeCellBox();
// The grid of a control of a dialog; every grid is forgotten when its window goes.
FakeGrid& GridOf(HWND grid);
// What a user's edit of a cell does: the text changes.
void EditCell(HWND grid, int column, int row, const char* text);

}  // namespace cellboxtest
