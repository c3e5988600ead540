/*
 * Picks the joint of a two-leg line from a to b: a right-angled corner for assist 1, otherwise the
 * point where a 45-degree leg meets a straight one.
 */
#include "geometry/assist_corner.h"

#include <cstdlib>

namespace pl3 {

namespace {

std::int32_t WithSign(std::int64_t magnitude, std::int64_t sign) {
  return static_cast<std::int32_t>(sign < 0 ? -magnitude : magnitude);
}

}  // namespace

bool AssistCorner(Point a, Point b, std::uint8_t assist, std::uint32_t bend, Point* corner) {
  if (assist == 0 || a.x == b.x || a.y == b.y) return false;
  if (assist == 1) {
    *corner = (bend & 1) ? Point{a.x, b.y} : Point{b.x, a.y};
    return true;
  }
  // The diagonal covers the shorter extent, signed along the longer axis.
  const std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
  const bool horizontal = std::llabs(dx) >= std::llabs(dy);
  const std::int32_t d = horizontal ? WithSign(std::llabs(dy), dx) : WithSign(std::llabs(dx), dy);
  // For a = (0, 0) and b = (10, -3), d is 3, so the corner is (3, -3) with bit 1 set and (7, 0)
  // without it.
  if (bend & 2)
    *corner = horizontal ? Point{a.x + d, b.y} : Point{b.x, a.y + d};
  else
    *corner = horizontal ? Point{b.x - d, a.y} : Point{a.x, b.y - d};
  return true;
}

}  // namespace pl3
