// "Cycle Type" of an IO port locator (kinds 9 and 15), shared by the
// schematic editor and the schematic symbol editor.
#pragma once
#include "platform/win_types.h"

struct Tower;

// Steps the port type (which ends are pointed) 0 -> 1 -> 2 -> 0 of the given
// selected locator's working copy, or with a null locator of the attribute
// locator the window is placing; the ghost is erased before and drawn after.
// Anything that is not an IO port locator is left alone.
void CycleIOPortType(HWND window, const Tower* locator);
