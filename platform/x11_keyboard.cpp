// The X server's keyboard layout, read through its own connection (the
// layout is wanted before any window stands). Kept apart because Xlib's
// macros clash with the platform's own names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace pl3 {

// Whether the key left of 1 gives "¬" with Shift in the layout's current
// group, as a UK or Irish layout has it.
bool X11GraveKeyShiftsToNotSign() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XkbStateRec state{};
  const int group = XkbGetState(display, XkbUseCoreKbd, &state) == Success ? state.group : 0;
  constexpr KeyCode kGraveKey = 49;  // the key left of 1 (TLDE) in the server's key codes
  const bool notSign = XkbKeycodeToKeysym(display, kGraveKey, static_cast<unsigned>(group), 1) == XK_notsign;
  XCloseDisplay(display);
  return notSign;
}

}  // namespace pl3
