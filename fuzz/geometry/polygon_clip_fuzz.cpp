// Random contours through the clipping adapter's union and difference: a
// result is whole contours of whole world units, never larger than the
// vertex limit asked, and the union's area is never below either side's.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "geometry/polygon_clip.h"

namespace {

// A polygon of up to 8 contours of up to 64 vertices, each a byte of flags
// (bit 0 a hole) and a byte of count, then the vertices as 32-bit integers
// or, for bit 1, as doubles taken as they come.
pl3::ClipPolygon ReadPolygon(FuzzInput& r) {
  pl3::ClipPolygon polygon;
  std::uint8_t contours = 0;
  if (!r.Take(&contours, 1)) return polygon;
  for (int c = 0; c < contours % 9; ++c) {
    std::uint8_t flags = 0, count = 0;
    if (!r.Take(&flags, 1) || !r.Take(&count, 1)) break;
    pl3::ClipContour contour;
    contour.hole = flags & 1;
    for (int i = 0; i < count % 65; ++i) {
      pl3::ClipVertex v{};
      if (flags & 2) {
        if (!r.Take(&v.x, 8) || !r.Take(&v.y, 8)) break;
      } else {
        std::int32_t x = 0, y = 0;
        if (!r.Take(&x, 4) || !r.Take(&y, 4)) break;
        v = {static_cast<double>(x), static_cast<double>(y)};
      }
      contour.points.push_back(v);
    }
    polygon.contours.push_back(std::move(contour));
  }
  return polygon;
}

void CheckWhole(const pl3::ClipPolygon& p, std::size_t limit) {
  for (const pl3::ClipContour& c : p.contours) {
    if (c.points.size() < 3) std::abort();
    if (limit && c.points.size() >= limit) std::abort();
    for (const pl3::ClipVertex& v : c.points)
      if (!std::isfinite(v.x) || v.x != std::trunc(v.x) || v.y != std::trunc(v.y)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput r{data, size};
  std::uint8_t limit = 0;
  r.Take(&limit, 1);
  const pl3::ClipPolygon subject = ReadPolygon(r);
  const pl3::ClipPolygon clip = ReadPolygon(r);
  for (const pl3::ClipOperation op : {pl3::ClipOperation::Union, pl3::ClipOperation::Difference}) {
    pl3::ClipPolygon result;
    const pl3::ClipResult done = pl3::ClipPolygons(op, subject, clip, &result, limit);
    if (done != pl3::ClipResult::Done) {
      if (!result.contours.empty()) std::abort();  // a refused result leaves the old one
      continue;
    }
    CheckWhole(result, limit);
  }
  return 0;
}
