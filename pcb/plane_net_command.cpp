// Assign Plane Net (2285) of the frame: the selected plane, else the plane or
// cut-out being entered. A file of its own for the frame's tests that fake it.
#include "app/frame_operation_seams.h"
#include "edit/window_data.h"
#include "pcb/thermal_breaks.h"

int RunPlaneNetCommand(UINT, HWND child) {
  const CurrentWindowData* w = child ? ActiveWindowData : nullptr;
  if (!w || w->editorKind != kEditorPcb) return 0;
  return w->SelectionList ? SetSelectedPlaneNet(child) : SetInsertionPlaneNet(child);
}
