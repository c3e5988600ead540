// pl3_projectgen drc <file.p3p> <item>: the board of the design rule check
// screen check, the only item of a new project. Net "SIG" joins two round
// pads across the view with a straight top-layer track; net "GND" joins two
// pads below them with a track that climbs to run 3 pixels (7.5 thou) under
// SIG's track: a clearance fault drawn on purpose. Prints the view, "pad
// <net> <x> <y>" for each pad and "fault <x> <y>" for the middle of the
// stretch that is too close.
#include <cstdio>

#include "draw/display_builders.h"
#include "edit/window_data.h"
#include "objects/layer_table.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "store/tower.h"
#include "tools/projectgen/projectgen_boards.h"

namespace projectgen {

int WriteDRCBoard(const char* file, const char* item) {
  CurrentWindowData* block = NewBoard(2);
  if (!block) return 1;
  const Tower* design = block->design;
  Tower* netlist = InsertEntity(design, 0, Type_NetHierGroup, nullptr);
  Tower* sig = GenerateNet(netlist, 1, "SIG", 2, 0);
  Tower* gnd = GenerateNet(netlist, 2, "GND", 2, 0);
  Tower* definition = GenerateRoundPadDefinition(design, {{0, 0}}, 8 * kPixel);
  struct Pad {
    pl3::Point at;
    std::uint32_t net, node;
  };
  const Pad pads[4] = {{{kCentreX - 100 * kPixel, kCentreY}, 1, 1},
                       {{kCentreX + 100 * kPixel, kCentreY}, 1, 2},
                       {{kCentreX - 60 * kPixel, kCentreY + 60 * kPixel}, 2, 1},
                       {{kCentreX + 60 * kPixel, kCentreY + 60 * kPixel}, 2, 2}};
  for (const Pad& p : pads) {
    Tower* symbol = GeneratePlacedSymbol(design, definition, p.at.x, p.at.y, {{p.net, p.node}});
    ReleaseTower(&symbol);
  }
  const std::int32_t width = kPixel / 2;
  const std::int32_t under = kCentreY + 3 * kPixel;
  InsertTrack(*block, MakeTrackRecord(Layer_Top, pads[0].at, pads[1].at, width));
  InsertTrack(*block, MakeTrackRecord(Layer_Top, pads[2].at, {pads[2].at.x, under}, width));
  InsertTrack(*block, MakeTrackRecord(Layer_Top, {pads[2].at.x, under}, {pads[3].at.x, under}, width));
  InsertTrack(*block, MakeTrackRecord(Layer_Top, {pads[3].at.x, under}, pads[3].at, width));
  for (Tower** t : {&netlist, &sig, &gnd, &definition}) ReleaseTower(t);
  if (const int failed = SaveBoard(*block, file, item, false)) return failed;
  std::printf("view %d %d %d\n", block->Zoom, block->ViewOriginX, block->ViewOriginY);
  for (const Pad& p : pads) std::printf("pad %u %d %d\n", p.net, p.at.x, p.at.y);
  std::printf("fault %d %d\n", kCentreX, kCentreY + 3 * kPixel / 2);
  return 0;
}

}  // namespace projectgen
