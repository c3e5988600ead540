// The empty board the benchmarks build on: a PCB design with nothing in it,
// made the window's design and the active window. Each benchmark then fills
// in what it measures.
#pragma once
#include "edit/window_data.h"
#include "objects/type_codes.h"
#include "store/tower.h"

// The new design's root; the caller releases it. With `layers`, that many
// layers from 0 are made present and visible, each with plane bit
// 1 << (layer % 16) and no opposite layer.
inline Tower* OpenEmptyBoard(CurrentWindowData& window, int layers = 0) {
  for (int layer = 0; layer < layers; ++layer) {
    LayerRecord& r = window.layerTable.layers[layer];
    r.flags = kLayerPresent | kLayerVisible;
    r.planeBit = 1u << (layer % 16);
    r.oppositeLayer = kNoOppositeLayer;
  }
  Tower* top = NewTower(0);
  LastLevel(top).typeCode = Type_PCB;
  InsertAtLastLevel(top, 0);
  window.design = top;
  ActiveWindowData = &window;
  return top;
}
