// Which window the X server gives the keyboard to. SDL tells a window that it
// gained or lost the focus a fifth of a second after the server moved it (it
// lets a window manager's focus settle first), so while the focus moves from
// one of the program's windows to another (a menu or a dialog that shows, a
// test tool that hands it over) SDL names none of them for a moment, though
// the server has already given the keyboard to the new one.
// Kept apart because Xlib's macros clash with the platform's own names.
#include "platform/x11_window_info.h"

namespace pl3 {

// -1 when the windows are not on X, else 1 when the server's input focus is
// on one of the `count` windows, 0 when it is elsewhere.
int X11FocusOnOneOf(SDL_Window* const* windows, int count) {
  SDL_SysWMinfo info;
  if (count <= 0 || !X11WindowInfo(windows[0], info)) return -1;
  Display* display = info.info.x11.display;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  for (int i = 0; i < count; ++i) {
    SDL_SysWMinfo each;
    if (X11WindowInfo(windows[i], each) && each.info.x11.window == focus) return 1;
  }
  return 0;
}

}  // namespace pl3
