// The SDL2 backend: each visible top-level window is an SDL window showing its
// framebuffer; mouse, wheel and keyboard events become input for the message
// queue, and closing an SDL window sends the window WM_CLOSE. The only file of
// the program that includes SDL.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend.h"
#include "platform/code_page.h"
#include "platform/common_dialogs.h"
#include "platform/folder_dialog.h"
#include "platform/gdi.h"
#include "platform/resource_images.h"
#include "platform/responder.h"
#include "platform/keyboard_layout.h"
#include "platform/user_internal.h"

namespace pl3 {
void IgnoreX11ProtocolErrors();  // x11_errors.cpp
int WaitForX11Input(SDL_Window* window, int timeoutMs, int wakeFd);  // x11_wait.cpp
void RingX11Bell(SDL_Window* window);                   // x11_bell.cpp
int X11FocusOnOneOf(SDL_Window* const* windows, int count);  // x11_focus.cpp
bool X11GraveKeyShiftsToNotSign();                      // x11_keyboard.cpp
bool X11StackBelow(SDL_Window* window, SDL_Window* above);  // x11_stacking.cpp
}

namespace pl3::backend {

namespace {

std::unordered_map<HWND, SDL_Window*>& Windows() {
  static std::unordered_map<HWND, SDL_Window*> windows;
  return windows;
}

HWND WindowOf(Uint32 sdlId) {
  SDL_Window* sw = SDL_GetWindowFromID(sdlId);
  for (auto& [h, w] : Windows())
    if (w == sw) return h;
  return nullptr;
}

// SetCursorPos queued its own WM_MOUSEMOVE: motions SDL reports at the warp's
// point for a short while after it are its echo, however many come and
// whatever comes between. The desktop reports in order, so a motion elsewhere
// that comes before the first echo was made before the warp (the pointer
// entering a window as a menu or a dialog over it closed, say): the warp
// supersedes it, and it is dropped too, else it would put the program's
// pointer back where the real one no longer is.
POINT g_warpTarget{};
Uint64 g_warpEchoUntil = 0;
bool g_warpEchoAwaited = false;

// Moves the pointer as SDL reports it, unless it is already there or this is
// the echo of a warp or older than one.
void MovePointer(POINT p) {
  const bool atTarget = p.x == g_warpTarget.x && p.y == g_warpTarget.y;
  if (SDL_GetTicks64() < g_warpEchoUntil) {
    if (atTarget) g_warpEchoAwaited = false;
    if (atTarget || g_warpEchoAwaited) return;
  }
  POINT now;
  GetCursorPos(&now);
  if (p.x != now.x || p.y != now.y) InjectMouseMove(p);
}

// A window lost the keyboard focus in this batch of events, and none of ours
// gained it after.
bool g_focusLeft = false;

// The window the desktop's focus activates: an owned pop-up (a menu, a
// tooltip, a drop list) is never activated itself, its owner is.
HWND ActivationTarget(HWND h) {
  user::WindowRecord* w = user::Find(h);
  while (w && (w->style & WS_POPUP) && (w->style & WS_CAPTION) != WS_CAPTION && user::Find(w->owner))
    w = user::Find(w->owner);
  return w ? w->handle : nullptr;
}

// A window that held the desktop's keyboard focus leaves none behind when it
// goes (no window manager hands it on): a pop-up gives it back to the window
// it belongs to, and an owned window (a dialog, a message box) to its owner,
// which the program activates in its place.
void ReturnFocusFrom(HWND h, SDL_Window* sw) {
  if (SDL_GetKeyboardFocus() != sw) return;
  HWND target = ActivationTarget(h);
  if (target == h)
    if (user::WindowRecord* w = user::Find(h)) target = ActivationTarget(w->owner);
  auto it = Windows().find(target);
  if (target && target != h && it != Windows().end() && IsWindowVisible(target)) SDL_SetWindowInputFocus(it->second);
}

SDL_Window* Ensure(HWND h, user::WindowRecord* w) {
  auto it = Windows().find(h);
  if (it != Windows().end()) return it->second;
  Uint32 flags = SDL_WINDOW_HIDDEN;
  bool popup = (w->style & WS_POPUP) && (w->style & WS_CAPTION) != WS_CAPTION;
  if (popup) flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
  if (w->exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  if (w->style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  // A captioned tool window (a floating pane) draws its own caption and frame;
  // other tool windows are pop-ups the window manager leaves alone.
  if (w->exStyle & WS_EX_TOOLWINDOW)
    flags |= SDL_WINDOW_SKIP_TASKBAR |
             ((w->style & WS_CAPTION) == WS_CAPTION ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_POPUP_MENU);
  int width = std::max(1, static_cast<int>(w->rect.right - w->rect.left));
  int height = std::max(1, static_cast<int>(w->rect.bottom - w->rect.top));
  SDL_Window* sw = SDL_CreateWindow(AnsiToUtf8(w->text).c_str(), w->rect.left, w->rect.top, width, height, flags);
  if (sw) Windows()[h] = sw;
  return sw;
}

// Copies the rectangles of the framebuffer (all of it when count is 0) to
// the window's SDL surface and shows just those.
void Present(HWND h, const RECT* rects, int count) {
  user::WindowRecord* w = user::Find(h);
  auto it = Windows().find(h);
  if (!w || it == Windows().end()) return;
  SDL_Surface* target = SDL_GetWindowSurface(it->second);
  if (!target) return;
  const PixelSurface& s = w->surface;
  const int width = std::min(s.width, target->w), height = std::min(s.height, target->h);
  const RECT whole{0, 0, width, height};
  if (count <= 0) {
    rects = &whole;
    count = 1;
  }
  SDL_Rect shown[SurfaceDamage::kMaxRects];
  int n = 0;
  const int bytes = SDL_BYTESPERPIXEL(target->format->format);
  for (int i = 0; i < count && n < SurfaceDamage::kMaxRects; ++i) {
    const RECT r{std::max<LONG>(rects[i].left, 0), std::max<LONG>(rects[i].top, 0), std::min<LONG>(rects[i].right, width),
                 std::min<LONG>(rects[i].bottom, height)};
    if (r.left >= r.right || r.top >= r.bottom) continue;
    SDL_ConvertPixels(r.right - r.left, r.bottom - r.top, SDL_PIXELFORMAT_RGB888,
                      s.pixels + static_cast<std::ptrdiff_t>(r.top) * s.stride + r.left, s.stride * 4,
                      target->format->format,
                      static_cast<std::uint8_t*>(target->pixels) + static_cast<std::ptrdiff_t>(r.top) * target->pitch +
                          r.left * bytes,
                      target->pitch);
    shown[n++] = SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  if (n) SDL_UpdateWindowSurfaceRects(it->second, shown, n);
}

void PresentWhole(HWND h) { Present(h, nullptr, 0); }

void WindowCreated(HWND) {}

// SDL keeps a button pressed when the window that took the press goes before
// the release reaches it (the double click that closes a dialog, or a click
// beside a pop-up menu that a busy program closes after the pointer let go):
// the release comes for a window it no longer knows and is dropped, and SDL
// then drops the next press as no change, so that only the release of that
// click comes. The buttons held when a window goes are watched until SDL or
// the pointer lets go of them; one that SDL still holds after the pointer let
// go is stuck. Its lost release is given at once to the window under the
// pointer, as the desktop would have given it with the pressed window gone
// (a window still capturing the mouse takes it: the click beside a menu is
// whole), and the press SDL swallows next is given back before the release
// that follows.
Uint32 g_watchedButtons = 0;
Uint32 g_stuckButtons = 0;

void WatchHeldButtons() { g_watchedButtons |= SDL_GetMouseState(nullptr, nullptr); }

void GiveLostReleases(Uint32 buttons) {
  if (!buttons) return;
  POINT at{};
  GetCursorPos(&at);
  if (buttons & SDL_BUTTON_LMASK) InjectMouseButton(MouseButton::Left, false, at);
  if (buttons & SDL_BUTTON_RMASK) InjectMouseButton(MouseButton::Right, false, at);
  if (buttons & SDL_BUTTON_MMASK) InjectMouseButton(MouseButton::Middle, false, at);
}

// The pointer's buttons are asked first, then SDL takes the events that came
// before the answer: a button SDL still holds then lost its release.
void UpdateStuckButtons() {
  if (!g_watchedButtons) return;
  const Uint32 pressed = SDL_GetGlobalMouseState(nullptr, nullptr);
  SDL_PumpEvents();
  const Uint32 held = SDL_GetMouseState(nullptr, nullptr);
  const Uint32 lost = g_watchedButtons & held & ~pressed & ~g_stuckButtons;
  g_stuckButtons |= lost;
  g_watchedButtons &= held & pressed;
  GiveLostReleases(lost);
}

void WindowDestroyed(HWND h) {
  auto it = Windows().find(h);
  if (it == Windows().end()) return;
  ReturnFocusFrom(h, it->second);
  WatchHeldButtons();
  SDL_DestroyWindow(it->second);
  Windows().erase(it);
}

void WindowChanged(HWND h) {
  user::WindowRecord* w = user::Find(h);
  if (!w) return;
  if (!(w->style & WS_VISIBLE)) {
    auto it = Windows().find(h);
    if (it == Windows().end()) return;
    ReturnFocusFrom(h, it->second);
    SDL_HideWindow(it->second);
    return;
  }
  SDL_Window* sw = Ensure(h, w);
  if (!sw) return;
  std::string title = AnsiToUtf8(w->text);
  if (title != SDL_GetWindowTitle(sw)) SDL_SetWindowTitle(sw, title.c_str());
  // The window manager decides the size of a maximised window: ours follows
  // its reports, and the state goes across, not the rectangle.
  bool hostMaximised = SDL_GetWindowFlags(sw) & SDL_WINDOW_MAXIMIZED;
  if ((w->style & WS_MAXIMIZE) && !hostMaximised) SDL_MaximizeWindow(sw);
  if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE)) && hostMaximised) SDL_RestoreWindow(sw);
  if ((w->style & WS_MAXIMIZE) && hostMaximised) {
    SDL_ShowWindow(sw);
    PresentWhole(h);
    return;
  }
  int x, y, cw, ch;
  SDL_GetWindowPosition(sw, &x, &y);
  SDL_GetWindowSize(sw, &cw, &ch);
  int width = std::max(1, static_cast<int>(w->rect.right - w->rect.left));
  int height = std::max(1, static_cast<int>(w->rect.bottom - w->rect.top));
  if (cw != width || ch != height) SDL_SetWindowSize(sw, width, height);
  if (x != w->rect.left || y != w->rect.top) SDL_SetWindowPosition(sw, w->rect.left, w->rect.top);
  if (w->style & WS_MINIMIZE) {
    SDL_MinimizeWindow(sw);
  } else {
    SDL_ShowWindow(sw);
    PresentWhole(h);
  }
}

int VirtualKeyOfKeycode(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VK_NUMPAD1 + (k - SDLK_KP_1);
  switch (k) {
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
  }
}

// Keys whose code on this layout is no ASCII key of a US keyboard (the digit
// row of a French one, a key that types "é"): the key at that position.
int VirtualKeyOfScancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  switch (sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    default: return 0;
  }
}

// The keypad's digit keys with Num Lock off are its navigation keys.
int KeypadNavigationKey(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_KP_0: return VK_INSERT;
    case SDL_SCANCODE_KP_1: return VK_END;
    case SDL_SCANCODE_KP_2: return VK_DOWN;
    case SDL_SCANCODE_KP_3: return VK_NEXT;
    case SDL_SCANCODE_KP_4: return VK_LEFT;
    case SDL_SCANCODE_KP_5: return VK_CLEAR;
    case SDL_SCANCODE_KP_6: return VK_RIGHT;
    case SDL_SCANCODE_KP_7: return VK_HOME;
    case SDL_SCANCODE_KP_8: return VK_UP;
    case SDL_SCANCODE_KP_9: return VK_PRIOR;
    case SDL_SCANCODE_KP_PERIOD: return VK_DELETE;
    default: return 0;
  }
}

bool IsKeypad(SDL_Scancode sc) { return sc >= SDL_SCANCODE_KP_DIVIDE && sc <= SDL_SCANCODE_KP_PERIOD; }

// The desktop's layout, read again whenever it changes: on X, the key left
// of 1 is VK_OEM_8 where it shifts to "¬".
void ReadKeyboardLayout() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool x11 = driver && std::strcmp(driver, "x11") == 0;
  pl3::SetLayoutGraveKey(x11 && pl3::X11GraveKeyShiftsToNotSign() ? VK_OEM_8 : VK_OEM_3);
}

void InjectSdlKey(const SDL_KeyboardEvent& k) {
  SDL_Scancode sc = k.keysym.scancode;
  int vk = 0;
  if (sc == SDL_SCANCODE_GRAVE && pl3::LayoutGraveKey() == VK_OEM_8) vk = VK_OEM_8;
  if (!vk && !(k.keysym.mod & KMOD_NUM)) vk = KeypadNavigationKey(sc);
  if (!vk) vk = VirtualKeyOfKeycode(k.keysym.sym);
  if (!vk) vk = VirtualKeyOfScancode(sc);
  if (vk) InjectKey(vk, k.type == SDL_KEYDOWN, IsKeypad(sc));
}

// Keys reach us only while the desktop's focus is on one of our windows: an
// inactive program that gets them has been activated. SDL names no window
// when its own focus was lost with a pop-up that closed; the window under
// the pointer, else the front one, takes them then.
void ActivateForKeyboard(Uint32 windowId) {
  if (GetActiveWindow()) return;
  HWND h = WindowOf(windowId);
  if (!h)
    if (SDL_Window* under = SDL_GetMouseFocus()) h = WindowOf(SDL_GetWindowID(under));
  if (!h)
    for (HWND t : user::S().topLevels)
      if (IsWindowVisible(t)) {
        h = t;
        break;
      }
  if (HWND target = ActivationTarget(h)) InjectAppActivation(target);
}

// The screen point of an SDL pointer event, noting which of our windows the
// desktop showed there.
POINT ScreenPoint(Uint32 windowId, int x, int y) {
  HWND h = WindowOf(windowId);
  user::WindowRecord* w = user::Find(h);
  const POINT p = w ? POINT{w->rect.left + x, w->rect.top + y} : POINT{x, y};
  NoteWindowUnderPointer(h, p);
  return p;
}

void Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION: {
      MovePointer(ScreenPoint(e.motion.windowID, e.motion.x, e.motion.y));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      MouseButton b = e.button.button == SDL_BUTTON_RIGHT    ? MouseButton::Right
                      : e.button.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle
                                                             : MouseButton::Left;
      POINT p = ScreenPoint(e.button.windowID, e.button.x, e.button.y);
      MovePointer(p);
      const Uint32 mask = SDL_BUTTON(e.button.button);
      if (e.type == SDL_MOUSEBUTTONUP && (g_stuckButtons & mask)) InjectMouseButton(b, true, p);
      g_stuckButtons &= ~mask;
      g_watchedButtons &= ~mask;
      InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, p);
      break;
    }
    case SDL_MOUSEWHEEL: {
      POINT p;
      GetCursorPos(&p);
      InjectMouseWheel(e.wheel.y * WHEEL_DELTA, p);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      ActivateForKeyboard(e.key.windowID);
      InjectSdlKey(e.key);
      break;
    case SDL_KEYMAPCHANGED:
      ReadKeyboardLayout();
      break;
    case SDL_TEXTINPUT:
      ActivateForKeyboard(e.text.windowID);
      InjectTypedText(e.text.text);
      break;
    case SDL_WINDOWEVENT: {
      HWND h = WindowOf(e.window.windowID);
      user::WindowRecord* w = user::Find(h);
      if (!w) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: PostMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (e.window.data1 != w->rect.right - w->rect.left || e.window.data2 != w->rect.bottom - w->rect.top)
            SetWindowPos(h, nullptr, 0, 0, e.window.data1, e.window.data2, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
          break;
        case SDL_WINDOWEVENT_MOVED:
          if (e.window.data1 != w->rect.left || e.window.data2 != w->rect.top)
            SetWindowPos(h, nullptr, e.window.data1, e.window.data2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
          break;
        case SDL_WINDOWEVENT_EXPOSED: PresentWhole(h); break;
        case SDL_WINDOWEVENT_MINIMIZED: InjectWindowState(h, SW_MINIMIZE, nullptr); break;
        case SDL_WINDOWEVENT_MAXIMIZED: {
          int x, y, cw, ch;
          SDL_Window* sw = SDL_GetWindowFromID(e.window.windowID);
          SDL_GetWindowPosition(sw, &x, &y);
          SDL_GetWindowSize(sw, &cw, &ch);
          RECT r{x, y, x + cw, y + ch};
          InjectWindowState(h, SW_MAXIMIZE, &r);
          break;
        }
        case SDL_WINDOWEVENT_RESTORED: InjectWindowState(h, SW_RESTORE, nullptr); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          g_focusLeft = false;  // it came to one of ours
          if (HWND target = ActivationTarget(h)) InjectAppActivation(target);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST: g_focusLeft = true; break;
        case SDL_WINDOWEVENT_LEAVE: user::PointerLeftTopLevel(h); break;
        default: break;
      }
      break;
    }
    default: break;
  }
}

// The next event, waiting at most `timeoutMs` for one. On X the wait is our
// own (x11_wait.cpp says why SDL's is not used there).
bool NextEvent(SDL_Event& e, int timeoutMs) {
  if (SDL_PollEvent(&e)) return true;
  if (timeoutMs <= 0) return false;
  SDL_Window* any = Windows().empty() ? nullptr : Windows().begin()->second;
  const int waited = pl3::WaitForX11Input(any, timeoutMs, user::UiThreadWakeFd());
  if (waited < 0) return SDL_WaitEventTimeout(&e, timeoutMs);
  return waited > 0 && SDL_PollEvent(&e);
}

// The desktop's focus moving from one of our windows to another (a menu or
// a box that shows takes it when no window manager runs) is no key stroke,
// but SDL releases every key held as a window loses the focus and presses
// again the modifiers still held as the next gains it. Alt still held from
// the Alt+F that opened a menu would reach the menu as a new press, which
// closes it. Marks the release before the move and the press after it of
// each key that both name, so that neither is handled.
std::vector<bool> FocusMoveKeys(const std::vector<SDL_Event>& batch) {
  std::vector<bool> drop(batch.size(), false);
  const auto isWindowEvent = [&](std::size_t i, Uint8 which) {
    return batch[i].type == SDL_WINDOWEVENT && batch[i].window.event == which;
  };
  for (std::size_t lost = 0; lost < batch.size(); ++lost) {
    if (!isWindowEvent(lost, SDL_WINDOWEVENT_FOCUS_LOST)) continue;
    std::size_t gained = lost + 1;
    while (gained < batch.size() && batch[gained].type == SDL_WINDOWEVENT &&
           !isWindowEvent(gained, SDL_WINDOWEVENT_FOCUS_GAINED))
      ++gained;
    if (gained == batch.size() || !isWindowEvent(gained, SDL_WINDOWEVENT_FOCUS_GAINED)) continue;
    for (std::size_t up = lost; up-- > 0 && batch[up].type == SDL_KEYUP;)
      for (std::size_t down = gained + 1; down < batch.size() && batch[down].type == SDL_KEYDOWN; ++down)
        if (!drop[down] && batch[down].key.keysym.scancode == batch[up].key.keysym.scancode) {
          drop[up] = drop[down] = true;
          break;
        }
  }
  return drop;
}

// SDL names the window that gains the focus a while after the server gave
// it (x11_focus.cpp): the server is asked whether that is one of ours, so
// that the program does not count itself inactive, and drop the keys pressed
// meanwhile, while the focus only moves between its own windows.
bool FocusGoingToOneOfOurs() {
  std::vector<SDL_Window*> ours;
  for (const auto& [h, w] : Windows()) ours.push_back(w);
  return pl3::X11FocusOnOneOf(ours.data(), static_cast<int>(ours.size())) == 1;
}

bool PollEvents(int timeoutMs) {
  SDL_Event e;
  bool any = false;
  UpdateStuckButtons();
  if (NextEvent(e, timeoutMs)) {
    // The events there are, in batches until none is left: a focus move's
    // keys stand on both sides of it, and what came while a batch was
    // handled (the focus reaching the window just shown) is handled before
    // the program decides whether the focus left it.
    std::vector<SDL_Event> batch{e};
    while (!batch.empty()) {
      while (SDL_PollEvent(&e)) batch.push_back(e);
      const std::vector<bool> drop = FocusMoveKeys(batch);
      for (std::size_t i = 0; i < batch.size(); ++i)
        if (!drop[i]) Handle(batch[i]);
      batch.clear();
      if (SDL_PollEvent(&e)) batch.push_back(e);
    }
    any = true;
  }
  // The focus left one of our windows: the program is inactive unless it went
  // to another of them.
  if (g_focusLeft && !SDL_GetKeyboardFocus() && !FocusGoingToOneOfOurs()) InjectAppActivation(nullptr);
  g_focusLeft = false;
  return any;
}

void CursorChanged(int shape) {
  static std::unordered_map<int, SDL_Cursor*> cursors;
  if (shape == 0) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_ShowCursor(SDL_ENABLE);
  // A cursor made from a module's resource: its own pixels and hot spot.
  // Each is made once: a handle is never reused for another image.
  static std::unordered_map<int, SDL_Cursor*> made;
  pl3::IconPixels image{};
  if (pl3::GetIconPixels(reinterpret_cast<HICON>(static_cast<std::uintptr_t>(shape)), &image)) {
    SDL_Cursor*& own = made[shape];
    if (!own) {
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(image.pixels), image.width,
                                                          image.height, 32, image.width * 4, SDL_PIXELFORMAT_ARGB8888);
      if (s) {
        own = SDL_CreateColorCursor(s, image.hotSpot.x, image.hotSpot.y);
        SDL_FreeSurface(s);
      }
    }
    if (own) {
      SDL_SetCursor(own);
      return;
    }
  }
  SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
  switch (shape) {
    case IDC_IBEAM_ID: id = SDL_SYSTEM_CURSOR_IBEAM; break;
    case IDC_WAIT_ID: id = SDL_SYSTEM_CURSOR_WAIT; break;
    case IDC_CROSS_ID: id = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
    case IDC_SIZENWSE_ID: id = SDL_SYSTEM_CURSOR_SIZENWSE; break;
    case IDC_SIZENESW_ID: id = SDL_SYSTEM_CURSOR_SIZENESW; break;
    case IDC_SIZEWE_ID: id = SDL_SYSTEM_CURSOR_SIZEWE; break;
    case IDC_SIZENS_ID: id = SDL_SYSTEM_CURSOR_SIZENS; break;
    case IDC_SIZEALL_ID: id = SDL_SYSTEM_CURSOR_SIZEALL; break;
    case IDC_NO_ID: id = SDL_SYSTEM_CURSOR_NO; break;
    case IDC_HAND_ID: id = SDL_SYSTEM_CURSOR_HAND; break;
    case IDC_APPSTARTING_ID: id = SDL_SYSTEM_CURSOR_WAITARROW; break;
    default: break;
  }
  SDL_Cursor*& c = cursors[id];
  if (!c) c = SDL_CreateSystemCursor(id);
  if (c) SDL_SetCursor(c);
}

void WarpCursor(POINT p) {
  g_warpTarget = p;
  g_warpEchoUntil = SDL_GetTicks64() + 250;
  g_warpEchoAwaited = true;
  SDL_WarpMouseGlobal(p.x, p.y);
}

void Beep() { pl3::RingX11Bell(Windows().empty() ? nullptr : Windows().begin()->second); }

std::uint64_t Now() { return SDL_GetTicks64(); }

// The invisible drivers show no window to anyone: there a box answers as one
// closed unanswered, and the program never waits on a question nobody sees.
int ShowBox(HWND owner, const char* text, const char* caption, UINT type) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0))
    return pl3::UnansweredMessageBoxResult(type);
  return pl3::ShowMessageBoxDialog(owner, text, caption, type);
}

void GrabPointer(bool on) { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }

bool HasClipboardText() { return SDL_HasClipboardText() == SDL_TRUE; }

std::string ClipboardText() {
  char* text = SDL_GetClipboardText();
  std::string out = text ? text : "";
  SDL_free(text);
  return out;
}

void SetClipboardText(const char* utf8) { SDL_SetClipboardText(utf8); }

// A top-level window changed its place in the order (SetWindowPos): the
// desktop stacks it so too, below the nearest shown window in front of it,
// and keeps it above others or not as the window is topmost or not.
void Restack(HWND h) {
  user::WindowRecord* w = user::Find(h);
  auto it = Windows().find(h);
  if (!w || it == Windows().end()) return;
  SDL_SetWindowAlwaysOnTop(it->second, (w->exStyle & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
  SDL_Window* above = nullptr;
  for (HWND t : user::S().topLevels) {
    if (t == h) break;
    auto front = Windows().find(t);
    if (front != Windows().end() && IsWindowVisible(t)) above = front->second;
  }
  if (!pl3::X11StackBelow(it->second, above) && !above) SDL_RaiseWindow(it->second);
}

const HostServices kSdlHost{&GrabPointer, &HasClipboardText, &ClipboardText, &SetClipboardText, &Restack};

const Ops kSdl{"sdl",           true,          &WindowCreated, &WindowDestroyed, &WindowChanged,
               &Present,        &PollEvents,   &CursorChanged, &WarpCursor,      &Beep,
               &Now};

}  // namespace

const Ops* StartSdlBackend() {
  // Without a display named and no driver asked for, there is nothing to show
  // a window on (and probing for one only prints the probes' complaints).
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  const bool asked = requested && *requested;
  const char* x = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  if (!asked && !(x && *x) && !(wayland && *wayland)) return nullptr;
  // The program handles SIGINT, SIGTERM and SIGHUP itself (CloseWindowOnSignals).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Window surfaces are our own pixels copied to the server as they are.
  // Left to itself SDL starts a 3D driver for each window's first surface to
  // choose whether a texture goes between: most of the start with a
  // software driver, and a delay before every menu.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A click on a window that does not hold the keyboard both activates it
  // and acts (WM_MOUSEACTIVATE decides which, as for any window). Left to
  // itself SDL throws away a press that it takes within 10 ms of the
  // window's focus-in, release and all: a click on the menu bar right after
  // a dialog gave the keyboard back, taken late by a busy program together
  // with the focus-in, opened nothing.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // X11 first (XWayland under Wayland): pop-ups are placed at screen
  // positions, which Wayland does not let a program know or choose.
  if (!asked) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    // What the window system answered goes before the program's own advice.
    std::fprintf(stderr, "pl3: the window system said: %s\n", SDL_GetError());
    if (asked) return nullptr;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);  // no X server at all: whatever SDL finds
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return nullptr;
  }
  // SDL falls back on drivers that show nothing when the display cannot be
  // reached; those count only when asked for by name (tests use "dummy").
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (invisible && !(asked && std::strstr(requested, driver))) {
    SDL_Quit();
    return nullptr;
  }
  if (driver && std::strcmp(driver, "x11") == 0) pl3::IgnoreX11ProtocolErrors();
  ReadKeyboardLayout();
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(0, &bounds) == 0) pl3::SetScreenSize(bounds.w, bounds.h);
  pl3::SetMessageBoxBackend(&ShowBox);
  pl3::SetFileDialogBackend(&pl3::ShowFileDialog);
  pl3::SetColourDialogBackend(&pl3::ShowColourDialog);
  pl3::SetFolderDialogBackend(&pl3::RunFolderDialog);
  SetHostServices(&kSdlHost);
  SDL_StartTextInput();
  return &kSdl;
}

}  // namespace pl3::backend
