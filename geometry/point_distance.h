// The squared distance of two points, as the board's measuring code takes
// it: the ratsnest's spanning trees, the track tools' nearer end, the trace
// length report and the output code all measure through it.
#pragma once
#include <cstdint>

// (x1 - x2)² + (y1 - y2)² of two points given as doubles.
inline double SquaredDistance(double x1, double y1, double x2, double y2) {
  const double dx = x1 - x2;
  const double dy = y1 - y2;
  return dx * dx + dy * dy;
}

// A world coordinate as the board's geometry takes it into doubles: its 32
// bits read as an unsigned value.
inline double UnsignedCoordinate(std::int32_t v) { return static_cast<double>(static_cast<std::uint32_t>(v)); }

// The squared distance of two world points, each coordinate taken as an
// unsigned 32-bit value.
inline double SquaredWorldDistance(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  return SquaredDistance(UnsignedCoordinate(x1), UnsignedCoordinate(y1), UnsignedCoordinate(x2),
                         UnsignedCoordinate(y2));
}

// A coordinate computed in doubles as the world keeps it: truncated to a
// 32-bit value read as unsigned (its bits stored in the signed word), clamped
// to the world.
inline std::int32_t TruncateToWorld(double v) {
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return static_cast<std::int32_t>(0xFFFFFFFFu);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}
