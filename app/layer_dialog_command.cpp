// The layer commands of the configuration menus: 302 and 2260 run Configure
// Layers, 2255 Edit Shape Colour, each on a copy of the window's layer table
// that replaces the table only on OK. A board's display list is then built
// again: pads keep the colours they were built with, so recolouring the
// items alone would leave them in the old colour. Kept apart so that the
// frame's tests can record the command instead.
#include <memory>

#include "app/frame_operation_seams.h"
#include "app/layer_dialogs.h"
#include "draw/display_paint.h"
#include "edit/window_data.h"

int RunLayerDialogCommand(UINT id, HWND child) {
  CurrentWindowData* w = child ? ActiveWindowData : nullptr;
  if (!w) return 0;
  auto block = std::make_unique<SelectLayerBlock>();
  PrepareSelectLayerBlock(block.get(), w->layerTable, w->CurrentLayer, 0);
  const int ok = id == 2255 ? RunColourOptionsDialog(child, block.get()) : RunAdvancedLayerDialog(child, block.get());
  if (ok != 1) return 0;
  w->layerTable = block->table;
  if (w->editorKind == kEditorPcb && w->Display && w->design)
    w->Display = RebuildDisplayList(w->design, static_cast<DisplayList*>(w->Display));
  return 1;
}
