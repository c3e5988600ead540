// pl3_projectgen groupmove <file.p3p> <item>: the board of the selection
// moving screen check, laid out as the README's first board: three placed
// two-pad parts R1, R2 (side by side) and C1 (below, between them), five
// top-layer tracks joining them round a ring (R1.2 to R2.1; R2.2 down and
// across to C1.2; C1.1 across and up to R1.1), a via on the corner of the
// last leg and a bottom-layer plane under them all, the whole more than 40
// pixels inside the view, where auto-pan leaves it alone. Prints "view <zoom>
// <origin x> <origin y>", "part <designator> <x> <y>" for each part's
// origin (its pads 20 pixels to either side) and "plane <x1> <y1> <x2> <y2>".
#include <cstdio>
#include <cstring>

#include "draw/display_builders.h"
#include "edit/via_insertion.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "objects/graphic_records.h"
#include "objects/layer_table.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "store/tower.h"
#include "tools/projectgen/projectgen_boards.h"

namespace projectgen {

namespace {

void PlacePart(const Tower* design, const Tower* definition, const char* designator, pl3::Point at) {
  Tower* placed = GeneratePlacedSymbol(design, definition, at.x, at.y, {{0, 0}, {0, 0}});
  Tower* group = InsertEmptyEntity(placed, Type_Designator);
  Tower* text = InsertEntity(group, static_cast<std::uint32_t>(std::strlen(designator) + 1), Type_DesignatorString,
                             designator);
  for (Tower** t : {&text, &group, &placed}) ReleaseTower(t);
}

pl3::Point At(std::int32_t x, std::int32_t y) { return {kCentreX + x * kPixel, kCentreY + y * kPixel}; }

}  // namespace

int WriteGroupMoveBoard(const char* file, const char* item) {
  CurrentWindowData* block = NewBoard(2);
  if (!block) return 1;
  Tower* definition = PadRowSymbol(block->design, {"1", "2"}, true);
  const struct {
    const char* designator;
    pl3::Point at;
  } parts[] = {{"R1", At(-50, -40)}, {"R2", At(50, -40)}, {"C1", At(0, 30)}};
  for (const auto& part : parts) PlacePart(block->design, definition, part.designator, part.at);
  ReleaseTower(&definition);
  // The pads stand 20 pixels either side of their part's origin.
  const pl3::Point legs[][2] = {{At(-30, -40), At(30, -40)}, {At(70, -40), At(70, 30)}, {At(70, 30), At(20, 30)},
                                {At(-20, 30), At(-70, 30)},  {At(-70, 30), At(-70, -40)}};
  for (const auto& leg : legs) InsertTrack(*block, MakeTrackRecord(Layer_Top, leg[0], leg[1], 4 * kPixel));
  HolePayload via{};
  if (!MakeRoutingVia(*block, At(-70, 30), &via)) {
    std::fprintf(stderr, "pl3_projectgen: the board has no via size\n");
    return 1;
  }
  Tower* hole = InsertEntity(block->design, sizeof via, Type_Hole, &via);
  ReleaseTower(&hole);
  const pl3::Box plane{kCentreX - 95 * kPixel, kCentreY - 65 * kPixel, kCentreX + 95 * kPixel,
                       kCentreY + 55 * kPixel};
  Tower* made = GeneratePlane(block->design, Layer_Bottom, plane, 0);
  ReleaseTower(&made);
  if (const int failed = SaveBoard(*block, file, item, false)) return failed;
  std::printf("view %d %d %d\n", block->Zoom, block->ViewOriginX, block->ViewOriginY);
  for (const auto& part : parts) std::printf("part %s %d %d\n", part.designator, part.at.x, part.at.y);
  std::printf("plane %d %d %d %d\n", plane.xmin, plane.ymin, plane.xmax, plane.ymax);
  return 0;
}

}  // namespace projectgen
