// Drawing a PCB window's display list into a raster of the caller's rather
// than into the view: the kernel's plane, size, clip and view mapping, and
// the active window's view, single shown layer and highlighted-only flag,
// are bound for the binding's life and put back when it ends.
#pragma once
#include <cstdint>

#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "geometry/types.h"

class PrivateRasterBinding {
 public:
  // `words` holds width x height plane words; `view` maps world units to its
  // pixels at the kernel's scale `factor`. Every item is drawn in its own
  // colour, whatever is highlighted.
  PrivateRasterBinding(CurrentWindowData& w, std::uint32_t* words, std::uint32_t width, std::uint32_t height,
                       const pl3::ViewMapping& view, std::uint32_t factor);
  ~PrivateRasterBinding();
  PrivateRasterBinding(const PrivateRasterBinding&) = delete;
  PrivateRasterBinding& operator=(const PrivateRasterBinding&) = delete;

 private:
  CurrentWindowData& w_;
  pl3::ViewMapping view_;
  std::int32_t singleLayer_;
  std::uint32_t onlyHighlighted_;
  pl3::RasterState kernel_;
  pl3::ViewClip clip_{};
};
