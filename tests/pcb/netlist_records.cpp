/*
 * Inserts entities under parent Towers to give a design nets, imported symbols, symbol definitions
 * and placed instances, and reads or rewrites the nets stored on placed pads. Towers opened along
 * the way are released once their children are in, while a returned Tower is the caller's to
 * release. Records link to each other by node reference, so a definition has to be inserted before
 * an instance can be placed from it. The pads of a definition and of its instances are matched by
 * Xref, which starts at 1. PadNets and SetPadNets work on the pad records that PlacePadAt or
 * PlaceInstance leave under an instance.
 */
#include "tests/pcb/netlist_records.h"

#include <cstring>
#include <string>

#include "draw/display_builders.h"
#include "geometry/types.h"
#include "objects/layer_table.h"
#include "objects/designators.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace netlisttest {
namespace {

// The stored size counts the terminating zero, so "R1" takes 3 bytes. The text must not be null,
// since strlen reads it.
void AddText(const Tower* parent, std::uint16_t code, const char* text) {
  Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(std::strlen(text) + 1), code, text);
  ReleaseTower(&t);
}

// Stores the bytes of the payload itself, with the size taken from its type. Arrays bind by
// reference and keep their full size, so two 32-bit words store 8 bytes; passing a pointer would
// store the pointer instead.
template <typename T>
void AddRecord(const Tower* parent, std::uint16_t code, const T& payload) {
  Tower* t = InsertEntity(parent, sizeof payload, code, &payload);
  ReleaseTower(&t);
}

}  // namespace

Tower* NetHierGroup(const Tower* design) {
  if (Tower* group = NewestChildTower(design, Type_NetHierGroup)) return group;
  return InsertEmptyEntity(design, Type_NetHierGroup);
}

Tower* AddNet(const Tower* design, const char* name, std::uint32_t netId, std::uint32_t flags) {
  Tower* group = NetHierGroup(design);
  Tower* net = InsertEmptyEntity(group, Type_Net);
  ReleaseTower(&group);
  AddText(net, Type_NetName, name);
  // An id of 0 leaves the net with a name alone, and flags is then ignored.
  if (netId) {
    const std::uint32_t info[2] = {netId, flags};
    AddRecord(net, Type_NetInfo, info);
  }
  return net;
}

Tower* AddSubNet(const Tower* net, std::uint32_t node, const char* designator, const char* pin) {
  Tower* sub = InsertEmptyEntity(net, Type_SubNetHier);
  if (node) AddRecord(sub, Type_Xref, node);
  // The pin hangs below the designator's node, so without a designator the pin is ignored too.
  if (designator) {
    Tower* imported = InsertEmptyEntity(sub, Type_ImportedNetNodeHier);
    AddText(imported, Type_ImportedDesignator, designator);
    if (pin) AddText(imported, Type_ImportedPadName, pin);
    ReleaseTower(&imported);
  }
  return sub;
}

Tower* AddImportedSymbol(const Tower* design, const char* designator, std::initializer_list<const char*> pins,
                         std::uint32_t definitionRef) {
  Tower* group = NetHierGroup(design);
  Tower* symbol = InsertEmptyEntity(group, Type_ImportedSymbol);
  ReleaseTower(&group);
  AddText(symbol, Type_ImportedDesignator, designator);
  // Each pin gets a node of its own holding just the pad name; the designator sits once on the
  // symbol, unlike in AddSubNet, where both share one node.
  for (const char* pin : pins) {
    Tower* node = InsertEmptyEntity(symbol, Type_ImportedNetNodeHier);
    AddText(node, Type_ImportedPadName, pin);
    ReleaseTower(&node);
  }
  if (definitionRef) AddRecord(symbol, 283, definitionRef);
  return symbol;
}

Tower* AddDefinition(const Tower* design, std::initializer_list<const char*> padNames) {
  Tower* definition = InsertEmptyEntity(design, Type_SymbolDefinition);
  std::uint32_t xref = 0;
  for (const char* name : padNames) {
    Tower* pad = InsertEmptyEntity(definition, Type_PadStackInstanceHier);
    std::uint8_t info[36] = {};
    // Counts unnamed pads as well: for {"A", null, "B"} the pad "B" gets Xref 3.
    ++xref;
    std::memcpy(info + 4, &xref, sizeof xref);
    Tower* i = InsertEntity(pad, sizeof info, Type_PadStackInfo, info);
    ReleaseTower(&i);
    if (name) SetPadLabel(pad, name);
    ReleaseTower(&pad);
  }
  return definition;
}

// The box spans twice the bar's length. With size 1000 it runs from -1000 to 1000 by -500 to 500,
// and the track from -500 to 500 with 250 as its width argument. The divisions drop remainders, so
// small or odd sizes shrink the bar.
Tower* AddOnePadDefinition(const Tower* design, std::int32_t size) {
  Tower* definition = InsertEmptyEntity(design, Type_SymbolDefinition);
  Tower* stack = InsertEmptyEntity(definition, Type_PadStackDefinition);
  // The transform is copied in at offset 4, so it must fit in the remaining 24 bytes; the two
  // buffers below leave the same room for it.
  std::uint8_t stackInfo[28] = {};
  std::memcpy(stackInfo + 4, &pl3::kIdentityTransform, sizeof(pl3::Transform));
  AddRecord(stack, Type_PadStackDefinitionInfo, stackInfo);
  const std::int32_t origin[3] = {0, 0, 0};
  AddRecord(stack, Type_Origin, origin);
  AddRecord(stack, Type_BoundingBox, pl3::Box{-size, -size / 2, size, size / 2});
  Tower* shape = InsertEmptyEntity(stack, Type_ShapeDefinition);
  AddRecord(shape, Type_Track, MakeTrackRecord(Layer_Top, {-size / 2, 0}, {size / 2, 0}, size / 4));
  std::uint8_t entry[44] = {};
  entry[4] = Layer_Top;
  // The layer entry refers to the shape by node reference, so the shape must already be inserted.
  const std::uint32_t shapeRef = NodeRefOf(TowerEntity(shape));
  std::memcpy(entry + 8, &shapeRef, 4);
  std::memcpy(entry + 20, &pl3::kIdentityTransform, sizeof(pl3::Transform));
  AddRecord(stack, Type_PadStackLayerInfo, entry);
  Tower* pad = InsertEmptyEntity(definition, Type_PadStackInstanceHier);
  std::uint8_t padInfo[36] = {};
  const std::uint32_t xref = 1, stackRef = NodeRefOf(TowerEntity(stack));
  std::memcpy(padInfo + 4, &xref, 4);
  std::memcpy(padInfo + 8, &stackRef, 4);
  std::memcpy(padInfo + 12, &pl3::kIdentityTransform, sizeof(pl3::Transform));
  AddRecord(pad, Type_PadStackInfo, padInfo);
  SetPadLabel(pad, "1");
  for (Tower** t : {&pad, &shape, &stack}) ReleaseTower(t);
  return definition;
}

Tower* PlacePadAt(const Tower* design, const Tower* definition, pl3::Point at, std::uint32_t net, std::uint32_t node) {
  Tower* instance = InsertEmptyEntity(design, Type_SymbolInstance);
  const SymbolInstanceInfo info{0, NodeRefOf(TowerEntity(definition))};
  AddRecord(instance, Type_SymbolInstanceInfo, info);
  pl3::Transform placed = pl3::kIdentityTransform;
  placed.tx = at.x;
  placed.ty = at.y;
  AddRecord(instance, Type_Transform, placed);
  PadStackInstanceInfo pin{};
  // Matches the one pad of AddOnePadDefinition; with a definition of several pads, just the first
  // would get a record here.
  pin.xref = 1;
  pin.netIds[0] = net;
  pin.netIds[1] = node;
  AddRecord(instance, Type_PadStackInstanceInfo, pin);
  return instance;
}

Tower* PlaceInstance(const Tower* design, const Tower* definition, const char* designator) {
  Tower* instance = InsertEmptyEntity(design, Type_SymbolInstance);
  const SymbolInstanceInfo info{0, NodeRefOf(TowerEntity(definition))};
  AddRecord(instance, Type_SymbolInstanceInfo, info);
  AddRecord(instance, Type_Transform, pl3::kIdentityTransform);
  // Receives nothing but the instance, so the record naming its definition is written beforehand.
  AddPadStackInstanceInfos(instance);
  if (designator) {
    Tower* group = InsertEmptyEntity(instance, Type_Designator);
    SetDesignatorText(group, designator);
    ReleaseTower(&group);
  }
  return instance;
}

// Gives an empty list when the design has no definitions.
std::vector<std::uint32_t> DefinitionRefs(const Tower* design) {
  std::vector<std::uint32_t> refs;
  Tower* all = GetChildTower(design, Type_SymbolDefinition);
  while (Entity* e = all ? FindNextEntity(all) : nullptr) refs.push_back(NodeRefOf(e));
  ReleaseTower(&all);
  return refs;
}

std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> PadNets(const Tower* instance) {
  std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> nets;
  Tower* pads = GetChildTower(instance, Type_PadStackInstanceInfo);
  while (Entity* e = pads ? FindNextEntity(pads) : nullptr) {
    const PadStackInstanceInfo* p = reinterpret_cast<const PadStackInstanceInfo*>(EntityPayload(e));
    // Should two pads share an Xref, the one visited last wins.
    nets[p->xref] = {p->netIds[0], p->netIds[1]};
  }
  ReleaseTower(&pads);
  return nets;
}

void SetPadNets(const Tower* instance, std::uint32_t net, std::uint32_t node) {
  Tower* pads = GetChildTower(instance, Type_PadStackInstanceInfo);
  while (Entity* e = pads ? FindNextEntity(pads) : nullptr) {
    auto* p = reinterpret_cast<PadStackInstanceInfo*>(EntityPayload(e));
    // Writes straight into the stored payload, so the pad records keep their place and their
    // Xrefs, and the const instance still has its contents changed.
    p->netIds[0] = net;
    p->netIds[1] = node;
  }
  ReleaseTower(&pads);
}

}  // namespace netlisttest
