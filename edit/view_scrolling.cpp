/*
 * Moves a view's origin, either by a scroll bar code or by centring on a world point, and brings
 * cursor, picture and scroll bars into line with it. The origin is counted in view pixels, so a
 * world coordinate is (origin + pixel) x Zoom. DoScroll gets the wanted origin from
 * ScrollCodeOrigin, then shifts the existing picture for a short move or redraws it for a long
 * one. CentreViewOnPoint works out both origins through CentredOrigin and redraws. Both act only
 * on the active window and raise DrawingDepth while they draw.
 */
#include "edit/view_scrolling.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "draw/auto_pan_seams.h"
#include "draw/view_redraw.h"
#include "draw/view_scroll.h"
#include "edit/mouse_road.h"
#include "edit/window_data.h"
#include "geometry/view_mapping.h"
#include "platform/gdi.h"
#include "platform/scroll.h"

namespace {

// Held in 64 bits so that sums and products compared with it do not wrap at 32.
constexpr std::int64_t kWorldTop = 4294967295;  // the largest unsigned world coordinate

// Gives the active window's data only if it belongs to the window asked for; otherwise callers do
// nothing.
CurrentWindowData* BlockOf(void* window) {
  CurrentWindowData* w = ActiveWindowData;
  return w && window && w->Window == window ? w : nullptr;
}

// One axis of the centring: the absolute view pixel less half the client
// size, never below 0, and the far edge kept inside the 32-bit world.
std::int32_t CentredOrigin(std::int64_t pixel, std::int64_t size, std::uint32_t zoom, bool productTest) {
  // With a client size of 800, pixel 1000 gives origin 600, while pixel 300 gives 0.
  std::int64_t origin = pixel < size / 2 ? 0 : pixel - size / 2;
  const std::int64_t z = zoom ? zoom : 1;
  // For whole numbers both tests agree while the product fits 64 bits: origin + size times z
  // passes the top exactly when origin + size exceeds the rounded-down quotient.
  const bool past = productTest ? (origin + size) * z > kWorldTop : origin + size > kWorldTop / z;
  // At zoom 1000 the last whole pixel is 4294967, so a size of 800 gives origin 4294166.
  if (past) origin = kWorldTop / z - size - 1;
  return static_cast<std::int32_t>(origin);
}

}  // namespace

// The result is not limited to the world: a line up from origin 20 with size 800 gives -60, and
// DoScroll raises it to 0.
bool ScrollCodeOrigin(HWND window, std::uint32_t bar, std::uint32_t code, std::int32_t origin, std::int32_t size,
                      std::int32_t* result) {
  const int which = bar == WM_HSCROLL ? SB_HORZ : SB_VERT;
  switch (code) {
    case SB_LINEUP: *result = origin - size / 10; return true;
    case SB_LINEDOWN: *result = origin + size / 10; return true;
    // Multiplying before dividing keeps the remainder: 805 gives 724, where dividing first would
    // give 720.
    case SB_PAGEUP: *result = origin - size * 9 / 10; return true;
    case SB_PAGEDOWN: *result = origin + size * 9 / 10; return true;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      // The position is read from the bar because a scroll message carries only 16 bits of it.
      SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
      GetScrollInfo(window, which, &info);
      *result = info.nTrackPos;
      return true;
    }
    case SB_TOP:
    case SB_BOTTOM: {
      int low = 0, high = 0;
      // The bottom is the range's end less one client size: a range to 5000 and size 800 give
      // 4200.
      GetScrollRange(window, which, &low, &high);
      *result = code == SB_TOP ? low : high - size;
      return true;
    }
    default:
      return false;
  }
}

void FollowMouseAfterScroll(CurrentWindowData& w) {
  // The mouse's next move steps from the world point now under it: the
  // point it stood on before the scroll (or the snapped cursor) would put
  // every later click off by the scroll.
  if (!(w.AxisLock & 0x1)) {
    // Origin 600, mouse pixel 50 and zoom 100 give 65000. The sum is widened to 64 bits before the
    // multiplication.
    w.Cursor.x = static_cast<std::int32_t>((std::int64_t{w.ViewOriginX} + w.MousePixel.x) * w.Zoom);
    w.MouseWorld.x = w.DisplayedCursor.x = w.Cursor.x;
  }
  if (!(w.AxisLock & 0x2)) {
    w.Cursor.y = static_cast<std::int32_t>((std::int64_t{w.ViewOriginY} + w.MousePixel.y) * w.Zoom);
    w.MouseWorld.y = w.DisplayedCursor.y = w.Cursor.y;
  }
}

void DoScroll(void* view, std::uint32_t bar, std::uint32_t code) {
  CurrentWindowData* w = BlockOf(view);
  if (!w || (bar != WM_HSCROLL && bar != WM_VSCROLL)) return;
  HWND window = static_cast<HWND>(view);
  RECT client{};
  GetClientRect(window, &client);
  const std::int32_t width = client.right, height = client.bottom;
  std::int32_t newX = w->ViewOriginX, newY = w->ViewOriginY;
  const bool moved = bar == WM_HSCROLL ? ScrollCodeOrigin(window, bar, code, w->ViewOriginX, width, &newX)
                                       : ScrollCodeOrigin(window, bar, code, w->ViewOriginY, height, &newY);
  // The surface is bound only when the code really asks for a move.
  if (!moved || !BindViewSurface(view)) return;
  // The world starts at 0: a line or page past the edge stops there.
  newX = std::max(newX, 0);
  newY = std::max(newY, 0);

  ++DrawingDepth;
  HDC dc = GetDC(window);
  // Toggled before the picture moves and again after it, so the overlays are not carried along
  // with the shifted pixels.
  ToggleViewOverlays(window, dc, *w);
  const std::int32_t dx = newX - w->ViewOriginX, dy = newY - w->ViewOriginY;
  // Beyond one client size no old pixel stays visible. At width 800 a page moves 720 and is
  // shifted; a thumb jump of 3000 is redrawn.
  if (std::abs(dx) <= width && std::abs(dy) <= height) {
    const std::vector<RECT> strips = ShiftViewSurface(window, *w, client, dx, dy);
    FollowMouseAfterScroll(*w);
    ScrollViewScreen(dc, *w, client, dx, dy, strips);
    ToggleViewOverlays(window, dc, *w);
    DoMouseMove(window, &w->Button, &w->PendingRecord, 1);
    UpdateStatusBar(window);
    ReleaseDC(window, dc);
    UpdateViewScrollBars(window);
  } else {
    w->ViewOriginX = newX;
    w->ViewOriginY = newY;
    // Reads the view origin, so it must follow the two assignments and precede the redraw.
    FollowMouseAfterScroll(*w);
    RedrawView(window);
    UpdateViewScrollBars(window);
    ReleaseDC(window, dc);
  }
  --DrawingDepth;
}

void CentreViewOnPoint(void* view, pl3::Point point) {
  CurrentWindowData* w = BlockOf(view);
  if (!w) return;
  HWND window = static_cast<HWND>(view);
  RECT client{};
  GetClientRect(window, &client);
  // Done before WorldToView, so that the conversion works from the current view.
  UpdateViewGlobals();
  std::int32_t x = point.x, y = point.y;
  pl3::WorldToView(x, y);
  // WorldToView gives pixels relative to the old origin; adding that origin back makes them
  // absolute, so this must come before the origin changes.
  const std::int64_t pixelX = std::int64_t{x} + w->ViewOriginX;
  const std::int64_t pixelY = std::int64_t{y} + w->ViewOriginY;
  w->ViewOriginX = CentredOrigin(pixelX, client.right, w->Zoom, false);
  w->ViewOriginY = CentredOrigin(pixelY, client.bottom, w->Zoom, true);
  ++DrawingDepth;
  SetCursorToPoint(view, point);
  RedrawView(view);
  UpdateViewScrollBars(window);
  --DrawingDepth;
}

void CentreViewOnCursor(HWND window) {
  // The cursor is passed by value, so moving it during the centring does not change the target.
  if (CurrentWindowData* w = BlockOf(window)) CentreViewOnPoint(window, w->Cursor);
}

pl3::Point DropPointToWorld(const CurrentWindowData& block, std::int32_t x, std::int32_t y) {
  const auto world = [&](std::int32_t pixel, std::int32_t origin) {
    const double v = (static_cast<double>(pixel) + origin) * static_cast<double>(block.Zoom);
    // Halves round away from zero. Going through a 64-bit integer avoids converting a double
    // directly to a 32-bit type it may not fit, which is undefined.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(std::llround(v)));
  };
  return {world(x, block.ViewOriginX), world(y, block.ViewOriginY)};
}
