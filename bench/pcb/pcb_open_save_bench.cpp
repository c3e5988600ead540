// A realistic generated board of 100,000 items (80,000 tracks, 10,000 vias,
// 10,000 pads in placed symbols dealt to 1,000 nets, two planes, four copper
// layers) saved as a project item, then:
// - opened in a PCB window as the open command does it (the item loaded,
//   the window created from it with its display list, the first paint),
//   with the walk handlers the program registers at start-up, against
//   loading the same item bare (FilingSystem_OpenAndLoad);
// - saved from its window (Save: view state, grid set, item stream and the
//   safe container write) against writing the same item stream into the
//   same container bare (NetFS_WriteFile).
// Counter vs_bare: the window road's time over the bare road's, both
// measured in the same iterations; window_ms and bare_ms: each road's time
// per iteration. The window's display list must hold every track and every
// pad with its net. bench/pcb/board_scale_bench.cpp times the same at 1,000
// and 10,000 items too.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/pcb/bench_frame.h"
#include "app/application_globals.h"
#include "app/consoles.h"
#include "app/core_utilities.h"
#include "app/open_requests.h"
#include "app/settings_block.h"
#include "edit/window_data.h"
#include "draw/display_list.h"
#include "objects/new_documents.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "pcb/pcb_save.h"
#include "pcb/pcb_window.h"
#include "platform/dialog_hooks.h"
#include "platform/mdi.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/item_stream.h"
#include "store/node_pool.h"
#include "store/tower.h"

namespace {

constexpr char kItem[] = "\\Bench?pcb";
constexpr char kItemData[] = "\\Bench?pcb\\data";

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The board; its window's display list holds one track item for each of
// its tracks and three for each pad (its copper and its two resist openings
// are tracks of its stack) and a pad with a net for each of its pads, beside
// the items of the new board's own records.
const BoardRequest kBoard = benchframe::RealisticBoard(100'000);

struct Bench {
  std::string container;
  Tower* parent = nullptr;
};

// The frame, the MDI client and the saved board, made once.
Bench& TheBench() {
  static Bench* bench = [] {
    auto* b = new Bench;
    benchframe::MakeFrame("PcbBenchFrame");
    b->parent = benchframe::NewItemParent();
    const std::filesystem::path dir = benchframe::ScratchFolder("pl3_pcb_bench");
    b->container = (dir / "Bench.p3p").string();
    std::filesystem::remove(b->container);
    HWND window = benchframe::NewBoardWindow("Bench");
    std::string error;
    if (!GenerateBoardItems(*PCBWindowData(window), kBoard, &error)) std::abort();
    benchframe::SaveAndCloseBoardWindow(window, b->container, "Bench");
    return b;
  }();
  return *bench;
}

void DeleteDesign(Tower* design) {
  DeleteEntity(design);
  ReleaseTower(&design);
}

void OpenBoardInWindow(benchmark::State& state) {
  Bench& b = TheBench();
  double window = 0, bare = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    bool opened = false;
    HWND view = benchframe::OpenBoardAndPaint(b.container, kItem, b.parent, &opened);
    if (!view) {
      state.SkipWithError(opened ? "no window for the board" : "the board does not load");
      break;
    }
    window += Seconds(start);
    const auto* list = static_cast<const DisplayList*>(PCBWindowData(view)->Display);
    if (benchframe::TrackItems(list) != benchframe::GeneratedTrackItems(kBoard) ||
        benchframe::PadsOnNets(list) != kBoard.pads) {
      state.SkipWithError("the display list does not hold every track and every pad on its net");
      break;
    }
    SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(view), 0);

    start = Clock::now();
    Tower* loaded = FilingSystem_OpenAndLoad(b.container.c_str(), kItem, b.parent);
    bare += Seconds(start);
    if (!loaded) {
      state.SkipWithError("the board does not load bare");
      break;
    }
    benchmark::DoNotOptimize(TowerEntity(loaded)->firstChild);
    DeleteDesign(loaded);
  }
  state.counters["vs_bare"] = window / bare;
  state.counters["window_ms"] = 1000 * window / static_cast<double>(state.iterations());
  state.counters["bare_ms"] = 1000 * bare / static_cast<double>(state.iterations());
}
BENCHMARK(OpenBoardInWindow)->Unit(benchmark::kMillisecond);

void SaveBoard(benchmark::State& state) {
  Bench& b = TheBench();
  // Opened for editing, as the frame's open command does.
  HWND view = benchframe::OpenBoardForEditing(b.container, kItem, b.parent);
  CurrentWindowData* block = view ? PCBWindowData(view) : nullptr;
  int index = -1;
  ContainerRecord* record = block ? FindDocumentOpenFile(block->design, &index) : nullptr;
  if (!record) {
    state.SkipWithError("the board does not open for editing");
    return;
  }
  StoreViewState(*block);
  const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(block->design), RecordsOfTheRun());
  double window = 0, bare = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    if (!SavePCBWindow(view)) state.SkipWithError("the save failed");
    window += Seconds(start);
    start = Clock::now();
    if (!NetFS_WriteFile(record->handle, kItemData, stream.data(), static_cast<std::uint32_t>(stream.size())))
      state.SkipWithError("the bare write failed");
    bare += Seconds(start);
  }
  state.counters["vs_bare"] = window / bare;
  state.counters["window_ms"] = 1000 * window / static_cast<double>(state.iterations());
  state.counters["bare_ms"] = 1000 * bare / static_cast<double>(state.iterations());
  SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(view), 0);
}
BENCHMARK(SaveBoard)->Unit(benchmark::kMillisecond);

}  // namespace
