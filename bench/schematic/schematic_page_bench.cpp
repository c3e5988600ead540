// Page switching in a schematic window: two pages of 2,000 placed symbols
// (eight definitions of a four-line body and four pins, each placed symbol
// with its four placed pins) and 4,000 wires, shown in turn through
// ShowSchematicPage and redrawn with RedrawView, against the same page tower
// found bare (FindPage) and drawn straight into the same surface by the box
// walk, with no view saved or loaded. Before timing, each page is drawn both
// ways and the two pictures must be the same pixels, and not empty; then the
// two run in turn in one loop. Counter switch_vs_bare: the time of one switch
// and redraw over that of one bare drawing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/application_globals.h"
#include "app/console_action_seams.h"
#include "app/consoles.h"
#include "app/document_open.h"
#include "app/core_utilities.h"
#include "app/settings_block.h"
#include "draw/item_search_seams.h"
#include "draw/view_redraw.h"
#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "geometry/view_mapping.h"
#include "objects/colours.h"
#include "objects/type_codes.h"
#include "platform/gdi.h"
#include "platform/mdi.h"
#include "platform/user.h"
#include "schematic/schematic_pages.h"
#include "schematic/schematic_records.h"
#include "schematic/schematic_window.h"
#include "store/filing_seams.h"
#include "store/node_pool.h"
#include "store/tower.h"
#include "tests/schematic/schematic_fixture_records.h"

namespace {

constexpr int kScreenWidth = 1600, kScreenHeight = 1200;
constexpr int kSymbolsPerPage = 2000;
constexpr int kWiresPerPage = 4000;
constexpr int kDefinitions = 8;
constexpr int kPinsPerSymbol = 4;
constexpr std::int32_t kMil = 36576;
constexpr std::int32_t kPageOrigin = 1005840000;
constexpr int kColumns = 50;  // 50 x 40 symbols, 400 mil apart

using schematictest::AddRecord;
using schematictest::PinOrigin;

void AddLine(const Tower* parent, std::uint16_t type, std::int32_t x1, std::int32_t y1, std::int32_t x2,
             std::int32_t y2) {
  schematictest::AddLine(parent, type, {x1, y1}, {x2, y2}, 2 * kMil, GetTypeColour(type));
}

struct Definition {
  std::uint32_t ref;
  std::uint32_t pins[kPinsPerSymbol];
};

// A body of four lines 200 by 100 mil and a pin at each corner.
Definition AddDefinition(const Tower* schematic, int k) {
  Definition d{};
  Tower* definition = InsertEmptyEntity(schematic, Type_SchematicSymbolDefinition);
  d.ref = NodeRefOf(TowerEntity(definition));
  const std::int32_t w = (150 + 10 * k) * kMil, h = 100 * kMil;
  AddLine(definition, Type_Track, 0, 0, w, 0);
  AddLine(definition, Type_Track, w, 0, w, h);
  AddLine(definition, Type_Track, w, h, 0, h);
  AddLine(definition, Type_Track, 0, h, 0, 0);
  const PinOrigin corners[kPinsPerSymbol] = {{0, 0, 0, 0}, {w, 0, 0, 0}, {w, h, 0, 0}, {0, h, 0, 0}};
  for (int p = 0; p < kPinsPerSymbol; ++p) {
    Tower* pin = InsertEmptyEntity(definition, Type_SymbolPin);
    d.pins[p] = NodeRefOf(TowerEntity(pin));
    AddRecord(pin, Type_Origin, corners[p]);
    ReleaseTower(&pin);
  }
  ReleaseTower(&definition);
  return d;
}

pl3::Point SymbolAt(int k, int page) {
  return {kPageOrigin + (k % kColumns) * 400 * kMil + page * 50 * kMil,
          kPageOrigin + (k / kColumns) * 400 * kMil + page * 30 * kMil};
}

// 2,000 placed symbols, then two wires from each: one to the next symbol's
// first pin, one down to the symbol below.
void FillPage(const Tower* page, int number, const std::vector<Definition>& definitions) {
  for (int k = 0; k < kSymbolsPerPage; ++k) {
    const Definition& d = definitions[static_cast<std::size_t>((k + number) % kDefinitions)];
    Tower* symbol = InsertEmptyEntity(page, Type_PlacedSchematicSymbol);
    AddRecord(symbol, Type_SchematicSymbol, SchematicSymbolRecord{0, d.ref, static_cast<std::uint32_t>(k + 1)});
    pl3::Transform t = pl3::kIdentityTransform;
    const pl3::Point at = SymbolAt(k, number);
    t.tx = at.x;
    t.ty = at.y;
    AddRecord(symbol, Type_Transform, t);
    for (int p = 0; p < kPinsPerSymbol; ++p) {
      Tower* pin = InsertEmptyEntity(symbol, Type_PlacedSymbolPin);
      AddRecord(pin, Type_PlacedPinLink, PlacedPinLinkRecord{d.pins[p], static_cast<std::uint32_t>(p + 1)});
      ReleaseTower(&pin);
    }
    ReleaseTower(&symbol);
  }
  for (int k = 0; k < kWiresPerPage / 2; ++k) {
    const pl3::Point from = SymbolAt(k, number);
    const pl3::Point right = SymbolAt((k + 1) % kSymbolsPerPage, number);
    const pl3::Point below = SymbolAt((k + kColumns) % kSymbolsPerPage, number);
    AddLine(page, Type_Wire, from.x + 300 * kMil, from.y + 50 * kMil, right.x, right.y);
    AddLine(page, Type_Wire, from.x, from.y + 100 * kMil, below.x, below.y);
  }
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

struct Sheets {
  HWND frame = nullptr;
  HWND window = nullptr;
  CurrentWindowData* block = nullptr;
  Tower* schematic = nullptr;
  std::size_t pixels = 0;
  bool ready = false;
};

// A headless frame with its MDI client and diagram console, and a new
// schematic of two filled pages in a maximised window, both pages in the
// same view with the grid off.
Sheets& TheSheets() {
  static Sheets s = [] {
    Sheets made;
    pl3::SetScreenSize(kScreenWidth, kScreenHeight);
    InitialiseApplication();  // the store, the walk handlers and the colours
    Settings = ReadSettings();
    WNDCLASSA wc{};
    wc.lpfnWndProc = &FrameProc;
    wc.lpszClassName = "SchematicBenchFrame";
    RegisterClassA(&wc);
    made.frame = CreateWindowExA(0, "SchematicBenchFrame", "", WS_OVERLAPPEDWINDOW, 0, 0, kScreenWidth,
                                 kScreenHeight, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(made.frame, SW_SHOW);
    FrameWindow = made.frame;
    CLIENTCREATESTRUCT ccs{nullptr, 2455};
    MDIClientWindow = CreateWindowExA(0, "mdiclient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, kScreenWidth,
                                      kScreenHeight, made.frame, nullptr, nullptr, &ccs);
    RegisterConsoleClass(nullptr);
    DiagramConsoleWindow =
        CreateWindowExA(0, "CONSOLECLASS", "", WS_CHILD, 0, 0, 300, 100, made.frame, nullptr, nullptr, nullptr);
    RegisterSchematicWindowClass(nullptr);
    SetActiveWindow(made.frame);
    HWND child = nullptr;
    RunDocumentCommand(made.frame, nullptr, 285, nullptr, &child);
    made.window = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0));
    made.block = made.window ? SchematicWindowData(made.window) : nullptr;
    if (!made.block) return made;
    ActiveWindowData = made.block;
    DoSchematicCommand(made.window, 2289, 0);  // page 2
    made.schematic = SchematicOfBlock(*made.block);
    std::vector<Definition> definitions;
    for (int k = 0; k < kDefinitions; ++k) definitions.push_back(AddDefinition(made.schematic, k));
    for (int number : {1, 2}) {
      Tower* page = FindPage(made.schematic, static_cast<std::uint32_t>(number));
      if (!page) return made;
      FillPage(page, number, definitions);
      ReleaseTower(&page);
    }
    // The pages' 20,000 by 16,000 mil fill the view.
    for (int shown : {2, 1}) {
      ShowSchematicPage(made.block, shown);
      if (made.block->Grids) *static_cast<std::uint8_t*>(made.block->Grids) &= ~1u;
      made.block->Zoom = 20000 * kMil / (kScreenWidth - 100);
      made.block->ViewOriginX = kPageOrigin / static_cast<std::int32_t>(made.block->Zoom) - 20;
      made.block->ViewOriginY = kPageOrigin / static_cast<std::int32_t>(made.block->Zoom) - 20;
      UpdateViewGlobals();
    }
    made.pixels = made.block->Surface.width * made.block->Surface.height;
    made.ready = made.pixels > 0;
    return made;
  }();
  return s;
}

// The window's way: the page shown (its view saved and the other's loaded)
// and the whole view redrawn.
void SwitchAndRedraw(Sheets& s, int number) {
  ShowSchematicPage(s.block, number);
  RedrawView(s.window);
}

// The bare way: the page found and walked over the view's box into the same
// plane, coloured as the window's redraw colours it.
void DrawBare(Sheets& s, int number) {
  CurrentWindowData& w = *s.block;
  BindViewSurface(s.window);
  Tower* page = FindPage(s.schematic, static_cast<std::uint32_t>(number));
  RECT client{};
  GetClientRect(s.window, &client);
  pl3::Box box{client.left, client.top, client.right + 1, client.bottom + 1};
  UpdateViewGlobals();
  pl3::ViewBoxToWorld(&box);
  const std::uint32_t fill = pl3::g_raster.fillValue;
  pl3::ViewClip* const savedClip = pl3::g_raster.clip;
  pl3::ViewClip clip{0, 0, client.right, client.bottom, static_cast<std::int32_t>(pl3::g_raster.width),
                     static_cast<std::int32_t>(pl3::g_raster.height)};
  clip.xmax = std::min<std::int32_t>(clip.xmax, clip.width - 1);
  clip.ymax = std::min<std::int32_t>(clip.ymax, clip.height - 1);
  pl3::g_raster.clip = &clip;
  pl3::g_raster.fillValue = static_cast<std::uint32_t>(w.BackgroundIndex);
  pl3::SetPlaneRect(clip.xmin, clip.ymin, clip.xmax, clip.ymax);
  pl3::g_raster.fillValue = fill;
  const pl3::Transform walk = w.BaseTransform;
  FindItemsInBox(&box, page, &walk, 0);
  pl3::ColourisePlaneByByte();
  pl3::g_raster.fillValue = fill;
  pl3::g_raster.clip = savedClip;
  InvalidateRect(s.window, nullptr, FALSE);
  ReleaseTower(&page);
}

std::vector<std::uint32_t> Picture(const Sheets& s) {
  const std::uint32_t* p = s.block->Surface.colourBuffer;
  return {p, p + s.pixels};
}

// Both ways give the same, non-empty, picture of each page, and the pages differ.
bool SameDrawing(Sheets& s) {
  std::vector<std::uint32_t> pictures[2];
  for (int number : {1, 2}) {
    SwitchAndRedraw(s, 3 - number);
    SwitchAndRedraw(s, number);
    const std::vector<std::uint32_t> window = Picture(s);
    std::fill(s.block->Surface.colourBuffer, s.block->Surface.colourBuffer + s.pixels, 0u);
    DrawBare(s, number);
    std::size_t drawn = 0;
    for (std::uint32_t pixel : window) drawn += pixel != window[0];
    if (Picture(s) != window) return false;
    if (drawn < s.pixels / 50) return false;
    pictures[number - 1] = window;
  }
  return pictures[0] != pictures[1];
}

// The switch and redraw against the bare drawing, in turn (the first swapped
// every iteration), each showing the other page from the one it last drew.
void PageSwitchAgainstBare(benchmark::State& state) {
  Sheets& s = TheSheets();
  if (!s.ready) {
    state.SkipWithError("the schematic window could not be made");
    return;
  }
  if (!SameDrawing(s)) {
    state.SkipWithError("the window and the bare walk drew different pictures");
    return;
  }
  using Clock = std::chrono::steady_clock;
  double switchSeconds = 0, bareSeconds = 0;
  int number = 1;
  bool switchFirst = true;
  const auto timed = [&](void (*call)(Sheets&, int), double* seconds) {
    number = 3 - number;
    const auto start = Clock::now();
    call(s, number);
    benchmark::DoNotOptimize(s.block->Surface.colourBuffer[s.pixels / 2]);
    benchmark::ClobberMemory();
    *seconds += std::chrono::duration<double>(Clock::now() - start).count();
  };
  for (auto _ : state) {
    if (switchFirst) {
      timed(&SwitchAndRedraw, &switchSeconds);
      timed(&DrawBare, &bareSeconds);
    } else {
      timed(&DrawBare, &bareSeconds);
      timed(&SwitchAndRedraw, &switchSeconds);
    }
    switchFirst = !switchFirst;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["switch_ms"] = 1e3 * switchSeconds / n;
  state.counters["bare_ms"] = 1e3 * bareSeconds / n;
  state.counters["switch_vs_bare"] = switchSeconds / bareSeconds;
  std::printf("page switch and redraw / bare drawing = %.2f\n", switchSeconds / bareSeconds);
}
BENCHMARK(PageSwitchAgainstBare)->Unit(benchmark::kMillisecond);

}  // namespace
