/*
 * Describes a grid in one line and edits the grids of a set block. The block operations are passed
 * on to the grid set functions; the moves add range checks and then copy the moved grid into the
 * set's current grid.
 */
#include "app/grid_set_routines.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kUnitNames[kGridUnitCount] = {"Thou", "Inch", "Millimetre", "Centimetre"};

// Grid i becomes the current grid, as the list's selection follows a moved grid.
void MakeCurrent(GridSet* set, std::uint32_t i) { std::memcpy(&set->current, GridSetEntry(set, i), sizeof(GridEntry)); }

}  // namespace

char* FormatGridDescription(const GridEntry* grid) {
  if (!grid) return nullptr;
  const GridAxis x = grid->x, y = grid->y;
  char step[96];
  // Numerators and denominators are compared as written, so 1/2 and 2/4 count as unequal axes.
  if (x.numerator == y.numerator && x.denominator == y.denominator) {
    if (x.denominator == 1)
      std::snprintf(step, sizeof step, "%u ", x.numerator);
    else
      std::snprintf(step, sizeof step, "%u / %u ", x.numerator, x.denominator);
  } else if (y.denominator == 1) {
    std::snprintf(step, sizeof step, "%u : X , %u : Y ", x.numerator, y.numerator);
  } else {
    std::snprintf(step, sizeof step, "%u/%u : X , %u/%u : Y ", x.numerator, x.denominator, y.numerator, y.denominator);
  }
  const char* unit = grid->unit < kGridUnitCount ? kUnitNames[grid->unit] : "";
  // Measures both parts plus the terminator, so the text is never cut.
  const std::size_t size = std::strlen(step) + std::strlen(unit) + 1;
  char* text = static_cast<char*>(std::malloc(size));
  if (text) std::snprintf(text, size, "%s%s", step, unit);
  return text;
}

std::size_t GetGridSize(std::uint32_t count) { return GetGridSetSizeForCount(count); }

void DeleteGrid(GridSet* set, std::uint32_t i) { RemoveGridEntry(set, i); }

void MoveGridUp(GridSet* set, std::uint32_t i) {
  if (!set || i == 0 || i >= set->count) return;
  MoveGridEntryUp(set, i);
  // The moved grid now stands at i - 1, so the copy must come after the exchange.
  MakeCurrent(set, i - 1);
}

void MoveGridDown(GridSet* set, std::uint32_t i) {
  // The count is tested first because count - 1 would wrap round for an empty set.
  if (!set || set->count == 0 || i >= set->count - 1) return;
  MoveGridEntryDown(set, i);
  MakeCurrent(set, i + 1);
}

GridSet* AppendGrid(const GridSet* set, const GridEntry* grid) {
  // With no grid to add, the caller still gets a separate block.
  if (!grid) return DuplicateGridSet(set);
  return AppendGridEntry(set, *grid);
}
