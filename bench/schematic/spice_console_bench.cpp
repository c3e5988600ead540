// SPICE plots: Spice_Redraw of a 100,000-point trace (with its grid, axes
// and labels) against a plain Polyline of the same points, already mapped,
// into the same 800 x 600 framebuffer. Before timing, both must leave trace
// pixels. Counter redraw_vs_polyline: the time of one Spice_Redraw over that
// of one plain drawing, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/gdi.h"
#include "schematic/spice_binding.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kPoints = 100000;
constexpr COLORREF kTrace = RGB(0, 0, 255);

SpiceViewport MakeView() {
  SpiceViewport view;
  view.scaleName = "time";
  view.traces.push_back({"v(out)", {}});
  for (int i = 0; i < kPoints; ++i) {
    const double t = i * 1e-7;
    view.scale.push_back(t);
    view.traces[0].values.push_back(std::sin(t * 2e4) + 0.1 * std::sin(t * 7e5));
  }
  const RECT client{0, 0, kWidth, kHeight};
  Spice_Resize(&client, &view);
  Spice_ResetView(&view);
  return view;
}

// The same points as the plot maps them.
std::vector<POINT> Mapped(const SpiceViewport& view) {
  int left, top, right, bottom;
  pl3::SpicePlotArea(view, &left, &top, &right, &bottom);
  std::vector<POINT> points(view.scale.size());
  for (size_t i = 0; i < points.size(); ++i)
    points[i] = {static_cast<LONG>(std::lround(left + (view.scale[i] - view.left) / (view.right - view.left) * (right - left))),
                 static_cast<LONG>(std::lround(bottom - (view.traces[0].values[i] - view.bottom) /
                                                            (view.top - view.bottom) * (bottom - top)))};
  return points;
}

void DrawPlain(HDC dc, HPEN pen, const std::vector<POINT>& points) {
  const RECT client{0, 0, kWidth, kHeight};
  FillRect(dc, &client, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HPEN old = SelectObject(dc, pen);
  Polyline(dc, points.data(), static_cast<int>(points.size()));
  SelectObject(dc, old);
}

int TracePixels(HDC dc) {
  int count = 0;
  for (int y = 0; y < kHeight; y += 3)
    for (int x = 0; x < kWidth; x += 3) count += GetPixel(dc, x, y) == kTrace;
  return count;
}

template <typename Draw>
double SecondsPerCall(Draw draw, int calls) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) draw();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
}

void BM_SpiceRedrawVersusPolyline(benchmark::State& state) {
  SpiceViewport view = MakeView();
  const std::vector<POINT> points = Mapped(view);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
  HBITMAP oldBitmap = SelectObject(dc, bitmap);
  HPEN pen = CreatePen(PS_SOLID, 1, kTrace);
  Spice_Redraw(dc, &view);
  const int redrawn = TracePixels(dc);
  DrawPlain(dc, pen, points);
  const int plain = TracePixels(dc);
  if (redrawn == 0 || plain == 0) state.SkipWithError("a drawing left no trace");
  double redraw = 0, polyline = 0;
  for (auto _ : state) {
    redraw += SecondsPerCall([&] { Spice_Redraw(dc, &view); }, 1);
    polyline += SecondsPerCall([&] { DrawPlain(dc, pen, points); }, 1);
    benchmark::DoNotOptimize(GetPixel(dc, kWidth / 2, kHeight / 2));
  }
  const double ratio = polyline > 0 ? redraw / polyline : 0;
  state.counters["redraw_vs_polyline"] = ratio;
  std::printf("Spice_Redraw / plain Polyline: %.2f (goal: within 3)\n", ratio);
  DeleteObject(pen);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}
BENCHMARK(BM_SpiceRedrawVersusPolyline)->Unit(benchmark::kMillisecond);

}  // namespace
