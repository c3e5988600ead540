// The steps the export files share (library/library_export*.cpp).
#pragma once
#include <cstdint>
#include <functional>

#include "platform/win_types.h"

struct Tower;

// What is done with a seeded item: opened in its editor, or written into a
// library. True when it was done.
using LibraryItemStep = std::function<bool(const Tower* item)>;

// The preparation of an item of an editor kind: its names kept, the default
// sizes and view state seeded, the kind's block built on it and made active,
// the step run, then the seeded record deleted, the names put back newest
// (a schematic symbol also loses its container record) and the previous
// block made active again. 1 when the step was done.
int PrepareLibraryItem(std::uint32_t kind, HWND window, const Tower* item, const LibraryItemStep& step);

// A copy of the item opened in the editor window of its type; the window, or
// null (the copy then deleted).
HWND OpenItemInEditor(const Tower* item);
