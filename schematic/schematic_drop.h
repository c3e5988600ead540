// A library item dropped on a schematic window (WM_USER+3): packages and
// schematic symbols are loaded into the schematic, other types beep.
#pragma once
#include "platform/win_types.h"

struct CurrentWindowData;
struct SchematicDrop;

void DropOnSchematic(HWND window, CurrentWindowData* block, const SchematicDrop* drop);
