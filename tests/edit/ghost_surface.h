// A square pixel surface that a window's ghosts draw into, for the tests
// that check a ghost by its pixels.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "platform/surface.h"

// Black, with every colour index but 0 white, `side` pixels square at `zoom`
// world units a pixel: the window's colour table, zoom and view origin are
// set to it. The caller points the raster clip at `clip`; it is cleared, and
// the window's colour table dropped, at the end.
struct GhostSurface {
  GhostSurface(CurrentWindowData& w, int sideInPixels, std::int32_t zoom)
      : window(w),
        side(sideInPixels),
        pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0),
        surface{pixels.data(), side, side, side},
        clip{0, 0, side - 1, side - 1, side, side} {
    for (std::uint32_t i = 1; i < colours.size(); ++i) colours[i] = 0xFFFFFF;
    dc = pl3::CreateSurfaceDC(&surface, POINT{0, 0}, RECT{0, 0, side, side});
    w.ColourTable = colours.data();
    w.Zoom = zoom;
    w.ViewOriginX = w.ViewOriginY = 0;
  }
  ~GhostSurface() {
    pl3::g_raster.clip = nullptr;
    pl3::DeleteSurfaceDC(dc);
    window.ColourTable = nullptr;
  }
  GhostSurface(const GhostSurface&) = delete;
  GhostSurface& operator=(const GhostSurface&) = delete;

  bool Lit(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + x] != 0; }
  long LitCount() const {
    return static_cast<long>(std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p != 0; }));
  }

  CurrentWindowData& window;
  const int side;
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint32_t> colours = std::vector<std::uint32_t>(65536, 0);
  pl3::PixelSurface surface;
  pl3::ViewClip clip;
  HDC dc = nullptr;
};
