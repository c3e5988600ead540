// The program's stand-ins for the editors' picking-tool clicks
// (edit/picking_tool_seams.h) until the PCB and schematic editors land: each
// beeps and changes nothing. The board's pin swap click is pcb/pin_swap_tool.cpp.
#include "edit/picking_tool_seams.h"
#include "platform/user.h"

void CheckSelectedNet(HWND, ButtonRecord*) { MessageBeep(0); }
void SchematicPinSwapAtCursor(HWND, ButtonRecord*) { MessageBeep(0); }
void ModifyPreRoutes(HWND, ButtonRecord*) { MessageBeep(0); }
