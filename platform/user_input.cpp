// Keyboard and mouse: focus, activation, capture, key state, the cursor, the
// beep, and the road from input (reported by a backend or a test) to mouse
// and key messages.
#include "platform/window_handover.h"
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/code_page.h"
#include "platform/gdi.h"
#include "platform/resource_images.h"
#include "platform/user_internal.h"

namespace pl3::user {

namespace {

// The limit is inclusive: a second press 500 ms after the first still counts, one at 501 ms does
// not. GetDoubleClickTime reports the same constant, so programs that time clicks themselves agree
// with the routing.
constexpr UINT kDoubleClickMs = 500;

// The ids are listed singly because their numbers have gaps. An id accepted here becomes a cursor
// handle without any resource being loaded, so what is added must be a shape the backend can show.
bool IsStandardCursor(int id) {
  switch (id) {
    case IDC_ARROW_ID: case IDC_IBEAM_ID: case IDC_WAIT_ID: case IDC_CROSS_ID: case IDC_UPARROW_ID:
    case IDC_SIZENWSE_ID: case IDC_SIZENESW_ID: case IDC_SIZEWE_ID: case IDC_SIZENS_ID: case IDC_SIZEALL_ID:
    case IDC_NO_ID: case IDC_HAND_ID: case IDC_APPSTARTING_ID: case IDC_HELP_ID: case 32640: case 32641:
      return true;
    default: return false;
  }
}

// Reads just the down bit (0x80) of each entry, so the toggle bit in the same byte does not count
// as a held key.
WPARAM MouseKeyFlags(const BYTE* keys) {
  WPARAM f = 0;
  if (keys[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
  if (keys[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
  if (keys[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
  if (keys[VK_SHIFT] & 0x80) f |= MK_SHIFT;
  if (keys[VK_CONTROL] & 0x80) f |= MK_CONTROL;
  return f;
}

// Bit 0x80 means held and bit 1 flips on each fresh press, as Caps Lock needs. From 0x00 a press
// gives 0x81, an auto-repeat leaves 0x81, the release gives 0x01, the next press 0x80 and its
// release 0x00. Codes outside 1 to 255 are ignored, which keeps writes inside the table.
void SetKey(BYTE* keys, int vk, bool down) {
  if (vk <= 0 || vk > 255) return;
  if (down && !(keys[vk] & 0x80)) keys[vk] ^= 1;  // toggle on each press
  keys[vk] = static_cast<BYTE>(down ? (keys[vk] | 0x80) : (keys[vk] & ~0x80));
}

// Returns 0 for moves, the wheel and other messages; callers use that as "no button", which works
// because no key has code 0.
int ButtonKey(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: return VK_LBUTTON;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: return VK_RBUTTON;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK: return VK_MBUTTON;
    default: return 0;
  }
}

// Ends TME_LEAVE tracking with its WM_MOUSELEAVE.
void PostMouseLeave() {
  State& s = S();
  HWND tracked = s.input.leaveTracked;
  if (!tracked) return;
  // Cleared before posting, so tracking is spent after one leave and a second call posts nothing.
  s.input.leaveTracked = nullptr;
  PostMessageA(tracked, WM_MOUSELEAVE, 0, 0);
}

// Tells the host about changes alone: when capture passes straight from one window to another,
// SetCapture asks for the grab again and the host hears nothing. With no host the flag is still
// kept.
void GrabPointer(bool on) {
  State& s = S();
  if (s.input.pointerGrabbed == on) return;
  s.input.pointerGrabbed = on;
  if (const pl3::backend::HostServices* host = pl3::backend::Host()) host->grabPointer(on);
}

bool IsButtonDown(UINT m) { return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN; }

// A click inside a document window (an MDI child) that does not hold the
// focus asks it to activate, as a click in an inactive top-level window does.
bool InUnfocusedMdiChild(HWND target) {
  // The nearest MDI child on the way up decides. It counts as focused when it or a window inside
  // it has the focus; with no focus at all, the answer is true.
  HWND focus = S().focus;
  for (WindowRecord* w = Find(target); w; w = Find(w->parent))
    if (w->exStyle & WS_EX_MDICHILD) return !(focus && (focus == w->handle || IsChild(w->handle, focus)));
  return false;
}

// While a button message is routed (hit test, cursor, activation), the key
// state shows its button as the message leaves it: a window that asks in its
// WM_NCHITTEST whether the button is down sees a press as pressed. The state
// as of the last message retrieved comes back afterwards; taking the message
// sets it for good.
class RoutedButtonState {
 public:
  // For a message without a button vk_ stays 0 and both constructor and destructor leave the key
  // table alone.
  explicit RoutedButtonState(UINT message) : vk_(ButtonKey(message)) {
    if (!vk_) return;
    BYTE& k = S().keyState[vk_];
    saved_ = k;
    routed_ = static_cast<BYTE>(IsButtonDown(message) ? (k | 0x80) : (k & ~0x80));
    k = routed_;
  }
  ~RoutedButtonState() {
    // A message retrieved meanwhile (a modal loop inside the routing) keeps what it set.
    if (vk_ && S().keyState[vk_] == routed_) S().keyState[vk_] = saved_;
  }
  RoutedButtonState(const RoutedButtonState&) = delete;
  RoutedButtonState& operator=(const RoutedButtonState&) = delete;

 private:
  int vk_;
  BYTE saved_ = 0;
  // What the constructor wrote, kept so that the destructor can tell whether the entry still holds
  // the temporary value before putting saved_ back.
  BYTE routed_ = 0;
};

// Turns a raw mouse event, which has just a screen point, into a message for one window; false
// means it is dropped. The order matters: find the window, hit-test it, refuse disabled ones, let
// it set the cursor, activate on a press, detect a double click, then convert the coordinates. The
// Send calls run window procedures that may destroy the target, hence the repeated Find checks
// before it is used again.
bool CookMouse(QueuedMessage& q) {
  State& s = S();
  MSG& m = q.msg;
  POINT pt = m.pt;
  const RoutedButtonState routing(m.message);
  if (m.message == WM_MOUSEWHEEL) {
    // The wheel scrolls what the pointer is over, focused or not, as current
    // desktops do; a window holding the mouse keeps it, and a disabled one
    // (behind a modal dialog) takes none. Over none of ours it goes to the focus.
    HWND target = s.capture ? s.capture : WindowFromPoint(pt);
    if (!target) target = s.focus;
    if (!target) return false;
    for (WindowRecord* w = Find(target); w; w = Find(w->parent))
      if (w->style & WS_DISABLED) return false;
    m.hwnd = target;
    m.lParam = MAKEPOINTLPARAM(pt.x, pt.y);
    return true;
  }
  // With a capture the holder gets the event wherever the pointer is: no hit test, no disabled
  // check, no WM_SETCURSOR, and hit stays HTCLIENT so the message keeps its client form.
  HWND target = s.capture;
  LRESULT hit = HTCLIENT;
  if (!target) {
    target = WindowFromPoint(pt);
    // Comes before the null test so that a pointer moving off all the windows still gives the
    // tracked one its leave.
    if (target != s.input.leaveTracked) PostMouseLeave();
    if (!target) return false;
    hit = Send(target, WM_NCHITTEST, 0, MAKEPOINTLPARAM(pt.x, pt.y));
    if (!Find(target)) return false;
    // Tracking covers the client area, so moving onto the window's own border or title bar is a
    // leave too.
    if (hit != HTCLIENT && target == s.input.leaveTracked) PostMouseLeave();
    // A disabled window takes no mouse input.
    for (WindowRecord* w = Find(target); w; w = Find(w->parent))
      if (w->style & WS_DISABLED) {
        // Just a press beeps; moves and releases over a disabled window vanish silently, or
        // crossing it would beep all the way.
        if (IsButtonDown(m.message)) MessageBeep(0);
        return false;
      }
    Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(m.message)));
    if (!Find(target)) return false;
  }
  if (IsButtonDown(m.message)) {
    HWND top = TopLevelOf(target);
    // The question is asked when the top-level window is inactive, or when it is active but the
    // click lands in a document without the focus.
    if (top && (top != s.active || InUnfocusedMdiChild(target))) {
      LRESULT r = Send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                       MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(m.message)));
      if (r != MA_NOACTIVATE && r != MA_NOACTIVATEANDEAT) ActivateWindow(top, WA_CLICKACTIVE);
      if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT) return false;
      if (!Find(target)) return false;
    }
    WindowRecord* w = Find(target);
    // The metrics give the full width and height of the tolerance box, halved below: with the
    // fallback of 4 the second press may lie up to 2 pixels away in each direction.
    int cx = GetSystemMetrics(SM_CXDOUBLECLK), cy = GetSystemMetrics(SM_CYDOUBLECLK);
    if (cx <= 0) cx = 4;
    if (cy <= 0) cy = 4;
    if ((w->cls->style & CS_DBLCLKS) && s.lastDownWindow == target && s.lastDownMessage == m.message &&
        m.time - s.lastDownTime <= kDoubleClickMs && std::abs(pt.x - s.lastDownPoint.x) <= cx / 2 &&
        std::abs(pt.y - s.lastDownPoint.y) <= cy / 2) {
      // Adds 2, which fits all three buttons because their numbers are laid out alike.
      m.message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
      // Forgetting the window makes a third quick press start a new pair, so it comes as a plain
      // press and not as another double click.
      s.lastDownWindow = nullptr;
    } else {
      s.lastDownWindow = target;
      s.lastDownMessage = m.message;
      s.lastDownTime = m.time;
      s.lastDownPoint = pt;
    }
  }
  m.hwnd = target;
  // The capture is read again because a procedure called above may have taken it; then the message
  // stays a client message whatever the hit code.
  if (hit != HTCLIENT && !s.capture) {
    // Moves the number into the non-client block: 0x0201 - 0x0200 + 0x00A0 = 0x00A1. wParam then
    // holds the hit code in place of the key flags, and the point stays in screen coordinates.
    m.message = m.message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    m.wParam = static_cast<WPARAM>(hit);
    m.lParam = MAKEPOINTLPARAM(pt.x, pt.y);
    return true;
  }
  POINT c = pt;
  // Under capture the pointer may be left of or above the window, so either coordinate can be
  // negative and a receiver must unpack the halves of lParam as signed.
  ScreenToClient(target, &c);
  m.lParam = MAKEPOINTLPARAM(c.x, c.y);
  s.lastMouseWindow = target;
  return true;
}

// Picks the window for a key event: the focus, or else the active window, or false when there is
// neither. Runs when the message is taken up, so it uses the focus of that moment and not that of
// the key press.
bool CookKey(QueuedMessage& q) {
  State& s = S();
  MSG& m = q.msg;
  HWND target = s.focus;
  if (!target) {
    // With no focus the active window takes keys as system keys.
    target = s.active;
    if (!target) return false;
    if (m.message == WM_KEYDOWN) m.message = WM_SYSKEYDOWN;
    if (m.message == WM_KEYUP) m.message = WM_SYSKEYUP;
    if (m.message == WM_CHAR) m.message = WM_SYSCHAR;
  }
  // Ties a character to the press that made it. If handling WM_KEYDOWN moves the focus from one
  // field to another, the following WM_CHAR still goes to the first. The note lasts for one
  // character or until the key comes up, and a window destroyed meanwhile falls back to the normal
  // target.
  HWND& keyTarget = s.input.keyCharTarget;
  if (m.message == WM_CHAR && keyTarget && Find(keyTarget)) target = keyTarget;
  if (m.message == WM_KEYDOWN) keyTarget = target;
  if (m.message == WM_KEYUP || m.message == WM_CHAR) keyTarget = nullptr;
  m.hwnd = target;
  return true;
}

}  // namespace

// Gives a raw event its window; the flag is cleared first, so the message is not cooked a second
// time whatever the result.
bool CookInput(QueuedMessage& q) {
  q.rawInput = false;
  UINT m = q.msg.message;
  if (m >= WM_KEYFIRST && m <= WM_KEYLAST) return CookKey(q);
  return CookMouse(q);
}

// Brings keyState up to a message as the program takes it, while asyncKeyState changes at
// injection. That is why GetKeyState matches the message being handled even when later input is
// already queued.
void NoteRetrieved(const MSG& msg) {
  State& s = S();
  UINT m = msg.message;
  if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_KEYUP || m == WM_SYSKEYUP) {
    bool down = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
    SetKey(s.keyState, static_cast<int>(msg.wParam), down);
  } else if (int vk = ButtonKey(m)) {
    // Written as "not a release" so that a double click counts as a press too.
    bool down = m != WM_LBUTTONUP && m != WM_RBUTTONUP && m != WM_MBUTTONUP;
    SetKey(s.keyState, vk, down);
  }
}

// A standard cursor's handle is its number in pointer form, so the cast recovers the shape.
int CursorShapeOf(HCURSOR cursor) { return static_cast<int>(reinterpret_cast<std::uintptr_t>(cursor)); }

// Drops a window from the input state so that no later event is routed through a dead handle. The
// lost capture also lets go of the pointer grab, and no message is sent to the window.
void ForgetInputWindow(HWND gone) {
  State& s = S();
  if (s.capture == gone) {
    s.capture = nullptr;
    GrabPointer(false);
  }
  if (s.input.leaveTracked == gone) s.input.leaveTracked = nullptr;
  if (s.input.focusBeforeLeaving == gone) s.input.focusBeforeLeaving = nullptr;
  if (s.input.shownUnderPointer == gone) s.input.shownUnderPointer = nullptr;
  if (s.input.keyCharTarget == gone) s.input.keyCharTarget = nullptr;
}

// While some window holds the capture the leave is held back, since that window still gets the
// mouse outside its own area.
void PointerLeftTopLevel(HWND top) {
  State& s = S();
  if (!s.capture && s.input.leaveTracked && TopLevelOf(s.input.leaveTracked) == top) PostMouseLeave();
}

}  // namespace pl3::user

using namespace pl3::user;

// ---- Focus and activation ------------------------------------------------------------------

HWND SetFocus(HWND hwnd) {
  State& s = S();
  // Null is a valid request and takes the focus away from every window; an unknown handle changes
  // nothing.
  if (hwnd && !Find(hwnd)) return nullptr;
  HWND old = s.focus;
  if (hwnd == old) return old;
  if (hwnd) {
    HWND top = TopLevelOf(hwnd);
    if (top != s.active) ActivateWindow(top, WA_ACTIVE);
    if (!Find(hwnd)) return nullptr;
    // Activating the top-level window can itself move the focus, so the previous holder is read
    // again, and there may be nothing left to do.
    old = s.focus;
    if (old == hwnd) return old;
  }
  // Stored before the messages go out, so a handler that calls GetFocus sees the new holder.
  s.focus = hwnd;
  if (old && Find(old)) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The WM_KILLFOCUS handler may have moved the focus elsewhere or destroyed the window; then
  // announcing it here would be false.
  if (hwnd && s.focus == hwnd && Find(hwnd)) Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() { return S().focus; }

HWND SetActiveWindow(HWND hwnd) {
  HWND old = S().active;
  if (!Find(hwnd)) return nullptr;
  ActivateWindow(hwnd, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() { return S().active; }

BOOL SetForegroundWindow(HWND hwnd) {
  // A handle that is not one of ours may be a remote window; success then depends on the handover
  // layer raising it.
  if (!Find(hwnd)) return pl3::handover::IsRemote(hwnd) && pl3::handover::RaiseRemote(hwnd) ? TRUE : FALSE;
  ActivateWindow(hwnd, WA_ACTIVE);
  return TRUE;
}

HWND GetForegroundWindow() { return S().active; }

SHORT GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  BYTE k = S().keyState[vk];
  // A held key sets the top bit, which makes the SHORT negative, and the toggle is bit 0: an entry
  // of 0x81 gives 0x8001.
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  // Uses the state at injection, ahead of the queue, and reports just whether the key is down,
  // without the toggle bit.
  return static_cast<SHORT>((S().asyncKeyState[vk] & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* keys256) {
  if (!keys256) return FALSE;
  std::copy(std::begin(S().keyState), std::end(S().keyState), keys256);
  return TRUE;
}

// ---- Capture and cursor ------------------------------------------------------------------------

HWND SetCapture(HWND hwnd) {
  State& s = S();
  HWND old = s.capture;
  // An unknown or null window leaves the capture where it is; giving it up goes through
  // ReleaseCapture.
  if (!Find(hwnd) || old == hwnd) return old;
  s.capture = hwnd;
  GrabPointer(true);
  if (old && Find(old)) Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

// The capture is cleared before the old holder hears of it, so a WM_CAPTURECHANGED handler that
// calls ReleaseCapture again finds no holder and does not recurse.
BOOL ReleaseCapture() {
  State& s = S();
  HWND old = s.capture;
  s.capture = nullptr;
  GrabPointer(false);
  if (old && Find(old)) Send(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return S().capture; }

BOOL GetCursorPos(POINT* out) {
  if (!out) return FALSE;
  *out = S().cursorPos;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  pl3::backend::Active().warpCursor(POINT{x, y});
  // Updates the stored position at once and queues a move, so the windows react to a jump as they
  // do to a hand-made movement.
  pl3::InjectMouseMove(POINT{x, y});
  return TRUE;
}

UINT GetDoubleClickTime() { return kDoubleClickMs; }

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  // A name can be text or a small number in pointer form. Text gives id 0, which is no standard
  // cursor, and so goes to the resource lookup.
  const int id = IS_INTRESOURCE(name) ? static_cast<int>(reinterpret_cast<std::uintptr_t>(name)) : 0;
  if (!instance && IsStandardCursor(id)) return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(id));
  return pl3::LoadCursorResource(instance, name);  // a module's own cursor, by name or number
}

HCURSOR SetCursor(HCURSOR cursor) {
  State& s = S();
  HCURSOR old = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(s.cursorShape));
  int shape = CursorShapeOf(cursor);
  if (shape != s.cursorShape) {
    s.cursorShape = shape;
    // While the cursor is hidden the backend is told 0, but the new shape is remembered and
    // appears when ShowCursor brings it back.
    pl3::backend::Active().cursorChanged(s.cursorShowCount >= 0 ? shape : 0);
  }
  return s.cursorShape == 0 && !old ? nullptr : old;
}

HCURSOR GetCursor() { return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(S().cursorShape)); }

// Counts instead of switching: the cursor shows at 0 or above, so two hides need two shows. From
// 0, hide and hide give -2, one show gives -1 and it is still hidden.
int ShowCursor(BOOL show) {
  State& s = S();
  s.cursorShowCount += show ? 1 : -1;
  pl3::backend::Active().cursorChanged(s.cursorShowCount >= 0 ? s.cursorShape : 0);
  return s.cursorShowCount;
}

BOOL ClipCursor(const RECT*) { return TRUE; }

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
  State& s = S();
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) return FALSE;
  if (track->dwFlags & TME_QUERY) {
    track->dwFlags = s.input.leaveTracked ? TME_LEAVE : 0;
    track->hwndTrack = s.input.leaveTracked;
    track->dwHoverTime = 0;
    return TRUE;
  }
  if (!Find(track->hwndTrack)) return FALSE;
  if (!(track->dwFlags & TME_LEAVE)) return TRUE;
  if (track->dwFlags & TME_CANCEL) {
    // Cancelling works just for the window being tracked, so one window cannot end another's
    // request.
    if (s.input.leaveTracked == track->hwndTrack) s.input.leaveTracked = nullptr;
    return TRUE;
  }
  // There is room for one tracked window, so a new request from another gives the earlier one its
  // leave first.
  if (s.input.leaveTracked != track->hwndTrack) PostMouseLeave();
  s.input.leaveTracked = track->hwndTrack;
  // Asked while the pointer is elsewhere already: the leave comes at once.
  POINT p = s.cursorPos;
  HWND under = s.capture ? s.capture : WindowFromPoint(p);
  RECT client = VisibleClientScreenRect(Find(track->hwndTrack));
  // The right and bottom edges are outside, as usual for a RECT: a client area from 100 to 200
  // includes 199 and not 200.
  bool inside = p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom;
  if (under != track->hwndTrack || !inside) PostMouseLeave();
  return TRUE;
}

BOOL MessageBeep(UINT type) {
  S().beepCount++;
  S().lastBeepType = type;
  pl3::backend::Active().beep();
  return TRUE;
}

int pl3::BeepCount() { return S().beepCount; }
UINT pl3::LastBeepType() { return S().lastBeepType; }

int pl3::CurrentCursorShape() { return S().cursorShowCount >= 0 ? S().cursorShape : 0; }

// ---- Input --------------------------------------------------------------------------------------

void pl3::InjectMouseMove(POINT screen) {
  State& s = S();
  s.cursorPos = screen;
  // The window is null and lParam 0 at this stage; CookMouse fills both in later. The flags come
  // from asyncKeyState because earlier input may still be waiting in the queue.
  PostInput(MSG{nullptr, WM_MOUSEMOVE, MouseKeyFlags(s.asyncKeyState), 0, static_cast<DWORD>(Now()), screen});
}

void pl3::InjectMouseButton(MouseButton button, bool down, POINT screen) {
  State& s = S();
  s.cursorPos = screen;
  static const UINT downs[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static const int keys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
  // The button's value indexes both tables, so their order must match the MouseButton enumeration.
  int i = static_cast<int>(button);
  // Set before the flags are built: a left press carries MK_LBUTTON in its own wParam and the
  // release does not.
  SetKey(s.asyncKeyState, keys[i], down);
  UINT message = downs[i] + (down ? 0 : 1);
  PostInput(MSG{nullptr, message, MouseKeyFlags(s.asyncKeyState), 0, static_cast<DWORD>(Now()), screen});
}

void pl3::NoteWindowUnderPointer(HWND top, POINT screen) {
  InputState& input = S().input;
  input.shownUnderPointer = top;
  input.shownAt = screen;
}

void pl3::InjectMouseWheel(int delta, POINT screen) {
  State& s = S();
  s.cursorPos = screen;
  // The distance passes through SHORT and WORD to keep its sign in 16 bits: -120 becomes 0xFF88 in
  // the high word.
  WPARAM w = MAKEWPARAM(static_cast<WORD>(MouseKeyFlags(s.asyncKeyState)), static_cast<WORD>(static_cast<SHORT>(delta)));
  PostInput(MSG{nullptr, WM_MOUSEWHEEL, w, 0, static_cast<DWORD>(Now()), screen});
}

void pl3::InjectKey(int vk, bool down, bool keypad) {
  State& s = S();
  if (vk <= 0 || vk > 255) return;
  // Read before the table changes; a press of a key already held is an auto-repeat and gets bit 30
  // below, as does a release.
  bool wasDown = s.asyncKeyState[vk] & 0x80;
  SetKey(s.asyncKeyState, vk, down);
  bool alt = s.asyncKeyState[VK_MENU] & 0x80;
  bool ctrl = s.asyncKeyState[VK_CONTROL] & 0x80;
  std::optional<char32_t> altCode = AltCodeKey(vk, down, keypad);
  // Alt alone makes a key a system key, while Ctrl with Alt does not, as that pair is how AltGr
  // arrives. The release of Alt needs its own test, because alt is already false by then. Keys
  // that belong to an Alt code stay plain.
  bool sys = ((alt && !ctrl) || vk == VK_F10 || (vk == VK_MENU && !ctrl)) && !altCode;
  UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  LPARAM l = KeyMessageBits(vk, keypad);
  if (alt) l |= 1L << 29;
  if (wasDown) l |= 1L << 30;
  if (!down) l |= static_cast<LPARAM>(1UL << 31);
  PostInput(MSG{nullptr, message, static_cast<WPARAM>(vk), l, static_cast<DWORD>(Now()), s.cursorPos});
  // The release of Alt that ends an Alt code comes as a plain key release,
  // followed by the character.
  if (altCode && *altCode) PostTypedChar(*altCode);
}

void pl3::InjectClick(HWND hwnd, POINT client, MouseButton button) {
  POINT p = client;
  ClientToScreen(hwnd, &p);
  // The move comes first so that the target sees the pointer arrive before the press.
  InjectMouseMove(p);
  InjectMouseButton(button, true, p);
  InjectMouseButton(button, false, p);
}

void pl3::InjectKeyStroke(int vk, bool shift, bool ctrl) {
  if (ctrl) InjectKey(VK_CONTROL, true);
  if (shift) InjectKey(VK_SHIFT, true);
  InjectKey(vk, true);
  InjectKey(vk, false);
  // Modifiers come up after the key and in reverse order, so both key events happen while they are
  // held.
  if (shift) InjectKey(VK_SHIFT, false);
  if (ctrl) InjectKey(VK_CONTROL, false);
}

void pl3::InjectText(const char* text) {
  // A sign's position is its digit: "!" is at 1 and so is Shift with the 1 key, ")" at 0.
  static const char shiftedDigits[] = ")!@#$%^&*(";
  struct Punct {
    char plain, shifted;
    int vk;
  };
  static const Punct punct[] = {{';', ':', VK_OEM_1},  {'=', '+', VK_OEM_PLUS},   {',', '<', VK_OEM_COMMA},
                                {'-', '_', VK_OEM_MINUS}, {'.', '>', VK_OEM_PERIOD}, {'/', '?', VK_OEM_2},
                                {'`', '~', VK_OEM_3},  {'[', '{', VK_OEM_4},      {'\\', '|', VK_OEM_5},
                                {']', '}', VK_OEM_6},  {'\'', '"', VK_OEM_7}};
  if (!text) return;
  std::string_view all(text);
  for (std::size_t pos = 0; pos < all.size();) {
    std::size_t start = pos;
    // DecodeUtf8 moves pos past the character, so the bytes from start to pos are that character
    // and the loop advances by it.
    char32_t cp = DecodeUtf8(all, pos);
    std::string one(all.substr(start, pos - start));
    int vk = 0;
    bool shift = false;
    if (cp >= 'a' && cp <= 'z') {
      vk = static_cast<int>(cp - 'a' + 'A');
    } else if (cp >= 'A' && cp <= 'Z') {
      vk = static_cast<int>(cp);
      shift = true;
    } else if (cp >= '0' && cp <= '9') {
      vk = static_cast<int>(cp);
    } else if (cp == ' ') {
      vk = VK_SPACE;
    } else if (cp == '\n' || cp == '\r') {
      // Each of the two presses Return, so a CR LF pair presses it twice.
      vk = VK_RETURN;
    } else if (cp == '\t') {
      vk = VK_TAB;
    } else if (cp < 0x80) {
      if (const char* d = std::char_traits<char>::find(shiftedDigits, 10, static_cast<char>(cp))) {
        vk = '0' + static_cast<int>(d - shiftedDigits);
        shift = true;
      }
      for (const Punct& p : punct)
        if (p.plain == static_cast<char>(cp) || p.shifted == static_cast<char>(cp)) {
          vk = p.vk;
          shift = p.shifted == static_cast<char>(cp);
        }
    }
    // A character with no key in this mapping, such as "é", is sent as text with no key events
    // around it.
    if (!vk) {
      InjectTypedText(one.c_str());
      continue;
    }
    if (shift) InjectKey(VK_SHIFT, true);
    InjectKey(vk, true);
    // Sent between press and release because the release ends the tie in CookKey between a
    // character and the window that got its key.
    InjectTypedText(one.c_str());  // control characters come from TranslateMessage instead
    InjectKey(vk, false);
    if (shift) InjectKey(VK_SHIFT, false);
  }
}
