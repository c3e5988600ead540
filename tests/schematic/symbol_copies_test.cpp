/*
 * Checks the copies of a placed schematic symbol that go to the insertion array or follow a drag.
 * The fixture puts one symbol and the record it links to in a fresh design and makes its own
 * window data the active one, so a test steers the copy through CursorOffset, BlockOrigin and
 * InsertionTypeCode. Positions are read by sending a point of the record through the copy's
 * transform, which keeps the expected numbers free of the quarter turn. The tests release the
 * copies they get; TearDown deletes the design.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>

#include "edit/insertion_array.h"
#include "edit/schematic_copy_seams.h"
#include "edit/window_data.h"
#include "geometry/transform.h"
#include "objects/symbol_mirror.h"
#include "objects/type_codes.h"
#include "platform/responder.h"
#include "schematic/symbol_drag.h"
#include "store/scratch_entity.h"
#include "store/tower.h"
#include "tests/schematic/schematic_fixture_records.h"
#include "tests/store/tower_test_support.h"

namespace {

constexpr std::uint16_t kTypeSchematicRecord = 25;
constexpr std::uint16_t kTypeSchematicSymbol = 30;

using Origin = schematictest::PinOrigin;
using schematictest::AddRecord;

// A schematic whose symbol record has its origin at (1000, 2000), and a
// symbol of it turned a quarter and moved to (50000, 60000).
class SchematicSymbolCopies : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    design = towertest::NewTopLevelEntity(Type_Schematic);
    window.design = design;
    ActiveWindowData = &window;
    Tower* record = InsertEmptyEntity(design, kTypeSchematicRecord);
    AddRecord(record, Type_Origin, Origin{1000, 2000, 0, 0});
    symbol = InsertEmptyEntity(design, kTypeSchematicSymbol);
    // Word 0 holds the flags, which the mirroring test rewrites in place; word 1 refers to the
    // record whose origin was stored above.
    const std::uint32_t link[2] = {0, NodeRefOf(TowerEntity(record))};
    AddRecord(symbol, Type_SchematicSymbol, link);
    pl3::Transform placement = pl3::R90;
    placement.tx = 50000;
    placement.ty = 60000;
    AddRecord(symbol, Type_Transform, placement);
    // The symbol keeps a node reference and not this handle, so the handle can go while the record
    // stays in the design.
    ReleaseTower(&record);
    pl3::ClearResponderRecords();
  }
  void TearDown() override {
    // This pointer leads into the fixture object, which is destroyed after the test, so it must
    // not stay set.
    ActiveWindowData = nullptr;
    ReleaseTower(&symbol);
    DeleteEntity(design);
    ReleaseTower(&design);
  }
  // Where the copy's transform puts the record's origin.
  static pl3::Point OriginThrough(const Tower* copy) {
    pl3::Point p{1000, 2000};
    pl3::TransformPoint(static_cast<const pl3::Transform*>(GetEntityData(copy, Type_Transform)), p.x, p.y);
    return p;
  }
  CurrentWindowData window{kEditorSchematic};
  Tower* design = nullptr;
  Tower* symbol = nullptr;
};

TEST_F(SchematicSymbolCopies, APlacedCopyPutsTheOriginAtThePointLessTheCursorOffset) {
  window.CursorOffset = {30, 40};
  Tower* copy = CopySymbolToInsertionAt(symbol, {7000, 9000});
  ASSERT_NE(copy, nullptr);
  // 7000 - 30 = 6970 and 9000 - 40 = 8960: the offset is taken off after the turn, along the
  // page's own axes.
  EXPECT_EQ(OriginThrough(copy).x, 6970);
  EXPECT_EQ(OriginThrough(copy).y, 8960);
  EXPECT_EQ(GetEntityData(copy, Type_Offset), nullptr);
  // The copy is turned as the symbol is.
  const auto* t = static_cast<const pl3::Transform*>(GetEntityData(copy, Type_Transform));
  EXPECT_EQ(std::make_tuple(t->a, t->b, t->c, t->d), std::make_tuple(pl3::R90.a, pl3::R90.b, pl3::R90.c, pl3::R90.d));
  ReleaseTower(&copy);
}

// A copy of a mirrored symbol is laid out as the symbol is drawn, turned
// over: each of its points stands where it stands on the placed symbol,
// less the one shift that brings the copy to the cursor; turned over, a
// point right of the origin and one left of it trade places.
TEST_F(SchematicSymbolCopies, ACopyOfAMirroredSymbolIsTurnedOverAsTheSymbolIsDrawn) {
  // The first point is the origin and serves as the base. (1700, 2000) and (300, 2000) lie 700 to
  // either side of it, so a copy that missed the mirroring would have them swapped.
  const pl3::Point points[] = {{1000, 2000}, {1700, 2000}, {300, 2000}, {1000, 2900}, {1400, 1500}};
  for (const std::uint32_t flags : {0u, 1u}) {
    SCOPED_TRACE(flags ? "mirrored" : "not mirrored");
    auto* record = static_cast<std::uint32_t*>(GetEntityData(symbol, Type_SchematicSymbol));
    ASSERT_NE(record, nullptr);
    record[0] = flags;
    ASSERT_EQ(IsSymbolMirrored(symbol), flags != 0);
    // Both copies are made before the loop body first runs. The two functions put them at
    // different places, so the checks compare distances from the base point and not positions.
    for (Tower* copy : {CopySymbolToInsertionAt(symbol, {7000, 9000}), CopySelectedSymbolToInsertion(symbol, nullptr)}) {
      ASSERT_NE(copy, nullptr);
      const auto* t = static_cast<const pl3::Transform*>(GetEntityData(copy, Type_Transform));
      ASSERT_NE(t, nullptr);
      auto copied = [t](pl3::Point p) {
        pl3::TransformPoint(t, p.x, p.y);
        return p;
      };
      const pl3::Point copyBase = copied(points[0]), drawnBase = PlacedSymbolPoint(symbol, points[0]);
      for (const pl3::Point p : points) {
        const pl3::Point c = copied(p), d = PlacedSymbolPoint(symbol, p);
        EXPECT_EQ(c.x - copyBase.x, d.x - drawnBase.x) << p.x << "," << p.y;
        EXPECT_EQ(c.y - copyBase.y, d.y - drawnBase.y) << p.x << "," << p.y;
      }
      ReleaseTower(&copy);
    }
  }
}

TEST_F(SchematicSymbolCopies, ASelectedCopyHasItsOriginAtZeroAndItsGrabOffsetFromTheBlockOrigin) {
  SelectionInfo selection{};
  selection.grabPoint = {500, 700};
  Tower* copy = CopySelectedSymbolToInsertion(symbol, &selection);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(OriginThrough(copy).x, 0);
  EXPECT_EQ(OriginThrough(copy).y, 0);
  // From a block origin not yet set, at 0, and from one set elsewhere.
  for (const pl3::Point origin : {pl3::Point{0, 0}, pl3::Point{100, 100}}) {
    // Frees the copy of the pass before, at first the one made above the loop; the last one is
    // released after the loop.
    ReleaseTower(&copy);
    window.BlockOrigin = origin;
    copy = CopySelectedSymbolToInsertion(symbol, &selection);
    const auto* offset = static_cast<const std::int32_t*>(GetEntityData(copy, Type_Offset));
    ASSERT_NE(offset, nullptr);
    // With the block origin at (100, 100) the grab point (500, 700) gives the offset (400, 600).
    EXPECT_EQ(offset[0], 500 - origin.x);
    EXPECT_EQ(offset[1], 700 - origin.y);
  }
  ReleaseTower(&copy);
}

TEST_F(SchematicSymbolCopies, ADragMarksTheSymbolAndSetsTheInsertionTypeOnlyWhenNoneIsSet) {
  struct Case {
    std::uint16_t before;
    std::uint16_t after;
  };
  for (const Case c : {Case{0, kTypeSchematicSymbol}, Case{Type_Wire, Type_Wire}}) {
    window.InsertionTypeCode = c.before;
    // The pass before left the symbol selected; without clearing the bit, the check below would
    // hold even if the drag marked nothing.
    TowerEntity(symbol)->flags &= static_cast<std::uint16_t>(~kEntitySelected);
    Tower* ghost = BeginSymbolDrag(symbol, {7000, 9000});
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(OriginThrough(ghost).x, 7000) << "the ghost stands at the point";
    EXPECT_EQ(OriginThrough(ghost).y, 9000);
    EXPECT_EQ(window.InsertionTypeCode, c.after);
    EXPECT_NE(TowerEntity(symbol)->flags & kEntitySelected, 0);
    ReleaseTower(&ghost);
  }
  EXPECT_EQ(BeginSymbolDrag(nullptr, {0, 0}), nullptr);
}

TEST_F(SchematicSymbolCopies, NoSymbolOrNoTransformIsReported) {
  EXPECT_EQ(CopySymbolToInsertionAt(nullptr, {0, 0}), nullptr);
  // The first call fails for want of a symbol, this second one for want of a transform. Both
  // report the same text and caption, one record each.
  DeleteChildEntities(symbol, Type_Transform);
  EXPECT_EQ(CopySelectedSymbolToInsertion(symbol, nullptr), nullptr);
  ASSERT_EQ(pl3::ResponderRecords().size(), 2u);
  for (const auto& r : pl3::ResponderRecords()) {
    EXPECT_EQ(r.text, "Error retrieving transform");
    EXPECT_EQ(r.caption, "CopySymbolToInsertion");
  }
}

}  // namespace
