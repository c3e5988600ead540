// A schematic item stream opened end to end, headless: the stream is parsed
// under a project parent, a stream whose root is a Schematic becomes the
// pending item of a new schematic window (RetrieveSchematicWindowData reads
// page 1's window data and saved view, WM_CREATE builds the window, the view
// is painted), then every page is shown and painted in turn, the placed
// pins' Xrefs are refreshed and each placed symbol's definition, pins, gates
// and designator are read, and the window is closed. Pages without their
// window data or saved view, short symbol records, placed pins naming no
// definition pin, package links naming nothing and attributes without their
// text must give a message or be skipped, never crash or be read past.
// Seeds: the committed corpus and the schematics written by
// schematic_fuzz_seeds at build time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/console_action_seams.h"
#include "draw/view_redraw.h"
#include "edit/schematic_pins.h"
#include "edit/window_data.h"
#include "fuzz/schematic/schematic_stream_window.h"
#include "objects/attribute_services.h"
#include "platform/user.h"
#include "schematic/gate_lists.h"
#include "schematic/package_records.h"
#include "schematic/schematic_pages.h"
#include "schematic/schematic_records.h"
#include "schematic/schematic_window.h"
#include "store/tower.h"

namespace {

// Far above the seeds (a few KiB) and what mutation makes of them.
constexpr std::size_t kLargestInput = 1 << 18;
// Bound the work of one input.
constexpr std::int32_t kMostPages = 8;
constexpr int kMostSymbols = 32;
constexpr int kMostPins = 8;

void Paint(HWND window) {
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
}

void ReadSymbols(const Tower* page) {
  Tower* symbols = GetChildTower(page, Type_PlacedSchematicSymbol);
  for (int n = 0; symbols && n < kMostSymbols && FindNextEntity(symbols); ++n) {
    LastLevel(symbols).flags |= kLevelPositioned;
    Tower* definition = GetSymbolDefinition(symbols);
    ReleaseTower(&definition);
    pl3::Point point{};
    for (int i = 0; i < kMostPins && GetSchematicSymbolPinPoint(symbols, i, &point); ++i) {}
    std::string designator;
    GetSymbolGateNames(symbols, &designator);
    FreeGateList(BuildSymbolGateList(symbols));
    Tower* schematic = PackageSchematicOf(symbols);
    Tower* instance = schematic ? FindSymbolPackageInstance(symbols, schematic) : nullptr;
    Tower* package = instance ? GetPackageDefinition(instance) : nullptr;
    ReleaseTower(&package);
    ReleaseTower(&instance);
    ReleaseTower(&schematic);
    for (std::uint32_t kind : {LocatorKind_Designator, LocatorKind_Value, LocatorKind_Name})
      GetAttributeValue(symbols, kind);
  }
  ReleaseTower(&symbols);
}

void Exercise(HWND window) {
  Paint(window);
  CurrentWindowData* block = SchematicWindowData(window);
  if (!block || !block->design) return;
  Tower* schematic = SchematicOfBlock(*block);
  if (!schematic) return;
  RefreshPlacedPinXrefs(schematic);
  const std::int32_t counter = PageCounterOf(schematic);
  for (std::int32_t number = 1; number < counter && number <= kMostPages; ++number) {
    if (!ShowSchematicPage(block, number)) continue;
    RedrawView(window);
    Paint(window);
    ReadSymbols(block->design);
  }
  ReleaseTower(&schematic);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLargestInput) return -1;  // not kept in the corpus
  OpenSchematicStreamInWindow(data, size, &Exercise);
  return 0;
}
