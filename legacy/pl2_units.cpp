// The floating-point unit conversions of the symbols and components.
#include <cmath>

#include "edit/window_data.h"
#include "legacy/pl2_symbols.h"

namespace {

// World units per file unit, in the order the earlier generation multiplied.
double ToWorld(double v) { return v * (1.0 / 480.0) * 1000.0 * 36576.0; }

std::int32_t Truncated(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<std::int32_t>(v);
}

}  // namespace

std::int32_t Pl2Length(std::int32_t v) { return Truncated(ToWorld(v)); }

std::int32_t Pl2HalfSize(std::uint32_t code) {
  return Truncated((2.0 * code + 1.0) * (1.0 / 960.0) * 1000.0 * 36576.0);
}

pl3::Point Pl2ComponentPosition(std::uint32_t x, std::uint32_t y) {
  const pl3::Point origin = ActiveWindowData ? ActiveWindowData->CoordinateOrigin : pl3::Point{};
  const std::int64_t wx = std::int64_t{origin.x} + std::trunc(ToWorld(x));
  const std::int64_t wy = std::int64_t{origin.y} - std::trunc(ToWorld(y));
  return {static_cast<std::int32_t>(wx), static_cast<std::int32_t>(wy)};
}
