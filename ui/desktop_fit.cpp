#include "ui/desktop_fit.h"

#include <algorithm>
#include <cstdint>

#include "platform/gdi.h"

namespace {

// One axis: the span from low to high moved within [start, start + extent),
// no longer than the extent.
void Fit(LONG& low, LONG& high, int start, int extent) {
  const std::int64_t length = std::clamp<std::int64_t>(std::int64_t{high} - low, 0, extent);
  low = static_cast<LONG>(std::clamp<std::int64_t>(low, start, start + extent - length));
  high = static_cast<LONG>(low + length);
}

}  // namespace

RECT WhollyOnDesktop(const RECT& r) {
  const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (vw <= 0 || vh <= 0) return r;
  RECT out = r;
  Fit(out.left, out.right, vx, vw);
  Fit(out.top, out.bottom, vy, vh);
  return out;
}
