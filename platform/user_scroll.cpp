// Scroll bars: their state and the calls on it, their layout and drawing,
// and the press on a bar (arrows and trough repeating, the thumb dragged).
#include <algorithm>
#include <array>
#include <span>
#include <unordered_map>

#include "platform/gdi.h"
#include "platform/kernel_base.h"
#include "platform/reset_hooks.h"
#include "platform/scroll_internal.h"

namespace pl3::user {

namespace {

// Keeps a range, page and position for three bars per window, and works out drawing, hit tests and
// the press from one computed layout. SetScrollInfo brings new values into bounds, and
// SetScrollPos and SetScrollRange go through it; it may then show or hide the bar, which
// recomputes the client area and sends messages. A press runs a message loop of its own in
// TrackScrollBar, which sends WM_HSCROLL or WM_VSCROLL codes and leaves it to the receiver to set
// the new position. Those messages can destroy the window, so state pointers are looked up again
// after sending.
struct ScrollState {
  // Both ends are inclusive, so the default range of 0 to 100 holds 101 positions.
  int min = 0;
  int max = 100;
  // Counted in positions. Zero means no page size, and LayOut then makes the thumb as long as the
  // bar is thick.
  UINT page = 0;
  int pos = 0;
  // Counts only while tracking is true; pos stays as it was during a drag until the program sets
  // it.
  int trackPos = 0;
  bool tracking = false;
  UINT disabled = ESB_ENABLE_BOTH;  // EnableScrollBar's arrows
  bool disabledForFit = false;      // SIF_DISABLENOSCROLL disabled it: the range fits the page
};

// A local static is built on first use, whichever initialiser asks first. References to map
// entries survive the insertion of other windows, but not the erase of their own.
std::unordered_map<HWND, std::array<ScrollState, 3>>& States() {
  static std::unordered_map<HWND, std::array<ScrollState, 3>> states;
  return states;
}
int g_heldIdles = 0;  // headless repeats of the press under way
void ResetScrollStates() {
  States().clear();
  g_heldIdles = 0;
}
// The initialiser matters for its side effect: it registers the reset during static
// initialisation.
const bool kResetRegistered = RegisterGlobalReset(&ResetScrollStates);

// SetTimer overwrites a timer with the same window and id, so a window with bars must not use this
// id for a timer of its own.
constexpr UINT_PTR kTrackTimer = 0xFFF0;

// Makes a default state the first time a bar is asked for. The bounds check protects the array
// index: SB_HORZ, SB_VERT and SB_CTL are 0 to 2, while SB_BOTH is 3 and is refused, so callers
// must split it.
ScrollState* StateOf(HWND hwnd, int bar) {
  if (!Find(hwnd) || bar < SB_HORZ || bar > SB_CTL) {
    SetLastError(Find(hwnd) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &States()[hwnd][static_cast<size_t>(bar)];
}

bool IsVertical(HWND hwnd, int bar) {
  if (bar == SB_CTL) return (GetWindowLongPtrA(hwnd, GWL_STYLE) & SBS_VERT) != 0;
  return bar == SB_VERT;
}

// The highest position: the last page starts there.
int Limit(const ScrollState& s) { return std::max(s.min, s.max - std::max(static_cast<int>(s.page) - 1, 0)); }

// ---- Layout --------------------------------------------------------------------------------

enum class Part { None, LineUp, PageUp, Thumb, PageDown, LineDown };

// Offsets are pixels from the bar's top or left end, so one layout serves both directions.
struct Layout {
  int length = 0;  // along the bar
  int arrow = 0;
  int thumbStart = 0;
  int thumbLength = 0;  // 0: no thumb
};

// Example: a vertical bar 16 by 200 has arrows of 16 and a trough of 168. With range 0 to 100,
// page 25 and pos 76, the thumb is 168 * 25 / 101 = 41 long and can move 127. The highest position
// is 100 - 24 = 76, so the thumb starts at 16 + 127 = 143 and ends at 184, where the lower arrow
// begins.
Layout LayOut(const ScrollState& s, const RECT& r, bool vertical) {
  Layout l;
  l.length = vertical ? r.bottom - r.top : r.right - r.left;
  int thickness = vertical ? r.right - r.left : r.bottom - r.top;
  // Arrows are square until the bar is too short for two of them: 16 thick and 20 long gives two
  // arrows of 10 and no trough.
  l.arrow = std::min(thickness, l.length / 2);
  int trough = l.length - 2 * l.arrow;
  long span = static_cast<long>(s.max) - s.min + 1;
  // Leaving here keeps thumbLength at 0. That covers a trough shorter than the smallest thumb, a
  // range with one position, and a bar with both arrows disabled.
  if (trough < 8 || span <= 1 || s.disabled == ESB_DISABLE_BOTH) return l;
  // The minimum of 8 pixels keeps a thumb to grab in long ranges: page 10 of 10000 positions in a
  // trough of 168 would round down to 0.
  l.thumbLength = s.page ? static_cast<int>(std::max<long>(8, trough * static_cast<long>(s.page) / span)) : thickness;
  l.thumbLength = std::min(l.thumbLength, trough);
  int movable = trough - l.thumbLength;
  int positions = Limit(s) - s.min;
  // During a drag the thumb is drawn where the pointer took it, even if the program has not set
  // pos.
  int pos = s.tracking ? s.trackPos : s.pos;
  // When the page fills the range there are no positions to move through, and the test avoids a
  // division by zero.
  l.thumbStart = l.arrow + (positions > 0 ? static_cast<int>(static_cast<long>(movable) * (pos - s.min) / positions) : 0);
  return l;
}

// Ranges include their start and exclude their end: a thumb at 92 with length 16 covers 92 to 107,
// so 91 is PageUp and 108 is PageDown. Without a thumb the trough answers None, and a press there
// does nothing.
Part PartAt(const Layout& l, int along) {
  if (along < 0 || along >= l.length) return Part::None;
  if (along < l.arrow) return Part::LineUp;
  if (along >= l.length - l.arrow) return Part::LineDown;
  if (!l.thumbLength) return Part::None;
  if (along < l.thumbStart) return Part::PageUp;
  if (along >= l.thumbStart + l.thumbLength) return Part::PageDown;
  return Part::Thumb;
}

// The window-relative rectangles of a window's own bars, from its client area.
RECT OwnBarRect(WindowRecord* w, int bar) {
  // The client rectangle is relative to the window's corner, and the bars lie directly outside its
  // right and bottom edges.
  RECT c = w->client;
  if (bar == SB_VERT && (w->style & WS_VSCROLL))
    return RECT{c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom};
  if (bar == SB_HORZ && (w->style & WS_HSCROLL))
    return RECT{c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
  // An empty rectangle stands for a bar the window does not have; callers test for it.
  return RECT{};
}

// ---- Drawing -------------------------------------------------------------------------------------

void DrawArrowGlyph(HDC dc, const RECT& box, bool vertical, bool towardsEnd, bool grey) {
  FillRect(dc, &box, GetSysColorBrush(COLOR_3DFACE));
  RECT edge = box;
  FrameRect(dc, &edge, GetSysColorBrush(COLOR_3DSHADOW));
  int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  HBRUSH brush = GetSysColorBrush(grey ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  // Four lines of 1, 3, 5 and 7 pixels build the triangle. Towards the end, d runs 1, 0, -1, -2;
  // towards the start it runs -2, -1, 0, 1.
  for (int i = 0; i < 4; ++i) {
    int d = towardsEnd ? 1 - i : i - 2;  // row 0, the tip, lies away from the trough
    RECT line = vertical ? RECT{cx - i, cy + d, cx + i + 1, cy + d + 1} : RECT{cx + d, cy - i, cx + d + 1, cy + i + 1};
    FillRect(dc, &line, brush);
  }
}

}  // namespace

void DrawScrollBar(HWND hwnd, int bar, HDC dc, const RECT& r) {
  ScrollState* s = StateOf(hwnd, bar);
  if (!s || r.right <= r.left || r.bottom <= r.top) return;
  bool vertical = IsVertical(hwnd, bar);
  Layout l = LayOut(*s, r, vertical);
  // Turns two offsets along the bar into a rectangle over its full thickness, so the drawing below
  // need not know the direction.
  auto span = [&](int from, int to) {
    return vertical ? RECT{r.left, r.top + from, r.right, r.top + to} : RECT{r.left + from, r.top, r.left + to, r.bottom};
  };
  RECT trough = span(l.arrow, l.length - l.arrow);
  FillRect(dc, &trough, GetSysColorBrush(COLOR_SCROLLBAR));
  DrawArrowGlyph(dc, span(0, l.arrow), vertical, false, (s->disabled & ESB_DISABLE_LTUP) != 0);
  DrawArrowGlyph(dc, span(l.length - l.arrow, l.length), vertical, true, (s->disabled & ESB_DISABLE_RTDN) != 0);
  if (l.thumbLength) {
    RECT thumb = span(l.thumbStart, l.thumbStart + l.thumbLength);
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_3DFACE));
    FrameRect(dc, &thumb, GetSysColorBrush(COLOR_3DSHADOW));
  }
}

RECT ScrollBarScreenRect(HWND hwnd, int bar) {
  WindowRecord* w = Find(hwnd);
  if (!w) return RECT{};
  // A scroll bar control is all bar, so its whole client area counts.
  if (bar == SB_CTL) return ClientScreenRect(w);
  RECT r = OwnBarRect(w, bar);
  if (r.right <= r.left) return RECT{};
  RECT win = WindowScreenRect(w);
  OffsetRect(&r, win.left, win.top);
  return r;
}

LRESULT ScrollBarHitTest(HWND hwnd, POINT screen) {
  RECT v = ScrollBarScreenRect(hwnd, SB_VERT), h = ScrollBarScreenRect(hwnd, SB_HORZ);
  if (PtInRect(&v, screen)) return HTVSCROLL;
  if (PtInRect(&h, screen)) return HTHSCROLL;
  return HTSCROLLNONE;
}

// Draws in window coordinates, as the bars lie outside the client area. A missing bar has an empty
// rectangle, which DrawScrollBar skips.
void PaintWindowScrollBars(HWND hwnd) {
  WindowRecord* w = Find(hwnd);
  if (!w || !(w->style & (WS_VSCROLL | WS_HSCROLL))) return;
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  for (int bar : {SB_VERT, SB_HORZ}) DrawScrollBar(hwnd, bar, dc, OwnBarRect(Find(hwnd), bar));
  // With both bars shown, the square where they meet belongs to neither and is filled here.
  if ((w = Find(hwnd)) != nullptr && (w->style & WS_VSCROLL) && (w->style & WS_HSCROLL)) {
    RECT v = OwnBarRect(w, SB_VERT), h = OwnBarRect(w, SB_HORZ);
    RECT corner{v.left, h.top, v.right, h.bottom};
    FillRect(dc, &corner, GetSysColorBrush(COLOR_3DFACE));
  }
  ReleaseDC(hwnd, dc);
}

namespace {

// A control is repainted through its normal paint cycle, while a window's own bars are drawn at
// once.
void Redraw(HWND hwnd, int bar) {
  if (bar == SB_CTL)
    InvalidateRect(hwnd, nullptr, FALSE);
  else if (const WindowRecord* w = Find(hwnd); w && !w->redrawOff && IsWindowVisible(hwnd))  // WM_SETREDRAW FALSE holds the bars too
    PaintWindowScrollBars(hwnd);
}

// Shows or hides a window's own bar as its range needs (the client area and
// WM_SIZE follow).
void FitBar(HWND hwnd, int bar, bool disableNoScroll) {
  ScrollState* s = StateOf(hwnd, bar);
  WindowRecord* w = Find(hwnd);
  if (!s || !w || bar == SB_CTL) return;
  // A page must be smaller than the number of positions to need a bar: with range 0 to 9, page 9
  // shows it and page 10 does not.
  bool needed = s->max > s->min && (s->page == 0 || static_cast<long>(s->page) <= static_cast<long>(s->max) - s->min);
  DWORD flag = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  bool show = needed;
  if (!needed && disableNoScroll) {
    show = true;
    s->disabled = ESB_DISABLE_BOTH;
    s->disabledForFit = true;
  } else if (s->disabledForFit) {
    // Undoes only a disabling made by the branch above. EnableScrollBar clears the flag, so arrows
    // it turned off are left alone here.
    s->disabled = ESB_ENABLE_BOTH;
    s->disabledForFit = false;
  }
  // Besides saving work, this ends the recursion when a WM_SIZE handler sets the scroll info
  // again: the style already matches by then.
  if (show == ((w->style & flag) != 0)) return;
  w->style = show ? (w->style | flag) : (w->style & ~flag);
  // SWP_FRAMECHANGED recomputes the client area though the window keeps its size. The messages
  // sent from here can destroy the window, so s and w must not be used afterwards.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// The inverse of LayOut's thumb placement, rounded to the nearest position. With 152 pixels of
// travel and 100 positions, an offset of 76 gives (7600 + 76) / 152 = 50. A pointer beyond the
// trough is clamped to the first or last position.
int PosAt(const ScrollState& s, const Layout& l, int thumbStart) {
  int movable = l.length - 2 * l.arrow - l.thumbLength;
  if (movable <= 0) return s.min;
  int offset = std::clamp(thumbStart - l.arrow, 0, movable);
  long positions = Limit(s) - s.min;
  return s.min + static_cast<int>((offset * positions + movable / 2) / movable);
}

int Along(const RECT& r, bool vertical, POINT p) { return vertical ? p.y - r.top : p.x - r.left; }

// Headless, a button still held is held on: time moves to the next repeat.
bool HoldOn(HWND hwnd) {
  if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000) || NextTimerDue(hwnd) == kNoTimerDue) {
    g_heldIdles = 0;
    return false;
  }
  if (++g_heldIdles > 10000) {  // a runaway repeat must not hang a test
    g_heldIdles = 0;
    return false;
  }
  // The maximum keeps the clock from running backwards when the timer is already due.
  S().testClock = std::max(S().testClock, NextTimerDue(hwnd));
  return true;
}

// TrackScrollBar asks this only for arrows and trough, so the default is not reached from there.
WORD CodeOf(Part p) {
  switch (p) {
    case Part::LineUp: return SB_LINEUP;
    case Part::LineDown: return SB_LINEDOWN;
    case Part::PageUp: return SB_PAGEUP;
    case Part::PageDown: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
  }
}

}  // namespace

// Returns once the button is released, the window is gone or no more messages come. An arrow or
// trough press sends its code at once and then repeats it; a drag sends SB_THUMBTRACK for changes
// and SB_THUMBPOSITION at the end. SB_ENDSCROLL closes both.
void TrackScrollBar(HWND hwnd, int bar, POINT screen) {
  ScrollState* s = StateOf(hwnd, bar);
  RECT r = ScrollBarScreenRect(hwnd, bar);
  if (!s || r.right <= r.left || !IsWindowEnabled(hwnd)) return;
  bool vertical = IsVertical(hwnd, bar);
  Layout l = LayOut(*s, r, vertical);
  Part part = PartAt(l, Along(r, vertical, screen));
  if (part == Part::None || s->disabled == ESB_DISABLE_BOTH) return;
  if ((part == Part::LineUp && (s->disabled & ESB_DISABLE_LTUP)) ||
      (part == Part::LineDown && (s->disabled & ESB_DISABLE_RTDN)))
    return;
  // A control reports to its parent and names itself in lParam; a window's own bar reports to the
  // window itself with lParam 0.
  HWND target = bar == SB_CTL ? GetParent(hwnd) : hwnd;
  UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
  LPARAM control = bar == SB_CTL ? reinterpret_cast<LPARAM>(hwnd) : 0;
  auto send = [&](WORD code, int pos) {
    // Only the low 16 bits of a position travel in the message: 70000 arrives as 4464.
    if (IsWindow(target)) SendMessageA(target, message, MAKEWPARAM(code, static_cast<WORD>(pos)), control);
  };
  // The distance from the thumb's start to the pointer is kept through the drag, so the thumb does
  // not jump to the pointer at the first move.
  int grab = Along(r, vertical, screen) - l.thumbStart;
  const bool hadCapture = GetCapture() == hwnd;  // a dropped list keeps holding the mouse afterwards
  if (part == Part::Thumb) {
    s->tracking = true;
    s->trackPos = s->pos;
  } else {
    send(CodeOf(part), 0);
  }
  SetCapture(hwnd);
  SetTimer(hwnd, kTrackTimer, kScrollFirstRepeatMs, nullptr);
  MSG m;
  // The state is fetched anew each round because a handler may have destroyed the window in the
  // round before.
  while (NextCapturedMessage(hwnd, &m, &HoldOn) && (s = StateOf(hwnd, bar)) != nullptr) {
    if (m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == kTrackTimer) {
      // Arrows repeat while the pointer is on them; the trough until the thumb reaches the pointer.
      POINT p;
      GetCursorPos(&p);
      // The layout is computed afresh, as the last step will usually have moved the thumb.
      Layout now = LayOut(*s, ScrollBarScreenRect(hwnd, bar), vertical);
      if (part != Part::Thumb && PartAt(now, Along(r, vertical, p)) == part) send(CodeOf(part), 0);
      // Armed again even when nothing was sent, so repeating resumes if the pointer comes back to
      // the part. It also replaces the first delay with the repeat interval.
      if (IsWindow(hwnd)) SetTimer(hwnd, kTrackTimer, kScrollRepeatMs, nullptr);
      continue;
    }
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      if (part == Part::Thumb) {
        // The layout taken at the press serves the whole drag, so grab and the pointer are
        // measured on the same scale.
        int pos = PosAt(*s, l, Along(r, vertical, m.pt) - grab);
        // Several pixels can map to one position, and moves within it send nothing.
        if (pos != s->trackPos) {
          s->trackPos = pos;
          Redraw(hwnd, bar);
          send(SB_THUMBTRACK, pos);
        }
      }
      continue;
    }
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
    if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
        (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK))
      continue;  // the bar holds the mouse
    // Everything that is neither mouse input nor the bar's own timer still reaches the program, so
    // it goes on painting and running its timers.
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  if (IsWindow(hwnd)) {
    KillTimer(hwnd, kTrackTimer);
    if (GetCapture() == hwnd && !hadCapture) ReleaseCapture();
  }
  if ((s = StateOf(hwnd, bar)) == nullptr) return;  // the window went away in its own scroll loop
  bool wasThumb = s->tracking;
  int trackPos = s->trackPos;
  s->tracking = false;
  if (wasThumb) send(SB_THUMBPOSITION, trackPos);
  send(SB_ENDSCROLL, 0);
  if (StateOf(hwnd, bar)) Redraw(hwnd, bar);
}

// Pointers obtained from StateOf for this window are dead after this call.
void ScrollWindowForgotten(HWND hwnd) { States().erase(hwnd); }

}  // namespace pl3::user

using namespace pl3::user;

// The order matters: the page is limited by the range, and the position by both. The position is
// clamped even if only the range or page was given: at 0 to 100 with pos 90, setting page 25 moves
// it to 76. Returns the resulting position.
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  ScrollState* s = StateOf(hwnd, bar);
  if (!s || !info) return 0;
  if (info->fMask & SIF_RANGE) {
    s->min = info->nMin;
    // A maximum below the minimum is raised to it, which leaves one position.
    s->max = std::max(info->nMin, info->nMax);
  }
  if (info->fMask & SIF_PAGE) s->page = info->nPage;
  long span = static_cast<long>(s->max) - s->min + 1;
  if (static_cast<long>(s->page) > span) s->page = static_cast<UINT>(span);
  if (info->fMask & SIF_POS) s->pos = info->nPos;
  s->pos = std::clamp(s->pos, s->min, Limit(*s));
  // Copied before FitBar, whose messages may destroy the window and its state.
  int pos = s->pos;
  FitBar(hwnd, bar, (info->fMask & SIF_DISABLENOSCROLL) != 0);
  if (redraw && Find(hwnd)) Redraw(hwnd, bar);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  ScrollState* s = StateOf(hwnd, bar);
  if (!s || !info) return FALSE;
  if (info->fMask & SIF_RANGE) {
    info->nMin = s->min;
    info->nMax = s->max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = s->page;
  if (info->fMask & SIF_POS) info->nPos = s->pos;
  // Outside a drag the track position is the ordinary position.
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->tracking ? s->trackPos : s->pos;
  return TRUE;
}

// Returns the position before the call, unlike SetScrollInfo. A result of 0 can also mean that
// there is no such bar.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  ScrollState* s = StateOf(hwnd, bar);
  if (!s) return 0;
  int old = s->pos;
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  ScrollState* s = StateOf(hwnd, bar);
  return s ? s->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  if (!StateOf(hwnd, bar)) return FALSE;
  SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  ScrollState* s = StateOf(hwnd, bar);
  if (!s || !minPos || !maxPos) return FALSE;
  *minPos = s->min;
  *maxPos = s->max;
  return TRUE;
}

// Changes the style bits but not the range, so a later SetScrollInfo fits the bar again and may
// reverse this.
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  WindowRecord* w = Find(hwnd);
  if (!w || bar < SB_HORZ || bar > SB_BOTH) return FALSE;
  if (bar == SB_CTL) {
    ShowWindow(hwnd, show ? SW_SHOWNA : SW_HIDE);
    return TRUE;
  }
  DWORD flags = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  DWORD style = show ? (w->style | flags) : (w->style & ~flags);
  if (style == w->style) return TRUE;
  w->style = style;
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, int bar, UINT arrows) {
  const int both[] = {SB_HORZ, SB_VERT};
  const std::span<const int> bars = bar == SB_BOTH ? std::span<const int>(both) : std::span<const int>(&bar, 1);
  for (int b : bars) {
    ScrollState* s = StateOf(hwnd, b);
    if (!s) return FALSE;
    s->disabled = arrows & ESB_DISABLE_BOTH;
    // The program's choice replaces one made for the fit, so FitBar will not later take it for its
    // own.
    s->disabledForFit = false;
    Redraw(hwnd, b);
  }
  return TRUE;
}

// Does the arithmetic without bounds; the caller must have the result clamped, as SetScrollPos
// does. Codes without a position, such as SB_ENDSCROLL, return false and leave pos untouched.
bool pl3::ScrollCodePosition(HWND hwnd, int bar, WORD code, int line, int page, int& pos) {
  switch (code) {
    case SB_LINEUP: pos -= line; return true;
    case SB_LINEDOWN: pos += line; return true;
    case SB_PAGEUP: pos -= page; return true;
    case SB_PAGEDOWN: pos += page; return true;
    case SB_TOP: pos = 0; return true;
    // A value far beyond ordinary ranges, which the clamp brings down to the last position.
    case SB_BOTTOM: pos = 1 << 30; return true;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // Asks the state for the full integer, since the message has room for 16 bits only.
      SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      GetScrollInfo(hwnd, bar, &si);
      pos = si.nTrackPos;
      return true;
    }
    default: return false;
  }
}
