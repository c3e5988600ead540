#pragma once
// The output commands of the frame (RunOutputCommand, app/frame_operation_seams.h)
// and the editors that each opens. Each command's owner defines its entry.
#include "platform/win_types.h"

// 2571 View In 3D ("tools.viewpcb3d"): builds the scene of the child's board
// and opens a 3D view of it; 1 when a view opened.
int OpenView3DCommand(HWND child);
// 2619 / 2599 / 2617 / 2621: the active 3D view's mode (Symbols, IDF, Mixed,
// No Components); 1 when the child is a 3D view.
int SetView3DModeCommand(UINT id, HWND child);
// 2690 Generate CNC Isolation: ends the child's operation, rebuilds its
// display list and opens the contour view of it; 1 when a view opened.
int OpenContourViewCommand(HWND child);
// 2658 Vectorised Bitmap...: turns a bitmap into rectangles of the child's
// PCB symbol; 1 when something was imported.
int InsertVectorisedBitmapCommand(HWND child);
// The reason an output this system has no writer for gives in the status bar
// when its menu item is chosen (236 Gerber..., 446 NC Drill..., 336 Print...,
// 338 Page Setup..., 2372 DXF R14..., 2601 IDF..., 2641 BMP...); null for
// any other id.
const char* OutputRefusalText(UINT id);
