// Open + first paint of generated boards with pads in placed symbols, at
// 10,000 and 100,000 items (80% tracks, 10% vias, 10% pads in rows of
// eight, each row a placed symbol; two planes; four copper layers), each
// saved as a project item and opened in a PCB window as the open command
// does it (the item loaded, the window made with its display list, the first
// paint). Every placed pad names its definition and its pad stack by node
// reference, so the display list build resolves two references per pad.
// Counters (process CPU time): open_ms, the open per iteration; growth, the
// best 100k open over the best 10k one (printed on the 100k row). The display list must hold
// one line item per track and per pad.
#include <benchmark/benchmark.h>

#include <ctime>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "bench/pcb/bench_frame.h"
#include "draw/display_list.h"
#include "edit/window_data.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"

namespace {

constexpr char kItem[] = "\\Board?pcb";

// Process CPU time in seconds.
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

struct SavedBoard {
  std::string container;
  std::uint64_t tracks = 0;  // the track items its display list holds
};

Tower* ItemParent() {
  static Tower* parent = [] {
    benchframe::MakeFrame("PlacedPadsBenchFrame");
    return benchframe::NewItemParent();
  }();
  return parent;
}

// The board of `items` items saved once into a project of its own.
const SavedBoard& BoardOf(std::uint64_t items) {
  static std::map<std::uint64_t, SavedBoard> boards;
  auto found = boards.find(items);
  if (found != boards.end()) return found->second;
  ItemParent();
  SavedBoard& b = boards[items];
  const std::string name = "Pads" + std::to_string(items);
  b.container = (benchframe::ScratchFolder("pl3_placed_pads_bench") / (name + ".p3p")).string();
  std::filesystem::remove(b.container);
  HWND window = benchframe::NewBoardWindow(name.c_str());
  BoardRequest request = RealisticBoardRequest(items, 1);
  request.nets = 0;  // the open is timed as it was first measured: pads on no net
  std::string error;
  if (!GenerateBoardItems(*PCBWindowData(window), request, &error)) std::abort();
  benchframe::SaveAndCloseBoardWindow(window, b.container, "Board");
  b.tracks = benchframe::GeneratedTrackItems(request);
  return b;
}

std::map<std::int64_t, double> gOpenSeconds;  // the best open of each size

void OpenBoardWithPads(benchmark::State& state) {
  const SavedBoard& b = BoardOf(static_cast<std::uint64_t>(state.range(0)));
  double total = 0, best = 1e300;
  for (auto _ : state) {
    const double start = CpuSeconds();
    bool loaded = false;
    HWND view = benchframe::OpenBoardAndPaint(b.container, kItem, ItemParent(), &loaded);
    if (!view) {
      state.SkipWithError(loaded ? "no window for the board" : "the board does not load");
      break;
    }
    const double seconds = CpuSeconds() - start;
    total += seconds;
    best = std::min(best, seconds);
    const std::uint64_t lines = benchframe::TrackItems(static_cast<DisplayList*>(PCBWindowData(view)->Display));
    SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(view), 0);
    if (lines != b.tracks) {
      state.SkipWithError("the display list does not hold every track and pad");
      break;
    }
  }
  double& kept = gOpenSeconds.try_emplace(state.range(0), best).first->second;
  kept = std::min(kept, best);
  state.counters["open_ms"] = 1000 * total / static_cast<double>(state.iterations());
  if (state.range(0) == 100'000 && gOpenSeconds.count(10'000))
    state.counters["growth"] = kept / gOpenSeconds[10'000];
}
BENCHMARK(OpenBoardWithPads)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
