// The program's stand-ins for the pin tool's calls into the schematic symbol
// library editor (edit/insert_pin_seams.h) until it lands: no pin is known to
// be unplaced, and the dialog is cancelled.
#include "edit/insert_pin_seams.h"

int HasUnplacedPins(const Tower*) { return 0; }
int RunInsertPinDialog(HWND, const Tower*) { return 0; }
