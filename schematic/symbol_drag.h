// Starting to drag a placed schematic symbol.
#pragma once
#include "geometry/types.h"

struct Tower;

// Makes the placed symbol (30) the insertion type when none is set, marks
// the symbol selected and builds its drag ghost at the point (a Temporary
// copy that fills the insertion array, as CopySymbolToInsertionAt does).
// Returns the ghost (the caller releases it), or null when the symbol
// cannot be copied.
Tower* BeginSymbolDrag(const Tower* symbol, pl3::Point point);
