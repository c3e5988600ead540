// Exporting the 500 symbol definitions of a board into a new library
// (ExportSymbolsToLibrary, with its progress dialog on the headless backend)
// against writing the same 500 seeded item streams, prepared beforehand,
// with NetFS_WriteFile into a new container of their own. Both sides end with
// a library holding the same 500 items; the libraries are removed outside the
// timed parts. Counter vs_direct: the export's time over the direct one's
// (the goal is below 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core_utilities.h"
#include "app/document_save.h"
#include "app/settings_block.h"
#include "edit/window_data.h"
#include "library/library_export.h"
#include "objects/type_codes.h"
#include "platform/kernel_files.h"
#include "platform/resources.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/node_pool.h"
#include "store/tower.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

constexpr int kSymbols = 500;

Tower* MakeTopLevel(std::uint16_t code) {
  Tower* t = NewTower(0);
  LastLevel(t).typeCode = code;
  InsertAtLastLevel(t, 0);
  return t;
}

// A board of 500 symbol definitions, each named, with an origin and a few
// outline records.
Tower* MakeBoard() {
  Tower* board = MakeTopLevel(Type_PCB);
  for (int i = 0; i < kSymbols; ++i) {
    Tower* definition = InsertEmptyEntity(board, Type_SymbolDefinition);
    const std::string name = "SYM" + std::to_string(i);
    Tower* t = InsertEntity(definition, static_cast<std::uint32_t>(name.size() + 1), kRecordFileName, name.c_str());
    ReleaseTower(&t);
    const std::int32_t origin[3] = {0, 0, 0};
    t = InsertEntity(definition, sizeof origin, Type_Origin, origin);
    ReleaseTower(&t);
    ReleaseTower(&definition);
  }
  return board;
}

// What the export writes for each definition: its seeded stream and item path.
struct PreparedItem {
  std::string dataPath;
  std::vector<std::uint8_t> stream;
};

std::vector<PreparedItem> PrepareStreams(const Tower* board) {
  std::vector<PreparedItem> items;
  Tower* definitions = GetChildTower(board, Type_SymbolDefinition);
  while (definitions && FindNextEntity(definitions)) {
    Tower* windowData = SeedDefaultSizes(definitions);
    SeedDefaultViewState(FrameWindow, windowData, kEditorPcbSymbol);
    items.push_back({"\\" + DocumentText(definitions, kRecordFileName) + "?pcbsymbol\\data",
                     WriteRecordStream(TowerEntity(definitions), RecordsOfTheRun())});
    DeleteEntity(windowData);
    ReleaseTower(&windowData);
  }
  ReleaseTower(&definitions);
  return items;
}

std::size_t CountItems(const std::string& path) {
  ContainerRecord* record = FilingSystem_OpenContainer(path.c_str(), "Administrator", "");
  if (!record) return 0;
  const auto listing = NetFS_ListDirectory(record->handle, "\\");
  const std::size_t count = listing ? listing->Count() : 0;
  FilingSystem_CloseContainer(record);
  return count;
}

void BM_SymbolExportAgainstDirectWrites(benchmark::State& state) {
  InitTowerStore();
  NetFS_Initialise();
  Settings = ReadSettings();
  WNDCLASSA wc{};
  wc.lpfnWndProc = &DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "SymbolExportBenchFrame";
  RegisterClassA(&wc);
  FrameWindow = CreateWindowExA(0, "SymbolExportBenchFrame", "", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                                wc.hInstance, nullptr);
  const std::string folder = std::filesystem::temp_directory_path() / "pl3_symbol_export_bench";
  std::filesystem::create_directories(folder);
  const std::string exported = folder + "/exported.p3l";
  const std::string direct = folder + "/direct.p3l";
  Tower* board = MakeBoard();
  const std::vector<PreparedItem> items = PrepareStreams(board);

  double ours = 0, plain = 0;
  int written = 0;
  std::size_t ourItems = 0, directItems = 0;
  for (auto _ : state) {
    pl3::PushPathAnswer(exported);
    Clock::time_point start = Clock::now();
    written = ExportSymbolsToLibrary(board);
    ours += Seconds(start);

    start = Clock::now();
    std::string error;
    CreateContainerFile(direct, &error);
    NetFSHandle* handle = NetFS_OpenContainer(direct.c_str(), "Administrator", "");
    for (const PreparedItem& item : items)
      NetFS_WriteFile(handle, item.dataPath.c_str(), item.stream.data(),
                      static_cast<std::uint32_t>(item.stream.size()));
    NetFS_CloseContainer(handle);
    plain += Seconds(start);

    state.PauseTiming();
    ourItems = CountItems(exported);
    directItems = CountItems(direct);
    std::filesystem::remove(exported);
    std::filesystem::remove(direct);
    state.ResumeTiming();
  }
  // Each library also holds its users and permissions files.
  if (written != kSymbols || ourItems != directItems || ourItems != kSymbols + 2u)
    state.SkipWithError("the two libraries hold different items");
  state.counters["vs_direct"] = ours / plain;
  state.counters["export_ms"] = 1000 * ours / static_cast<double>(state.iterations());
  state.counters["direct_ms"] = 1000 * plain / static_cast<double>(state.iterations());
  std::printf("symbol export over direct writes: %.2f times\n", ours / plain);
  DeleteEntity(board);
  ReleaseTower(&board);
  DestroyWindow(FrameWindow);
  FrameWindow = nullptr;
  ShutdownFilingSystem();
  NetFS_CloseAll();
  std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_SymbolExportAgainstDirectWrites)->Unit(benchmark::kMillisecond)->Iterations(2);
