// A generated board of 10,000 entities (6,000 tracks and 2,000 vias from the
// board generator, 1,000 polygons, 900 circles and 100 placed symbols of a
// silkscreen line and one pad each) in a PCB window whose 32 copper layers
// are all in use, made once and shared by the drawing benchmarks.
#pragma once
#include <cstdint>

#include "edit/window_data.h"

struct Tower;

namespace drawbench {

constexpr std::int32_t kInch = 36576000;

struct Board {
  CurrentWindowData window{kEditorPcb};
  Tower* design = nullptr;
};

// Made on first use (the walk handlers registered); its window is made the
// active one on every call.
Board& TheBoard();

}  // namespace drawbench
