// The click of the Assign Plane Net tool (mode 73), a file of its own for the
// engine's tests that answer it.
#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "pcb/thermal_breaks.h"

void SetPlaneNetAtPoint(HWND window, ButtonRecord* button) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!button && !w) return;
  const pl3::Point at = button ? button->Cursor : w->Cursor;
  AssignPlaneNetAtPoint(window, at.x, at.y);
}
