// What a schematic symbol dropped on a schematic window asks of the symbol
// insertion (schematic/dropped_symbol_insert.cpp); the schematic window's
// tests link a recording fake.
#pragma once
#include "platform/win_types.h"

struct CurrentWindowData;
struct Tower;

// A dropped schematic symbol definition, loaded into the schematic: its
// insertion begun at the drop (added to the Component Bin), or, for a
// net-name graphic, the net name asked and its locator placed; 1 when
// something began.
int InsertDroppedSchematicSymbol(HWND window, CurrentWindowData& block, Tower* definition);
