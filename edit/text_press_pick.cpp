// A press on a text a designer moves on its own (TakeTextAtPress,
// edit/mouse_road.h), in a file of its own: the engine's tests answer it
// without the picking it reaches.
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/mouse_road.h"
#include "edit/picking.h"
#include "edit/selection_engine_seams.h"
#include "edit/window_data.h"

namespace {

// The modes a picked text waits in: the selection, a board designator or
// attribute copy taken up.
bool HoldsText(std::uint8_t mode) {
  return mode == Mode_EditSelection || mode == Mode_PlaceDesignator || mode == Mode_PlaceAttributeLocator;
}

}  // namespace

bool TakeTextAtPress(HWND window, ButtonRecord* button) {
  const int offered = TextPickOffersAt(button);
  if (offered == 0) return false;
  if (ActiveWindowData && ActiveWindowData->EditMode == Mode_Edit) ClearToolMode(window);
  PickObjectAtCursor(window, button, kPickSelect);
  CurrentWindowData* w = ActiveWindowData;
  if (w && offered == 1 && HoldsText(w->EditMode)) {
    // Measured from where the pick left the cursor (on the text's point).
    w->DragFlags |= kDragCarriesPick;
    w->DragStart = w->Cursor;
  }
  return true;
}
