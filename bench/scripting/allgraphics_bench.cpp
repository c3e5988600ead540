// A script summing the width of every graphic of a generated board of 50,000
// tracks through pl.allgraphics and getproperties, against a C++ loop over
// the same tracks reading the same width from the store and turning it into
// its best unit the same way. Counter vs_cpp: the script's time over the
// loop's (the goal is under 20).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/application_globals.h"
#include "app/script_seams.h"
#include "edit/window_data.h"
#include "objects/graphic_records.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "platform/kernel_files.h"
#include "scripting/script_properties.h"
#include "store/tower.h"

namespace {

constexpr std::uint64_t kTracks = 50000;

CurrentWindowData* Board() {
  static CurrentWindowData* block = [] {
    InitialiseApplication();
    CurrentWindowData* b = NewGeneratedBoard(2);
    BoardRequest request;
    request.tracks = kTracks;
    std::string error;
    if (!b || !GenerateBoardItems(*b, request, &error)) std::abort();
    return b;
  }();
  ActiveWindowData = block;
  return block;
}

// The script, written once into the working folder; its sum goes to the
// console as the script's last act, so nothing of the walk can be left out.
const std::string& ScriptPath() {
  static const std::string path = [] {
    const std::string host = "allgraphics_bench.lua";
    std::ofstream(host) << "local s = 0\nfor g in pl.allgraphics() do local w = g:getproperties().width\n"
                           "if w then s = s + w end end\npl.writeconsole(s)\n";
    return pl3::ProgramPath(std::filesystem::absolute(host).string());
  }();
  return path;
}

double CppSum(const CurrentWindowData& block) {
  double sum = 0;
  Tower* tracks = GetChildTower(block.design, Type_Track);
  while (Entity* e = FindNextEntity(tracks)) {
    if (e->payloadSize < sizeof(LinePayload)) continue;
    const auto* line = reinterpret_cast<const LinePayload*>(EntityPayload(e));
    sum += FormatLengthBestUnit(2.0 * line->width).value;
  }
  ReleaseTower(&tracks);
  return sum;
}

void BM_ScriptAgainstLoop(benchmark::State& state) {
  CurrentWindowData* block = Board();
  const std::string& path = ScriptPath();
  using Clock = std::chrono::steady_clock;
  double scriptSeconds = 0, cppSeconds = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    RunScript(path.c_str());
    const auto b = Clock::now();
    benchmark::DoNotOptimize(CppSum(*block));
    const auto c = Clock::now();
    scriptSeconds += std::chrono::duration<double>(b - a).count();
    cppSeconds += std::chrono::duration<double>(c - b).count();
  }
  state.counters["script_ms"] = 1000.0 * scriptSeconds / static_cast<double>(state.iterations());
  state.counters["cpp_ms"] = 1000.0 * cppSeconds / static_cast<double>(state.iterations());
  state.counters["vs_cpp"] = scriptSeconds / cppSeconds;
  std::printf("script over C++ loop: %.2f\n", scriptSeconds / cppSeconds);
}
BENCHMARK(BM_ScriptAgainstLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
