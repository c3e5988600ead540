// What the frame and the board windows ask of the schematic windows, which
// lie above app/: defined by the schematic editor (schematic/).
#pragma once
#include "platform/win_types.h"

// Registers the class "SCHEMATIC_CHILD"; its atom, 0 on failure.
ATOM RegisterSchematicWindowClass(HINSTANCE instance);
// Register "SPICECONSOLECLASS" (the "Spice Console" pane's window) and
// "SPICEPLOT_CHILD" (the plot windows); their atoms, 0 on failure.
ATOM RegisterSpiceConsoleClass(HINSTANCE instance);
ATOM RegisterSpicePlotClass(HINSTANCE instance);
// 1 when the window's schematic holds unsaved changes.
int SchematicWindowChanged(HWND window);
// Save (286) and Save As (334) of a schematic window; 1 when it was written.
int SaveSchematicWindow(HWND window);
int SaveSchematicWindowAs(HWND window);
