// The program's stand-in for the PCB editor's picking-tool click that is not
// built yet (edit/picking_tool_seams.h): it beeps and changes nothing. The
// board's pin swap click is pcb/pin_swap_tool.cpp; the schematic's swap and
// pre-route clicks are schematic/pin_swap_click_call.cpp and
// schematic/pre_route_click_call.cpp.
#include "edit/picking_tool_seams.h"
#include "platform/user.h"

void CheckSelectedNet(HWND, ButtonRecord*) { MessageBeep(0); }
