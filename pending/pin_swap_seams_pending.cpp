// The program's stand-in for the pin swap tool of a board
// (pcb/pcb_command_seams.h) until it lands: a beep, and no tool is chosen.
#include "pcb/pcb_command_seams.h"
#include "platform/user.h"

void BeginPinSwap(HWND) { MessageBeep(0); }
