// The "mdiclient" window class, DefFrameProc, DefMDIChildProc and
// TranslateMDISysAccel.
#include <algorithm>
#include <cmath>

#include "platform/gdi.h"
#include "platform/mdi.h"
#include "platform/menu_internal.h"
#include "platform/scroll.h"

namespace pl3::user {

namespace {

// Runs multiple-document windows: a client inside a frame window creates, activates, maximises,
// arranges and scrolls its child windows. The client procedure attaches an MdiState to its window
// record at WM_NCCREATE, and the other functions find it by handle through StateOf. The frame and
// child procedures and the key translation turn user actions into messages or calls on the client.
// These keep three things in step: the child list with its ids, the active child, and the menu and
// buttons a maximised child lends to the frame's bar. Sent messages may destroy windows, so much
// of the code looks the state up again afterwards.
struct MdiState : WindowState {
  HWND frame = nullptr;
  // Create and Forget give the child at index i of the list the id firstId + i. The 100 stands
  // when the client is created without a CLIENTCREATESTRUCT.
  UINT firstId = 100;
  std::vector<HWND> children;  // in id order
  // Null when no child is active. Activate accepts a child only if it is in `children`.
  HWND active = nullptr;
  bool maximised = false;  // the active child is
  // The frame's bar while it carries a maximised child's system menu and buttons.
  HMENU decoratedBar = nullptr;
  // Lets Undecorate recognise the pop-up at position 0 as the one Decorate put there, and not the
  // program's own first menu.
  HMENU childSystemMenu = nullptr;
  bool scrollBars = false;   // made with WS_HSCROLL or WS_VSCROLL
  bool fittingBars = false;  // its scroll bars are being fitted (which resizes it)
};

// In bar order, and parallel to the texts below. The ids are system command codes, so a click
// reaches the frame as a WM_COMMAND from 0xF000 up, which DefFrameProcA passes to the active child
// as WM_SYSCOMMAND.
constexpr UINT kBarButtons[] = {SC_MINIMIZE, SC_RESTORE, SC_CLOSE};
constexpr const char* kBarButtonTexts[] = {"_", "\xB0", "X"};  // drawn as text on the bar

// Null when the window is gone, has no state yet, or carries another kind of state, so it also
// serves as the test for "is this an MDI client". The pointer dies with the window: call it again
// after anything that sends messages.
MdiState* StateOf(HWND client) {
  WindowRecord* w = Find(client);
  return w ? dynamic_cast<MdiState*>(w->state.get()) : nullptr;
}

HWND ClientOf(HWND child) {
  HWND parent = GetParent(child);
  return StateOf(parent) ? parent : nullptr;
}

// Drops children that went away without telling the client.
void Prune(MdiState* st) {
  // The ids of the children that remain are left as they are; only Forget renumbers.
  std::erase_if(st->children, [](HWND h) { return !IsWindow(h); });
  if (st->active && !IsWindow(st->active)) st->active = nullptr;
}

// ---- The frame's bar while a child is maximised ------------------------------------------

void Undecorate(MdiState* st) {
  HMENU bar = st->decoratedBar;
  // Cleared before the bar is touched, so a second call finds nothing to undo.
  st->decoratedBar = nullptr;
  if (!bar || !IsMenu(bar)) return;
  // The pop-up has to go before the buttons. A search by command goes into sub-menus, and the
  // child's system menu holds the same SC_ ids, so with it still at position 0 the loop below
  // would take items out of that menu instead of the bar's buttons. RemoveMenu detaches the pop-up
  // without destroying it, so the child keeps its system menu.
  if (GetMenuItemCount(bar) > 0 && GetSubMenu(bar, 0) == st->childSystemMenu) RemoveMenu(bar, 0, MF_BYPOSITION);
  for (UINT id : kBarButtons) RemoveMenu(bar, id, MF_BYCOMMAND);
  st->childSystemMenu = nullptr;
  DrawMenuBar(st->frame);
}

void Decorate(MdiState* st) {
  // Taking the old decoration off first makes repeated calls harmless: the bar never carries two
  // sets of buttons, and a change of active child swaps the system menu.
  Undecorate(st);
  HMENU bar = GetMenu(st->frame);
  if (!st->maximised || !st->active || !bar) return;
  HMENU system = GetSystemMenu(st->active, FALSE);
  if (system) InsertMenuA(bar, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(system), "-");
  // Only the first button is marked right-justified; the ones after it follow it to the right end
  // of the bar.
  for (size_t i = 0; i < std::size(kBarButtons); ++i)
    AppendMenuA(bar, MF_STRING | (i == 0 ? MF_RIGHTJUSTIFY : 0u), kBarButtons[i], kBarButtonTexts[i]);
  st->decoratedBar = bar;
  st->childSystemMenu = system;
  DrawMenuBar(st->frame);
}

// ---- Maximising and activation -----------------------------------------------------------------

// A maximised child covers the client with its borders and caption outside it.
void Maximise(HWND child) {
  ShowWindow(child, SW_SHOWMAXIMIZED);
  // Looked up after ShowWindow, whose messages may have destroyed the child or the client.
  WindowRecord* w = Find(child);
  WindowRecord* client = w ? Find(w->parent) : nullptr;
  if (!w || !client) return;
  RECT in = NonClientInsetsOf(w);
  // In client coordinates. With a client of 400 by 300 and insets of 4 left, 23 top, 4 right and 4
  // bottom, the window goes to (-4, -23) with size 408 by 327, so its own client area fills the
  // MDI client exactly.
  RECT r{-in.left, -in.top, client->client.right - client->client.left + in.right,
         client->client.bottom - client->client.top + in.bottom};
  SetWindowPos(child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Moves activation from the current child to `child`, or to none when it is null. Returns at once
// if the child is already active, which ends the recursion when the SetFocus below comes back as
// WM_SETFOCUS, and ignores windows that are not in the list.
void Activate(HWND client, HWND child) {
  MdiState* st = StateOf(client);
  if (!st) return;
  Prune(st);
  HWND old = st->active;
  if (child == old) return;
  if (child && std::find(st->children.begin(), st->children.end(), child) == st->children.end()) return;
  // Read before any message goes out: the new child inherits the maximised state only if there is
  // a new child.
  bool keepMaximised = st->maximised && child;
  // Set before the messages, so a handler that asks for the active child already gets the new one.
  st->active = child;
  if (old && IsWindow(old)) {
    SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
    if (IsWindow(old)) SendMessageA(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
    // A child that Forget has taken off the list is on its way out, so it is not restored to
    // normal size first.
    bool stays = StateOf(client) && std::count(StateOf(client)->children.begin(), StateOf(client)->children.end(), old);
    if (keepMaximised && stays && IsWindow(old)) ShowWindow(old, SW_RESTORE);
  }
  // The handlers of the old child may have destroyed the client.
  if (!(st = StateOf(client))) return;
  if (!child || !IsWindow(child)) {
    st->maximised = false;
    Decorate(st);
    return;
  }
  SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (keepMaximised) Maximise(child);
  if (!(st = StateOf(client))) return;
  // Taken from the window itself, so activating a child that is already zoomed also turns the
  // maximised state on, and the bar is decorated to match.
  st->maximised = IsZoomed(child) != FALSE;
  Decorate(st);
  SendMessageA(child, WM_NCACTIVATE, TRUE, 0);
  if (IsWindow(child))
    SendMessageA(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
  // Focus moves only while the client's top-level window is the active one, and stays where it is
  // if the child or a window inside it already has it.
  if (IsWindow(child) && GetActiveWindow() == TopLevelOf(client)) {
    HWND focus = GetFocus();
    if (!focus || (focus != child && !IsChild(child, focus))) SetFocus(child);
  }
}

// The children in z-order, front first.
std::vector<HWND> ZOrder(HWND client) {
  std::vector<HWND> out;
  // The client can have child windows that are not MDI children; those fail the membership test
  // and are left out. Hidden and minimised children are kept.
  for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (StateOf(client) && std::count(StateOf(client)->children.begin(), StateOf(client)->children.end(), h))
      out.push_back(h);
  return out;
}

// Steps through the children by rotating the z-order. From front to back A, B, C, a step forward
// activates B and sends A to the back, giving B, C, A; the step after that reaches C. A step back
// brings the rearmost child forward, giving C, A, B, which undoes a forward step.
void Next(HWND client, HWND from, bool previous) {
  MdiState* st = StateOf(client);
  if (!st) return;
  std::vector<HWND> order = ZOrder(client);
  if (order.size() < 2) return;
  // A null `from` means the active child.
  if (!from) from = st->active;
  if (previous) {
    Activate(client, order.back());
    return;
  }
  auto at = std::find(order.begin(), order.end(), from);
  // A child not in the order, or the last in it, wraps round to the front one.
  HWND next = (at == order.end() || at + 1 == order.end()) ? order.front() : *(at + 1);
  Activate(client, next);
  if (IsWindow(from) && from != next)
    SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// A child has gone (or is going): its id goes to the child with the highest id.
void Forget(HWND client, HWND child) {
  MdiState* st = StateOf(client);
  if (!st) return;
  auto at = std::find(st->children.begin(), st->children.end(), child);
  if (at == st->children.end()) return;
  // Noted before the list changes, since the rest of the function turns on it. A child that is not
  // listed has already left above, so a second call for the same child does nothing.
  bool wasActive = st->active == child;
  size_t index = static_cast<size_t>(at - st->children.begin());
  st->children.erase(at);
  // With A, B, C, D as 100 to 103, forgetting B moves D into its place: the list becomes A, D, C
  // with ids 100, 101, 102, and C keeps its id. Forgetting the last child moves nothing.
  if (index < st->children.size()) {
    HWND last = st->children.back();
    st->children.pop_back();
    st->children.insert(st->children.begin() + static_cast<std::ptrdiff_t>(index), last);
  }
  for (size_t i = 0; i < st->children.size(); ++i)
    SetWindowLongPtrA(st->children[i], GWL_ID, static_cast<LONG_PTR>(st->firstId + i));
  if (!wasActive) return;
  // The forgotten child is already off the list, so the front of this order is the next child and
  // not the one that is going.
  std::vector<HWND> order = ZOrder(client);
  if (order.empty()) {
    st->active = nullptr;
    st->maximised = false;
    Undecorate(st);
    // The last child, too, hears that it loses activation (to no child), so
    // that what it set up while active lets go of it before it is destroyed.
    if (IsWindow(child)) {
      SendMessageA(child, WM_NCACTIVATE, FALSE, 0);
      if (IsWindow(child)) SendMessageA(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
    }
    return;
  }
  // The going child hears that it loses activation to the next, which
  // takes over its maximised state.
  Activate(client, order.front());
}

// ---- The client's scroll bars ------------------------------------------------------------------

// The client's bars span its children and itself: position 0 is the client's
// own edge, so a child past an edge brings the bar for that side.
void FitClientBars(HWND client) {
  // Does nothing for a client made without scroll bar styles, or while an outer call is still
  // fitting. Setting a bar can resize the client, whose WM_SIZE leads back here.
  MdiState* st = StateOf(client);
  WindowRecord* w = Find(client);
  if (!st || !w || st->fittingBars || !st->scrollBars) return;
  st->fittingBars = true;
  RECT rc;
  GetClientRect(client, &rc);
  // A maximised child covers the client: no bars then.
  RECT span = rc;
  bool zoomed = std::any_of(st->children.begin(), st->children.end(), [](HWND h) { return IsZoomed(h) != FALSE; });
  for (HWND h : st->children) {
    WindowRecord* c = Find(h);
    if (zoomed || !c || !(c->style & WS_VISIBLE) || (c->style & WS_MINIMIZE)) continue;
    UnionRect(&span, &span, &c->rect);
  }
  // The upper end is inclusive, hence the minus one. In a client 400 wide, a child reaching to 450
  // gives the range 0 to 449 with a page of 400, so positions 0 to 50 can be reached. With no
  // child past an edge the range is 0 to 399, one page, and there is nothing to scroll.
  SCROLLINFO h{sizeof h, SIF_RANGE | SIF_PAGE | SIF_POS, span.left, span.right - 1, static_cast<UINT>(rc.right), 0, 0};
  SCROLLINFO v{sizeof v, SIF_RANGE | SIF_PAGE | SIF_POS, span.top, span.bottom - 1, static_cast<UINT>(rc.bottom), 0, 0};
  SetScrollInfo(client, SB_HORZ, &h, TRUE);
  SetScrollInfo(client, SB_VERT, &v, TRUE);
  // Fetched again because resizing may have run handlers that destroyed the client.
  if ((st = StateOf(client)) != nullptr) st->fittingBars = false;
}

// Scrolling the client moves its children.
void ScrollClient(HWND client, bool vertical, WORD code) {
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(client, vertical ? SB_VERT : SB_HORZ, &si);
  int page = static_cast<int>(si.nPage), to = si.nPos;
  // The horizontal codes have the same values as the vertical ones, so one switch serves both
  // bars.
  switch (code) {
    case SB_LINEUP: to -= 16; break;
    case SB_LINEDOWN: to += 16; break;
    case SB_PAGEUP: to -= page; break;
    case SB_PAGEDOWN: to += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: to = si.nTrackPos; break;
    case SB_TOP: to = si.nMin; break;
    case SB_BOTTOM: to = si.nMax; break;
    default: return;
  }
  // The last position that still shows a full page: with a range of 0 to 449 and a page of 400 it
  // is 449 - 399 = 50.
  to = std::clamp(to, si.nMin, std::max(si.nMin, si.nMax - std::max(page - 1, 0)));
  // Children move against the scroll: going from 0 to 16 gives -16, so they shift left or up by
  // 16. Refitting then makes the range 0 to 433 with the position at 0 again, because the scroll
  // lives in the children's places and not in a stored offset.
  int delta = si.nPos - to;
  MdiState* st = StateOf(client);
  if (!delta || !st) return;
  // A copy, since moving a child runs its handlers, which may change the list.
  std::vector<HWND> children = st->children;
  for (HWND h : children) {
    RECT r;
    if (!GetWindowRect(h, &r)) continue;
    MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&r), 2);
    SetWindowPos(h, nullptr, r.left + (vertical ? 0 : delta), r.top + (vertical ? delta : 0), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  FitClientBars(client);
}

// ---- Arranging ----------------------------------------------------------------------------

void RestoreMaximised(HWND client) {
  MdiState* st = StateOf(client);
  if (!st || !st->maximised || !st->active) return;
  // Cleared before the child shrinks. A WM_SIZE reaching the client in between would otherwise
  // maximise the child again.
  st->maximised = false;
  Undecorate(st);
  ShowWindow(st->active, SW_RESTORE);
}

// The children to arrange (a maximised one restored first, minimised and
// hidden ones left out) and the client rectangle they share.
std::vector<HWND> Arrangeable(HWND client, WPARAM how, RECT* rc) {
  RestoreMaximised(client);
  std::vector<HWND> out;
  for (HWND h : ZOrder(client))
    if ((GetWindowLongPtrA(h, GWL_STYLE) & WS_VISIBLE) && !IsIconic(h) &&
        !((how & MDITILE_SKIPDISABLED) && !IsWindowEnabled(h)))
      out.push_back(h);
  GetClientRect(client, rc);
  return out;
}

// Tiles in lines: up to three windows in one line (columns when vertical,
// rows when horizontal), more in a grid of ceil(sqrt(n)) lines whose last
// lines take one window more when they do not divide evenly.
void Tile(HWND client, WPARAM how) {
  RECT rc;
  std::vector<HWND> windows = Arrangeable(client, how, &rc);
  int n = static_cast<int>(windows.size());
  if (n == 0) return;
  bool vertical = !(how & MDITILE_HORIZONTAL);
  // Five windows give 3 lines holding 1, 2 and 2 windows; four give 2 lines of 2.
  int lines = n <= 3 ? n : static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  int along = vertical ? rc.right : rc.bottom;   // across the lines
  int across = vertical ? rc.bottom : rc.right;  // along one line
  int k = 0;
  for (int line = 0; line < lines; ++line) {
    int inLine = n <= 3 ? 1 : n / lines + (line >= lines - n % lines ? 1 : 0);
    // Both edges come from the same formula, so neighbours share an edge and rounding leaves no
    // gap: 100 pixels in 3 lines split at 0, 33, 66 and 100.
    int a0 = along * line / lines, a1 = along * (line + 1) / lines;
    for (int j = 0; j < inLine && k < n; ++j, ++k) {
      int b0 = across * j / inLine, b1 = across * (j + 1) / inLine;
      RECT r = vertical ? RECT{a0, b0, a1, b1} : RECT{b0, a0, b1, a1};
      SetWindowPos(windows[static_cast<size_t>(k)], nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

int CascadeStep() { return GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME); }

// Back to front, each a step right of and below the one behind it; the
// active child ends in front.
void Cascade(HWND client, WPARAM how) {
  RECT rc;
  std::vector<HWND> windows = Arrangeable(client, how, &rc);
  int n = static_cast<int>(windows.size());
  if (n == 0) return;
  int step = CascadeStep();
  // Shrinks so that the last window still ends inside the client, but not below two thirds of it.
  // With a width of 800 and a step of 23, four windows are 731 wide; twenty would get 363 and so
  // take 533, running past the edge.
  int cx = std::max(rc.right * 2 / 3, rc.right - step * (n - 1));
  int cy = std::max(rc.bottom * 2 / 3, rc.bottom - step * (n - 1));
  for (int i = 0; i < n; ++i) {
    // ZOrder lists the front child first, so counting down starts at the rearmost. Each window
    // goes to the top as it is placed, which leaves the former front one in front again.
    HWND h = windows[static_cast<size_t>(n - 1 - i)];
    SetWindowPos(h, HWND_TOP, step * i, step * i, cx, cy, SWP_NOACTIVATE);
  }
}

HWND Create(HWND client, const MDICREATESTRUCTA* mcs) {
  MdiState* st = StateOf(client);
  if (!st || !mcs) return nullptr;
  Prune(st);
  RECT rc;
  GetClientRect(client, &rc);
  int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
  // A default x sets y as well. The offset grows by one step per existing child and starts over
  // after eight; a default width likewise sets the height.
  if (x == CW_USEDEFAULT) {
    int step = CascadeStep() * static_cast<int>(st->children.size() % 8);
    x = y = step;
  }
  if (cx == CW_USEDEFAULT) {
    cx = rc.right * 3 / 4;
    cy = rc.bottom * 3 / 4;
  }
  DWORD style = mcs->style;
  // Without MDIS_ALLCHILDSTYLES each child gets a caption, a system menu, a sizing border and both
  // size buttons, whatever the caller asked for.
  if (!(GetWindowLongPtrA(client, GWL_STYLE) & MDIS_ALLCHILDSTYLES))
    style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  // Visible and maximised are stripped here and applied further down, once the child is in the
  // list, because Activate ignores a window that is not listed.
  style = (style | WS_CHILD | WS_CLIPSIBLINGS) & ~(WS_POPUP | WS_VISIBLE | WS_MAXIMIZE);
  bool maximise = (mcs->style & WS_MAXIMIZE) != 0;
  UINT id = st->firstId + static_cast<UINT>(st->children.size());
  HWND child = CreateWindowExA(WS_EX_MDICHILD, mcs->szClass, mcs->szTitle, style, x, y, cx, cy, client,
                               reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)),
                               static_cast<HINSTANCE>(mcs->hOwner), const_cast<MDICREATESTRUCTA*>(mcs));
  // The child's creation handlers may have destroyed the client.
  if (!child || !(st = StateOf(client))) return nullptr;
  st->children.push_back(child);
  ShowWindow(child, SW_SHOWNA);
  if (!IsWindow(child)) return nullptr;
  // A new child takes the maximised state over from the active one.
  if (maximise) st->maximised = true;
  Activate(client, child);
  return IsWindow(child) ? child : nullptr;
}

LRESULT CALLBACK ClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MdiState* st = StateOf(hwnd);
  switch (message) {
    case WM_NCCREATE: {
      WindowRecord* w = Find(hwnd);
      auto state = std::make_unique<MdiState>();
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
      if (cs && cs->lpCreateParams)
        state->firstId = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams)->idFirstChild;
      state->frame = TopLevelOf(GetParent(hwnd));
      state->scrollBars = cs && (static_cast<DWORD>(cs->style) & (WS_HSCROLL | WS_VSCROLL));
      // From here on StateOf succeeds for this window. Messages that come earlier find no state,
      // so the cases below test `st`.
      w->state = std::move(state);
      return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    case WM_MDICREATE: return reinterpret_cast<LRESULT>(Create(hwnd, reinterpret_cast<MDICREATESTRUCTA*>(lParam)));
    case WM_MDIDESTROY: {
      auto child = reinterpret_cast<HWND>(wParam);
      if (!st || !IsChild(hwnd, child)) return 0;
      // Forget comes first, while the child still exists to hear that it loses activation. The
      // WM_DESTROY that follows calls Forget again, which finds the child unlisted and returns.
      Forget(hwnd, child);
      DestroyWindow(child);
      return 0;
    }
    case WM_MDIACTIVATE: Activate(hwnd, reinterpret_cast<HWND>(wParam)); return 0;
    case WM_MDIGETACTIVE:
      if (!st) return 0;
      Prune(st);
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = st->maximised && st->active ? TRUE : FALSE;
      return reinterpret_cast<LRESULT>(st->active);
    case WM_MDINEXT: Next(hwnd, reinterpret_cast<HWND>(wParam), lParam != 0); return 0;
    case WM_MDIMAXIMIZE: {
      auto child = reinterpret_cast<HWND>(wParam);
      if (!st || !IsChild(hwnd, child)) return 0;
      Maximise(child);
      if (!(st = StateOf(hwnd))) return 0;
      if (st->active == child) {
        // The active child needs only the flag and the bar. For another child the flag is set
        // before Activate, so that the state passes to it and the old child is restored.
        st->maximised = true;
        Decorate(st);
      } else {
        st->maximised = true;
        Activate(hwnd, child);
      }
      return 0;
    }
    case WM_MDIRESTORE: {
      auto child = reinterpret_cast<HWND>(wParam);
      if (!st || !IsChild(hwnd, child)) return 0;
      if (child == st->active) {
        // As in RestoreMaximised, the flag goes before the window changes size.
        st->maximised = false;
        Undecorate(st);
      }
      ShowWindow(child, SW_RESTORE);
      return 0;
    }
    case WM_MDITILE: Tile(hwnd, wParam); return TRUE;
    case WM_MDICASCADE: Cascade(hwnd, wParam); return TRUE;
    case WM_MDIICONARRANGE: return 0;
    case WM_MDISETMENU: {
      if (!st) return 0;
      HMENU old = GetMenu(st->frame);
      auto bar = reinterpret_cast<HMENU>(wParam);
      if (!bar) return reinterpret_cast<LRESULT>(old);
      // The old bar gets its own items back before it is replaced, so the caller receives it
      // without the child's buttons; the new bar is then decorated. A null handle only asks for
      // the current bar.
      Undecorate(st);
      SetMenu(st->frame, bar);
      if ((st = StateOf(hwnd)) != nullptr) Decorate(st);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_SIZE:
      // A maximised child follows the client's new size before the bars are fitted.
      if (st && st->maximised && st->active) Maximise(st->active);
      FitClientBars(hwnd);
      return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_VSCROLL:
    case WM_HSCROLL: ScrollClient(hwnd, message == WM_VSCROLL, LOWORD(wParam)); return 0;
    case WM_SETFOCUS:
      if (st && st->active && IsWindow(st->active)) SetFocus(st->active);
      return 0;
    case WM_DESTROY:
      if (st) {
        Undecorate(st);
        // With the list empty, a child that reports its own end later makes Forget return before
        // it renumbers or activates anything.
        st->children.clear();
        st->active = nullptr;
      }
      return DefWindowProcA(hwnd, message, wParam, lParam);
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterMdiClientClass() {
  // A class background may be a system colour index plus one, so that index 0 is not mistaken for
  // no brush.
  AddSystemClass("mdiclient", 0, &ClientProc, 0, LoadCursorA(nullptr, IDC_ARROW),
                 reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_APPWORKSPACE + 1)));
}

}  // namespace pl3::user

using namespace pl3::user;

LRESULT DefFrameProcA(HWND frame, HWND client, UINT message, WPARAM wParam, LPARAM lParam) {
  MdiState* st = StateOf(client);
  switch (message) {
    case WM_COMMAND:
      // The buttons a maximised child puts on the bar act on it.
      if (st && st->maximised && st->active && LOWORD(wParam) >= 0xF000)
        SendMessageA(st->active, WM_SYSCOMMAND, LOWORD(wParam), lParam);
      return 0;
    case WM_SIZE:
      if (st) {
        RECT rc;
        GetClientRect(frame, &rc);
        // Filling the frame resizes the client, whose own WM_SIZE then refits a maximised child
        // and the scroll bars.
        MoveWindow(client, 0, 0, rc.right, rc.bottom, TRUE);
      }
      return DefWindowProcA(frame, message, wParam, lParam);
    case WM_SETFOCUS:
      if (st) SetFocus(client);
      return 0;
    default: return DefWindowProcA(frame, message, wParam, lParam);
  }
}

LRESULT DefMDIChildProcA(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND client = ClientOf(child);
  // A window whose parent is not an MDI client gets the ordinary default handling.
  if (!client) return DefWindowProcA(child, message, wParam, lParam);
  switch (message) {
    // Closing goes through the client, so the list, the ids and the activation are settled before
    // the window is destroyed.
    case WM_CLOSE: SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0); return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are used by the system itself and have to be masked
      // off before comparing.
      switch (wParam & 0xFFF0) {
        case SC_MAXIMIZE: SendMessageA(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child), 0); return 0;
        case SC_RESTORE: SendMessageA(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(child), 0); return 0;
        case SC_CLOSE: SendMessageA(child, WM_CLOSE, 0, 0); return 0;
        case SC_NEXTWINDOW: SendMessageA(client, WM_MDINEXT, reinterpret_cast<WPARAM>(child), 0); return 0;
        case SC_PREVWINDOW: SendMessageA(client, WM_MDINEXT, reinterpret_cast<WPARAM>(child), 1); return 0;
        default: return DefWindowProcA(child, message, wParam, lParam);
      }
    case WM_SETFOCUS:
      // The test keeps focus arriving during Activate from starting another activation.
      if (MdiState* st = StateOf(client); st && st->active != child) Activate(client, child);
      return 0;
    case WM_MOUSEACTIVATE:
      if (MdiState* st = StateOf(client); st && st->active != child) Activate(client, child);
      return MA_ACTIVATE;
    case WM_DESTROY:
      // Covers a child destroyed directly, without WM_MDIDESTROY. The bars are fitted afterwards,
      // when the child no longer counts.
      Forget(client, child);
      FitClientBars(client);
      return DefWindowProcA(child, message, wParam, lParam);
    case WM_MOVE:
    case WM_SIZE:
      FitClientBars(client);
      return DefWindowProcA(child, message, wParam, lParam);
    default: return DefWindowProcA(child, message, wParam, lParam);
  }
}

BOOL TranslateMDISysAccel(HWND client, MSG* msg) {
  MdiState* st = StateOf(client);
  if (!st || !msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  // Control must be down and Alt up; the top bit of a key state means the key is held.
  if (!(GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000)) return FALSE;
  Prune(st);
  if (!st->active || !IsWindowEnabled(st->active)) return FALSE;
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  WPARAM command = 0;
  switch (msg->wParam) {
    case VK_TAB:
    case VK_F6: command = shift ? SC_PREVWINDOW : SC_NEXTWINDOW; break;
    case VK_F4: command = SC_CLOSE; break;
    default: return FALSE;
  }
  // Goes to the child and not the client, so the child's own procedure can handle or refuse the
  // command. TRUE tells the message loop that the key is used up.
  SendMessageA(st->active, WM_SYSCOMMAND, command, static_cast<LPARAM>(msg->wParam));
  return TRUE;
}
