/*
 * Shows the grids of one editor window in a virtual list and lets the user sort them or make one
 * current. GridControlProc passes its messages to ListPaneProc, which works through the callbacks
 * in kGridPaneCalls. Rebuild picks the window and makes a fresh list view; the list stores no rows
 * but asks for text through OnNotify and for drawing through OnDrawItem. Both find their entry
 * with RowEntry, which goes from row to the indexes vector to the window's GridSet. Sorting
 * therefore reorders indexes and leaves the set alone.
 */
#include "ui/grid_control.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "app/pane_clients.h"
#include "draw/ui_colours.h"
#include "edit/status_seams.h"
#include "edit/window_data.h"
#include "objects/view_seams.h"
#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "platform/user_constants.h"
#include "ui/list_pane_proc.h"
#include "ui/pane_fit.h"
#include "ui/sort_arrows.h"

namespace {

constexpr UINT kGridControlStyle = CS_VREDRAW | CS_HREDRAW | CS_BYTEALIGNCLIENT;

// A clicked column's number goes straight into sortColumn, which starts as GridColumn_Position, so
// the heads must stand in the order of the GridColumn values.
constexpr GridColumnHead kColumnHeads[kGridColumnCount] = {{"X", 45},    {"Y", 45},   {"Unit", 35},
                                                      {"Type", 35}, {"Key", 35}, {"Position", 45}};
constexpr int kEveryCell[kGridColumnCount] = {GridColumn_X,    GridColumn_Y,   GridColumn_Unit,
                                              GridColumn_Type, GridColumn_Key, GridColumn_Position};

// The sort arrows; smaller ones go with visual styles.
struct ArrowSize {
  int width, height;
};
constexpr ArrowSize kThemedArrows{9, 5};
constexpr ArrowSize kClassicArrows{8, 7};

// One per control. The state owns arrows and bold; normal is a stock font and window belongs to
// the editor, so neither is freed here. Column order and sorting live here rather than in the list
// view, because Rebuild destroys that and the next one must look the same. With indexes {2, 0, 1},
// row 0 shows entry 2 of the set.
struct GridControlState {
  int columnOrder[kGridColumnCount] = {0, 1, 2, 3, 4, 5};
  int sortColumn = GridColumn_Position;
  int descending = 0;
  int rowHeight = 0;
  HIMAGELIST arrows = nullptr;
  HFONT normal = nullptr;
  HFONT bold = nullptr;
  HWND list = nullptr;
  CurrentWindowData* window = nullptr;
  std::vector<std::uint32_t> indexes;
};

GridControlState* StateOf(HWND control) {
  return reinterpret_cast<GridControlState*>(GetWindowLongPtr(control, GWLP_USERDATA));
}

const GridSet* SetOf(const GridControlState& st) {
  return st.window ? static_cast<const GridSet*>(st.window->Grids) : nullptr;
}

// Entry `row` of the list in its sorted order, or null past the set's end.
const GridEntry* RowEntry(const GridControlState& st, int row, std::uint32_t* place) {
  // The indexes date from the last Rebuild while the set is read afresh, so the index is checked
  // against the present count as well. On null, place is left untouched and the callers neither
  // fill nor draw the row.
  const GridSet* set = SetOf(st);
  if (!set || row < 0 || static_cast<std::size_t>(row) >= st.indexes.size()) return nullptr;
  const std::uint32_t index = st.indexes[static_cast<std::size_t>(row)];
  if (index >= set->count) return nullptr;
  *place = index;
  return GridSetEntry(set, index);
}

// ---- The sort arrows and the header ---------------------------------------------------

HIMAGELIST MakeSortArrows() {
  const ArrowSize size = ThemeActive ? kThemedArrows : kClassicArrows;
  return MakeSortArrowImages(size.width, size.height);
}

void ShowSortArrow(const GridControlState& st) {
  ShowHeaderSortArrow(st.list, kGridColumnCount, st.sortColumn, st.descending);
}

void SortRows(GridControlState& st) {
  // The list holds no row data, so reordering the indexes and invalidating is enough to show the
  // new order.
  SortGridIndexes(SetOf(st), st.indexes, st.sortColumn, st.descending);
  ShowSortArrow(st);
  InvalidateRect(st.list, nullptr, TRUE);
}

// ---- Building the list ------------------------------------------------------------------

// The editors with grids: PCB, shape, PCB symbol, pad stack, schematic
// symbol and schematic windows (one bit each).
constexpr std::uint32_t kGridEditorKinds =
    kEditorPcb | kEditorShape | kEditorPcbSymbol | kEditorPadStack | kEditorSchematicSymbol | kEditorSchematic;

bool ShowsGrids(const CurrentWindowData* window) {
  // Exactly one kind bit must be set: 0 fails has_single_bit, and so does a mix such as kEditorPcb
  // | kEditorShape.
  return window && std::has_single_bit(window->editorKind) && (window->editorKind & kGridEditorKinds) != 0;
}

void PlaceList(HWND control, const GridControlState& st) {
  if (!st.list) return;
  RECT client{};
  GetClientRect(control, &client);
  // Leaves a 1 pixel edge: a client of 200 by 100 gives a list of 198 by 98 at (1, 1). The lower
  // bound of 0 covers a client under 2 pixels wide or high.
  MoveWindow(st.list, 1, 1, std::max(0, static_cast<int>(client.right) - 2), std::max(0, static_cast<int>(client.bottom) - 2),
             TRUE);
}

HWND CreateGridList(HWND control, const GridControlState& st) {
  // LVS_OWNERDATA makes the list ask for its text by LVN_GETDISPINFO, and LVS_OWNERDRAWFIXED has
  // the control draw the rows. The size of 0 is temporary; Rebuild calls PlaceList afterwards.
  HWND list = CreateWindowEx(0, WC_LISTVIEW, "",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_OWNERDRAWFIXED |
                                 LVS_SHOWSELALWAYS,
                             0, 0, 0, 0, control, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kGridControlListId)),
                             nullptr, nullptr);
  if (!list) return nullptr;
  SendMessage(list, WM_SETFONT, reinterpret_cast<WPARAM>(st.normal), FALSE);
  SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
  HWND header = reinterpret_cast<HWND>(SendMessage(list, LVM_GETHEADER, 0, 0));
  // The image list stays the state's property, as a header control does not destroy it, and so it
  // serves one list after another.
  SendMessage(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(st.arrows));
  AddGridColumns(list, kColumnHeads, kGridColumnCount);
  // The order can be set only once the columns exist, and it must name all kGridColumnCount of
  // them.
  SendMessage(list, LVM_SETCOLUMNORDERARRAY, kGridColumnCount, reinterpret_cast<LPARAM>(st.columnOrder));
  return list;
}

// The client size that shows the list's columns whole and its grids (the
// list sits 1 pixel in on every side). Without a document, or a grid, a list
// made for the purpose is measured.
SIZE GridControlFitSize(HWND control, const GridControlState& st) {
  const int rows = static_cast<int>(st.indexes.size());
  const SIZE fit = ListViewFitSize(st.list, st.list && rows ? nullptr : CreateGridList(control, st), rows);
  // Adds back the edge that PlaceList takes off: a list of 250 by 120 asks for a client of 252 by
  // 122.
  return SIZE{fit.cx + 2, fit.cy + 2};
}

void Rebuild(HWND control, GridControlState& st, CurrentWindowData* window) {
  // Drawing is held back until the new list is filled, sorted and placed, so the steps between do
  // not show.
  SendMessage(control, WM_SETREDRAW, FALSE, 0);
  if (st.list) DestroyWindow(st.list);
  st.list = nullptr;
  st.indexes.clear();
  // Must be set before SortRows, which finds the set through st.window. For a window without grids
  // it stays null, and the control is left with no list.
  st.window = ShowsGrids(window) ? window : nullptr;
  if (st.window) {
    // A window that has no set yet gets the default one to show.
    const GridSet* set = WindowGridSet(*st.window);
    st.list = CreateGridList(control, st);
    const std::uint32_t count = set ? set->count : 0;
    // Starts as the set's own order, so three grids give 0, 1, 2; SortRows then arranges it by the
    // remembered column.
    for (std::uint32_t i = 0; i < count; ++i) st.indexes.push_back(i);
    if (st.list) {
      SendMessage(st.list, LVM_SETITEMCOUNT, count, 0);
      SortRows(st);
      PlaceList(control, st);
    }
  }
  SendMessage(control, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(control, nullptr, TRUE);
}

// ---- What the list tells ----------------------------------------------------------------

bool MakeRowCurrent(GridControlState& st, int row) {
  std::uint32_t place = 0;
  const GridEntry* entry = RowEntry(st, row, &place);
  if (!entry) return false;
  auto* set = static_cast<GridSet*>(st.window->Grids);
  // The current grid is a copy of the entry, not a reference to it. memmove stays correct even if
  // the two overlap.
  std::memmove(&set->current, entry, sizeof(GridEntry));
  // The list, the view and the Info pane are each told to show the new grid. The Info pane gets
  // the window in wParam, with lParam 0.
  InvalidateRect(st.list, nullptr, TRUE);
  RedrawView(st.window->Window);
  Docking_SendToPaneClient(Pane_Info, kPaneRefreshMessage, reinterpret_cast<WPARAM>(st.window), 0);
  return true;
}

void OnListKey(HWND control, GridControlState& st, WORD key) {
  if (key == VK_ESCAPE) {
    SendMessage(GetParent(control), kGridControlEscape, VK_ESCAPE, 0);
  } else if (key == 'A' && (GetKeyState(VK_CONTROL) & 0x8000)) {
    LVITEM all{};
    all.stateMask = LVIS_SELECTED;
    all.state = LVIS_SELECTED;
    // Item -1 applies the state to all rows at once, and the mask limits the change to the
    // selection.
    SendMessage(st.list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&all));
  }
}

LRESULT OnNotify(HWND control, GridControlState& st, const NMHDR& note) {
  // Drops notes from a list that is not in st.list: one still being created by Rebuild, or one
  // made for measuring by GridControlFitSize.
  if (note.hwndFrom != st.list) return 0;
  switch (note.code) {
    case LVN_ODCACHEHINT:
      // The user may have dragged the columns about since the last rows.
      SendMessage(st.list, LVM_GETCOLUMNORDERARRAY, kGridColumnCount, reinterpret_cast<LPARAM>(st.columnOrder));
      return 0;
    case LVN_GETDISPINFO: {
      // The list reads the answer from the structure it sent, so the const is cast away to write
      // into it.
      auto& info = const_cast<NMLVDISPINFO&>(reinterpret_cast<const NMLVDISPINFO&>(note));
      std::uint32_t place = 0;
      if (const GridEntry* entry = RowEntry(st, info.item.iItem, &place))
        FillGridCellInfo(info, *entry, place, info.item.iSubItem);
      return 0;
    }
    case LVN_COLUMNCLICK: {
      const int column = reinterpret_cast<const NMLISTVIEW&>(note).iSubItem;
      if (column < 0 || column >= kGridColumnCount) return 0;
      // A second click on the sorted column turns the direction round; another column starts
      // ascending. From Position ascending, a click on Position gives 1 and then a click on X
      // gives 0. This must come before sortColumn is overwritten.
      st.descending = column == st.sortColumn ? !st.descending : 0;
      st.sortColumn = column;
      SortRows(st);
      return 0;
    }
    case NM_DBLCLK:
      // The grid is chosen for the view: the keys and the mouse go back to
      // it as Escape gives them back, so that the cross-hair and a ghost in
      // hand follow the mouse at once.
      if (MakeRowCurrent(st, reinterpret_cast<const NMITEMACTIVATE&>(note).iItem))
        SendMessage(GetParent(control), kGridControlEscape, VK_ESCAPE, 0);
      return 0;
    case LVN_KEYDOWN:
      OnListKey(control, st, reinterpret_cast<const NMLVKEYDOWN&>(note).wVKey);
      return 0;
    default:
      return 0;
  }
}

void OnDrawItem(const GridControlState& st, const DRAWITEMSTRUCT& item) {
  if (item.hwndItem != st.list) return;
  std::uint32_t place = 0;
  const GridEntry* entry = RowEntry(st, static_cast<int>(item.itemID), &place);
  if (!entry) return;
  const GridRowLook look{st.normal, st.bold, st.sortColumn, kEveryCell, kGridColumnCount};
  DrawGridRow(item, look, *entry, place, IsCurrentGrid(SetOf(st), *entry));
}

GridControlState* CreateState(HWND control) {
  auto* st = new GridControlState();
  st->normal = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  st->bold = CreateBoldFont(st->normal);
  st->arrows = MakeSortArrows();
  HDC dc = GetDC(control);
  // The font must be selected before measuring and the old one put back before the DC is released.
  HFONT old = SelectObject(dc, st->normal);
  SIZE x{};
  GetTextExtentPoint32(dc, "X", 1, &x);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  st->rowHeight = x.cy;
  return st;
}

void DestroyState(HWND control) {
  GridControlState* st = StateOf(control);
  if (!st) return;
  // Cleared before the delete, so that StateOf gives null rather than a freed state to later
  // messages.
  SetWindowLongPtr(control, GWLP_USERDATA, 0);
  if (st->arrows) ImageList_Destroy(st->arrows);
  if (st->bold) DeleteObject(st->bold);
  delete st;
}

// Filled by position, so the entries must keep the member order of ListPaneCalls. The two lambdas
// adapt signatures: one drops to a const state for OnDrawItem, the other ignores the state because
// DestroyState looks it up and clears it itself.
const ListPaneCalls<GridControlState> kGridPaneCalls{
    kGridControlRebuild,
    kGridControlRepaint,
    kGridControlEscape,
    &CreateState,
    &Rebuild,
    &OnNotify,
    [](GridControlState& st, const DRAWITEMSTRUCT& item) { OnDrawItem(st, item); },
    &PlaceList,
    &GridControlFitSize,
    false,
    [](HWND control, GridControlState*) { DestroyState(control); },
};

LRESULT CALLBACK GridControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  return ListPaneProc(kGridPaneCalls, control, message, wParam, lParam);
}

}  // namespace

ATOM RegisterGridControl(HINSTANCE instance) {
  // Registers the list view class, which CreateGridList needs by the time the first list is made.
  InitCommonControls();  // the list view the control makes
  WNDCLASS wc{};
  wc.style = kGridControlStyle;
  wc.lpfnWndProc = &GridControlProc;
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;
  wc.lpszClassName = kGridControlClass;
  return RegisterClass(&wc);
}
