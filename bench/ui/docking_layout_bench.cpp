// The docking layout pass over a tree of 40 tool panes around the document
// area, once per frame resize (every window placed), and the commit of the
// same tree (sizes stored, no window moved); each prints its time per pass
// in microseconds (its counter).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/user.h"
#include "ui/docking_panes.h"

namespace {

constexpr int kPanes = 40;
using Clock = std::chrono::steady_clock;

double Microseconds(Clock::time_point from) {
  return std::chrono::duration<double, std::micro>(Clock::now() - from).count();
}

// A balanced tree of splitters over the panes, alternating sides by depth.
DockingPane* Balanced(HWND host, std::vector<DockingPane*>& panes, std::size_t from, std::size_t to, int depth) {
  if (to - from == 1) return panes[from];
  const std::size_t middle = (from + to) / 2;
  DockingPane* first = Balanced(host, panes, from, middle, depth + 1);
  DockingPane* second = Balanced(host, panes, middle, to, depth + 1);
  const std::uint32_t side = depth % 2 ? kSideTop : kSideLeft;
  return Docking_CreateSplitter(host, side, 40, first, second, 1);
}

struct Frame {
  HWND host = nullptr;
  Frame() {
    setenv("PL3_BACKEND", "headless", 1);
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.lpszClassName = "DockingBenchHost";
    RegisterClassA(&wc);
    host = CreateWindowExA(0, "DockingBenchHost", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1920, 1080,
                           nullptr, nullptr, nullptr, nullptr);
    HWND documents = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, host, nullptr, nullptr,
                                     nullptr);
    Docking_RegisterClasses();
    Docking_CreateChannelBars(host);
    DockingPane* document = Docking_CreateDocumentArea(host, documents);
    std::vector<DockingPane*> left, right;
    for (int i = 0; i < kPanes; ++i) {
      const std::string caption = "Pane " + std::to_string(i);
      (i % 2 ? right : left).push_back(Docking_CreateGenericPane(host, static_cast<std::uint32_t>(100 + i),
                                                                 caption.c_str(), nullptr));
    }
    DockingPane* west = Balanced(host, left, 0, left.size(), 1);
    DockingPane* east = Balanced(host, right, 0, right.size(), 1);
    DockingPane* middle = Docking_CreateSplitter(host, kSideLeft, 400, west, document, 1);
    Docking_SetRoot(Docking_CreateSplitter(host, kSideRight, 400, middle, east, 1));
    const RECT area{0, 0, 1920, 1040};
    Docking_InitLayout(&area);
    Docking_SetDockArea(&area);
  }
};

Frame& TheFrame() {
  static Frame frame;
  return frame;
}

// Resizes between two frame sizes, as a user dragging the frame's edge.
void BM_LayoutPerResize(benchmark::State& state) {
  TheFrame();
  const RECT sizes[2] = {{0, 0, 1920, 1040}, {0, 0, 1600, 900}};
  int k = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    Docking_SetDockArea(&sizes[k]);
    k ^= 1;
    benchmark::DoNotOptimize(Docking_Root()->rect);
  }
  const double us = Microseconds(start) / static_cast<double>(state.iterations());
  state.counters["us_per_resize"] = us;
}
BENCHMARK(BM_LayoutPerResize)->Unit(benchmark::kMicrosecond);

// The same pass committing the sizes, without moving a window.
void BM_LayoutCommit(benchmark::State& state) {
  TheFrame();
  const RECT area{0, 0, 1920, 1040};
  const auto start = Clock::now();
  for (auto _ : state) {
    Docking_Layout(Docking_Root(), &area, kLayoutCommit);
    benchmark::DoNotOptimize(Docking_Root()->size);
  }
  const double us = Microseconds(start) / static_cast<double>(state.iterations());
  state.counters["us_per_pass"] = us;
}
BENCHMARK(BM_LayoutCommit)->Unit(benchmark::kMicrosecond);

}  // namespace
