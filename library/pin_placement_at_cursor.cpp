// The Insert Pin dialog's placement (edit/insert_pin_seams.h), a file of its
// own so that the dialog's tests can answer it.
#include "edit/insert_pin_seams.h"
#include "library/pin_dialogs.h"

int PlacePinAtCursor(HWND window, const pl3::Point* cursor, const Tower* pin) {
  return BeginPinPlacement(window, cursor, pin);
}
