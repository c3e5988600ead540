// A PCB window over a small design, with its display list and the walker's
// drawing actions registered, and builders for the records the tests put on
// the list.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "draw/display_builders.h"
#include "draw/display_list.h"
#include "draw/walk_actions.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "geometry/raster_state.h"
#include "objects/graphic_records.h"
#include "objects/pad_stacks.h"
#include "objects/type_codes.h"
#include "objects/walker.h"
#include "platform/responder.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"

namespace displaytest {

// Plane bits: top copper 0x1, bottom 0x2, inner layers 0x4, silkscreens 0x8
// and 0x80, solder resists 0x10 and 0x20.
constexpr std::uint32_t kTopBit = 0x1, kBottomBit = 0x2, kInnerBit = 0x4;
constexpr std::uint32_t kTopSilkBit = 0x8, kBottomSilkBit = 0x80, kTopResistBit = 0x10, kBottomResistBit = 0x20;
constexpr std::int32_t kDefaultClearance = 365760;

inline pl3::TrackLayout Track(std::uint8_t layer, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                              std::int32_t width) {
  return MakeTrackRecord(layer, {x1, y1}, {x2, y2}, width);
}

// The hole's span of layers sits in two bytes of the head, the first layer in layer and the last
// in spare. The defaults span 1 to 32.
inline HolePayload Hole(std::int32_t x, std::int32_t y, std::int32_t size1, std::int32_t size2, std::uint8_t flags,
                        std::uint8_t first = 1, std::uint8_t last = 32) {
  HolePayload h{};
  h.hole.head.layer = first;
  h.hole.head.spare = last;
  h.hole.head.transform = pl3::kIdentityTransform;
  h.hole.flags = flags;
  h.hole.size1 = size1;
  h.hole.size2 = size2;
  h.hole.centreX = x;
  h.hole.centreY = y;
  return h;
}

// A polygon record of the points, triangulated as a fan from the first point.
inline std::vector<std::uint8_t> Polygon(std::uint8_t layer, std::vector<pl3::Point> points) {
  // The count and the triangle corners are stored as single bytes, so a polygon may have at most
  // 255 points. The fan covers the shape properly only if every point can be seen from the first,
  // as in a convex outline.
  const auto n = static_cast<std::uint32_t>(points.size());
  std::vector<std::uint8_t> bytes(PolygonStoredSize(n), 0);
  auto* p = reinterpret_cast<pl3::PolygonLayout*>(bytes.data());
  p->head.layer = layer;
  p->head.transform = pl3::kIdentityTransform;
  p->count = static_cast<std::uint8_t>(n);
  std::memcpy(pl3::PolygonPoints(p), points.data(), n * sizeof(pl3::Point));
  std::uint8_t* tri = pl3::PolygonTriangles(p);
  // Four points give the triangles 0, 1, 2 and 0, 2, 3. Writing the test as k + 2 < n keeps it
  // from wrapping below zero, so fewer than three points give no triangles.
  for (std::uint32_t k = 0; k + 2 < n; ++k) {
    tri[3 * k] = 0;
    tri[3 * k + 1] = static_cast<std::uint8_t>(k + 1);
    tri[3 * k + 2] = static_cast<std::uint8_t>(k + 2);
  }
  return bytes;
}

// Gives each test an active PCB window with a few visible layers, an empty design and a new
// display list. Tests build records with the Add functions, which keep the handles for TearDown,
// put them on the list with Put and read the result through Items. Nothing reaches the list until
// Put is called.
class DisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    window = std::make_unique<CurrentWindowData>(kEditorPcb);
    // Layers that are not set up below keep no opposite. Those that are come in pairs naming each
    // other, except inner layer 2, which names itself.
    for (auto& r : window->layerTable.layers) r.oppositeLayer = kNoOppositeLayer;
    auto set = [&](std::uint8_t layer, std::uint16_t kind, std::uint32_t bit, std::uint8_t opposite) {
      LayerRecord& r = window->layerTable.layers[layer];
      r.flags = kLayerPresent | kLayerVisible;
      r.kind = kind;
      r.planeBit = bit;
      r.oppositeLayer = opposite;
    };
    set(Layer_TopSilkscreen, LayerKind_Silkscreen, kTopSilkBit, Layer_BottomSilkscreen);
    set(Layer_BottomSilkscreen, LayerKind_Silkscreen, kBottomSilkBit, Layer_TopSilkscreen);
    set(Layer_Top, LayerKind_Copper, kTopBit, Layer_Bottom);
    set(Layer_Bottom, LayerKind_Copper, kBottomBit, Layer_Top);
    set(2, LayerKind_Copper, kInnerBit, 2);
    set(Layer_TopSolderResist, LayerKind_SolderResist, kTopResistBit, Layer_BottomSolderResist);
    set(Layer_BottomSolderResist, LayerKind_SolderResist, kBottomResistBit, Layer_TopSolderResist);
    window->Zoom = 1;
    design = towertest::NewTopLevelEntity(Type_PCB);
    window->design = design;
    // The window becomes active once its layers, zoom and design are in place, and before the list
    // is made and the handlers are registered.
    ActiveWindowData = window.get();
    list = NewDisplayList();
    window->Display = list;
    RegisterSymbolWalkHandlers();
    RegisterDrawWalkHandlers();
  }
  void TearDown() override {
    // The list goes first, while the window is still active and the entities its items were built
    // from still exist. Then the handles are released, and the design is deleted last.
    FreeDisplayList(static_cast<DisplayList*>(window->Display));
    window->Display = nullptr;
    for (Tower*& t : owned) ReleaseTower(&t);
    ActiveWindowData = nullptr;
    DeleteEntity(design);
    ReleaseTower(&design);
  }

  // Reads the window's pointer each time and not the list member, so if a test sets another list
  // there, that is the one used here and freed in TearDown.
  DisplayList* List() { return static_cast<DisplayList*>(window->Display); }

  // The payload is taken by reference, so an array keeps its full size: a std::uint8_t[28] stores
  // 28 bytes, not a pointer. T must be a plain record, as its bytes are stored as they stand.
  template <typename T>
  Tower* Add(const Tower* parent, std::uint16_t code, const T& payload) {
    return Own(InsertEntity(parent, sizeof payload, code, &payload));
  }
  // For records whose length is known only at run time, such as those from Polygon. Add would
  // store the vector object itself instead of its contents.
  Tower* AddBytes(const Tower* parent, std::uint16_t code, const std::vector<std::uint8_t>& bytes) {
    return Own(InsertEntity(parent, static_cast<std::uint32_t>(bytes.size()), code, bytes.data()));
  }
  // The handle is released in TearDown, so a test must not release it as well.
  Tower* Own(Tower* t) {
    owned.push_back(t);
    return t;
  }
  void Put(const Tower* entity) { PutEntityOnDisplayList(List(), entity); }

  // A pad-stack definition (115) under the symbol definition: its info (the
  // flag byte, the identity transform), an Origin at 0, 0 and its box.
  Tower* AddPadStackDefinition(const Tower* definition, std::uint8_t flags, const pl3::Box& box) {
    Tower* stack = Own(InsertEntity(definition, 0, Type_PadStackDefinition, nullptr));
    // The flag byte is at 0 and the transform fills bytes 4 to 27, up to the end of the record.
    std::uint8_t stackInfo[28] = {};
    stackInfo[0] = flags;
    std::memcpy(stackInfo + 4, &pl3::kIdentityTransform, sizeof(pl3::Transform));
    Add(stack, Type_PadStackDefinitionInfo, stackInfo);
    const std::int32_t origin[3] = {0, 0, 0};
    Add(stack, Type_Origin, origin);
    Add(stack, Type_BoundingBox, box);
    return stack;
  }
  // A layer entry of the stack naming a new shape definition, which is
  // returned for the caller to draw into.
  Tower* AddPadStackLayer(const Tower* stack, std::uint8_t layer) {
    // The shape has to be inserted before the entry, because the entry stores a reference to it.
    // The layer is at byte 4, the reference at 8 and the transform at 20.
    Tower* shape = Own(InsertEntity(stack, 0, Type_ShapeDefinition, nullptr));
    std::uint8_t entry[44] = {};
    entry[4] = layer;
    const std::uint32_t shapeRef = NodeRefOf(TowerEntity(shape));
    std::memcpy(entry + 8, &shapeRef, 4);
    std::memcpy(entry + 20, &pl3::kIdentityTransform, sizeof(pl3::Transform));
    Add(stack, Type_PadStackLayerInfo, entry);
    return shape;
  }
  // A pad (141) of the definition placing the stack with its Xref.
  Tower* AddPad(const Tower* definition, std::uint32_t xref, const Tower* stack, const pl3::Transform& at) {
    Tower* pad = Own(InsertEntity(definition, 0, Type_PadStackInstanceHier, nullptr));
    std::uint8_t padInfo[36] = {};
    // The pad does not hold the stack as a child but refers to it, so the stack must already be in
    // the store. Xref, reference and transform follow each other from byte 4 to the end at 36.
    const std::uint32_t stackRef = NodeRefOf(TowerEntity(stack));
    std::memcpy(padInfo + 4, &xref, 4);
    std::memcpy(padInfo + 8, &stackRef, 4);
    std::memcpy(padInfo + 12, &at, sizeof at);
    Add(pad, Type_PadStackInfo, padInfo);
    return pad;
  }

  // Gives the items in list order. The pointers belong to the display list and are good only while
  // it keeps those items.
  std::vector<DisplayItem*> Items(DisplayListIndex index) {
    std::vector<DisplayItem*> out;
    for (DisplayNode* n = List()->lists[index]; n; n = n->next) out.push_back(n->item);
    return out;
  }
  // An item that stands on two of the lists is counted twice.
  std::size_t TotalItems() {
    std::size_t n = 0;
    for (int k = 0; k < kDisplayListCount; ++k) n += Items(static_cast<DisplayListIndex>(k)).size();
    return n;
  }

  std::unique_ptr<CurrentWindowData> window;
  Tower* design = nullptr;
  DisplayList* list = nullptr;
  std::vector<Tower*> owned;
};

}  // namespace displaytest
