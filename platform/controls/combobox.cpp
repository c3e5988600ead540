// The COMBOBOX control: drop-down lists and drop-down fields (an EDIT child
// with id 1001), item data, sorted and owner-drawn items (WM_MEASUREITEM,
// WM_DRAWITEM with ODS_COMBOBOXEDIT for the selection field, WM_COMPAREITEM),
// and CBN_SELCHANGE, CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELENDOK/CANCEL,
// CBN_EDITCHANGE. The dropped list is a pop-up window of class "ComboLBox".
#include <algorithm>

#include "platform/controls/control_common.h"
#include "platform/scroll_internal.h"

namespace pl3::controls {

namespace {

constexpr int kEditId = 1001;
constexpr int kButtonWidth = 16;
// This is the number of rows the dropped list shows at once. It is also the page of the list's
// scroll bar and the distance Page Up and Page Down move the selection.
constexpr int kMaxDroppedItems = 10;

// One combo box's state, owned by its window record. The popup handle is set only while the list
// is dropped, and edit stays null for CBS_DROPDOWNLIST, so code tests these two handles to learn
// the mode. The indexes cur, hot and droppedFrom use -1 for no item.
struct ComboState : user::WindowState {
  ItemList list;
  int cur = -1;
  int top = 0;
  int hot = -1;  // the item under the mouse in the dropped list
  int droppedFrom = -1;  // the item shown when the list dropped: Escape goes back to it
  bool focused = false;
  HWND edit = nullptr;
  HWND popup = nullptr;
  // Field height in pixels, including 6 pixels of padding around the text or owner-drawn item.
  // CB_GETITEMHEIGHT takes the 6 off again.
  int fieldHeight = 0;
  int droppedWidth = 0;
  HFONT font = nullptr;
};

// Gives null when the window has no record or its state is of another type. A parent may destroy
// the combo box while handling a notification, so code here looks the state up again after such
// calls instead of reusing the old pointer.
ComboState* StateOf(HWND hwnd) {
  user::WindowRecord* w = user::Find(hwnd);
  return w ? dynamic_cast<ComboState*>(w->state.get()) : nullptr;
}

// The low two bits of the style hold the kind: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and
// CBS_DROPDOWNLIST 3. They are a number, not separate flags, so they must be compared as a whole.
DWORD Kind(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)) & 3; }

void ShowDropDown(HWND combo, bool show, bool accepted);

// Puts the selected item's text in the edit child and selects all of it, or empties the edit when
// nothing is selected. Does nothing for a box without an edit.
void SyncEdit(HWND combo, ComboState& st) {
  if (!st.edit) return;
  std::string text = st.list.Valid(st.cur) ? st.list.items[static_cast<size_t>(st.cur)].text : "";
  // Setting the text can make the edit notify the parent through this control, so the second call
  // uses a local copy of the handle and does not read st again.
  HWND edit = st.edit;
  SetWindowTextA(edit, text.c_str());
  SendMessageA(edit, EM_SETSEL, 0, -1);
}

// The common way to change the selection. An index outside the list becomes -1, which clears it.
// Callers pass notify for user actions and leave it off for changes asked for by message.
// CBN_SELCHANGE goes out last, when state and repaint requests are already in place, and only if
// the index really moved.
void Select(HWND combo, ComboState& st, int index, bool notify) {
  if (!st.list.Valid(index)) index = -1;
  bool changed = index != st.cur;
  st.cur = index;
  SyncEdit(combo, st);
  InvalidateRect(combo, nullptr, TRUE);
  if (st.popup) InvalidateRect(st.popup, nullptr, TRUE);
  if (notify && changed) Notify(combo, CBN_SELCHANGE);
}

void PaintField(HWND hwnd, HDC dc) {
  ComboState* st = StateOf(hwnd);
  if (!st) return;
  HBRUSH brush = PrepareDC(hwnd, dc, WM_CTLCOLOREDIT);
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(dc, &rc, brush);
  FrameRect(dc, &rc, GetSysColorBrush(COLOR_3DSHADOW));
  RECT button{rc.right - kButtonWidth, rc.top, rc.right, rc.bottom};
  FillRect(dc, &button, GetSysColorBrush(COLOR_3DFACE));
  FrameRect(dc, &button, GetSysColorBrush(COLOR_3DSHADOW));
  // The arrow: a small triangle of horizontal runs.
  int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2 - 1;
  // Each row is two pixels narrower than the one above: 7, 5, 3, then 1 wide, so the arrow points
  // down.
  for (int i = 0; i < 4; ++i) {
    RECT run{cx - 3 + i, cy + i, cx + 4 - i, cy + i + 1};
    FillRect(dc, &run, GetSysColorBrush(COLOR_BTNTEXT));
  }
  // The other kinds have an edit child lying over the field, which paints its own text. Only the
  // drop-down list draws the selected item itself.
  if (Kind(hwnd) != CBS_DROPDOWNLIST) return;
  RECT field{rc.left + 1, rc.top + 1, button.left, rc.bottom - 1};
  // While the list is open the highlight belongs to the list, so the field shows focus only when
  // it is closed.
  bool focus = st->focused && !st->popup;
  UINT state = ODS_COMBOBOXEDIT | (IsWindowEnabled(hwnd) ? 0u : ODS_DISABLED);
  DrawListItem(st->list, dc, st->cur, field, focus, focus, state, brush);
}

RECT FieldRect(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return RECT{rc.left + 1, rc.top + 1, rc.right - kButtonWidth, rc.bottom - 1};
}

// ---- The dropped list ----------------------------------------------------------------

int PopupItemAt(ComboState& st, POINT p) {
  // Starts at 1 to skip the frame, and adds up item heights from the top item just as WM_PAINT
  // does; the two must agree or clicks pick the wrong row. With 18-pixel items the first covers y
  // 1 to 18 and the second 19 to 36. Only p.y counts, and -1 means no item.
  int y = 1;
  for (int i = st.top; i < st.list.Count(); ++i) {
    int h = st.list.items[static_cast<size_t>(i)].height;
    if (p.y >= y && p.y < y + h) return i;
    y += h;
  }
  return -1;
}

// A dropped list whose box is gone, or no longer knows it, takes itself
// away: it must not keep the mouse of a dialog that can never get it back.
bool Orphaned(HWND popup, const ComboState* st) { return !st || st->popup != popup; }

// Releasing the mouse sends WM_CAPTURECHANGED back to PopupProc, which can enter this function
// again and destroy the window. That is why the handle is checked after the release and not
// before.
void CloseOrphan(HWND popup) {
  if (GetCapture() == popup) ReleaseCapture();
  if (IsWindow(popup)) DestroyWindow(popup);
}

LRESULT CALLBACK PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // ShowDropDown stores the owning combo box only after CreateWindowExA returns, so messages sent
  // during creation read 0 here.
  auto combo = reinterpret_cast<HWND>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  ComboState* st = StateOf(combo);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
    case WM_KEYDOWN:
      if (Orphaned(hwnd, st)) {
        // A capture change that names this same window means it still has the mouse, so that one
        // does not close it.
        if (message != WM_CAPTURECHANGED || reinterpret_cast<HWND>(lParam) != hwnd) CloseOrphan(hwnd);
        return 0;
      }
      if (message == WM_CANCELMODE) {
        ShowDropDown(combo, false, false);
        return 0;
      }
      break;
    default: break;
  }
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc && st) {
        HBRUSH brush = PrepareDC(combo, dc, WM_CTLCOLORLISTBOX);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(dc, &rc, brush);
        int y = 1;
        for (int i = st->top; i < st->list.Count() && y < rc.bottom; ++i) {
          int h = st->list.items[static_cast<size_t>(i)].height;
          RECT r{1, y, rc.right - 1, y + h};
          // Only one row is marked: the one last under the mouse, or the current selection until
          // the mouse has touched an item.
          int mark = st->hot >= 0 ? st->hot : st->cur;
          DrawListItem(st->list, dc, i, r, i == mark, false, 0, brush);
          y += h;
        }
        FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    // Taking activation would move the focus away from the combo box, and its WM_KILLFOCUS closes
    // the list.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_VSCROLL:
      if (st) {
        // The last valid top item leaves a full page below it. With 25 items it is 15, so a page
        // down from 12 aims at 22 and is clamped to 15; a list of 10 or fewer stays at 0.
        int page = kMaxDroppedItems, last = std::max(0, st->list.Count() - page), to = st->top;
        switch (LOWORD(wParam)) {
          case SB_LINEUP: --to; break;
          case SB_LINEDOWN: ++to; break;
          case SB_PAGEUP: to -= page; break;
          case SB_PAGEDOWN: to += page; break;
          case SB_THUMBTRACK:
          case SB_THUMBPOSITION: to = static_cast<short>(HIWORD(wParam)); break;
          default: break;
        }
        st->top = std::clamp(to, 0, last);
        SetScrollPos(hwnd, SB_VERT, st->top, TRUE);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (st) {
        int i = PopupItemAt(*st, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // Moving off the items keeps the last one marked, so the highlight does not jump back to
        // the selection.
        if (i != st->hot && i >= 0) {
          st->hot = i;
          InvalidateRect(hwnd, nullptr, FALSE);
        }
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP: {
      if (!st) return 0;
      RECT rc;
      GetClientRect(hwnd, &rc);
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      POINT screen = p;
      ClientToScreen(hwnd, &screen);
      // The list holds the capture, so presses on its own scroll bar arrive here as client
      // messages. This test must come before the PtInRect one, because the bar lies outside the
      // client area and a press on it would otherwise close the list.
      if (message != WM_LBUTTONUP && user::ScrollBarHitTest(hwnd, screen) == HTVSCROLL) {
        user::TrackScrollBar(hwnd, SB_VERT, screen);  // the list's own bar, while it holds the mouse
        return 0;
      }
      if (!PtInRect(&rc, p)) {
        // A press outside closes the list; a release outside (the end of the
        // click that opened it) does nothing.
        if (message != WM_LBUTTONUP) ShowDropDown(combo, false, false);
        return 0;
      }
      if (message == WM_LBUTTONUP) {
        int i = PopupItemAt(*st, p);
        // The choice is made on release, not on press. Select runs first, so CBN_SELCHANGE reaches
        // the parent before CBN_SELENDOK. A release on the frame hits no item and leaves the list
        // open.
        if (i >= 0) {
          Select(combo, *st, i, true);
          ShowDropDown(combo, false, true);
        }
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window took the mouse while the combo box still owns this list, so it closes as
      // cancelled.
      if (st && st->popup == hwnd && reinterpret_cast<HWND>(lParam) != hwnd) ShowDropDown(combo, false, false);
      return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

// Opens or closes the dropped list. Opening asks the parent first, sizes and creates the pop-up,
// then gives it the mouse; closing undoes this and reports whether the choice was accepted, which
// matters only then. Asking for the state the list already has does nothing, so no notification is
// repeated.
void ShowDropDown(HWND combo, bool show, bool accepted) {
  ComboState* st = StateOf(combo);
  if (!st || show == (st->popup != nullptr)) return;
  if (show) {
    Notify(combo, CBN_DROPDOWN);
    // The parent may fill the list in its CBN_DROPDOWN handler, which is why the size is worked
    // out only after it. It may also destroy the box or open the list itself, and then there is
    // nothing left to do.
    if ((st = StateOf(combo)) == nullptr || st->popup) return;
    RECT wr;
    GetWindowRect(combo, &wr);
    // Two pixels for the top and bottom frame, then the heights of the first ten items at most.
    // Three items of 18 give 56. An empty list still gets one row.
    int h = 2;
    for (int i = 0; i < std::min(st->list.Count(), kMaxDroppedItems); ++i) h += st->list.items[static_cast<size_t>(i)].height;
    if (st->list.Count() == 0) h += st->list.itemHeight;
    int w = std::max<int>(wr.right - wr.left, st->droppedWidth);
    // Scrolls so that the selection is in view, on the bottom row if it lies beyond the first
    // page. With 25 items and item 14 selected the top is 5, showing 5 to 14; with item 3
    // selected, -6 is clamped to 0.
    st->top = std::clamp(st->cur - kMaxDroppedItems + 1, 0, std::max(0, st->list.Count() - kMaxDroppedItems));
    st->hot = -1;
    st->droppedFrom = st->cur;
    // More items than fit get a bar.
    bool bar = st->list.Count() > kMaxDroppedItems;
    HWND popup = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, "ComboLBox", "",
                                 WS_POPUP | (bar ? WS_VSCROLL : 0u), wr.left, wr.bottom, w, h, combo, nullptr, nullptr,
                                 nullptr);
    if (!popup || (st = StateOf(combo)) == nullptr) return;
    SetWindowLongPtrA(popup, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(combo));
    if (bar) {
      // A scroll bar's greatest position is its maximum minus the page plus one. For 25 items that
      // is 24 - 10 + 1 = 15, the same limit WM_VSCROLL clamps to.
      SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, st->list.Count() - 1,
                    static_cast<UINT>(kMaxDroppedItems), st->top, 0};
      SetScrollInfo(popup, SB_VERT, &si, FALSE);
    }
    // This must be set before the window takes the mouse: PopupProc treats a list its combo box
    // does not know as orphaned and destroys it on the next input.
    st->popup = popup;
    ShowWindow(popup, SW_SHOWNA);
    // With the capture, presses anywhere in the program's windows come to PopupProc, which is how
    // a click outside closes the list.
    SetCapture(popup);
    InvalidateRect(combo, nullptr, TRUE);
    return;
  }
  HWND popup = st->popup;
  // Cleared before the release and the destroy, because both send messages. Anything they trigger
  // then finds the list already closed and cannot run this close path a second time.
  st->popup = nullptr;
  if (GetCapture() == popup) ReleaseCapture();
  DestroyWindow(popup);
  InvalidateRect(combo, nullptr, TRUE);
  Notify(combo, accepted ? CBN_SELENDOK : CBN_SELENDCANCEL);
  // The first notification may have destroyed the combo box, so CBN_CLOSEUP is sent only if it
  // still exists.
  if (IsWindow(combo)) Notify(combo, CBN_CLOSEUP);
}

LRESULT InsertItem(HWND hwnd, ComboState& st, int index, LPARAM value) {
  int i = st.list.Insert(index, value);
  // An item put at or before the selected one pushes it down, so the index follows it: with 2
  // selected, an insert at 1 makes it 3.
  if (st.cur >= i) ++st.cur;
  InvalidateRect(hwnd, nullptr, TRUE);
  return i;
}

// Handles navigation keys, and also the mouse wheel, which ComboProc passes on as Up or Down. Keys
// not listed here are ignored.
void KeyDown(HWND hwnd, ComboState& st, WPARAM vk) {
  bool alt = GetKeyState(VK_MENU) < 0;
  if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
    // F4 and Alt with an arrow toggle the list. Closing it this way counts as accepting the
    // selection.
    ShowDropDown(hwnd, st.popup == nullptr, st.popup != nullptr);
    return;
  }
  if (st.popup && (vk == VK_RETURN || vk == VK_ESCAPE)) {
    // Escape leaves nothing of what the keys highlighted while it was open.
    if (vk == VK_ESCAPE) Select(hwnd, st, st.droppedFrom, true);
    if (StateOf(hwnd)) ShowDropDown(hwnd, false, vk == VK_RETURN);
    return;
  }
  int n = st.list.Count();
  if (n == 0) return;
  // From no selection (-1), Up and Down both go to item 0. At either end the target equals the
  // current index, and Select then sends no notification.
  int to = st.cur;
  switch (vk) {
    case VK_UP: to = std::max(0, st.cur - 1); break;
    case VK_DOWN: to = std::min(n - 1, st.cur + 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_PRIOR: to = std::max(0, st.cur - kMaxDroppedItems); break;
    case VK_NEXT: to = std::min(n - 1, st.cur + kMaxDroppedItems); break;
    default: return;
  }
  Select(hwnd, st, to, true);
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ComboState* st = StateOf(hwnd);
  switch (message) {
    case WM_NCCREATE: {
      user::WindowRecord* w = user::Find(hwnd);
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
      if (w && cs) {
        // The state is made in WM_NCCREATE so that it is already in place when WM_CREATE measures
        // the control.
        auto s = std::make_unique<ComboState>();
        DWORD style = static_cast<DWORD>(cs->style);
        s->list.owner = hwnd;
        s->list.ctlType = ODT_COMBOBOX;
        s->list.ownerDrawn = style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE);
        s->list.variable = style & CBS_OWNERDRAWVARIABLE;
        // A list that is not owner-drawn has strings whatever the style says; an owner-drawn one
        // needs CBS_HASSTRINGS. Typing a letter to find an item depends on this.
        s->list.hasStrings = !s->list.ownerDrawn || (style & CBS_HASSTRINGS);
        s->list.sorted = style & CBS_SORT;
        w->state = std::move(s);
        // Scroll bars are the dropped list's (it gets one when its items do
        // not fit), never the box's own frame.
        w->style &= ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL);
      }
      return TRUE;
    }
    case WM_CREATE: {
      if (!st) return -1;
      int h = FontHeight(hwnd);
      st->list.itemHeight = h + 2;
      st->fieldHeight = h + 6;
      if (st->list.ownerDrawn) {
        UINT id = static_cast<UINT>(GetDlgCtrlID(hwnd));
        // Item -1 stands for the selection field. The font height is filled in beforehand, so a
        // parent that leaves the structure alone gets the default.
        MEASUREITEMSTRUCT field{ODT_COMBOBOX, id, static_cast<UINT>(-1), 0, static_cast<UINT>(h), 0};
        SendMessageA(GetParent(hwnd), WM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&field));
        if ((st = StateOf(hwnd)) == nullptr) return -1;
        st->fieldHeight = static_cast<int>(field.itemHeight) + 6;
        // One answer for item 0 serves the whole list when heights are fixed, so a variable list
        // does not ask here. A height of 0 keeps the default.
        if (!st->list.variable) {
          MEASUREITEMSTRUCT item{ODT_COMBOBOX, id, 0, 0, static_cast<UINT>(st->list.itemHeight), 0};
          SendMessageA(GetParent(hwnd), WM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&item));
          if ((st = StateOf(hwnd)) == nullptr) return -1;
          if (item.itemHeight > 0) st->list.itemHeight = static_cast<int>(item.itemHeight);
        }
      }
      // The control's own height is its selection field; the list drops below it.
      RECT wr;
      GetWindowRect(hwnd, &wr);
      SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, st->fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      if ((st = StateOf(hwnd)) == nullptr) return -1;
      if (Kind(hwnd) != CBS_DROPDOWNLIST) {
        // The edit is made after the resize, since FieldRect reads the final client size. It is a
        // child of this window, so its notifications arrive at WM_COMMAND below.
        RECT f = FieldRect(hwnd);
        st->edit = CreateWindowExA(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, f.left + 1, f.top + 1,
                                   f.right - f.left - 2, f.bottom - f.top - 2, hwnd,
                                   reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kEditId)), nullptr, nullptr);
      }
      return 0;
    }
    case WM_DESTROY:
      if (st) {
        if (st->popup) {
          HWND p = st->popup;
          // Forgotten before it is destroyed, as in ShowDropDown, but without the closing
          // notifications.
          st->popup = nullptr;
          DestroyWindow(p);
        }
        st->list.Clear();
      }
      return 0;
    case WM_PAINT: return PaintControl(hwnd, &PaintField);
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
      if (st) st->font = reinterpret_cast<HFONT>(wParam);
      if (st && st->edit) SendMessageA(st->edit, WM_SETFONT, wParam, lParam);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return st ? reinterpret_cast<LRESULT>(st->font) : 0;
    // While the list is open the box claims all keys, so that Enter and Escape reach KeyDown and
    // do not press a dialog's default or Cancel button.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (st && st->popup ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
      if (!st) return 0;
      // A box with an edit hands the focus on and stays unmarked itself. CBN_SETFOCUS then comes
      // from the edit's EN_SETFOCUS.
      if (st->edit) {
        SetFocus(st->edit);
        return 0;
      }
      st->focused = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (!st) return 0;
      st->focused = false;
      if (st->popup) ShowDropDown(hwnd, false, false);
      InvalidateRect(hwnd, nullptr, TRUE);
      if (IsWindow(hwnd)) Notify(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_COMMAND:
      // The edit field's notifications become the combo box's own.
      if (st && reinterpret_cast<HWND>(lParam) == st->edit && st->edit) {
        WORD code = HIWORD(wParam);
        if (code == EN_CHANGE) Notify(hwnd, CBN_EDITCHANGE);
        else if (code == EN_UPDATE) Notify(hwnd, CBN_EDITUPDATE);
        else if (code == EN_SETFOCUS) Notify(hwnd, CBN_SETFOCUS);
        else if (code == EN_KILLFOCUS) Notify(hwnd, CBN_KILLFOCUS);
      }
      return 0;
    case WM_LBUTTONDOWN:
      if (!st) return 0;
      if (!st->edit) SetFocus(hwnd);
      // Setting the focus notifies the parent, so the state is looked up again before the click
      // toggles the list.
      if ((st = StateOf(hwnd)) != nullptr) ShowDropDown(hwnd, st->popup == nullptr, false);
      return 0;
    case WM_MOUSEWHEEL:
      // One wheel message moves the selection one item, however large its delta, and the wheel
      // does nothing while the list is open.
      if (st && !st->popup) KeyDown(hwnd, *st, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? VK_UP : VK_DOWN);
      return 0;
    case WM_KEYDOWN:
    // Keys pressed with Alt arrive as WM_SYSKEYDOWN, so Alt+Down and Alt+Up need this case.
    case WM_SYSKEYDOWN:
      if (st) KeyDown(hwnd, *st, wParam);
      return 0;
    case WM_CHAR:
      // Codes up to 32 are control characters and the space, which do not search.
      if (st && st->list.hasStrings && wParam > 32 && !st->edit) {
        char prefix[2] = {static_cast<char>(wParam), 0};
        int i = st->list.Find(st->cur, prefix, false);
        if (i >= 0) Select(hwnd, *st, i, true);
      }
      return 0;
    case WM_SETTEXT:
      if (!st) return FALSE;
      // With an edit the text can be anything. Without one it must match an item exactly, which is
      // then selected without a notification; otherwise the selection stays and CB_ERR is
      // returned.
      if (st->edit) return SetWindowTextA(st->edit, reinterpret_cast<LPCSTR>(lParam));
      {
        int i = st->list.Find(-1, reinterpret_cast<LPCSTR>(lParam), true);
        if (i < 0) return CB_ERR;
        Select(hwnd, *st, i, false);
        return TRUE;
      }
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<LPSTR>(lParam);
      if (!st || !buf || wParam == 0) return 0;
      if (st->edit) return GetWindowTextA(st->edit, buf, static_cast<int>(wParam));
      std::string text = st->list.Valid(st->cur) ? st->list.items[static_cast<size_t>(st->cur)].text : "";
      // wParam counts the terminator too: a buffer of 5 and the text "Monday" give "Mond" and a
      // return of 4.
      size_t n = std::min(text.size(), static_cast<size_t>(wParam) - 1);
      std::memcpy(buf, text.data(), n);
      buf[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      if (!st) return 0;
      if (st->edit) return GetWindowTextLengthA(st->edit);
      return st->list.Valid(st->cur) ? static_cast<LRESULT>(st->list.items[static_cast<size_t>(st->cur)].text.size()) : 0;
    case WM_ENABLE:
      if (st && st->edit) EnableWindow(st->edit, static_cast<BOOL>(wParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case CB_ADDSTRING: return st ? InsertItem(hwnd, *st, -1, lParam) : CB_ERR;
    case CB_INSERTSTRING: {
      if (!st) return CB_ERR;
      auto i = static_cast<int>(static_cast<std::intptr_t>(wParam));
      // An index equal to the count is let through; one above it is refused.
      if (i > st->list.Count()) return CB_ERR;
      int at = st->list.InsertAt(i, lParam);
      if (st->cur >= at) ++st->cur;
      InvalidateRect(hwnd, nullptr, TRUE);
      return at;
    }
    case CB_DELETESTRING: {
      if (!st) return CB_ERR;
      auto i = static_cast<int>(wParam);
      if (!st->list.Erase(i)) return CB_ERR;
      if ((st = StateOf(hwnd)) == nullptr) return 0;
      // Deleting the selected item leaves no selection, and deleting an earlier one moves the
      // index down: with 3 selected, removing 1 makes it 2.
      if (st->cur == i) st->cur = -1;
      else if (st->cur > i) --st->cur;
      InvalidateRect(hwnd, nullptr, TRUE);
      return st->list.Count();
    }
    case CB_RESETCONTENT:
      if (!st) return 0;
      st->list.Clear();
      if ((st = StateOf(hwnd)) != nullptr) {
        // The selection is cleared before SyncEdit, which then empties the edit.
        st->cur = -1;
        SyncEdit(hwnd, *st);
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return CB_OKAY;
    case CB_GETCOUNT: return st ? st->list.Count() : 0;
    case CB_GETCURSEL: return st && st->cur >= 0 ? st->cur : CB_ERR;
    case CB_SETCURSEL: {
      if (!st) return CB_ERR;
      auto i = static_cast<int>(static_cast<std::intptr_t>(wParam));
      Select(hwnd, *st, i, false);
      // Index -1 clears the selection and still returns CB_ERR, so that result alone does not mean
      // nothing changed.
      return st->list.Valid(i) ? i : CB_ERR;
    }
    case CB_GETLBTEXT: return st ? st->list.Answer(ItemList::Query::GetText, wParam, lParam) : CB_ERR;
    case CB_GETLBTEXTLEN: return st ? st->list.Answer(ItemList::Query::TextLength, wParam, lParam) : CB_ERR;
    case CB_GETITEMDATA: return st ? st->list.Answer(ItemList::Query::GetData, wParam, lParam) : CB_ERR;
    case CB_SETITEMDATA: return st ? st->list.Answer(ItemList::Query::SetData, wParam, lParam) : CB_ERR;
    case CB_FINDSTRING: return st ? st->list.Answer(ItemList::Query::Find, wParam, lParam) : CB_ERR;
    case CB_FINDSTRINGEXACT: return st ? st->list.Answer(ItemList::Query::FindExact, wParam, lParam) : CB_ERR;
    case CB_SELECTSTRING: {
      if (!st) return CB_ERR;
      int i = st->list.Find(static_cast<int>(static_cast<std::intptr_t>(wParam)), reinterpret_cast<LPCSTR>(lParam), false);
      if (i < 0) return CB_ERR;
      Select(hwnd, *st, i, false);
      return i;
    }
    case CB_SHOWDROPDOWN: ShowDropDown(hwnd, wParam != 0, false); return TRUE;
    case CB_GETDROPPEDSTATE: return st && st->popup ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT:
      if (!st || !lParam) return CB_ERR;
      {
        RECT wr;
        GetWindowRect(hwnd, &wr);
        // Reports room for ten rows of the standard height below the box, whatever the list holds:
        // with 18-pixel items, 180 pixels.
        wr.bottom += st->list.itemHeight * kMaxDroppedItems;
        *reinterpret_cast<RECT*>(lParam) = wr;
      }
      return CB_OKAY;
    case CB_GETITEMHEIGHT:
      if (!st) return CB_ERR;
      // An index of -1 means the selection field, here and in CB_SETITEMHEIGHT.
      if (static_cast<int>(static_cast<std::intptr_t>(wParam)) == -1) return st->fieldHeight - 6;
      if (st->list.variable && st->list.Valid(static_cast<int>(wParam))) return st->list.items[wParam].height;
      return st->list.itemHeight;
    case CB_SETITEMHEIGHT:
      if (!st || lParam <= 0) return CB_ERR;
      if (static_cast<int>(static_cast<std::intptr_t>(wParam)) == -1) {
        st->fieldHeight = static_cast<int>(lParam) + 6;
        RECT wr;
        GetWindowRect(hwnd, &wr);
        SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, st->fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      } else if (st->list.variable && st->list.Valid(static_cast<int>(wParam))) {
        st->list.items[wParam].height = static_cast<int>(lParam);
      } else {
        st->list.itemHeight = static_cast<int>(lParam);
        // Painting and hit testing read each item's own height, so a new common height must be
        // copied to the items already in the list.
        for (ListItem& it : st->list.items) it.height = st->list.itemHeight;
      }
      return CB_OKAY;
    case CB_GETEDITSEL: return st && st->edit ? SendMessageA(st->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
      if (!st || !st->edit) return CB_ERR;
      // The casts to SHORT keep the sign, so a packed 0xFFFF becomes -1. Start 0 with end -1
      // selects all the text.
      SendMessageA(st->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)))),
                   static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam))));
      return TRUE;
    case CB_LIMITTEXT:
      if (st && st->edit) SendMessageA(st->edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_GETTOPINDEX: return st ? st->top : CB_ERR;
    case CB_SETTOPINDEX:
      if (!st || !st->list.Valid(static_cast<int>(wParam))) return CB_ERR;
      st->top = static_cast<int>(wParam);
      return CB_OKAY;
    // Only stored here. ShowDropDown uses it as a minimum the next time the list opens, so the
    // list is never narrower than the box.
    case CB_SETDROPPEDWIDTH:
      if (st) st->droppedWidth = static_cast<int>(wParam);
      return static_cast<LRESULT>(wParam);
    case CB_GETDROPPEDWIDTH: return st ? st->droppedWidth : CB_ERR;
    case CB_SETEXTENDEDUI: return CB_OKAY;
    case CB_GETEXTENDEDUI: return FALSE;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

}  // namespace

// The pop-up's class is registered along with the box's, since ShowDropDown creates that window by
// class name.
void RegisterComboBoxClass() {
  user::AddSystemClass(WC_COMBOBOX, CS_DBLCLKS | CS_PARENTDC, &ComboProc, 0, LoadCursorA(nullptr, IDC_ARROW), nullptr);
  user::AddSystemClass("ComboLBox", CS_DBLCLKS | CS_SAVEBITS, &PopupProc, 0, LoadCursorA(nullptr, IDC_ARROW), nullptr);
}

void RegisterStaticClass();
void RegisterScrollBarClass();
void RegisterButtonClass();
void RegisterEditClass();
void RegisterListBoxClass();

}  // namespace pl3::controls

// ComboProc creates an EDIT child while it is itself being created, so both classes must be
// registered before the first editable combo box is made.
void pl3::user::RegisterControlClasses() {
  controls::RegisterStaticClass();
  controls::RegisterButtonClass();
  controls::RegisterEditClass();
  controls::RegisterListBoxClass();
  controls::RegisterComboBoxClass();
  controls::RegisterScrollBarClass();
}
