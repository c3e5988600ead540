/*
 * Turns horizontal and vertical pixel runs into one of several results, and translates a plane of
 * 32-bit words into colours. A run enters through HorizontalRun or VerticalRun, is clipped to the
 * current view clip, then goes through a table indexed by spanTarget to a writer that changes the
 * plane, looks for the nearest hit, traces an outline, tests a pick or plots into a band. These
 * steps share the single g_raster, so target, raster op, fill value, clip and buffers must be set
 * before runs are sent. The colourise functions read the plane and write the colour buffer, while
 * the scroll functions move pixels in the colour buffer alone. In both buffers a larger y lies at
 * a lower address.
 */
#include "geometry/raster_state.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "geometry/clipping.h"
#include "geometry/seams.h"
#include "geometry/view_mapping.h"
#include "platform/reset_hooks.h"

#include "store/node_pool.h"

namespace pl3 {

RasterState g_raster;

namespace {

// Dropped plane runs, counted apart by direction; RefreshFailureCount reads them back by error
// number.
struct RefreshFailures {
  std::uint32_t horizontal = 0;
  std::uint32_t vertical = 0;
};
RefreshFailures g_failures;

// The store's own reset reclaims any Tower the hit search still holds.
void ResetRasterGlobals() {
  g_raster = RasterState{};
  g_failures = RefreshFailures{};
}
// The initialiser is what matters here: it registers the reset during static initialisation, and
// the bool itself is never read.
[[maybe_unused]] const bool g_registered = RegisterGlobalReset(&ResetRasterGlobals);

// A reversed or out-of-surface run at a plane writer. Ending the program here
// would lose the user's unsaved work for a drawing glitch, so the run is
// dropped and the first of each kind is logged.
void RefreshFailure(int number) {
#ifdef PL3_RASTER_FATAL
  RaiseTowerError(static_cast<std::uint16_t>(number));
#else
  // 15 counts as horizontal and any other number as vertical, so a new error number would need its
  // own counter here. The count goes up on each drop, but only the step from 0 to 1 prints.
  std::uint32_t& count = number == 15 ? g_failures.horizontal : g_failures.vertical;
  if (count++ == 0) {
    std::fprintf(stderr, "pl3: %s (error %d): run dropped\n", TowerErrorTextOf(static_cast<std::uint16_t>(number)),
                 number);
  }
#endif
}

// ---- Plane writers: one loop per raster op over a whole run. ----

using RowOp = void (*)(std::uint32_t* w, std::uint32_t n, std::uint32_t v);
using ColumnOp = void (*)(std::uint32_t* w, std::uint32_t n, std::uint32_t stride, std::uint32_t v);

void RowOr(std::uint32_t* w, std::uint32_t n, std::uint32_t v) { for (std::uint32_t i = 0; i < n; ++i) w[i] |= v; }
void RowXor(std::uint32_t* w, std::uint32_t n, std::uint32_t v) { for (std::uint32_t i = 0; i < n; ++i) w[i] ^= v; }
// Clears the bits that are set in v and keeps the rest: 1110 with v = 0110 leaves 1000.
void RowClear(std::uint32_t* w, std::uint32_t n, std::uint32_t v) { for (std::uint32_t i = 0; i < n; ++i) w[i] &= ~v; }
void RowSet(std::uint32_t* w, std::uint32_t n, std::uint32_t v) { std::fill_n(w, n, v); }
// Keeps the larger word, so the result where shapes overlap does not depend on the order in which
// they are drawn.
void RowMax(std::uint32_t* w, std::uint32_t n, std::uint32_t v) {
  for (std::uint32_t i = 0; i < n; ++i) w[i] = std::max(w[i], v);
}
// Indexed directly by rasterOp, so the order must follow the kRaster values, and kColumnOps must
// keep the same order.
constexpr RowOp kRowOps[kRasterOpCount] = {RowOr, RowXor, RowClear, RowSet, RowMax};

// Columns walk down through memory: one plane row per pixel.
void ColOr(std::uint32_t* w, std::uint32_t n, std::uint32_t s, std::uint32_t v) {
  for (std::uint32_t i = 0; i < n; ++i, w -= s) *w |= v;
}
void ColXor(std::uint32_t* w, std::uint32_t n, std::uint32_t s, std::uint32_t v) {
  for (std::uint32_t i = 0; i < n; ++i, w -= s) *w ^= v;
}
void ColClear(std::uint32_t* w, std::uint32_t n, std::uint32_t s, std::uint32_t v) {
  for (std::uint32_t i = 0; i < n; ++i, w -= s) *w &= ~v;
}
void ColSet(std::uint32_t* w, std::uint32_t n, std::uint32_t s, std::uint32_t v) {
  for (std::uint32_t i = 0; i < n; ++i, w -= s) *w = v;
}
void ColMax(std::uint32_t* w, std::uint32_t n, std::uint32_t s, std::uint32_t v) {
  for (std::uint32_t i = 0; i < n; ++i, w -= s) *w = std::max(*w, v);
}
constexpr ColumnOp kColumnOps[kRasterOpCount] = {ColOr, ColXor, ColClear, ColSet, ColMax};

// The casts fold the lower bound into the upper one: -1 becomes 4294967295, which fails against
// the width or height. A null plane counts as having no pixels, so callers need no separate test
// before writing.
bool InSurface(std::int32_t x, std::int32_t y) {
  return g_raster.plane != nullptr && static_cast<std::uint32_t>(x) < g_raster.width &&
         static_cast<std::uint32_t>(y) < g_raster.height;
}

void PlaneHorizontal(std::int32_t x0, std::int32_t x1, std::int32_t y) {
  // With x0 <= x1 on one row, testing the two ends covers the whole run. The op is checked here as
  // well, because it indexes the table below.
  if (x1 < x0 || !InSurface(x0, y) || !InSurface(x1, y) || g_raster.rasterOp >= kRasterOpCount) {
    RefreshFailure(15);
    return;
  }
  std::uint32_t* const row = g_raster.plane + PlaneWordIndex(x0, y);
  // Shapes are filled row after row downward: the next row lies one plane
  // row lower in memory. Fetching it now hides most of the wait for it.
  if (static_cast<std::uint32_t>(y) + 1 < g_raster.height) __builtin_prefetch(row - g_raster.width, 1);
  // Both ends are included: 4 to 9 is 6 words.
  kRowOps[g_raster.rasterOp](row, static_cast<std::uint32_t>(x1 - x0) + 1, g_raster.fillValue);
}

void PlaneVertical(std::int32_t x, std::int32_t y0, std::int32_t y1) {
  if (y1 < y0 || !InSurface(x, y0) || !InSurface(x, y1) || g_raster.rasterOp >= kRasterOpCount) {
    RefreshFailure(16);
    return;
  }
  // Starts at y0, the highest address of the run; the column loops then step back by one surface
  // width per pixel.
  kColumnOps[g_raster.rasterOp](g_raster.plane + PlaneWordIndex(x, y0), static_cast<std::uint32_t>(y1 - y0) + 1,
                                g_raster.width, g_raster.fillValue);
}

// ---- Nearest hit ----

void ConsiderHit(std::int32_t px, std::int32_t py) {
  // Widened first, since the difference of two 32-bit coordinates may not fit in 32 bits.
  const std::int64_t dx = static_cast<std::int64_t>(px) - g_raster.hitX;
  const std::int64_t dy = static_cast<std::int64_t>(py) - g_raster.hitY;
  // Either difference of 2^16 or more already puts d at or above 2^32.
  if (dx <= -65536 || dx >= 65536 || dy <= -65536 || dy >= 65536) return;
  const std::uint64_t d = static_cast<std::uint64_t>(dx * dx + dy * dy);
  // The 2^32 test is still needed after the range check: dx = dy = 65535 gives 8589672450, which
  // would be cut short when stored in 32 bits. A hit exactly at the maximum distance is accepted,
  // but one that only equals the best so far is not, so the first of equal hits stays.
  if (d >= (1ull << 32) || d > g_raster.maxDistanceSquared || d >= g_raster.bestDistanceSquared) return;
  g_raster.bestDistanceSquared = static_cast<std::uint32_t>(d);
  g_raster.hitFound = 1;
  // The earlier best is released before its field is overwritten, as the reference would be lost
  // otherwise.
  ReleaseTowerRef(g_raster.bestEntity);
  g_raster.bestEntity = CopyTowerRef(g_raster.currentEntity);
  g_raster.pickPending = 0;
}

std::int32_t ClampUnsigned(std::int32_t v, std::int32_t lo, std::int32_t hi) {
  if (static_cast<std::uint32_t>(v) < static_cast<std::uint32_t>(lo)) v = lo;
  if (static_cast<std::uint32_t>(v) > static_cast<std::uint32_t>(hi)) v = hi;
  return v;
}

void HitHorizontal(std::int32_t x0, std::int32_t x1, std::int32_t y) {
  // The nearest point of a run is the hit position moved onto it: hitX = 50 against a run from 10
  // to 30 gives 30, and with the row 3 away the squared distance is 400 + 9 = 409.
  ConsiderHit(ClampUnsigned(g_raster.hitX, x0, x1), y);
}
void HitVertical(std::int32_t x, std::int32_t y0, std::int32_t y1) {
  ConsiderHit(x, ClampUnsigned(g_raster.hitY, y0, y1));
}

// ---- Outline trace ----

bool HasTracePoint() { return g_raster.traceLastX != 0 || g_raster.traceLastY != 0; }

void TraceHorizontal(std::int32_t x0, std::int32_t x1, std::int32_t y) {
  // Only the first of successive runs on one row counts; later ones on that row are ignored.
  if (y == g_raster.traceLastY) return;
  // The run passed on lies on the previous row and joins the stored point to this run's start.
  // With (10, 5) stored, a run from 12 to 20 on row 6 passes 12, 10 and row 5, then stores (20,
  // 6). Nothing is passed while both stored coordinates are zero.
  if (HasTracePoint()) TraceHorizontalRun(g_raster.traceContext, x0, g_raster.traceLastX, g_raster.traceLastY);
  g_raster.traceLastX = x1;
  g_raster.traceLastY = y;
}
void TraceVertical(std::int32_t x, std::int32_t y0, std::int32_t y1) {
  if (x == g_raster.traceLastX) return;
  // The same for columns: the piece passed on lies in the previous column, from the stored y to
  // this run's y1, and y0 becomes the new stored end.
  if (HasTracePoint()) TraceVerticalRun(g_raster.traceContext, g_raster.traceLastX, g_raster.traceLastY, y1);
  g_raster.traceLastX = x;
  g_raster.traceLastY = y0;
}

// ---- None, area pick and band plane ----

void NoneHorizontal(std::int32_t x0, std::int32_t x1, std::int32_t y) { DebugTrace("%d %d %d %d", x0, x1, y, 0); }
void NoneVertical(std::int32_t x, std::int32_t y0, std::int32_t y1) { DebugTrace("%d %d %d %d", y0, y1, x, 1); }

void PickHorizontal(std::int32_t x0, std::int32_t x1, std::int32_t y) {
  // Runs are tested only while pickPending is exactly 1; ConsiderHit sets it to 0 when it accepts
  // a hit.
  if (g_raster.pickPending == 1) PickHorizontalRun(x0, x1, y);
}
void PickVertical(std::int32_t x, std::int32_t y0, std::int32_t y1) {
  if (g_raster.pickPending == 1) PickVerticalRun(x, y0, y1);
}

void BandHorizontal(std::int32_t x0, std::int32_t x1, std::int32_t y) { WriteBandRun(x0, x1, y, 0); }
void BandVertical(std::int32_t x, std::int32_t y0, std::int32_t y1) { WriteBandRun(y0, y1, x, 1); }

using RunWriter = void (*)(std::int32_t, std::int32_t, std::int32_t);
// Indexed by spanTarget; both tables must list the targets in the same order, or one shape's
// horizontal and vertical runs would go to different places.
constexpr RunWriter kHorizontalWriters[kSpanTargetCount] = {PlaneHorizontal, HitHorizontal, TraceHorizontal,
                                                            NoneHorizontal,  PickHorizontal, BandHorizontal};
constexpr RunWriter kVerticalWriters[kSpanTargetCount] = {PlaneVertical, HitVertical, TraceVertical,
                                                          NoneVertical,  PickVertical, BandVertical};

std::uint32_t* ColourRow(std::int32_t viewRow) {
  // Row 0 is the last in memory: with a height of 100, view row 0 is memory row 99.
  return g_raster.colourBuffer + static_cast<std::size_t>(g_raster.height - 1 - static_cast<std::uint32_t>(viewRow)) *
                                     g_raster.width;
}

// Colours an inclusive rectangle after cutting it to the surface. colourOf must depend on the word
// alone, because it is called once for a whole run of equal words.
template <typename ColourOf>
void ColouriseRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, ColourOf colourOf) {
  if (!g_raster.plane || !g_raster.colourBuffer) return;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  // Compared as 64-bit signed values so that a negative x1 stays negative. A zero width gives -1,
  // and the test below then returns before the count is worked out.
  x1 = std::min<std::int64_t>(x1, static_cast<std::int64_t>(g_raster.width) - 1);
  y1 = std::min<std::int64_t>(y1, static_cast<std::int64_t>(g_raster.height) - 1);
  if (x1 < x0) return;
  const auto n = static_cast<std::uint32_t>(x1 - x0) + 1;
  for (std::int32_t y = y0; y <= y1; ++y) {
    const std::uint32_t at = PlaneWordIndex(static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y));
    const std::uint32_t* const words = g_raster.plane + at;
    // Plane and colour buffer share one layout, so the same index serves both.
    std::uint32_t* const colours = g_raster.colourBuffer + at;
    // A view is mostly runs of one word (the background, a plane's copper):
    // each run takes its colour once and is filled in one pass.
    for (std::uint32_t i = 0; i < n;) {
      const std::uint32_t w = words[i];
      std::uint32_t end = i + 1;
      while (end < n && words[end] == w) ++end;
      std::fill(colours + i, colours + end, colourOf(w));
      i = end;
    }
  }
}

std::uint32_t LayerColour(std::uint32_t w) {
  // Bit 23 chooses the table. 0x830000 has it set and takes entry 3 of colourTable2 from bits 16
  // to 19; without it the low 16 bits index colourTable1. A missing table gives colour 0.
  if (w & 0x800000u) return g_raster.colourTable2 ? g_raster.colourTable2[(w >> 16) & 0xF] : 0;
  return g_raster.colourTable1 ? g_raster.colourTable1[w & 0xFFFF] : 0;
}
std::uint32_t NamedColour(std::uint32_t w) {
  // Entries are 16 words apart, so a low byte of 2 reads word 32; the higher bits of the plane
  // word are ignored.
  return g_raster.colourTable3 ? g_raster.colourTable3[16 * (w & 0xFF)] : 0;
}

// Clamps a scroll's extent to the surface; false when nothing moves. The
// distance is measured against the clamped extent along the scroll, so that
// an extent beyond the surface cannot make a negative count of words.
bool ScrollExtent(std::int32_t& w, std::int32_t& h, std::int32_t n, bool sideways) {
  if (!g_raster.colourBuffer) return false;
  w = std::min<std::int64_t>(w, g_raster.width);
  h = std::min<std::int64_t>(h, g_raster.height);
  // A distance equal to the extent or more moves nothing, so w - n and h - n stay positive in the
  // scroll functions.
  return w > 0 && h > 0 && n > 0 && n < (sideways ? w : h);
}

}  // namespace

const ViewClip& CurrentViewClip() {
  // With no clip set, callers get a range whose maximum is below its minimum, one that holds no
  // pixels, and need not test for null.
  static const ViewClip kNoClip = {0, 0, -1, -1, 0, 0};
  return g_raster.clip ? *g_raster.clip : kNoClip;
}

void EmitHorizontalRun(std::int32_t x0, std::int32_t x1, std::int32_t y) {
  // No clipping happens here, so callers must pass runs already cut to the view. An unknown target
  // drops the run.
  if (g_raster.spanTarget < kSpanTargetCount) kHorizontalWriters[g_raster.spanTarget](x0, x1, y);
}

void EmitVerticalRun(std::int32_t x, std::int32_t y0, std::int32_t y1) {
  if (g_raster.spanTarget < kSpanTargetCount) kVerticalWriters[g_raster.spanTarget](x, y0, y1);
}

void HorizontalRun(std::int32_t x0, std::int32_t x1, std::int32_t y) {
  if (ClipHorizontalRun(CurrentViewClip(), x0, x1, y)) EmitHorizontalRun(x0, x1, y);
}

void VerticalRun(std::int32_t x, std::int32_t y0, std::int32_t y1) {
  if (ClipVerticalRun(CurrentViewClip(), x, y0, y1)) EmitVerticalRun(x, y0, y1);
}

void ClearPlane() {
  if (g_raster.plane) {
    std::fill_n(g_raster.plane, static_cast<std::size_t>(g_raster.width) * g_raster.height, g_raster.fillValue);
  }
}

void ClearPlaneToBackground() {
  const std::uint32_t saved = g_raster.fillValue;
  // ClearPlane writes fillValue, so the background is lent to it for the call and the caller's
  // value put back after. A null background clears to 0.
  g_raster.fillValue = g_raster.background ? *g_raster.background : 0;
  ClearPlane();
  g_raster.fillValue = saved;
}

void SetPlaneRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  // Corners may come in any order; a reversed clip would hand the plane
  // writer reversed runs.
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  ViewClip rect = {x0, y0, x1, y1, static_cast<std::int32_t>(g_raster.width),
                   static_cast<std::int32_t>(g_raster.height)};
  ViewClip* const savedClip = g_raster.clip;
  const std::uint8_t savedOp = g_raster.rasterOp;
  // The clip points at a local, so it must be restored before returning. The fill below covers the
  // whole surface and relies on this clip to limit it to the rectangle; spanTarget and fillValue
  // stay as the caller set them.
  g_raster.clip = &rect;
  g_raster.rasterOp = kRasterSet;
  FillClippedRect(0, 0, static_cast<std::int32_t>(g_raster.width) - 1, static_cast<std::int32_t>(g_raster.height) - 1);
  g_raster.clip = savedClip;
  g_raster.rasterOp = savedOp;
}

int PlotWorldPoint(std::int32_t x, std::int32_t y) {
  WorldToViewCurrent(x, y);
  if (!InSurface(x, y)) return 1;
  // Stores the fill value directly, whatever rasterOp says. The result is 0 when the point was
  // written and 1 when it fell outside the surface.
  g_raster.plane[PlaneWordIndex(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))] = g_raster.fillValue;
  return 0;
}

void PlotPixel(std::int32_t x, std::int32_t y) {
  // Columns outside the surface are dropped too: a stray x must not reach
  // the neighbouring row or beyond the buffer.
  if (!InSurface(x, y)) return;
  std::uint32_t& w = g_raster.plane[PlaneWordIndex(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))];
  switch (g_raster.rasterOp) {
    case kRasterOr: w |= g_raster.fillValue; break;
    case kRasterXor: w ^= g_raster.fillValue; break;
    case kRasterClearBits: w &= ~g_raster.fillValue; break;
    default: w = g_raster.fillValue; break;
  }
}

int WriteBandRun(std::int32_t a, std::int32_t b, std::int32_t c, int vertical) {
  // The band's first row, the clip's ymin, lands on plane row 0: with ymin = 200, y = 205 is
  // plotted on row 5. For a vertical run a and b are the y values and c is the column, so the
  // shift applies to a and b instead.
  const std::int32_t t = g_raster.clip ? g_raster.clip->ymin : 0;
  if (vertical == 0) {
    for (std::int32_t x = a; x <= b; ++x) PlotPixel(x, c - t);
  } else {
    for (std::int32_t y = a - t; y <= b - t; ++y) PlotPixel(c, y);
  }
  return 0;
}

void ColourisePlane() {
  if (!g_raster.plane || !g_raster.colourBuffer) return;
  const std::size_t n = static_cast<std::size_t>(g_raster.width) * g_raster.height;
  for (std::size_t i = 0; i < n; ++i) g_raster.colourBuffer[i] = LayerColour(g_raster.plane[i]);
}

void ColourisePlaneRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  ColouriseRect(x0, y0, x1, y1, LayerColour);
}

void ColourisePlaneByByte() {
  ColouriseRect(0, 0, static_cast<std::int32_t>(g_raster.width) - 1, static_cast<std::int32_t>(g_raster.height) - 1,
                NamedColour);
}

void ColourisePlaneRectByByte(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  ColouriseRect(x0, y0, x1, y1, NamedColour);
}

void ScrollPlaneLeft(std::int32_t w, std::int32_t h, std::int32_t n) {
  if (!ScrollExtent(w, h, n, true)) return;
  for (std::int32_t y = 0; y < h; ++y) {
    std::uint32_t* row = ColourRow(y);
    // Source and target overlap within the row, which is why this is memmove. The last n columns
    // of the extent keep their old pixels and are left for the caller to redraw.
    std::memmove(row, row + n, static_cast<std::size_t>(w - n) * sizeof(std::uint32_t));
  }
}

void ScrollPlaneRight(std::int32_t w, std::int32_t h, std::int32_t n) {
  if (!ScrollExtent(w, h, n, true)) return;
  for (std::int32_t y = 0; y < h; ++y) {
    std::uint32_t* row = ColourRow(y);
    std::memmove(row + n, row, static_cast<std::size_t>(w - n) * sizeof(std::uint32_t));
  }
}

void ScrollPlaneUp(std::int32_t w, std::int32_t h, std::int32_t n) {
  if (!ScrollExtent(w, h, n, false)) return;
  // Rows are taken in rising order so that each is read before it is overwritten. With h = 5 and n
  // = 2, rows 0 to 2 take rows 2 to 4, and rows 3 and 4 keep their old pixels. As n is above 0,
  // the two rows are distinct and memcpy is enough.
  for (std::int32_t y = 0; y < h - n; ++y) {
    std::memcpy(ColourRow(y), ColourRow(y + n), static_cast<std::size_t>(w) * sizeof(std::uint32_t));
  }
}

void ScrollPlaneDown(std::int32_t w, std::int32_t h, std::int32_t n) {
  if (!ScrollExtent(w, h, n, false)) return;
  // The opposite order to ScrollPlaneUp: a rising loop would copy rows that had already been
  // replaced. Rows 0 to n - 1 keep their old pixels.
  for (std::int32_t y = h - 1; y >= n; --y) {
    std::memcpy(ColourRow(y), ColourRow(y - n), static_cast<std::size_t>(w) * sizeof(std::uint32_t));
  }
}

// The arguments are never read and nothing is printed, so runs sent to the None target simply
// vanish.
void DebugTrace(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  va_end(args);
}

double DistanceSquared(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2) {
  // Converted before subtracting, since unsigned 3 - 5 would wrap; as doubles it gives -2, which
  // squares to 4.
  const double dx = static_cast<double>(x1) - static_cast<double>(x2);
  const double dy = static_cast<double>(y1) - static_cast<double>(y2);
  return dx * dx + dy * dy;
}

int CompareUnsigned(const void* a, const void* b) {
  // An ordering, not the wrapped difference: that would misorder words more
  // than 2^31 apart.
  const std::uint32_t x = *static_cast<const std::uint32_t*>(a);
  const std::uint32_t y = *static_cast<const std::uint32_t*>(b);
  // For 0 and 3000000000 this gives -1, whereas the wrapped difference would be 1294967296 and put
  // them the wrong way round.
  return (x > y) - (x < y);
}

std::uint32_t RefreshFailureCount(int errorNumber) {
  // Numbers other than 15 and 16 report 0. The counts start again from 0 after a global reset.
  return errorNumber == 15 ? g_failures.horizontal : errorNumber == 16 ? g_failures.vertical : 0;
}

}  // namespace pl3
