// The planes of one net as pixels, for the landing test of the prongs: the
// board's extent at the run's resolution, each layer holding a plane of the
// net drawn alone by the plane cutting paint of the display list (the net's
// planes filled, every copper item cut out of them by its plane clearance)
// and kept as one bit per pixel.
#include <algorithm>
#include <bit>
#include <new>

#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "draw/private_raster.h"
#include "edit/window_data.h"
#include "geometry/view_mapping.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/thermal_breaks.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kResolutionOption = 1010;
// World units per pixel of the resolution option's positions 1 to 6: 1, 2,
// 0.5, 0.2, 0.1 and 0.05 thou.
constexpr std::uint32_t kResolutions[] = {36576, 73152, 18288, 7315, 3657, 1828};
constexpr std::uint32_t kDefaultResolution = 73152;

std::uint32_t Unsigned(std::int32_t v) { return static_cast<std::uint32_t>(v); }

std::uint32_t Scaled(std::int32_t v, std::uint32_t factor) {
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(Unsigned(v)) * factor) >> 32);
}

// The drawn words of the kernel's plane as the layer's bits, row by view row.
void KeepLayerBits(ThermalRaster& raster, int layer) {
  std::vector<std::uint64_t>& bits = raster.layerBits[layer];
  bits.assign(static_cast<std::size_t>(raster.stride) * raster.height, 0);
  for (std::uint32_t y = 0; y < raster.height; ++y) {
    const std::uint32_t* row = raster.words.data() + static_cast<std::size_t>(raster.height - 1 - y) * raster.width;
    std::uint64_t* out = bits.data() + static_cast<std::size_t>(y) * raster.stride;
    for (std::uint32_t x = 0; x < raster.width; ++x)
      if (row[x]) out[x >> 6] |= std::uint64_t{1} << (x & 63);
  }
}

// The pixel span [from, to] of a world span, cut to [0, size - 1]; false when
// nothing of it lies inside.
bool PixelSpan(std::int32_t low, std::int32_t high, std::uint32_t factor, std::int32_t origin, std::uint32_t size,
               std::uint32_t* from, std::uint32_t* to) {
  const std::int64_t a = static_cast<std::int64_t>(Scaled(low, factor)) - static_cast<std::uint32_t>(origin);
  const std::int64_t b = static_cast<std::int64_t>(Scaled(high, factor)) - static_cast<std::uint32_t>(origin);
  if (b < 0 || a >= size || a > b) return false;
  *from = static_cast<std::uint32_t>(std::max<std::int64_t>(a, 0));
  *to = static_cast<std::uint32_t>(std::min<std::int64_t>(b, size - 1));
  return true;
}

}  // namespace

std::uint64_t PlaneLayersOfNet(const DisplayList* list, std::uint32_t net) {
  std::uint64_t layers = 0;
  for (const DisplayNode* n = list->lists[DisplayList_Planes]; n; n = n->next) {
    const DisplayItem* item = n->item;
    if (!item || item->kind != Type_Plane || item->layer < 1 || item->layer > 32) continue;
    if (PolygonItemRecord(ItemAs<PolygonItem>(item))->head.netIds[0] == net) layers |= std::uint64_t{1} << item->layer;
  }
  return layers;
}

std::uint32_t ThermalRasterResolution(const Tower* design) {
  const std::uint8_t* option = design ? ChildPayloadOfAtLeast(design, kResolutionOption, 4) : nullptr;
  const std::uint32_t position = option ? ReadU32(option, 0) : 0;
  return position >= 1 && position <= std::size(kResolutions) ? kResolutions[position - 1] : kDefaultResolution;
}

bool PrepareThermalRaster(ThermalRaster& raster, const pl3::Box& extent, std::uint32_t resolution) {
  if (Unsigned(extent.xmin) > Unsigned(extent.xmax) || Unsigned(extent.ymin) > Unsigned(extent.ymax)) return false;
  std::uint64_t res = std::max<std::uint32_t>(resolution, 1);
  for (;;) {
    const std::uint32_t zoom = static_cast<std::uint32_t>(std::min<std::uint64_t>(res, 0xFFFFFFFFu));
    const std::uint32_t factor = pl3::ViewFactorForZoom(zoom);
    const std::uint64_t width = std::uint64_t{Scaled(extent.xmax, factor)} - Scaled(extent.xmin, factor) + 1;
    const std::uint64_t height = std::uint64_t{Scaled(extent.ymax, factor)} - Scaled(extent.ymin, factor) + 1;
    if (width * height <= kMaxThermalRasterPixels || zoom == 0xFFFFFFFFu) {
      raster.extent = extent;
      raster.resolution = zoom;
      raster.factor = factor;
      raster.originX = static_cast<std::int32_t>(Scaled(extent.xmin, factor));
      raster.originY = static_cast<std::int32_t>(Scaled(extent.ymin, factor));
      raster.width = static_cast<std::uint32_t>(width);
      raster.height = static_cast<std::uint32_t>(height);
      raster.stride = static_cast<std::uint32_t>((width + 63) / 64);
      raster.netLayers = 0;
      try {
        raster.words.assign(static_cast<std::size_t>(width * height), 0);
      } catch (const std::bad_alloc&) {
        raster.words.clear();
        return false;
      }
      return true;
    }
    res *= 2;
  }
}

void RasterisePlanesOfNet(ThermalRaster& raster, DisplayList* list, std::uint32_t net) {
  raster.netLayers = 0;
  CurrentWindowData* w = ActiveWindowData;
  if (!w || w->editorKind != kEditorPcb || !list || raster.words.empty()) return;
  const std::uint64_t layers = PlaneLayersOfNet(list, net);
  const PrivateRasterBinding binding(*w, raster.words.data(), raster.width, raster.height,
                                     {raster.originX, raster.originY, raster.resolution}, raster.factor);
  for (int layer = 1; layer <= 32; ++layer) {
    if (!(layers & (std::uint64_t{1} << layer))) continue;
    std::fill(raster.words.begin(), raster.words.end(), 0u);
    w->SingleLayer = layer;
    RenderPlaneClearances(nullptr, list, net);
    try {
      KeepLayerBits(raster, layer);
    } catch (const std::bad_alloc&) {
      raster.layerBits[layer].clear();
      continue;
    }
    raster.netLayers |= std::uint64_t{1} << layer;
  }
}

std::uint32_t CountPlanePixels(const ThermalRaster& raster, int layer, const pl3::Box& box) {
  if (layer < 1 || layer > 32 || !(raster.netLayers & (std::uint64_t{1} << layer))) return 0;
  std::uint32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  if (!PixelSpan(box.xmin, box.xmax, raster.factor, raster.originX, raster.width, &x0, &x1) ||
      !PixelSpan(box.ymin, box.ymax, raster.factor, raster.originY, raster.height, &y0, &y1)) {
    return 0;
  }
  const std::vector<std::uint64_t>& bits = raster.layerBits[layer];
  std::uint32_t count = 0;
  for (std::uint32_t y = y0; y <= y1; ++y) {
    const std::uint64_t* row = bits.data() + static_cast<std::size_t>(y) * raster.stride;
    for (std::uint32_t word = x0 >> 6; word <= x1 >> 6; ++word) {
      std::uint64_t mask = ~std::uint64_t{0};
      if (word == x0 >> 6) mask &= ~std::uint64_t{0} << (x0 & 63);
      if (word == x1 >> 6 && (x1 & 63) != 63) mask &= (std::uint64_t{1} << ((x1 & 63) + 1)) - 1;
      count += static_cast<std::uint32_t>(std::popcount(row[word] & mask));
    }
  }
  return count;
}
