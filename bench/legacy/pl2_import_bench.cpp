// The import of a generated earlier-generation board of 250 symbol
// definitions, 2,000 components and 1,000 nets.
//
//   ImportModes   the whole import (ImportPl2PcbBuffer) with generated
//                 symbols (4012: definitions with their pad stacks, symbol
//                 instances, the netlist and its refresh) against the same
//                 file imported with flags (2014: the reading, the nets and
//                 one info box per component, no pad stacks). Both run into a
//                 fresh design from the same bytes; the ratio is what the
//                 generated symbols cost over the flags.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/settings_block.h"
#include "legacy/pl2_conversion.h"
#include "legacy/pl2_import.h"
#include "store/tower.h"
#include "tests/legacy/pl2_writer.h"
#include "tests/legacy/scratch_pcb.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

using pl2test::Bytes;

double Import(const Bytes& file, std::uint32_t mode, std::size_t* entities) {
  pl2test::ScratchPcb scratch;
  Pl2ImportContext context;
  context.buffer = file;
  const auto start = Clock::now();
  ImportPl2PcbBuffer(&context, "bench.PCB", mode);
  const double seconds = Seconds(Clock::now() - start);
  *entities += pl2test::CountTopLevelEntities(scratch.block.design);
  return seconds;
}

void ImportModes(benchmark::State& state) {
  // The import settings file of mode 4012 goes to the folder the benchmark runs in.
  SettingsBlock block{};
  char here[] = ".";
  block.InstallPath = here;
  SettingsBlock* saved = Settings;
  Settings = &block;
  const Bytes file = pl2test::GeneratedBoard().Write();
  double generated = 0, flags = 0;
  std::size_t generatedEntities = 0, flagEntities = 0;
  int runs = 0;
  for (auto _ : state) {
    generated += Import(file, kPl2ModeGeneratedSymbols, &generatedEntities);
    flags += Import(file, kPl2ModeSymbolFlags, &flagEntities);
    ++runs;
  }
  Settings = saved;
  benchmark::DoNotOptimize(generatedEntities + flagEntities);
  std::printf("import with generated symbols: %.1f ms (%zu top-level entities), with flags %.1f ms (%zu), ratio %.1f\n",
              1000 * generated / runs, generatedEntities / runs, 1000 * flags / runs, flagEntities / runs,
              generated / flags);
}
}  // namespace

BENCHMARK(ImportModes)->Iterations(2)->Unit(benchmark::kMillisecond);
