// The program's stand-ins for the plane tools and the design rule check that
// the PCB command handler calls (pcb/pcb_command_seams.h) until their owners
// land: each beeps and changes nothing.
#include "pcb/pcb_command_seams.h"
#include "platform/responder.h"
#include "platform/user.h"

void PerformFullDRC(HWND) { MessageBeep(0); }
