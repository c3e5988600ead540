// GhostCurrentMode (edit/engine_seams.h), in a file of its own: tests of the
// mouse road record the toggle instead of drawing it.
#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "objects/editor_input.h"

void GhostCurrentMode(HWND window) {
  const CurrentWindowData* w = ActiveWindowData;
  GhostSelectionAndMode(window, w ? w->PendingRecord : nullptr);
}
