// Keys as the real-window backend receives them (SDL key and text events on
// its "dummy" driver) become the key messages the editors' key bindings
// name: the virtual key, the extended bit, Shift before the key, the keypad's
// + and - and its navigation keys with Num Lock off, F10 as a system key,
// the position of a key whose code is no US key, and the typed text once.
// A key held while the focus moves between two of the program's windows
// (SDL releases it as the focus leaves and presses it again as it comes) is
// one stroke, not two.
// Exit 0 passed, 1 failed, 77 skipped (no SDL backend).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/leak_suppressions.h"
#include "platform/user.h"
#include "tests/platform/sdl_check_start.h"

namespace {

struct Heard {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Heard> g_heard;
std::vector<WPARAM> g_released;

LRESULT CALLBACK KeyProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_CHAR) {
    g_heard.push_back(Heard{m, wp, lp});
    return 0;
  }
  if (m == WM_KEYUP || m == WM_SYSKEYUP) {
    g_released.push_back(wp);
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

int g_failures = 0;
void Check(bool ok, const std::string& what) {
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  if (!ok) ++g_failures;
}

void PushKey(bool down, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

void PushText(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, text, sizeof e.text.text - 1);
  SDL_PushEvent(&e);
}

struct Case {
  const char* name;
  SDL_Scancode scancode;
  SDL_Keycode sym;
  bool shift;
  bool numLock;
  const char* text;  // what the key types, or null
  int vk;            // the key message's virtual key
  bool extended;
  UINT message;
};

// The keys of the default bindings that a US keyboard has, and a few that
// differ on the way.
const Case kCases[] = {
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, false, false, nullptr, VK_BACK, false, WM_KEYDOWN},
    {"Shift+Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, true, false, nullptr, VK_BACK, false, WM_KEYDOWN},
    {"u", SDL_SCANCODE_U, SDLK_u, false, false, "u", 'U', false, WM_KEYDOWN},
    {"z", SDL_SCANCODE_Z, SDLK_z, false, false, "z", 'Z', false, WM_KEYDOWN},
    {"Shift+U", SDL_SCANCODE_U, SDLK_u, true, false, "U", 'U', false, WM_KEYDOWN},
    {"keypad +", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, false, false, "+", VK_ADD, false, WM_KEYDOWN},
    {"keypad -", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, false, true, "-", VK_SUBTRACT, false, WM_KEYDOWN},
    {"Page Down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, false, false, nullptr, VK_NEXT, true, WM_KEYDOWN},
    {"Shift+Page Up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, true, false, nullptr, VK_PRIOR, true, WM_KEYDOWN},
    {"keypad 3, Num Lock off", SDL_SCANCODE_KP_3, SDLK_KP_3, false, false, nullptr, VK_NEXT, false, WM_KEYDOWN},
    {"keypad 3, Num Lock on", SDL_SCANCODE_KP_3, SDLK_KP_3, false, true, "3", VK_NUMPAD3, false, WM_KEYDOWN},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, false, false, nullptr, VK_HOME, true, WM_KEYDOWN},
    {"End", SDL_SCANCODE_END, SDLK_END, false, false, nullptr, VK_END, true, WM_KEYDOWN},
    {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, false, false, nullptr, VK_INSERT, true, WM_KEYDOWN},
    {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, false, false, nullptr, VK_DELETE, true, WM_KEYDOWN},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, false, false, nullptr, VK_LEFT, true, WM_KEYDOWN},
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, false, false, nullptr, VK_RETURN, false, WM_KEYDOWN},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, false, false, nullptr, VK_RETURN, true, WM_KEYDOWN},
    {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false, false, nullptr, VK_ESCAPE, false, WM_KEYDOWN},
    {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, true, false, nullptr, VK_TAB, false, WM_KEYDOWN},
    {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, false, false, " ", VK_SPACE, false, WM_KEYDOWN},
    {",", SDL_SCANCODE_COMMA, SDLK_COMMA, false, false, ",", VK_OEM_COMMA, false, WM_KEYDOWN},
    {".", SDL_SCANCODE_PERIOD, SDLK_PERIOD, false, false, ".", VK_OEM_PERIOD, false, WM_KEYDOWN},
    {"/", SDL_SCANCODE_SLASH, SDLK_SLASH, false, false, "/", VK_OEM_2, false, WM_KEYDOWN},
    {"0", SDL_SCANCODE_0, SDLK_0, false, false, "0", '0', false, WM_KEYDOWN},
    {"F7", SDL_SCANCODE_F7, SDLK_F7, false, false, nullptr, VK_F7, false, WM_KEYDOWN},
    {"Shift+F12", SDL_SCANCODE_F12, SDLK_F12, true, false, nullptr, VK_F12, false, WM_KEYDOWN},
    {"F10", SDL_SCANCODE_F10, SDLK_F10, false, false, nullptr, VK_F10, false, WM_SYSKEYDOWN},
    // The digit row of a French keyboard types "é" on the 2 key: the key
    // at that position.
    {"é on the 2 key", SDL_SCANCODE_2, 0xE9, false, false, "é", '2', false, WM_KEYDOWN},
};

std::string Describe(const std::vector<Heard>& heard) {
  std::string out;
  for (const Heard& h : heard) {
    char part[64];
    std::snprintf(part, sizeof part, " %s %#lx ext %d", h.message == WM_CHAR ? "char" : h.message == WM_KEYDOWN ? "down" : "sysdown",
                  static_cast<unsigned long>(h.wParam), static_cast<int>((h.lParam >> 24) & 1));
    out += part;
  }
  return out;
}

void RunCase(const Case& c) {
  g_heard.clear();
  const Uint16 lock = c.numLock ? KMOD_NUM : 0;
  const Uint16 shifted = static_cast<Uint16>(lock | (c.shift ? KMOD_LSHIFT : 0));
  if (c.shift) PushKey(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, shifted);
  PushKey(true, c.scancode, c.sym, shifted);
  if (c.text) PushText(c.text);
  PushKey(false, c.scancode, c.sym, shifted);
  if (c.shift) PushKey(false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, lock);
  pl3::PumpMessages();

  std::vector<Heard> keys;
  std::string typed;
  for (const Heard& h : g_heard) {
    if (h.message == WM_CHAR) {
      if (h.wParam >= 0x20) typed += static_cast<char>(h.wParam);
    } else if (h.wParam != VK_SHIFT) {
      keys.push_back(h);
    }
  }
  const bool shiftFirst = !c.shift || (!g_heard.empty() && g_heard.front().wParam == VK_SHIFT);
  const bool key = keys.size() == 1 && keys[0].message == c.message && keys[0].wParam == static_cast<WPARAM>(c.vk) &&
                   (((keys[0].lParam >> 24) & 1) != 0) == c.extended;
  // Typed text comes in the program's code page (control keys type their
  // control characters through TranslateMessage, left out here).
  std::string expected = c.text ? c.text : "";
  if (expected == "é") expected = "\xE9";
  Check(shiftFirst && key && typed == expected, std::string(c.name) + ":" + Describe(g_heard));
}

void PushFocus(Uint32 windowId, Uint8 which) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = which;
  e.window.windowID = windowId;
  SDL_PushEvent(&e);
}

// Alt pressed, released and pressed again, then released: with a focus move
// between the middle two (what SDL makes of Alt held through it) the window
// hears one press and one release, without one it hears two of each.
void CheckAltThroughFocusMove(Uint32 windowId, bool focusMoves) {
  g_heard.clear();
  g_released.clear();
  PushKey(true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
  PushKey(false, SDL_SCANCODE_LALT, SDLK_LALT, 0);
  if (focusMoves) {
    PushFocus(windowId, SDL_WINDOWEVENT_FOCUS_LOST);
    PushFocus(windowId, SDL_WINDOWEVENT_FOCUS_GAINED);
  }
  PushKey(true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
  PushKey(false, SDL_SCANCODE_LALT, SDLK_LALT, 0);
  pl3::PumpMessages();
  int pressed = 0, released = 0;
  for (const Heard& h : g_heard) pressed += h.wParam == VK_MENU;
  for (WPARAM k : g_released) released += k == VK_MENU;
  const int expected = focusMoves ? 1 : 2;
  Check(pressed == expected && released == expected,
        std::string(focusMoves ? "Alt held through a focus move" : "Alt pressed twice") + ": " +
            std::to_string(pressed) + " presses, " + std::to_string(released) + " releases");
}

// The SDL window that shows `title`.
Uint32 SdlWindowShowing(const char* title) {
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id); w && std::strcmp(SDL_GetWindowTitle(w), title) == 0) return id;
  return 0;
}

}  // namespace

int main() {
  if (!StartInvisibleSdlBackend()) return 77;
  WNDCLASSA wc{};
  wc.lpfnWndProc = &KeyProc;
  wc.lpszClassName = "SdlKeyCheck";
  RegisterClassA(&wc);
  HWND top = CreateWindowExA(0, "SdlKeyCheck", "keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                             nullptr, nullptr, nullptr);
  SetFocus(top);
  pl3::PumpMessages();
  for (const Case& c : kCases) RunCase(c);
  const Uint32 id = SdlWindowShowing("keys");
  Check(id != 0, "the window has an SDL window");
  CheckAltThroughFocusMove(id, true);
  CheckAltThroughFocusMove(id, false);
  DestroyWindow(top);
  return g_failures ? 1 : 0;
}
