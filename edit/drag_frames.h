// The two drag frames of an editor view, drawn as XOR focus frames that a
// second identical call removes: the selection drag rectangle (DragStart to
// DragCurrent) and the print zone being dragged. The mouse road and the mode
// ghosts (DrawModeGhost) share them.
#pragma once
#include "geometry/types.h"
#include "platform/win_types.h"

struct CurrentWindowData;

// A world point of the window's view in client pixels.
POINT WorldToClientPixel(const CurrentWindowData& w, pl3::Point world);
void ToggleDragRectangle(HDC dc, const CurrentWindowData& w);
void TogglePrintZoneRectangle(HDC dc, const CurrentWindowData& w);
