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
//
// pl3_projectgen editwalk <file.p3p> <item>: the same board with more to edit:
// parts of no net turned 45, 90 and 135 degrees on the top (R3 to R5, R4's
// designator turned a quarter on the part) and on the bottom (C3 to C5), a
// text "WALK" on the top silkscreen and a keepout on the top copper. Prints
// the lines above, then "part <designator> <x> <y> <degrees> <side>", "text
// <x> <y>" and "keepout <x1> <y1> <x2> <y2>".
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "draw/display_builders.h"
#include "draw/display_paint.h"
#include "edit/angle_entry.h"
#include "edit/placed_symbol_parts.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "geometry/transform.h"
#include "objects/designators.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/layer_table.h"
#include "objects/text_item_services.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "pcb/ratsnest.h"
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
// The turned parts' designators: an explicit size in the stroke font.
constexpr std::int32_t kDesignatorSize = 8;
constexpr std::uint32_t kStrokeFont = 3;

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

// The inner-planes board into the new board's block; false when its copper
// could not be stored.
bool BuildInnerPlanes(const CurrentWindowData& block, const Tower* definition) {
  const Tower* design = block.design;
  Tower* netlist = InsertEmptyEntity(design, Type_NetHierGroup);
  AddNamedNet(netlist, kVcc, "VCC", {"R1.1", "C1.2", "C2.1"});
  AddNamedNet(netlist, kGnd, "GND", {"R2.2", "C1.1", "C2.2"});
  AddNamedNet(netlist, kVin, "VIN", {"R1.2", "R2.1"});
  AddNetlistComponent(netlist, "R1", "RES", "10k", {"VCC", "VIN"});
  AddNetlistComponent(netlist, "R2", "RES", "10k", {"VIN", "GND"});
  AddNetlistComponent(netlist, "C1", "CAP", "100n", {"GND", "VCC"});
  AddNetlistComponent(netlist, "C2", "CAP", "100n", {"VCC", "GND"});
  ReleaseTower(&netlist);
  const Part parts[] = {{"R1", At(-150, -100), false, {{kVcc, 1}, {kVin, 1}}},
                        {"R2", At(150, -100), false, {{kVin, 2}, {kGnd, 1}}},
                        {"C1", At(-150, 100), true, {{kGnd, 2}, {kVcc, 2}}},
                        {"C2", At(150, 100), true, {{kVcc, 3}, {kGnd, 3}}}};
  std::printf("view %d %d %d\n", block.Zoom, block.ViewOriginX, block.ViewOriginY);
  for (const Part& part : parts) Place(design, definition, part);
  // VIN from R1.2 to R2.1: top, Inner 1, Inner 2 and bottom, a via at each change.
  const std::uint8_t layers[4] = {Layer_Top, 2, 3, Layer_Bottom};
  bool done = true;
  for (int k = 0; k < 4; ++k) {
    const pl3::Point from = At(-100 + 50 * k, -100), to = At(-50 + 50 * k, -100);
    pl3::TrackLayout track = MakeTrackRecord(layers[k], from, to, kTrackHalfWidth);
    track.head.netIds[0] = kVin;
    InsertTrack(block, track);
    if (k < 3) done = InsertBoardVia(block, to, kViaLand, kVin) && done;
  }
  const pl3::Point low = At(-300, -250), high = At(300, 250);
  const pl3::Box box{low.x, low.y, high.x, high.y};
  for (const auto& [layer, net] : {std::pair<std::uint8_t, std::uint32_t>{2, kVcc}, {3, kGnd}}) {
    Tower* plane = GeneratePlane(design, layer, box, net);
    done = plane != nullptr && done;
    ReleaseTower(&plane);
    std::printf("plane %u %s %d %d %d %d\n", layer, kNetNames[net], box.xmin, box.ymin, box.xmax, box.ymax);
  }
  if (!done) std::fprintf(stderr, "pl3_projectgen: the board's copper could not be stored\n");
  return done;
}

// A part of no net turned by `degrees` (and then turned over onto the
// bottom when `bottom`), its designator shown over its origin, turned by
// `designatorDegrees` on the part.
void PlaceTurned(const Tower* design, const Tower* definition, const char* designator, pl3::Point at, double degrees,
                 bool bottom, double designatorDegrees) {
  Tower* placed = GeneratePlacedSymbol(design, definition, at.x, at.y, {{0, 0}, {0, 0}});
  pl3::Transform turn;
  MakeRotationTransform(degrees, &turn);
  if (bottom) {
    if (auto* info = static_cast<std::uint32_t*>(GetEntityData(placed, Type_SymbolInstanceInfo))) info[0] |= 0x2;
    turn.a = -turn.a;
    turn.c = -turn.c;
  }
  if (auto* t = static_cast<pl3::Transform*>(GetEntityData(placed, Type_Transform))) {
    turn.tx = t->tx;
    turn.ty = t->ty;
    *t = turn;
  }
  Tower* group = InsertEmptyEntity(placed, Type_Designator);
  AddPlacedText(group, Type_DesignatorString, designator);
  DesignatorInfo shown{};
  shown.layer = bottom ? Layer_BottomSilkscreen : Layer_TopSilkscreen;
  shown.explicitSize = kDesignatorSize;
  shown.font = kStrokeFont;
  pl3::Transform own;
  MakeRotationTransform(designatorDegrees, &own);
  const pl3::Box box = AddShownCopyRecords(group, Type_DesignatorData, Type_DesignatorInfo, &own, &shown);
  AddPlacedRecord(group, Type_BoundingBox, box);
  ReleaseTower(&group);
  ReleaseTower(&placed);
}

// A text on the top silkscreen at the point, its size the fonts list's default.
bool InsertText(const CurrentWindowData& block, pl3::Point at, const char* words) {
  std::vector<std::uint8_t> bytes(kTextRoom, 0);
  auto* text = reinterpret_cast<TextPayload*>(bytes.data());
  text->head.layer = Layer_TopSilkscreen;
  text->head.transform = pl3::kIdentityTransform;
  std::memcpy(text->text, words, std::strlen(words) + 1);
  text->textTransform = pl3::kIdentityTransform;
  text->textTransform.tx = at.x;
  text->textTransform.ty = at.y;
  text->justification = 4 | 32;
  text->head.sizeFlags = kSizeByIndex;
  text->head.sizeIndex = 0;
  ResolveEntitySizes(text, Type_Text);
  SetStringBox(text);
  Tower* stored = InsertEntity(block.design, TextStoredSize(static_cast<std::uint32_t>(std::strlen(words))), Type_Text,
                               bytes.data());
  const bool done = stored != nullptr;
  ReleaseTower(&stored);
  return done;
}

// A square keepout on the top copper over the box.
bool InsertKeepout(const Tower* design, const pl3::Box& box) {
  Tower* keepout = GenerateBoxPolygon(design, Type_PolygonKeepout, Layer_Top, box, 0);
  const bool done = keepout != nullptr;
  ReleaseTower(&keepout);
  return done;
}

}  // namespace

int WriteInnerPlanesBoard(const char* file, const char* item) {
  CurrentWindowData* block = NewBoard(4);
  if (!block) return 1;
  Tower* definition = PadRowSymbol(block->design, {"1", "2"}, true);
  const bool done = BuildInnerPlanes(*block, definition);
  ReleaseTower(&definition);
  return done ? SaveBoard(*block, file, item, false) : 1;
}

int WriteEditWalkBoard(const char* file, const char* item) {
  CurrentWindowData* block = NewBoard(4);
  if (!block) return 1;
  // The board's own size table sizes the text, as the editor sizes one it
  // places.
  ActiveWindowData = block;
  Tower* definition = PadRowSymbol(block->design, {"1", "2"}, true);
  bool done = BuildInnerPlanes(*block, definition);
  struct Turned {
    const char* designator;
    pl3::Point at;
    double degrees;
    bool bottom;
    double designatorDegrees;
  };
  const Turned turned[] = {{"R3", At(-200, 0), 45, false, 0},     {"R4", At(0, 0), 90, false, 90},
                           {"R5", At(200, 0), 135, false, 0},     {"C3", At(-200, 200), 45, true, 0},
                           {"C4", At(0, 200), 90, true, 0},       {"C5", At(200, 200), 135, true, 0}};
  for (const Turned& t : turned) {
    PlaceTurned(block->design, definition, t.designator, t.at, t.degrees, t.bottom, t.designatorDegrees);
    std::printf("part %s %d %d %g %s\n", t.designator, t.at.x, t.at.y, t.degrees, t.bottom ? "bottom" : "top");
  }
  const pl3::Point text = At(-250, -200);
  done = InsertText(*block, text, "WALK") && done;
  std::printf("text %d %d\n", text.x, text.y);
  const pl3::Point low = At(200, -230), high = At(260, -170);
  done = InsertKeepout(block->design, {low.x, low.y, high.x, high.y}) && done;
  std::printf("keepout %d %d %d %d\n", low.x, low.y, high.x, high.y);
  ReleaseTower(&definition);
  // The ratsnest stored as an import leaves it, so that the lines a move
  // builds again are the lines the board was saved with.
  block->Display = RebuildDisplayList(block->design, static_cast<DisplayList*>(block->Display));
  RebuildNetMembers();
  return done ? SaveBoard(*block, file, item, false) : 1;
}

}  // namespace projectgen
