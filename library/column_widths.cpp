/*
 * Turns fractions of a list's width into a calloc'ed table of numbered widths, and renumbers such
 * a table's entries in place.
 */
#include "library/column_widths.h"

#include <cmath>
#include <cstdlib>

ColumnWidthEntry* ScaleColumnWidths(int count, const float* fractions, int totalWidth) {
  if (count <= 0 || !fractions) return nullptr;
  auto* widths = static_cast<ColumnWidthEntry*>(std::calloc(static_cast<std::size_t>(count), sizeof(ColumnWidthEntry)));
  if (!widths) return nullptr;
  // Each width is rounded on its own: a total of 200 and a fraction of 0.333 give 66.6, stored as
  // 67.
  for (int i = 0; i < count; ++i)
    widths[i] = {static_cast<std::uint32_t>(i),
                 static_cast<std::int32_t>(std::lround(static_cast<double>(totalWidth) * fractions[i]))};
  return widths;
}

void NumberColumnPairs(int count, ColumnWidthEntry* table) {
  if (!table) return;
  for (int i = 0; i < count; ++i) table[i].columnWord = static_cast<std::uint32_t>(i);
}
