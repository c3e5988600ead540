// Autocut on realistic generated boards: four copper layers, 80% tracks,
// 10% routing vias and 10% top-layer pads in placed symbols (rows of eight,
// each row a symbol of one definition), planes over the whole of the top and
// bottom layers, fixed seed.
// - BM_Autocut/N (N = 1,000, 10,000 and 100,000 items): PerformAutocut with
//   the dialog's first lengths (10 thou, 5 thou), each run a first run (what
//   the run before stored is removed outside the timing). Counters cpu_ms
//   (this thread's CPU time a run, the least of the runs), cutouts and
//   linked_cuts (what a run stores). The goal at 10,000 is under 500 ms.
// - BM_AutocutGrowth: the least CPU time at 100,000 over that at 10,000
//   (growth) and the exponent it gives (n^exponent; 1 is linear). The goal is
//   a growth of at most 12.
// - BM_AutocutAgainstClipper: on the 10,000 board, a run against the same
//   clipper work done directly, interleaved: every union and difference the
//   run asks of the clipper, recorded with its inputs in a first run (through
//   the AutocutClipper stand-in, set at run time) and made again with no
//   design store, display list or copper index. Both give the same results,
//   checked before timing (each call's result and its largest contour).
//   Counter vs_clipper: the run's CPU time over the direct calls'.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "edit/window_data.h"
#include "objects/type_codes.h"
#include "pcb/autocut.h"
#include "pcb/board_generator.h"
#include "pcb/pcb_command_seams.h"
#include "store/tower.h"

namespace {

// This thread's CPU time in seconds.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// A realistic board of about `items` items, made once and made active.
CurrentWindowData* Board(std::uint64_t items) {
  static std::map<std::uint64_t, CurrentWindowData*> boards;
  CurrentWindowData*& block = boards[items];
  if (!block) {
    static const bool started = (InitialiseApplication(), true);
    (void)started;
    block = NewGeneratedBoard(4);
    if (!block) std::abort();
    const BoardRequest request = RealisticBoardRequest(items, 47);
    std::string error;
    if (!GenerateBoardItems(*block, request, &error)) {
      std::fprintf(stderr, "autocut_bench: %s\n", error.c_str());
      std::abort();
    }
  }
  ActiveWindowData = block;
  block->Display = RebuildDisplayList(block->design, static_cast<DisplayList*>(block->Display));
  return block;
}

double Stored(const Tower* design, std::uint16_t code) {
  std::size_t n = 0;
  Tower* t = GetChildTower(design, code);
  while (t && FindNextEntity(t)) ++n;
  ReleaseTower(&t);
  return static_cast<double>(n);
}

// The least CPU time of a run at each size, for the growth.
std::map<std::uint64_t, double>& LeastSeconds() {
  static std::map<std::uint64_t, double> least;
  return least;
}

void BM_Autocut(benchmark::State& state) {
  const auto items = static_cast<std::uint64_t>(state.range(0));
  CurrentWindowData* block = Board(items);
  double least = 1e300;
  for (auto _ : state) {
    state.PauseTiming();
    RemoveAutoCuts(block->design);
    state.ResumeTiming();
    const double from = CpuSeconds();
    PerformAutocut(AutocutParameters{});
    least = std::min(least, CpuSeconds() - from);
  }
  LeastSeconds()[items] = least;
  state.counters["cpu_ms"] = 1000 * least;
  state.counters["cutouts"] = Stored(block->design, Type_PlaneCutout);
  state.counters["linked_cuts"] = Stored(block->design, Type_LinkedCut);
}
BENCHMARK(BM_Autocut)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AutocutGrowth(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(LeastSeconds().size());
  const auto& least = LeastSeconds();
  if (!least.count(10000) || !least.count(100000)) {
    state.SkipWithError("BM_Autocut/10000 and /100000 must run first");
    return;
  }
  const double growth = least.at(100000) / least.at(10000);
  state.counters["growth"] = growth;
  state.counters["exponent"] = std::log10(growth);
}
BENCHMARK(BM_AutocutGrowth)->Iterations(1);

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

pl3::ClipResult RecordingClip(pl3::ClipOperation op, const pl3::ClipPolygon& subject, const pl3::ClipPolygon& clip,
                              pl3::ClipPolygon* result, std::size_t maxVertices) {
  const pl3::ClipResult r = pl3::ClipPolygons(op, subject, clip, result, maxVertices);
  const bool done = r == pl3::ClipResult::Done;
  g_recording->push_back({op, subject, clip, maxVertices, r, done ? result->contours.size() : 0,
                          done ? pl3::LargestContourSize(*result) : 0});
  return r;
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
  CurrentWindowData* block = Board(10000);
  std::vector<RecordedClip> calls;
  g_recording = &calls;
  AutocutClipper = &RecordingClip;
  RemoveAutoCuts(block->design);
  PerformAutocut(AutocutParameters{});
  AutocutClipper = nullptr;
  g_recording = nullptr;
  Replay(calls, true);
  double autocut = 0, clipper = 0;
  std::size_t sink = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RemoveAutoCuts(block->design);
    state.ResumeTiming();
    double from = CpuSeconds();
    PerformAutocut(AutocutParameters{});
    autocut += CpuSeconds() - from;
    from = CpuSeconds();
    sink += Replay(calls, false);
    clipper += CpuSeconds() - from;
  }
  benchmark::DoNotOptimize(sink);
  const auto runs = static_cast<double>(state.iterations());
  state.counters["vs_clipper"] = autocut / clipper;
  state.counters["autocut_ms"] = 1000 * autocut / runs;
  state.counters["clipper_ms"] = 1000 * clipper / runs;
  state.counters["clip_calls"] = static_cast<double>(calls.size());
}
BENCHMARK(BM_AutocutAgainstClipper)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
