// The Tango plug-in's ImportNetlist on a generated netlist of 20,000
// components and 30,000 nets, with callbacks that only count, against a
// plain reader that counts the same components, nets and nodes with
// std::getline and a switch on the line's first character. The counts must
// agree; the ratio of the two times is printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dynlib.h"
#include "platform/kernel_files.h"
#include "plugins/plugin_interface.h"

namespace {

using Clock = std::chrono::steady_clock;

// Tally filled by both readers: the plug-in's callbacks reach it through the user pointer, the
// plain reader returns its own. The defaulted equality compares all three totals, so a new field
// joins the agreement check automatically.
struct Counts {
  std::uint64_t components = 0, nets = 0, nodes = 0;
  bool operator==(const Counts&) const = default;
};

constexpr int kComponents = 20000;
constexpr int kNets = 30000;

// Components of two to four extra lines, nets of two or three nodes written
// both ways ("R1,1" and "R2-2").
std::string WriteNetlist() {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "pl3_netlist_plugin_bench.net";
  std::ofstream out(path, std::ios::binary);
  out << "Generated netlist\n";
  for (int i = 0; i < kComponents; ++i) {
    // Each component has a name, a package and a value line, then i % 3 extras: R4 gets the value
    // 4k and one extra line.
    out << "[\nR" << i << "\nRES_0805\n" << (i % 97) << "k\n";
    for (int extra = 0; extra < i % 3; ++extra) out << "extra " << extra << "\n";
    out << "]\n";
  }
  for (int n = 0; n < kNets; ++n) {
    out << "(\nNET_" << n << "\n";
    out << "R" << (n % kComponents) << ",1\n";
    out << "R" << ((n * 7 + 1) % kComponents) << "-2\n";
    // Only odd nets get a third node, so the file holds 60,000 + 15,000 = 75,000 nodes. Net 1
    // joins R1, R8 and R18.
    if (n % 2) out << "R" << ((n * 13 + 5) % kComponents) << ",3\n";
    out << ")\n";
  }
  // The stream is closed by its destructor on return, so the caller finds the file fully written.
  return path.string();
}

// Tracks its position only inside parentheses. Lines of a component fall to the default case while
// the state is kOutside and count nothing.
Counts PlainRead(const std::string& path) {
  Counts counts;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  enum { kOutside, kNetName, kNodes } at = kOutside;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    switch (line[0]) {
      case '[': ++counts.components; break;
      case ']': break;
      case '(': ++counts.nets; at = kNetName; break;
      case ')': at = kOutside; break;
      default:
        // The first line after an opening parenthesis is the net's name, not a node: "(", "NET_1",
        // three node lines and ")" add one net and three nodes.
        if (at == kNetName) at = kNodes;
        else if (at == kNodes) ++counts.nodes;
        break;
    }
  }
  return counts;
}

std::uint32_t CountComponent(const ImportedComponent*, void* user) {
  ++static_cast<Counts*>(user)->components;
  return 0;
}
// Takes the node total from nodeCount without visiting the nodes; user is the Counts passed as the
// last argument of ImportNetlist.
std::uint32_t CountNet(const ImportedNet* net, void* user) {
  auto* counts = static_cast<Counts*>(user);
  ++counts->nets;
  counts->nodes += net->nodeCount;
  return 0;
}
std::uint32_t IgnoreMessage(const PluginMessage*, void*) { return 0; }

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

void BM_TangoImportAgainstPlainReader(benchmark::State& state) {
  const std::string path = WriteNetlist();
  HMODULE module = LoadLibrary(pl3::ProgramPath(std::string(PL3_PLUGIN_DIR) + "/tango.plx").c_str());
  // A failed load and a missing export both leave get null, so one check covers them.
  auto get = module ? reinterpret_cast<PluginGetHeaderFunction>(GetProcAddress(module, "pluginGetHeader")) : nullptr;
  if (!get) {
    state.SkipWithError(("tango.plx not loaded: " + pl3::LastDynlibError()).c_str());
    return;
  }
  // Copied by value, so the callbacks are set in this copy and the plug-in's own record stays as
  // it was.
  ImportExtensionRecord record = *static_cast<const ImportExtensionRecord*>(get()->GetPluginInfo());
  record.AddComponent = &CountComponent;
  record.AddNet = &CountNet;
  record.ReportMessage = &IgnoreMessage;
  const std::string programPath = pl3::ProgramPath(path);
  // Totals, and the best of each side (the machine is shared: the best
  // times are the least disturbed).
  double plugin = 0, plain = 0, bestPlugin = 1e9, bestPlain = 1e9;
  bool same = true;
  Counts last;
  for (auto _ : state) {
    // Starts from zero in each iteration; a tally kept across iterations would no longer match a
    // single plain read.
    Counts ours;
    auto start = Clock::now();
    const std::uint32_t result = record.ImportNetlist(&record, programPath.c_str(), &ours);
    const double pluginTime = Seconds(start);
    start = Clock::now();
    const Counts theirs = PlainRead(path);
    const double plainTime = Seconds(start);
    plugin += pluginTime;
    plain += plainTime;
    bestPlugin = std::min(bestPlugin, pluginTime);
    bestPlain = std::min(bestPlain, plainTime);
    // Agreement alone would also hold if both sides counted nothing, so components and nets are
    // checked against the generated numbers as well. One bad iteration keeps the flag false for
    // the rest of the run.
    same = same && result == kImportOk && ours == theirs && ours.components == kComponents && ours.nets == kNets;
    last = ours;
    benchmark::DoNotOptimize(last);
  }
  // The record's ImportNetlist points into the module, so unloading has to wait until the loop is
  // over.
  FreeLibrary(module);
  std::filesystem::remove(path);
  if (!same) state.SkipWithError("the plug-in and the plain reader counted differently");
  state.counters["plugin_vs_plain"] = plugin / plain;
  state.counters["best_plugin_vs_best_plain"] = bestPlugin / bestPlain;
  state.counters["nodes"] = static_cast<double>(last.nodes);
  // The first ratio divides totals, which equals the ratio of the averages; the second compares
  // the fastest single pass of each side, possibly from different iterations.
  std::printf("Tango import %.1f ms, plain reader %.1f ms on average: ratio %.2f; best %.1f ms against %.1f ms: "
              "ratio %.2f (goal: within 3)\n",
              1000 * plugin / static_cast<double>(state.iterations()),
              1000 * plain / static_cast<double>(state.iterations()), plugin / plain, 1000 * bestPlugin,
              1000 * bestPlain, bestPlugin / bestPlain);
}
// The iteration count is fixed, so the best times come from 20 samples on each side whatever the
// speed of the machine.
BENCHMARK(BM_TangoImportAgainstPlainReader)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
