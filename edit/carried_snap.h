// Where items carried with the cursor snap. The engine carries them on the
// fine grid of 1/20 inch, which suits boards and schematics drawn in inches.
// A footprint (a PCB symbol, a pad stack, a shape) is drawn on the grid its
// designer chose, often metric: there 1/20 inch steps would take a pad off
// that grid, so carried items keep to the current grid instead, and the
// arrow keys step by it.
#pragma once
#include <cstdint>

#include "edit/window_data.h"
#include "objects/view_seams.h"

inline bool CarriesOnCurrentGrid(const CurrentWindowData& w) {
  return w.editorKind == kEditorPcbSymbol || w.editorKind == kEditorPadStack || w.editorKind == kEditorShape;
}

// Snaps a point that carried items follow.
inline void SnapCarriedXY(std::int32_t* x, std::int32_t* y) {
  const CurrentWindowData* w = ActiveWindowData;
  if (w && CarriesOnCurrentGrid(*w))
    SnapXY(x, y, 0);
  else
    SnapXYFine(x, y);
}

// Snaps a point for the mode: as carried items when the mode carries them,
// else to the grid.
inline void SnapForMode(std::int32_t* x, std::int32_t* y) {
  if (IsItemAttachedToCursor())
    SnapCarriedXY(x, y);
  else
    SnapXY(x, y, 0);
}
