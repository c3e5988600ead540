// What the frame and the board windows ask of the schematic windows, which
// lie above app/: defined by the schematic editor (schematic/).
#pragma once
#include <vector>

#include "platform/win_types.h"
#include "store/node_pool.h"

struct Tower;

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
// The page a schematic window shows, for a backup of its schematic (every
// page): the view state stored first as Save stores it when the schematic
// has unsaved changes, and the working copies of the selection in hand added
// to `inHand` for the backup to leave out. Null when it holds no schematic.
const Tower* SchematicWindowDesignForBackup(HWND window, std::vector<NodeRef>* inHand);
