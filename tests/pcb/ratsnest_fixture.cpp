#include "tests/pcb/ratsnest_fixture.h"

#include <algorithm>

#include "edit/window_data.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "platform/dialog_hooks.h"

namespace ratstest {

namespace {

std::uint32_t RefOf(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

pl3::Transform Shift(std::int32_t tx, std::int32_t ty) {
  pl3::Transform t = pl3::kIdentityTransform;
  t.tx = tx;
  t.ty = ty;
  return t;
}

struct OriginPayload {
  std::int32_t x, y;
  std::uint16_t flags, pad;
};

}  // namespace

void RatsnestTest::SetUp() {
  DisplayTest::SetUp();
  window->editorKind = kEditorPcb;
  g_messages.clear();
  pl3::SetMessageBoxBackend(&RecordMessage);
}

void RatsnestTest::TearDown() {
  pl3::SetMessageBoxBackend(nullptr);
  pl3::ClearDialogHooks();
  FreeRatsnestState(window.get());
  DisplayTest::TearDown();
}

Tower* MakePadDefinition(const Tower* design, const std::vector<pl3::Point>& pads, bool surface) {
  std::vector<Tower*> made;
  auto add = [&](const Tower* parent, std::uint16_t code, const void* data, std::uint32_t size) {
    made.push_back(InsertEntity(parent, size, code, data));
    return made.back();
  };
  Tower* definition = InsertEntity(design, 0, Type_SymbolDefinition, nullptr);
  Tower* stack = add(definition, Type_PadStackDefinition, nullptr, 0);
  std::uint8_t stackInfo[28] = {};
  stackInfo[0] = surface ? 0x1 : 0;  // single-sided: a surface pad
  std::memcpy(stackInfo + 4, &pl3::kIdentityTransform, sizeof(pl3::Transform));
  add(stack, Type_PadStackDefinitionInfo, stackInfo, sizeof stackInfo);
  const OriginPayload origin{0, 0, 0, 0};
  add(stack, Type_Origin, &origin, sizeof origin);
  const pl3::Box box{-20000, -20000, 20000, 20000};
  add(stack, Type_BoundingBox, &box, sizeof box);
  Tower* shape = add(stack, Type_ShapeDefinition, nullptr, 0);
  const pl3::TrackLayout copper = displaytest::Track(Layer_Top, -10000, 0, 10000, 0, 20000);
  add(shape, Type_Track, &copper, sizeof copper);
  std::uint8_t entry[44] = {};
  entry[4] = Layer_Top;
  const std::uint32_t shapeRef = RefOf(shape);
  std::memcpy(entry + 8, &shapeRef, 4);
  std::memcpy(entry + 20, &pl3::kIdentityTransform, sizeof(pl3::Transform));
  add(stack, Type_PadStackLayerInfo, entry, sizeof entry);
  for (std::size_t k = 0; k < pads.size(); ++k) {
    Tower* pad = add(definition, Type_PadStackInstanceHier, nullptr, 0);
    std::uint8_t padInfo[36] = {};
    const std::uint32_t xref = static_cast<std::uint32_t>(k + 1), stackRef = RefOf(stack);
    std::memcpy(padInfo + 4, &xref, 4);
    std::memcpy(padInfo + 8, &stackRef, 4);
    const pl3::Transform at = Shift(pads[k].x, pads[k].y);
    std::memcpy(padInfo + 12, &at, sizeof at);
    add(pad, Type_PadStackInfo, padInfo, sizeof padInfo);
  }
  for (Tower*& t : made) ReleaseTower(&t);
  return definition;
}

Tower* MakeInstance(const Tower* design, const Tower* definition, std::int32_t tx, std::int32_t ty,
                    const std::vector<Pin>& pins) {
  Tower* instance = InsertEntity(design, 0, Type_SymbolInstance, nullptr);
  const std::uint32_t info[2] = {0, RefOf(definition)};
  const pl3::Transform at = Shift(tx, ty);
  for (Tower* t : {InsertEntity(instance, sizeof info, Type_SymbolInstanceInfo, info),
                   InsertEntity(instance, sizeof at, Type_Transform, &at)}) {
    ReleaseTower(&t);
  }
  for (std::size_t k = 0; k < pins.size(); ++k) {
    PadStackInstanceInfo pin{};
    pin.xref = static_cast<std::uint32_t>(k + 1);
    pin.netIds[0] = pins[k].net;
    pin.netIds[1] = pins[k].node;
    Tower* t = InsertEntity(instance, sizeof pin, Type_PadStackInstanceInfo, &pin);
    ReleaseTower(&t);
  }
  return instance;
}

Tower* MakeNet(const Tower* netlist, std::uint32_t id, const char* name, std::uint32_t nodes, std::uint32_t flags) {
  Tower* net = InsertEntity(netlist, 0, Type_Net, nullptr);
  const std::uint32_t info[2] = {id, flags};
  Tower* made[2] = {InsertEntity(net, sizeof info, Type_NetInfo, info),
                    InsertEntity(net, static_cast<std::uint32_t>(std::strlen(name) + 1), Type_NetName, name)};
  for (Tower*& t : made) ReleaseTower(&t);
  for (std::uint32_t k = 1; k <= nodes; ++k) {
    Tower* hier = InsertEntity(net, 0, Type_SubNetHier, nullptr);
    Tower* xref = InsertEntity(hier, sizeof k, Type_Xref, &k);
    ReleaseTower(&xref);
    ReleaseTower(&hier);
  }
  return net;
}

Tower* RatsnestTest::Definition(const std::vector<pl3::Point>& pads, bool surface) {
  return Own(MakePadDefinition(design, pads, surface));
}

Tower* RatsnestTest::Place(const Tower* definition, std::int32_t tx, std::int32_t ty, const std::vector<Pin>& pins,
                           bool put) {
  Tower* instance = Own(MakeInstance(design, definition, tx, ty, pins));
  if (put) Put(instance);
  return instance;
}

Tower* RatsnestTest::Net(std::uint32_t id, const char* name, std::uint32_t nodes, std::uint32_t flags) {
  if (!netlist) netlist = Own(InsertEntity(design, 0, Type_NetHierGroup, nullptr));
  return Own(MakeNet(netlist, id, name, nodes, flags));
}

void RatsnestTest::Groups(const Tower* net, const std::vector<std::uint32_t>& groups) {
  std::vector<std::uint32_t> words{static_cast<std::uint32_t>(groups.size() - 1)};
  words.insert(words.end(), groups.begin(), groups.end());
  Own(InsertEntity(net, static_cast<std::uint32_t>(words.size() * 4), Type_SubNetList, words.data()));
}

void RatsnestTest::AddLine(const Tower* net, const RatsNestInfo& line) { Add(net, Type_RatsNestInfo, line); }

std::vector<RatsNestInfo> RatsnestTest::Lines(const Tower* net) const {
  std::vector<RatsNestInfo> lines;
  Tower* all = GetChildTower(net, Type_RatsNestInfo);
  while (all && FindNextEntity(all)) {
    const Entity* e = TowerEntity(all);
    EXPECT_GE(e->payloadSize, sizeof(RatsNestInfo));
    RatsNestInfo line{};
    std::memcpy(&line, EntityPayload(e), std::min<std::size_t>(sizeof line, e->payloadSize));
    lines.push_back(line);
  }
  ReleaseTower(&all);
  return lines;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> RatsnestTest::Pairs(const std::vector<RatsNestInfo>& lines) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  for (const RatsNestInfo& l : lines) pairs.emplace_back(std::min(l.a.node, l.b.node), std::max(l.a.node, l.b.node));
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

std::vector<RatsnestLine> RatsnestTest::BandLines() const {
  std::vector<RatsnestLine> lines;
  for (auto* l = static_cast<const RatsnestLine*>(window->RatsnestLines); l; l = l->next) lines.push_back(*l);
  return lines;
}

}  // namespace ratstest
