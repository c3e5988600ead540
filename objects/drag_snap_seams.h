// The grid snap of a dragged point, owned by the grids (draw/grid_snap.cpp):
// the window's cursor is snapped, the move from the old point kept in
// CursorOffset and the mouse pointer put on the point.
#pragma once

struct ButtonRecord;

void SnapDragPoint(void* window, ButtonRecord* cursor);
