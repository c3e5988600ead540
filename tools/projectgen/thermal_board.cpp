// pl3_projectgen thermal <file.p3p> <item>: the board of the thermal break
// screen check, the only item of a new project. Four placed symbols of one
// round through pad each, the four nodes of net "GND", on a top-layer plane
// that has no net yet; its thermal settings ask for 15-thou prongs. Prints
// the view, "plane <x1> <y1> <x2> <y2>" and "pad <x> <y>" for each pad.
// With "tight" the plane is GND's already and a fifth pad, the one node of
// net "SIG", stands 5 thou off the first pad's edge, under the board's
// 8 thou: a board the design rule check refuses.
#include <cstdio>

#include "edit/window_data.h"
#include "objects/layer_table.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "pcb/thermal_breaks.h"
#include "store/tower.h"
#include "tools/projectgen/projectgen_boards.h"

namespace projectgen {

int WriteThermalBoard(const char* file, const char* item, bool tight) {
  CurrentWindowData* block = NewBoard(2);
  if (!block) return 1;
  const Tower* design = block->design;
  Tower* netlist = InsertEntity(design, 0, Type_NetHierGroup, nullptr);
  Tower* net = GenerateNet(netlist, 1, "GND", 4, 0);  // its ratsnest not shown
  Tower* definition = GenerateRoundPadDefinition(design, {{0, 0}}, 8 * kPixel);
  const pl3::Point pads[4] = {{kCentreX - 50 * kPixel, kCentreY - 50 * kPixel},
                              {kCentreX + 50 * kPixel, kCentreY - 50 * kPixel},
                              {kCentreX - 50 * kPixel, kCentreY + 50 * kPixel},
                              {kCentreX + 50 * kPixel, kCentreY + 50 * kPixel}};
  for (std::uint32_t node = 1; node <= 4; ++node) {
    Tower* symbol = GeneratePlacedSymbol(design, definition, pads[node - 1].x, pads[node - 1].y, {{1, node}});
    ReleaseTower(&symbol);
  }
  if (tight) {
    Tower* signal = GenerateNet(netlist, 2, "SIG", 1, 0);
    Tower* symbol = GeneratePlacedSymbol(design, definition, pads[0].x + 18 * kPixel, pads[0].y, {{2, 1}});
    ReleaseTower(&symbol);
    ReleaseTower(&signal);
  }
  const pl3::Box plane{kCentreX - 110 * kPixel, kCentreY - 110 * kPixel, kCentreX + 110 * kPixel,
                       kCentreY + 110 * kPixel};
  Tower* made = GeneratePlane(design, Layer_Top, plane, tight ? 1 : 0);
  // Line size 5 is 15 thou.
  ThermalSettings settings = kDefaultThermalSettings;
  settings.widthIndex = 5;
  Tower* stored = InsertEntity(design, sizeof settings, Type_ThermalSettings, &settings);
  for (Tower** t : {&netlist, &net, &definition, &made, &stored}) ReleaseTower(t);
  if (const int failed = SaveBoard(*block, file, item, false)) return failed;
  std::printf("view %d %d %d\n", block->Zoom, block->ViewOriginX, block->ViewOriginY);
  std::printf("plane %d %d %d %d\n", plane.xmin, plane.ymin, plane.xmax, plane.ymax);
  for (const pl3::Point& p : pads) std::printf("pad %d %d\n", p.x, p.y);
  return 0;
}

}  // namespace projectgen
