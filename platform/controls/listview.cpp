// The list view (SysListView32): report, list, small-icon and icon views
// over items kept here or, with LVS_OWNERDATA, kept by the parent and asked
// for one visible cell at a time (LVN_ODCACHEHINT, then LVN_GETDISPINFO), so
// the cost follows the rows shown and not the count. Report view carries a
// header (SysHeader32) that holds the columns' widths, texts and order.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/commctrl.h"
#include "platform/controls/common_control_draw.h"
#include "platform/controls/control_common.h"
#include "platform/scroll.h"
#include "platform/text_case.h"

namespace pl3::controls {

namespace {

constexpr int kListColumnWidth = 120;  // list and small-icon views
constexpr int kIconCellWidth = 76;
constexpr int kIconSize = 32;
// Pixels the pointer must travel on either axis before a press turns into a drag.
constexpr int kDragStart = 4;
constexpr int kTextBuffer = 260;  // what LVN_GETDISPINFO may write
constexpr int kMaxSubItems = 256;

// Indexes held as disjoint half-open ranges: an owner-data list with a
// million rows selected costs one entry.
struct IndexSet {
  // Each end is exclusive. Ranges are never empty, never overlap and never touch, because Add
  // merges those that would; the lookups depend on that.
  std::map<int, int> ranges;  // start -> end

  // Only the last range starting at or before i can hold it. With 2 to 5 and 8 to 9 stored, 4
  // steps back to the range at 2 and passes 4 < 5, while 5 reaches the same range and fails.
  bool Contains(int i) const {
    auto at = ranges.upper_bound(i);
    if (at == ranges.begin()) return false;
    --at;
    return i < at->second;
  }
  // Swallows every range that overlaps or touches the new one, widening a and b on the way, and
  // then stores a single entry. Adding 5 to 8 to the ranges 2 to 5 and 8 to 9 leaves just 2 to 9.
  // An empty or reversed range is ignored.
  void Add(int a, int b) {
    if (a >= b) return;
    auto at = ranges.upper_bound(a);
    if (at != ranges.begin() && std::prev(at)->second >= a) --at;
    while (at != ranges.end() && at->first <= b) {
      a = std::min(a, at->first);
      b = std::max(b, at->second);
      at = ranges.erase(at);
    }
    ranges[a] = b;
  }
  void Remove(int a, int b) {
    if (a >= b) return;
    auto at = ranges.upper_bound(a);
    if (at != ranges.begin()) --at;
    // Pieces that survive the cut are set aside and stored after the loop, so that the walk does
    // not meet them. Removing 3 to 5 from 0 to 10 keeps 0 to 3 and 5 to 10.
    std::vector<std::pair<int, int>> keep;
    while (at != ranges.end() && at->first < b) {
      if (at->second > a) {
        if (at->first < a) keep.emplace_back(at->first, a);
        if (at->second > b) keep.emplace_back(b, at->second);
        at = ranges.erase(at);
      } else {
        // Stepping back may have landed on a range that ends before a; it is left alone.
        ++at;
      }
    }
    for (auto& [s, e] : keep) ranges[s] = e;
  }
  // Pass -1 to start from the beginning. With 2 to 5 and 8 to 9 stored, after 3 comes 4, after 4
  // comes 8, and after 8 comes -1. Gaps are jumped in one lookup, however wide they are.
  int Next(int after) const {  // the first index > after, or -1
    int i = after + 1;
    if (Contains(i)) return i;
    auto at = ranges.upper_bound(i);
    return at == ranges.end() ? -1 : at->first;
  }
  long long Size() const {
    long long n = 0;
    for (auto& [s, e] : ranges) n += e - s;
    return n;
  }
};

// When callback is set the parent keeps the text and CellText asks for it each time; text is then
// left empty.
struct Cell {
  std::string text;
  bool callback = false;
};

// InsertItem makes the label cell, so cells[0] exists for each stored item. Further cells appear
// only when a sub-item is set, and reading one that does not exist gives an empty string. state
// leaves out LVIS_FOCUSED, which is held once for the whole list.
struct Item {
  std::vector<Cell> cells;  // [0] the label, then sub-items
  // May be I_IMAGECALLBACK, in which case ItemImage asks the parent.
  int image = 0;
  LPARAM param = 0;
  UINT state = 0;
};

// Holds only what the header control does not: widths, texts and the shown order are kept there.
// The entries must stay index for index with the header's items, so inserting or deleting a column
// changes both.
struct Column {
  int fmt = LVCFMT_LEFT;
  // Which cell of a row the column shows; it need not equal the column's own index.
  int subItem = 0;
};

// Serves two kinds of list. An ordinary list uses items; an owner-data list leaves items empty and
// uses ownerCount with the two index sets. Count, Valid, ItemState and StoreState hide the
// difference, so other code should go through them. References to this state stay good only until
// the next message to the parent, after which StateOf has to be asked again.
struct ListViewState : user::WindowState {
  std::vector<Item> items;
  int ownerCount = 0;  // LVS_OWNERDATA
  IndexSet ownerSelected;
  IndexSet ownerCut;
  // One index and not a bit in each item, so two items can't hold the focus at once; -1 means
  // none.
  int focus = -1;
  // The fixed end of a Shift range, moved by picks without Shift; -1 means none.
  int anchor = -1;
  std::vector<Column> columns;
  HWND header = nullptr;
  DWORD exStyle = 0;
  // Indexed by the LVSIL_ codes. The list only borrows them: LVM_SETIMAGELIST hands the previous
  // one back to the caller.
  HIMAGELIST images[3] = {};
  HFONT font = nullptr;
  int top = 0;      // first row (report), column (list) or grid row (icon views) shown
  int scrollX = 0;  // report view: pixels scrolled to the right
  bool focused = false;
  // A left press that may become a drag.
  bool pressed = false;
  // Compared with the item under the pointer on release, so that letting go over another item does
  // not change the selection.
  int pressItem = -1;
  POINT pressAt{};
  // Label editing.
  HWND edit = nullptr;
  int editItem = -1;
  // The edit box's own window procedure. LabelEditProc forwards to it and EndEdit puts it back.
  WNDPROC editProc = nullptr;
};

// Null once the window has lost its state. Any notification can run parent code that deletes items
// or destroys the list, so callers ask again after sending one and check their index anew.
ListViewState* StateOf(HWND hwnd) {
  user::WindowRecord* w = user::Find(hwnd);
  return w ? dynamic_cast<ListViewState*>(w->state.get()) : nullptr;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)); }
DWORD ViewOf(HWND hwnd) { return StyleOf(hwnd) & LVS_TYPEMASK; }
bool OwnerData(HWND hwnd) { return StyleOf(hwnd) & LVS_OWNERDATA; }

int Count(HWND hwnd, const ListViewState& st) {
  return OwnerData(hwnd) ? st.ownerCount : static_cast<int>(st.items.size());
}
bool Valid(HWND hwnd, const ListViewState& st, int i) { return i >= 0 && i < Count(hwnd, st); }

// The item's stored value is filled in when the index names a kept item; -1 stands for the list as
// a whole. The return value is the parent's answer, which SetState and DeleteAll act on.
LRESULT NotifyList(HWND hwnd, UINT code, int item, int subItem, UINT newState = 0, UINT oldState = 0,
                   UINT changed = 0, POINT at = {}) {
  NMLISTVIEW nm{};
  nm.iItem = item;
  nm.iSubItem = subItem;
  nm.uNewState = newState;
  nm.uOldState = oldState;
  nm.uChanged = changed;
  nm.ptAction = at;
  if (ListViewState* st = StateOf(hwnd); st && !OwnerData(hwnd) && Valid(hwnd, *st, item))
    nm.lParam = st->items[static_cast<size_t>(item)].param;
  return SendNotify(hwnd, code, &nm.hdr);
}

// ---- Geometry ---------------------------------------------------------------

int RowHeight(HWND hwnd) { return FontHeight(hwnd) + 4; }

// Zero unless the header is really shown, so report-view geometry can add it without checking the
// style.
int HeaderHeight(HWND hwnd, const ListViewState& st) {
  if (ViewOf(hwnd) != LVS_REPORT || !st.header || (StyleOf(hwnd) & LVS_NOCOLUMNHEADER)) return 0;
  RECT r;
  GetWindowRect(st.header, &r);
  return r.bottom - r.top;
}

RECT Client(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return rc;
}

// Report view has no cell width, as its rows take their width from the columns. An icon cell
// leaves room for the picture, a gap and two lines of text: with a 13-pixel font, 32 + 6 + 26 =
// 64.
SIZE CellSize(HWND hwnd) {
  switch (ViewOf(hwnd)) {
    case LVS_ICON: return SIZE{kIconCellWidth, kIconSize + 6 + 2 * FontHeight(hwnd)};
    case LVS_SMALLICON:
    case LVS_LIST: return SIZE{kListColumnWidth, RowHeight(hwnd)};
    default: return SIZE{0, RowHeight(hwnd)};
  }
}

// Rows in a column of the list view; items in a row of the icon views.
int PerLine(HWND hwnd) {
  // The result is at least 1 because callers divide by it. A 400-pixel client in icon view gives
  // 400 / 76 = 5 items in a row.
  RECT rc = Client(hwnd);
  SIZE cell = CellSize(hwnd);
  if (ViewOf(hwnd) == LVS_LIST) return std::max(1, static_cast<int>(rc.bottom / cell.cy));
  return std::max(1, static_cast<int>(rc.right / std::max(1, static_cast<int>(cell.cx))));
}

// The header is the only keeper of widths, so a change made by dragging a divider shows here at
// once. Without a header, or when it refuses the index, the width is 0.
int ColumnWidth(const ListViewState& st, int column) {
  HDITEM hi{};
  hi.mask = HDI_WIDTH;
  if (!st.header || !SendMessageA(st.header, HDM_GETITEM, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&hi)))
    return 0;
  return hi.cxy;
}

// Entry k is the index of the column shown in place k, which differs from k once columns have been
// dragged about.
std::vector<int> ColumnOrder(const ListViewState& st) {
  std::vector<int> order(st.columns.size());
  if (!order.empty())
    SendMessageA(st.header, HDM_GETORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()));
  return order;
}

int TotalWidth(const ListViewState& st) {
  int w = 0;
  for (size_t c = 0; c < st.columns.size(); ++c) w += ColumnWidth(st, static_cast<int>(c));
  return w;
}

// The left edge of a column in report view, in client coordinates.
int ColumnLeft(const ListViewState& st, int column) {
  // Widths are added in shown order. With widths 50, 60 and 70 for columns 0, 1 and 2, and the
  // order 2, 0, 1, column 0 starts at 70 and column 1 at 120. An index that is not in the order
  // gives the right edge of them all.
  int x = -st.scrollX;
  for (int c : ColumnOrder(st)) {
    if (c == column) return x;
    x += ColumnWidth(st, c);
  }
  return x;
}

// Works for items outside the view too; their rectangles simply fall outside the client, with
// negative coordinates above or to the left.
RECT Bounds(HWND hwnd, const ListViewState& st, int i) {
  SIZE cell = CellSize(hwnd);
  switch (ViewOf(hwnd)) {
    case LVS_REPORT: {
      int y = HeaderHeight(hwnd, st) + (i - st.top) * cell.cy;
      // A report list without columns still shows its labels, on rows as wide as the client.
      int width = st.columns.empty() ? Client(hwnd).right : TotalWidth(st);
      return RECT{-st.scrollX, y, -st.scrollX + width, y + cell.cy};
    }
    case LVS_LIST: {
      int per = PerLine(hwnd);
      // List view fills downwards and then to the right. With 10 rows to a column and top 1, item
      // 23 sits in column 2, so x is 120 and y is 3 rows down.
      int x = (i / per - st.top) * cell.cx, y = (i % per) * cell.cy;
      return RECT{x, y, x + cell.cx, y + cell.cy};
    }
    default: {
      int per = PerLine(hwnd);
      // Icon views fill to the right and then downwards. With 5 to a row and top 1, item 12 gets x
      // = 2 cells and y = 1 cell.
      int x = (i % per) * cell.cx, y = (i / per - st.top) * cell.cy;
      return RECT{x, y, x + cell.cx, y + cell.cy};
    }
  }
}

// The part of an item a code of LVM_GETITEMRECT names.
RECT ItemPart(HWND hwnd, const ListViewState& st, int i, int code) {
  RECT b = Bounds(hwnd, st, i);
  if (code == LVIR_BOUNDS) return b;
  DWORD view = ViewOf(hwnd);
  RECT label = b;
  RECT icon = b;
  if (view == LVS_ICON) {
    // Centres the picture in the cell: (76 - 32) / 2 puts it 22 pixels in from the left.
    icon = RECT{b.left + (b.right - b.left - kIconSize) / 2, b.top + 2, b.left + (b.right - b.left + kIconSize) / 2,
                b.top + 2 + kIconSize};
    label.top = icon.bottom + 2;
  } else {
    bool small = st.images[LVSIL_SMALL] != nullptr;
    // Room for an icon is kept only when a small image list is attached; otherwise the label
    // starts at the left edge.
    int iconWidth = small ? 18 : 0;
    icon.right = icon.left + iconWidth;
    label.left = icon.right;
    if (view == LVS_REPORT && !st.columns.empty()) {
      // Column 0 need not be shown first, so in report view icon and label follow its present
      // place and not the row's left end.
      label.left = ColumnLeft(st, 0) + iconWidth;
      icon.left = label.left - iconWidth;
      icon.right = label.left;
      label.right = ColumnLeft(st, 0) + ColumnWidth(st, 0);
    }
  }
  if (code == LVIR_ICON) return icon;
  if (code == LVIR_LABEL) return label;
  // Select bounds: the icon and label together.
  RECT out;
  // UnionRect ignores an empty rectangle, so with no icon width the result is the label alone.
  UnionRect(&out, &icon, &label);
  return out;
}

// Items whose rectangles may show, as [first, end).
std::pair<int, int> VisibleRange(HWND hwnd, const ListViewState& st) {
  RECT rc = Client(hwnd);
  SIZE cell = CellSize(hwnd);
  int n = Count(hwnd, st);
  int first = 0, end = 0;
  switch (ViewOf(hwnd)) {
    case LVS_REPORT: {
      // Rounds up so that a partly shown last row is painted and can be hit. With 120 pixels, a
      // 20-pixel header and 17-pixel rows, (100 + 16) / 17 gives 6, five of them whole.
      int rows = (rc.bottom - HeaderHeight(hwnd, st) + cell.cy - 1) / cell.cy;
      first = st.top;
      end = st.top + std::max(0, rows);
      break;
    }
    case LVS_LIST: {
      int per = PerLine(hwnd);
      int columns = (rc.right + cell.cx - 1) / cell.cx;
      first = st.top * per;
      end = (st.top + columns) * per;
      break;
    }
    default: {
      int per = PerLine(hwnd);
      int rows = (rc.bottom + cell.cy - 1) / cell.cy;
      first = st.top * per;
      end = (st.top + rows) * per;
      break;
    }
  }
  // Clamping to the count lets callers index items straight from the range; an empty list gives
  // first equal to end.
  return {std::clamp(first, 0, n), std::clamp(end, 0, n)};
}

// Whole rows (report), columns (list) or grid rows that fit: the page of the scroll bar.
int PageLines(HWND hwnd, const ListViewState& st) {
  // Rounds down where VisibleRange rounds up: 100 pixels of 17-pixel rows make a page of 5.
  // Counting the cut-off row would keep the last item from ever scrolling fully into view.
  RECT rc = Client(hwnd);
  SIZE cell = CellSize(hwnd);
  switch (ViewOf(hwnd)) {
    case LVS_REPORT: return std::max(1, static_cast<int>((rc.bottom - HeaderHeight(hwnd, st)) / cell.cy));
    case LVS_LIST: return std::max(1, static_cast<int>(rc.right / cell.cx));
    default: return std::max(1, static_cast<int>(rc.bottom / cell.cy));
  }
}

// Rounds up, so a part-filled last line counts: 23 items at 5 to a line make 5 lines.
int LineCount(HWND hwnd, const ListViewState& st) {
  int n = Count(hwnd, st);
  if (ViewOf(hwnd) == LVS_REPORT) return n;
  int per = PerLine(hwnd);
  return (n + per - 1) / per;
}

// Looks only at the items in view, so the cost does not grow with the list. Returns -1 on empty
// space; flags may be null.
int HitTest(HWND hwnd, const ListViewState& st, POINT p, UINT* flags) {
  auto [first, end] = VisibleRange(hwnd, st);
  bool fullRow = ViewOf(hwnd) == LVS_REPORT && (st.exStyle & LVS_EX_FULLROWSELECT);
  for (int i = first; i < end; ++i) {
    // In report view without full-row selection only the icon and label of column 0 count as the
    // item; elsewhere the whole row or cell does.
    RECT hit = fullRow || ViewOf(hwnd) != LVS_REPORT ? Bounds(hwnd, st, i) : ItemPart(hwnd, st, i, LVIR_SELECTBOUNDS);
    if (PtInRect(&hit, p)) {
      RECT icon = ItemPart(hwnd, st, i, LVIR_ICON);
      if (flags) *flags = PtInRect(&icon, p) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
      return i;
    }
  }
  if (flags) *flags = LVHT_NOWHERE;
  return -1;
}

// ---- Scrolling ----------------------------------------------------------------

void SyncScrollBars(HWND hwnd) {
  ListViewState* st = StateOf(hwnd);
  if (!st || (StyleOf(hwnd) & LVS_NOSCROLL)) return;
  DWORD view = ViewOf(hwnd);
  int lines = LineCount(hwnd, *st);
  // The same figures serve either bar: one position per line, with an inclusive upper end of lines
  // - 1.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, lines - 1),
                static_cast<UINT>(PageLines(hwnd, *st)), st->top, 0};
  // List view grows sideways, so its lines are columns and belong on the horizontal bar.
  if (view == LVS_LIST) {
    SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
    return;
  }
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  if (view == LVS_REPORT) {
    RECT rc = Client(hwnd);
    // Unlike the line-based bar, this one counts pixels of the columns' total width.
    SCROLLINFO h{sizeof h, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, TotalWidth(*st) - 1),
                 static_cast<UINT>(std::max(0, static_cast<int>(rc.right))), st->scrollX, 0};
    SetScrollInfo(hwnd, SB_HORZ, &h, TRUE);
  }
}

void PlaceHeader(HWND hwnd) {
  ListViewState* st = StateOf(hwnd);
  if (!st || !st->header) return;
  bool shown = ViewOf(hwnd) == LVS_REPORT && !(StyleOf(hwnd) & LVS_NOCOLUMNHEADER);
  RECT rc = Client(hwnd);
  WINDOWPOS pos{};
  HDLAYOUT layout{&rc, &pos};
  // The header works out its own place and height within the client and writes them to pos.
  SendMessageA(st->header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
  // The header is shifted left by scrollX, so it is widened by as much to reach the client's right
  // edge still. With a 300-pixel client, scrollX 100 and columns totalling 350, it becomes 400
  // wide and covers -100 to 300.
  int width = std::max(pos.cx + st->scrollX, TotalWidth(*st));
  SetWindowPos(st->header, nullptr, -st->scrollX, pos.y, width, pos.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(st->header, shown ? SW_SHOWNA : SW_HIDE);
}

// The header goes first because its height decides how many rows make a page, which the scroll
// bars then use.
void Relayout(HWND hwnd) {
  PlaceHeader(hwnd);
  SyncScrollBars(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Clamps whatever it is given so that the last page stays full. DeleteItem relies on this by
// passing the present top, which comes back into range after the list has shrunk.
void ScrollToLine(HWND hwnd, ListViewState& st, int top) {
  int last = std::max(0, LineCount(hwnd, st) - PageLines(hwnd, st));
  top = std::clamp(top, 0, last);
  if (top == st.top) return;
  st.top = top;
  SyncScrollBars(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void ScrollToX(HWND hwnd, ListViewState& st, int x) {
  int last = std::max(0, TotalWidth(st) - static_cast<int>(Client(hwnd).right));
  x = std::clamp(x, 0, last);
  if (x == st.scrollX) return;
  st.scrollX = x;
  // The header has to move along with the cells, so this takes a full relayout where vertical
  // scrolling only syncs the bars.
  Relayout(hwnd);
}

void OnScroll(HWND hwnd, ListViewState& st, int bar, WORD code) {
  // Tells line scrolling from pixel scrolling: the horizontal bar moves by columns in list view
  // and by pixels in report view.
  bool lines = bar == SB_VERT || ViewOf(hwnd) == LVS_LIST;
  int pos = lines ? st.top : st.scrollX;
  int step = lines ? 1 : 16;
  int page = lines ? PageLines(hwnd, st) : static_cast<int>(Client(hwnd).right);
  if (!ScrollCodePosition(hwnd, bar, code, step, page, pos)) return;
  if (lines)
    ScrollToLine(hwnd, st, pos);
  else
    ScrollToX(hwnd, st, pos);
}

BOOL EnsureVisible(HWND hwnd, ListViewState& st, int i) {
  if (!Valid(hwnd, st, i)) return FALSE;
  int line = ViewOf(hwnd) == LVS_REPORT ? i : i / PerLine(hwnd);
  int page = PageLines(hwnd, st);
  if (line < st.top)
    ScrollToLine(hwnd, st, line);
  else if (line >= st.top + page)
    ScrollToLine(hwnd, st, line - page + 1);
  return TRUE;
}

// ---- Item data ------------------------------------------------------------------

// A cell's text: kept, or asked of the parent for owner data and callbacks.
std::string CellText(HWND hwnd, const ListViewState& st, int i, int subItem) {
  if (!OwnerData(hwnd)) {
    const Item& it = st.items[static_cast<size_t>(i)];
    // Rows hold only the cells that were set, so a missing sub-item reads as empty.
    if (subItem >= static_cast<int>(it.cells.size())) return "";
    const Cell& c = it.cells[static_cast<size_t>(subItem)];
    if (!c.callback) return c.text;
  }
  char buffer[kTextBuffer] = {};
  NMLVDISPINFO di{};
  di.item.mask = LVIF_TEXT;
  di.item.iItem = i;
  di.item.iSubItem = subItem;
  // The parent may either write into this buffer or point pszText at a string of its own, and both
  // answers are accepted below. The buffer is read with a length limit in case the parent filled
  // it without a terminator.
  di.item.pszText = buffer;
  di.item.cchTextMax = kTextBuffer;
  if (!OwnerData(hwnd)) di.item.lParam = st.items[static_cast<size_t>(i)].param;
  SendNotify(hwnd, LVN_GETDISPINFO, &di.hdr);
  if (!di.item.pszText || di.item.pszText == LPSTR_TEXTCALLBACK) return "";
  if (di.item.pszText == buffer) return std::string(buffer, strnlen(buffer, kTextBuffer));
  return di.item.pszText;
}

// An item's image index: kept, or asked of the parent for owner data and callbacks.
int ItemImage(HWND hwnd, const ListViewState& st, int i) {
  if (!OwnerData(hwnd) && st.items[static_cast<size_t>(i)].image != I_IMAGECALLBACK)
    return st.items[static_cast<size_t>(i)].image;
  NMLVDISPINFO di{};
  di.item.mask = LVIF_IMAGE;
  di.item.iItem = i;
  // Set beforehand, so a parent that does not answer gets no picture and not image 0.
  di.item.iImage = I_IMAGENONE;
  if (!OwnerData(hwnd)) di.item.lParam = st.items[static_cast<size_t>(i)].param;
  SendNotify(hwnd, LVN_GETDISPINFO, &di.hdr);
  return di.item.iImage;
}

// The icons the current view shows: large in icon view, small elsewhere.
HIMAGELIST ViewImages(HWND hwnd, const ListViewState& st) {
  return st.images[ViewOf(hwnd) == LVS_ICON ? LVSIL_NORMAL : LVSIL_SMALL];
}

// Puts the state together from where it is kept: the index sets for owner data, the item's bits
// otherwise, and the focus from the one index. An index outside the list gives 0.
UINT ItemState(HWND hwnd, const ListViewState& st, int i) {
  if (!Valid(hwnd, st, i)) return 0;
  UINT state = 0;
  if (OwnerData(hwnd)) {
    if (st.ownerSelected.Contains(i)) state |= LVIS_SELECTED;
    if (st.ownerCut.Contains(i)) state |= LVIS_CUT;
  } else {
    state = st.items[static_cast<size_t>(i)].state & ~LVIS_FOCUSED;
  }
  if (i == st.focus) state |= LVIS_FOCUSED;
  return state;
}

// The reverse of ItemState: it writes without checking, notifying or repainting, and needs a valid
// index. SetState is the way to change an item so that the parent hears of it.
void StoreState(HWND hwnd, ListViewState& st, int i, UINT state) {
  if (OwnerData(hwnd)) {
    if (state & LVIS_SELECTED)
      st.ownerSelected.Add(i, i + 1);
    else
      st.ownerSelected.Remove(i, i + 1);
    if (state & LVIS_CUT)
      st.ownerCut.Add(i, i + 1);
    else
      st.ownerCut.Remove(i, i + 1);
  } else {
    st.items[static_cast<size_t>(i)].state = state & ~LVIS_FOCUSED;
  }
  if (state & LVIS_FOCUSED)
    st.focus = i;
  else if (st.focus == i)
    st.focus = -1;
}

void InvalidateItem(HWND hwnd, int i) {
  ListViewState* st = StateOf(hwnd);
  if (!st) return;
  RECT r = Bounds(hwnd, *st, i);
  // Columns may end short of the client, so the strip to their right is repainted as well.
  if (ViewOf(hwnd) == LVS_REPORT) r.right = std::max(r.right, static_cast<LONG>(Client(hwnd).right));
  InvalidateRect(hwnd, &r, TRUE);
}

// Declared early because ClearOthers and SetState call each other. The recursion ends because
// ClearOthers only clears bits, and SetState calls it only when a bit is being set.
BOOL SetState(HWND hwnd, int i, UINT mask, UINT value);

// Clears `bit` from every item but `keep`.
void ClearOthers(HWND hwnd, ListViewState& st, UINT bit, int keep) {
  // Only one item can hold the focus, so no search is needed.
  if (bit == LVIS_FOCUSED) {
    if (st.focus >= 0 && st.focus != keep) SetState(hwnd, st.focus, LVIS_FOCUSED, 0);
    return;
  }
  if (OwnerData(hwnd)) {
    IndexSet& set = bit == LVIS_SELECTED ? st.ownerSelected : st.ownerCut;
    bool kept = keep >= 0 && set.Contains(keep);
    // Nothing is sent when nothing would change: the set is empty or holds only the item to keep.
    if (set.ranges.empty() || (kept && set.Size() == 1)) return;
    set.ranges.clear();
    if (kept) set.Add(keep, keep + 1);
    InvalidateRect(hwnd, nullptr, TRUE);
    // Owner data gets a single notice with index -1 for the whole list, since one per row could
    // mean a million of them.
    NotifyList(hwnd, LVN_ITEMCHANGED, -1, 0, 0, bit, LVIF_STATE);
    return;
  }
  for (int j = 0; j < Count(hwnd, st); ++j)
    if (j != keep && (st.items[static_cast<size_t>(j)].state & bit)) {
      SetState(hwnd, j, bit, 0);
      // Each SetState runs parent code, so the window is checked before going on, and the loop
      // reads the count anew on each pass.
      ListViewState* now = StateOf(hwnd);
      if (!now) return;
    }
}

// One item's state change with LVN_ITEMCHANGING (which may refuse, except
// for owner data) and LVN_ITEMCHANGED.
BOOL SetState(HWND hwnd, int i, UINT mask, UINT value) {
  ListViewState* st = StateOf(hwnd);
  if (!st || !Valid(hwnd, *st, i)) return FALSE;
  // Bits outside these four are dropped, so callers may pass any mask.
  mask &= LVIS_FOCUSED | LVIS_SELECTED | LVIS_CUT | LVIS_DROPHILITED;
  UINT old = ItemState(hwnd, *st, i);
  UINT now = (old & ~mask) | (value & mask);
  // An unchanged state counts as success and sends no notice.
  if (now == old) return TRUE;
  if (!OwnerData(hwnd) && NotifyList(hwnd, LVN_ITEMCHANGING, i, 0, now, old, LVIF_STATE)) return FALSE;
  // The parent may have deleted the item or the list while it was being asked.
  if ((st = StateOf(hwnd)) == nullptr || !Valid(hwnd, *st, i)) return FALSE;
  // The former holder is cleared first, through its own SetState, so that it gets a repaint and
  // its own notices. Storing the new focus straight away would take it from the old item silently.
  if ((now & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) ClearOthers(hwnd, *st, LVIS_FOCUSED, i);
  if ((now & LVIS_SELECTED) && !(old & LVIS_SELECTED) && (StyleOf(hwnd) & LVS_SINGLESEL))
    ClearOthers(hwnd, *st, LVIS_SELECTED, i);
  // Clearing the others has notified the parent again, so index and state are checked once more
  // before storing.
  if ((st = StateOf(hwnd)) == nullptr || !Valid(hwnd, *st, i)) return FALSE;
  StoreState(hwnd, *st, i, now);
  InvalidateItem(hwnd, i);
  NotifyList(hwnd, LVN_ITEMCHANGED, i, 0, now, old, LVIF_STATE);
  return TRUE;
}

// LVM_SETITEMSTATE with -1: every item (owner data: one LVN_ITEMCHANGED for all).
BOOL SetStateAll(HWND hwnd, UINT mask, UINT value) {
  ListViewState* st = StateOf(hwnd);
  if (!st) return FALSE;
  if (OwnerData(hwnd)) {
    // Owner data holds these two bits per row; the focus can't be given to all rows at once.
    mask &= LVIS_SELECTED | LVIS_CUT;
    if (mask & LVIS_SELECTED) {
      st->ownerSelected.ranges.clear();
      // Selecting everything costs one range from 0 to the count.
      if (value & LVIS_SELECTED) st->ownerSelected.Add(0, st->ownerCount);
    }
    if (mask & LVIS_CUT) {
      st->ownerCut.ranges.clear();
      if (value & LVIS_CUT) st->ownerCut.Add(0, st->ownerCount);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    // For each bit in the mask, the new state is what value asks for and the old state is its
    // opposite: selecting all reports LVIS_SELECTED as new and 0 as old.
    NotifyList(hwnd, LVN_ITEMCHANGED, -1, 0, value & mask, ~value & mask, LVIF_STATE);
    return TRUE;
  }
  if ((mask & value & LVIS_FOCUSED)) return FALSE;  // only one item holds the focus
  for (int i = 0; i < Count(hwnd, *st); ++i) {
    SetState(hwnd, i, mask, value);
    if ((st = StateOf(hwnd)) == nullptr) return FALSE;
  }
  return TRUE;
}

int SelectedCount(HWND hwnd, const ListViewState& st) {
  if (OwnerData(hwnd)) return static_cast<int>(st.ownerSelected.Size());
  return static_cast<int>(
      std::count_if(st.items.begin(), st.items.end(), [](const Item& it) { return (it.state & LVIS_SELECTED) != 0; }));
}

// Searches strictly after start, so -1 begins at the first item, and returns -1 when nothing
// matches. All the requested state bits must be present; asking for none matches any item.
int NextItem(HWND hwnd, const ListViewState& st, int start, UINT flags) {
  int n = Count(hwnd, st);
  UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT);
  auto matches = [&](int i) { return (ItemState(hwnd, st, i) & want) == want; };
  int step = 1;
  if (flags & (LVNI_ABOVE | LVNI_BELOW | LVNI_TOLEFT | LVNI_TORIGHT)) {
    DWORD view = ViewOf(hwnd);
    int per = view == LVS_REPORT ? 1 : PerLine(hwnd);
    bool byLine = view == LVS_LIST ? (flags & (LVNI_ABOVE | LVNI_BELOW)) != 0 : true;
    // Report rows have no neighbours to the side.
    if (view == LVS_REPORT && (flags & (LVNI_TOLEFT | LVNI_TORIGHT))) return -1;
    // How far one step moves the index. In list view up and down is 1 and sideways is a whole
    // column; in the icon views it is the other way round. With 10 rows to a column, going right
    // from item 3 tries 13, then 23.
    int unit = view == LVS_LIST ? (byLine ? 1 : per) : ((flags & (LVNI_ABOVE | LVNI_BELOW)) ? per : 1);
    step = (flags & (LVNI_ABOVE | LVNI_TOLEFT)) ? -unit : unit;
    for (int i = start + step; i >= 0 && i < n; i += step)
      if (matches(i)) return i;
    return -1;
  }
  if (flags == LVNI_FOCUSED) return st.focus > start ? st.focus : -1;
  // The ranges lead straight to the next selected row, so stepping through a few selected rows of
  // a huge list does not test the rows between.
  if (OwnerData(hwnd) && want == LVNI_SELECTED) {
    int i = st.ownerSelected.Next(start);
    return i >= 0 && i < n ? i : -1;
  }
  for (int i = std::max(0, start + 1); i < n; ++i)
    if (matches(i)) return i;
  return -1;
}

// ---- Painting -------------------------------------------------------------------

UINT TextAlign(int fmt) {
  switch (fmt & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return DT_RIGHT;
    case LVCFMT_CENTER: return DT_CENTER;
    default: return DT_LEFT;
  }
}

// Draws one row or cell from the item's state and the rectangles of ItemPart. Text and image may
// come from the parent while painting, which is why Paint checks the state after each item.
void PaintItem(HWND hwnd, HDC dc, const ListViewState& st, int i) {
  UINT state = ItemState(hwnd, st, i);
  bool selected = state & (LVIS_SELECTED | LVIS_DROPHILITED);
  // Without the focus the selection keeps its strong colour only under LVS_SHOWSELALWAYS; a drop
  // target keeps it regardless.
  bool showSel = st.focused || (StyleOf(hwnd) & LVS_SHOWSELALWAYS) || (state & LVIS_DROPHILITED);
  RECT bounds = Bounds(hwnd, st, i);
  DWORD view = ViewOf(hwnd);
  if (view == LVS_REPORT && (StyleOf(hwnd) & LVS_OWNERDRAWFIXED)) {
    // In owner-drawn report view the parent draws the whole row; nothing is added here afterwards,
    // not even the focus rectangle.
    DRAWITEMSTRUCT dis{ODT_LISTVIEW, static_cast<UINT>(GetDlgCtrlID(hwnd)), static_cast<UINT>(i), ODA_DRAWENTIRE,
                       (selected ? ODS_SELECTED : 0u) | (st.focused && i == st.focus ? ODS_FOCUS : 0u), hwnd, dc, bounds,
                       OwnerData(hwnd) ? 0 : static_cast<ULONG_PTR>(st.items[static_cast<size_t>(i)].param)};
    SendMessageA(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  bool fullRow = view == LVS_REPORT && (st.exStyle & LVS_EX_FULLROWSELECT);
  RECT label = ItemPart(hwnd, st, i, LVIR_LABEL);
  std::string text = CellText(hwnd, st, i, 0);
  // The rectangle for both the highlight and the focus: the whole row with full-row selection,
  // otherwise the label.
  RECT mark = fullRow ? bounds : label;
  if (!fullRow && view != LVS_REPORT) {
    // The highlight fits the label's text in the list and icon views.
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    mark.right = std::min(mark.right, mark.left + extent.cx + 4);
  }
  COLORREF textColour = GetSysColor((state & LVIS_CUT) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
  if (selected) {
    // A selection that is not shown strongly still gets a button-face bar, with its text in the
    // ordinary colour.
    FillRect(dc, &mark, GetSysColorBrush(showSel ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    if (showSel) textColour = GetSysColor(COLOR_HIGHLIGHTTEXT);
  }
  if (HIMAGELIST icons = ViewImages(hwnd, st)) {
    // Centred in the icon box; cut items, and selected ones while the selection shows, are tinted.
    RECT box = ItemPart(hwnd, st, i, LVIR_ICON);
    int x = box.left + (box.right - box.left - ImageListSize(icons, false)) / 2;
    int y = box.top + (box.bottom - box.top - ImageListSize(icons, true)) / 2;
    bool tinted = (state & LVIS_CUT) || (selected && showSel);
    ImageList_Draw(icons, ItemImage(hwnd, st, i), dc, x, y, ILD_TRANSPARENT | (tinted ? ILD_BLEND50 : 0));
  }
  SetBkMode(dc, TRANSPARENT);
  UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
  if (view == LVS_REPORT) {
    for (size_t c = 0; c < st.columns.size(); ++c) {
      int column = static_cast<int>(c);
      int left = ColumnLeft(st, column);
      RECT cell{left + 4, bounds.top, left + ColumnWidth(st, column) - 4, bounds.bottom};
      // The first column's text starts after the icon and not at the column's edge.
      if (c == 0) cell.left = label.left + 2;
      // Highlight colours apply only to cells the bar covers; without full-row selection that is
      // column 0 alone.
      bool inMark = selected && showSel && (fullRow || c == 0);
      SetTextColor(dc, inMark ? textColour : GetSysColor((state & LVIS_CUT) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
      // The cell is looked up by the column's subItem, not its position; column 0 reuses the label
      // fetched above and saves the parent a second request.
      std::string s = c == 0 ? text : CellText(hwnd, st, i, st.columns[c].subItem);
      DrawTextA(dc, s.c_str(), -1, &cell, format | TextAlign(st.columns[c].fmt));
    }
    if (st.columns.empty()) {
      SetTextColor(dc, textColour);
      RECT cell{label.left + 2, label.top, label.right, label.bottom};
      DrawTextA(dc, text.c_str(), -1, &cell, format);
    }
    if (st.exStyle & LVS_EX_GRIDLINES) {
      RECT line{bounds.left, bounds.bottom - 1, bounds.right, bounds.bottom};
      FillRect(dc, &line, GetSysColorBrush(COLOR_BTNFACE));
    }
  } else {
    SetTextColor(dc, textColour);
    RECT cell{label.left + 2, label.top, label.right, label.bottom};
    DrawTextA(dc, text.c_str(), -1, &cell, view == LVS_ICON ? (DT_CENTER | DT_WORDBREAK | DT_NOPREFIX) : format);
  }
  // Drawn last, over the finished item, since DrawFocusRect inverts what is already there.
  if (st.focused && i == st.focus) DrawFocusRect(dc, &mark);
}

// Clears the client, tells an owner-data parent which rows are coming, paints the visible items
// and finally adds the vertical grid lines. It keeps fetching the state because each request for
// text may run parent code.
void Paint(HWND hwnd, HDC dc) {
  ListViewState* st = StateOf(hwnd);
  if (!st) return;
  HBRUSH background = GetSysColorBrush(COLOR_WINDOW);
  SelectObject(dc, ControlFont(hwnd));
  RECT rc = Client(hwnd);
  FillRect(dc, &rc, background);
  auto [first, end] = VisibleRange(hwnd, *st);
  if (first >= end) return;
  if (OwnerData(hwnd)) {
    NMLVCACHEHINT hint{};
    hint.iFrom = first;
    // The hint's last row is inclusive, while end is one past it. It goes out before any cell is
    // asked for, so the parent can fetch the rows in one go.
    hint.iTo = end - 1;
    SendNotify(hwnd, LVN_ODCACHEHINT, &hint.hdr);
    if ((st = StateOf(hwnd)) == nullptr) return;
    // The parent may have set a smaller count while handling the hint.
    end = std::min(end, Count(hwnd, *st));
  }
  for (int i = first; i < end; ++i) {
    PaintItem(hwnd, dc, *st, i);
    // Stops when the list is gone or the next index no longer exists.
    if ((st = StateOf(hwnd)) == nullptr || i + 1 > Count(hwnd, *st)) return;
  }
  if (ViewOf(hwnd) == LVS_REPORT && (st->exStyle & LVS_EX_GRIDLINES)) {
    HBRUSH line = GetSysColorBrush(COLOR_BTNFACE);
    int x = -st->scrollX;
    for (int c : ColumnOrder(*st)) {
      // x moves to each column's right edge in shown order, and the line takes the last pixel
      // before it, down to the client's bottom and past the last row.
      x += ColumnWidth(*st, c);
      RECT v{x - 1, HeaderHeight(hwnd, *st), x, rc.bottom};
      FillRect(dc, &v, line);
    }
  }
}

// The item's icon and label as a one-image list, for dragging; `at` gets its
// upper-left corner in client coordinates.
HIMAGELIST CreateDragImage(HWND hwnd, int i, POINT* at) {
  ListViewState* st = StateOf(hwnd);
  if (!st || !Valid(hwnd, *st, i)) return nullptr;
  const std::string text = CellText(hwnd, *st, i, 0);
  // Fetching the text or the image may have asked the parent, so window and index are checked
  // after each.
  if ((st = StateOf(hwnd)) == nullptr || !Valid(hwnd, *st, i)) return nullptr;
  HIMAGELIST icons = ViewImages(hwnd, *st);
  const int image = icons ? ItemImage(hwnd, *st, i) : I_IMAGENONE;
  if ((st = StateOf(hwnd)) == nullptr || !Valid(hwnd, *st, i)) return nullptr;
  SIZE extent{};
  HDC dc = GetDC(hwnd);
  // The text is measured in the control's own font, and the old font goes back before the device
  // context is released.
  auto oldFont = SelectObject(dc, ControlFont(hwnd));
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, oldFont);
  ReleaseDC(hwnd, dc);
  const int height = std::max(RowHeight(hwnd), ImageListSize(icons, true));
  const RECT icon = ItemPart(hwnd, *st, i, LVIR_ICON);
  const RECT label = ItemPart(hwnd, *st, i, LVIR_LABEL);
  if (at) *at = icons ? POINT{icon.left, icon.top} : POINT{label.left, label.top};
  return MakeDragImage(icons, image, ControlFont(hwnd), text, extent.cx + 4, height);
}

// ---- Items and columns ------------------------------------------------------------

int InsertItem(HWND hwnd, ListViewState& st, const LVITEM* in) {
  if (!in || OwnerData(hwnd) || in->iSubItem != 0) return -1;
  Item it;
  it.cells.resize(1);
  if (in->mask & LVIF_TEXT) {
    // The callback value is a marker and not a readable string, so it is compared before the
    // pointer is used as text.
    it.cells[0].callback = in->pszText == LPSTR_TEXTCALLBACK;
    if (!it.cells[0].callback && in->pszText) it.cells[0].text = in->pszText;
  }
  if (in->mask & LVIF_IMAGE) it.image = in->iImage;
  if (in->mask & LVIF_PARAM) it.param = in->lParam;
  int n = Count(hwnd, st);
  // A position past the end appends and a negative one goes to the front.
  int at = std::clamp(in->iItem, 0, n);
  DWORD style = StyleOf(hwnd);
  if ((style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && !it.cells[0].callback) {
    bool down = style & LVS_SORTDESCENDING;
    // In a sorted list the requested position is ignored. The scan stops at the first label that
    // sorts after the new one, so equal labels keep their order of arrival: adding b to a, b, b, d
    // gives index 3. Labels supplied by callback are not sorted in.
    at = 0;
    while (at < n) {
      int order = CompareNoCase(st.items[static_cast<size_t>(at)].cells[0].text, it.cells[0].text);
      if (down ? order < 0 : order > 0) break;
      ++at;
    }
  }
  UINT state = (in->mask & LVIF_STATE) ? (in->state & in->stateMask) : 0;
  st.items.insert(st.items.begin() + at, std::move(it));
  // Focus and anchor follow their items: with focus 4, an insertion at 2 makes it 5. A value of -1
  // is below any position and stays.
  if (st.focus >= at) ++st.focus;
  if (st.anchor >= at) ++st.anchor;
  NotifyList(hwnd, LVN_INSERTITEM, at, 0);
  // The starting state goes through SetState once the item exists, so single selection, the one
  // focus and the notices work as for any later change.
  if (state) SetState(hwnd, at, state, state);
  if (StateOf(hwnd)) {
    SyncScrollBars(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  return at;
}

BOOL SetItemData(HWND hwnd, ListViewState& st, const LVITEM* in) {
  if (!in || !Valid(hwnd, st, in->iItem) || in->iSubItem < 0) return FALSE;
  if (OwnerData(hwnd)) {
    // For owner data only the state is kept here; text, image and value belong to the parent, so
    // setting them fails.
    if (in->mask & LVIF_STATE) return SetState(hwnd, in->iItem, in->stateMask, in->state);
    return in->mask == 0 ? TRUE : FALSE;
  }
  if (in->iSubItem >= kMaxSubItems) return FALSE;  // a wild index must not grow the row without end
  Item& it = st.items[static_cast<size_t>(in->iItem)];
  if (in->mask & LVIF_TEXT) {
    // The row grows just far enough to hold this sub-item; cells skipped on the way are empty.
    if (it.cells.size() <= static_cast<size_t>(in->iSubItem)) it.cells.resize(static_cast<size_t>(in->iSubItem) + 1);
    Cell& c = it.cells[static_cast<size_t>(in->iSubItem)];
    c.callback = in->pszText == LPSTR_TEXTCALLBACK;
    c.text = c.callback || !in->pszText ? "" : in->pszText;
  }
  // Image and value belong to the item as a whole and are taken only with sub-item 0.
  if (in->iSubItem == 0) {
    if (in->mask & LVIF_IMAGE) it.image = in->iImage;
    if (in->mask & LVIF_PARAM) it.param = in->lParam;
  }
  InvalidateItem(hwnd, in->iItem);
  // The state change comes last because it notifies the parent, which might delete the item that
  // the reference above points to.
  if ((in->mask & LVIF_STATE) && in->iSubItem == 0) return SetState(hwnd, in->iItem, in->stateMask, in->state);
  return TRUE;
}

BOOL GetItemData(HWND hwnd, ListViewState& st, LVITEM* out) {
  if (!out || !Valid(hwnd, st, out->iItem) || out->iSubItem < 0) return FALSE;
  int i = out->iItem;
  // Going through CellText means that callback and owner-data text is fetched from the parent
  // before it is copied.
  if (out->mask & LVIF_TEXT) CopyTextOut(CellText(hwnd, st, i, out->iSubItem), out->pszText, out->cchTextMax);
  if (out->mask & LVIF_STATE) out->state = ItemState(hwnd, st, i) & out->stateMask;
  if (!OwnerData(hwnd)) {
    const Item& it = st.items[static_cast<size_t>(i)];
    if (out->mask & LVIF_IMAGE) out->iImage = it.image;
    if (out->mask & LVIF_PARAM) out->lParam = it.param;
  } else if (out->mask & (LVIF_IMAGE | LVIF_PARAM)) {
    NMLVDISPINFO di{};
    // One request asks for just the fields the caller wants.
    di.item.mask = out->mask & (LVIF_IMAGE | LVIF_PARAM);
    di.item.iItem = i;
    di.item.iSubItem = out->iSubItem;
    SendNotify(hwnd, LVN_GETDISPINFO, &di.hdr);
    if (out->mask & LVIF_IMAGE) out->iImage = di.item.iImage;
    if (out->mask & LVIF_PARAM) out->lParam = di.item.lParam;
  }
  return TRUE;
}

BOOL DeleteItem(HWND hwnd, int i) {
  ListViewState* st = StateOf(hwnd);
  if (!st || !Valid(hwnd, *st, i)) return FALSE;
  // Sent while the item still exists, so that the notice carries its stored value and the parent
  // can release what it refers to.
  NotifyList(hwnd, LVN_DELETEITEM, i, 0);
  if ((st = StateOf(hwnd)) == nullptr || !Valid(hwnd, *st, i)) return FALSE;
  if (OwnerData(hwnd)) {
    // The parent has already dropped its row: later rows move up by one.
    auto shift = [&](IndexSet& set) {
      // Ranges before the row stay, ranges after it move up by one, and a range holding it shrinks
      // by one. Deleting row 5 keeps 2 to 5, turns 7 to 9 into 6 to 8 and 3 to 8 into 3 to 7. A
      // range of just that row becomes empty and Add ignores it; ranges that now touch are merged.
      IndexSet moved;
      for (auto [a, b] : set.ranges) {
        if (b <= i) {
          moved.Add(a, b);
        } else if (a > i) {
          moved.Add(a - 1, b - 1);
        } else {
          moved.Add(a, b - 1);
        }
      }
      set = std::move(moved);
    };
    shift(st->ownerSelected);
    shift(st->ownerCut);
    --st->ownerCount;
  } else {
    st->items.erase(st->items.begin() + i);
  }
  if (st->focus == i) st->focus = -1;
  else if (st->focus > i) --st->focus;
  // An anchor on the deleted row or below it moves up by one; from row 0 it becomes -1.
  if (st->anchor >= i) st->anchor = std::max(-1, st->anchor - 1);
  ScrollToLine(hwnd, *st, st->top);
  SyncScrollBars(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

BOOL DeleteAll(HWND hwnd) {
  ListViewState* st = StateOf(hwnd);
  if (!st) return FALSE;
  if (!OwnerData(hwnd) && !st->items.empty()) {
    // A nonzero answer means that the parent does not want a notice for each item.
    bool quiet = NotifyList(hwnd, LVN_DELETEALLITEMS, -1, 0) != 0;
    if ((st = StateOf(hwnd)) == nullptr) return FALSE;
    if (!quiet)
      for (int i = 0; i < Count(hwnd, *st); ++i) {
        // Nothing is erased until all the notices are out, so indexes and stored values stay right
        // throughout the loop.
        NotifyList(hwnd, LVN_DELETEITEM, i, 0);
        if ((st = StateOf(hwnd)) == nullptr) return FALSE;
      }
  }
  st->items.clear();
  st->ownerCount = 0;
  st->ownerSelected.ranges.clear();
  st->ownerCut.ranges.clear();
  st->focus = st->anchor = -1;
  st->top = 0;
  SyncScrollBars(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

BOOL SetItemCount(HWND hwnd, ListViewState& st, int count, LPARAM flags) {
  if (count < 0) return FALSE;
  if (!OwnerData(hwnd)) {
    // For an ordinary list the count is only a hint to reserve memory; no items are added or
    // removed.
    st.items.reserve(static_cast<size_t>(count));
    return TRUE;
  }
  st.ownerCount = count;
  // Rows past the new end have to leave the sets, or the selected count would go on including
  // them.
  st.ownerSelected.Remove(count, 1 << 30);
  st.ownerCut.Remove(count, 1 << 30);
  if (st.focus >= count) st.focus = -1;
  if (st.anchor >= count) st.anchor = -1;
  // LVSICF_NOSCROLL leaves the first visible row as it was; otherwise it is pulled back when the
  // list has become shorter.
  if (!(flags & LVSICF_NOSCROLL)) st.top = std::clamp(st.top, 0, std::max(0, LineCount(hwnd, st) - PageLines(hwnd, st)));
  SyncScrollBars(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

// Copies only the fields that the column's mask names, so setting a text alone leaves width and
// alignment untouched in the header. The text pointer is passed on and not copied.
HDITEM HeaderItemOf(const LVCOLUMN& in) {
  HDITEM hi{};
  if (in.mask & LVCF_WIDTH) {
    hi.mask |= HDI_WIDTH;
    hi.cxy = in.cx;
  }
  if (in.mask & LVCF_TEXT) {
    hi.mask |= HDI_TEXT;
    hi.pszText = in.pszText;
  }
  if (in.mask & LVCF_FMT) {
    hi.mask |= HDI_FORMAT;
    hi.fmt = HDF_STRING | (in.fmt & LVCFMT_JUSTIFYMASK);
  }
  if (in.mask & LVCF_IMAGE) {
    hi.mask |= HDI_IMAGE;
    hi.iImage = in.iImage;
  }
  if (in.mask & LVCF_ORDER) {
    hi.mask |= HDI_ORDER;
    hi.iOrder = in.iOrder;
  }
  return hi;
}

int InsertColumn(HWND hwnd, ListViewState& st, int index, const LVCOLUMN* in) {
  if (!in || index < 0) return -1;
  index = std::min(index, static_cast<int>(st.columns.size()));
  Column c;
  if (in->mask & LVCF_FMT) c.fmt = in->fmt;
  // A column that names no sub-item shows the one with its own index.
  c.subItem = (in->mask & LVCF_SUBITEM) ? in->iSubItem : index;
  HDITEM hi = HeaderItemOf(*in);
  // The format is sent even when the caller gave none, so the header item is marked as text.
  hi.mask |= HDI_FORMAT;
  hi.fmt = HDF_STRING | (c.fmt & LVCFMT_JUSTIFYMASK);
  if (!(hi.mask & HDI_WIDTH)) {
    hi.mask |= HDI_WIDTH;
    hi.cxy = 0;
  }
  int at = static_cast<int>(SendMessageA(st.header, HDM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&hi)));
  // The header is changed first; if it refuses, columns has not been touched and the two still
  // match.
  if (at < 0) return -1;
  ListViewState* now = StateOf(hwnd);
  if (!now) return -1;
  // Stored at the place the header answered with, which keeps both lists index for index.
  now->columns.insert(now->columns.begin() + at, c);
  Relayout(hwnd);
  return at;
}

BOOL GetColumn(ListViewState& st, int index, LVCOLUMN* out) {
  if (!out || index < 0 || index >= static_cast<int>(st.columns.size())) return FALSE;
  HDITEM hi{};
  hi.mask = HDI_WIDTH | HDI_ORDER | HDI_IMAGE;
  if (out->mask & LVCF_TEXT) {
    hi.mask |= HDI_TEXT;
    // The header writes the title straight into the caller's buffer. Width, order and image come
    // from the header as well; only format and sub-item are kept here.
    hi.pszText = out->pszText;
    hi.cchTextMax = out->cchTextMax;
  }
  SendMessageA(st.header, HDM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&hi));
  const Column& c = st.columns[static_cast<size_t>(index)];
  if (out->mask & LVCF_FMT) out->fmt = c.fmt;
  if (out->mask & LVCF_WIDTH) out->cx = hi.cxy;
  if (out->mask & LVCF_SUBITEM) out->iSubItem = c.subItem;
  if (out->mask & LVCF_IMAGE) out->iImage = hi.iImage;
  if (out->mask & LVCF_ORDER) out->iOrder = hi.iOrder;
  return TRUE;
}

BOOL SetColumn(HWND hwnd, ListViewState& st, int index, const LVCOLUMN* in) {
  if (!in || index < 0 || index >= static_cast<int>(st.columns.size())) return FALSE;
  Column& c = st.columns[static_cast<size_t>(index)];
  if (in->mask & LVCF_FMT) c.fmt = in->fmt;
  if (in->mask & LVCF_SUBITEM) c.subItem = in->iSubItem;
  HDITEM hi = HeaderItemOf(*in);
  if (hi.mask) SendMessageA(st.header, HDM_SETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&hi));
  Relayout(hwnd);
  return TRUE;
}

// ---- User actions ----------------------------------------------------------------------

// A click or key that moves the focus to `i`: selects it alone, or extends
// from the anchor (shift), or only moves the focus (ctrl).
void UserSelect(HWND hwnd, int i, bool shift, bool ctrl, bool toggle) {
  ListViewState* st = StateOf(hwnd);
  if (!st || !Valid(hwnd, *st, i)) return;
  bool single = StyleOf(hwnd) & LVS_SINGLESEL;
  // With single selection Shift has no range to extend, and Ctrl counts only for toggling, so Ctrl
  // with an arrow key selects the item it reaches.
  if (single) {
    shift = false;
    if (ctrl && !toggle) ctrl = false;
  }
  if (shift && st->anchor >= 0) {
    // The range runs from anchor to item in either direction, and the anchor stays for the next
    // Shift pick. With anchor 6 and item 3, rows 3 to 6 are selected.
    int a = std::min(st->anchor, i), b = std::max(st->anchor, i);
    if (!ctrl) {
      ClearOthers(hwnd, *st, LVIS_SELECTED, -1);
      if ((st = StateOf(hwnd)) == nullptr) return;
    }
    if (OwnerData(hwnd)) {
      // b is included in the selection, while the set's ends are exclusive, hence b + 1.
      st->ownerSelected.Add(a, b + 1);
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyList(hwnd, LVN_ITEMCHANGED, -1, 0, LVIS_SELECTED, 0, LVIF_STATE);
    } else {
      for (int j = a; j <= b; ++j) {
        SetState(hwnd, j, LVIS_SELECTED, LVIS_SELECTED);
        if (!StateOf(hwnd)) return;
      }
    }
  } else if (ctrl) {
    // Ctrl with an arrow key passes toggle as false: anchor and focus move and the selection stays
    // as it is.
    if (toggle) {
      UINT old = ItemState(hwnd, *st, i);
      SetState(hwnd, i, LVIS_SELECTED, (old & LVIS_SELECTED) ? 0 : LVIS_SELECTED);
    }
    if ((st = StateOf(hwnd)) != nullptr) st->anchor = i;
  } else {
    // The picked item is left out of the clearing, so one that is already selected is not switched
    // off and on again with extra notices.
    ClearOthers(hwnd, *st, LVIS_SELECTED, i);
    if ((st = StateOf(hwnd)) == nullptr) return;
    SetState(hwnd, i, LVIS_SELECTED, LVIS_SELECTED);
    if ((st = StateOf(hwnd)) != nullptr) st->anchor = i;
  }
  // The focus moves after the selection is settled, and scrolling comes last, once the index has
  // been checked anew.
  SetState(hwnd, i, LVIS_FOCUSED, LVIS_FOCUSED);
  if ((st = StateOf(hwnd)) != nullptr) EnsureVisible(hwnd, *st, i);
}

// The column under x in report view (columns in their shown order); 0 in the
// other views or beside every column.
int SubItemAt(HWND hwnd, const ListViewState& st, int x) {
  if (ViewOf(hwnd) != LVS_REPORT) return 0;
  for (int c : ColumnOrder(st)) {
    const int left = ColumnLeft(st, c);
    if (x >= left && x < left + ColumnWidth(st, c)) return c;
  }
  return 0;
}

void NotifyActivate(HWND hwnd, UINT code, int item, POINT at) {
  NMITEMACTIVATE nm{};
  nm.iItem = item;
  nm.ptAction = at;
  // The sub-item comes from x alone, so it is filled in even when no item was hit.
  if (ListViewState* st = StateOf(hwnd)) nm.iSubItem = SubItemAt(hwnd, *st, at.x);
  if (GetKeyState(VK_SHIFT) < 0) nm.uKeyFlags |= 0x0004;
  if (GetKeyState(VK_CONTROL) < 0) nm.uKeyFlags |= 0x0001;
  if (ListViewState* st = StateOf(hwnd); st && !OwnerData(hwnd) && Valid(hwnd, *st, item))
    nm.lParam = st->items[static_cast<size_t>(item)].param;
  SendNotify(hwnd, code, &nm.hdr);
}

// Where a navigation key takes the focus; -1 means that the key does not move it. Expects a list
// with at least one item. With no focus yet, arrow and page keys go to item 0; otherwise moves
// stop at the first and last items.
int KeyTarget(HWND hwnd, const ListViewState& st, WPARAM key) {
  int n = Count(hwnd, st);
  int cur = st.focus;
  DWORD view = ViewOf(hwnd);
  int per = view == LVS_REPORT ? 1 : PerLine(hwnd);
  // A page is all the lines in view: 3 columns of 10 rows in list view move 30 items.
  int page = PageLines(hwnd, st) * (view == LVS_REPORT ? 1 : per);
  int vertical = view == LVS_LIST ? 1 : per;    // up and down
  int horizontal = view == LVS_LIST ? per : 1;  // left and right
  switch (key) {
    case VK_UP: return cur < 0 ? 0 : std::max(0, cur - vertical);
    case VK_DOWN: return cur < 0 ? 0 : std::min(n - 1, cur + vertical);
    // In report view these keys scroll sideways, which OnKeyDown handles before coming here.
    case VK_LEFT: return view == LVS_REPORT ? -1 : (cur < 0 ? 0 : std::max(0, cur - horizontal));
    case VK_RIGHT: return view == LVS_REPORT ? -1 : (cur < 0 ? 0 : std::min(n - 1, cur + horizontal));
    case VK_PRIOR: return cur < 0 ? 0 : std::max(0, cur - page);
    case VK_NEXT: return cur < 0 ? 0 : std::min(n - 1, cur + page);
    case VK_HOME: return 0;
    case VK_END: return n - 1;
    default: return -1;
  }
}

HWND BeginEdit(HWND hwnd, int i);

void OnKeyDown(HWND hwnd, WPARAM key, LPARAM lParam) {
  NMLVKEYDOWN nm{};
  nm.wVKey = static_cast<WORD>(key);
  nm.flags = static_cast<UINT>(HIWORD(lParam));
  // The parent hears of the key first and may change or destroy the list, so the state is read
  // only afterwards.
  SendNotify(hwnd, LVN_KEYDOWN, &nm.hdr);
  ListViewState* st = StateOf(hwnd);
  if (!st || Count(hwnd, *st) == 0) return;
  if (key == VK_F2) {
    if ((StyleOf(hwnd) & LVS_EDITLABELS) && st->focus >= 0) BeginEdit(hwnd, st->focus);
    return;
  }
  if (key == VK_SPACE) {
    // Space selects the focused item alone; with Ctrl it flips the item and leaves the rest.
    if (st->focus >= 0) UserSelect(hwnd, st->focus, false, GetKeyState(VK_CONTROL) < 0, true);
    return;
  }
  if (ViewOf(hwnd) == LVS_REPORT && (key == VK_LEFT || key == VK_RIGHT)) {
    ScrollToX(hwnd, *st, st->scrollX + (key == VK_LEFT ? -16 : 16));
    return;
  }
  int to = KeyTarget(hwnd, *st, key);
  if (to < 0) return;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  UserSelect(hwnd, to, GetKeyState(VK_SHIFT) < 0, ctrl, false);
}

void OnButtonDown(HWND hwnd, POINT p, WPARAM keys) {
  // Taking the focus makes an open label box lose it, which ends that edit and keeps its text.
  SetFocus(hwnd);
  ListViewState* st = StateOf(hwnd);
  if (!st) return;
  if (st->edit) return;
  int i = HitTest(hwnd, *st, p, nullptr);
  if (i < 0) {
    // A click on empty space clears the selection, unless Shift or Ctrl shows that the user is
    // still building one.
    if (!(keys & (MK_SHIFT | MK_CONTROL))) ClearOthers(hwnd, *st, LVIS_SELECTED, -1);
    return;
  }
  // Pressing on an item that is already selected keeps the whole selection, so that several items
  // can be dragged together. If no drag follows, OnButtonUp reduces it to the clicked item.
  bool wasSelected = ItemState(hwnd, *st, i) & LVIS_SELECTED;
  if (!(wasSelected && !(keys & (MK_SHIFT | MK_CONTROL))))
    UserSelect(hwnd, i, keys & MK_SHIFT, keys & MK_CONTROL, true);
  else
    SetState(hwnd, i, LVIS_FOCUSED, LVIS_FOCUSED);
  if ((st = StateOf(hwnd)) == nullptr) return;
  // The press is recorded only after the selection notices, since the parent may have destroyed
  // the list in one of them.
  st->pressed = true;
  st->pressItem = i;
  st->pressAt = p;
  SetCapture(hwnd);
}

void OnMouseMove(HWND hwnd, ListViewState& st, POINT p) {
  if (!st.pressed) return;
  // Both distances must stay below the limit for the press to remain a click: 3 across and 3 down
  // does nothing, 4 across starts a drag.
  if (std::abs(p.x - st.pressAt.x) < kDragStart && std::abs(p.y - st.pressAt.y) < kDragStart) return;
  // Cleared before the notice, so further moves do not start a second drag and the release does
  // not count as a click. Item and position are copied because the parent may change the state
  // from here on.
  st.pressed = false;
  int item = st.pressItem;
  POINT at = st.pressAt;
  ReleaseCapture();
  NotifyList(hwnd, LVN_BEGINDRAG, item, 0, 0, 0, 0, at);
}

void OnButtonUp(HWND hwnd, ListViewState& st, POINT p) {
  bool wasPressed = st.pressed;
  // Remembered and cleared before the capture is released, which itself sends WM_CAPTURECHANGED to
  // this window.
  st.pressed = false;
  if (GetCapture() == hwnd) ReleaseCapture();
  if (!wasPressed) return;
  ListViewState* now = StateOf(hwnd);
  if (!now) return;
  // A plain click on one of several selected items leaves it selected alone.
  int i = HitTest(hwnd, *now, p, nullptr);
  if (i >= 0 && i == now->pressItem && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 &&
      SelectedCount(hwnd, *now) > 1)
    UserSelect(hwnd, i, false, false, false);
  NotifyActivate(hwnd, NM_CLICK, i, p);
}

// ---- Label editing -----------------------------------------------------------------------

void EndEdit(HWND hwnd, bool accept);

// Stands in front of the edit box's own procedure to catch the keys and the focus loss that end a
// label edit. It finds that procedure through the parent list, and falls back to the default one
// when the list does not name this box as its current edit.
LRESULT CALLBACK LabelEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND list = GetParent(edit);
  ListViewState* st = StateOf(list);
  WNDPROC base = st && st->edit == edit ? st->editProc : nullptr;
  if (!base) return DefWindowProcA(edit, message, wParam, lParam);
  switch (message) {
    // Keeps a dialog from taking Enter and Escape for its buttons before the box sees them.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | CallWindowProcA(base, edit, message, wParam, lParam);
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        EndEdit(list, wParam == VK_RETURN);
        // EndEdit has destroyed the box, so the message must not go on to its procedure.
        return 0;
      }
      break;
    case WM_CHAR:
      // The same keys also arrive as characters; they are swallowed so that the box does not act
      // on them.
      if (wParam == '\r' || wParam == 27) return 0;
      break;
    case WM_KILLFOCUS: {
      // The box handles its focus loss first, as it is destroyed in the next step.
      LRESULT r = CallWindowProcA(base, edit, message, wParam, lParam);
      EndEdit(list, true);
      return r;
    }
    default: break;
  }
  return CallWindowProcA(base, edit, message, wParam, lParam);
}

HWND BeginEdit(HWND hwnd, int i) {
  ListViewState* st = StateOf(hwnd);
  if (!st) return nullptr;
  // Only one box can be open; an earlier edit is dropped without keeping its text.
  if (st->edit) EndEdit(hwnd, false);
  if ((st = StateOf(hwnd)) == nullptr || !Valid(hwnd, *st, i)) return nullptr;
  std::string text = CellText(hwnd, *st, i, 0);
  NMLVDISPINFO di{};
  di.item.mask = LVIF_TEXT;
  di.item.iItem = i;
  di.item.pszText = text.data();
  di.item.cchTextMax = static_cast<int>(text.size()) + 1;
  // A nonzero answer from the parent forbids the edit.
  if (SendNotify(hwnd, LVN_BEGINLABELEDIT, &di.hdr)) return nullptr;
  if ((st = StateOf(hwnd)) == nullptr || !Valid(hwnd, *st, i)) return nullptr;
  // Scrolling comes before measuring, because the box is placed over the label's position in the
  // client.
  EnsureVisible(hwnd, *st, i);
  RECT r = ItemPart(hwnd, *st, i, LVIR_LABEL);
  HWND edit = CreateWindowExA(0, "EDIT", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r.left, r.top,
                              std::max(40, static_cast<int>(r.right - r.left)), r.bottom - r.top, hwnd, nullptr, nullptr,
                              nullptr);
  if (!edit || (st = StateOf(hwnd)) == nullptr) return nullptr;
  SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont(hwnd)), FALSE);
  // Recorded before the procedure is swapped, since LabelEditProc serves only the box that the
  // state names.
  st->edit = edit;
  st->editItem = i;
  st->editProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LabelEditProc)));
  SendMessageA(edit, EM_SETSEL, 0, -1);
  // The focus is given last, when the new procedure is in place to notice its loss.
  SetFocus(edit);
  return edit;
}

void EndEdit(HWND hwnd, bool accept) {
  ListViewState* st = StateOf(hwnd);
  if (!st || !st->edit) return;
  HWND edit = st->edit;
  int i = st->editItem;
  char buffer[kTextBuffer] = {};
  // Text and item index are read now, because the box is about to be destroyed and the state
  // cleared.
  GetWindowTextA(edit, buffer, kTextBuffer);
  // The box goes back to its own procedure, so a focus change while it goes
  // does not end the edit twice.
  SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(st->editProc));
  // With edit cleared, a nested call during the destruction or the focus change returns at once.
  st->edit = nullptr;
  st->editItem = -1;
  // Asked before the box goes. The list takes the focus back only if the box had it, so a click
  // into another window does not lose its focus again.
  bool hadFocus = GetFocus() == edit;
  DestroyWindow(edit);
  if (hadFocus && IsWindow(hwnd)) SetFocus(hwnd);
  if ((st = StateOf(hwnd)) == nullptr || !Valid(hwnd, *st, i)) return;
  NMLVDISPINFO di{};
  di.item.mask = LVIF_TEXT;
  di.item.iItem = i;
  // A null text tells the parent that the edit was cancelled.
  di.item.pszText = accept ? buffer : nullptr;
  di.item.cchTextMax = kTextBuffer;
  if (!OwnerData(hwnd)) di.item.lParam = st->items[static_cast<size_t>(i)].param;
  LRESULT keep = SendNotify(hwnd, LVN_ENDLABELEDIT, &di.hdr);
  // The new text is kept only if the parent answers nonzero; for owner data the parent stores it
  // itself.
  if (!accept || !keep || (st = StateOf(hwnd)) == nullptr || OwnerData(hwnd) || !Valid(hwnd, *st, i)) return;
  Cell& label = st->items[static_cast<size_t>(i)].cells[0];
  if (label.callback) return;  // the parent keeps the text
  label.text = buffer;
  InvalidateItem(hwnd, i);
}

// ---- Header notifications --------------------------------------------------------------------

LRESULT OnHeaderNotify(HWND hwnd, NMHDR* hdr) {
  // Passes the header's notices on to the list's parent and then acts on those that concern the
  // list. Notices from other windows are ignored.
  ListViewState* st = StateOf(hwnd);
  if (!st || hdr->hwndFrom != st->header) return 0;
  auto* nm = reinterpret_cast<NMHEADER*>(hdr);
  // The list's parent hears its header too, as if the header were its own.
  LRESULT answer = SendMessageA(GetParent(hwnd), WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
  if ((st = StateOf(hwnd)) == nullptr) return answer;
  switch (hdr->code) {
    case HDN_ITEMCLICK:
      // The click is reported with the column's sub-item, which need not match its index.
      if (!(StyleOf(hwnd) & LVS_NOSORTHEADER) && nm->iItem >= 0 && nm->iItem < static_cast<int>(st->columns.size()))
        NotifyList(hwnd, LVN_COLUMNCLICK, -1, st->columns[static_cast<size_t>(nm->iItem)].subItem);
      return 0;
    // TRUE stops the header from dragging columns unless the list was given LVS_EX_HEADERDRAGDROP.
    case HDN_BEGINDRAG: return (st->exStyle & LVS_EX_HEADERDRAGDROP) ? answer : TRUE;
    case HDN_ITEMCHANGED:
    case HDN_ENDDRAG:
      // A nonzero answer refuses the new order, so there is nothing to lay out again.
      if (hdr->code == HDN_ENDDRAG && answer) return answer;
      Relayout(hwnd);
      return answer;
    default: return answer;
  }
}

// Point and index are decoded up front and mean something only for messages that carry them. The
// index keeps its sign, so that -1 can stand for all items or for a search from the start.
LRESULT CALLBACK ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ListViewState* st = StateOf(hwnd);
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  auto index = static_cast<int>(static_cast<std::intptr_t>(wParam));
  switch (message) {
    case WM_NCCREATE:
      if (user::WindowRecord* w = user::Find(hwnd)) w->state = std::make_unique<ListViewState>();
      return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_CREATE: {
      // Made without WS_VISIBLE; PlaceHeader shows it only in report view.
      HWND header = CreateWindowExA(0, WC_HEADER, "", WS_CHILD | HDS_BUTTONS | HDS_FULLDRAG, 0, 0, 0, 0, hwnd, nullptr,
                                    nullptr, nullptr);
      // Creating the child can run other code; without a state there is no list to finish, and -1
      // makes the creation fail.
      if ((st = StateOf(hwnd)) == nullptr) return -1;
      st->header = header;
      Relayout(hwnd);
      return 0;
    }
    case WM_DESTROY:
      // Lets the parent hear of the deletion of the items while the window still exists, so that
      // it can release what their values refer to.
      if (st && !OwnerData(hwnd)) DeleteAll(hwnd);
      return 0;
    case WM_PAINT: return PaintControl(hwnd, &Paint);
    // Paint fills the whole client, so a separate erase would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
      Relayout(hwnd);
      return 0;
    case WM_SETFONT:
      if (st) {
        st->font = reinterpret_cast<HFONT>(wParam);
        if (st->header) SendMessageA(st->header, WM_SETFONT, wParam, lParam);
      }
      Relayout(hwnd);
      return 0;
    case WM_GETFONT: return st ? reinterpret_cast<LRESULT>(st->font) : 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      if (st) st->focused = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      {
        NMHDR nm{};
        SendNotify(hwnd, NM_SETFOCUS, &nm);
      }
      return 0;
    case WM_KILLFOCUS:
      if (st) st->focused = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      {
        NMHDR nm{};
        SendNotify(hwnd, NM_KILLFOCUS, &nm);
      }
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      if (st) OnScroll(hwnd, *st, message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      if (st) ScrollToLine(hwnd, *st, st->top + WheelLines(wParam));
      return 0;
    case WM_LBUTTONDOWN: OnButtonDown(hwnd, p, wParam); return 0;
    case WM_MOUSEMOVE:
      if (st) OnMouseMove(hwnd, *st, p);
      return 0;
    case WM_LBUTTONUP:
      if (st) OnButtonUp(hwnd, *st, p);
      return 0;
    case WM_CAPTURECHANGED:
      // When another window takes the capture the release may never arrive here, so the press is
      // forgotten and later moves do not start a drag.
      if (st && reinterpret_cast<HWND>(lParam) != hwnd) st->pressed = false;
      return 0;
    case WM_LBUTTONDBLCLK:
      if (st) NotifyActivate(hwnd, NM_DBLCLK, HitTest(hwnd, *st, p, nullptr), p);
      return 0;
    case WM_RBUTTONDOWN: {
      SetFocus(hwnd);
      if ((st = StateOf(hwnd)) == nullptr) return 0;
      int i = HitTest(hwnd, *st, p, nullptr);
      // A right click on a selected item keeps the whole selection, so a menu can act on all of
      // it; elsewhere the item is selected alone.
      if (i >= 0 && !(ItemState(hwnd, *st, i) & LVIS_SELECTED)) UserSelect(hwnd, i, false, false, false);
      NotifyActivate(hwnd, NM_RCLICK, i, p);
      return 0;
    }
    case WM_KEYDOWN: OnKeyDown(hwnd, wParam, lParam); return 0;
    case WM_NOTIFY: return OnHeaderNotify(hwnd, reinterpret_cast<NMHDR*>(lParam));
    case LVM_GETITEMCOUNT: return st ? Count(hwnd, *st) : 0;
    case LVM_SETITEMCOUNT: return st ? SetItemCount(hwnd, *st, index, lParam) : FALSE;
    case LVM_INSERTITEM: return st ? InsertItem(hwnd, *st, reinterpret_cast<const LVITEM*>(lParam)) : -1;
    case LVM_SETITEM: return st ? SetItemData(hwnd, *st, reinterpret_cast<const LVITEM*>(lParam)) : FALSE;
    case LVM_GETITEM: return st ? GetItemData(hwnd, *st, reinterpret_cast<LVITEM*>(lParam)) : FALSE;
    case LVM_SETITEMTEXT: {
      auto* in = reinterpret_cast<LVITEM*>(lParam);
      if (!st || !in) return FALSE;
      // Works on a copy, because the item comes from wParam and the caller's structure is left as
      // it was.
      LVITEM change = *in;
      change.mask = LVIF_TEXT;
      change.iItem = index;
      return SetItemData(hwnd, *st, &change);
    }
    case LVM_GETITEMTEXT: {
      auto* out = reinterpret_cast<LVITEM*>(lParam);
      if (!st || !out || !Valid(hwnd, *st, index) || !out->pszText || out->cchTextMax <= 0) return 0;
      CopyTextOut(CellText(hwnd, *st, index, out->iSubItem), out->pszText, out->cchTextMax);
      return static_cast<LRESULT>(std::strlen(out->pszText));
    }
    case LVM_DELETEITEM: return DeleteItem(hwnd, index);
    case LVM_DELETEALLITEMS: return DeleteAll(hwnd);
    case LVM_SETITEMSTATE: {
      auto* in = reinterpret_cast<const LVITEM*>(lParam);
      if (!in) return FALSE;
      if (index == -1) return SetStateAll(hwnd, in->stateMask, in->state);
      return SetState(hwnd, index, in->stateMask, in->state);
    }
    case LVM_GETITEMSTATE: return st ? ItemState(hwnd, *st, index) & static_cast<UINT>(lParam) : 0;
    case LVM_GETSELECTEDCOUNT: return st ? SelectedCount(hwnd, *st) : 0;
    case LVM_GETNEXTITEM: return st ? NextItem(hwnd, *st, index, static_cast<UINT>(LOWORD(lParam))) : -1;
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      // The rectangle's left field carries the requested part in and is overwritten by the answer.
      if (!st || !r || !Valid(hwnd, *st, index) || r->left < LVIR_BOUNDS || r->left > LVIR_SELECTBOUNDS) return FALSE;
      *r = ItemPart(hwnd, *st, index, r->left);
      return TRUE;
    }
    case LVM_HITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
      if (!st || !info) return -1;
      info->iItem = HitTest(hwnd, *st, info->pt, &info->flags);
      info->iSubItem = 0;
      return info->iItem;
    }
    case LVM_ENSUREVISIBLE: return st ? EnsureVisible(hwnd, *st, index) : FALSE;
    case LVM_SCROLL:
      if (!st) return FALSE;
      if (ViewOf(hwnd) == LVS_REPORT) {
        ScrollToX(hwnd, *st, st->scrollX + index);
        // The vertical amount comes in pixels but scrolling goes by whole rows: 40 pixels with
        // 17-pixel rows move 2 rows.
        ScrollToLine(hwnd, *st, st->top + static_cast<int>(lParam) / CellSize(hwnd).cy);
      } else {
        ScrollToLine(hwnd, *st, st->top + (ViewOf(hwnd) == LVS_LIST ? index / kListColumnWidth
                                                                    : static_cast<int>(lParam) / CellSize(hwnd).cy));
      }
      return TRUE;
    case LVM_REDRAWITEMS:
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_ARRANGE:
      // Icons always sit on the grid in index order, so arranging only redraws.
      if (!st || ViewOf(hwnd) == LVS_REPORT || ViewOf(hwnd) == LVS_LIST) return FALSE;
      Relayout(hwnd);
      return TRUE;
    case LVM_GETTOPINDEX: return st ? VisibleRange(hwnd, *st).first : 0;
    case LVM_GETCOUNTPERPAGE:
      if (!st) return 0;
      return ViewOf(hwnd) == LVS_REPORT ? PageLines(hwnd, *st) : PageLines(hwnd, *st) * PerLine(hwnd);
    case LVM_CREATEDRAGIMAGE: return reinterpret_cast<LRESULT>(CreateDragImage(hwnd, index, reinterpret_cast<POINT*>(lParam)));
    case LVM_SETIMAGELIST: {
      if (!st || index < LVSIL_NORMAL || index > LVSIL_STATE) return 0;
      HIMAGELIST old = st->images[index];
      st->images[index] = reinterpret_cast<HIMAGELIST>(lParam);
      Relayout(hwnd);
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
      return st && index >= LVSIL_NORMAL && index <= LVSIL_STATE ? reinterpret_cast<LRESULT>(st->images[index]) : 0;
    case LVM_EDITLABEL:
      if (index < 0) {
        EndEdit(hwnd, false);
        return 0;
      }
      return reinterpret_cast<LRESULT>(BeginEdit(hwnd, index));
    case LVM_GETEDITCONTROL: return st ? reinterpret_cast<LRESULT>(st->edit) : 0;
    case LVM_INSERTCOLUMN: return st ? InsertColumn(hwnd, *st, index, reinterpret_cast<const LVCOLUMN*>(lParam)) : -1;
    case LVM_GETCOLUMN: return st ? GetColumn(*st, index, reinterpret_cast<LVCOLUMN*>(lParam)) : FALSE;
    case LVM_SETCOLUMN: return st ? SetColumn(hwnd, *st, index, reinterpret_cast<const LVCOLUMN*>(lParam)) : FALSE;
    case LVM_DELETECOLUMN:
      if (!st || index < 0 || index >= static_cast<int>(st->columns.size())) return FALSE;
      SendMessageA(st->header, HDM_DELETEITEM, wParam, 0);
      // Deleting from the header may run other code, so the state is fetched again before the
      // matching entry goes from columns.
      if ((st = StateOf(hwnd)) == nullptr) return FALSE;
      st->columns.erase(st->columns.begin() + index);
      Relayout(hwnd);
      return TRUE;
    case LVM_GETCOLUMNWIDTH:
      if (!st) return 0;
      if (ViewOf(hwnd) == LVS_LIST) return kListColumnWidth;
      return index >= 0 && index < static_cast<int>(st->columns.size()) ? ColumnWidth(*st, index) : 0;
    case LVM_SETCOLUMNWIDTH: {
      if (!st || index < 0 || index >= static_cast<int>(st->columns.size())) return FALSE;
      HDITEM hi{};
      hi.mask = HDI_WIDTH;
      hi.cxy = std::max(0, static_cast<int>(static_cast<short>(LOWORD(lParam))));
      return SendMessageA(st->header, HDM_SETITEM, wParam, reinterpret_cast<LPARAM>(&hi));
    }
    case LVM_SETCOLUMNORDERARRAY:
      if (!st || !SendMessageA(st->header, HDM_SETORDERARRAY, wParam, lParam)) return FALSE;
      Relayout(hwnd);
      return TRUE;
    case LVM_GETCOLUMNORDERARRAY: return st ? SendMessageA(st->header, HDM_GETORDERARRAY, wParam, lParam) : FALSE;
    case LVM_GETHEADER: return st ? reinterpret_cast<LRESULT>(st->header) : 0;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      if (!st) return 0;
      DWORD old = st->exStyle;
      // A mask of zero means that all the bits are replaced; otherwise bits outside the mask keep
      // their value.
      DWORD mask = wParam ? static_cast<DWORD>(wParam) : ~0u;
      st->exStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
      if (st->header) {
        DWORD hs = static_cast<DWORD>(GetWindowLongPtrA(st->header, GWL_STYLE));
        // Mirrored into the header's own style, so that the header offers column dragging only
        // while the list allows it.
        hs = (st->exStyle & LVS_EX_HEADERDRAGDROP) ? (hs | HDS_DRAGDROP) : (hs & ~HDS_DRAGDROP);
        SetWindowLongPtrA(st->header, GWL_STYLE, static_cast<LONG_PTR>(hs));
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return st ? st->exStyle : 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterListViewClass() {
  // CS_DBLCLKS makes the second press arrive as WM_LBUTTONDBLCLK, which NM_DBLCLK depends on.
  user::AddSystemClass(WC_LISTVIEW, CS_DBLCLKS, &ListViewProc, 0, LoadCursorA(nullptr, IDC_ARROW), nullptr);
}

}  // namespace pl3::controls
