// The layout upgrade on load over a generated board of 10,000 records: 500
// nets, 200 planes, 300 placed symbols (each with its designator and two
// pads) and tracks.
//
//   UpgradeOldBoard   ConvertPl2ProjectTree on the board at version 1, every
//                     record without its version, against a plain walk of the
//                     same tree with the store's search that reads every
//                     record's first byte. The ratio is what the 35 steps of
//                     the PCB and the steps of each instance cost over
//                     visiting every record once.
//   WalkCurrentBoard  ConvertPl2ProjectTree on the same board once upgraded,
//                     where nothing changes, against loading that board from
//                     its item stream (ParseRecordStream), which every open
//                     does first. Goal: under 5% of the load. The walk
//                     visits only the children of the codes it upgrades; the
//                     PCB's post-load refresh of its placed symbols' values
//                     from the netlist (pcb/netlist_fields.h) is most of what
//                     remains.
// Each side gets its own fresh board, built outside the timed work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "legacy/layout_upgrade.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "platform/responder.h"
#include "store/item_stream.h"
#include "store/tower.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

constexpr int kNets = 500, kPlanes = 200, kInstances = 300, kRecords = 10000;

void Put(const Tower* parent, std::uint16_t code, const void* data, std::uint32_t size) {
  Tower* t = InsertEntity(parent, size, code, data);
  ReleaseTower(&t);
}
void PutText(const Tower* parent, std::uint16_t code, const std::string& text) {
  Put(parent, code, text.c_str(), static_cast<std::uint32_t>(text.size() + 1));
}

// The board at version 1 as an item stream; the count of records it holds.
std::vector<std::uint8_t> OldBoard(int* records) {
  Tower* pcb = NewTower(0);
  LastLevel(pcb).typeCode = Type_PCB;
  InsertAtLastLevel(pcb, 0);
  int n = 1;
  Tower* group = InsertEmptyEntity(pcb, Type_NetHierGroup);
  for (int i = 0; i < kNets; ++i, n += 3) {
    Tower* net = InsertEmptyEntity(group, Type_Net);
    const std::uint32_t info[2] = {static_cast<std::uint32_t>(1000 + i * 3), 0};
    Put(net, Type_NetInfo, info, sizeof info);
    PutText(net, Type_NetName, "N" + std::to_string(i));
    ReleaseTower(&net);
  }
  for (int i = 0; i < kInstances; ++i, n += 2) {
    Tower* symbol = InsertEmptyEntity(group, Type_ImportedSymbol);
    PutText(symbol, Type_ImportedDesignator, "R" + std::to_string(i));
    ReleaseTower(&symbol);
  }
  for (int i = 0; i < kPlanes; ++i, ++n) {
    std::uint8_t plane[68] = {};
    const std::uint32_t net = 1000 + (i % kNets) * 3;
    std::memcpy(plane + 8, &net, 4);
    Put(pcb, Type_Plane, plane, sizeof plane);
  }
  for (int i = 0; i < kInstances; ++i, n += 7) {
    Tower* instance = InsertEmptyEntity(pcb, Type_SymbolInstance);
    Tower* designator = InsertEmptyEntity(instance, Type_Designator);
    PutText(designator, Type_DesignatorString, "R" + std::to_string(i));
    Tower* data = InsertEmptyEntity(designator, Type_DesignatorData);
    const std::uint32_t info[4] = {0, 0, 1, 0};
    Put(data, Type_DesignatorInfo, info, sizeof info);
    std::uint8_t pad[272] = {};
    for (std::uint32_t xref : {1u, 2u}) {
      std::memcpy(pad + 4, &xref, 4);
      Put(instance, Type_PadStackInstanceInfo, pad, sizeof pad);
    }
    for (Tower** t : {&data, &designator, &instance}) ReleaseTower(t);
  }
  for (; n < kRecords; ++n) {
    std::uint8_t track[68] = {1};
    std::memcpy(track + 48, &n, 4);
    Put(pcb, Type_Track, track, sizeof track);
  }
  ReleaseTower(&group);
  std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(pcb));
  DeleteEntity(pcb);
  ReleaseTower(&pcb);
  *records = n;
  return stream;
}

struct Loaded {
  Tower* parent = nullptr;
  Tower* board = nullptr;
  explicit Loaded(const std::vector<std::uint8_t>& stream) {
    parent = NewTower(0);
    LastLevel(parent).typeCode = 800;
    InsertAtLastLevel(parent, 0);
    board = ParseRecordStream(stream.data(), stream.size(), parent);
  }
  ~Loaded() {
    ReleaseTower(&board);
    DeleteEntity(parent);
    ReleaseTower(&parent);
  }
};

// Every record below the Tower visited once through the store's search.
std::uint64_t WalkEveryRecord(const Tower* t) {
  std::uint64_t sum = 0;
  Tower* all = GetAllChildrenTower(t);
  while (all && FindNextEntity(all)) {
    const Entity* e = TowerEntity(all);
    sum += e->typeCode + (e->payloadSize ? EntityPayload(e)[0] : 0);
    Tower* below = DuplicateTower(all);
    LastLevel(below).flags = kLevelLast | kLevelPositioned;
    sum += WalkEveryRecord(below);
    ReleaseTower(&below);
  }
  ReleaseTower(&all);
  return sum;
}

int AnswerOk(HWND, const char*, const char*, UINT) { return IDOK; }

struct Window {
  CurrentWindowData block{kEditorPcb};
  Window() {
    if (!RootGroup()) InitTowerStore();
    block.sizeTable = NewSizeTable().release();
    ActiveWindowData = &block;
    pl3::SetMessageBoxBackend(&AnswerOk);
  }
  ~Window() {
    pl3::SetMessageBoxBackend(nullptr);
    ActiveWindowData = nullptr;
    block.sizeTable = FreeSizeTable(block.sizeTable);
  }
};

void UpgradeOldBoard(benchmark::State& state) {
  Window window;
  int records = 0;
  const std::vector<std::uint8_t> stream = OldBoard(&records);
  Clock::duration upgrade{}, walk{};
  std::uint64_t visited = 0;
  for (auto _ : state) {
    {
      Loaded board(stream);
      const auto start = Clock::now();
      ConvertPl2ProjectTree(board.board);
      upgrade += Clock::now() - start;
    }
    {
      Loaded board(stream);
      const auto start = Clock::now();
      visited += WalkEveryRecord(board.board);
      walk += Clock::now() - start;
    }
  }
  benchmark::DoNotOptimize(visited);
  const double n = static_cast<double>(state.iterations());
  state.counters["upgrade_over_walk"] = Seconds(upgrade) / Seconds(walk);
  std::printf("old board of %d records to version 36: %.2f ms, plain walk %.3f ms, ratio %.1f\n", records,
              1e3 * Seconds(upgrade) / n, 1e3 * Seconds(walk) / n, Seconds(upgrade) / Seconds(walk));
}

void WalkCurrentBoard(benchmark::State& state) {
  Window window;
  int records = 0;
  std::vector<std::uint8_t> stream;
  {
    const std::vector<std::uint8_t> old = OldBoard(&records);
    Loaded board(old);
    ConvertPl2ProjectTree(board.board);
    stream = WriteRecordStream(TowerEntity(board.board));
  }
  Clock::duration walk{}, load{};
  for (auto _ : state) {
    Loaded* board = nullptr;
    const auto start = Clock::now();
    board = new Loaded(stream);
    load += Clock::now() - start;
    const auto walkStart = Clock::now();
    ConvertPl2ProjectTree(board->board);
    walk += Clock::now() - walkStart;
    benchmark::DoNotOptimize(TowerEntity(board->board));
    delete board;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["walk_over_load"] = Seconds(walk) / Seconds(load);
  std::printf("current board: walk %.3f ms, load %.3f ms, walk is %.1f%% of the load (goal under 5%%)\n",
              1e3 * Seconds(walk) / n, 1e3 * Seconds(load) / n, 100.0 * Seconds(walk) / Seconds(load));
}

}  // namespace

BENCHMARK(UpgradeOldBoard)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(WalkCurrentBoard)->Unit(benchmark::kMillisecond)->Iterations(20);
