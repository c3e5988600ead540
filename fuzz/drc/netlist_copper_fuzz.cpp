// A board's copper, placed pads and old netlist come from its file. The
// input builds, in a PCB window, a definition of up to six pads (a flag byte
// says which are named, which reach the bottom layer), then records of three
// bytes or more: a selector byte and its fields. Selector 0 places a symbol
// (position, and a {net, node} byte per pin, so pins name nets that exist,
// nets that do not and huge numbers), 1 draws a track on layer 1 or 32, 2
// adds an old net (number and one of a few names, "N0" ones among them, or
// none). The netlist is then rebuilt from the copper. Afterwards every pin
// with a node holds a net of the new netlist and a node within its count,
// each new net has as many such pins as nodes, a sound Sub Net list and a
// name no other net has.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "draw/display_builders.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "draw/walk_actions.h"
#include "drc/copper_netlist.h"
#include "drc/drc_bins.h"
#include "drc/net_connectivity.h"
#include "edit/window_data.h"
#include "fuzz/fuzz_input.h"
#include "geometry/graphic_layouts.h"
#include "objects/designators.h"
#include "objects/graphic_records.h"
#include "objects/layer_table.h"
#include "objects/net_ids.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "objects/walker.h"
#include "pcb/pcb_command_seams.h"
#include "store/tower.h"

namespace {

constexpr std::int32_t kStep = 20000;  // world units per input step
constexpr std::int32_t kOrigin = 5000000;

std::uint32_t RefOf(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

void Insert(const Tower* parent, std::uint16_t code, const void* data, std::uint32_t size) {
  Tower* t = InsertEntity(parent, size, code, data);
  ReleaseTower(&t);
}

void SetCopper(LayerRecord& r, std::uint32_t bit) {
  r.flags = kLayerPresent | kLayerVisible;
  r.kind = LayerKind_Copper;
  r.planeBit = bit;
}

// A definition of `pads` round pads in a row.
Tower* Definition(const Tower* design, std::uint32_t pads, std::uint8_t named, std::uint8_t bottom) {
  Tower* definition = InsertEntity(design, 0, Type_SymbolDefinition, nullptr);
  const std::int32_t origin[3] = {0, 0, 0};
  Insert(definition, Type_Origin, origin, sizeof origin);
  for (std::uint32_t k = 0; k < pads; ++k) {
    Tower* stack = InsertEntity(definition, 0, Type_PadStackDefinition, nullptr);
    std::uint8_t stackInfo[28] = {};
    std::memcpy(stackInfo + 4, &pl3::kIdentityTransform, sizeof(pl3::Transform));
    Insert(stack, Type_PadStackDefinitionInfo, stackInfo, sizeof stackInfo);
    Insert(stack, Type_Origin, origin, sizeof origin);
    const pl3::Box box{-kStep / 2, -kStep / 2, kStep / 2, kStep / 2};
    Insert(stack, Type_BoundingBox, &box, sizeof box);
    for (std::uint8_t layer : {std::uint8_t{1}, std::uint8_t{32}}) {
      if (layer == 32 && !(bottom & (1u << k))) continue;
      Tower* shape = InsertEntity(stack, 0, Type_ShapeDefinition, nullptr);
      pl3::CircleLayout c{};
      c.head.layer = layer;
      c.head.transform = pl3::kIdentityTransform;
      c.size = kStep / 2;
      Insert(shape, Type_Circle, &c, sizeof c);
      std::uint8_t entry[44] = {};
      entry[4] = layer;
      const std::uint32_t shapeRef = RefOf(shape);
      std::memcpy(entry + 8, &shapeRef, 4);
      std::memcpy(entry + 20, &pl3::kIdentityTransform, sizeof(pl3::Transform));
      Insert(stack, Type_PadStackLayerInfo, entry, sizeof entry);
      ReleaseTower(&shape);
    }
    Tower* pad = InsertEntity(definition, 0, Type_PadStackInstanceHier, nullptr);
    std::uint8_t padInfo[36] = {};
    const std::uint32_t xref = k + 1, stackRef = RefOf(stack);
    pl3::Transform at = pl3::kIdentityTransform;
    at.tx = static_cast<std::int32_t>(k) * 2 * kStep;
    std::memcpy(padInfo + 4, &xref, 4);
    std::memcpy(padInfo + 8, &stackRef, 4);
    std::memcpy(padInfo + 12, &at, sizeof at);
    Insert(pad, Type_PadStackInfo, padInfo, sizeof padInfo);
    if (named & (1u << k)) SetPadLabel(pad, std::to_string(k + 1).c_str());
    ReleaseTower(&pad);
    ReleaseTower(&stack);
  }
  return definition;
}

void Place(const Tower* design, const Tower* definition, std::uint32_t pads, FuzzInput& in, int serial) {
  Tower* instance = InsertEntity(design, 0, Type_SymbolInstance, nullptr);
  const std::uint32_t info[2] = {0, RefOf(definition)};
  Insert(instance, Type_SymbolInstanceInfo, info, sizeof info);
  pl3::Transform at = pl3::kIdentityTransform;
  at.tx = kOrigin + in.Byte() * kStep;
  at.ty = kOrigin + in.Byte() * kStep;
  Insert(instance, Type_Transform, &at, sizeof at);
  Tower* group = InsertEmptyEntity(instance, Type_Designator);
  const std::string designator = "U" + std::to_string(serial);
  Insert(group, Type_DesignatorString, designator.c_str(), static_cast<std::uint32_t>(designator.size() + 1));
  ReleaseTower(&group);
  for (std::uint32_t k = 0; k < pads; ++k) {
    PadStackInstanceInfo pin{};
    pin.xref = k + 1;
    const std::uint8_t b = in.Byte();
    pin.netIds[0] = b == 0xFF ? 0x80000001u : b & 7;
    pin.netIds[1] = b >> 3;
    Insert(instance, Type_PadStackInstanceInfo, &pin, sizeof pin);
  }
  ReleaseTower(&instance);
}

void Track(const Tower* design, FuzzInput& in) {
  const std::uint8_t layer = (in.Byte() & 1) ? 32 : 1;
  const pl3::Point a{kOrigin + in.Byte() * kStep, kOrigin + in.Byte() * kStep};
  const pl3::Point b{kOrigin + in.Byte() * kStep, kOrigin + in.Byte() * kStep};
  const pl3::TrackLayout t = MakeTrackRecord(layer, a, b, kStep / 4);
  Insert(design, Type_Track, &t, sizeof t);
}

void OldNet(const Tower*& netlist, const Tower* design, FuzzInput& in) {
  static const char* const kNames[] = {"GND", "N000001", "VCC", "N0", "N000002", nullptr, "GND", "SIG"};
  if (!netlist) netlist = InsertEmptyEntity(design, Type_NetHierGroup);
  Tower* net = InsertEmptyEntity(netlist, Type_Net);
  const std::uint32_t info[2] = {in.Byte() & 7u, 0};
  Insert(net, Type_NetInfo, info, sizeof info);
  if (const char* name = kNames[in.Byte() & 7]) Insert(net, Type_NetName, name, static_cast<std::uint32_t>(std::strlen(name) + 1));
  ReleaseTower(&net);
}

// Every new net sound and uniquely named; every pin on one of them or none.
void CheckResult(const Tower* design) {
  Tower* netlist = OpenChildTower(design, Type_NetHierGroup);
  std::set<std::string> names;
  std::set<std::uint32_t> numbers;
  std::uint32_t counts[256] = {};
  Tower* nets = netlist ? GetChildTower(netlist, Type_Net) : nullptr;
  while (nets && FindNextEntity(nets)) {
    const char* name = GetNewestChildText(nets, Type_NetName);
    const std::uint8_t* info = ChildPayloadOfAtLeast(nets, Type_NetInfo, 8);
    SubNetList list;
    if (!name || !info || !names.insert(name).second || !ReadSubNetList(nets, &list) || list.count < 2) std::abort();
    const std::uint32_t number = ReadU32(info, 0);
    if (number == 0 || number > 255 || !numbers.insert(number).second) std::abort();
    counts[number] = list.count;
  }
  ReleaseTower(&nets);
  ReleaseTower(&netlist);
  // A numbered pin has a node; the others keep node 0 (and their old net negated).
  std::uint32_t pinsOn[256] = {};
  Tower* instances = GetChildTower(design, Type_SymbolInstance);
  while (instances && FindNextEntity(instances)) {
    Tower* pins = GetChildTower(instances, Type_PadStackInstanceInfo);
    while (pins && FindNextEntity(pins)) {
      const std::uint32_t net = GetEntityNetId(pins, kNetIdFirst);
      const std::uint32_t node = GetEntityNetId(pins, kNetIdSecond);
      if (node == 0) continue;
      if (net > 255 || !numbers.count(net) || node > counts[net]) std::abort();
      ++pinsOn[net];
    }
    ReleaseTower(&pins);
  }
  ReleaseTower(&instances);
  for (std::uint32_t net : numbers)
    if (pinsOn[net] != counts[net]) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!RootGroup()) InitTowerStore();
  RegisterSymbolWalkHandlers();
  RegisterDrawWalkHandlers();
  FuzzInput in{data, size};
  auto window = std::make_unique<CurrentWindowData>(kEditorPcb);
  for (auto& r : window->layerTable.layers) r.oppositeLayer = kNoOppositeLayer;
  SetCopper(window->layerTable.layers[1], 1);
  SetCopper(window->layerTable.layers[32], 2);
  window->Zoom = 1;
  Tower* design = NewTower(0);
  LastLevel(design).typeCode = Type_PCB;
  InsertAtLastLevel(design, 0);
  window->design = design;
  ActiveWindowData = window.get();

  const std::uint32_t pads = in.Byte() % 6 + 1;
  const std::uint8_t named = in.Byte();
  const std::uint8_t bottom = in.Byte();
  Tower* definition = Definition(design, pads, named, bottom);
  const Tower* netlist = nullptr;
  int serial = 0;
  for (int records = 0; in.size >= 3 && records < 64; ++records) {
    switch (in.Byte() % 3) {
      case 0: Place(design, definition, pads, in, ++serial); break;
      case 1: Track(design, in); break;
      default: OldNet(netlist, design, in); break;
    }
  }
  ReleaseTower(const_cast<Tower**>(&netlist));
  window->Display = RebuildDisplayList(design, nullptr);

  GenerateNetsFromCopper(nullptr);
  CheckResult(design);

  FreeDRCBins();
  FreeDisplayList(static_cast<DisplayList*>(window->Display));
  window->Display = nullptr;
  ActiveWindowData = nullptr;
  ReleaseTower(&definition);
  DeleteEntity(design);
  ReleaseTower(&design);
  return 0;
}
