// The program's stand-ins for the services of app/startup_seams.h until
// their owners land: the window
// classes of the editors not built yet
// registered with the default procedure, so that start-up goes on.
#include "app/startup_seams.h"

#include <cstdint>

#include "platform/gdi.h"
#include "platform/user.h"

namespace {
// The classes whose owners are not built yet, in start-up order.
const char* const kPendingClasses[] = {
    "RESIZE_CLASS"};
}  // namespace

bool RegisterPendingWindowClasses(HINSTANCE instance) {
  for (const char* name : kPendingClasses) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = name;
    // Erased on every paint, so that a pane standing in for its owner never
    // keeps the pixels of a menu or window that covered it.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
    if (!RegisterClassA(&wc)) return false;
  }
  return true;
}

void UnregisterPendingWindowClasses(HINSTANCE instance) {
  for (const char* name : kPendingClasses) UnregisterClassA(name, instance);
}
