// The frame's way to a schematic symbol window (app/frame_hub_seams.h): New
// Schematic Symbol and an opened symbol item. A file of its own: the frame's
// tests fake it.
#include "app/frame_hub_seams.h"
#include "library/schematic_symbol_window.h"

HWND CreateSchematicSymbolWindow(HINSTANCE instance) { return NewSchematicSymbolWindow(instance); }
