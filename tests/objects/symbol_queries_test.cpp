// Origins, options, boxes and the walk of symbols.
#include <gtest/gtest.h>

#include "platform/responder.h"
#include "symbol_fixture.h"

using namespace symboltest;

namespace {

class SymbolQueries : public SymbolFixture {};

// Returns copies of the origin records in walk order, so a test can check their number as well as
// their values. The loop ends when FindNextEntity gives null.
std::vector<OriginPayload> Origins(const Tower* t) {
  std::vector<OriginPayload> out;
  Tower* found = GetChildTower(t, Type_Origin);
  while (Entity* e = FindNextEntity(found)) {
    OriginPayload o{};
    std::memcpy(&o, EntityPayload(e), sizeof o);
    out.push_back(o);
  }
  ReleaseTower(&found);
  return out;
}

TEST_F(SymbolQueries, InstanceOriginIsTheDefinitionOriginPlaced) {
  Place(1000, 2000);
  // -1 shows that a failed call leaves the outputs alone.
  std::int32_t x = -1, y = -1;
  EXPECT_FALSE(GetSymbolInstanceOrigin(instance, &x, &y)) << "a definition without Origin";
  EXPECT_EQ(x, -1);
  SetTowerOrigin(definition, 0, 0);
  ASSERT_TRUE(GetSymbolInstanceOrigin(instance, &x, &y));
  EXPECT_EQ(x, 1000);
  EXPECT_EQ(y, 2000);
  SetTowerOrigin(definition, 30, -40);
  ASSERT_TRUE(GetSymbolInstanceOrigin(instance, &x, &y));
  // The definition's origin is put through the instance's placement: 1000 + 30 = 1030 and 2000 -
  // 40 = 1960.
  EXPECT_EQ(x, 1030);
  EXPECT_EQ(y, 1960);
}

TEST_F(SymbolQueries, SetTowerOriginLeavesOneAndOffsetOriginObeysTheFlag) {
  MakeDefinition();
  Put(definition, Type_Origin, OriginPayload{1, 1, 7, 0});
  Put(definition, Type_Origin, OriginPayload{2, 2, 7, 0});
  // Two origins with flags 7 go in and one with flags 0 has to come out, so the call replaces the
  // old records rather than editing the first.
  SetTowerOrigin(definition, 50, 60);
  auto origins = Origins(definition);
  ASSERT_EQ(origins.size(), 1u);
  EXPECT_EQ(origins[0].x, 50);
  EXPECT_EQ(origins[0].y, 60);
  EXPECT_EQ(origins[0].flags, 0);

  struct Case {
    std::uint16_t flag;
    std::int32_t x, y;
  };
  // A nonzero flag blocks the move, and 0x8000 checks that the top bit counts too. With flag 0 the
  // origin moves by (-5, 10), from (50, 60) to (45, 70).
  for (const Case c : {Case{1, 50, 60}, Case{0x8000, 50, 60}, Case{0, 45, 70}}) {
    // Puts the origin back for each case, so a move in one does not add to the next.
    SetTowerOrigin(definition, 50, 60);
    OffsetOrigin(definition, {-5, 10}, c.flag);
    origins = Origins(definition);
    EXPECT_EQ(origins[0].x, c.x) << "flag " << c.flag;
    EXPECT_EQ(origins[0].y, c.y) << "flag " << c.flag;
  }
}

TEST_F(SymbolQueries, DragOriginSnapsRedrawsAndStepsTheRecord) {
  MakeDefinition();
  SetTowerOrigin(definition, 0, 0);
  // Static so that the hook can reach it without a capture. It outlives the test body, hence the
  // clear before use.
  static std::vector<std::int32_t> squaresAt;
  squaresAt.clear();
  symbolfakes::Hook().snapXYFine = [](std::int32_t* x, std::int32_t* y) {
    *x = *x / 100 * 100;
    *y = *y / 100 * 100;
  };
  // Notes the origin's x at the moment of each drawing. This shows the order of steps: one square
  // while the record still holds 0, another once it holds 1200.
  symbolfakes::Hook().drawOriginSquare = [](void*, const Tower* t) {
    const auto* o = static_cast<const std::int32_t*>(GetEntityData(t, Type_Origin));
    squaresAt.push_back(o ? o[0] : -1);
  };
  OriginDrag drag{{10, 20}, {1234, 5678}, {0, 0}};
  DragOrigin(nullptr, definition, &drag);
  const auto origins = Origins(definition);
  ASSERT_EQ(origins.size(), 1u);
  EXPECT_EQ(origins[0].x, 1200);
  EXPECT_EQ(origins[0].y, 5600);
  EXPECT_EQ(squaresAt, (std::vector<std::int32_t>{0, 1200})) << "erased at the old point, drawn at the new";
  // The drag remembers the unsnapped point. The snapped (1200, 5600) goes into the origin record
  // alone.
  EXPECT_EQ(drag.previousPoint.x, 1234);
  EXPECT_EQ(drag.previousPoint.y, 5678);
}

TEST_F(SymbolQueries, OptionsAndSurfaceMount) {
  Tower* bare = Own(InsertEntity(design, 0, Type_SymbolInstance, nullptr));
  // Without an info record there is no definition to ask, so the flag reads as 0.
  EXPECT_EQ(GetInstanceDefinitionFlag(bare), 0u);
  EXPECT_EQ(IsSurfaceMountSymbol(bare), 0) << "no 113";

  Place(0, 0);
  EXPECT_EQ(GetSymbolOptions(definition), 0u);
  // No pad speaks against it, so an empty definition counts as surface-mount.
  EXPECT_EQ(IsSurfaceMountSymbol(instance), 1) << "a definition without pads";

  Tower* smd = MakeStack(1);
  AddPad(smd, 1);
  AddPad(nullptr, 2);  // names no stack: skipped
  EXPECT_EQ(IsSurfaceMountSymbol(instance), 1);

  const std::uint32_t options = 0x3;
  Tower* optionRecord = Own(InsertEntity(definition, 4, 10318, &options));
  EXPECT_EQ(GetSymbolOptions(definition), 3u);
  // The options are 3 but the flag is 1: just bit 0 is handed on.
  EXPECT_EQ(GetInstanceDefinitionFlag(instance), 1u);
  EXPECT_EQ(IsSurfaceMountSymbol(instance), 0) << "option bit 0 is never surface-mount";
  // The record has to go before the next check, or option bit 0 would give the 0 that the through
  // pad is meant to cause.
  DeleteEntity(optionRecord);

  Tower* through = MakeStack(0);
  AddPad(through, 3);
  EXPECT_EQ(IsSurfaceMountSymbol(instance), 0) << "one through pad";
}

TEST_F(SymbolQueries, OwningSymbolDependsOnTheEditor) {
  Place(0, 0);
  Tower* stack = MakeStack(1);
  Tower* pad = AddPad(stack, 1);
  Tower* inInstance = Own(InsertEntity(instance, 4, Type_Track, Item(1).data()));

  Tower* owner = GetOwningSymbolTower(inInstance);
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(TowerEntity(owner), TowerEntity(instance));
  ReleaseTower(&owner);
  // The pad lies in the definition, and its path holds no instance. Once the window is switched to
  // the symbol editor below, the same pad yields the definition.
  EXPECT_EQ(GetOwningSymbolTower(pad), nullptr) << "the PCB editor looks for an instance";

  window->editorKind = kEditorPcbSymbol;
  owner = GetOwningSymbolTower(pad);
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(TowerEntity(owner), TowerEntity(definition));
  ReleaseTower(&owner);
  EXPECT_EQ(GetOwningSymbolTower(design), nullptr);
}

TEST_F(SymbolQueries, BoxesOfInstancesShapesAndPins) {
  static const Entity* boxedEntity;
  boxedEntity = nullptr;
  // Code 27, the pin's label, gets a box far to the right, and other items get 100 by 50. The hook
  // also notes which entity was asked about, so a test can tell that the definition was measured
  // and not the instance.
  symbolfakes::Hook().getBox = [](const Tower* t, pl3::Box* box) {
    boxedEntity = TowerEntity(t);
    if (t->levels[t->lastLevel].typeCode == 27) {
      *box = {900000, 0, 1000000, 10};
    } else {
      *box = {0, 0, 100, 50};
    }
  };
  Place(0, 0);
  pl3::Box box{1, 2, 3, 4};
  const std::uint8_t* info = static_cast<const std::uint8_t*>(GetEntityData(instance, Type_SymbolInstanceInfo));
  EXPECT_EQ(GetSymbolInstanceInfoBox(info, &box), 1);
  EXPECT_EQ(boxedEntity, TowerEntity(definition));
  EXPECT_EQ(box.xmax, 100);

  // A reference 16 past the instance's names no definition in the design, so the lookup fails,
  // reports it and returns 0.
  const std::uint32_t dangling[2] = {0, RefOf(instance) + 16};
  box = {1, 2, 3, 4};
  pl3::ClearResponderRecords();
  EXPECT_EQ(GetSymbolInstanceInfoBox(reinterpret_cast<const std::uint8_t*>(dangling), &box), 0);
  EXPECT_EQ(box.xmin, 1) << "the box is untouched";
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Unable to retrieve Symbol Def");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "GetSymbolInstanceInfoBox");

  // A shape placed with a quarter turn and a shift.
  Tower* shapeDef = Own(InsertEntity(design, 0, Type_ShapeDefinition, nullptr));
  Tower* shape = Own(InsertEntity(design, 0, Type_Shape, nullptr));
  const std::uint32_t shapeInfo[2] = {RefOf(shapeDef), 0};
  Put(shape, Type_ShapeInfo, shapeInfo);
  ASSERT_EQ(GetShapeInstanceBox(shape, &box), 1);
  EXPECT_EQ(box.xmax, 100) << "without a 208 the box is untransformed";
  // A quarter turn at unchanged scale, plus a shift of 1000 both ways, so the box of 100 by 50
  // becomes 50 by 100.
  pl3::Transform turn{0, -(1 << 24), 1 << 24, 0, 1000, 1000};
  Put(shape, Type_Transform, turn);
  ASSERT_EQ(GetShapeInstanceBox(shape, &box), 1);
  pl3::Box expected{0, 0, 100, 50};
  GetRectangleBox(&expected, &turn);
  EXPECT_EQ(box.xmax - box.xmin, 50) << "width and height swap under a quarter turn";
  EXPECT_EQ(box.ymax - box.ymin, 100);
  EXPECT_EQ(box.xmin, expected.xmin);

  Tower* pin = Own(InsertEntity(design, 0, Type_SymbolPin, nullptr));
  EXPECT_EQ(GetSymbolPinBox(pin, &box), 0) << "a pin without Origin";
  Put(pin, Type_Origin, OriginPayload{500000, 500000, 0, 0});
  ASSERT_EQ(GetSymbolPinBox(pin, &box), 1);
  // The pin's square reaches 365,760 units each way from its origin, here from 134,240 to 865,760.
  EXPECT_EQ(box.xmin, 500000 - 365760);
  EXPECT_EQ(box.xmax, 500000 + 365760);
  // The label's box runs from (900000, 0) to (1000000, 10). The union takes xmax and ymin from it,
  // while ymax stays at the square's 865,760.
  Insert(pin, 27, 1);
  ASSERT_EQ(GetSymbolPinBox(pin, &box), 1);
  EXPECT_EQ(box.xmax, 1000000) << "grown by the label's box";
  EXPECT_EQ(box.ymin, 0);
  EXPECT_EQ(box.ymax, 500000 + 365760);

  // A damaged file's pin at the edge of the coordinate range: its square
  // wraps rather than overflowing.
  Tower* edge = Own(InsertEntity(design, 0, Type_SymbolPin, nullptr));
  Put(edge, Type_Origin, OriginPayload{INT32_MAX, INT32_MIN, 0, 0});
  ASSERT_EQ(GetSymbolPinBox(edge, &box), 1);
  // Computed in unsigned arithmetic, where wrapping is defined. The expected xmax is
  // -2,147,117,889 and the expected ymin 2,147,117,888.
  EXPECT_EQ(box.xmax, static_cast<std::int32_t>(0x7FFFFFFFu + 365760u));
  EXPECT_EQ(box.ymin, static_cast<std::int32_t>(0x80000000u - 365760u));
}

TEST_F(SymbolQueries, InstanceInfoWalksTheDefinitionWithTextsHidden) {
  Place(100, 0);
  Insert(definition, Type_Track, 11);
  Insert(definition, Type_Arc, 12);
  static std::vector<std::uint32_t> optionsSeen;
  optionsSeen.clear();
  // Notes the display options in force during each visit and passes the call on to RecordVisit, so
  // VisitedTags still works. The options have to be sampled here because they are put back before
  // the walk returns.
  WalkHandlers.drawWalkedEntity = [](const pl3::Transform* t, Tower* e, void* p, std::uint8_t m, std::uint8_t a,
                                     std::int32_t* r) {
    optionsSeen.push_back(DisplayOptions);
    EXPECT_EQ(t->tx, 100);
    return RecordVisit(t, e, p, m, a, r);
  };
  RegisterSymbolWalkHandlers();
  DisplayOptions = 0x2;
  const pl3::Transform placed = Shift(100, 0);
  Tower* info = ChildOn(instance, Type_SymbolInstanceInfo);
  EXPECT_EQ(ProcessFoundSymbolInstanceInfo(0, info, &placed, nullptr), 1);
  EXPECT_EQ(VisitedTags(), (std::vector<std::uint32_t>{11, 12}));
  // Bit 0 is added for the length of the walk and bit 1 is kept: 0x2 becomes 0x3 for both
  // graphics.
  EXPECT_EQ(optionsSeen, (std::vector<std::uint32_t>{0x3, 0x3}));
  EXPECT_EQ(DisplayOptions, 0x2u) << "restored";

  // Through the walker: the instance's 113 reaches the definition's graphics.
  Visits().clear();
  PerformTowerAction(&placed, instance, nullptr, 0, 0, 0);
  EXPECT_EQ(VisitedTags(), (std::vector<std::uint32_t>{11, 12}));
  // Other actions reach the 113 itself through their own handler.
  Visits().clear();
  // Under the delete action the walk stops at the info record. The definition's track and arc are
  // not visited, as they belong to the definition and not to this instance.
  PerformTowerAction(&placed, instance, nullptr, 0, WalkAction_Delete, 0);
  ASSERT_EQ(Visits().size(), 1u);
  EXPECT_EQ(Visits()[0].code, Type_SymbolInstanceInfo);
}

}  // namespace
