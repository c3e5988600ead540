/*
 * Shared helpers let a control paint, take its font and colours and report events to its parent,
 * while ItemList keeps the rows of a list and asks the parent about what it cannot decide itself.
 * Insert finds a place through Compare, stores the row, then has Measure set its height; Erase
 * removes a row before telling the parent. DrawListItem paints a row or hands it to the parent.
 * Parent messages are sent synchronously, so the parent's code runs inside these calls and may
 * change the list or destroy the window before they return.
 */
#include "platform/controls/control_common.h"

#include <cstring>

#include "platform/menus.h"
#include "platform/text_case.h"

namespace pl3::controls {

LRESULT PaintControl(HWND control, void (*paint)(HWND, HDC)) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(control, &ps);
  if (dc) paint(control, dc);
  // EndPaint runs even when there was no DC to paint on, so each BeginPaint has its partner.
  EndPaint(control, &ps);
  return 0;
}

void Notify(HWND control, WORD code) {
  HWND parent = GetParent(control);
  if (!parent) return;
  SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
               reinterpret_cast<LPARAM>(control));
}

HFONT ControlFont(HWND control) {
  auto font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
  // A control answers WM_GETFONT with null until a font is set, so the stock font stands in; stock
  // objects need no deleting.
  return font ? font : reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

HBRUSH PrepareDC(HWND control, HDC dc, UINT ctlColorMessage) {
  // The font goes in before the parent is asked, so the parent's handler gets a DC that already
  // has it.
  SelectObject(dc, ControlFont(control));
  HWND parent = GetParent(control);
  auto brush = reinterpret_cast<HBRUSH>(
      parent ? SendMessageA(parent, ctlColorMessage, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control))
             : 0);
  // With no parent, or a null answer from it, the default window procedure sets the colours and
  // supplies the brush. The caller only borrows the brush and must not delete it.
  if (!brush) brush = reinterpret_cast<HBRUSH>(DefWindowProcA(control, ctlColorMessage, reinterpret_cast<WPARAM>(dc),
                                                              reinterpret_cast<LPARAM>(control)));
  return brush;
}

int WheelLines(WPARAM wParam) {
  UINT lines = kWheelScrollLines;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  // Multiplying before dividing keeps part of a notch: with 3 lines, a delta of 120 gives -3 and a
  // delta of -60 gives 1.
  return -GET_WHEEL_DELTA_WPARAM(wParam) * static_cast<int>(lines) / WHEEL_DELTA;
}

int FontHeight(HWND control) {
  HDC dc = GetDC(control);
  if (!dc) return 13;
  SelectObject(dc, ControlFont(control));
  TEXTMETRICA tm{};
  int h = GetTextMetricsA(dc, &tm) ? tm.tmHeight : 13;
  ReleaseDC(control, dc);
  return h > 0 ? h : 13;
}

int ItemList::Compare(int index, LPARAM value) {
  if (hasStrings) {
    // A null string is stored as the empty one (Insert), so it sorts as one.
    auto text = reinterpret_cast<LPCSTR>(value);
    return CompareNoCase(items[static_cast<size_t>(index)].text, text ? text : "");
  }
  // Without strings only the parent can order the values. The new value is not in the list yet, so
  // its item index is -1; a negative answer puts the stored item first.
  COMPAREITEMSTRUCT cis{ctlType, static_cast<UINT>(GetDlgCtrlID(owner)), owner, static_cast<UINT>(index),
                        items[static_cast<size_t>(index)].data, static_cast<UINT>(-1), static_cast<ULONG_PTR>(value), 0};
  return static_cast<int>(SendMessageA(GetParent(owner), WM_COMPAREITEM, static_cast<WPARAM>(cis.CtlID),
                                       reinterpret_cast<LPARAM>(&cis)));
}

int ItemList::Insert(int index, LPARAM value) {
  ListItem item;
  if (hasStrings)
    item.text = value ? reinterpret_cast<LPCSTR>(value) : "";
  else
    item.data = static_cast<ULONG_PTR>(value);
  if (sorted) {
    // The first place whose item sorts after the new one.
    int lo = 0, hi = Count();
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      // Equal items send the search right, so a duplicate lands after those already there: adding
      // "c" to a, c, c moves lo from 0 to 2 to 3.
      if (Compare(mid, value) <= 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    index = lo;
  } else if (index < 0 || index > Count()) {
    index = Count();
  }
  items.insert(items.begin() + index, std::move(item));
  // Measure reads the row by its index, so it has to be in the vector already.
  Measure(index);
  return index;
}

int ItemList::InsertAt(int index, LPARAM value) {
  bool wasSorted = sorted;
  // With sorting off, Insert takes the index as given, or appends when it is out of range.
  sorted = false;
  int i = Insert(index, value);
  sorted = wasSorted;
  return i;
}

LRESULT ItemList::Answer(Query q, WPARAM wParam, LPARAM lParam) {
  auto index = static_cast<int>(static_cast<std::intptr_t>(wParam));
  // Searches come before the index check because their index is a starting row, and -1 is a valid
  // start.
  if (q == Query::Find || q == Query::FindExact)
    return Find(index, reinterpret_cast<LPCSTR>(lParam), q == Query::FindExact);
  if (!Valid(index)) return -1;
  ListItem& it = items[static_cast<size_t>(index)];
  switch (q) {
    case Query::GetText:
      if (!lParam) return -1;
      if (!hasStrings) {
        std::memcpy(reinterpret_cast<void*>(lParam), &it.data, sizeof it.data);
        return sizeof it.data;
      }
      // The terminator is copied too, so the buffer needs one byte more than TextLength reports.
      std::memcpy(reinterpret_cast<char*>(lParam), it.text.c_str(), it.text.size() + 1);
      return static_cast<LRESULT>(it.text.size());
    case Query::TextLength: return hasStrings ? static_cast<LRESULT>(it.text.size()) : sizeof(ULONG_PTR);
    case Query::GetData: return static_cast<LRESULT>(it.data);
    case Query::SetData: it.data = static_cast<ULONG_PTR>(lParam); return 0;
    default: return -1;
  }
}

void ItemList::Measure(int index) {
  ListItem& item = items[static_cast<size_t>(index)];
  item.height = itemHeight;
  if (!ownerDrawn || !variable) return;
  MEASUREITEMSTRUCT mis{ctlType, static_cast<UINT>(GetDlgCtrlID(owner)), static_cast<UINT>(index), 0,
                        static_cast<UINT>(itemHeight), item.data};
  SendMessageA(GetParent(owner), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  // The parent may have changed the list while answering, so the index is checked again and the
  // row looked up afresh.
  if (Valid(index)) items[static_cast<size_t>(index)].height = static_cast<int>(mis.itemHeight);
}

bool ItemList::Erase(int index) {
  if (!Valid(index)) return false;
  // The copy keeps the data for WM_DELETEITEM, which goes out when the row has already left the
  // list.
  ListItem item = items[static_cast<size_t>(index)];
  items.erase(items.begin() + index);
  if (!noData && (ownerDrawn || item.data)) {
    DELETEITEMSTRUCT dis{ctlType, static_cast<UINT>(GetDlgCtrlID(owner)), static_cast<UINT>(index), owner, item.data};
    SendMessageA(GetParent(owner), WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
  }
  return true;
}

void ItemList::Clear() {
  while (!items.empty()) Erase(Count() - 1);
}

int ItemList::Find(int start, const char* text, bool exact) const {
  int n = Count();
  if (n == 0 || !text) return -1;
  for (int k = 1; k <= n; ++k) {
    // The search begins after start and wraps, testing start last: with 4 rows and start 2 the
    // order is 3, 0, 1, 2. A start of -1 begins at row 0.
    int i = (start + k) % n;
    if (start < -1 || start >= n) i = k - 1;
    const ListItem& item = items[static_cast<size_t>(i)];
    if (!hasStrings) {
      if (item.data == reinterpret_cast<ULONG_PTR>(text)) return i;
      continue;
    }
    if (exact ? EqualsNoCase(item.text, text) : StartsWithNoCase(item.text, text)) return i;
  }
  return -1;
}

void DrawListItem(const ItemList& list, HDC dc, int index, const RECT& rc, bool selected, bool focus,
                  UINT extraState, HBRUSH background) {
  if (list.ownerDrawn) {
    DRAWITEMSTRUCT dis{list.ctlType,
                       static_cast<UINT>(GetDlgCtrlID(list.owner)),
                       static_cast<UINT>(index),
                       ODA_DRAWENTIRE,
                       (selected ? ODS_SELECTED : 0u) | (focus ? ODS_FOCUS : 0u) | extraState,
                       list.owner,
                       dc,
                       rc,
                       list.Valid(index) ? list.items[static_cast<size_t>(index)].data : 0};
    SendMessageA(GetParent(list.owner), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  RECT r = rc;
  FillRect(dc, &r, selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : background);
  if (list.Valid(index)) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    r.left += 2;
    // A list box with tab stops lays its tabs out as space.
    const bool tabs = list.ctlType == ODT_LISTBOX && list.owner &&
                      (GetWindowLongPtrA(list.owner, GWL_STYLE) & LBS_USETABSTOPS) != 0;
    // The tab style is tested for list boxes only, since the same bit has another meaning in a
    // combo box's style.
    DrawTextA(dc, list.items[static_cast<size_t>(index)].text.c_str(), -1, &r,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (tabs ? DT_EXPANDTABS : 0u));
  }
  if (focus) DrawFocusRect(dc, &rc);
}

}  // namespace pl3::controls
