/*
 * Emulates a grid control in memory for dialog tests. The window procedure keeps one FakeGrid per
 * window handle and answers the cell box messages from it, while GridOf and EditCell reach the
 * same record directly, without sending a message. Register before creating a dialog; columns have
 * to be added before rows, because a new row is sized from the columns present.
 */
#include "tests/pcb/fake_cell_box.h"

#include <map>

#include "app/cell_box_seams.h"
#include "platform/user.h"

namespace cellboxtest {
namespace {

std::map<HWND, FakeGrid> gGrids;

WORD Column(WPARAM w) { return LOWORD(w); }
WORD Row(WPARAM w) { return HIWORD(w); }

// Row sits in the high word and column in the low word, so 0x00010002 means row 1, column 2. Out
// of range gives null, which callers must check.
std::string* Cell(FakeGrid& g, WPARAM at) {
  if (Row(at) >= g.rows.size() || Column(at) >= g.rows[Row(at)].cells.size()) return nullptr;
  return &g.rows[Row(at)].cells[Column(at)];
}

LRESULT CALLBACK FakeCellBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  FakeGrid& g = gGrids[window];
  // Until the initialise message arrives, the other messages from WM_USER to WM_USER + 99 return 0
  // and change nothing.
  if (message != kCellBoxInitialise && message >= WM_USER && message < WM_USER + 100 && !g.initialised) return 0;
  switch (message) {
    case kCellBoxInitialise: g.initialised = true; return 1;
    case kCellBoxAddColumn: {
      const auto* column = reinterpret_cast<const CellBoxColumn*>(lParam);
      g.titles.push_back(column->title);
      g.widths.push_back(column->width);
      g.columnTypes.push_back(column->flags);
      return 1;
    }
    case kCellBoxLayout: return 1;
    case kCellBoxAddRow: {
      FakeRow row;
      row.cells.resize(g.titles.size());
      row.types = g.columnTypes;
      g.rows.push_back(row);
      if (g.currentRow < 0) g.currentRow = 0;
      return static_cast<LRESULT>(g.rows.size() - 1);
    }
    case kCellBoxSetCellText:
      if (std::string* cell = Cell(g, wParam)) *cell = reinterpret_cast<const char*>(lParam);
      return 1;
    case kCellBoxGetCellText: {
      const std::string* cell = Cell(g, wParam);
      // The pointer refers to the grid's own string, so it holds only until that cell or its row
      // changes.
      return cell ? reinterpret_cast<LRESULT>(cell->c_str()) : 0;
    }
    case kCellBoxSetCellType:
      if (Row(wParam) < g.rows.size() && Column(wParam) < g.rows[Row(wParam)].types.size())
        g.rows[Row(wParam)].types[Column(wParam)] = static_cast<std::uint32_t>(lParam);
      return 1;
    case kCellBoxSetRowData:
      if (wParam < g.rows.size()) g.rows[wParam].value = static_cast<std::uint32_t>(lParam);
      return 1;
    case kCellBoxGetRowData: return wParam < g.rows.size() ? g.rows[wParam].value : 0;
    // Three rows of two columns give 0x00030002.
    case kCellBoxGetSize: return static_cast<LRESULT>((g.rows.size() << 16) | g.titles.size());
    case kCellBoxGetCurrentCell: return g.currentRow < 0 ? -1 : (g.currentRow << 16) | g.currentColumn;
    case kCellBoxSetCurrentCell:
      g.currentRow = Row(wParam);
      g.currentColumn = Column(wParam);
      return 1;
    case kCellBoxDeleteRow:
      if (wParam < g.rows.size()) g.rows.erase(g.rows.begin() + static_cast<std::ptrdiff_t>(wParam));
      // Deleting the last remaining row brings this to -1, the no-current-cell state.
      if (g.currentRow >= static_cast<int>(g.rows.size())) g.currentRow = static_cast<int>(g.rows.size()) - 1;
      return 1;
    case kCellBoxEndEdit: return 1;
    // The erase leaves g dangling, so nothing may use it afterwards.
    case WM_NCDESTROY: gGrids.erase(window); return DefWindowProcA(window, message, wParam, lParam);
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterFakeCellBox() {
  gGrids.clear();
  WNDCLASSA wc{};
  wc.lpfnWndProc = &FakeCellBoxProc;
  wc.lpszClassName = "CELLBOX";
  return RegisterClassA(&wc) != 0;
}

void UnregisterFakeCellBox() {
  UnregisterClassA("CELLBOX", nullptr);
  gGrids.clear();
}

FakeGrid& GridOf(HWND grid) { return gGrids[grid]; }

// A row or column out of range throws here, through at(), instead of being ignored as in the
// set-text message.
void EditCell(HWND grid, int column, int row, const char* text) {
  FakeGrid& g = GridOf(grid);
  g.rows.at(static_cast<std::size_t>(row)).cells.at(static_cast<std::size_t>(column)) = text;
}

}  // namespace cellboxtest
