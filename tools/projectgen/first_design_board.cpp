// pl3_projectgen firstdesign <file.p3p> <item>: the README's first board as
// the program leaves it after its routing and its plane: the parts R1, R2
// (side by side) and C1 (below, between them), their pads on the 1/20 inch
// grid, each the parts library's footprint (two through pads 1/10 inch apart
// in a silkscreen frame) with its designator drawn over the middle of its body as "Place" puts it; the
// netlist's nets VIN (R1.2, R2.1), VOUT (R2.2, C1.2) and GND (C1.1, R1.1) on
// their pads, its components named and valued as the README's netlist names
// them (RES 10k, RES 10k, CAP 100n); the three nets routed round a ring on the top copper (VIN
// straight across; VOUT down from R2.2 and across to C1.2; GND across from
// C1.1 and up to R1.1) with a via on GND's corner; and a GND plane on the
// bottom copper under them all. The view is at zoom level 7 (128,000 world
// units a pixel, 1/20 inch some 14 pixels), the board in the middle of a
// view of 300 by 354 pixels. Prints "view <zoom> <origin x> <origin y>",
// "part <designator> <x> <y>" for each part's origin (its pads 1/20 inch to
// either side), "pad <designator>.<pin> <x> <y>" and "plane <x1> <y1> <x2>
// <y2>".
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "draw/display_builders.h"
#include "edit/placed_symbol_parts.h"
#include "edit/via_insertion.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "objects/designators.h"
#include "objects/graphic_records.h"
#include "objects/layer_table.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "pcb/netlist_import.h"
#include "store/tower.h"
#include "tools/projectgen/projectgen_boards.h"

namespace projectgen {

namespace {

constexpr std::int32_t kReadmeZoom = 128000;
constexpr std::int32_t kThou = 36576;
// The explicit size of a designator placed by "Place" from a footprint that
// shows none of its own.
constexpr std::int32_t kPlacedDesignatorSize = 8;
constexpr std::uint32_t kStrokeFont = 3;
constexpr std::uint32_t kVin = 1, kVout = 2, kGnd = 3;
// A part's pads stand this far either side of its origin.
constexpr std::int32_t kHalfPitch = 50 * kThou;

pl3::Point At(std::int32_t xThou, std::int32_t yThou) { return {kCentreX + xThou * kThou, kCentreY + yThou * kThou}; }

struct Part {
  const char* designator;
  pl3::Point at;
  GeneratedPin pins[2];  // pads "1" and "2"
};

// The part placed with its nets and its designator shown over its origin.
void Place(const Tower* design, const Tower* definition, const Part& part) {
  Tower* placed = GeneratePlacedSymbol(design, definition, part.at.x, part.at.y, {part.pins[0], part.pins[1]});
  Tower* group = InsertEmptyEntity(placed, Type_Designator);
  AddPlacedText(group, Type_DesignatorString, part.designator);
  DesignatorInfo shown{};
  shown.layer = Layer_TopSilkscreen;
  shown.explicitSize = kPlacedDesignatorSize;
  shown.font = kStrokeFont;
  const pl3::Box box =
      AddShownCopyRecords(group, Type_DesignatorData, Type_DesignatorInfo, &pl3::kIdentityTransform, &shown);
  AddPlacedRecord(group, Type_BoundingBox, box);
  ReleaseTower(&group);
  ReleaseTower(&placed);
}

}  // namespace

void AddNetlistAttributes(const Tower* component, const char* name, const char* value) {
  Tower* list = InsertEmptyEntity(component, kTypeImportedAttributeList);
  // Newest first, as the import leaves them: VALUE goes in first.
  for (const auto& [field, text] : {std::pair{"VALUE", value}, std::pair{"NAME", name}}) {
    Tower* entry = InsertEmptyEntity(list, kTypeImportedAttribute);
    AddPlacedText(entry, kTypeImportedAttributeName, field);
    AddPlacedText(entry, kTypeImportedAttributeValue, text);
    ReleaseTower(&entry);
  }
  ReleaseTower(&list);
}

void AddNetlistComponent(const Tower* netlist, const char* designator, const char* name, const char* value,
                         const std::pair<const char*, const char*>& nets) {
  Tower* symbol = InsertEmptyEntity(netlist, Type_ImportedSymbol);
  AddPlacedText(symbol, Type_ImportedDesignator, designator);
  AddNetlistAttributes(symbol, name, value);
  for (const auto& [pin, net] : {std::pair{"1", nets.first}, std::pair{"2", nets.second}}) {
    Tower* node = InsertEmptyEntity(symbol, Type_ImportedNetNodeHier);
    AddPlacedText(node, Type_NetName, net);
    AddPlacedText(node, Type_ImportedPadName, pin);
    ReleaseTower(&node);
  }
  ReleaseTower(&symbol);
}

void AddNamedNet(const Tower* netlist, std::uint32_t id, const char* name, const std::vector<const char*>& pins) {
  Tower* net = GenerateNet(netlist, id, name, 0, 0);
  std::uint32_t node = 0;
  std::vector<std::uint32_t> groups{static_cast<std::uint32_t>(pins.size()), 0};  // each node a group of its own
  for (const char* pin : pins) {
    const std::string text = pin;
    const std::size_t dot = text.find('.');
    Tower* hier = InsertEmptyEntity(net, Type_SubNetHier);
    ++node;
    groups.push_back(node);
    Tower* xref = InsertEntity(hier, sizeof node, Type_Xref, &node);
    Tower* imported = InsertEmptyEntity(hier, Type_ImportedNetNodeHier);
    AddPlacedText(imported, Type_ImportedDesignator, text.substr(0, dot));
    AddPlacedText(imported, Type_ImportedPadName, text.substr(dot + 1));
    for (Tower** t : {&imported, &xref, &hier}) ReleaseTower(t);
  }
  AddPlacedRecord(net, Type_SubNetList, groups.data(), static_cast<std::uint32_t>(groups.size() * sizeof groups[0]));
  AddPlacedRecord(net, Type_SubNetXrefHWM, node);
  ReleaseTower(&net);
}

int WriteFirstDesignBoard(const char* file, const char* item) {
  CurrentWindowData* block = NewBoard(2);
  if (!block) return 1;
  block->Zoom = kReadmeZoom;
  block->ViewOriginX = kCentreX / kReadmeZoom - 150;
  block->ViewOriginY = kCentreY / kReadmeZoom - 177;
  const Tower* design = block->design;
  Tower* netlist = InsertEmptyEntity(design, Type_NetHierGroup);
  AddNamedNet(netlist, kVin, "VIN", {"R1.2", "R2.1"});
  AddNamedNet(netlist, kVout, "VOUT", {"R2.2", "C1.2"});
  AddNamedNet(netlist, kGnd, "GND", {"C1.1", "R1.1"});
  AddNetlistComponent(netlist, "R1", "RES", "10k", {"GND", "VIN"});
  AddNetlistComponent(netlist, "R2", "RES", "10k", {"VIN", "VOUT"});
  AddNetlistComponent(netlist, "C1", "CAP", "100n", {"GND", "VOUT"});
  ReleaseTower(&netlist);
  Tower* definition = PadRowSymbol(design, {"1", "2"}, true);
  const Part parts[] = {{"R1", At(-150, -100), {{kGnd, 2}, {kVin, 1}}},
                        {"R2", At(150, -100), {{kVin, 2}, {kVout, 1}}},
                        {"C1", At(0, 100), {{kGnd, 1}, {kVout, 2}}}};
  for (const Part& part : parts) Place(design, definition, part);
  ReleaseTower(&definition);
  const struct {
    pl3::Point from, to;
    std::uint32_t net;
  } legs[] = {{At(-100, -100), At(100, -100), kVin}, {At(200, -100), At(200, 100), kVout},
              {At(200, 100), At(50, 100), kVout},    {At(-50, 100), At(-200, 100), kGnd},
              {At(-200, 100), At(-200, -100), kGnd}};
  for (const auto& leg : legs) {
    pl3::TrackLayout track = MakeTrackRecord(Layer_Top, leg.from, leg.to, 10 * kThou);
    track.head.netIds[0] = leg.net;
    InsertTrack(*block, track);
  }
  HolePayload via{};
  if (!MakeRoutingVia(*block, At(-200, 100), &via)) {
    std::fprintf(stderr, "pl3_projectgen: the board has no via size\n");
    return 1;
  }
  via.hole.head.netIds[0] = kGnd;
  Tower* hole = InsertEntity(design, sizeof via, Type_Hole, &via);
  ReleaseTower(&hole);
  const pl3::Box plane{At(-275, -175).x, At(-275, -175).y, At(275, 175).x, At(275, 175).y};
  Tower* made = GeneratePlane(design, Layer_Bottom, plane, kGnd);
  ReleaseTower(&made);
  if (const int failed = SaveBoard(*block, file, item, false)) return failed;
  std::printf("view %d %d %d\n", block->Zoom, block->ViewOriginX, block->ViewOriginY);
  for (const Part& part : parts) {
    std::printf("part %s %d %d\n", part.designator, part.at.x, part.at.y);
    for (int pin = 0; pin < 2; ++pin)
      std::printf("pad %s.%d %d %d\n", part.designator, pin + 1, part.at.x + (pin ? kHalfPitch : -kHalfPitch), part.at.y);
  }
  std::printf("plane %d %d %d %d\n", plane.xmin, plane.ymin, plane.xmax, plane.ymax);
  return 0;
}

}  // namespace projectgen
