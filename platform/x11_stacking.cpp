// Where a window stands among the program's others on the X server: without
// a window manager nothing but the program stacks its windows, and a window
// mapped later stays over one brought forward since.
// Kept apart because Xlib's macros clash with the platform's own names.
#include "platform/x11_window_info.h"

namespace pl3 {

// Stacks `window` directly below `above`, or over every window when `above`
// is null; false when the windows are not on X.
bool X11StackBelow(SDL_Window* window, SDL_Window* above) {
  SDL_SysWMinfo info;
  if (!X11WindowInfo(window, info)) return false;
  Display* display = info.info.x11.display;
  SDL_SysWMinfo over;
  if (above && X11WindowInfo(above, over)) {
    XWindowChanges changes{};
    changes.sibling = over.info.x11.window;
    changes.stack_mode = Below;
    XConfigureWindow(display, info.info.x11.window, CWSibling | CWStackMode, &changes);
  } else {
    XRaiseWindow(display, info.info.x11.window);
  }
  XFlush(display);
  return true;
}

}  // namespace pl3
