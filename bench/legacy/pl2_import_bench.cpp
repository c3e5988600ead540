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
#include <random>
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
using pl2test::Put16;

// A definition of one outline and four round through pads, its four pins
// named 1 to 4: no question is asked about through pads alone.
Bytes Definition(int n) {
  Bytes b;
  Put16(b, 1);  // line groups
  Put16(b, 4);  // items
  Put16(b, 4);  // pads
  Put16(b, 0);  // the pad table, set below
  b.resize(16, 0);
  b.push_back(4);
  const int size = 20 + n % 10;
  const std::int16_t corners[5][2] = {{-20, -10}, {20, -10}, {20, 10}, {-20, 10}, {-20, -10}};
  for (const auto& c : corners) {
    Put16(b, static_cast<std::uint16_t>(c[0] * size / 20));
    Put16(b, static_cast<std::uint16_t>(c[1]));
    b.push_back(1);
    b.push_back(0);
  }
  for (int pin = 1; pin <= 4; ++pin) {
    const std::string name = std::to_string(pin);
    std::string position(4, '\0');
    position[0] = static_cast<char>(pin * 10);
    const Bytes record = pl2test::FieldRecord({{0, name}, {1, ""}, {2, position}, {3, "\x01"}, {4, "\x01"}, {5, std::string(1, static_cast<char>(pin))}});
    b.push_back(static_cast<std::uint8_t>(record.size()));
    Put16(b, static_cast<std::uint32_t>(pin * 10));
    Put16(b, 0);
    b.push_back(0);
    b.push_back(15);
    b.insert(b.end(), record.begin(), record.end());
  }
  b[6] = static_cast<std::uint8_t>(b.size() & 0xFF);
  b[7] = static_cast<std::uint8_t>(b.size() >> 8);
  for (int pad = 1; pad <= 4; ++pad) {
    Put16(b, static_cast<std::uint32_t>(pad * 10));
    Put16(b, 0);
    b.push_back(0);
    b.push_back(1);  // round, through
    b.push_back(4);
    b.push_back(2);
  }
  return b;
}

Bytes GeneratedBoard() {
  std::mt19937 random(5);
  pl2test::PcbFile file;
  for (int n = 0; n < 250; ++n) file.symbols.push_back({"SYM" + std::to_string(n), Definition(n)});
  const std::string placing("\x00\x00\x00\x00\x00\x01\x00", 7);
  for (int i = 0; i < 2000; ++i) {
    pl2test::Component c;
    c.x = static_cast<std::uint16_t>(100 + (i % 50) * 140);
    c.y = static_cast<std::uint16_t>(100 + (i / 50) * 140);
    c.symbol = static_cast<std::uint16_t>(1 + random() % 250);
    c.placement = static_cast<std::uint8_t>(random() % 8);
    c.record = pl2test::FieldRecord({{0, "U" + std::to_string(i + 1)}, {1, placing}, {2, "V" + std::to_string(i % 97)}});
    file.components.push_back(c);
  }
  // 1,000 nets of 8 nodes: every pin of the board on one net.
  Bytes table;
  Put16(table, 1000);
  table.resize(table.size() + 10, 0);
  for (int n = 0; n < 1000; ++n) {
    std::string name = "N" + std::to_string(n);
    name.resize(16, ' ');
    table.insert(table.end(), name.begin(), name.end());
    table.push_back(0);
    Put16(table, 8);
    table.resize(table.size() + 4, 0);
    table.push_back(0);
  }
  for (int n = 0; n < 1000; ++n)
    for (int k = 0; k < 8; ++k) {
      const int pin = n * 8 + k;
      Put16(table, static_cast<std::uint32_t>(pin / 4 + 1));
      Put16(table, static_cast<std::uint32_t>(pin % 4 + 1));
      table.push_back(0);
    }
  file.netTable = true;
  file.netTableBytes = table;
  return file.Write();
}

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
  const Bytes file = GeneratedBoard();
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
