// Timers and the caret, both driven by the message clock.
#include <algorithm>

#include "platform/user_internal.h"

namespace pl3::user {

namespace {

// Serves timers and the single caret from shared state, with Now() as their common clock. Timers
// are polled: FindDueTimer makes a WM_TIMER when asked and moves the due time on only if the
// message is taken. The caret is drawn by inverting pixels, so a second toggle erases it, and the
// drawn flag must match what is on the surface. Code that paints in the owner therefore calls
// CaretHideForPaint before and CaretRestoreAfterPaint after.
constexpr UINT kMinimumElapse = 10;  // a zero period would fire on every retrieval
constexpr UINT kCaretBlinkMs = 530;

// No filter takes all timers, -1 takes those without a window, and a window takes its own and its
// descendants'.
bool Matches(const Timer& t, HWND filter) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return t.hwnd == nullptr;
  return t.hwnd == filter || IsChild(filter, t.hwnd);
}

// Inverts the caret's rectangle in its window's framebuffer.
void ToggleCaretPixels() {
  Caret& c = S().caret;
  WindowRecord* w = Find(c.owner);
  if (!w) return;
  WindowRecord* top = TopRecord(w);
  RECT client = ClientScreenRect(w);
  RECT vis = VisibleClientScreenRect(w);
  POINT so = SurfaceOrigin(top);
  RECT r{client.left + c.pos.x, client.top + c.pos.y, client.left + c.pos.x + c.width,
         client.top + c.pos.y + c.height};
  // Clipping to the visible client area keeps the inversion off the parents' borders.
  RECT cut{std::max(r.left, vis.left), std::max(r.top, vis.top), std::min(r.right, vis.right),
           std::min(r.bottom, vis.bottom)};
  PixelSurface& s = top->surface;
  for (int y = cut.top; y < cut.bottom; ++y) {
    int sy = y - so.y;
    if (sy < 0 || sy >= s.height) continue;
    for (int x = cut.left; x < cut.right; ++x) {
      int sx = x - so.x;
      if (sx < 0 || sx >= s.width) continue;
      // Inverting the low 24 bits twice gives back the old colour; the top byte is left alone.
      s.pixels[static_cast<size_t>(sy) * static_cast<size_t>(s.stride) + static_cast<size_t>(sx)] ^= 0x00FFFFFF;
    }
  }
  NoteDamage(s, RECT{cut.left - so.x, cut.top - so.y, cut.right - so.x, cut.bottom - so.y});
  c.drawn = !c.drawn;
}

void EraseCaret() {
  if (S().caret.drawn) ToggleCaretPixels();
}

}  // namespace

// The timer overdue the longest wins, and on a tie the one earlier in the list.
bool FindDueTimer(HWND filter, MSG* out, bool remove) {
  State& s = S();
  std::uint64_t now = Now();
  Timer* best = nullptr;
  for (Timer& t : s.timers)
    if (t.due <= now && Matches(t, filter) && (!best || t.due < best->due)) best = &t;
  if (!best) return false;
  *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), static_cast<DWORD>(now),
             s.cursorPos};
  // Counted from now and not from the missed time, so late periods do not pile up: a 100 ms timer
  // due at 100 but taken at 350 is next due at 450.
  if (remove) best->due = now + best->elapse;
  return true;
}

bool AnyTimerPending() { return !S().timers.empty(); }

// Gives kNoTimerDue when no timer matches, which HoldOn uses to stop waiting.
std::uint64_t NextTimerDue(HWND filter) {
  std::uint64_t next = kNoTimerDue;
  for (const Timer& t : S().timers)
    if (Matches(t, filter)) next = std::min(next, t.due);
  return next;
}

void KillTimersFor(HWND hwnd) {
  std::erase_if(S().timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

void CaretHideForPaint(HWND hwnd) {
  if (S().caret.owner == hwnd) EraseCaret();
}

void CaretRestoreAfterPaint(HWND hwnd) {
  Caret& c = S().caret;
  if (c.owner == hwnd && c.hideCount == 0 && !c.drawn) ToggleCaretPixels();
}

void CaretBlink() {
  Caret& c = S().caret;
  if (!c.owner || c.hideCount > 0) return;
  std::uint64_t now = Now();
  if (now < c.nextBlink) return;
  ToggleCaretPixels();
  c.nextBlink = now + kCaretBlinkMs;
}

void CaretOwnerDestroyed(HWND hwnd) {
  if (S().caret.owner == hwnd) S().caret = Caret{};
}

}  // namespace pl3::user

using namespace pl3::user;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  State& s = S();
  if (hwnd && !Find(hwnd)) return 0;
  UINT elapse = std::clamp<UINT>(elapseMs, kMinimumElapse, 0x7FFFFFFF);
  std::uint64_t due = Now() + elapse;
  // Setting an existing timer again restarts it with the new period and procedure. A timer with
  // neither window nor id is not matched and gets a fresh id below.
  for (Timer& t : s.timers)
    if (t.hwnd == hwnd && t.id == id && (hwnd || id)) {
      t.elapse = elapse;
      t.proc = proc;
      t.due = due;
      return hwnd ? (id ? id : 1) : id;
    }
  if (!hwnd) id = s.nextTimerId++;
  s.timers.push_back(Timer{hwnd, id, elapse, proc, due});
  // A window timer may have id 0, but 0 as a result means failure, so 1 is returned instead.
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& timers = S().timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  return TRUE;
}

std::uint64_t pl3::MessageClockNow() { return Now(); }

void pl3::AdvanceTestClock(std::uint32_t ms) { S().testClock += ms; }

// ---- Carets --------------------------------------------------------------------------

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
  if (!Find(hwnd)) return FALSE;
  // There is one caret for all windows, so the earlier one is erased before its record is
  // overwritten.
  DestroyCaret();
  Caret& c = S().caret;
  c.owner = hwnd;
  c.width = width > 0 ? width : 1;
  c.height = height > 0 ? height : 16;
  // A new caret starts hidden and needs one ShowCaret to appear.
  c.hideCount = 1;
  c.drawn = false;
  return TRUE;
}

BOOL DestroyCaret() {
  Caret& c = S().caret;
  if (!c.owner) return FALSE;
  // Must come before the record is cleared, since erasing needs the owner, position and size.
  EraseCaret();
  c = Caret{};
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  Caret& c = S().caret;
  if (!c.owner || (hwnd && hwnd != c.owner) || c.hideCount == 0) return FALSE;
  // Hides are counted: after two calls of HideCaret it takes two of ShowCaret to bring the caret
  // back.
  if (--c.hideCount == 0) {
    if (!c.drawn) ToggleCaretPixels();
    c.nextBlink = Now() + kCaretBlinkMs;
  }
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  Caret& c = S().caret;
  if (!c.owner || (hwnd && hwnd != c.owner)) return FALSE;
  if (c.hideCount++ == 0) EraseCaret();
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  Caret& c = S().caret;
  if (!c.owner) return FALSE;
  bool wasDrawn = c.drawn;
  // Erased at the old place before pos changes; otherwise the old pixels would stay inverted.
  EraseCaret();
  c.pos = POINT{x, y};
  if (wasDrawn && c.hideCount == 0) ToggleCaretPixels();
  return TRUE;
}

BOOL GetCaretPos(POINT* out) {
  if (!out) return FALSE;
  *out = S().caret.pos;
  return TRUE;
}

UINT GetCaretBlinkTime() { return kCaretBlinkMs; }
