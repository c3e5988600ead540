// Column widths of lists computed from fractions of a list's width:
// ScaleColumnWidths, declared where the application's dialogs can reach it.
#pragma once
#include "app/library_seams.h"

// Sets the index of every pair of a width table to its position, as the
// widths read back from the registry come without them; a null table is left alone.
void NumberColumnPairs(int count, ColumnWidthEntry* table);
