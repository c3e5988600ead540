// Starting an editor operation only while the window is idle.
#include "app/dialog_routines.h"
#include "edit/picking_tools.h"
#include "edit/window_data.h"
#include "objects/editor_seams.h"

int StartIdleOperation(HWND window, int kind) {
  const auto* w = window ? reinterpret_cast<const CurrentWindowData*>(GetWindowLongPtrA(window, GWLP_USERDATA)) : nullptr;
  if (!w || w->EditMode != 0) return 0;
  if (!StartOperation(window, kind)) return 0;
  SetEditCursor(8);
  return 1;
}
