// The program's stand-ins for the schematic's Find Symbol (app/command_seams.h)
// until Find Component lands: a schematic is taken to have packaged symbols,
// so that the command reaches the dialog, which beeps and finds nothing.
#include "app/command_seams.h"
#include "platform/user.h"

int HasPackagedSymbols(const Tower*) { return 1; }
void ShowFindSchematicComponentDialog(HWND) { MessageBeep(0); }
