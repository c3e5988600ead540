// 1,000 moves of a 300 x 400 pane dragged over a 1920 x 1080 host: the drag's
// own drawing (the strips the image uncovers put back from the saved host
// picture, the fill blended over the image, the outer arrows composed in the
// off-screen square) against a plain reference that puts the whole saved
// picture back and blends the fill with a per-pixel loop at each move. Both
// leave the same pixels on the screen, which is checked before timing. The
// counter "x_plain" is how many times faster the drag's drawing is.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "draw/image_cache.h"
#include "platform/gdi.h"
#include "platform/surface.h"
#include "ui/docking_drag_paint.h"
#include "ui/docking_targets.h"

namespace {

constexpr int kHostWidth = 1920;
constexpr int kHostHeight = 1080;
constexpr RECT kPane{100, 100, 400, 500};  // 300 x 400
constexpr int kMoves = 1000;

struct Screen {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HBITMAP previous = nullptr;
  std::uint32_t* pixels = nullptr;
  Screen() {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(nullptr, kHostWidth, kHostHeight);
    previous = SelectObject(dc, bitmap);
    const pl3::PixelSurface* surface = pl3::GetBitmapSurface(bitmap);
    if (!surface || surface->stride != kHostWidth) std::abort();  // the loops below walk whole rows
    pixels = surface->pixels;
    for (int y = 0; y < kHostHeight; ++y)
      for (int x = 0; x < kHostWidth; ++x)
        pixels[y * kHostWidth + x] = static_cast<std::uint32_t>((x * 7) ^ (y * 13)) & 0xFFFFFFu;
  }
  ~Screen() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

POINT MoveAt(int i) { return POINT{100 + (i * 3) % 1500, 100 + (i * 2) % 600}; }

// The plain reference: the whole saved picture back, the pane's picture at
// the new place and the fill blended pixel by pixel.
struct Plain {
  std::vector<std::uint32_t> saved;
  std::vector<std::uint32_t> image;
  explicit Plain(const Screen& s) : saved(s.pixels, s.pixels + kHostWidth * kHostHeight) {
    for (int y = kPane.top; y < kPane.bottom; ++y)
      for (int x = kPane.left; x < kPane.right; ++x) image.push_back(saved[y * kHostWidth + x]);
  }
  void Move(Screen& s, POINT at) const {
    std::copy(saved.begin(), saved.end(), s.pixels);
    const int w = kPane.right - kPane.left, h = kPane.bottom - kPane.top;
    const std::uint32_t fill[3] = {227, 84, 0};  // blue, green, red
    for (int y = 0; y < h && at.y + y < kHostHeight; ++y)
      for (int x = 0; x < w && at.x + x < kHostWidth; ++x) {
        const std::uint32_t d = image[y * w + x];
        std::uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
          const std::uint32_t dc = (d >> (8 * c)) & 0xFF;
          out |= ((fill[c] * kDockPreviewAlpha + dc * (255 - kDockPreviewAlpha) + 127) / 255) << (8 * c);
        }
        s.pixels[(at.y + y) * kHostWidth + at.x + x] = out;
      }
  }
};

ImageCache* Arrows() {
  ImageCache* cache = NewImageCache();
  const int sizes[kDockImageCount][2] = {{43, 30}, {30, 43}, {43, 30}, {30, 43}, {33, 33}, {43, 43}};
  for (const auto& size : sizes) {
    ImageCacheEntry e{};
    e.width = static_cast<std::uint32_t>(size[0]);
    e.height = static_cast<std::uint32_t>(size[1]);
    e.bitDepth = 32;
    e.alpha.assign(e.width * e.height, 255);
    e.normal.assign(e.width * e.height * 3, 90);
    e.disabled = e.highlighted = e.normal;
    cache->entries.push_back(e);
  }
  PrepareImageCache(cache);
  return cache;
}

template <typename F>
double Seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DockDragMoves(benchmark::State& state) {
  Screen screen;
  const Plain plain(screen);
  const DockTargetLayout noArrows = PlaceDockTargets(RECT{0, 0, kHostWidth, kHostHeight}, nullptr, false);
  DockDragScreen drag{};
  if (!BeginDockDragScreen(&drag, screen.dc, POINT{0, 0}, SIZE{kHostWidth, kHostHeight}, kPane)) {
    state.SkipWithError("no pictures");
    return;
  }
  // Both sides leave the same screen after the same moves.
  std::vector<std::uint32_t> ours;
  for (int i = 0; i < 50; ++i) ShowDockDragImage(&drag, nullptr, MoveAt(i), noArrows, kNoDockTarget);
  ours.assign(screen.pixels, screen.pixels + kHostWidth * kHostHeight);
  plain.Move(screen, MoveAt(49));
  if (!std::equal(ours.begin(), ours.end(), screen.pixels)) {
    state.SkipWithError("the strip repaint and the plain reference disagree");
    EndDockDragScreen(&drag);
    return;
  }
  std::copy(ours.begin(), ours.end(), screen.pixels);
  int i = 0;
  for (auto _ : state) {
    ShowDockDragImage(&drag, nullptr, MoveAt(i++ % kMoves), noArrows, kNoDockTarget);
    benchmark::DoNotOptimize(screen.pixels[0]);
  }
  const double fast = Seconds([&] {
    for (int m = 0; m < kMoves; ++m) ShowDockDragImage(&drag, nullptr, MoveAt(m), noArrows, kNoDockTarget);
  });
  const double slow = Seconds([&] {
    for (int m = 0; m < kMoves; ++m) plain.Move(screen, MoveAt(m));
  });
  benchmark::DoNotOptimize(screen.pixels[kHostWidth * kHostHeight - 1]);
  EndDockDragScreen(&drag);
  state.counters["x_plain"] = slow / fast;
  state.counters["moves_ms"] = fast * 1000.0;
}
BENCHMARK(BM_DockDragMoves)->Unit(benchmark::kMicrosecond);

// The same moves over a pane with a target: the preview and the 90 x 90
// compass redrawn at each move, with the four outer arrows.
void BM_DockPreviewMoves(benchmark::State& state) {
  Screen screen;
  ImageCache* arrows = Arrows();
  DockDragScreen drag{};
  if (!BeginDockDragScreen(&drag, screen.dc, POINT{0, 0}, SIZE{kHostWidth, kHostHeight}, kPane)) {
    state.SkipWithError("no pictures");
    DestroyImageCache(arrows);
    return;
  }
  const RECT area{0, 0, kHostWidth, kHostHeight};
  const RECT panes[2] = {{0, 0, 960, 1080}, {960, 0, 1920, 1080}};
  int i = 0;
  for (auto _ : state) {
    const RECT& pane = panes[(i / 100) % 2];
    const DockTargetLayout layout = PlaceDockTargets(area, &pane, false);
    const int code = 4 + (i / 50) % 5;
    int size = 0;
    ShowDockPreview(&drag, arrows, DockPreviewRect(code, area, pane, &size), layout, code);
    ++i;
    benchmark::DoNotOptimize(screen.pixels[0]);
  }
  EndDockDragScreen(&drag);
  DestroyImageCache(arrows);
}
BENCHMARK(BM_DockPreviewMoves)->Unit(benchmark::kMicrosecond);

}  // namespace
