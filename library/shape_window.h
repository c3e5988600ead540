// The shape editor: the MDI child "SHAPE_CHILD" (document kind 2) in which
// one shape of a library is drawn, its new-shape command and its own
// commands; the drawing commands reach it through the frame's command table.
#pragma once
#include "platform/user.h"

struct CurrentWindowData;

extern ATOM ShapeWindowClass;

// Registers "SHAPE_CHILD" (byte-aligned client, 4 bytes of window extra,
// the 16 x 16 icon 163, no cursor, brush or menu) and keeps the atom.
ATOM RegisterShapeWindowClass(HINSTANCE instance);
// The frame's new-shape command: "Create New Shape", then a window titled
// "New Shape"; null when cancelled.
HWND NewShapeWindow(HINSTANCE instance);
LRESULT CALLBACK ShapeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The window's WM_COMMAND handler; 0.
LRESULT ShapeCommand(HWND window, WPARAM wParam, CurrentWindowData* block);
// The block active and the drawing globals on its view, the extents box reset.
void MakeShapeWindowCurrent(CurrentWindowData* block);
