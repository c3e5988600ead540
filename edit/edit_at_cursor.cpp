// The Edit tool's click (edit mode 56, and Edit of the Edit menu while an
// operation is under way), in a file of its own: the engine's tests bring a
// recording one. The object under the cursor is picked to be edited, as a
// select click picks it; several under the cursor offer their choice menu.
// A pick is announced as the Select click announces it: the Selection and
// Options menus of what was taken come with it.
#include "edit/engine_seams.h"
#include "edit/picking.h"
#include "edit/selection_engine_seams.h"
#include "edit/window_data.h"
#include "objects/editor_input.h"

void EditAtCursor(HWND window, ButtonRecord* button) {
  if (!ActiveWindowData) return;
  if (PickObjectAtCursor(window, button, kPickSelectAlso)) UpdateAfterSelectionChange(window, nullptr, 0);
}
