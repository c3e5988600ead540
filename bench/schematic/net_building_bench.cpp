// Building and naming every net of a 20-page schematic of 5,000 packaged
// symbols (about 20,000 pins and 15,000 wires, buses, net-name labels and IO
// ports joining pages; tests/schematic/net_bench_schematic.h): the net check
// run, headless, against a plain union-find over the same page items joined
// by the same contacts and named by the same rules
// (tests/schematic/net_reference.h). Both read the same Tower and end with
// the nets of the whole schematic; before timing, both must give the same
// nets and the run must pass. Counter run_vs_reference: the processor time
// of one run over that of one reference pass, measured in the same process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdint>

#include "platform/reset_hooks.h"
#include "schematic/net_build.h"
#include "schematic/net_generate.h"
#include "store/tower.h"
#include "tests/schematic/net_bench_schematic.h"
#include "tests/schematic/net_reference.h"

namespace {

struct Fixture {
  Tower* schematic = nullptr;
  bool same = false;
};

// The schematic, made once, and whether the run and the reference agree on it.
Fixture& TheFixture() {
  static Fixture f = [] {
    Fixture made;
    pl3::ResetGlobalStateForTests();
    made.schematic = netbench::MakeNetBenchSchematic(netbench::kBenchShape);
    SchematicNetList nets;
    int stopped = 0;
    const int passed = RunNetChecks(made.schematic, kNetCheckMode, nullptr, &stopped, &nets);
    made.same = passed && netbench::NetSetsOfList(nets) == netbench::ReferenceNetSets(made.schematic);
    FreeSchematicNetList(&nets);
    return made;
  }();
  return f;
}

// The mean processor time of the passes the loop ran: the machine's other
// work bears less on it than on the time on the clock.
template <typename Pass>
double TimePasses(benchmark::State& state, const Tower* schematic, Pass pass) {
  std::clock_t spent = 0;
  for (auto _ : state) {
    const std::clock_t start = std::clock();
    benchmark::DoNotOptimize(pass(schematic));
    spent += std::clock() - start;
  }
  return static_cast<double>(spent) / CLOCKS_PER_SEC / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}

// The schematic when both sides agree on it; else the benchmark is skipped.
const Tower* AgreedSchematic(benchmark::State& state) {
  const Fixture& f = TheFixture();
  if (!f.same) state.SkipWithError("the run and the reference gave different nets, or the run failed");
  return f.same ? f.schematic : nullptr;
}

double g_referenceSeconds = 0;

template <typename Pass>
void Time(benchmark::State& state, Pass pass, bool reference) {
  const Tower* schematic = AgreedSchematic(state);
  if (!schematic) return;
  const double seconds = TimePasses(state, schematic, pass);
  if (reference) {
    g_referenceSeconds = seconds;
    return;
  }
  if (g_referenceSeconds > 0) state.counters["run_vs_reference"] = seconds / g_referenceSeconds;
}

// Nets and pins the pass ended with, so that nothing it built goes unused.
std::size_t Size(const netbench::NetSets& sets) {
  std::size_t pins = 0;
  for (const auto& n : sets.named) pins += n.second.size();
  for (const auto& n : sets.unnamed) pins += n.size();
  return sets.named.size() + sets.unnamed.size() + pins;
}

void ReferenceNets(benchmark::State& state) {
  Time(state, [](const Tower* s) { return Size(netbench::ReferenceNetSets(s)); }, true);
}
BENCHMARK(ReferenceNets)->Unit(benchmark::kMillisecond);

void RunNets(benchmark::State& state) {
  SchematicNetList nets;  // handed back by each run, freed by the next
  Time(state, [&nets](const Tower* s) {
    int stopped = 0;
    const int passed = RunNetChecks(s, kNetCheckMode, nullptr, &stopped, &nets);
    return Size(netbench::NetSetsOfList(nets)) + static_cast<std::size_t>(passed);
  }, false);
  FreeSchematicNetList(&nets);
}
BENCHMARK(RunNets)->Unit(benchmark::kMillisecond);

}  // namespace
