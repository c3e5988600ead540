// The box of a bare graphic payload under a transform: the payload's own box
// (measured on a copy, since the box routines resolve indexed sizes in
// place), its corners then taken through the transform. A file of its own,
// since tests that record the calls define their own.
#include <algorithm>
#include <cstring>

#include "geometry/box_margins.h"
#include "objects/graphic_boxes.h"
#include "objects/item_sides.h"

void GetEntityDataBox(const void* payload, std::uint16_t type, pl3::Box* box, const pl3::Transform* transform) {
  if (!payload || !box) return;
  alignas(8) std::uint8_t copy[kWholeGraphicLayout] = {};
  std::memcpy(copy, payload, std::min(GraphicLayoutSize(type), kWholeGraphicLayout));
  // A code without a box of its own leaves the box as it was: nothing to map.
  constexpr pl3::Box kUnmeasured = {1, 1, 0, 0};
  pl3::Box measured = kUnmeasured;
  if (!GetGraphicBox(copy, type, &measured)) return;
  if (measured.xmin == kUnmeasured.xmin && measured.ymin == kUnmeasured.ymin && measured.xmax == kUnmeasured.xmax &&
      measured.ymax == kUnmeasured.ymax)
    return;
  if (transform) pl3::TransformBox(transform, &measured);
  *box = measured;
}
