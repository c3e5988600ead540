// The Shift key's ghost of Edit Selection (UpdateRubberBandGhost).
#include "edit/edit_modes.h"
#include "edit/mouse_road.h"
#include "edit/window_data.h"
#include "objects/editor_input.h"

void UpdateRubberBandGhost(HWND window) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || w->Window != window || w->ShiftGhostShown || !w->SelectionList) return;
  if (w->EditMode != Mode_EditSelection && w->EditMode != Mode_AddNewPad) return;
  // Shift holds the selection where it is (the mouse road leaves it alone)
  // for Shift clicks that add to it: its ghost is drawn again without the
  // angle assist, once however often the key repeats; the Shift release
  // gives the assist back.
  GhostSelectionAndMode(window, w->PendingRecord);
  w->ShiftGhostShown = 1;
  GhostSelectionAndMode(window, w->PendingRecord);
}
