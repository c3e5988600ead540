// The program's stand-ins for the work on earlier-generation symbols that the
// built-in commands and the PCB command handler ask for (app/command_seams.h,
// pcb/pcb_command_seams.h) until the import lands: a beep, and nothing moves
// or changes.
#include "app/command_seams.h"
#include "pcb/pcb_command_seams.h"
#include "platform/user.h"

void FindSymbolFlags(HWND) { MessageBeep(0); }
void ConvertPl2Symbols(HWND) { MessageBeep(0); }
