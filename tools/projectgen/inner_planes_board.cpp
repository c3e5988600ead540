// pl3_projectgen innerplanes <file.p3p> <item>: a four-layer board whose
// inner layers are planes, Inner 1 of net VCC and Inner 2 of net GND, with
// parts on both sides over them: R1 and R2 on the top, C1 and C2 turned over
// onto the bottom, each the parts library's footprint (two round through
// pads 1/10 inch apart), named and valued by the netlist. VCC (R1.1, C1.2,
// C2.1) and GND (R2.2, C1.1, C2.2) reach their planes alone; VIN joins R1.2
// to R2.1 over every copper layer, a track on each joined to the next by a
// via. The view shows the board at 1/400 inch a pixel. Prints "view <zoom>
// <origin x> <origin y>", "pad <designator>.<pin> <net> <top|bottom> <x>
// <y>" for each pad and "plane <layer> <net> <x1> <y1> <x2> <y2>" for each
// plane.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "draw/display_builders.h"
#include "edit/window_data.h"
#include "geometry/transform.h"
#include "objects/graphic_records.h"
#include "objects/layer_table.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "store/tower.h"
#include "tools/projectgen/projectgen_boards.h"

namespace projectgen {

namespace {

constexpr std::int32_t kThou = 36576;
constexpr std::uint32_t kVcc = 1, kGnd = 2, kVin = 3;
constexpr const char* kNetNames[] = {"", "VCC", "GND", "VIN"};
// The footprint's pads stand this far either side of its origin.
constexpr std::int32_t kHalfPitch = 50 * kThou;
constexpr std::int32_t kViaLand = 15 * kThou;
constexpr std::int32_t kTrackHalfWidth = 5 * kThou;

pl3::Point At(std::int32_t xThou, std::int32_t yThou) { return {kCentreX + xThou * kThou, kCentreY + yThou * kThou}; }

struct Part {
  const char* designator;
  pl3::Point at;
  bool bottom;
  GeneratedPin pins[2];  // pads "1" and "2"
};

// A part turned over onto the bottom is mirrored across its origin, as a
// flip leaves it: its pad "1" stands right of the origin.
void Place(const Tower* design, const Tower* definition, const Part& part) {
  Tower* placed = GeneratePlacedSymbol(design, definition, part.at.x, part.at.y, {part.pins[0], part.pins[1]});
  if (part.bottom) {
    if (auto* info = static_cast<std::uint32_t*>(GetEntityData(placed, Type_SymbolInstanceInfo))) info[0] |= 0x2;
    if (auto* t = static_cast<pl3::Transform*>(GetEntityData(placed, Type_Transform))) t->a = -t->a;
  }
  Tower* group = InsertEmptyEntity(placed, Type_Designator);
  const std::size_t length = std::char_traits<char>::length(part.designator) + 1;
  Tower* text = InsertEntity(group, static_cast<std::uint32_t>(length), Type_DesignatorString, part.designator);
  for (Tower** t : {&text, &group, &placed}) ReleaseTower(t);
  for (int pin = 0; pin < 2; ++pin) {
    const std::int32_t side = (pin == 0) == part.bottom ? 1 : -1;
    std::printf("pad %s.%d %s %s %d %d\n", part.designator, pin + 1, kNetNames[part.pins[pin].net],
                part.bottom ? "bottom" : "top", part.at.x + side * kHalfPitch, part.at.y);
  }
}

}  // namespace

int WriteInnerPlanesBoard(const char* file, const char* item) {
  CurrentWindowData* block = NewBoard(4);
  if (!block) return 1;
  const Tower* design = block->design;
  Tower* netlist = InsertEmptyEntity(design, Type_NetHierGroup);
  AddNamedNet(netlist, kVcc, "VCC", {"R1.1", "C1.2", "C2.1"});
  AddNamedNet(netlist, kGnd, "GND", {"R2.2", "C1.1", "C2.2"});
  AddNamedNet(netlist, kVin, "VIN", {"R1.2", "R2.1"});
  AddNetlistComponent(netlist, "R1", "RES", "10k", {"VCC", "VIN"});
  AddNetlistComponent(netlist, "R2", "RES", "10k", {"VIN", "GND"});
  AddNetlistComponent(netlist, "C1", "CAP", "100n", {"GND", "VCC"});
  AddNetlistComponent(netlist, "C2", "CAP", "100n", {"VCC", "GND"});
  Tower* definition = PadRowSymbol(design, {"1", "2"}, true);
  const Part parts[] = {{"R1", At(-150, -100), false, {{kVcc, 1}, {kVin, 1}}},
                        {"R2", At(150, -100), false, {{kVin, 2}, {kGnd, 1}}},
                        {"C1", At(-150, 100), true, {{kGnd, 2}, {kVcc, 2}}},
                        {"C2", At(150, 100), true, {{kVcc, 3}, {kGnd, 3}}}};
  std::printf("view %d %d %d\n", block->Zoom, block->ViewOriginX, block->ViewOriginY);
  for (const Part& part : parts) Place(design, definition, part);
  // VIN from R1.2 to R2.1: top, Inner 1, Inner 2 and bottom, a via at each change.
  const std::uint8_t layers[4] = {Layer_Top, 2, 3, Layer_Bottom};
  bool done = true;
  for (int k = 0; k < 4; ++k) {
    const pl3::Point from = At(-100 + 50 * k, -100), to = At(-50 + 50 * k, -100);
    pl3::TrackLayout track = MakeTrackRecord(layers[k], from, to, kTrackHalfWidth);
    track.head.netIds[0] = kVin;
    InsertTrack(*block, track);
    if (k < 3) done = InsertBoardVia(*block, to, kViaLand, kVin) && done;
  }
  const pl3::Point low = At(-300, -250), high = At(300, 250);
  const pl3::Box box{low.x, low.y, high.x, high.y};
  for (const auto& [layer, net] : {std::pair<std::uint8_t, std::uint32_t>{2, kVcc}, {3, kGnd}}) {
    Tower* plane = GeneratePlane(design, layer, box, net);
    done = plane != nullptr && done;
    ReleaseTower(&plane);
    std::printf("plane %u %s %d %d %d %d\n", layer, kNetNames[net], box.xmin, box.ymin, box.xmax, box.ymax);
  }
  ReleaseTower(&definition);
  ReleaseTower(&netlist);
  if (!done) {
    std::fprintf(stderr, "pl3_projectgen: the board's copper could not be stored\n");
    return 1;
  }
  return SaveBoard(*block, file, item, false);
}

}  // namespace projectgen
