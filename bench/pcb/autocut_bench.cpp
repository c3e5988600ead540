// Autocut of generated four-layer boards: planes over the whole of the top
// and bottom layers, top-layer pads (60 by 30 thou, in rows of eight at 100
// thou) and routing vias scattered over a square that grows with them.
// - 1,500 pads and 1,500 vias: PerformAutocut with the dialog's first
//   lengths (10 thou, 5 thou) against the same clipper work done directly:
//   every union and difference the run asks of the clipper, recorded with
//   its inputs in a first run, made again through the adapter with no design
//   store, display list or copper index. Both sides give the same results
//   (checked once before timing: each call's result and its largest
//   contour). Counter vs_clipper: Autocut's time over the direct calls';
//   autocut_ms and clipper_ms per run; cutouts and linked_cuts: what a run
//   stores.
// - 5,000 pads and 5,000 vias: autocut_ms per run (the goal is under 1,000).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "edit/window_data.h"
#include "objects/type_codes.h"
#include "pcb/autocut.h"
#include "pcb/board_generator.h"
#include "store/tower.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// One clipper call of a run, with what it gave.
struct RecordedClip {
  pl3::ClipOperation op;
  pl3::ClipPolygon subject;
  pl3::ClipPolygon clip;
  std::size_t maxVertices;
  pl3::ClipResult result;
  std::size_t contours;
  std::size_t largest;
};
std::vector<RecordedClip>* g_recording = nullptr;

CurrentWindowData* Board(std::uint64_t pads, std::uint64_t vias) {
  static std::map<std::uint64_t, CurrentWindowData*> boards;
  CurrentWindowData*& block = boards[pads * 1000003 + vias];
  if (!block) {
    static const bool started = (InitialiseApplication(), true);
    (void)started;
    block = NewGeneratedBoard(4);
    if (!block) std::abort();
    BoardRequest request;
    request.layers = 4;
    request.pads = pads;
    request.vias = vias;
    request.planes = 2;
    request.seed = 47;
    std::string error;
    if (!GenerateBoardItems(*block, request, &error)) std::abort();
  }
  ActiveWindowData = block;
  block->Display = RebuildDisplayList(block->design, static_cast<DisplayList*>(block->Display));
  return block;
}

AutocutParameters FirstLengths() { return AutocutParameters{}; }

double Stored(const Tower* design, std::uint16_t code) {
  std::size_t n = 0;
  Tower* t = GetChildTower(design, code);
  while (t && FindNextEntity(t)) ++n;
  ReleaseTower(&t);
  return static_cast<double>(n);
}

// The recorded calls made again; the number of result contours.
std::size_t Replay(const std::vector<RecordedClip>& calls, bool check) {
  std::size_t contours = 0;
  for (const RecordedClip& c : calls) {
    pl3::ClipPolygon result;
    const pl3::ClipResult r = pl3::ClipPolygons(c.op, c.subject, c.clip, &result, c.maxVertices);
    contours += result.contours.size();
    if (check && (r != c.result || (r == pl3::ClipResult::Done && (result.contours.size() != c.contours ||
                                                                   pl3::LargestContourSize(result) != c.largest))))
      std::abort();
  }
  return contours;
}

void BM_AutocutAgainstClipper(benchmark::State& state) {
  CurrentWindowData* block = Board(1500, 1500);
  std::vector<RecordedClip> calls;
  g_recording = &calls;
  PerformAutocut(FirstLengths());
  g_recording = nullptr;
  Replay(calls, true);
  double autocut = 0, clipper = 0;
  std::size_t sink = 0;
  for (auto _ : state) {
    Clock::time_point t = Clock::now();
    PerformAutocut(FirstLengths());
    autocut += Seconds(t);
    t = Clock::now();
    sink += Replay(calls, false);
    clipper += Seconds(t);
  }
  benchmark::DoNotOptimize(sink);
  const auto runs = static_cast<double>(state.iterations());
  state.counters["vs_clipper"] = autocut / clipper;
  state.counters["autocut_ms"] = 1000 * autocut / runs;
  state.counters["clipper_ms"] = 1000 * clipper / runs;
  state.counters["clip_calls"] = static_cast<double>(calls.size());
  state.counters["cutouts"] = Stored(block->design, Type_PlaneCutout);
  state.counters["linked_cuts"] = Stored(block->design, Type_LinkedCut);
}
BENCHMARK(BM_AutocutAgainstClipper)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AutocutTenThousandItems(benchmark::State& state) {
  CurrentWindowData* block = Board(5000, 5000);
  PerformAutocut(FirstLengths());
  double autocut = 0;
  for (auto _ : state) {
    const Clock::time_point t = Clock::now();
    PerformAutocut(FirstLengths());
    autocut += Seconds(t);
  }
  state.counters["autocut_ms"] = 1000 * autocut / static_cast<double>(state.iterations());
  state.counters["cutouts"] = Stored(block->design, Type_PlaneCutout);
  state.counters["linked_cuts"] = Stored(block->design, Type_LinkedCut);
}
BENCHMARK(BM_AutocutTenThousandItems)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The bench's own clipper call: the adapter's, recording each call while a
// run is being recorded.
pl3::ClipResult ClipForAutocut(pl3::ClipOperation op, const pl3::ClipPolygon& subject, const pl3::ClipPolygon& clip,
                               pl3::ClipPolygon* result, std::size_t maxVertices) {
  const pl3::ClipResult r = pl3::ClipPolygons(op, subject, clip, result, maxVertices);
  if (g_recording) {
    const bool done = r == pl3::ClipResult::Done;
    g_recording->push_back({op, subject, clip, maxVertices, r, done ? result->contours.size() : 0,
                            done ? pl3::LargestContourSize(*result) : 0});
  }
  return r;
}

BENCHMARK_MAIN();
