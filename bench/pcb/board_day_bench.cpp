// A designer's day on a generated board of 10,000 items (tracks, routing
// vias, placed symbols of eight pads each, two planes and a netlist), saved
// as a project item, then in each iteration:
//   open    the item opened for editing through the container store and
//           shown in a PCB window, as the open command does (load, layout
//           walk, display list, first paint);
//   check   the whole design rule check run headless (the dialog made, every
//           check run, markers capped by answering No, Close pressed by a
//           timer);
//   output  the outputs this system writes for a board: the board saved back
//           into its project (view state, item stream, safe container write)
//           and a bill of materials written by a Lua script over the board's
//           graphics, a line for each placed symbol (read back and counted).
// Prints each step's time and the ratio of the check's time to the open's.
// Goal: the check under 1 s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/pcb/bench_frame.h"
#include "app/application_globals.h"
#include "app/consoles.h"
#include "app/core_utilities.h"
#include "app/open_requests.h"
#include "app/pcb_window_seams.h"
#include "app/script_seams.h"
#include "app/settings_block.h"
#include "draw/display_list.h"
#include "drc/drc_progress_dialog.h"
#include "edit/window_data.h"
#include "objects/new_documents.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "pcb/pcb_command_seams.h"
#include "pcb/pcb_save.h"
#include "pcb/pcb_window.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/kernel_files.h"
#include "platform/mdi.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/tower.h"

namespace {

constexpr char kItem[] = "\\Day?pcb";

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// 8,038 tracks + 1,000 vias + 960 pads (120 placed symbols) + 2 planes.
constexpr std::uint64_t kTracks = 8038, kVias = 1000, kPads = 960, kPlanes = 2;
constexpr std::uint64_t kItems = kTracks + kVias + kPads + kPlanes;
constexpr std::uint32_t kNets = 100;

struct Day {
  std::string container;
  std::string bomPath;
  std::string script;  // in the program's path form
  Tower* parent = nullptr;
};

// The generated board saved as the only item of a new project.
void SaveGeneratedBoard(const Day& d) {
  HWND window = benchframe::NewBoardWindow("Day");
  const CurrentWindowData& block = *PCBWindowData(window);
  BoardRequest request;
  request.tracks = kTracks;
  request.vias = kVias;
  request.pads = kPads;
  request.planes = kPlanes;
  request.layers = 4;
  std::string error;
  if (!GenerateBoardItems(block, request, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
  Tower* netlist = InsertEntity(block.design, 0, Type_NetHierGroup, nullptr);
  for (std::uint32_t id = 1; id <= kNets; ++id) {
    const std::string name = std::string("N").append(std::to_string(id));
    Tower* net = GenerateNet(netlist, id, name.c_str(), 2);
    ReleaseTower(&net);
  }
  ReleaseTower(&netlist);
  benchframe::SaveAndCloseBoardWindow(window, d.container, "Day");
}

Day& TheDay() {
  static Day* day = [] {
    auto* d = new Day;
    benchframe::MakeFrame("DayBenchFrame");
    d->parent = benchframe::NewItemParent();
    const std::filesystem::path dir = benchframe::ScratchFolder("pl3_board_day_bench");
    d->container = (dir / "Day.p3p").string();
    d->bomPath = (dir / "day_bom.csv").string();
    std::filesystem::remove(d->container);
    const std::filesystem::path script = dir / "day_bom.lua";
    std::ofstream(script) << "local out = assert(io.open(\"" << d->bomPath << "\", \"w\"))\n"
                          << "local n = 0\n"
                          << "for g in pl.allgraphics() do\n"
                          << "  local f = g:getproperties()\n"
                          << "  if f.type == \"symbol\" then\n"
                          << "    out:write(f.designator or \"\", \",\", f.name or \"\", \"\\n\")\n"
                          << "    n = n + 1\n"
                          << "  end\n"
                          << "end\n"
                          << "out:close()\n"
                          << "pl.writeconsole(n)\n";
    d->script = pl3::ProgramPath(script.string());
    SaveGeneratedBoard(*d);
    return d;
  }();
  return *day;
}

std::uint64_t DisplayItemCount(const DisplayList* list) {
  std::uint64_t n = 0;
  for (const DisplayNode* head : list->lists)
    for (const DisplayNode* node = head; node; node = node->next) ++n;
  return n;
}

std::uint64_t LineCount(const std::string& path) {
  std::ifstream in(path);
  std::uint64_t n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

void OpenCheckOutput(benchmark::State& state) {
  Day& d = TheDay();
  Clock::duration open{}, check{}, output{};
  std::clock_t checkCpu = 0;
  std::uint64_t items = 0, bomLines = 0, markers = 0;
  for (auto _ : state) {
    std::filesystem::remove(d.bomPath);
    auto t0 = Clock::now();
    HWND view = benchframe::OpenBoardForEditing(d.container, kItem, d.parent);
    if (!view) {
      state.SkipWithError("the board does not open");
      break;
    }
    UpdateWindow(view);
    auto t1 = Clock::now();
    open += t1 - t0;
    CurrentWindowData* block = PCBWindowData(view);
    ActiveWindowData = block;
    items = DisplayItemCount(static_cast<const DisplayList*>(block->Display));

    SetTimer(nullptr, 0, 1, &benchframe::PressDesignRuleCheckClose);
    t0 = Clock::now();
    const std::clock_t c0 = std::clock();
    RunDesignRuleCheck(view);  // the question after 100 markers answered No
    checkCpu += std::clock() - c0;
    t1 = Clock::now();
    check += t1 - t0;
    markers = benchframe::CountChildren(block->design, Type_InfoBoxHier);

    t0 = Clock::now();
    const int saved = SavePCBWindow(view);
    RunScript(d.script.c_str());
    t1 = Clock::now();
    output += t1 - t0;
    bomLines = LineCount(d.bomPath);
    SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(view), 0);
    ActiveWindowData = nullptr;
    if (markers == 0) {
      state.SkipWithError("the check placed no marker: it did not run");
      break;
    }
    if (!saved) {
      state.SkipWithError("the board was not saved");
      break;
    }
    if (bomLines != kPads / 8) {
      state.SkipWithError(("the bill of materials holds " + std::to_string(bomLines) + " lines").c_str());
      break;
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["open_ms"] = Seconds(open) * 1e3 / n;
  state.counters["check_ms"] = Seconds(check) * 1e3 / n;
  state.counters["output_ms"] = Seconds(output) * 1e3 / n;
  state.counters["check_over_open"] = Seconds(check) / Seconds(open);
  // One thread runs the check: its processor time is its time on one core,
  // whatever else the machine runs meanwhile.
  const double checkCpuMs = 1e3 * static_cast<double>(checkCpu) / CLOCKS_PER_SEC / n;
  state.counters["check_cpu_ms"] = checkCpuMs;
  std::printf("board of %llu items (%llu display items): open %.0f ms, design rule check %.0f ms (%.0f ms of processor time, goal under 1000 ms; %llu markers), "
              "save and bill of materials (%llu lines) %.0f ms; check over open %.2f\n",
              static_cast<unsigned long long>(kItems), static_cast<unsigned long long>(items),
              Seconds(open) * 1e3 / n, Seconds(check) * 1e3 / n, checkCpuMs, static_cast<unsigned long long>(markers),
              static_cast<unsigned long long>(bomLines),
              Seconds(output) * 1e3 / n, Seconds(check) / Seconds(open));
}
BENCHMARK(OpenCheckOutput)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
