// The trace length's measure of a layer change: the stack-up's thickness
// between the two copper layers. A file of its own, since the trace length's
// tests answer it.
#include "ui/layer_stackup.h"

double LayerSeparation(const LayerStackup* stackup, std::uint32_t layerA, std::uint32_t layerB) {
  return GetStackupThickness(stackup, layerA, layerB);
}
