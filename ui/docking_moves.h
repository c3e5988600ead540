// The drag of a pane, tab or floating window as the windows drive it, and
// the drop itself, which the tests also call with a target of their own.
#pragma once
#include "ui/docking_panes.h"

// Starts a drag of `pane` (with `member`, a member of the tab group `pane`
// dragged by its tab) at once, the capture on `tracker`; the pointer is
// where the drag grabbed the pane's window. Nothing while a pane is slid
// out or another drag runs.
void Docking_BeginDrag(DockingPane* pane, DockingPane* member, HWND tracker);
// Follows the pointer: finds the pane under it and the dock target it is on,
// and draws the dragged image or the preview with the compass.
void Docking_DragMove();
// Escape: the screen comes back and nothing changes.
void Docking_CancelDrag();
// The button went up: the screen comes back and the pane is dropped.
void Docking_EndDrag();
// Drops `pane` (or `member` taken out of the tab group `pane`) on the dock
// target `code` (-1 none) of the pane `under` (codes 4-8) or the whole tree
// (codes 0-3), `size` the docked extent; without a target it floats at
// `dragged` (screen).
void Docking_Drop(DockingPane* pane, DockingPane* member, int code, DockingPane* under, int size, const RECT* dragged);
