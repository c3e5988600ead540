// The program's stand-ins for the netlist export and the BOM command that the
// PCB command handler calls (pcb/pcb_command_seams.h) until their owners land:
// each beeps and does nothing.
#include "pcb/pcb_command_seams.h"
#include "platform/user.h"

void RunExportPlugin(UINT, HWND) { MessageBeep(0); }
void RunBomScripts(HWND) { MessageBeep(0); }
