// The program's stand-ins for the schematic editor's work that the built-in
// commands and the PCB command handler ask for (app/command_seams.h,
// pcb/pcb_command_seams.h) until the editor lands: each beeps
// and changes nothing.
#include "app/command_seams.h"
#include "pcb/pcb_command_seams.h"
#include "platform/user.h"

void ActivateLinkedEditor(HWND) { MessageBeep(0); }
void RenumberAndUpdateLink(HWND) { MessageBeep(0); }
