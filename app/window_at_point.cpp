/*
 * Climbs from the window under the point through its parents; the first accepted one decides, even
 * when its client area misses the point.
 */
#include "app/window_at_point.h"

#include "platform/gdi.h"
#include "platform/user.h"

HWND AcceptingWindowAt(POINT screen, bool (*accepts)(HWND window)) {
  for (HWND w = WindowFromPoint(screen); w; w = GetParent(w)) {
    if (!accepts(w)) continue;
    POINT client = screen;
    ScreenToClient(w, &client);
    RECT r{};
    GetClientRect(w, &r);
    return PtInRect(&r, client) ? w : nullptr;
  }
  return nullptr;
}
