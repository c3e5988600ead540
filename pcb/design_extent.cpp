// The extent of a whole design for Fit To Window in the editors without a
// display list (schematics and library items): every child that has a box.
// A file of its own, since the frame's tests fake it.
#include "app/frame_hub_seams.h"
#include "pcb/layer_counts.h"

int GetDesignExtent(const Tower* design, void*, int, pl3::Box* box) {
  const pl3::Box extent = UniteChildBoxes(design, [](std::uint16_t) { return true; });
  const bool empty = extent.xmin == kEmptyPlaneExtent.xmin && extent.ymin == kEmptyPlaneExtent.ymin &&
                     extent.xmax == kEmptyPlaneExtent.xmax && extent.ymax == kEmptyPlaneExtent.ymax;
  if (empty || !box) return 0;
  *box = extent;
  return 1;
}
