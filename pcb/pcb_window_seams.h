// What the PCB window calls in the PCB editor's other features and the
// panes: the command handler, net highlighting and the symbol drop's
// definition loading and placing, each defined in pcb/.
#pragma once
#include "app/command_seams.h"
#include "platform/win_types.h"

struct CurrentWindowData;
struct Tower;

// The PCB window's WM_COMMAND handler; 0 always.
LRESULT DoPCBCommand(HWND window, WPARAM wParam, CurrentWindowData* block);
// A PCB symbol dropped on a placed symbol: the instance (a copy the callee
// releases), the container file and the item name.
void LoadDroppedSymbolDefinition(Tower* instance, const char* containerFile, const char* itemName);
// Starts placing a loaded electrical symbol definition; 1 when placing began.
int BeginPlaceSymbolDefinition(HWND window, const Tower* design, Tower* definition);
