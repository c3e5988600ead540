// The warning sound of a refused action on X: the server's bell, which the
// desktop plays or shows as its settings say (SDL has no beep of its own).
// Kept apart because Xlib's macros clash with the platform's own names.
#include "platform/x11_window_info.h"

namespace pl3 {

void RingX11Bell(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!X11WindowInfo(window, info)) return;
  XBell(info.info.x11.display, 0);
  XFlush(info.info.x11.display);
}

}  // namespace pl3
