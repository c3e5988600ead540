// Snapping runs on every mouse move and the grid is drawn on every redraw:
// SnapXY over 10 million cursor points (cartesian and polar) against a plain
// double rounding of the same points to the same step, and DrawGrid of a
// 3840 x 2160 view (the finest built-in grid with thinning, and a polar grid
// centred in the view) against a plain loop plotting the same dots into a
// plane of the same size. Each pair runs in turn in one loop; the snapped
// points must agree with the plain rounding (all but a few on a rounding
// tie), and the grid's dots with the plain loop's within a pixel. Each
// prints its ratio as x_plain.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/draw/bench_view.h"
#include "draw/grids.h"
#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "geometry/view_mapping.h"

namespace {

constexpr std::size_t kPoints = 10'000'000;
constexpr std::int32_t kCentre = 400'000'000;

std::vector<pl3::Point> CursorPoints() {
  std::mt19937 random(21);
  std::uniform_int_distribution<std::int32_t> spread(-50'000'000, 50'000'000);
  std::vector<pl3::Point> points(kPoints);
  for (pl3::Point& p : points) p = {kCentre + spread(random), kCentre + spread(random)};
  return points;
}

struct Window {
  CurrentWindowData block;
  Window() {
    block.Grids = BuildDefaultGridSet();
    block.CoordinateOrigin = {kCentre, kCentre};
    ActiveWindowData = &block;
  }
  ~Window() {
    ActiveWindowData = nullptr;
    std::free(block.Grids);
  }
  GridSet& Set() { return *static_cast<GridSet*>(block.Grids); }
};

GridEntry PolarGrid() {
  GridEntry e{};
  e.unit = kGridUnitMm;
  e.kind = kGridPolar;
  e.ringSpacing = 2.0;
  e.angleStyle = kAngleEveryFraction;
  e.polarWord = 1;
  e.angleValue = 36.0;  // every 10 degrees
  return e;
}

// The plain peers: the same points rounded to the same step in doubles.
void PlainCartesian(const std::vector<pl3::Point>& points, double step, double origin, std::vector<pl3::Point>& out) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    const pl3::Point& p = points[i];
    out[i] = {static_cast<std::int32_t>(origin + std::round((p.x - origin) / step) * step),
              static_cast<std::int32_t>(origin + std::round((p.y - origin) / step) * step)};
  }
}

void PlainPolar(const std::vector<pl3::Point>& points, double ring, double angleStep, double c,
                std::vector<pl3::Point>& out) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double dx = points[i].x - c, dy = points[i].y - c;
    const double r = std::round(std::hypot(dx, dy) / ring) * ring;
    const double a = std::round(std::atan2(-dy, dx) / angleStep) * angleStep;
    out[i] = {static_cast<std::int32_t>(c + r * std::cos(a)), static_cast<std::int32_t>(c - r * std::sin(a))};
  }
}

// The points snapped, into room made by the caller.
void SnapAll(const std::vector<pl3::Point>& points, std::vector<pl3::Point>& out) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    pl3::Point p = points[i];
    SnapXY(&p.x, &p.y, 0);
    out[i] = p;
  }
}

// The points on which the two differ by more than a world unit per axis.
std::size_t Disagreements(const std::vector<pl3::Point>& a, const std::vector<pl3::Point>& b) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += std::abs(a[i].x - b[i].x) > 1 || std::abs(a[i].y - b[i].y) > 1;
  return n;
}

// Snaps against their plain peer, in turn; the outputs compared after.
template <class Plain>
void SnapAgainstPlain(benchmark::State& state, const char* name, Plain plain) {
  const std::vector<pl3::Point> points = CursorPoints();
  std::vector<pl3::Point> snapped(points.size()), rounded(points.size());
  double snapSeconds = 0, plainSeconds = 0;
  drawbench::TimeAlternately(
      state, [&] { SnapAll(points, snapped); }, [&] { plain(points, rounded); }, 1, &snapSeconds, &plainSeconds);
  const std::size_t differ = Disagreements(snapped, rounded);
  state.counters["x_plain"] = snapSeconds / plainSeconds;
  state.counters["disagreements"] = static_cast<double>(differ);
  if (differ > points.size() / 10000) state.SkipWithError("the snap and the plain rounding gave different points");
  std::printf("%s: snap / plain rounding = %.2f; %zu of %zu points differ\n", name,
              snapSeconds / plainSeconds, differ, points.size());
}

void BM_SnapXYCartesian(benchmark::State& state) {
  Window w;
  w.Set().current = *GridSetEntry(&w.Set(), 13);  // 1/20 inch
  SnapAgainstPlain(state, "cartesian", [](const std::vector<pl3::Point>& points, std::vector<pl3::Point>& out) {
    PlainCartesian(points, 1828800.0, kCentre, out);
  });
}
BENCHMARK(BM_SnapXYCartesian)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_SnapXYPolar(benchmark::State& state) {
  Window w;
  w.Set().current = PolarGrid();
  SnapAgainstPlain(state, "polar", [](const std::vector<pl3::Point>& points, std::vector<pl3::Point>& out) {
    PlainPolar(points, 2.0 * 1440000, 10.0 * M_PI / 180, kCentre, out);
  });
}
BENCHMARK(BM_SnapXYPolar)->Unit(benchmark::kMillisecond)->Iterations(4);

// What DrawGrid writes into a PCB view's plane.
constexpr std::uint32_t kGridPlaneValue = 0x800000;
constexpr std::int32_t kPlaneZoom = 36576;

// A 3840 x 2160 plane at one thou per pixel, the view centred on the origin.
struct Plane {
  static constexpr int kWidth = 3840, kHeight = 2160;
  std::vector<std::uint32_t> words = std::vector<std::uint32_t>(static_cast<std::size_t>(kWidth) * kHeight);
  pl3::ViewClip clip{0, 0, kWidth - 1, kHeight - 1, kWidth, kHeight};
  Window w;
  pl3::Box box;
  Plane() {
    w.block.View = {kCentre / kPlaneZoom - kWidth / 2, kCentre / kPlaneZoom - kHeight / 2, kPlaneZoom};
    pl3::g_raster.plane = words.data();
    pl3::g_raster.width = kWidth;
    pl3::g_raster.height = kHeight;
    pl3::g_raster.clip = &clip;
    pl3::g_raster.view = &w.block.View;
    pl3::g_raster.viewFactor = pl3::ViewFactorForZoom(kPlaneZoom);
    const std::uint32_t area[4] = {0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
    SetWorkingArea(area);
    const std::int32_t x0 = w.block.ViewOriginX * kPlaneZoom, y0 = w.block.ViewOriginY * kPlaneZoom;
    box = {x0, y0, x0 + kWidth * kPlaneZoom, y0 + kHeight * kPlaneZoom};
  }
  ~Plane() {
    pl3::g_raster.plane = nullptr;
    pl3::g_raster.clip = nullptr;
    pl3::g_raster.view = nullptr;
  }
  std::uint32_t Consume() const { return words[words.size() / 2] + words[12345]; }
};

// The grid's dots and the plain loop's: every lit pixel of one must have a
// lit pixel of the other within a pixel, and their counts must be close.
const char* CompareDots(const std::vector<std::uint32_t>& grid, const std::vector<std::uint32_t>& plain,
                        std::size_t* gridDots, std::size_t* plainDots) {
  const auto lit = [](const std::vector<std::uint32_t>& p, int x, int y) {
    return x >= 0 && y >= 0 && x < Plane::kWidth && y < Plane::kHeight &&
           (p[static_cast<std::size_t>(y) * Plane::kWidth + x] & kGridPlaneValue) != 0;
  };
  const auto near = [&](const std::vector<std::uint32_t>& p, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (lit(p, x + dx, y + dy)) return true;
    return false;
  };
  *gridDots = *plainDots = 0;
  for (int y = 0; y < Plane::kHeight; ++y)
    for (int x = 0; x < Plane::kWidth; ++x) {
      if (lit(grid, x, y)) {
        ++*gridDots;
        if (!near(plain, x, y)) return "the grid drew a dot the plain loop has not";
      }
      if (lit(plain, x, y)) {
        ++*plainDots;
        if (!near(grid, x, y)) return "the grid left out a dot of the plain loop";
      }
    }
  if (*plainDots < 100) return "the plain loop drew almost nothing";
  if (*gridDots > *plainDots + *plainDots / 100 || *plainDots > *gridDots + *gridDots / 100)
    return "the grid and the plain loop drew different numbers of dots";
  return nullptr;
}

// DrawGrid against a plain loop plotting the dots the grid should show,
// each into a plane of its own cleared first; then both, in turn, timed.
template <class Plain>
void DrawGridAgainstPlain(benchmark::State& state, const char* name, const GridEntry& grid, Plain plain) {
  Plane p;
  p.w.Set().current = grid;
  std::vector<std::uint32_t> reference(p.words.size());
  const auto draw = [&] {
    DrawGrid(p.w.block, p.box);
    benchmark::DoNotOptimize(p.Consume());
  };
  const auto drawPlain = [&] {
    plain(p, reference);
    benchmark::DoNotOptimize(reference[reference.size() / 2]);
  };
  draw();
  drawPlain();
  std::size_t gridDots = 0, plainDots = 0;
  if (const char* fault = CompareDots(p.words, reference, &gridDots, &plainDots)) {
    state.SkipWithError(fault);
    return;
  }
  double gridSeconds = 0, plainSeconds = 0;
  drawbench::TimeAlternately(state, draw, drawPlain, 5, &gridSeconds, &plainSeconds);
  state.counters["x_plain"] = gridSeconds / plainSeconds;
  state.counters["dots"] = static_cast<double>(gridDots);
  std::printf("%s grid: %zu dots (plain loop %zu); grid / plain = %.2f\n", name, gridDots, plainDots,
              gridSeconds / plainSeconds);
}

// A pixel of the plane for a world point, as the view maps it (unsigned
// world over the zoom, less the origin); false outside the plane.
bool PlainPixel(const Plane& p, double x, double y, std::size_t* index) {
  const double px = std::floor(x / kPlaneZoom) - p.w.block.ViewOriginX;
  const double py = std::floor(y / kPlaneZoom) - p.w.block.ViewOriginY;
  if (px < 0 || py < 0 || px >= Plane::kWidth || py >= Plane::kHeight) return false;
  *index = static_cast<std::size_t>(py) * Plane::kWidth + static_cast<std::size_t>(px);
  return true;
}

// The finest built-in grid, 1/320 inch, is 3.125 pixels at this zoom: its
// thinning by ten puts a dot every 1/32 inch, on multiples of it from the
// coordinate origin.
void BM_DrawGridFinest(benchmark::State& state) {
  Window defaults;
  DrawGridAgainstPlain(state, "finest", *GridSetEntry(&defaults.Set(), 17), [](const Plane& p, std::vector<std::uint32_t>& out) {
    constexpr double kSpacing = 36576000.0 / 32;
    const double left = p.box.xmin, top = p.box.ymin;
    const double firstX = kCentre + std::ceil((left - kCentre) / kSpacing) * kSpacing;
    const double firstY = kCentre + std::ceil((top - kCentre) / kSpacing) * kSpacing;
    std::size_t index = 0;
    for (double y = firstY; y < p.box.ymax; y += kSpacing)
      for (double x = firstX; x < p.box.xmax; x += kSpacing)
        if (PlainPixel(p, x, y, &index)) out[index] = kGridPlaneValue;
  });
}
BENCHMARK(BM_DrawGridFinest)->Unit(benchmark::kMicrosecond);

// Rings 2 mm apart about the centre of the view, a dot every 10 degrees on
// each, out to the view's farthest corner.
void BM_DrawGridPolar(benchmark::State& state) {
  DrawGridAgainstPlain(state, "polar", PolarGrid(), [](const Plane& p, std::vector<std::uint32_t>& out) {
    constexpr double kRing = 2.0 * 1440000;
    const double reach = std::hypot(p.box.xmax - p.box.xmin, p.box.ymax - p.box.ymin);
    std::size_t index = 0;
    for (double r = kRing; r < reach; r += kRing)
      for (int degrees = 0; degrees < 360; degrees += 10) {
        const double theta = -degrees * M_PI / 180;
        if (PlainPixel(p, kCentre + r * std::cos(theta), kCentre + r * std::sin(theta), &index))
          out[index] = kGridPlaneValue;
      }
  });
}
BENCHMARK(BM_DrawGridPolar)->Unit(benchmark::kMicrosecond);

}  // namespace
