/*
 * Scales world corners to client pixels by the window's zoom and view origin, then XORs a focus
 * frame between them, so erasing needs the same corners, zoom and origin as drawing.
 */
#include "edit/drag_frames.h"

#include <algorithm>
#include <cstdint>

#include "edit/window_data.h"
#include "geometry/view_mapping.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace {

void ToggleFrame(HDC dc, const CurrentWindowData& w, pl3::Point a, pl3::Point c) {
  const POINT p = WorldToClientPixel(w, a);
  const POINT q = WorldToClientPixel(w, c);
  // A drag can run in either direction, so the corners are sorted into left, top, right and
  // bottom.
  const RECT r{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
  DrawFocusRect(dc, &r);
}

}  // namespace

POINT WorldToClientPixel(const CurrentWindowData& w, pl3::Point world) {
  const std::uint32_t f = pl3::ViewFactorForZoom(w.Zoom);
  // The factor is a 32-bit binary fraction: 0x80000000 turns 1000 into 500.
  const auto scale = [f](std::int32_t v) {
    return static_cast<std::int32_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(v)) * f) >> 32);
  };
  return POINT{scale(world.x) - w.ViewOriginX, scale(world.y) - w.ViewOriginY};
}

void ToggleDragRectangle(HDC dc, const CurrentWindowData& w) { ToggleFrame(dc, w, w.DragStart, w.DragCurrent); }

void TogglePrintZoneRectangle(HDC dc, const CurrentWindowData& w) {
  ToggleFrame(dc, w, {w.PrintZone.xmin, w.PrintZone.ymin}, {w.PrintZone.xmax, w.PrintZone.ymax});
}
