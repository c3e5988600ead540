// A library editor's state over a design of the test's choosing (a shape,
// pad stack, PCB symbol or schematic symbol at the top level), with builders
// for pad stacks, their layer entries and shapes, and pads with labels.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drc/drc_objects.h"
#include "objects/pad_names.h"
#include "objects/placed_item_records.h"
#include "platform/responder.h"
#include "tests/drc/drc_fixture.h"

namespace itemtest {

using drctest::M;

struct LayerEntry {
  std::uint8_t layer;
  std::uint8_t flags = 0;  // bit 1: the entry stands for the inner layers
};

class ItemCheckTest : public drctest::DrcTest {
 protected:
  void SetUp() override {
    drctest::DrcTest::SetUp();
    pl3::ClearResponderRecords();
  }
  void TearDown() override {
    for (Tower*& t : owned) ReleaseTower(&t);
    owned.clear();
    FreeDRCObjects(design);
    drctest::DrcTest::TearDown();
  }

  // Replaces the window's design by a new top-level item of the type.
  void UseItem(std::uint16_t type, std::uint32_t editorKind) {
    for (Tower*& t : owned) ReleaseTower(&t);
    owned.clear();
    DeleteEntity(design);
    ReleaseTower(&design);
    design = towertest::NewTopLevelEntity(type);
    window->design = design;
    window->editorKind = editorKind;
  }

  template <typename T>
  Tower* Store(const Tower* parent, std::uint16_t code, const T& payload) {
    return Own(InsertEntity(parent, sizeof payload, code, &payload));
  }

  // A pad stack (115) under the parent whose layer entries each name a shape
  // (109) holding a round pad of the radius at the origin.
  Tower* AddPadStack(const Tower* parent, bool surfaceMount, const std::vector<LayerEntry>& layers,
                     std::int32_t radius) {
    Tower* stack = Own(InsertEmptyEntity(parent, Type_PadStackDefinition));
    std::uint8_t info[28] = {};
    info[0] = surfaceMount ? 1 : 0;
    std::memcpy(info + 4, &pl3::kIdentityTransform, sizeof(pl3::Transform));
    Own(InsertEntity(stack, sizeof info, Type_PadStackDefinitionInfo, info));
    const pl3::Box bounds{-radius, -radius, radius, radius};
    Own(InsertEntity(stack, sizeof bounds, Type_BoundingBox, &bounds));
    AddLayers(stack, layers, radius);
    return stack;
  }
  // The layer entries and their shapes under the pad stack.
  void AddLayers(const Tower* stack, const std::vector<LayerEntry>& layers, std::int32_t radius) {
    for (const LayerEntry& l : layers) {
      Tower* shape = Own(InsertEmptyEntity(stack, Type_ShapeDefinition));
      Store(shape, Type_Circle, drctest::Circle(1, 0, 0, radius));
      PadStackLayerRecord entry{};
      entry.word = 1;
      entry.layer = l.layer;
      entry.flags = l.flags;
      entry.shape = NodeRefOf(TowerEntity(shape));
      entry.transform = pl3::kIdentityTransform;
      Store(stack, Type_PadStackLayerInfo, entry);
    }
  }
  // A pad of the stack at (x, y) under the symbol, labelled when a name is given.
  Tower* AddPad(const Tower* symbol, const Tower* stack, std::int32_t x, std::int32_t y, const char* name,
                bool otherSide = false) {
    Tower* pad = Own(InsertEmptyEntity(symbol, Type_PadStackInstanceHier));
    PadStackInfoRecord info{};
    info.flags = otherSide ? kPadStackOtherSide : 0;
    info.xref = ++xref;
    info.definition = NodeRefOf(TowerEntity(stack));
    info.transform = pl3::kIdentityTransform;
    info.transform.tx = x;
    info.transform.ty = y;
    Store(pad, Type_PadStackInfo, info);
    if (name) SetPadLabel(pad, name);
    return pad;
  }

  // The listed object whose source entity is the tower's.
  DRCObject* ObjectOf(const Tower* source) {
    Tower* list = GetChildTower(design, Type_DRCObject);
    DRCObject* found = nullptr;
    while (!found && list && FindNextEntity(list)) {
      DRCObject* o = DRCObjectOf(TowerEntity(list));
      if (o && TowerEntity(DRCObjectTower(*o)) == TowerEntity(source)) found = o;
    }
    ReleaseTower(&list);
    return found;
  }
  std::vector<DRCObject> Objects() {
    std::vector<DRCObject> all;
    Tower* list = GetChildTower(design, Type_DRCObject);
    while (list && FindNextEntity(list))
      if (DRCObject* o = DRCObjectOf(TowerEntity(list))) all.push_back(*o);
    ReleaseTower(&list);
    return all;
  }
  // An object of the entity as a check would list it, held by the test.
  DRCObject Wrap(const Tower* source, std::uint8_t first, std::uint8_t last) {
    DRCObject o{};
    o.kind = kDRCObjectCopper;
    o.tower = NodeRefOf(source);
    o.firstLayer = first;
    o.lastLayer = last;
    o.transform = pl3::kIdentityTransform;
    return o;
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> boxes;
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) boxes.push_back(r.caption + ": " + r.text);
    return boxes;
  }

  std::uint32_t xref = 0;
};

}  // namespace itemtest
