// What SelectObject asks of the schematic editor and the program's options,
// which are built elsewhere. Until their owners land the program links the
// stand-ins of pending/schematic_select_seams_pending.cpp; tests link fakes.
// The pad-label check of a picked pad is the design objects'
// (objects/pad_names.h).
#pragma once

struct Tower;

// The schematic's select operation of a placed schematic symbol (30): its
// drag status, then AddSymbolToSelection. 1 when it was selected.
int SelectSchematicSymbol(const Tower* symbol, int flags);
// The program's automatic pad naming option (the frame's "Auto Name &Pads"):
// non-zero when a newly placed pad takes the next free pin name.
int AutomaticPadNamingOn();
