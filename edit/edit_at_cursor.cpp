// The Edit tool's click (edit mode 56, and Edit of the Edit menu while an
// operation is under way), in a file of its own: the engine's tests bring a
// recording one. The object under the cursor is picked to be edited, as a
// select click picks it; several under the cursor offer their choice menu.
#include "edit/engine_seams.h"
#include "edit/picking.h"
#include "edit/selection_engine_seams.h"
#include "edit/window_data.h"

void EditAtCursor(HWND window, ButtonRecord* button) {
  if (!ActiveWindowData) return;
  PickObjectAtCursor(window, button, kPickSelectAlso);
}
