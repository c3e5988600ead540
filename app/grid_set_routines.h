// The grid texts and grid set operations that the grid dialogs share: a
// grid's one-line description, and the removal, reordering and appending of
// grids in a window's set block (objects/grid_sets.h), which always stays
// one block of GetGridSetSize bytes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "objects/grid_sets.h"

// A new heap text (std::free) describing a cartesian grid's step and unit:
// "1 Thou" when both axes step 1/1 thou, "1 / 10 Millimetre" when both step
// 1/10 mm, "2 : X , 5 : Y Inch" for unequal axes whose Y divisor is 1 (the X
// divisor is then not shown), else "1/10 : X , 1/2 : Y Millimetre". An
// unknown unit index gives no unit name. Null for a null grid or when memory
// runs out.
char* FormatGridDescription(const GridEntry* grid);

// The byte size of a set block holding `count` grids.
std::size_t GetGridSize(std::uint32_t count);

// Removes grid i, moving the later grids down; an index past the end changes
// nothing.
void DeleteGrid(GridSet* set, std::uint32_t i);
// Exchange grid i with the grid before (after) it; the grid now standing at
// the neighbour's place becomes the current grid. The first grid does not
// move up, nor the last down.
void MoveGridUp(GridSet* set, std::uint32_t i);
void MoveGridDown(GridSet* set, std::uint32_t i);
// A new block one grid longer with the grid at the end; the caller frees the
// old block. A null set counts as an empty one; null when memory runs out.
GridSet* AppendGrid(const GridSet* set, const GridEntry* grid);
