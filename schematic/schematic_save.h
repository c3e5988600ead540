// Saving and closing a schematic window. Save (286) ends the operation,
// writes the current page's view and the schematic into its item's data
// stream and clears the modified note; Save As (334) names a container and
// an item first; a changed schematic asks before it closes. SaveSchematicWindow,
// SaveSchematicWindowAs and SchematicWindowChanged are declared in
// app/schematic_window_seams.h.
#pragma once
#include "app/schematic_window_seams.h"

struct CurrentWindowData;

// The view of the shown page (its group 242) and the window's grids and size
// lists (the schematic's group 242), so that the schematic opens as it was left.
void StoreSchematicView(CurrentWindowData& block);
// WM_CLOSE: 1 when the window may close (unchanged, saved, or No), 0 to keep it.
int ConfirmSchematicWindowClose(HWND window);
