// The LISTBOX control: single, multiple and extended selection, sorted lists,
// item data, owner-drawn fixed and variable items (WM_MEASUREITEM,
// WM_DRAWITEM, WM_COMPAREITEM, WM_DELETEITEM), LBN_SELCHANGE and LBN_DBLCLK,
// and sideways scrolling over the horizontal extent its owner sets.
#include <algorithm>

#include "platform/controls/control_common.h"
#include "platform/scroll.h"

namespace pl3::controls {

namespace {

// What one LISTBOX window remembers. WM_NCCREATE makes it and hands it to the window's record, and
// the handlers fetch it again through StateOf after calls that can run the owner's code, because
// the owner may destroy the window there. Row heights, texts and per-row selected flags live in
// list; cur, anchor and top are indexes into it and have to be put right whenever rows come or go.
struct ListBoxState : user::WindowState {
  ItemList list;
  // -1 means no row. In a single-selection list this index is the whole selection; the rows' own
  // selected flags are not consulted.
  int cur = -1;     // single selection, or the caret of a multiple-selection list
  // The fixed end of a Shift range in an extended-selection list. While it is -1, a Shift pick is
  // handled as one without Shift.
  int anchor = -1;
  // Index of the first row drawn. Its upper edge is y = 0, and ItemTop and ItemAt measure from
  // there.
  int top = 0;
  bool focused = false;
  // Set from button press to release; mouse moves change the selection only in between.
  bool tracking = false;
  bool scrollBar = false;  // made with WS_VSCROLL: the bar shows while the items overflow
  bool sideBar = false;    // made with WS_HSCROLL: the bar shows while the extent is wider than the list
  HFONT font = nullptr;
  int horizontalExtent = 0;  // pixels; the list scrolls sideways over it when made with WS_HSCROLL
  int left = 0;              // pixels scrolled sideways
};

// A press on a side arrow moves this many pixels.
constexpr int kSideLine = 8;

// Null when the window has no record, when its state has not been made yet, or when the state
// belongs to another class, so callers test the result before use.
ListBoxState* StateOf(HWND hwnd) {
  user::WindowRecord* w = user::Find(hwnd);
  return w ? dynamic_cast<ListBoxState*>(w->state.get()) : nullptr;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)); }
// Either style makes selection a matter of the per-row flags; with neither, cur alone says what is
// selected.
bool MultiSel(HWND hwnd) { return StyleOf(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }

// Adds up the heights between top and the row, so rows of different heights work and rows above
// the view come out negative. With 16-pixel rows and top 3, row 5 gives 32 and row 1 gives -32.
// The cost follows the distance from top.
int ItemTop(ListBoxState& st, int index) {
  int y = 0;
  if (index >= st.top)
    for (int i = st.top; i < index; ++i) y += st.list.items[static_cast<size_t>(i)].height;
  else
    for (int i = index; i < st.top; ++i) y -= st.list.items[static_cast<size_t>(i)].height;
  return y;
}

// A row in the list's own coordinates, which start at the text's left edge:
// scrolled sideways, the visible part begins `left` pixels in, so the row
// runs to the client width past that.
RECT ItemRect(HWND hwnd, ListBoxState& st, int index) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int y = ItemTop(st, index);
  return RECT{0, y, rc.right + st.left,
              y + (st.list.Valid(index) ? st.list.items[static_cast<size_t>(index)].height : st.list.itemHeight)};
}

// Walks down from top adding heights; a row owns the pixels from the previous row's bottom up to,
// but not including, its own. With 16-pixel rows and top 2, y = 16 fails against row 2 (16 < 16)
// and lands on row 3. Points above the client or below the last row give -1. The client's bottom
// is not tested, so dragging below the window can name a hidden row, which the pick then scrolls
// into view.
int ItemAt(HWND hwnd, ListBoxState& st, POINT p) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (p.y < 0) return -1;
  int y = 0;
  for (int i = st.top; i < st.list.Count(); ++i) {
    y += st.list.items[static_cast<size_t>(i)].height;
    if (p.y < y) return i;
  }
  return -1;
}

// Rounds down: 100 pixels with 16-pixel rows give 6. It divides by the default height, so in a
// variable-height list it is an estimate. The result is at least 1, which keeps a page step from
// being zero.
int VisibleCount(HWND hwnd, ListBoxState& st) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return std::max(1, (rc.bottom - rc.top) / std::max(1, st.list.itemHeight));
}

int ClientWidth(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return std::max(0, static_cast<int>(rc.right));
}

// The furthest the list scrolls sideways: the extent's last page.
int LastLeft(HWND hwnd, const ListBoxState& st) {
  // With an extent of 500 and a client 200 wide the limit is 300. Without a side bar the limit is
  // 0, so the list stays unscrolled whatever extent the owner sets.
  return st.sideBar ? std::max(0, st.horizontalExtent - ClientWidth(hwnd)) : 0;
}

// The side bar: a position per pixel of the extent, a page of the client
// width. Showing or hiding it changes the client area; the WM_SIZE that
// follows syncs the bars again.
void SyncSideBar(HWND hwnd) {
  ListBoxState* st = StateOf(hwnd);
  if (!st || !st->sideBar) return;
  // The extent or the client width may have changed since the last scroll. If the extent shrinks
  // from 500 to 300 with a 200-pixel client, a position of 250 comes back to 100.
  st->left = std::clamp(st->left, 0, LastLeft(hwnd, *st));
  // The range's upper end is inclusive, hence the minus one. The furthest thumb position is that
  // end minus the page plus one: 499 - 200 + 1 = 300, which agrees with LastLeft.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, st->horizontalExtent - 1),
                static_cast<UINT>(ClientWidth(hwnd)), st->left, 0};
  SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
}

// The vertical bar: a position per item, a page of the rows that fit.
void SyncScrollBar(HWND hwnd) {
  ListBoxState* st = StateOf(hwnd);
  if (!st) return;
  // A list made without WS_VSCROLL skips the call, because SetScrollInfo could make a bar appear.
  if (st->scrollBar) {
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, st->list.Count() - 1),
                  static_cast<UINT>(VisibleCount(hwnd, *st)), st->top, 0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  }
  SyncSideBar(hwnd);
}

// The common last step after a change to rows, selection or scroll position: change the state
// first, then call this. LBS_NOREDRAW holds back only the repaint; the scroll bars are still
// brought up to date.
void Redraw(HWND hwnd) {
  SyncScrollBar(hwnd);
  if (!(StyleOf(hwnd) & LBS_NOREDRAW)) InvalidateRect(hwnd, nullptr, TRUE);
}

// Takes positions outside the range and clamps them so that the last page stays full: 20 rows with
// 6 visible stop at top 14. An unchanged position returns early and costs no repaint.
void ScrollTo(HWND hwnd, ListBoxState& st, int top) {
  int last = std::max(0, st.list.Count() - VisibleCount(hwnd, st));
  top = std::clamp(top, 0, last);
  if (top == st.top) return;
  st.top = top;
  Redraw(hwnd);
}

void OnVScroll(HWND hwnd, ListBoxState& st, WORD code) {
  int page = VisibleCount(hwnd, st);
  switch (code) {
    case SB_LINEUP: ScrollTo(hwnd, st, st.top - 1); break;
    case SB_LINEDOWN: ScrollTo(hwnd, st, st.top + 1); break;
    case SB_PAGEUP: ScrollTo(hwnd, st, st.top - page); break;
    case SB_PAGEDOWN: ScrollTo(hwnd, st, st.top + page); break;
    case SB_TOP: ScrollTo(hwnd, st, 0); break;
    // The row count lies past the last position; ScrollTo clamps it to the last page.
    case SB_BOTTOM: ScrollTo(hwnd, st, st.list.Count()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The drag position is read from the bar because the one packed in the message has only 16
      // bits and would wrap in lists of more than 65535 rows.
      SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      GetScrollInfo(hwnd, SB_VERT, &si);
      ScrollTo(hwnd, st, si.nTrackPos);
      break;
    }
    default: break;
  }
}

void ScrollSideways(HWND hwnd, ListBoxState& st, int left) {
  left = std::clamp(left, 0, LastLeft(hwnd, st));
  if (left == st.left) return;
  st.left = left;
  Redraw(hwnd);
}

void OnHScroll(HWND hwnd, ListBoxState& st, WORD code) {
  int left = st.left;
  if (code == SB_RIGHT)
    ScrollSideways(hwnd, st, LastLeft(hwnd, st));  // however wide the extent
  else if (ScrollCodePosition(hwnd, SB_HORZ, code, kSideLine, std::max(kSideLine, ClientWidth(hwnd)), left))
    ScrollSideways(hwnd, st, left);
}

// Changes top only and does not repaint, so callers follow it with Redraw. A row above the view
// becomes the first one. For a row below, top advances one row at a time, since heights may
// differ, until the row's bottom fits: with 16-pixel rows, a 100-pixel client and top 0, row 8
// stops at top 3, where its bottom is 96. A row taller than the client ends up at the top.
void EnsureVisible(HWND hwnd, ListBoxState& st, int index) {
  if (!st.list.Valid(index)) return;
  if (index < st.top) {
    st.top = index;
    return;
  }
  RECT rc;
  GetClientRect(hwnd, &rc);
  while (st.top < index && ItemRect(hwnd, st, index).bottom > rc.bottom) ++st.top;
}

// In a multiple-selection list the index goes straight into items, so the caller must have checked
// it.
bool IsSelected(HWND hwnd, ListBoxState& st, int i) {
  if (MultiSel(hwnd)) return st.list.items[static_cast<size_t>(i)].selected;
  return i == st.cur;
}

void Paint(HWND hwnd, HDC dc) {
  ListBoxState* st = StateOf(hwnd);
  if (!st) return;
  HBRUSH brush = PrepareDC(hwnd, dc, WM_CTLCOLORLISTBOX);
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(dc, &rc, brush);
  // The rows are drawn in the list's own coordinates: scrolled sideways, the
  // device context's origin moves so that every owner draws as it always does.
  POINT origin{};
  // The former origin is saved and put back after the last row, so whoever owns the device context
  // gets it back unshifted.
  SetWindowOrgEx(dc, st->left, 0, &origin);
  OffsetRect(&rc, st->left, 0);
  for (int i = st->top; i < st->list.Count(); ++i) {
    RECT r = ItemRect(hwnd, *st, i);
    // Rows are stacked downwards, so the first one below the client ends the loop and the cost
    // follows the rows shown.
    if (r.top >= rc.bottom) break;
    bool focus = st->focused && i == (MultiSel(hwnd) ? st->cur : st->cur);
    DrawListItem(st->list, dc, i, r, IsSelected(hwnd, *st, i), focus, IsWindowEnabled(hwnd) ? 0u : ODS_DISABLED, brush);
  }
  // An empty owner-drawn list that holds the focus still gets one draw call, with index -1 and a
  // rectangle of the default height, so that the focus can be shown.
  if (st->list.Count() == 0 && st->focused && st->list.ownerDrawn) {
    RECT r = ItemRect(hwnd, *st, 0);
    DrawListItem(st->list, dc, -1, r, false, true, 0, brush);
  }
  SetWindowOrgEx(dc, origin.x, origin.y, nullptr);
}

// Picking the row that is already selected returns at once, so a drag within one row sends no
// repeated LBN_SELCHANGE. An index of -1 clears the selection. Handlers of program messages pass
// notify as false, since only user actions are reported. Notify comes last because the owner may
// destroy the window in it.
void SelectSingle(HWND hwnd, ListBoxState& st, int index, bool notify) {
  if (index == st.cur) return;
  st.cur = index;
  EnsureVisible(hwnd, st, index);
  Redraw(hwnd);
  if (notify && (StyleOf(hwnd) & LBS_NOTIFY)) Notify(hwnd, LBN_SELCHANGE);
}

// Both ends are included, may come in either order and are clipped to the list: 5 and 2 set rows 2
// to 5. For an empty list the pair 0 and -1 is swapped to -1 and 0, and the count test stops the
// loop. Repainting is left to the caller.
void SetRange(ListBoxState& st, int a, int b, bool on) {
  if (a > b) std::swap(a, b);
  for (int i = std::max(0, a); i <= b && i < st.list.Count(); ++i) st.list.items[static_cast<size_t>(i)].selected = on;
}

// A user's pick by mouse or key in a list of any selection kind.
void UserPick(HWND hwnd, ListBoxState& st, int index, bool shift, bool ctrl, bool toggle) {
  // A click below the last row arrives here as -1 and changes nothing.
  if (!st.list.Valid(index)) return;
  DWORD style = StyleOf(hwnd);
  if (style & LBS_NOSEL) return;
  if (!MultiSel(hwnd)) {
    SelectSingle(hwnd, st, index, true);
    return;
  }
  // A click or Space flips the row; arrow keys pass toggle as false and move only the caret.
  if (style & LBS_MULTIPLESEL) {
    if (toggle) st.list.items[static_cast<size_t>(index)].selected = !st.list.items[static_cast<size_t>(index)].selected;
  } else if (shift && st.anchor >= 0) {
    // Shift without Ctrl replaces the earlier selection; with Ctrl the range is added to it. The
    // anchor stays put, so later Shift picks turn about the same row: with anchor 3, picking 6
    // selects 3 to 6, and then picking 1 selects 1 to 3.
    if (!ctrl) SetRange(st, 0, st.list.Count() - 1, false);
    SetRange(st, st.anchor, index, true);
  } else if (ctrl) {
    if (toggle) st.list.items[static_cast<size_t>(index)].selected = !st.list.items[static_cast<size_t>(index)].selected;
    st.anchor = index;
  } else {
    SetRange(st, 0, st.list.Count() - 1, false);
    st.list.items[static_cast<size_t>(index)].selected = true;
    st.anchor = index;
  }
  st.cur = index;
  EnsureVisible(hwnd, st, index);
  Redraw(hwnd);
  if (style & LBS_NOTIFY) Notify(hwnd, LBN_SELCHANGE);
}

// Insert's answer, not the requested index, tells where the row landed. A row put at or before the
// selected one pushes it down, so cur 4 with a new row at 2 becomes 5 and the same item stays
// selected.
LRESULT AddOrInsert(HWND hwnd, ListBoxState& st, int index, LPARAM value) {
  int i = st.list.Insert(index, value);
  if (!MultiSel(hwnd) && st.cur >= i) ++st.cur;
  Redraw(hwnd);
  return i;
}

// st is looked up once on entry. Branches that set the focus or send messages to the parent look
// it up again before going on, since the window may be gone by then.
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ListBoxState* st = StateOf(hwnd);
  switch (message) {
    // The state is made here, before WM_CREATE needs it. The style bits that decide the kind of
    // list are copied once; the selection and notification styles are read from the window each
    // time.
    case WM_NCCREATE: {
      user::WindowRecord* w = user::Find(hwnd);
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
      if (w && cs) {
        auto s = std::make_unique<ListBoxState>();
        DWORD style = static_cast<DWORD>(cs->style);
        // Extended selection wins over multiple selection when both are asked for.
        s->list.owner = hwnd;
        s->list.ctlType = ODT_LISTBOX;
        s->list.ownerDrawn = style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
        s->list.variable = style & LBS_OWNERDRAWVARIABLE;
        // A list that is not owner-drawn holds strings in any case; an owner-drawn one does so
        // only when LBS_HASSTRINGS asks for it.
        s->list.hasStrings = !s->list.ownerDrawn || (style & LBS_HASSTRINGS);
        s->list.sorted = style & LBS_SORT;
        // LBS_NODATA counts only together with fixed owner drawing and without sorting. In other
        // combinations the bit is ignored and the list stores its rows as usual.
        s->list.noData = (style & LBS_NODATA) && (style & LBS_OWNERDRAWFIXED) && !(style & LBS_SORT);
        s->scrollBar = style & WS_VSCROLL;
        s->sideBar = style & WS_HSCROLL;
        w->state = std::move(s);
      }
      return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    case WM_CREATE:
      if (st) {
        st->list.itemHeight = FontHeight(hwnd) + 2;
        // Only fixed owner-drawn lists ask for one height here, with the font-based height filled
        // in as the starting value.
        if (st->list.ownerDrawn && !st->list.variable) {
          MEASUREITEMSTRUCT mis{ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(hwnd)), 0, 0,
                                static_cast<UINT>(st->list.itemHeight), 0};
          SendMessageA(GetParent(hwnd), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
          // The parent may have destroyed the list while answering, so the state is fetched again.
          // An answer of zero keeps the font-based height.
          if ((st = StateOf(hwnd)) != nullptr && mis.itemHeight > 0) st->list.itemHeight = static_cast<int>(mis.itemHeight);
        }
      }
      return 0;
    case WM_DESTROY:
      if (st) st->list.Clear();
      return 0;
    case WM_PAINT: return PaintControl(hwnd, &Paint);
    case WM_VSCROLL:
      if (st) OnVScroll(hwnd, *st, LOWORD(wParam));
      return 0;
    case WM_HSCROLL:
      if (st) OnHScroll(hwnd, *st, LOWORD(wParam));
      return 0;
    case WM_SIZE:
      SyncScrollBar(hwnd);
      return 0;
    // Paint fills the whole client itself, so claiming the erase as done avoids a flash of
    // background.
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
      if (st) st->font = reinterpret_cast<HFONT>(wParam);
      // Owner-drawn rows keep the heights their owner gave. Otherwise each existing row is
      // rewritten too, because the geometry adds up the rows' own heights and not the default.
      if (st && !st->list.ownerDrawn) {
        st->list.itemHeight = FontHeight(hwnd) + 2;
        for (ListItem& it : st->list.items) it.height = st->list.itemHeight;
      }
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return st ? reinterpret_cast<LRESULT>(st->font) : 0;
    // In a dialog, these flags keep the arrow keys and typed characters coming to the list and not
    // to the dialog's own navigation.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      if (st) st->focused = true;
      Redraw(hwnd);
      if (StyleOf(hwnd) & LBS_NOTIFY) Notify(hwnd, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (st) st->focused = false;
      Redraw(hwnd);
      if (StyleOf(hwnd) & LBS_NOTIFY) Notify(hwnd, LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: {
      if (!st) return 0;
      SetFocus(hwnd);
      // Setting the focus notifies the parent, which may have destroyed the list.
      if ((st = StateOf(hwnd)) == nullptr) return 0;
      int i = ItemAt(hwnd, *st, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      UserPick(hwnd, *st, i, wParam & MK_SHIFT, wParam & MK_CONTROL, true);
      if ((st = StateOf(hwnd)) != nullptr) {
        st->tracking = true;
        // The capture brings moves and the release here even when the pointer has left the window.
        SetCapture(hwnd);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      // Only a single-selection list follows the pointer while the button is down; the other kinds
      // pick on the press alone.
      if (st && st->tracking && !MultiSel(hwnd)) {
        int i = ItemAt(hwnd, *st, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (i >= 0) UserPick(hwnd, *st, i, false, false, false);
      }
      return 0;
    case WM_LBUTTONUP:
      if (st && st->tracking) {
        st->tracking = false;
        ReleaseCapture();
      }
      return 0;
    case WM_LBUTTONDBLCLK:
      if (st && (StyleOf(hwnd) & LBS_NOTIFY) &&
          ItemAt(hwnd, *st, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) >= 0)
        Notify(hwnd, LBN_DBLCLK);
      return 0;
    case WM_MOUSEWHEEL:
      if (st) ScrollTo(hwnd, *st, st->top + WheelLines(wParam));
      return 0;
    case WM_KEYDOWN: {
      if (!st) return 0;
      if (StyleOf(hwnd) & LBS_WANTKEYBOARDINPUT) {
        LRESULT r = SendMessageA(GetParent(hwnd), WM_VKEYTOITEM, MAKEWPARAM(static_cast<WORD>(wParam), static_cast<WORD>(st->cur)),
                                 reinterpret_cast<LPARAM>(hwnd));
        // A reply of -2 means that the owner has dealt with the key, so nothing more is done.
        if (r == -2 || (st = StateOf(hwnd)) == nullptr) return 0;
      }
      int n = st->list.Count();
      if (n == 0) return 0;
      int to = st->cur;
      switch (wParam) {
        // With nothing selected cur is -1, and both Up and Down then lead to row 0.
        case VK_UP: to = std::max(0, st->cur - 1); break;
        case VK_DOWN: to = std::min(n - 1, st->cur + 1); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = n - 1; break;
        case VK_PRIOR: to = std::max(0, st->cur - VisibleCount(hwnd, *st)); break;
        case VK_NEXT: to = std::min(n - 1, st->cur + VisibleCount(hwnd, *st)); break;
        case VK_SPACE:
          // Ctrl and toggle are both passed as true, so Space flips the caret's row and leaves the
          // other rows as they are.
          if (MultiSel(hwnd)) UserPick(hwnd, *st, st->cur, false, true, true);
          return 0;
        default: return 0;
      }
      if (to < 0) to = 0;
      UserPick(hwnd, *st, to, GetKeyState(VK_SHIFT) < 0, false, false);
      return 0;
    }
    case WM_CHAR:
      // A list without strings asks its owner what a typed character picks.
      if (st && !st->list.hasStrings && (StyleOf(hwnd) & LBS_WANTKEYBOARDINPUT)) {
        const auto picked = static_cast<int>(SendMessageA(
            GetParent(hwnd), WM_CHARTOITEM, MAKEWPARAM(static_cast<WORD>(wParam), static_cast<WORD>(st->cur)),
            reinterpret_cast<LPARAM>(hwnd)));
        if (picked >= 0 && (st = StateOf(hwnd)) != nullptr && picked < st->list.Count())
          UserPick(hwnd, *st, picked, false, false, false);
        return 0;
      }
      // Control characters and the space are left out. The typed character serves as a one-letter
      // prefix, and a negative answer from Find leaves the selection alone.
      if (st && st->list.hasStrings && wParam > 32) {
        char prefix[2] = {static_cast<char>(wParam), 0};
        int i = st->list.Find(st->cur, prefix, false);
        if (i >= 0) UserPick(hwnd, *st, i, false, false, false);
      }
      return 0;
    case LB_ADDSTRING: return st && !st->list.noData ? AddOrInsert(hwnd, *st, -1, lParam) : LB_ERR;
    case LB_INSERTSTRING: {
      if (!st || st->list.noData) return LB_ERR;
      auto i = static_cast<int>(static_cast<std::intptr_t>(wParam));
      // An index equal to the count is still allowed and appends.
      if (i > st->list.Count()) return LB_ERR;
      int at = st->list.InsertAt(i, lParam);
      if (!MultiSel(hwnd) && st->cur >= at) ++st->cur;
      Redraw(hwnd);
      return at;
    }
    case LB_DELETESTRING: {
      if (!st) return LB_ERR;
      auto i = static_cast<int>(wParam);
      if (!st->list.Erase(i)) return LB_ERR;
      if ((st = StateOf(hwnd)) == nullptr) return 0;
      // Deleting the selected row of a single list leaves no selection. A multiple list keeps the
      // caret at the same index, now the following row, or moves it to the new last row: deleting
      // row 4 of 5 gives 3, and deleting the only row gives -1.
      if (st->cur == i) st->cur = MultiSel(hwnd) ? std::min(i, st->list.Count() - 1) : -1;
      else if (st->cur > i) --st->cur;
      // top has to stay a real row while there are any, because ItemTop and Paint index items from
      // it.
      if (st->top >= st->list.Count()) st->top = std::max(0, st->list.Count() - 1);
      Redraw(hwnd);
      return st->list.Count();
    }
    case LB_RESETCONTENT:
      if (!st) return 0;
      st->list.Clear();
      if ((st = StateOf(hwnd)) != nullptr) {
        st->cur = st->anchor = -1;
        st->top = 0;
      }
      Redraw(hwnd);
      return 0;
    case LB_GETCOUNT: return st ? st->list.Count() : 0;
    case LB_GETTEXT: return st ? st->list.Answer(ItemList::Query::GetText, wParam, lParam) : LB_ERR;
    case LB_GETTEXTLEN: return st ? st->list.Answer(ItemList::Query::TextLength, wParam, lParam) : LB_ERR;
    case LB_GETITEMDATA: return st ? st->list.Answer(ItemList::Query::GetData, wParam, lParam) : LB_ERR;
    case LB_SETITEMDATA: return st ? st->list.Answer(ItemList::Query::SetData, wParam, lParam) : LB_ERR;
    case LB_GETCURSEL:
      if (!st) return LB_ERR;
      if (MultiSel(hwnd)) return st->cur;
      return st->cur >= 0 ? st->cur : LB_ERR;
    case LB_SETCURSEL: {
      if (!st || MultiSel(hwnd)) return LB_ERR;
      auto i = static_cast<int>(static_cast<std::intptr_t>(wParam));
      if (!st->list.Valid(i)) {
        SelectSingle(hwnd, *st, -1, false);
        return i == -1 ? 0 : LB_ERR;
      }
      SelectSingle(hwnd, *st, i, false);
      return i;
    }
    case LB_GETSEL: {
      auto i = static_cast<int>(wParam);
      if (!st || !st->list.Valid(i)) return LB_ERR;
      return IsSelected(hwnd, *st, i) ? 1 : 0;
    }
    case LB_SETSEL: {
      if (!st || !MultiSel(hwnd)) return LB_ERR;
      auto i = static_cast<int>(lParam);
      if (i == -1)
        SetRange(*st, 0, st->list.Count() - 1, wParam != 0);
      else if (st->list.Valid(i))
        st->list.items[static_cast<size_t>(i)].selected = wParam != 0;
      else
        return LB_ERR;
      Redraw(hwnd);
      return 0;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (!st || !MultiSel(hwnd)) return LB_ERR;
      // The plain message packs both ends into the words of lParam and takes on or off from
      // wParam. The EX message passes the ends separately, and their order decides: 2 then 5
      // selects rows 2 to 5, while 5 then 2 deselects the same rows.
      int a = message == LB_SELITEMRANGE ? LOWORD(static_cast<DWORD_PTR>(lParam)) : static_cast<int>(wParam);
      int b = message == LB_SELITEMRANGE ? HIWORD(static_cast<DWORD_PTR>(lParam)) : static_cast<int>(lParam);
      bool on = message == LB_SELITEMRANGE ? wParam != 0 : a <= b;
      SetRange(*st, a, b, on);
      Redraw(hwnd);
      return 0;
    }
    case LB_GETSELCOUNT: {
      if (!st || !MultiSel(hwnd)) return LB_ERR;
      return std::count_if(st->list.items.begin(), st->list.items.end(), [](const ListItem& it) { return it.selected; });
    }
    case LB_GETSELITEMS: {
      if (!st || !MultiSel(hwnd)) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lParam);
      int n = 0;
      // wParam is the room in the caller's array; the copy stops when it is full.
      for (int i = 0; i < st->list.Count() && n < static_cast<int>(wParam); ++i)
        if (st->list.items[static_cast<size_t>(i)].selected) out[n++] = i;
      return n;
    }
    case LB_FINDSTRING: return st ? st->list.Answer(ItemList::Query::Find, wParam, lParam) : LB_ERR;
    case LB_FINDSTRINGEXACT: return st ? st->list.Answer(ItemList::Query::FindExact, wParam, lParam) : LB_ERR;
    case LB_SELECTSTRING: {
      if (!st) return LB_ERR;
      int i = st->list.Find(static_cast<int>(static_cast<std::intptr_t>(wParam)), reinterpret_cast<LPCSTR>(lParam), false);
      if (i < 0) return LB_ERR;
      if (MultiSel(hwnd)) return LB_ERR;
      SelectSingle(hwnd, *st, i, false);
      return i;
    }
    case LB_GETTOPINDEX: return st ? st->top : 0;
    case LB_SETTOPINDEX:
      if (!st || (static_cast<int>(wParam) >= st->list.Count() && st->list.Count() > 0)) return LB_ERR;
      st->top = static_cast<int>(wParam);
      Redraw(hwnd);
      return 0;
    case LB_GETITEMRECT:
      // Index 0 passes even when the list is empty, and ItemRect then answers with the default
      // height.
      if (!st || !lParam || (!st->list.Valid(static_cast<int>(wParam)) && wParam != 0)) return LB_ERR;
      *reinterpret_cast<RECT*>(lParam) = ItemRect(hwnd, *st, static_cast<int>(wParam));
      return 1;
    case LB_GETITEMHEIGHT:
      if (!st) return LB_ERR;
      if (st->list.variable && st->list.Valid(static_cast<int>(wParam))) return st->list.items[wParam].height;
      return st->list.itemHeight;
    case LB_SETITEMHEIGHT:
      if (!st || LOWORD(static_cast<DWORD_PTR>(lParam)) == 0) return LB_ERR;
      if (st->list.variable) {
        if (!st->list.Valid(static_cast<int>(wParam))) return LB_ERR;
        st->list.items[wParam].height = LOWORD(static_cast<DWORD_PTR>(lParam));
      } else {
        st->list.itemHeight = LOWORD(static_cast<DWORD_PTR>(lParam));
        for (ListItem& it : st->list.items) it.height = st->list.itemHeight;
      }
      Redraw(hwnd);
      return 0;
    case LB_GETCARETINDEX: return st ? st->cur : LB_ERR;
    case LB_SETCARETINDEX:
      if (!st || !st->list.Valid(static_cast<int>(wParam))) return LB_ERR;
      st->cur = static_cast<int>(wParam);
      EnsureVisible(hwnd, *st, st->cur);
      Redraw(hwnd);
      return 0;
    case LB_GETANCHORINDEX: return st ? st->anchor : LB_ERR;
    case LB_SETANCHORINDEX:
      if (!st) return LB_ERR;
      st->anchor = static_cast<int>(wParam);
      return 0;
    case LB_ITEMFROMPOINT: {
      if (!st) return MAKELONG(0, 1);
      int i = ItemAt(hwnd, *st, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      // The high word is 1 when the point is on no row, and the low word then names the last row:
      // a miss in a list of 10 gives 9 and 1.
      return i < 0 ? MAKELONG(static_cast<WORD>(std::max(0, st->list.Count() - 1)), 1) : MAKELONG(static_cast<WORD>(i), 0);
    }
    case LB_SETCOUNT: {
      // Only a no-data list takes a bare count; its rows stay without text.
      if (!st || !st->list.noData) return LB_ERR;
      const int count = static_cast<int>(wParam);
      if (count < 0) return LB_ERRSPACE;
      // Rows that stay keep their selected flags; added ones start unselected with the default
      // height.
      st->list.items.resize(static_cast<std::size_t>(count), ListItem{{}, 0, false, st->list.itemHeight});
      // After shrinking, the caret, anchor and first visible row may point past the end, so each
      // is brought back before the repaint.
      if (st->cur >= count) st->cur = MultiSel(hwnd) ? count - 1 : -1;
      if (st->anchor >= count) st->anchor = -1;
      st->top = std::clamp(st->top, 0, std::max(0, count - VisibleCount(hwnd, *st)));
      Redraw(hwnd);
      return 0;
    }
    case LB_SETHORIZONTALEXTENT:
      // A width past what a position can hold is taken as the widest there is.
      if (st) {
        st->horizontalExtent = static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF));
        Redraw(hwnd);
      }
      return 0;
    case LB_SETCOLUMNWIDTH:
    case LB_SETTABSTOPS:
      return TRUE;
    case LB_GETHORIZONTALEXTENT: return st ? st->horizontalExtent : 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterListBoxClass() {
  // CS_DBLCLKS is needed for LBN_DBLCLK: without it the second press would arrive as another
  // WM_LBUTTONDOWN.
  user::AddSystemClass(WC_LISTBOX, CS_DBLCLKS | CS_PARENTDC, &ListBoxProc, 0, LoadCursorA(nullptr, IDC_ARROW), nullptr);
}

}  // namespace pl3::controls
