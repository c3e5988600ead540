// What the editing engine asks of the schematic symbol library editor when
// the symbol origin tool (edit mode 85) is accepted, by a click or by the
// Accept command. Defined in library/schematic_symbol_origin.cpp.
#pragma once
#include "geometry/types.h"
#include "platform/win_types.h"

// The point, snapped to the fine grid, replaces the symbol's origin (11028);
// the view is redrawn and the change recorded. 0, with nothing changed, for
// a window that is not a schematic symbol's or a symbol without an origin.
int SetSchematicSymbolOriginAt(HWND window, pl3::Point point);
