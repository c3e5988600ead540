// Auto Thermal Break on a generated board of 1,000 round through pads of one
// net, GND, in a grid of 40 by 25 at 100 thou, every pad its own node group,
// under a top-layer plane of GND: the run after its dialog
// (RunAutoThermalBreak: the board's check, the net's planes as pixels and
// four prongs chosen and stored for each pad) against rasterising the net's
// planes alone as the run does it (the raster sized to the board, the plane
// drawn with every item cut out of it, kept as bits). Counter vs_raster: the
// run's time over the rasterising's; run_ms and raster_ms each one's time per
// iteration. The run must place 4,000 prongs and the raster hold plane
// pixels; the prongs are deleted again between iterations, outside the time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "app/application_globals.h"
#include "bench/empty_board.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "drc/drc_rules.h"
#include "edit/window_data.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "pcb/pcb_command_seams.h"
#include "pcb/thermal_breaks.h"
#include "platform/reset_hooks.h"
#include "store/tower.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

constexpr std::int32_t kThou = 36576;
constexpr std::int32_t kOrigin = 10000 * kThou;
constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr int kPadsPerSymbol = 10;
constexpr std::uint32_t kPads = kColumns * kRows;

struct Board {
  CurrentWindowData window{kEditorPcb};
  Tower* design = nullptr;
  ThermalSettings settings = kDefaultThermalSettings;
  ThermalDialogBlock block;
};

Board& TheBoard() {
  static std::unique_ptr<Board> board = [] {
    pl3::ResetGlobalStateForTests();
    auto b = std::make_unique<Board>();
    for (auto& r : b->window.layerTable.layers) r.oppositeLayer = kNoOppositeLayer;
    const struct {
      std::uint8_t layer;
      std::uint32_t bit;
    } copper[] = {{Layer_Top, 0x1}, {Layer_Bottom, 0x2}};
    for (const auto& c : copper) {
      LayerRecord& r = b->window.layerTable.layers[c.layer];
      r.flags = kLayerPresent | kLayerVisible;
      r.kind = LayerKind_Copper;
      r.planeBit = c.bit;
    }
    b->window.layerTable.layers[Layer_Top].oppositeLayer = Layer_Bottom;
    b->window.layerTable.layers[Layer_Bottom].oppositeLayer = Layer_Top;
    b->window.Zoom = 10000;
    b->window.sizeTable = NewSizeTable().release();
    SizeEntry line{};
    line.value1 = 5 * kThou;  // a 10-thou line, kept halved
    (*b->window.sizeTable)[SizeKind_Lines].entries.push_back(line);
    Tower* top = OpenEmptyBoard(b->window);
    b->design = top;
    RegisterProgramWalkHandlers();
    CreateDefaultDRCRules(top);

    Tower* netlist = InsertEntity(top, 0, Type_NetHierGroup, nullptr);
    Tower* net = GenerateNet(netlist, 1, "GND", kPads, 0);
    std::vector<pl3::Point> row;
    for (int k = 0; k < kPadsPerSymbol; ++k) row.push_back({k * 100 * kThou, 0});
    Tower* definition = GenerateRoundPadDefinition(top, row, 25 * kThou);
    std::uint32_t node = 1;
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < kColumns; x += kPadsPerSymbol) {
        std::vector<GeneratedPin> pins;
        for (int k = 0; k < kPadsPerSymbol; ++k) pins.push_back({1, node++});
        Tower* symbol = GeneratePlacedSymbol(top, definition, kOrigin + x * 100 * kThou, kOrigin + y * 100 * kThou, pins);
        ReleaseTower(&symbol);
      }
    }
    const pl3::Box area{kOrigin - 200 * kThou, kOrigin - 200 * kThou, kOrigin + (kColumns + 1) * 100 * kThou,
                        kOrigin + (kRows + 1) * 100 * kThou};
    Tower* plane = GeneratePlane(top, Layer_Top, area, 1);
    for (Tower** t : {&netlist, &net, &definition, &plane}) ReleaseTower(t);
    b->window.Display = RebuildDisplayList(top, nullptr);

    b->block.netCount = 1;
    b->block.nets.resize(2);
    b->block.nets[1] = {1, 1};
    b->block.settings = &b->settings;
    b->block.window = &b->window;
    return b;
  }();
  ActiveWindowData = &board->window;
  return *board;
}

std::uint32_t CountBreaks(const Tower* design) {
  std::uint32_t n = 0;
  Tower* all = GetChildTower(design, Type_ThermalBreak);
  while (all && FindNextEntity(all)) ++n;
  ReleaseTower(&all);
  return n;
}

void BM_AutoThermalBreakAgainstRaster(benchmark::State& state) {
  Board& b = TheBoard();
  auto* list = static_cast<DisplayList*>(b.window.Display);
  double run = 0, raster = 0;
  std::uint32_t prongs = 0, pixels = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    const int finished = RunAutoThermalBreak(nullptr, b.block);
    run += Seconds(start);
    prongs = finished ? CountBreaks(b.design) : 0;
    DeleteAutoThermalBreaks(b.design);
    list = static_cast<DisplayList*>(b.window.Display);

    start = Clock::now();
    ThermalRaster planes;
    pl3::Box extent{};
    GetDisplayListBox(list, &extent);
    PrepareThermalRaster(planes, extent, ThermalRasterResolution(b.design));
    RasterisePlanesOfNet(planes, list, 1);
    pixels = CountPlanePixels(planes, Layer_Top, extent);
    raster += Seconds(start);
    benchmark::DoNotOptimize(pixels);
  }
  if (prongs != 4 * kPads) state.SkipWithError("the run did not place four prongs on every pad");
  if (pixels == 0) state.SkipWithError("the raster holds no plane");
  state.counters["vs_raster"] = run / raster;
  state.counters["run_ms"] = 1000 * run / static_cast<double>(state.iterations());
  state.counters["raster_ms"] = 1000 * raster / static_cast<double>(state.iterations());
  state.counters["prongs"] = prongs;
}
BENCHMARK(BM_AutoThermalBreakAgainstRaster)->Unit(benchmark::kMillisecond);

}  // namespace
