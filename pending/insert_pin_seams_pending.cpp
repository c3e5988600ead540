// The program's stand-in for placing a pin from the Insert Pin dialog until
// the schematic symbol library editor lands: a beep, and nothing is placed
// (the dialog stays open).
#include "edit/insert_pin_seams.h"
#include "platform/user.h"

int PlacePinAtCursor(HWND, const pl3::Point*, const Tower*) {
  MessageBeep(0);
  return 0;
}
