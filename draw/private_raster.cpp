/*
 * Points the global raster kernel and a window's view at a caller's buffer, and restores both on
 * destruction. The buffer and the window must outlive the binding, since the kernel holds bare
 * pointers to the words, to w.View and to clip_.
 */
#include "draw/private_raster.h"

PrivateRasterBinding::PrivateRasterBinding(CurrentWindowData& w, std::uint32_t* words, std::uint32_t width,
                                           std::uint32_t height, const pl3::ViewMapping& view, std::uint32_t factor)
    : w_(w), view_(w.View), singleLayer_(w.SingleLayer), onlyHighlighted_(w.ShowOnlyHighlighted), kernel_(pl3::g_raster) {
  clip_ = {0, 0, static_cast<std::int32_t>(width) - 1, static_cast<std::int32_t>(height) - 1,
           static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
  w.View = view;
  w.ShowOnlyHighlighted = 1;
  pl3::RasterState& k = pl3::g_raster;
  k.plane = words;
  k.colourBuffer = nullptr;
  k.width = width;
  k.height = height;
  k.clip = &clip_;
  k.view = &w.View;
  k.viewFactor = factor;
  k.spanTarget = pl3::kTargetPlane;
  k.signedScale = 0;
}

PrivateRasterBinding::~PrivateRasterBinding() {
  w_.View = view_;
  w_.SingleLayer = singleLayer_;
  w_.ShowOnlyHighlighted = onlyHighlighted_;
  pl3::RasterState& k = pl3::g_raster;
  k.plane = kernel_.plane;
  k.colourBuffer = kernel_.colourBuffer;
  k.width = kernel_.width;
  k.height = kernel_.height;
  k.clip = kernel_.clip;
  k.view = kernel_.view;
  k.viewFactor = kernel_.viewFactor;
  k.spanTarget = kernel_.spanTarget;
  k.signedScale = kernel_.signedScale;
  // Painting may change the operation and the fill value, so they are put back though the
  // constructor leaves them alone.
  k.rasterOp = kernel_.rasterOp;
  k.fillValue = kernel_.fillValue;
}
