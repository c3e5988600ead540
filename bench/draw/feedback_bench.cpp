// The cost of showing drawn feedback on a 10,000-item board (the shared
// generated board) in a 1920 x 1080 view, presented through the SDL backend
// on its "dummy" driver, so that every present converts pixels into an SDL
// window surface as on a real display.
//
// A full repaint: RedrawView from the display list, then the paint copying
// the plane to the window and the present. A ghost drag step: a wide
// two-legged track's ghost erased by XOR, moved three pixels, drawn again by
// XOR, and presented. Both end in the same message pump. Counter
// x_cheaper_than_repaint on the drag step: how many drag steps one full
// repaint costs, measured in the same run (the goal is at least 20).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/draw/bench_board.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "draw/ghosts.h"
#include "draw/view_redraw.h"
#include "edit/window_data.h"
#include "geometry/plane_bitmaps.h"
#include "geometry/raster_state.h"
#include "geometry/view_mapping.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/type_codes.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace {

constexpr int kViewWidth = 1920, kViewHeight = 1080;
constexpr std::int32_t kZoom = 100000;

// The window backend is chosen at the first window call: SDL, showing nothing.
[[maybe_unused]] const bool g_backend = [] {
  setenv("PL3_BACKEND", "sdl", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  return true;
}();

LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT && ActiveWindowData && PaintViewFromSurface(window, *ActiveWindowData)) return 0;
  return DefWindowProcA(window, message, wParam, lParam);
}

struct View {
  HWND window = nullptr;
  std::vector<std::uint32_t> colours = std::vector<std::uint32_t>(65536);
  std::unique_ptr<EntityRecord> ghost = NewEntityRecord();

  View() {
    if (!pl3::StartWindowBackend()) return;
    drawbench::Board& board = drawbench::TheBoard();
    pl3::SetScreenSize(kViewWidth, kViewHeight);
    WNDCLASSA wc{};
    wc.lpfnWndProc = &ViewProc;
    wc.lpszClassName = "FeedbackBenchView";
    RegisterClassA(&wc);
    window = CreateWindowExA(0, "FeedbackBenchView", "Board", WS_POPUP | WS_VISIBLE, 0, 0, kViewWidth, kViewHeight,
                             nullptr, nullptr, nullptr, nullptr);
    for (std::uint32_t i = 0; i < colours.size(); ++i) colours[i] = i * 0x010101u;
    CurrentWindowData& w = board.window;
    w.Window = window;
    w.ColourTable = colours.data();
    w.Zoom = kZoom;
    w.ViewOriginX = 10 * drawbench::kInch / kZoom - 100;
    w.ViewOriginY = 10 * drawbench::kInch / kZoom - 100;
    w.Surface.width = kViewWidth;
    w.Surface.height = kViewHeight;
    HDC dc = GetDC(window);
    pl3::CreatePlaneDIBSection(dc, &w.Surface, 0, 32, 0);
    ReleaseDC(window, dc);
    w.Display = RebuildDisplayList(board.design, static_cast<DisplayList*>(w.Display));
    UpdateViewGlobals();
    pl3::AttachRasterToBitmap(&w.Surface, &w.SurfaceClip);
    RedrawView(window);
    pl3::PumpMessages();

    // The ghost: a track 20 pixels wide over the middle of the view.
    ghost->header.recordType = Type_Track;
    ghost->header.transform = pl3::kIdentityTransform;
    auto& t = ghost->as<pl3::TrackLayout>();
    t.head.layer = 1;
    t.head.transform = pl3::kIdentityTransform;
    t.width = 20 * kZoom;
    t.x1 = (w.ViewOriginX + 600) * kZoom;
    t.y1 = (w.ViewOriginY + 400) * kZoom;
    t.x2 = (w.ViewOriginX + 1300) * kZoom;
    t.y2 = (w.ViewOriginY + 700) * kZoom;
  }
};

View& TheView() {
  static std::unique_ptr<View> view = std::make_unique<View>();
  drawbench::TheBoard();
  return *view;
}

double g_repaintSeconds = 0;

template <typename Step>
double TimeSteps(benchmark::State& state, Step step) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    step();
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
         static_cast<double>(state.iterations());
}

void FullRepaint(benchmark::State& state) {
  View& view = TheView();
  if (!view.window) {
    state.SkipWithError("the SDL backend did not start on its dummy driver");
    return;
  }
  g_repaintSeconds = TimeSteps(state, [&] {
    RedrawView(view.window);
    if (pl3::PumpMessages() < 1) state.SkipWithError("no paint followed the redraw");
  });
}
BENCHMARK(FullRepaint)->Unit(benchmark::kMillisecond);

void GhostDragStep(benchmark::State& state) {
  View& view = TheView();
  if (!view.window) {
    state.SkipWithError("the SDL backend did not start on its dummy driver");
    return;
  }
  auto& track = view.ghost->as<pl3::TrackLayout>();
  HDC dc = GetDC(view.window);
  GhostEntity(dc, view.ghost.get(), 0);
  ReleaseDC(view.window, dc);
  pl3::PumpMessages();
  std::int32_t dx = 3 * kZoom;
  const double seconds = TimeSteps(state, [&] {
    HDC stepDC = GetDC(view.window);
    GhostEntity(stepDC, view.ghost.get(), 0);
    track.x1 += dx;
    track.x2 += dx;
    GhostEntity(stepDC, view.ghost.get(), 0);
    ReleaseDC(view.window, stepDC);
    pl3::PumpMessages();
    dx = -dx;
  });
  dc = GetDC(view.window);
  GhostEntity(dc, view.ghost.get(), 0);
  ReleaseDC(view.window, dc);
  pl3::PumpMessages();
  if (g_repaintSeconds > 0) state.counters["x_cheaper_than_repaint"] = g_repaintSeconds / seconds;
}
BENCHMARK(GhostDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
