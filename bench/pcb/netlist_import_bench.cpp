// Netlist import: a netlist of 5,000 components (four pins each) and 8,000
// nets of two nodes, fed by an import entry through the host's three
// callbacks (RunNetlistImport, the steps a plug-in's import takes), against
// building the same Net Hier Group, Imported Symbols and Nets directly
// through the store (designators found through a hash table). Then the same
// netlist imported again into a board holding all 5,000 components placed:
// the new group, the reconcile of every placed symbol and the old group's
// deletion, against the same bare build. Both sides must write the same
// records. Counters import_vs_bare and reimport_vs_bare (the goal: the
// re-import within 5 times the bare build).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/application_globals.h"
#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/item_helpers.h"
#include "objects/pad_names.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "pcb/netlist_import.h"
#include "platform/reset_hooks.h"
#include "store/tower.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

constexpr int kComponents = 5000;
constexpr int kNets = 8000;
constexpr std::int32_t kMil = 36576;

struct BenchNetlist {
  std::vector<std::string> designators;
  std::vector<std::string> netNames;
  std::vector<std::vector<std::pair<std::string, std::string>>> nodes;  // designator, pin
};
const BenchNetlist& Netlist() {
  static const BenchNetlist netlist = [] {
    BenchNetlist n;
    for (int c = 0; c < kComponents; ++c) n.designators.push_back("U" + std::to_string(c + 1));
    for (int k = 0; k < kNets; ++k) {
      n.netNames.push_back("NET" + std::to_string(k + 1));
      n.nodes.push_back({{n.designators[k % kComponents], std::to_string(k % 4 + 1)},
                         {n.designators[(k * 7 + 1) % kComponents], std::to_string((k + 1) % 4 + 1)}});
    }
    return n;
  }();
  return netlist;
}

// The import entry: every component, then every net, through the callbacks.
std::uint32_t FeedNetlist(ImportExtensionRecord* record, const char*, void* context) {
  const BenchNetlist& n = Netlist();
  for (const std::string& d : n.designators) {
    const ImportedComponent component{d.c_str(), "chip", "1k", nullptr};
    if (std::uint32_t r = record->AddComponent(&component, context)) return r;
  }
  std::vector<ImportedNetNode> nodes;
  for (std::size_t k = 0; k < n.netNames.size(); ++k) {
    nodes.clear();
    for (const auto& [d, p] : n.nodes[k]) nodes.push_back({d.c_str(), p.c_str()});
    const ImportedNet net{n.netNames[k].c_str(), static_cast<std::uint32_t>(nodes.size()), nodes.data()};
    if (std::uint32_t r = record->AddNet(&net, context)) return r;
  }
  return kImportOk;
}

const ImportExtensionRecord kRecord{1, 100, "Bench", "Bench Import Extension", "", "", nullptr, nullptr, nullptr,
                                    &FeedNetlist};

void Put(const Tower* parent, std::uint16_t code, const std::string& text) {
  Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(text.size() + 1), code, text.c_str());
  ReleaseTower(&t);
}
Tower* Empty(const Tower* parent, std::uint16_t code) { return InsertEmptyEntity(parent, code); }

// The same records the callbacks write, made directly.
void BuildDirectly(const Tower* design) {
  const BenchNetlist& n = Netlist();
  Tower* group = Empty(design, Type_NetHierGroup);
  std::unordered_map<std::string, Tower*> symbols;
  for (const std::string& d : n.designators) {
    Tower* symbol = Empty(group, Type_ImportedSymbol);
    Put(symbol, Type_ImportedDesignator, d);
    Tower* list = Empty(symbol, kTypeImportedAttributeList);
    for (const auto& [name, value] : {std::pair<const char*, const char*>{"VALUE", "1k"}, {"NAME", "chip"}}) {
      Tower* attribute = Empty(list, kTypeImportedAttribute);
      Put(attribute, kTypeImportedAttributeName, name);
      Put(attribute, kTypeImportedAttributeValue, value);
      ReleaseTower(&attribute);
    }
    ReleaseTower(&list);
    symbols[d] = symbol;
  }
  for (std::size_t k = 0; k < n.netNames.size(); ++k) {
    Tower* net = Empty(group, Type_Net);
    Put(net, Type_NetName, n.netNames[k]);
    std::uint32_t counter = 1;
    for (const auto& [d, p] : n.nodes[k]) {
      Tower* pin = Empty(symbols[d], Type_ImportedNetNodeHier);
      Put(pin, Type_ImportedPadName, p);
      Put(pin, Type_NetName, n.netNames[k]);
      ReleaseTower(&pin);
      ++counter;
      Tower* sub = Empty(net, Type_SubNetHier);
      Tower* xref = InsertEntity(sub, 4, Type_Xref, &counter);
      ReleaseTower(&xref);
      Tower* node = Empty(sub, Type_ImportedNetNodeHier);
      Put(node, Type_ImportedDesignator, d);
      Put(node, Type_ImportedPadName, p);
      ReleaseTower(&node);
      ReleaseTower(&sub);
    }
    Tower* hwm = InsertEntity(net, 4, Type_SubNetXrefHWM, &counter);
    ReleaseTower(&hwm);
    ReleaseTower(&net);
  }
  for (auto& entry : symbols) ReleaseTower(&entry.second);
  ReleaseTower(&group);
}

struct Board {
  CurrentWindowData window{kEditorPcb};
  Tower* design = nullptr;
  Board() {
    design = NewTower(0);
    LastLevel(design).typeCode = Type_PCB;
    InsertAtLastLevel(design, 0);
    window.design = design;
  }
  ~Board() {
    DeleteEntity(design);
    ReleaseTower(&design);
  }
  // Every component placed, with a four-pad definition named 1 to 4, showing its value.
  void PlaceAll() {
    Tower* definition = GeneratePadDefinition(design, {{0, 0}, {kMil * 100, 0}, {kMil * 200, 0}, {kMil * 300, 0}});
    Tower* pads = GetChildTower(definition, Type_PadStackInstanceHier);
    int k = 4;
    while (pads && FindNextEntity(pads)) {
      LastLevel(pads).flags |= kLevelPositioned;
      SetPadLabel(pads, std::to_string(k--).c_str());
    }
    ReleaseTower(&pads);
    for (int c = 0; c < kComponents; ++c) {
      Tower* instance = GeneratePlacedSymbol(design, definition, (c % 100) * 400 * kMil, (c / 100) * 300 * kMil,
                                             {{0, 0}, {0, 0}, {0, 0}, {0, 0}});
      Tower* group = InsertEmptyEntity(instance, Type_Designator);
      Put(group, Type_DesignatorString, Netlist().designators[c]);
      ReleaseTower(&group);
      // The value it shows, which the re-import rewrites from the netlist.
      Tower* value = InsertEmptyEntity(instance, kTypeAttributeGroup);
      Put(value, kTypeAttributeName, "VALUE");
      Put(value, kTypeAttributeValue, "1k");
      ReleaseTower(&value);
      ReleaseTower(&instance);
    }
    ReleaseTower(&definition);
  }
};

// The number of netlist records of the newest group, for the check that both sides agree.
std::size_t CountGroup(const Tower* design) {
  Tower* group = NewestNetHierGroup(design);
  std::size_t count = 0;
  std::vector<Tower*> stack{group ? GetAllChildrenTower(group) : nullptr};
  while (!stack.empty()) {
    Tower* t = stack.back();
    stack.pop_back();
    while (t && FindNextEntity(t)) {
      // The PCB editor's own records of a net (its id, sub-net list and ratsnest) are not the import's.
      const std::uint16_t code = TowerEntity(t)->typeCode;
      if (code == Type_NetInfo || code == Type_SubNetList || code == Type_RatsNestInfo) continue;
      ++count;
      stack.push_back(GetAllChildrenTower(t));
    }
    ReleaseTower(&t);
  }
  ReleaseTower(&group);
  return count;
}

void BM_NetlistImportAgainstBareBuild(benchmark::State& state) {
  pl3::ResetGlobalStateForTests();
  InitialiseApplication();
  double import = 0, reimport = 0, bare = 0;
  bool same = true;
  for (auto _ : state) {
    Board ours;
    ActiveWindowData = &ours.window;
    auto start = Clock::now();
    const std::uint32_t first = RunNetlistImport(ours.window, kRecord, "C:\\bench.net", false);
    import += Seconds(start);
    ours.PlaceAll();
    start = Clock::now();
    const std::uint32_t second = RunNetlistImport(ours.window, kRecord, "C:\\bench.net", false);
    reimport += Seconds(start);
    Board direct;
    ActiveWindowData = &direct.window;
    start = Clock::now();
    BuildDirectly(direct.design);
    bare += Seconds(start);
    same = same && first == kImportOk && second == kImportOk && CountGroup(ours.design) == CountGroup(direct.design);
    ActiveWindowData = nullptr;
  }
  if (!same) state.SkipWithError("the import and the bare build wrote different records");
  state.counters["import_vs_bare"] = import / bare;
  state.counters["reimport_vs_bare"] = reimport / bare;
  state.counters["bare_ms"] = 1000 * bare / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NetlistImportAgainstBareBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
