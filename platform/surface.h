// A pixel surface: the in-memory framebuffer that windows and memory bitmaps
// draw into. Pixels are 32-bit 0x00RRGGBB words, row 0 at the top.
//
// The window layer gives every top-level window one surface; a child window
// draws into its top-level window's surface through a device context whose
// origin is the child's client area and whose clip is the child's visible part.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

namespace pl3 {

// The parts of a window's surface drawn into since the display last showed
// it, in surface pixels: a few rectangles, so that a ghost moved or a
// cross-hair line drawn sends the display a few rows or columns, not the
// whole window. A rectangle joins one it adds no pixels to; past the limit
// the two whose union grows least are merged.
struct SurfaceDamage {
  static constexpr int kMaxRects = 16;
  RECT rects[kMaxRects]{};
  int count = 0;
  void Add(const RECT& r);
  void Clear() { count = 0; }
  bool Empty() const { return count == 0; }
};

struct PixelSurface {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // pixels from one row to the next
  // Called before a device context draws into or reads the surface, for a
  // surface that mirrors others (the screen context's).
  void (*sync)(PixelSurface& self) = nullptr;
  // A window's surface notes here every rectangle a drawing call writes,
  // for the display; null for bitmaps and the plane.
  SurfaceDamage* damage = nullptr;
};

// Notes that `r` (surface pixels) of the surface was written.
inline void NoteDamage(const PixelSurface& s, const RECT& r) {
  if (s.damage && r.left < r.right && r.top < r.bottom) s.damage->Add(r);
}

// A device context drawing onto `surface`. `origin` is where the context's
// (0, 0) lies in surface pixels; `clip` (surface pixels) bounds every drawing.
HDC CreateSurfaceDC(PixelSurface* surface, POINT origin, RECT clip);
void DeleteSurfaceDC(HDC dc);
// Points a surface context at a new origin and clip, dropping its visible
// region and keeping everything selected into it (a window's own context,
// CS_OWNDC, handed out again).
void RetargetSurfaceDC(HDC dc, POINT origin, RECT clip);

// Narrows what a surface context may touch to `region` (surface pixels, the
// region is copied) within its clip rectangle; null restores the rectangle.
// BeginPaint uses it for the invalid region. The context's own clip region
// (SelectClipRgn) still applies on top of it.
void SetSurfaceDCVisibleRegion(HDC dc, HRGN region);

// Saves the surface as a PNG file (through FreeImage); false on failure.
bool SaveSurfacePng(const PixelSurface& surface, const char* path);

}  // namespace pl3
