// The click of the Swap Single Pins tool in a board (edit mode 97), as the
// engine's picking-tool dispatch hands it over: the button record is the
// window's own, whose mouse point the click reads.
#include "edit/picking_tool_seams.h"
#include "pcb/pin_swap.h"

void PinSwapAtCursor(HWND window, ButtonRecord*) { PinSwapClick(window); }
