// The edit filter that admits only characters the text font can draw, with
// Alt and keypad codes; a file of its own, as it asks the text dialog's font.
#include "app/dialog_routines.h"
#include "platform/user.h"

namespace {

// The Alt code being typed, shared by every filtered control.
bool AltHeld = false;
unsigned char AltCode = 0;

// The digit of a keypad key in either of its forms, or -1.
int KeypadDigit(WPARAM key) {
  if (key >= static_cast<WPARAM>(VK_NUMPAD0) && key <= static_cast<WPARAM>(VK_NUMPAD9))
    return static_cast<int>(key - VK_NUMPAD0);
  switch (key) {
    case VK_INSERT: return 0;
    case VK_END: return 1;
    case VK_DOWN: return 2;
    case VK_NEXT: return 3;
    case VK_LEFT: return 4;
    case VK_RIGHT: return 6;
    case VK_HOME: return 7;
    case VK_UP: return 8;
    case VK_PRIOR: return 9;
    default: return -1;
  }
}

LRESULT Previous(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_USERDATA));
  return previous ? CallWindowProcA(previous, edit, message, wParam, lParam) : DefWindowProcA(edit, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK FontCharEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SYSKEYDOWN:
      if (wParam == VK_MENU) AltHeld = true;
      break;
    case WM_SYSKEYUP:
      if (!AltHeld) break;
      if (wParam == VK_MENU) {
        AltHeld = false;
        AltCode = 0;
      } else if (const int digit = KeypadDigit(wParam); digit >= 0) {
        AltCode = static_cast<unsigned char>(AltCode * 10 + digit);
      }
      break;
    case WM_CHAR: {
      const bool alt = AltHeld;
      const unsigned char code = alt ? AltCode : static_cast<unsigned char>(wParam);
      AltHeld = false;
      AltCode = 0;
      if (!IsCharInCurrentFont(code)) {
        MessageBeep(0);
        return 0;
      }
      return Previous(edit, message, code, lParam);
    }
    default:
      break;
  }
  return Previous(edit, message, wParam, lParam);
}

void InstallFontCharFilter(HWND edit) {
  if (!edit) return;
  const LONG_PTR previous = SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FontCharEditProc));
  SetWindowLongPtrA(edit, GWLP_USERDATA, previous);
}

