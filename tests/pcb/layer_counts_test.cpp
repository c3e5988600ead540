// Copper layer counts, plane extents and the design extent of a board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "draw/display_list_seams.h"
#include "draw/draw_seams.h"
#include "edit/box_walk_seams.h"
#include "edit/plane_update_seams.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "objects/dimensioner_seams.h"
#include "objects/layer_sets.h"
#include "objects/type_codes.h"
#include "app/frame_hub_seams.h"
#include "pcb/layer_counts.h"
#include "store/tower.h"
#include "tests/pcb/board_design_test.h"
#include "tests/store/tower_test_support.h"

namespace {

class LayerCounts : public pcbtest::BoardDesignTest {
 protected:

  void AddPlane(std::uint8_t layer, pl3::Box box, std::uint32_t size = sizeof(pl3::PolygonLayout) + 24) {
    // Built in a whole record, of which only `size` bytes are stored.
    std::vector<std::uint8_t> payload(std::max<std::size_t>(size, sizeof(pl3::PolygonLayout)), 0);
    auto* p = reinterpret_cast<pl3::PolygonLayout*>(payload.data());
    p->head.layer = layer;
    if (size >= sizeof(pl3::PolygonLayout)) {
      p->extra[0] = {box.xmin, box.ymin};
      p->extra[1] = {box.xmax, box.ymax};
    }
    Tower* t = InsertEntity(design, size, Type_Plane, payload.data());
    ReleaseTower(&t);
  }

  Tower* AddTrack(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    pl3::TrackLayout track{};
    track.head.layer = 1;
    track.head.transform = pl3::kIdentityTransform;
    track.width = 10;
    track.x1 = x1;
    track.y1 = y1;
    track.x2 = x2;
    track.y2 = y2;
    return InsertEntity(design, sizeof track, Type_Track, &track);
  }

  static bool Same(const pl3::Box& a, const pl3::Box& b) {
    return a.xmin == b.xmin && a.ymin == b.ymin && a.xmax == b.xmax && a.ymax == b.ymax;
  }
};

TEST_F(LayerCounts, OnlyPresentCopperRecordsAreCounted) {
  LayerRecord* layers = block->layerTable.layers;
  const auto set = [&](int i, std::uint32_t flags, std::uint16_t kind) {
    layers[i].flags = flags;
    layers[i].kind = kind;
  };
  for (int i : {1, 2, 32}) set(i, kLayerPresent, LayerKind_Copper);
  set(3, kLayerVisible | kLayerCopperBit | kLayerSelectable, LayerKind_Copper);  // not present
  set(0, kLayerPresent, LayerKind_Silkscreen);
  set(200, kLayerPresent, LayerKind_Copper);  // past the copper range, still counted
  EXPECT_EQ(CountCopperLayers(), 4u);
  EXPECT_EQ(CountCopperLayersOf(block->layerTable), 4u);
  EXPECT_EQ(IsCopperLayer(2), 1);
  EXPECT_EQ(IsCopperLayer(3), 0);
  EXPECT_EQ(IsCopperLayer(0), 0);
  EXPECT_EQ(IsCopperLayer(256), 0);
  ActiveWindowData = nullptr;
  EXPECT_EQ(CountCopperLayers(), 0u);
  EXPECT_EQ(IsCopperLayer(2), 0);
}

// A board draws its tracks on the layers it has: a line left on an inner
// layer of a board cut down to two layers, or on a layer byte no table
// names, is refused; other windows draw every line.
TEST_F(LayerCounts, TheLineLayerTestRefusesOnlyLayersTheBoardDoesNotHave) {
  BuildDefaultLayerTable(block->layerTable, kEditorPcb);
  SetCopperLayerCount(block->layerTable, 2, kEditorPcb, 1);
  block->layerTable.layers[Layer_Bottom].flags &= ~kLayerVisible;  // hidden, still the board's
  const struct {
    std::uint32_t kind;
    std::uint8_t layer;
    int refused;
  } cases[] = {
      {kEditorPcb, Layer_Top, 0},   {kEditorPcb, Layer_Bottom, 0}, {kEditorPcb, Layer_TopSilkscreen, 0},
      {kEditorPcb, 5, 1},           {kEditorPcb, 250, 1},          {kEditorPcbSymbol, 5, 0},
      {kEditorSchematic, 250, 0},
  };
  for (const auto& c : cases) {
    block->editorKind = c.kind;
    EXPECT_EQ(TestLineLayer(c.layer), c.refused) << "kind " << c.kind << " layer " << int(c.layer);
  }
  ActiveWindowData = nullptr;
  EXPECT_EQ(TestLineLayer(5), 0);
}

// Before the box search walks a board's planes its plane table is built
// afresh: a table left over (zeros, as a block without saved extents has)
// claims no plane that is not there, and a new plane is seen.
TEST_F(LayerCounts, PreparingThePlaneFillsRebuildsTheWindowsPlaneTable) {
  for (pl3::Box& b : block->Pcb.LayerExtents) b = pl3::Box{0, 0, 0, 0};
  AddPlane(3, {100, 200, 5000, 6000});
  PrepareBoxWalkPlaneFills(design);
  pl3::Box plane{};
  ASSERT_EQ(GetLayerPlaneBox(3, &plane), 1);
  EXPECT_TRUE(Same(plane, {100, 200, 5000, 6000}));
  EXPECT_EQ(LayerHasPlane(1), 0) << "no plane on layer 1";
  EXPECT_EQ(GetLayerPlaneBox(1, &plane), 0);
  AddPlane(1, {0, 0, 10, 10});
  PrepareBoxWalkPlaneFills(design);
  EXPECT_EQ(LayerHasPlane(1), 1);
}

// A committed track's redraw box grows by the plane clearance of its layer
// when a plane of that layer meets it, so that the redraw takes in the void
// the plane opens around the new copper; otherwise the box stays.
TEST_F(LayerCounts, ATrackUnderAPlaneWidensItsRedrawByThePlaneClearance) {
  constexpr std::int32_t kClearance = 365760;  // a design without a clearance table
  AddPlane(1, {1000000, 1000000, 9000000, 9000000});
  const pl3::Box inside{2000000, 2000000, 3000000, 2100000};
  const struct {
    const char* name;
    std::uint32_t kind;
    std::uint8_t layer;
    pl3::Box box;
    pl3::Box expected;
  } cases[] = {
      {"under the plane", kEditorPcb, 1, inside,
       {2000000 - kClearance, 2000000 - kClearance, 3000000 + kClearance, 2100000 + kClearance}},
      {"edge touching the plane", kEditorPcb, 1, {100, 100, 1000000, 1000000},
       {0, 0, 1000000 + kClearance, 1000000 + kClearance}},
      {"another layer", kEditorPcb, 2, inside, inside},
      {"beside the plane", kEditorPcb, 1, {9500000, 0, 9600000, 100}, {9500000, 0, 9600000, 100}},
      {"not a board", kEditorPcbSymbol, 1, inside, inside},
  };
  for (const auto& c : cases) {
    block->editorKind = c.kind;
    pl3::Box box = c.box;
    UpdatePlanesAfterTrack(c.layer, &box);
    EXPECT_TRUE(Same(box, c.expected)) << c.name << ": " << box.xmin << "," << box.ymin << "," << box.xmax << ","
                                       << box.ymax;
  }
  block->editorKind = kEditorPcb;
  UpdatePlanesAfterTrack(1, nullptr);
}

TEST_F(LayerCounts, ADesignWithoutPlanesLeavesEveryEntryEmpty) {
  block->Pcb.LayerExtents[5] = {1, 2, 3, 4};
  AddTrack(0, 0, 100, 100);
  BuildPlaneExtents(design, block->Pcb.LayerExtents);
  for (std::uint32_t layer = 0; layer < kLayerCount; ++layer) {
    ASSERT_TRUE(Same(block->Pcb.LayerExtents[layer], kEmptyPlaneExtent)) << layer;
    ASSERT_EQ(LayerHasPlane(layer), 0) << layer;
  }
}

TEST_F(LayerCounts, TwoPlanesOnALayerUniteComparedUnsigned) {
  AddPlane(3, {100, 200, 300, 400});
  // 0x80000010 is a large unsigned coordinate, not a negative one.
  AddPlane(3, {50, 250, static_cast<std::int32_t>(0x80000010u), 350});
  AddPlane(7, {1, 2, 3, 4});
  BuildPlaneExtents(design, block->Pcb.LayerExtents);
  EXPECT_TRUE(Same(block->Pcb.LayerExtents[3], {50, 200, static_cast<std::int32_t>(0x80000010u), 400}));
  EXPECT_TRUE(Same(block->Pcb.LayerExtents[7], {1, 2, 3, 4}));
  EXPECT_EQ(LayerHasPlane(3), 1);
  EXPECT_EQ(LayerHasPlane(7), 1);
  EXPECT_EQ(LayerHasPlane(4), 0);
}

TEST_F(LayerCounts, APlaneTooShortToHoldItsBoxIsSkipped) {
  AddPlane(3, {100, 200, 300, 400}, 40);
  BuildPlaneExtents(design, block->Pcb.LayerExtents);
  EXPECT_EQ(LayerHasPlane(3), 0);
}

TEST_F(LayerCounts, TheDesignExtentIsTheUnionOfItsItemsClippedToTheLimit) {
  Tower* a = AddTrack(1000000, 2000000, 3000000, 2500000);
  Tower* b = AddTrack(5000000, 1000000, 6000000, 9000000);
  Tower* net = InsertEntity(design, 0, Type_NetHierGroup, nullptr);  // not a drawable kind
  pl3::Box boxA, boxB;
  ASSERT_TRUE(GetBox(a, &boxA));
  ASSERT_TRUE(GetBox(b, &boxB));
  const pl3::Box both{std::min(boxA.xmin, boxB.xmin), std::min(boxA.ymin, boxB.ymin), std::max(boxA.xmax, boxB.xmax),
                      std::max(boxA.ymax, boxB.ymax)};

  pl3::Box* extent = GetDesignExtentWithin(design, {0, 0, 100000000, 100000000});
  ASSERT_NE(extent, nullptr);
  EXPECT_TRUE(Same(*extent, both));
  std::free(extent);

  const pl3::Box narrow{1500000, 1200000, 5500000, 4000000};
  extent = GetDesignExtentWithin(design, narrow);
  ASSERT_NE(extent, nullptr);
  EXPECT_TRUE(Same(*extent, narrow));
  std::free(extent);
  for (Tower** t : {&a, &b, &net}) ReleaseTower(t);
}

TEST_F(LayerCounts, FitToWindowTakesEveryItemWithABoxAndNothingFromAnEmptyDesign) {
  const pl3::Box untouched{7, 7, 7, 7};
  pl3::Box box = untouched;
  EXPECT_EQ(GetDesignExtent(design, nullptr, 0, &box), 0);
  EXPECT_TRUE(Same(box, untouched));

  Tower* a = AddTrack(1000000, 2000000, 3000000, 2500000);
  Tower* b = AddTrack(5000000, 1000000, 6000000, 9000000);
  pl3::Box boxA, boxB;
  ASSERT_TRUE(GetBox(a, &boxA));
  ASSERT_TRUE(GetBox(b, &boxB));
  ASSERT_EQ(GetDesignExtent(design, nullptr, 0, &box), 1);
  EXPECT_TRUE(Same(box, {std::min(boxA.xmin, boxB.xmin), std::min(boxA.ymin, boxB.ymin),
                         std::max(boxA.xmax, boxB.xmax), std::max(boxA.ymax, boxB.ymax)}));
  for (Tower** t : {&a, &b}) ReleaseTower(t);
}

// A footprint carries the pad stacks its pads name, each boxed near its own
// origin: Fit To Window goes to the items drawn, not to the world's corner.
TEST_F(LayerCounts, FitToWindowLeavesOutTheDefinitionsADesignCarries) {
  Tower* a = AddTrack(1000000000, 1000000000, 1003000000, 1002500000);
  Tower* stack = InsertEntity(design, 0, Type_PadStackDefinition, nullptr);
  const pl3::Box own{0, 0, 2304000, 2304000};
  Tower* stored = InsertEntity(stack, sizeof own, Type_BoundingBox, &own);
  pl3::Box boxA, box;
  ASSERT_TRUE(GetBox(a, &boxA));
  ASSERT_EQ(GetDesignExtent(design, nullptr, 0, &box), 1);
  EXPECT_TRUE(Same(box, boxA));
  for (Tower** t : {&a, &stack, &stored}) ReleaseTower(t);
}

TEST_F(LayerCounts, AnEmptyDesignHasTheEmptyExtent) {
  pl3::Box* extent = GetDesignExtentWithin(design, {0, 0, 1000, 1000});
  ASSERT_NE(extent, nullptr);
  EXPECT_TRUE(Same(*extent, kEmptyPlaneExtent));
  std::free(extent);
  EXPECT_EQ(LayerOffsetPlusThree(4), 7u);
}

}  // namespace
