// The library editor windows as Save All (4004) and the backups reach them:
// every changed schematic symbol, shape, pad stack, PCB symbol and package
// window is saved with the boards and schematics, and backed up with them.
// Defined by the library editors (library/).
#pragma once
#include <vector>

#include "platform/win_types.h"
#include "store/node_pool.h"

struct Tower;

// Registers the schematic symbol editor's class "LIBRARY_CHILD" at start-up;
// the class atom, 0 on failure.
ATOM RegisterSchematicSymbolWindowClass(HINSTANCE instance);

// Saves an MDI child of one of the library classes ("LIBRARY_CHILD",
// "SHAPE_CHILD", "PAD_STACK_CHILD", "SYMBOL_CHILD", "PACKAGE_CHILD") when its item has unsaved
// changes. 1 when it was saved, unchanged, or no library window; 0 when its
// save failed or was cancelled.
int SaveLibraryWindowIfChanged(HWND window);

// The same for one kind, each defined by its window's file: 1 unchanged or
// saved, 0 failed or cancelled.
int SaveChangedSchematicSymbolWindow(HWND window);
int SaveChangedShapeWindow(HWND window);
int SaveChangedPadStackWindow(HWND window);
int SaveChangedPCBSymbolWindow(HWND window);
int SaveChangedPackageWindow(HWND window);

// The item of an MDI child of one of the library classes, for a backup: its
// view state stored first as Save stores it when it has unsaved changes, and
// the working copies of the selection in hand added to `inHand` for the
// backup to leave out. Null when the window holds no item.
const Tower* LibraryWindowDesignForBackup(HWND window, std::vector<NodeRef>* inHand);

// The shape and pad-stack editors' window classes, registered at start-up.
ATOM RegisterShapeWindowClass(HINSTANCE instance);
ATOM RegisterPadStackWindowClass(HINSTANCE instance);

// The PCB symbol editor's class "SYMBOL_CHILD", registered at start-up; its
// atom, 0 on failure.
ATOM RegisterSymbolWindowClass(HINSTANCE instance);

// The package editor's class "PACKAGE_CHILD", registered at start-up; its
// atom, 0 on failure.
ATOM RegisterPackageClass(HINSTANCE instance);
