// pl3_projectgen statusboard <file.p3p> <item> [<layers>]: the board of the
// status bar window check, on two copper layers (or as many as given). Its
// netlist names R1 and R2 ("RES", "10k"), both placed on the top side, apart;
// two tracks of the board's default width and two vias of its default via
// size lie below them, each pair apart from the others, so that a rectangle
// takes one pair alone. The coordinate origin is the board's middle; the
// view shows 30 pixels a millimetre (48,000 world units a pixel), so that
// every millimetre of the grid falls on a pixel, the middle 360 pixels right
// of the view's left edge and 300 below its top. Items stand at whole
// millimetres from the middle. Prints "view <zoom> <origin x> <origin y>",
// then "part <designator> <x> <y>", "track <x1> <y1> <x2> <y2>" and
// "via <x> <y>" in world units.
#include <cstdio>
#include <cstdlib>

#include "draw/display_builders.h"
#include "edit/placed_symbol_parts.h"
#include "edit/via_insertion.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "objects/graphic_records.h"
#include "objects/layer_table.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "store/tower.h"
#include "tools/projectgen/projectgen_boards.h"

namespace projectgen {

namespace {

constexpr std::int32_t kStatusZoom = 48000;
constexpr std::int32_t kMillimetre = 1440000;

pl3::Point Mm(std::int32_t x, std::int32_t y) { return {kCentreX + x * kMillimetre, kCentreY + y * kMillimetre}; }

}  // namespace

int WriteStatusBoard(const char* file, const char* item, std::uint32_t layers) {
  if (layers < 2 || layers > 16 || layers % 2) {
    std::fprintf(stderr, "pl3_projectgen: a board has an even number of copper layers, 2 to 16\n");
    return 2;
  }
  CurrentWindowData* block = NewBoard(layers);
  if (!block || !block->sizeTable) return 1;
  block->Zoom = kStatusZoom;
  block->ViewOriginX = kCentreX / kStatusZoom - 360;
  block->ViewOriginY = kCentreY / kStatusZoom - 300;
  block->CoordinateOrigin = {kCentreX, kCentreY};
  // New tracks go on the top copper, as on a board made with New PCB.
  block->RoutingLayer = Layer_Top;
  const Tower* design = block->design;

  Tower* netlist = InsertEmptyEntity(design, Type_NetHierGroup);
  AddNetlistComponent(netlist, "R1", "RES", "10k", {"", ""});
  AddNetlistComponent(netlist, "R2", "RES", "10k", {"", ""});
  ReleaseTower(&netlist);
  Tower* definition = PadRowSymbol(design, {"1", "2"}, true);
  const struct {
    const char* designator;
    pl3::Point at;
  } parts[] = {{"R1", Mm(-4, -4)}, {"R2", Mm(4, -4)}};
  for (const auto& part : parts) {
    Tower* placed = GeneratePlacedSymbol(design, definition, part.at.x, part.at.y, {{0, 0}, {0, 0}});
    // The designator is kept, not shown: a click on the body takes the part alone.
    Tower* group = InsertEmptyEntity(placed, Type_Designator);
    AddPlacedText(group, Type_DesignatorString, part.designator);
    ReleaseTower(&group);
    ReleaseTower(&placed);
  }
  ReleaseTower(&definition);

  const SizeList& lines = (*block->sizeTable)[SizeKind_Lines];
  if (lines.defaultIndex >= lines.count()) {
    std::fprintf(stderr, "pl3_projectgen: the board has no track width\n");
    return 1;
  }
  const pl3::Point tracks[2][2] = {{Mm(-5, 0), Mm(-3, 0)}, {Mm(3, 0), Mm(5, 0)}};
  for (const auto& ends : tracks) {
    pl3::TrackLayout track = MakeTrackRecord(Layer_Top, ends[0], ends[1], lines.entries[lines.defaultIndex].value1);
    track.head.sizeFlags = kSizeByIndex;
    track.head.sizeIndex = lines.defaultIndex;
    InsertTrack(*block, track);
  }
  const pl3::Point vias[] = {Mm(-4, 4), Mm(4, 4)};
  for (const pl3::Point at : vias) {
    HolePayload via{};
    if (!MakeRoutingVia(*block, at, &via)) {
      std::fprintf(stderr, "pl3_projectgen: the board has no via size\n");
      return 1;
    }
    Tower* hole = InsertEntity(design, sizeof via, Type_Hole, &via);
    ReleaseTower(&hole);
  }
  if (const int failed = SaveBoard(*block, file, item, false)) return failed;
  std::printf("view %d %d %d\n", block->Zoom, block->ViewOriginX, block->ViewOriginY);
  for (const auto& part : parts) std::printf("part %s %d %d\n", part.designator, part.at.x, part.at.y);
  for (const auto& ends : tracks) std::printf("track %d %d %d %d\n", ends[0].x, ends[0].y, ends[1].x, ends[1].y);
  for (const pl3::Point at : vias) std::printf("via %d %d\n", at.x, at.y);
  return 0;
}

}  // namespace projectgen
