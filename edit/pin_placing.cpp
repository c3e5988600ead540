// The new pin of the schematic symbol editor on the cursor (edit mode 51):
// its origin square follows the mouse, and the click puts the pin down where
// the square stands and hands it to the library editor.
#include "edit/pin_placing.h"

#include "edit/edit_modes.h"
#include "edit/insert_pin_seams.h"
#include "edit/window_data.h"
#include "platform/user.h"
#include "store/tower.h"

PinPlacementHandlers PinPlacement;

void GhostNewPin(HDC dc) {
  const CurrentWindowData* w = ActiveWindowData;
  if (w && w->EditMode == Mode_NewPin && w->TemporaryEntity && PinPlacement.ghost)
    PinPlacement.ghost(dc, w->TemporaryEntity);
}

void MoveNewPin(HDC dc, pl3::Point cursor) {
  const CurrentWindowData* w = ActiveWindowData;
  if (w && w->EditMode == Mode_NewPin && w->TemporaryEntity && PinPlacement.move)
    PinPlacement.move(dc, w->TemporaryEntity, cursor);
}

void CommitNewPin(HWND window) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || w->EditMode != Mode_NewPin) return;
  if (HDC dc = GetDC(window)) {
    GhostNewPin(dc);
    ReleaseDC(window, dc);
  }
  Tower* pin = w->TemporaryEntity;
  w->TemporaryEntity = nullptr;
  w->EditMode = Mode_Idle;
  w->SubMode = 0;
  if (pin && PinPlacement.accept) PinPlacement.accept(window, pin);
  ReleaseTower(&pin);
}
