// The vector arithmetic of the measuring routines: plane vectors in doubles
// and the truncation every measured distance leaves through. Shared by the
// rule checker's geometry files only.
#pragma once
#include <cstdint>

#include "drc/clearance_geometry.h"

namespace drcvec {

struct Vec {
  double x, y;
};

inline Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec Add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec Scale(Vec a, double f) { return {a.x * f, a.y * f}; }
inline double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
inline double Length2(Vec v) { return Dot(v, v); }

// A distance as the unsigned world units it leaves in: truncated toward
// zero, 0 for anything not above 0, and below NoGap however large.
inline std::uint32_t Truncated(double d) {
  if (!(d > 0)) return 0;
  if (d >= 4294967295.0) return NoGap - 1;
  return static_cast<std::uint32_t>(d);
}

}  // namespace drcvec
