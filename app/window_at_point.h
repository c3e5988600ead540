// Where a drag lets go: the window under a screen point that a drop target
// accepts (the point's own window or one of its ancestors), with the point
// inside its client area. The project tree's drags onto editor views and the
// Component Bin's drags onto the active document share it.
#pragma once
#include "platform/win_types.h"

// The first window from the one under the point up through its parents that
// `accepts`; null when none does or the point lies outside its client area.
HWND AcceptingWindowAt(POINT screen, bool (*accepts)(HWND window));
