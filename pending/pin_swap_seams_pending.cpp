// The program's stand-in for the pin-swap dialog (schematic/pin_swap_seams.h)
// until it lands: a beep, and nothing is swapped.
#include "schematic/pin_swap_seams.h"

#include "platform/user.h"

int ShowSwapPinsDialog(HWND, const Tower*) {
  MessageBeep(0);
  return 0;
}
