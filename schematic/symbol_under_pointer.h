// The placed symbol a key acts on at a point of the shown page: the one
// whose drawing the nearest-item search (the search Query and a click use)
// reaches there. F7, F8, Shift+F7 and F4 all take their symbol here, so that
// each acts on the symbol under the pointer and on no neighbour.
#pragma once
#include <cstdint>

#include "geometry/types.h"

struct Tower;

// What the search at a point found.
struct SymbolUnderPointerResult {
  Tower* symbol = nullptr;  // the placed symbol (30), released by the caller; null when none
  bool plainBeep = false;   // an attribute of a placed symbol without its symbol record was hit
};

// The placed symbol at the mouse's world point `at` on the active window's
// page: the symbol whose item (body, pin, attribute text) is the nearest item
// there; when the nearest item is no part of a symbol (a wire, a net name),
// the symbol with a pin end at the cursor's snapped point `snapped` or all
// but under the mouse, else none.
SymbolUnderPointerResult FindSymbolUnderPointer(pl3::Point at, pl3::Point snapped);

// The placed symbol of the page with a pin end within `reach` (both axes) of
// the point, the nearest such end deciding; null when none. The caller
// releases it.
Tower* SymbolWithPinEndNear(const Tower* page, pl3::Point at, std::int32_t reach);

// Among the page's placed symbols of the definition that holds the drawn
// item `drawn`, the one whose placed copy of the item's box lies nearest the
// point, within `reach`: its symbol record (32), or null. The caller
// releases it.
Tower* SymbolRecordOfDrawnItem(const Tower* page, const Tower* drawn, pl3::Point at, std::int32_t reach);
