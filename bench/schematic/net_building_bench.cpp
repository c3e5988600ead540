// Building and naming every net of a 20-page schematic of 5,000 packaged
// symbols (about 20,000 pins and 15,000 wires, buses, net-name labels and IO
// ports joining pages; tests/schematic/net_bench_schematic.h): the net check
// run, headless, against a plain union-find over the same page items joined
// by the same contacts and named by the same rules
// (tests/schematic/net_reference.h). Both read the same Tower and end with
// the nets of the whole schematic. Each iteration runs the two one after the
// other, alternating which goes first, and compares their nets outside the
// timing; the run must pass. Counter run_vs_reference: the processor time of
// the runs over that of the reference passes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <cstdint>

#include "platform/reset_hooks.h"
#include "schematic/net_build.h"
#include "schematic/net_generate.h"
#include "store/tower.h"
#include "tests/schematic/net_bench_schematic.h"
#include "tests/schematic/net_reference.h"

namespace {

// The schematic, made once for the process.
const Tower* TheSchematic() {
  static const Tower* schematic = [] {
    pl3::ResetGlobalStateForTests();
    return netbench::MakeNetBenchSchematic(netbench::kBenchShape);
  }();
  return schematic;
}

// The processor time of one call, in seconds: the machine's other work bears
// less on it than on the time on the clock.
template <typename Pass>
double ProcessorSeconds(Pass pass) {
  const std::clock_t start = std::clock();
  pass();
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

void RunAgainstReference(benchmark::State& state) {
  const Tower* schematic = TheSchematic();
  SchematicNetList nets;  // handed back by each run, freed by the next
  netbench::NetSets reference;
  int passed = 0;
  const auto run = [&] {
    int stopped = 0;
    passed = RunNetChecks(schematic, kNetCheckMode, nullptr, &stopped, &nets);
  };
  const auto plain = [&] { reference = netbench::ReferenceNetSets(schematic); };
  double runSeconds = 0, referenceSeconds = 0;
  bool runFirst = true;
  for (auto _ : state) {
    if (runFirst) {
      runSeconds += ProcessorSeconds(run);
      referenceSeconds += ProcessorSeconds(plain);
    } else {
      referenceSeconds += ProcessorSeconds(plain);
      runSeconds += ProcessorSeconds(run);
    }
    runFirst = !runFirst;
    state.PauseTiming();
    const bool same = passed && netbench::NetSetsOfList(nets) == reference;
    state.ResumeTiming();
    if (!same) {
      state.SkipWithError("the run and the reference gave different nets, or the run failed");
      break;
    }
  }
  FreeSchematicNetList(&nets);
  if (referenceSeconds <= 0) return;
  const double n = static_cast<double>(state.iterations());
  state.counters["run_ms"] = 1e3 * runSeconds / n;
  state.counters["reference_ms"] = 1e3 * referenceSeconds / n;
  state.counters["run_vs_reference"] = runSeconds / referenceSeconds;
  std::printf("nets of %zu named and %zu unnamed: run %.1f ms, union-find %.1f ms, run / union-find %.2f\n",
              reference.named.size(), reference.unnamed.size(), 1e3 * runSeconds / n, 1e3 * referenceSeconds / n,
              runSeconds / referenceSeconds);
}
BENCHMARK(RunAgainstReference)->Unit(benchmark::kMillisecond);

}  // namespace
