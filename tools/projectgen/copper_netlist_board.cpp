// pl3_projectgen coppernet <file.p3p> <item>: the board of the netlist from
// copper screen check. R1 and R2 are the two nodes of net "SIG"; R3, on net
// "GND", stands between them on the top-layer track that joins them, so the
// copper makes one net of the three pads and one of them changes its net.
// Prints the view and "pad <designator> <x> <y>" for each pad.
#include <cstdio>

#include "draw/display_builders.h"
#include "edit/window_data.h"
#include "objects/layer_table.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "store/tower.h"
#include "tools/projectgen/projectgen_boards.h"

namespace projectgen {

int WriteCopperNetlistBoard(const char* file, const char* item) {
  CurrentWindowData* block = NewBoard(2);
  if (!block) return 1;
  Tower* definition = PadSymbolDefinition(block->design);
  const pl3::Point r1{kCentreX - 80 * kPixel, kCentreY};
  const pl3::Point r2{kCentreX + 80 * kPixel, kCentreY};
  const pl3::Point r3{kCentreX, kCentreY};
  PlaceSymbol(block->design, definition, "R1", r1, 1, 1);
  PlaceSymbol(block->design, definition, "R2", r2, 1, 2);
  PlaceSymbol(block->design, definition, "R3", r3, 2, 1);
  InsertNet(block->design, "SIG", "R1", "R2");
  Tower* netlist = OpenChildTower(block->design, Type_NetHierGroup);
  Tower* gnd = netlist ? GenerateNet(netlist, 2, "GND", 1, 0) : nullptr;
  for (Tower** t : {&gnd, &netlist, &definition}) ReleaseTower(t);
  InsertTrack(*block, MakeTrackRecord(Layer_Top, r1, r2, 3 * kPixel));
  if (const int failed = SaveBoard(*block, file, item, false)) return failed;
  std::printf("view %d %d %d\n", block->Zoom, block->ViewOriginX, block->ViewOriginY);
  std::printf("pad R1 %d %d\npad R2 %d %d\npad R3 %d %d\n", r1.x, r1.y, r2.x, r2.y, r3.x, r3.y);
  return 0;
}

}  // namespace projectgen
