// The layout upgrade on load over a generated board of 10,000 records: 500
// nets, 200 planes, 300 placed symbols (each with its designator, its value
// shown as an attribute and two pads; the netlist's component holds the same
// value) and tracks.
//
//   UpgradeOldBoard   ConvertPl2ProjectTree on the board at version 1, every
//                     record without its version, against a plain walk of the
//                     same tree with the store's search that reads every
//                     record's first byte. The ratio is what the 35 steps of
//                     the PCB and the steps of each instance cost over
//                     visiting every record once.
//   WalkCurrentBoard  ConvertPl2ProjectTree on the same board once upgraded,
//                     where nothing changes, against reading that board from
//                     its item stream (ParseRecordStream, the least an open
//                     does) and against opening it from its project file
//                     (FilingSystem_OpenAndLoad, which runs the walk too).
//                     Goal: under 5% of the open. The walk skips the
//                     placed symbols already at their version without a
//                     Tower; the PCB's post-load refresh of its placed
//                     symbols' values from the netlist (pcb/netlist_fields.h),
//                     read in place, is most of what remains.
// Each side gets its own fresh board, built outside the timed work; times
// are processor time.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "legacy/layout_upgrade.h"
#include "objects/designators.h"
#include "objects/item_helpers.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "platform/responder.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/netfs_writer.h"
#include "store/safe_file.h"
#include "store/tower.h"

namespace {

// Processor time of the process (one thread runs), so that other work on a
// shared machine does not weigh on one side more than on the other.
double Now() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

constexpr int kNets = 500, kPlanes = 200, kInstances = 300, kRecords = 10000;
// A netlist component's imported attributes: a list of entries of a name and a value.
constexpr std::uint16_t kTypeImportedAttributeList = 289, kTypeImportedAttribute = 290,
                        kTypeImportedAttributeName = 291, kTypeImportedAttributeValue = 292;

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
    PutText(net, Type_NetName, std::string("N").append(std::to_string(i)));
    ReleaseTower(&net);
  }
  for (int i = 0; i < kInstances; ++i, n += 6) {
    Tower* symbol = InsertEmptyEntity(group, Type_ImportedSymbol);
    PutText(symbol, Type_ImportedDesignator, std::string("R").append(std::to_string(i)));
    Tower* list = InsertEmptyEntity(symbol, kTypeImportedAttributeList);
    Tower* entry = InsertEmptyEntity(list, kTypeImportedAttribute);
    PutText(entry, kTypeImportedAttributeName, "VALUE");
    PutText(entry, kTypeImportedAttributeValue, std::to_string(i).append("k"));
    for (Tower** t : {&entry, &list, &symbol}) ReleaseTower(t);
  }
  for (int i = 0; i < kPlanes; ++i, ++n) {
    std::uint8_t plane[68] = {};
    const std::uint32_t net = 1000 + (i % kNets) * 3;
    std::memcpy(plane + 8, &net, 4);
    Put(pcb, Type_Plane, plane, sizeof plane);
  }
  for (int i = 0; i < kInstances; ++i, n += 10) {
    Tower* instance = InsertEmptyEntity(pcb, Type_SymbolInstance);
    // Its value shown, as the netlist has it.
    Tower* attribute = InsertEmptyEntity(instance, kTypeAttributeGroup);
    PutText(attribute, kTypeAttributeName, "VALUE");
    PutText(attribute, kTypeAttributeValue, std::to_string(i).append("k"));
    ReleaseTower(&attribute);
    Tower* designator = InsertEmptyEntity(instance, Type_Designator);
    PutText(designator, Type_DesignatorString, std::string("R").append(std::to_string(i)));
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
  double upgrade = 0, walk = 0;
  std::uint64_t visited = 0;
  for (auto _ : state) {
    {
      Loaded board(stream);
      const auto start = Now();
      ConvertPl2ProjectTree(board.board);
      upgrade += Now() - start;
    }
    {
      Loaded board(stream);
      const auto start = Now();
      visited += WalkEveryRecord(board.board);
      walk += Now() - start;
    }
  }
  benchmark::DoNotOptimize(visited);
  const double n = static_cast<double>(state.iterations());
  state.counters["upgrade_over_walk"] = upgrade / walk;
  std::printf("old board of %d records to version 36: %.2f ms, plain walk %.3f ms, ratio %.1f\n", records,
              1e3 * upgrade / n, 1e3 * walk / n, upgrade / walk);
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
  // The same board as the item of a project file, for the whole open.
  NetFS_Initialise();
  const std::string container = (std::filesystem::temp_directory_path() / "pl3_layout_upgrade_bench.p3p").string();
  NetfsTreeNode tree = NetfsNewTreeForUser("Administrator", "");
  std::string error;
  if (!NetfsTreePutContent(tree, "\\Bench?pcb\\data", stream.data(), stream.size()) ||
      !WriteBytesSafely(container, NetfsBuildImage(tree), &error)) {
    state.SkipWithError("the project file could not be written");
    return;
  }
  Tower* parent = NewTower(0);
  LastLevel(parent).typeCode = 800;
  InsertAtLastLevel(parent, 0);
  double walk = 0, parse = 0, open = 0;
  for (auto _ : state) {
    Loaded* board = nullptr;
    auto start = Now();
    board = new Loaded(stream);
    parse += Now() - start;
    start = Now();
    ConvertPl2ProjectTree(board->board);
    walk += Now() - start;
    benchmark::DoNotOptimize(TowerEntity(board->board));
    delete board;
    // The open of the item from its project file, the walk included.
    start = Now();
    Tower* opened = FilingSystem_OpenAndLoad(container.c_str(), "\\Bench?pcb", parent);
    open += Now() - start;
    if (!opened) {
      state.SkipWithError("the board does not open from its project file");
      break;
    }
    DeleteEntity(opened);
    ReleaseTower(&opened);
  }
  DeleteEntity(parent);
  ReleaseTower(&parent);
  std::filesystem::remove(container);
  const double n = static_cast<double>(state.iterations());
  state.counters["walk_over_parse"] = walk / parse;
  state.counters["walk_over_open"] = walk / open;
  std::printf("current board: walk %.3f ms; reading its item stream %.3f ms (the walk is %.1f%% of it); opening it "
              "from its project file %.3f ms (the walk is %.1f%% of it, goal under 5%%)\n",
              1e3 * walk / n, 1e3 * parse / n, 100.0 * walk / parse, 1e3 * open / n, 100.0 * walk / open);
}

}  // namespace

BENCHMARK(UpgradeOldBoard)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(WalkCurrentBoard)->Unit(benchmark::kMillisecond)->Iterations(200);
