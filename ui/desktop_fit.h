// Rectangles read from the layout files, or chosen for a window shown for
// the first time, brought wholly onto the desktop.
#pragma once
#include "platform/win_types.h"

// The rectangle moved (and, where it is wider or taller than the desktop,
// cut) so that all of it lies on the virtual screen; as it is when the
// desktop's size is unknown.
RECT WhollyOnDesktop(const RECT& r);
