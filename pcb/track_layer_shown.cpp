// The PCB editor's layer test of a track or routed line about to be drawn:
// a line on a layer the board does not have (one left behind by a smaller
// layer count, or a damaged layer byte) has no colour of its own and is not
// drawn. Other windows draw every line.
#include "draw/display_list_seams.h"
#include "edit/window_data.h"

int TestLineLayer(std::uint8_t layer) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || w->editorKind != kEditorPcb) return 0;
  return (w->layerTable.layers[layer].flags & kLayerPresent) ? 0 : 1;
}
