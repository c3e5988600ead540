// Starting a picking tool by its edit mode, in a file of its own: the
// frame's tests bring a recording one.
#include "edit/edit_modes.h"
#include "edit/picking_tools.h"
#include "edit/window_data.h"

int StartOperation(HWND, int kind) {
  CurrentWindowData* w = ActiveWindowData;
  const UINT id = kind > 0 && kind < 256 ? PickingToolMenuId(static_cast<std::uint8_t>(kind)) : 0;
  if (!w || !id || w->EditMode != Mode_Idle) return 0;
  ArmPickingTool(id);
  return w->EditMode == kind ? 1 : 0;
}
