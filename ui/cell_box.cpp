// The CELLBOX window: its state, columns, rows and the messages 1025-1050
// by which dialogs drive it. Painting, editors and the row list's keys and
// clicks are in the neighbouring cell_box_*.cpp files.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/core_utilities.h"
#include "geometry/natural_order.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/scroll.h"
#include "platform/user_constants.h"
#include "ui/cell_box_state.h"

namespace {

// Leaves the list empty rather than dangling, so it can be filled again or freed a second time.
void FreeOptions(CellBoxOptions& options) {
  for (std::uint32_t i = 0; i < options.count; ++i) std::free(options.items[i]);
  std::free(options.items);
  options = CellBoxOptions{0, nullptr};
}

// Appends a copy; unless the order is kept, the options are sorted again
// in natural order (R2 before R10).
void AddOption(CellBoxOptions& options, const char* text, bool keepOrder) {
  // With a null list realloc acts as malloc, so the first option needs no special case. If it
  // fails, the old list is still valid and stays as it was.
  auto** grown = static_cast<char**>(std::realloc(options.items, (options.count + 1) * sizeof(char*)));
  if (!grown) return;
  options.items = grown;
  options.items[options.count++] = DuplicateText(text);
  if (!keepOrder)
    std::stable_sort(options.items, options.items + options.count, [](const char* a, const char* b) {
      return pl3::NaturalOrderLess(std::string_view(a), std::string_view(b));
    });
}

// Releases what the cell owns, not the cell itself, which is part of its row's array.
void FreeCell(CellBoxCell& cell) {
  std::free(cell.text);
  cell.text = nullptr;
  FreeOptions(cell.options);
}

// calloc leaves the row's value at 0 and each cell's options empty. At least one cell is allocated
// even in a grid without columns. Every cell starts with its own heap copy of "", so FreeCell can
// free it and readers find a string.
CellBoxRow* NewRow(const CellBoxState& st) {
  auto* row = static_cast<CellBoxRow*>(std::calloc(1, sizeof(CellBoxRow)));
  row->cells = static_cast<CellBoxCell*>(std::calloc(static_cast<std::size_t>(std::max(1, st.columnCount)),
                                                     sizeof(CellBoxCell)));
  for (int c = 0; c < st.columnCount; ++c) {
    // The type comes from the column's flags, not from its cellType; AddColumn and message 1042
    // follow the same rule.
    row->cells[c].type = st.columns[c].flags;
    row->cells[c].text = DuplicateText("");
  }
  return row;
}

// The count must be the number of cells the row holds. GrowColumns keeps all rows at
// st.columnCount, which is why callers pass that.
void FreeRow(CellBoxRow* row, int columns) {
  if (!row) return;
  for (int c = 0; c < columns; ++c) FreeCell(row->cells[c]);
  std::free(row->cells);
  std::free(row);
}

// Inserts a blank row at the index (-1 or past the end appends); its index.
int InsertBlankRow(CellBoxState& st, int at) {
  CellBoxRow* row = NewRow(st);
  const int count = CellBoxListCount(st);
  const int index = (at < 0 || at > count) ? count : at;
  // The list is owner-drawn without LBS_HASSTRINGS, so it stores this pointer as the item's data
  // instead of copying a string. CellBoxRowAt reads it back from there.
  const auto placed = static_cast<int>(SendMessageA(st.rowList, LB_INSERTSTRING, static_cast<WPARAM>(index),
                                                    reinterpret_cast<LPARAM>(row)));
  // LB_ERR and LB_ERRSPACE are both negative. The list did not take the row, so no delete
  // notification will free it and it must be freed here.
  if (placed < 0) {
    FreeRow(row, st.columnCount);
    return -1;
  }
  st.rowCount++;
  return placed;
}

bool MultipleRows(const CellBoxState& st) { return (st.style & kCellBoxMultipleRows) != 0; }

void SelectRow(CellBoxState& st, int row) {
  if (MultipleRows(st)) {
    // An index of -1 applies to all rows, so this clears the old selection before one row is
    // chosen. The caret moves too, because with multiple selection the current row is read from
    // the caret.
    SendMessageA(st.rowList, LB_SETSEL, FALSE, -1);
    SendMessageA(st.rowList, LB_SETSEL, TRUE, row);
    SendMessageA(st.rowList, LB_SETCARETINDEX, static_cast<WPARAM>(row), 0);
  } else {
    SendMessageA(st.rowList, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  }
  // A row beyond the end leaves the grid without a current row.
  st.currentRow = row < CellBoxListCount(st) ? row : -1;
}

// Grows the column array (and every row's cells) to hold `count` columns:
// a dialog may add its columns to a grid made without a column count.
bool GrowColumns(CellBoxState& st, int count) {
  // Columns are only ever added, never removed.
  if (count <= st.columnCount) return true;
  auto* columns = static_cast<CellBoxColumnRecord*>(
      std::realloc(st.columns, static_cast<std::size_t>(count) * sizeof(CellBoxColumnRecord)));
  if (!columns) return false;
  // Stored at once because realloc may have moved the array and freed the old one, even if growing
  // a row fails further on.
  st.columns = columns;
  // The header index of -1 marks a column that has no header item yet; AddColumn and OrderHeader
  // test for it.
  for (int c = st.columnCount; c < count; ++c) st.columns[c] = CellBoxColumnRecord{0, 0, 0, nullptr, {0, nullptr}, -1};
  const int rows = CellBoxListCount(st);
  for (int r = 0; r < rows; ++r) {
    CellBoxRow* row = CellBoxRowAt(st, r);
    auto* cells = static_cast<CellBoxCell*>(std::realloc(row->cells, static_cast<std::size_t>(count) * sizeof(CellBoxCell)));
    if (!cells) return false;
    row->cells = cells;
    // The added cells get "" just as in NewRow. Their type stays 0 until AddColumn sets it from
    // the column's flags.
    for (int c = st.columnCount; c < count; ++c) {
      cells[c] = CellBoxCell{};
      cells[c].text = DuplicateText("");
    }
  }
  // Raised last: if a row fails to grow, the old count still fits every array.
  st.columnCount = count;
  return true;
}

// The header items follow the column order; columns not added yet are skipped.
void OrderHeader(const CellBoxState& st) {
  // Header items are numbered in the order they were added, columns by their index. If column 2 is
  // added first and column 0 next, they own items 0 and 1, and the order sent is 1, 0. The message
  // needs one entry for each item, so nothing is sent when the counts differ.
  std::vector<int> order;
  for (int c = 0; c < st.columnCount; ++c)
    if (st.columns[c].headerIndex >= 0) order.push_back(st.columns[c].headerIndex);
  const auto items = static_cast<int>(SendMessageA(st.header, HDM_GETITEMCOUNT, 0, 0));
  if (static_cast<int>(order.size()) != items) return;
  SendMessageA(st.header, HDM_SETORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()));
}

// Adds the column, or replaces its title, flags and width if it is already there. The grid grows
// to the index, so columns may arrive in any order.
LRESULT AddColumn(CellBoxState& st, const CellBoxColumn* in) {
  if (!in || in->index < 0 || in->index > 0x7FFF || !GrowColumns(st, in->index + 1)) return 0;
  // Taken only after GrowColumns, which may move the array.
  CellBoxColumnRecord& column = st.columns[in->index];
  std::free(column.title);
  column.title = DuplicateText(in->title);
  column.cellType = in->cellType;
  column.flags = in->flags;
  column.width = in->width;
  HDITEM item{};
  item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
  item.pszText = column.title;
  item.cxy = in->width;
  item.fmt = HDF_LEFT | HDF_STRING;
  if (column.headerIndex >= 0) {
    SendMessageA(st.header, HDM_SETITEM, static_cast<WPARAM>(column.headerIndex), reinterpret_cast<LPARAM>(&item));
  } else {
    // New items go in at the end, so the header indexes already stored in other columns stay
    // right; OrderHeader then puts them in their visible places.
    column.headerIndex = static_cast<int>(SendMessageA(st.header, HDM_INSERTITEM, static_cast<WPARAM>(st.nextHeaderInsert),
                                                       reinterpret_cast<LPARAM>(&item)));
    if (column.headerIndex >= 0) st.nextHeaderInsert++;
  }
  // Rows made before the column was known take its flags as their type.
  for (int r = 0, rows = CellBoxListCount(st); r < rows; ++r) CellBoxRowAt(st, r)->cells[in->index].type = column.flags;
  OrderHeader(st);
  return 1;
}

// Shifts the header left by the list's horizontal scroll so that titles stay above their cells.
// Its size is read from the window and kept.
void MoveHeaderTo(const CellBoxState& st, int scroll) {
  RECT header;
  GetWindowRect(st.header, &header);
  SetWindowPos(st.header, nullptr, -scroll, 0, header.right - header.left, header.bottom - header.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void Layout(HWND grid, CellBoxState& st) {
  // The calls below send messages that can lead back here, for example through WM_SIZE or a header
  // notification; the flag stops such a nested call.
  if (st.inLayout) return;
  st.inLayout = 1;
  const int total = CellBoxTotalWidth(st);
  SendMessageA(st.rowList, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(total), 0);
  RECT client, header;
  GetClientRect(grid, &client);
  GetWindowRect(st.header, &header);
  // The extra width keeps the header across the whole client when it is moved left. With a client
  // of 300 and columns of 500 it is 800 wide, so at a scroll of 200 it still reaches 600.
  SetWindowPos(st.header, nullptr, 0, 0, client.right + total, header.bottom - header.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  MoveHeaderTo(st, GetScrollPos(st.rowList, SB_HORZ));
  st.inLayout = 0;
}

// Does nothing on a grid without state, so Initialise may call it for a new window, and WM_DESTROY
// after a failed start. The editor goes first, while the list and the rows it works on still
// exist.
void FreeState(HWND grid) {
  CellBoxState* st = CellBoxStateOf(grid);
  if (!st) return;
  if (st->editor) DestroyWindow(st->editor);
  st->editor = nullptr;
  // The row list's delete notifications free the rows.
  if (st->rowList) DestroyWindow(st->rowList);
  if (st->header) DestroyWindow(st->header);
  // Only now may the columns go: freeing the rows above needed the state and its column count,
  // which the grid reaches through its user data.
  for (int c = 0; c < st->columnCount; ++c) {
    std::free(st->columns[c].title);
    FreeOptions(st->columns[c].options);
  }
  std::free(st->columns);
  // Cleared before the free, so a later message finds no state instead of a released one.
  SetWindowLongPtrA(grid, GWLP_USERDATA, 0);
  std::free(st);
}

// The size carries the columns in its low word and the rows in its high word: 0x000A0003 is 3
// columns and 10 rows. Initialising again discards the old state and starts afresh.
LRESULT Initialise(HWND grid, WPARAM size, LPARAM style) {
  FreeState(grid);
  auto* st = static_cast<CellBoxState*>(std::calloc(1, sizeof(CellBoxState)));
  st->currentRow = -1;
  st->editColumn = st->editRow = -1;
  st->style = static_cast<std::uint32_t>(style);
  st->font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  st->background = GetSysColorBrush(COLOR_APPWORKSPACE);
  st->ibeam = LoadCursorA(nullptr, IDC_IBEAM);
  st->arrow = LoadCursorA(nullptr, IDC_ARROW);
  // Attached before the child windows are made, because they send messages to this grid while
  // being created and the failure path below finds the state through it.
  SetWindowLongPtrA(grid, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(st));
  // No row list exists yet, so CellBoxListCount gives 0 and only the column array is allocated.
  GrowColumns(*st, LOWORD(size));
  auto* instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(grid, GWLP_HINSTANCE));
  st->header = CreateWindowExA(0, WC_HEADER, "", WS_CHILD | HDS_HORZ | HDS_BUTTONS | HDS_FULLDRAG, 0, 0, 0, 0, grid,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCellBoxHeaderId)), instance, nullptr);
  // The font comes before the layout request because the header's height depends on it.
  SendMessageA(st->header, WM_SETFONT, reinterpret_cast<WPARAM>(st->font), 0);
  RECT rest;
  GetClientRect(grid, &rest);
  WINDOWPOS place{};
  HDLAYOUT layout{&rest, &place};
  // The header fills in its own place and cuts its height off rest, which then becomes the row
  // list's area. It was created hidden and is shown once it is placed.
  SendMessageA(st->header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
  SetWindowPos(st->header, place.hwndInsertAfter, place.x, place.y, place.cx, place.cy, place.flags | SWP_SHOWWINDOW);
  // LBS_NOTIFY is what makes the list report LBN_SELCHANGE, on which OnCommand keeps the current
  // row up to date.
  DWORD listStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT |
                    LBS_NOTIFY;
  if (st->style & kCellBoxMultipleRows) listStyle |= LBS_EXTENDEDSEL;
  st->rowList = CreateWindowExA(0, WC_LISTBOX, "", listStyle, rest.left, rest.top, rest.right - rest.left,
                                rest.bottom - rest.top, grid,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCellBoxRowListId)), instance, nullptr);
  if (!st->header || !st->rowList) {
    FreeState(grid);
    return 0;
  }
  SendMessageA(st->rowList, WM_SETFONT, reinterpret_cast<WPARAM>(st->font), 0);
  // The list's own procedure is kept in the state before CellBoxRowListProc takes its place.
  st->rowListProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(st->rowList, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CellBoxRowListProc)));
  for (int r = 0; r < HIWORD(size); ++r) InsertBlankRow(*st, -1);
  if (st->rowCount > 0) SelectRow(*st, 0);
  return 1;
}

void ResetRows(CellBoxState& st, int count) {
  // An open editor belongs to a row that is about to vanish, so it is finished first.
  if (st.editor) CellBoxFinishEdit(GetParent(st.rowList), false);
  // The list redraws once, not once per row.
  SendMessageA(st.rowList, WM_SETREDRAW, FALSE, 0);
  // The list sends a delete notification for each row, which frees it, but that path does not
  // touch rowCount; hence the reset by hand.
  SendMessageA(st.rowList, LB_RESETCONTENT, 0, 0);
  st.rowCount = 0;
  st.currentRow = -1;
  for (int r = 0; r < count; ++r) InsertBlankRow(st, -1);
  SendMessageA(st.rowList, WM_SETREDRAW, TRUE, 0);
  // Turning redraw on does not paint by itself. RDW_FRAME includes the scroll bars, whose range
  // may have changed.
  RedrawWindow(st.rowList, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

bool ValidCell(const CellBoxState& st, WPARAM at) {
  return CellBoxCellAt(st, LOWORD(at), HIWORD(at)) != nullptr;
}

void Repaint(const CellBoxState& st) { InvalidateRect(st.rowList, nullptr, FALSE); }

void DeleteRow(CellBoxState& st, int row) {
  if (!CellBoxRowAt(st, row)) return;
  if (st.editor && st.editRow == row) CellBoxFinishEdit(GetParent(st.rowList), false);
  // The delete notification frees the row during this call. The count drops only if the list
  // really removed it.
  if (SendMessageA(st.rowList, LB_DELETESTRING, static_cast<WPARAM>(row), 0) >= 0) st.rowCount--;
  // Rows below the deleted one move up by one, so an editor on row 5 belongs to row 4 once row 2
  // is gone. With no editor the value is -1 and stays.
  if (st.editRow > row) st.editRow--;
  // The list decides what is selected after a deletion. The caret can read 0 in an empty list, so
  // the index is checked against the count before it is used.
  const auto selected = static_cast<int>(SendMessageA(st.rowList, MultipleRows(st) ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0));
  st.currentRow = selected >= 0 && selected < CellBoxListCount(st) ? selected : -1;
}

// The header's own notifications: a click, and a width dragged.
LRESULT HeaderNotify(HWND grid, CellBoxState& st, const NMHEADER& note) {
  if (note.hdr.code == HDN_ITEMCLICK) {
    NMCELLBOXCOLUMN click{{}, note.iItem};
    CellBoxNotify(grid, kColumnClick, &click.hdr);
    return 0;
  }
  // The width is valid only if the mask says so. Only a real difference causes a repaint and a new
  // layout: AddColumn stores the width before it updates the header, so the notification it
  // provokes finds nothing to do.
  if (note.hdr.code == HDN_ITEMCHANGED && note.pitem && (note.pitem->mask & HDI_WIDTH)) {
    bool changed = false;
    for (int c = 0; c < st.columnCount; ++c)
      if (st.columns[c].headerIndex == note.iItem && st.columns[c].width != note.pitem->cxy) {
        st.columns[c].width = note.pitem->cxy;
        changed = true;
      }
    if (changed) {
      Repaint(st);
      Layout(grid, st);
    }
  }
  return 0;
}

LRESULT OnCommand(HWND grid, CellBoxState& st, WPARAM wParam) {
  if (LOWORD(wParam) != kCellBoxRowListId || HIWORD(wParam) != LBN_SELCHANGE) return 0;
  // Finishing the edit can reach the owner, which may destroy or initialise the grid again. The
  // state is therefore fetched anew and st is not used after this.
  if (st.editor) CellBoxFinishEdit(grid, true);
  CellBoxState* now = CellBoxStateOf(grid);
  if (!now) return 0;
  const auto selected =
      static_cast<int>(SendMessageA(now->rowList, MultipleRows(*now) ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0));
  now->currentRow = selected >= 0 && selected < CellBoxListCount(*now) ? selected : -1;
  return 0;
}

void OnScrolled(CellBoxState& st, WPARAM wParam) {
  const WORD code = LOWORD(wParam);
  // Only these two codes carry a position, in the high word; it is read as a signed 16-bit value.
  // Other codes leave the header where it is.
  if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) MoveHeaderTo(st, static_cast<short>(HIWORD(wParam)));
}

int SelectedRows(const CellBoxState& st, WPARAM capacity, LPARAM out) {
  // A single-selection list has at most one row to report. The result is 0 if there is no current
  // row, no room or no buffer; otherwise one int is written and 1 returned.
  if (!MultipleRows(st)) return st.currentRow >= 0 && capacity > 0 && out ? (*reinterpret_cast<int*>(out) = st.currentRow, 1) : 0;
  return static_cast<int>(SendMessageA(st.rowList, LB_GETSELITEMS, capacity, out));
}

// Messages 1026-1050 on a grid that has its state.
LRESULT OnGridMessage(HWND grid, CellBoxState& st, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages about a cell pack the column in the low word and the row in the high word. Messages
  // about a whole row or column use wParam as a plain index and ignore these two.
  const int column = LOWORD(wParam);
  const int row = HIWORD(wParam);
  switch (message) {
    case 1026: return AddColumn(st, reinterpret_cast<const CellBoxColumn*>(lParam));
    case 1027:
      if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= st.columnCount || !lParam) return 0;
      AddOption(st.columns[wParam].options, reinterpret_cast<const char*>(lParam),
                (st.columns[wParam].flags & kCellChoiceInOrder) != 0);
      return 1;
    case 1028: {
      CellBoxCell* cell = CellBoxCellAt(st, column, row);
      if (!cell) return 0;
      CellBoxStoreText(*cell, reinterpret_cast<const char*>(lParam));
      CellBoxRepaintRow(st, row);
      return 1;
    }
    case 1029: {
      CellBoxCell* cell = CellBoxCellAt(st, column, row);
      // The cell's own text, not a copy: storing new text or deleting the row frees it, so a
      // caller that needs it longer must copy it.
      return cell ? reinterpret_cast<LRESULT>(cell->text) : 0;
    }
    case 1030: return InsertBlankRow(st, static_cast<int>(wParam));
    // Row in the high word, column in the low: row 2, column 3 gives 0x20003. Without a current
    // row it is -1.
    case 1031: return st.currentRow < 0 ? -1 : static_cast<LRESULT>((st.currentRow << 16) | st.currentColumn);
    case 1032: DeleteRow(st, static_cast<int>(wParam)); return 0;
    case 1033:
      if (!ValidCell(st, wParam)) return 0;
      SelectRow(st, row);
      st.currentColumn = column;
      Repaint(st);
      return 1;
    case 1034: {
      CellBoxRow* r = CellBoxRowAt(st, static_cast<int>(wParam));
      // A number the owner attaches to the row; the messages here only store it and hand it back.
      if (r) r->value = static_cast<std::uint32_t>(lParam);
      return r ? 1 : 0;
    }
    case 1035: {
      CellBoxRow* r = CellBoxRowAt(st, static_cast<int>(wParam));
      return r ? r->value : 0;
    }
    // Packed as Initialise takes it, rows high and columns low.
    case 1036: return static_cast<LRESULT>((static_cast<std::uint32_t>(st.rowCount) << 16) | static_cast<std::uint32_t>(st.columnCount));
    case 1037: return InsertBlankRow(st, -1);
    case 1038:
      if (static_cast<int>(wParam) >= 0 && static_cast<int>(wParam) < st.columnCount) FreeOptions(st.columns[wParam].options);
      return 0;
    case 1039: {
      // Both input and output: the caller sets the column and reads the width from the same
      // record.
      auto* width = reinterpret_cast<CellBoxColumnWidth*>(lParam);
      if (!width || width->column < 0 || width->column >= st.columnCount) return 0;
      width->width = st.columns[width->column].width;
      return 1;
    }
    case 1040:
      if (st.editor) CellBoxFinishEdit(grid, wParam != 0);
      return 0;
    case 1041: {
      CellBoxCell* cell = CellBoxCellAt(st, column, row);
      if (!cell) return 0;
      // Changes this cell alone; it lasts until message 1042 sets all cells back to their column's
      // flags or the column is added again.
      cell->type = static_cast<std::uint32_t>(lParam);
      CellBoxRepaintRow(st, row);
      return 1;
    }
    case 1042:
      for (int r = 0, rows = CellBoxListCount(st); r < rows; ++r)
        for (int c = 0; c < st.columnCount; ++c) CellBoxRowAt(st, r)->cells[c].type = st.columns[c].flags;
      Repaint(st);
      return 0;
    case 1043: ResetRows(st, static_cast<int>(wParam)); return 0;
    case 1044: OnScrolled(st, wParam); return 0;
    case 1045: Layout(grid, st); return 0;
    case 1046: return SendMessageA(st.rowList, LB_SETITEMHEIGHT, wParam, lParam);
    case 1047: return MultipleRows(st) ? SendMessageA(st.rowList, LB_GETSELCOUNT, 0, 0) : (st.currentRow >= 0 ? 1 : 0);
    case 1048: return SelectedRows(st, wParam, lParam);
    case 1049: {
      CellBoxCell* cell = CellBoxCellAt(st, column, row);
      // Without options of its own the cell offers those of its column again, see
      // CellBoxChoicesOf.
      if (cell) FreeOptions(cell->options);
      return 0;
    }
    case 1050: {
      CellBoxCell* cell = CellBoxCellAt(st, column, row);
      if (!cell || !lParam) return 0;
      // Whether the order is kept depends on the cell's own type, which message 1041 may have made
      // different from the column's flags.
      AddOption(cell->options, reinterpret_cast<const char*>(lParam), (cell->type & kCellChoiceInOrder) != 0);
      return 1;
    }
    default: return 0;
  }
}

LRESULT CALLBACK CellBoxProc(HWND grid, UINT message, WPARAM wParam, LPARAM lParam) {
  // Comes before the state is needed, since this message creates it. The other grid messages
  // return 0 on a grid that has none.
  if (message == kCellBoxInitialise) return Initialise(grid, wParam, lParam);
  CellBoxState* st = CellBoxStateOf(grid);
  if (message > kCellBoxInitialise && message <= kCellBoxAddCellOption)
    return st ? OnGridMessage(grid, *st, message, wParam, lParam) : 0;
  switch (message) {
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // Adds 4 to the height the list proposes. The message arrives while the list is being
      // created, before the state knows its handle, so the control is told by its id.
      if (measure && measure->CtlID == static_cast<UINT>(kCellBoxRowListId)) measure->itemHeight += 4;
      return TRUE;
    }
    case WM_DRAWITEM:
      if (st && lParam) CellBoxDrawRow(grid, *st, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_COMPAREITEM: return -1;  // rows keep the order they were put in
    case WM_DELETEITEM: {
      // The owner hears of the row first; then its cells go.
      SendMessageA(GetParent(grid), WM_DELETEITEM, static_cast<WPARAM>(GetDlgCtrlID(grid)), lParam);
      const auto* item = reinterpret_cast<const DELETEITEMSTRUCT*>(lParam);
      if (st && item) FreeRow(reinterpret_cast<CellBoxRow*>(item->itemData), st->columnCount);
      return TRUE;
    }
    case WM_COMMAND: return st ? OnCommand(grid, *st, wParam) : 0;
    case WM_SIZE:
      // A grid that fills a window follows its size: the rows take the
      // client below the header.
      if (st && st->rowList && st->header) {
        RECT header;
        GetWindowRect(st->header, &header);
        const int top = header.bottom - header.top;
        // The height stops at 0 when the window is lower than its header.
        MoveWindow(st->rowList, 0, top, LOWORD(lParam), HIWORD(lParam) > top ? HIWORD(lParam) - top : 0, TRUE);
        Layout(grid, *st);
      }
      return DefWindowProcA(grid, message, wParam, lParam);
    case WM_NOTIFY: {
      const auto* note = reinterpret_cast<const NMHEADER*>(lParam);
      if (st && note && note->hdr.hwndFrom == st->header) return HeaderNotify(grid, *st, *note);
      return 0;
    }
    case WM_SETFOCUS:
      // The grid takes no keys itself; focus goes to the open editor, or else to the row list.
      if (st) SetFocus(st->editor ? st->editor : st->rowList);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Nothing is drawn, but the pair marks the area as painted; without it Windows would keep
      // sending WM_PAINT.
      BeginPaint(grid, &ps);
      EndPaint(grid, &ps);
      return 0;
    }
    case WM_DESTROY: FreeState(grid); return 0;
    default: return DefWindowProcA(grid, message, wParam, lParam);
  }
}

}  // namespace

CellBoxState* CellBoxStateOf(HWND grid) {
  // Null before Initialise and after FreeState, so callers must test it.
  return grid ? reinterpret_cast<CellBoxState*>(GetWindowLongPtrA(grid, GWLP_USERDATA)) : nullptr;
}

CellBoxRow* CellBoxRowAt(const CellBoxState& st, int row) {
  if (row < 0 || !st.rowList) return nullptr;
  // The list answers LB_ERR for an index past its end, which becomes null here; the negative index
  // is caught above.
  const LRESULT data = SendMessageA(st.rowList, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<CellBoxRow*>(data);
}

CellBoxCell* CellBoxCellAt(const CellBoxState& st, int column, int row) {
  if (column < 0 || column >= st.columnCount) return nullptr;
  CellBoxRow* r = CellBoxRowAt(st, row);
  return r ? &r->cells[column] : nullptr;
}

const CellBoxOptions& CellBoxChoicesOf(const CellBoxState& st, int column, const CellBoxCell& cell) {
  // The cell's own options win as soon as it has one; the two lists are never merged. The
  // reference stays valid only until that list is changed.
  return cell.options.count > 0 ? cell.options : st.columns[column].options;
}

void CellBoxStoreText(CellBoxCell& cell, const char* text) {
  // The copy is made before the old text is freed, so text may point at the cell's own string,
  // such as the one message 1029 returns.
  char* copy = DuplicateText(text);
  std::free(cell.text);
  cell.text = copy;
}

// The record must be the first member of any larger structure, so the owner can read the rest
// through the same pointer. SendMessage returns only after the owner has answered, so a record on
// the stack will do and may carry a reply.
LRESULT CellBoxNotify(HWND grid, UINT code, NMHDR* record) {
  record->hwndFrom = grid;
  record->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(grid));
  record->code = code;
  return SendMessageA(GetParent(grid), WM_NOTIFY, record->idFrom, reinterpret_cast<LPARAM>(record));
}

bool CellBoxCanEdit(HWND grid, int column, int row) {
  // Starts out allowed, so an owner that ignores the question permits the edit; only setting allow
  // to 0 forbids it.
  NMCELLBOXALLOW ask{{}, column, row, 1};
  CellBoxNotify(grid, kCellCanEdit, &ask.hdr);
  return ask.allow != 0;
}

void CellBoxBeep() { MessageBeep(MB_ICONEXCLAMATION); }

int CellBoxTotalWidth(const CellBoxState& st) {
  int total = 0;
  // A negative width counts as nothing, so it cannot shorten the total.
  for (int c = 0; c < st.columnCount; ++c) total += std::max(0, st.columns[c].width);
  return total;
}

int CellBoxListCount(const CellBoxState& st) {
  // Gives 0 while there is no list, as during the first GrowColumns in Initialise.
  return st.rowList ? static_cast<int>(SendMessageA(st.rowList, LB_GETCOUNT, 0, 0)) : 0;
}

void CellBoxRepaintRow(const CellBoxState& st, int row) {
  // Only a row the list shows is redrawn: a grid being filled costs nothing per hidden row.
  const auto top = static_cast<int>(SendMessageA(st.rowList, LB_GETTOPINDEX, 0, 0));
  const auto height = static_cast<int>(SendMessageA(st.rowList, LB_GETITEMHEIGHT, 0, 0));
  RECT client;
  GetClientRect(st.rowList, &client);
  // The division rounds down, and the bound includes a row cut off at the bottom: with a client of
  // 110 and rows of 20, rows top to top + 5 pass, the last showing 10 pixels.
  if (row < top || height <= 0 || row > top + client.bottom / height) return;
  RECT rc;
  if (SendMessageA(st.rowList, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rc)) != LB_ERR)
    InvalidateRect(st.rowList, &rc, FALSE);
}

// Must run before a CELLBOX window is created, including one in a dialog template; 0 means the
// registration failed.
ATOM RegisterCellBoxClass(HINSTANCE instance) {
  WNDCLASSA wc{};
  wc.style = CS_BYTEALIGNCLIENT;
  wc.lpfnWndProc = &CellBoxProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "CELLBOX";
  return RegisterClassA(&wc);
}
