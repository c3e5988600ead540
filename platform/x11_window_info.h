// The X11 side of an SDL window, for the platform's x11_*.cpp files only:
// this header brings in Xlib, whose macros (None, Bool, Status...) clash
// with the platform's own names.
#pragma once
#include <SDL.h>
#include <SDL_syswm.h>

namespace pl3 {

// Fills `info` with the window's X11 display and window; false when there is
// no window or it is not on X.
inline bool X11WindowInfo(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display;
}

}  // namespace pl3
