/*
 * Builds a two-layer board from three top-layer tracks and one placed symbol, saves it as a
 * project and prints where everything lies. The pad list drives both the symbol's geometry and the
 * printed positions, while the swap group refers to the same pads by designator and pin name, so
 * the strings must agree. Printing waits until the save has succeeded, so a failed save leaves no
 * coordinates on standard output.
 */
#include "tools/projectgen/rip_up_board.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "draw/display_builders.h"
#include "edit/window_data.h"
#include "objects/version_records.h"
#include "objects/layer_table.h"
#include "objects/pad_names.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "pcb/pin_swap.h"
#include "store/tower.h"
#include "tools/projectgen/projectgen_boards.h"

namespace projectgen {

namespace {

constexpr std::int32_t kMm = 1'440'000;

struct NamedPad {
  const char* name;
  pl3::Point at;
};

void AddText(const Tower* parent, std::uint16_t code, const char* text) {
  // The extra byte stores the terminating zero with the text.
  Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(std::strlen(text) + 1), code, text);
  ReleaseTower(&t);
}

// The symbol definition of the pads, placed at `at` as `designator`.
void PlacePads(const Tower* design, const char* designator, pl3::Point at, const std::vector<NamedPad>& pads) {
  Tower* definition = InsertEmptyEntity(design, Type_SymbolDefinition);
  AddVersionRecord(definition, kPcbSymbolDesignVersion);
  Tower* stack = GeneratePadStack(definition, kMm / 4, kMm / 2);
  std::uint32_t xref = 0;
  for (const NamedPad& p : pads) {
    // Pads are given in world positions but stored relative to the symbol's origin: pad "2" at (7,
    // 6) in a symbol placed at (7, 3) becomes (0, 3 mm). Xrefs run from 1 in list order.
    Tower* pad = GeneratePad(definition, stack, ++xref, {p.at.x - at.x, p.at.y - at.y});
    SetPadLabel(pad, p.name);
    ReleaseTower(&pad);
  }
  // One default pin per pad, given no net or node here; the count follows the pad list.
  Tower* instance = GeneratePlacedSymbol(design, definition, at.x, at.y, std::vector<GeneratedPin>(pads.size()));
  Tower* group = InsertEmptyEntity(instance, Type_Designator);
  AddText(group, Type_DesignatorString, designator);
  for (Tower** t : {&group, &instance, &stack, &definition}) ReleaseTower(t);
}

// The component's Imported Symbol with one swap group of the pins, in order.
void AddSwapGroup(const Tower* design, const char* designator, const std::vector<const char*>& pins) {
  Tower* netlist = InsertEmptyEntity(design, Type_NetHierGroup);
  Tower* symbol = InsertEmptyEntity(netlist, Type_ImportedSymbol);
  AddText(symbol, Type_ImportedDesignator, designator);
  Tower* group = InsertEmptyEntity(symbol, kTypeSwapGroup);
  // Children come newest first: the last pin is stored first.
  for (auto pin = pins.rbegin(); pin != pins.rend(); ++pin) AddText(group, kTypeSwapPinName, *pin);
  for (Tower** t : {&group, &symbol, &netlist}) ReleaseTower(t);
}

}  // namespace

int WriteRipUpBoard(const char* file, const char* item) {
  CurrentWindowData* block = NewBoard(2);
  if (!block) return 1;
  // Integer division drops the part below a whole millimetre: 384048000 / 1440000 gives 266, so
  // the centre becomes 383040000 on both axes and each offset from it stays on the grid.
  const pl3::Point c{kCentreX / kMm * kMm, kCentreY / kMm * kMm};
  const auto at = [&](int x, int y) { return pl3::Point{c.x + x * kMm, c.y + y * kMm}; };
  const std::int32_t half = kMm / 5;
  // The last two tracks share the end point (-1, 0), which makes them one run; the first lies 8 mm
  // away in y.
  const pl3::TrackLayout tracks[] = {
      MakeTrackRecord(Layer_Top, at(-6, -8), at(-1, -8), half),
      MakeTrackRecord(Layer_Top, at(-6, 0), at(-1, 0), half),
      MakeTrackRecord(Layer_Top, at(-1, 0), at(4, 0), half),
  };
  for (const pl3::TrackLayout& t : tracks) InsertTrack(*block, t);
  const std::vector<NamedPad> pads = {{"1", at(7, 3)}, {"2", at(7, 6)}, {"3", at(7, 9)}};
  PlacePads(block->design, "U1", at(7, 3), pads);
  AddSwapGroup(block->design, "U1", {"1", "2", "3"});
  if (const int failed = SaveBoard(*block, file, item, false)) return failed;
  std::printf("view %d %d %d\n", block->Zoom, block->ViewOriginX, block->ViewOriginY);
  for (const pl3::TrackLayout& t : tracks) PrintTrack(t);
  for (const NamedPad& p : pads) std::printf("pad U1 %s %d %d\n", p.name, p.at.x, p.at.y);
  return 0;
}

}  // namespace projectgen
