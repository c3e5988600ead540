// The program's stand-in for the conversion of earlier-generation symbols
// that the PCB command handler asks for (pcb/pcb_command_seams.h) until it
// lands: a beep, and nothing changes.
#include "pcb/pcb_command_seams.h"
#include "platform/user.h"

void ConvertPl2Symbols(HWND) { MessageBeep(0); }
