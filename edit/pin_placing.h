// The new pin of the schematic symbol editor on the cursor (edit mode 51).
#pragma once
#include "geometry/types.h"
#include "platform/win_types.h"

// Draws the new pin's origin square in XOR (a second call erases it).
void GhostNewPin(HDC dc);
// The mouse moved: the pin's origin square follows the cursor, fine-snapped.
void MoveNewPin(HDC dc, pl3::Point cursor);
// The click: the square goes, the window returns to idle and the pin goes to
// PinPlacement.accept (edit/insert_pin_seams.h) with its origin where it stood.
void CommitNewPin(HWND window);
