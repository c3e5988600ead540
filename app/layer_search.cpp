// The layer searches over the active window's layer table: the first layer
// of a kind, and the next one along the layers' next-layer links.
#include "app/editor_support.h"
#include "edit/window_data.h"
#include "objects/editor_seams.h"
#include "objects/layer_table.h"

std::uint32_t FindFirstLayerOfKind(std::uint32_t defaultLayer, std::uint32_t kind) {
  if (ActiveWindowData) {
    const std::size_t first = FirstSelectableLayer(ActiveWindowData->layerTable, kind);
    if (first < kLayerCount) return static_cast<std::uint32_t>(first);
  }
  return 0x100 + defaultLayer;
}

std::uint8_t GetNextLayerOfKind(std::uint8_t layer, std::uint32_t kind) {
  return ActiveWindowData ? NextSelectableLayer(ActiveWindowData->layerTable, layer, kind) : layer;
}
