// Where a line drawn with the angle assist bends: one rule for the ghost the
// hand sees and for the legs the click stores, so that both bend alike.
#pragma once
#include <cstdint>

#include "geometry/types.h"

namespace pl3 {

// The corner of the segment a-b under the angle assist (0 free, 1 orthogonal,
// 2 or more 45 degrees) and the bend flags (bit 0 vertical leg first, bit 1
// diagonal leg first), in world units; false when the segment runs as one
// leg (free angle, or already horizontal or vertical). A 45-degree corner may
// fall on a or b: the segment is then one diagonal.
bool AssistCorner(Point a, Point b, std::uint8_t assist, std::uint32_t bend, Point* corner);

}  // namespace pl3
