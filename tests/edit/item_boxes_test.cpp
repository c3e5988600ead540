/*
 * Checks how design items are measured: the box GetBox finds for various kinds of item, the boxes
 * computed from contents and then stored, and the hit, origin and reach tests that go with them.
 * The ItemBoxes fixture builds small entity trees around one boxed symbol definition, and
 * SchematicReach adds a placed schematic symbol with a locator. Many expected boxes are worked by
 * hand from a stored box plus its shifts. The window, the settings and the responder records are
 * shared state, so tests set them before the call under test, and some put them back afterwards.
 */
#include "edit/item_boxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/settings_block.h"
#include "geometry/transform.h"
#include "objects/graphic_records.h"
#include "objects/info_boxes.h"
#include "objects/text_item_services.h"

#include "draw/raster_callbacks.h"
#include "objects/placed_item_records.h"
#include "platform/responder.h"
#include "tests/geometry/raster_fixture.h"
#include "tests/draw/display_fixture.h"

namespace {

using displaytest::Track;

// Starting from the identity keeps the turn and scale words neutral, so a box placed with this
// moves by exactly (tx, ty) and expected values can be added up by hand.
pl3::Transform Shift(std::int32_t tx, std::int32_t ty) {
  pl3::Transform t = pl3::kIdentityTransform;
  t.tx = tx;
  t.ty = ty;
  return t;
}
std::uint32_t RefOf(const Tower* t) { return NodeRefOf(TowerEntity(t)); }
// Twelve bytes stored as they stand as the payload of a Type_Origin record, so the order and
// widths of the fields matter.
struct Origin {
  std::int32_t x, y;
  std::uint16_t flags, pad;
};

// EXPECT rather than ASSERT, so one wrong side does not hide the results of the others.
void ExpectBox(const pl3::Box& got, const pl3::Box& want) {
  EXPECT_EQ(got.xmin, want.xmin);
  EXPECT_EQ(got.ymin, want.ymin);
  EXPECT_EQ(got.xmax, want.xmax);
  EXPECT_EQ(got.ymax, want.ymax);
}

// A symbol definition whose stored box is {-1000, -2000, 3000, 4000}, with its origin at (500, 600).
class ItemBoxes : public displaytest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    definition = Own(InsertEntity(design, 0, Type_SymbolDefinition, nullptr));
    Add(definition, Type_BoundingBox, pl3::Box{-1000, -2000, 3000, 4000});
    Add(definition, Type_Origin, Origin{500, 600, 0, 0});
    // Reports made during set-up are dropped, so a test that expects no records, or exactly one,
    // counts only its own.
    pl3::ClearResponderRecords();
  }
  // A symbol definition of two lines, the second from (x, 8000) to (4000,
  // 9000), and a designator copy boxed far beside them.
  Tower* OutlinedSymbol(std::int32_t x) {
    Tower* symbol = Own(InsertEntity(design, 0, Type_SymbolDefinition, nullptr));
    Add(symbol, Type_Track, Track(Layer_Top, 1000, 1000, 5000, 1000, 0));
    Add(symbol, Type_Track, Track(Layer_Top, x, 8000, 4000, 9000, 0));
    Tower* designator = Own(InsertEntity(symbol, 0, Type_Designator, nullptr));
    Tower* copy = Own(InsertEntity(designator, 0, Type_DesignatorData, nullptr));
    Add(copy, Type_BoundingBox, pl3::Box{2000000, 2000000, 3000000, 2500000});
    return symbol;
  }
  // The instance has no box of its own: the second info word refers to the definition, whose box
  // is used. Passing false leaves out the Transform, for the tests that need a symbol with no
  // place or want to add their own.
  Tower* Instance(bool withTransform) {
    Tower* instance = Own(InsertEntity(design, 0, Type_SymbolInstance, nullptr));
    const std::uint32_t info[2] = {0, RefOf(definition)};
    Add(instance, Type_SymbolInstanceInfo, info);
    if (withTransform) Add(instance, Type_Transform, Shift(100000, 200000));
    return instance;
  }
  Tower* definition = nullptr;
};

// The definition's box moved by (100000, 200000) gives xmin -1000 + 100000 = 99000 and ymax 4000 +
// 200000 = 204000. The copy's box {0, 0, 10000, 100} moves with the symbol to {100000, 200000,
// 110000, 200100}, so uniting the two changes only xmax, from 103000 to 110000.
TEST_F(ItemBoxes, SymbolInstanceBoxIsItsDefinitionsPlacedAndUnitedWithItsBoxedDesignatorCopies) {
  Tower* placed = Instance(true);
  pl3::Box box{};
  ASSERT_EQ(GetBox(placed, &box), 1);
  ExpectBox(box, {99000, 198000, 103000, 204000});
  Tower* copy = Own(InsertEntity(placed, 0, Type_DesignatorData, nullptr));
  ASSERT_EQ(GetBox(placed, &box), 1);
  ExpectBox(box, {99000, 198000, 103000, 204000});  // a copy without a box adds nothing
  Add(copy, Type_BoundingBox, pl3::Box{0, 0, 10000, 100});
  ASSERT_EQ(GetBox(placed, &box), 1);
  ExpectBox(box, {99000, 198000, 110000, 204000});
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

TEST_F(ItemBoxes, SymbolInstanceWithoutTransformReportsAndKeepsTheDefinitionsBox) {
  // Errors of severity 1 shown, as the settings' error mask may ask.
  auto settings = std::make_unique<SettingsBlock>();
  settings->errorMask = 1;
  SettingsBlock* const saved = Settings;
  Settings = settings.get();
  pl3::Box box{};
  const int found = GetBox(Instance(false), &box);
  // Put back before the first ASSERT, because a failing ASSERT leaves the test at once and the
  // global would then point at a settings block already freed.
  Settings = saved;
  ASSERT_EQ(found, 1);
  ExpectBox(box, {-1000, -2000, 3000, 4000});
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Unable to Retrieve transform");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "GetBox - Type_SymbolInstance");
}

// A placed symbol's body is its definition's box turned and placed as the
// symbol is: at 45 and 135 degrees, and mirrored onto the other side, the
// square round the turned body holds points off it.
TEST_F(ItemBoxes, APlacedSymbolsBodyHoldsWhatItsTurnedBoxCovers) {
  // k45 serves as both sine and cosine of 45 degrees, on the scale where kFixedOne is 1. Its sign
  // in each word sets the direction of the turn and whether the symbol is mirrored.
  constexpr std::int32_t k45 = 11863283, kOne = pl3::kFixedOne;
  struct Case {
    const char* name;
    pl3::Transform words;
    bool turnedOffSquare;  // a quarter turn leaves no square beside the body
  };
  const Case cases[] = {
      {"0 top", {kOne, 0, 0, kOne, 100000, 200000}, false},
      {"45 top", {k45, k45, -k45, k45, 100000, 200000}, true},
      {"90 bottom", {0, -kOne, -kOne, 0, 100000, 200000}, false},
      {"135 bottom", {k45, -k45, k45, k45, 100000, 200000}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tower* placed = Instance(false);
    Add(placed, Type_Transform, c.words);
    // Takes a point in the definition's frame to where the symbol puts it. x and y are the
    // lambda's own copies, so TransformSignedPoint can change them in place before they are
    // returned.
    const auto world = [&](std::int32_t x, std::int32_t y) {
      pl3::TransformSignedPoint(&c.words, x, y);
      return pl3::Point{x, y};
    };
    // The probes lie 100 units inside or outside the untransformed box {-1000, -2000, 3000, 4000}.
    // For example, x = 2900 is inside the side at 3000 and x = 3100 is past it. Each is then
    // transformed, so the same four answers must hold at every angle.
    EXPECT_TRUE(PlacedSymbolBodyHolds(placed, world(2900, 3900)));    // by its far corner
    EXPECT_TRUE(PlacedSymbolBodyHolds(placed, world(-900, -1900)));   // by its near corner
    EXPECT_FALSE(PlacedSymbolBodyHolds(placed, world(3100, 1000)));   // past its end
    EXPECT_FALSE(PlacedSymbolBodyHolds(placed, world(1000, -2100)));  // past its side
    if (!c.turnedOffSquare) continue;
    // Past its side, halfway along it: within the square its four corners
    // span.
    const pl3::Point off = world(-1800, 1000);
    std::int32_t xmin = INT32_MAX, xmax = INT32_MIN, ymin = INT32_MAX, ymax = INT32_MIN;
    for (const pl3::Point corner : {world(-1000, -2000), world(3000, -2000), world(3000, 4000), world(-1000, 4000)}) {
      xmin = std::min(xmin, corner.x), xmax = std::max(xmax, corner.x);
      ymin = std::min(ymin, corner.y), ymax = std::max(ymax, corner.y);
    }
    // Proves the premise first: if the point were outside the square, the refusal below would not
    // tell a turned-body test from a plain box test.
    ASSERT_TRUE(off.x > xmin && off.x < xmax && off.y > ymin && off.y < ymax);
    EXPECT_FALSE(PlacedSymbolBodyHolds(placed, off));
  }
  // Without a Transform a symbol has no place and holds nothing.
  EXPECT_FALSE(PlacedSymbolBodyHolds(Instance(false), {100000, 200000}));
}

// An offset and a transform add up on a stored box. {0, 0, 100, 50} with offset (1000, 2000) gives
// {1000, 2000, 1100, 2050}, and the shift (5, 7) then gives {1005, 2007, 1105, 2057}. Items with
// no box, and a null item, return 0.
TEST_F(ItemBoxes, StoredBoxesOffsetsAndItemsWithoutABox) {
  pl3::Box box{1, 2, 3, 4};
  ASSERT_EQ(GetBox(definition, &box), 1);
  ExpectBox(box, {-1000, -2000, 3000, 4000});
  Tower* bare = Own(InsertEntity(design, 0, Type_ShapeDefinition, nullptr));
  box = {1, 2, 3, 4};
  EXPECT_EQ(GetBox(bare, &box), 0);
  Tower* copy = Own(InsertEntity(design, 0, Type_DesignatorData, nullptr));
  EXPECT_EQ(GetBox(copy, &box), 0);
  Add(copy, Type_BoundingBox, pl3::Box{0, 0, 100, 50});
  Add(copy, Type_Offset, pl3::Point{1000, 2000});
  ASSERT_EQ(GetBox(copy, &box), 1);
  ExpectBox(box, {1000, 2000, 1100, 2050});
  Add(copy, Type_Transform, Shift(5, 7));
  ASSERT_EQ(GetBox(copy, &box), 1);
  ExpectBox(box, {1005, 2007, 1105, 2057});
  EXPECT_EQ(GetBox(Own(InsertEntity(design, 0, Type_Transform, nullptr)), &box), 0);
  EXPECT_EQ(GetBox(nullptr, &box), 0);
}

TEST_F(ItemBoxes, TheBoxTestCountsTouchingEdgesAndRefusesItemsWithoutABox) {
  Tower* track = Add(design, Type_Track, Track(Layer_Top, 1000000, 1000000, 2000000, 1000000, 0));
  pl3::Box own{};
  ASSERT_EQ(GetBox(track, &own), 1);
  struct Case {
    const char* name;
    pl3::Box box;
    int meets;
  } cases[] = {
      {"overlapping", {own.xmin + 10, own.ymin, own.xmax - 10, own.ymax}, 1},
      {"touching on the left", {own.xmin - 500, own.ymin, own.xmin, own.ymax}, 1},
      {"touching below", {own.xmin, own.ymax, own.xmax, own.ymax + 500}, 1},
      {"left of it", {own.xmin - 500, own.ymin, own.xmin - 1, own.ymax}, 0},
      {"right of it", {own.xmax + 1, own.ymin, own.xmax + 500, own.ymax}, 0},
      {"above it", {own.xmin, own.ymin - 500, own.xmax, own.ymin - 1}, 0},
      {"below it", {own.xmin, own.ymax + 1, own.xmax, own.ymax + 500}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TestBoundingBox(track, &c.box, nullptr), c.meets);
  }
  // The shift is far longer than the track, so the box that overlapped before can no longer meet
  // it.
  const pl3::Transform moved = Shift(10000000, 0);
  EXPECT_EQ(TestBoundingBox(track, &cases[0].box, &moved), 0) << "the item's box is tested where the transform puts it";
  // With no box to test against the answer is 1, and nothing is reported. An item that has no box,
  // tested below, answers 0 and leaves one record.
  EXPECT_EQ(TestBoundingBox(track, nullptr, nullptr), 1);
  EXPECT_TRUE(pl3::ResponderRecords().empty());
  Tower* boxless = Own(InsertEntity(design, 0, Type_Transform, nullptr));
  EXPECT_EQ(TestBoundingBox(boxless, &cases[0].box, nullptr), 0);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Error - NULL Box");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "TestBoundingBox");
}

TEST_F(ItemBoxes, OriginsOfDefinitionsAndTheirInstances) {
  // The instance is placed at (100000, 200000) yet must give the same (500, 600): the origin comes
  // from the definition and is not moved by the instance's transform.
  for (const Tower* item : {static_cast<const Tower*>(definition), static_cast<const Tower*>(Instance(true))}) {
    OriginRecord* origin = GetItemOrigin(item);
    ASSERT_NE(origin, nullptr);
    EXPECT_EQ(origin->x, 500);
    EXPECT_EQ(origin->y, 600);
    // The returned record is a heap copy that the caller must free.
    std::free(origin);
  }
  EXPECT_EQ(GetItemOrigin(Add(design, Type_Track, Track(Layer_Top, 0, 0, 1, 1, 0))), nullptr);
}

TEST_F(ItemBoxes, ContentsBoxUnitesTheChildrenAndTheDesignatorOnlyWhenAsked) {
  Tower* symbol = OutlinedSymbol(3000);
  pl3::Box track{};
  // A twin of the symbol's first line, measured alone. That line sets the low corner of the
  // contents, so its box gives the expected xmin and ymin with the line's width already counted.
  GetBox(Add(design, Type_Track, Track(Layer_Top, 1000, 1000, 5000, 1000, 0)), &track);
  pl3::Box box{};
  GetItemContentsBox(symbol, 0, &pl3::kIdentityTransform, &box);
  EXPECT_EQ(box.xmin, track.xmin);
  EXPECT_EQ(box.ymin, track.ymin);
  // A lower bound, since the second line ends at y = 9000 and its width may reach further. The
  // xmax check shows that the designator, which starts at 2000000, was left out.
  EXPECT_GE(box.ymax, 9000);
  EXPECT_LT(box.xmax, 2000000);
  GetItemContentsBox(symbol, 1, &pl3::kIdentityTransform, &box);
  EXPECT_EQ(box.xmax, 3000000);
  EXPECT_EQ(box.ymax, 2500000);
  Tower* empty = Own(InsertEntity(design, 0, Type_SymbolDefinition, nullptr));
  GetItemContentsBox(empty, 1, &pl3::kIdentityTransform, &box);
  // With no children to unite, the box comes out with these fixed values even though a designator
  // was asked for; the previous result in box does not survive.
  ExpectBox(box, {-1, -1, 0, 0});
}

// A footprint's box as a save stores it: what it holds now, a box measured
// earlier replaced, its designator left out; one that holds nothing keeps
// what it had.
TEST_F(ItemBoxes, SymbolDefinitionBoxIsStoredAfreshFromItsContents) {
  window->editorKind = kEditorPcbSymbol;
  // The second line now starts at x = 300, left of the first line's 1000, so a correct box must
  // reach further left than the stale one added next.
  Tower* symbol = OutlinedSymbol(300);
  Add(symbol, Type_BoundingBox, pl3::Box{1000, 1000, 2000, 2000});  // measured before the outline
  pl3::Box contents{};
  GetItemContentsBox(symbol, 0, &pl3::kIdentityTransform, &contents);
  ASSERT_EQ(StoreSymbolDefinitionBox(symbol), 1);
  pl3::Box box{};
  ASSERT_EQ(GetBox(symbol, &box), 1);
  ExpectBox(box, contents);
  EXPECT_LE(box.xmin, 300);
  EXPECT_GE(box.ymax, 9000);
  EXPECT_LT(box.xmax, 2000000) << "the designator is not the body";
  int boxes = 0;
  // The tower is a cursor over the children of this type, advanced once per box found, so the
  // loop's count is the number of stored boxes. The cursor must be released afterwards.
  Tower* stored = GetChildTower(symbol, Type_BoundingBox);
  while (stored && FindNextEntity(stored)) ++boxes;
  ReleaseTower(&stored);
  EXPECT_EQ(boxes, 1) << "the stale box is replaced, not kept beside";

  Tower* empty = Own(InsertEntity(design, 0, Type_SymbolDefinition, nullptr));
  Add(empty, Type_BoundingBox, pl3::Box{1, 2, 3, 4});
  // Contents that cover nothing give 0 before the stored box is touched, so {1, 2, 3, 4} is still
  // there to be read back.
  EXPECT_EQ(StoreSymbolDefinitionBox(empty), 0);
  ASSERT_EQ(GetBox(empty, &box), 1);
  ExpectBox(box, {1, 2, 3, 4});
  EXPECT_EQ(StoreSymbolDefinitionBox(nullptr), 0);
}

TEST_F(ItemBoxes, OriginWithinTheStoredContentsBox) {
  Tower* symbol = Own(InsertEntity(design, 0, Type_SymbolDefinition, nullptr));
  Add(symbol, Type_Track, Track(Layer_Top, 1000, 1000, 5000, 3000, 0));
  window->CoordinateOrigin = {2000, 2000};
  EXPECT_EQ(OriginWithinBox(symbol), 1);
  // Clearing the flags lets the next call take up the new CoordinateOrigin. The last check moves
  // the origin back inside without clearing them, and the answer stays 0, as for the origin at
  // 900000.
  window->ViewFlags = 0;
  window->CoordinateOrigin = {900000, 2000};
  EXPECT_EQ(OriginWithinBox(symbol), 0);
  window->CoordinateOrigin = {2000, 2000};
  EXPECT_EQ(OriginWithinBox(symbol), 0) << "the origin is stored once per window";
}

// A library item's origin probed at zoom 500: a hole, or the pad-stack entry
// of layer 1, drawn on the origin's pixel counts; other layers, items beside
// the origin and an item without an origin do not.
TEST_F(ItemBoxes, OriginTouchesAHoleOrATopLayerPadEntry) {
  window->editorKind = kEditorPadStack;
  // A zoom and view origin different from those of the probe, so the checks further down can tell
  // that the call put the window's own values back.
  window->Zoom = 1000;
  window->ViewOriginX = 7;
  window->ViewOriginY = 9;
  geomtest::Plane plane(64, 64);
  UpdateViewGlobals();
  Tower* stack = towertest::NewTopLevelEntity(Type_PadStackDefinition);
  window->design = stack;
  Tower* shape = Own(InsertEntity(stack, 0, Type_ShapeDefinition, nullptr));
  Add(shape, Type_Origin, Origin{0, 0, 0, 0});
  // The line runs evenly to both sides of the shape's origin, so an entry shifted to (300000000,
  // 300000000) has its middle exactly on the stack's origin.
  Add(shape, Type_Track, Track(Layer_Top, -40000, 0, 40000, 0, 20000));
  auto entry = [&](std::uint8_t layer) {
    PadStackLayerRecord e{};
    e.word = 1;
    e.layer = layer;
    e.padKind = kPadKindPlain;
    e.shape = RefOf(shape);
    e.transform = Shift(300000000, 300000000);
    return Own(Add(stack, Type_PadStackLayerInfo, e));
  };
  Add(stack, Type_Origin, Origin{300000000, 300000000, 0, 0});
  window->ViewFlags |= 0x2;  // the origin is the design's own
  EXPECT_EQ(OriginTouchesTopOrBottom(stack), 0) << "nothing drawn yet";
  Tower* inner = entry(2);
  EXPECT_EQ(OriginTouchesTopOrBottom(stack), 0) << "an inner-layer pad";
  Tower* top = entry(1);
  EXPECT_EQ(OriginTouchesTopOrBottom(stack), 1);
  EXPECT_EQ(window->Zoom, 1000u);
  EXPECT_EQ(window->ViewOriginX, 7);
  EXPECT_EQ(window->ViewOriginY, 9);
  EXPECT_EQ(pl3::PickList(), nullptr);
  // Both pads go before the holes are tried, so a hit from here on can only come from a hole. The
  // first hole sits 800000 to the right of the origin and must miss; the second is centred on it.
  DeleteEntity(top);
  DeleteEntity(inner);
  Add(stack, Type_Hole, displaytest::Hole(300800000, 300000000, 40000, 80000, kHolePlated));
  EXPECT_EQ(OriginTouchesTopOrBottom(stack), 0) << "a hole beside the origin";
  Add(stack, Type_Hole, displaytest::Hole(300000000, 300000000, 40000, 80000, kHolePlated));
  EXPECT_EQ(OriginTouchesTopOrBottom(stack), 1);
  // An instance with neither info nor origin record. The records are cleared first, so the single
  // report counted below is the one for the missing origin.
  Tower* bare = Own(InsertEntity(design, 0, Type_SymbolInstance, nullptr));
  pl3::ClearResponderRecords();
  EXPECT_EQ(OriginTouchesTopOrBottom(bare), 0);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Error - Couldn't locate Origin");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "OriginTouchesTopOrBottom");
  pl3::g_raster.view = nullptr;
  // The window gets its own design back before the stack is deleted, so that it is not left
  // pointing at a deleted entity.
  window->design = design;
  DeleteEntity(stack);
  ReleaseTower(&stack);
}

// A pad stack made in its window: a square shape (box stored by its check)
// placed by two layer entries away from the shape's own place, and a hole.
// Its box is what the entries and the hole cover, whatever window is active,
// and a box it already has is kept by EnsurePadStackBox.
TEST_F(ItemBoxes, PadStackBoxCoversItsLayerShapesAndHolesInAnyWindow) {
  window->editorKind = kEditorPcbSymbol;  // not the pad-stack editor
  Tower* stack = Own(InsertEntity(design, 0, Type_PadStackDefinition, nullptr));
  Tower* shape = Own(InsertEntity(stack, 0, Type_ShapeDefinition, nullptr));
  Add(shape, Type_BoundingBox, pl3::Box{1000000, 1000000, 1200000, 1200000});
  auto entry = [&](std::uint8_t layer, std::int32_t dx) {
    PadStackLayerRecord e{};
    e.word = 1;
    e.layer = layer;
    e.padKind = kPadKindPlain;
    e.shape = RefOf(shape);
    e.transform = Shift(dx, -500000);
    Add(stack, Type_PadStackLayerInfo, e);
  };
  EXPECT_EQ(StorePadStackBox(stack), 0) << "an empty pad stack covers nothing";
  pl3::Box box{};
  EXPECT_EQ(GetBox(stack, &box), 0);
  // The shape's box {1000000, 1000000, 1200000, 1200000} moved by (-500000, -500000) is {500000,
  // 500000, 700000, 700000}, and the second entry's is 100000 further right. United they give
  // {500000, 500000, 800000, 700000}.
  entry(1, -500000);
  entry(32, -400000);
  ASSERT_EQ(StorePadStackBox(stack), 1);
  ASSERT_EQ(GetBox(stack, &box), 1);
  ExpectBox(box, {500000, 500000, 800000, 700000});
  Tower* hole = Add(stack, Type_Hole, displaytest::Hole(2000000, 600000, 40000, 80000, kHolePlated));
  pl3::Box holeBox{};
  ASSERT_EQ(GetBox(hole, &holeBox), 1);
  // The hole is new, but the stack already has a box, so EnsurePadStackBox succeeds without
  // measuring and the hole stays outside it. Only StorePadStackBox, called next, takes the hole
  // in.
  ASSERT_EQ(EnsurePadStackBox(stack), 1);
  ASSERT_EQ(GetBox(stack, &box), 1);
  ExpectBox(box, {500000, 500000, 800000, 700000});  // kept: the stack had one
  ASSERT_EQ(StorePadStackBox(stack), 1);
  ASSERT_EQ(GetBox(stack, &box), 1);
  // The hole lies right of both pads, so it alone sets xmax. Its extent in y depends on its size,
  // hence the min and max against the pads' 500000 and 700000.
  ExpectBox(box, {500000, std::min(500000, holeBox.ymin), holeBox.xmax, std::max(700000, holeBox.ymax)});
  DeleteChildEntities(stack, Type_BoundingBox);
  ASSERT_EQ(EnsurePadStackBox(stack), 1);
  ASSERT_EQ(GetBox(stack, &box), 1);
  EXPECT_EQ(box.xmax, holeBox.xmax) << "a stack without a box is measured";
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

TEST_F(ItemBoxes, MarkerBoxTakesItsLabelAndPointsGrownByTheLabelsMargin) {
  const std::int32_t margin = kInfoBoxLabelSize * kInfoBoxLabelMarginPerSize;
  Tower* labelled = Own(CreateInfoBox(design, "Clearance", 1));
  AddInfoBoxPoint(labelled, 300000000, 290000000);
  AddInfoBoxPoint(labelled, 320000000, 300000000);
  // Placed once both points exist, since the expected box relies on the label standing clear of
  // them.
  PlaceInfoBoxLabel(labelled);
  pl3::Box whole{};  // label grown by its margin, points not
  ASSERT_EQ(GetInfoBoxBox(labelled, &whole), 1);
  pl3::Box box{};
  ASSERT_EQ(GetBox(labelled, &box), 1);
  // The label stands up and right of the points, so the low corner is a point's, grown.
  ExpectBox(box, {300000000 - margin, 290000000 - margin, std::max(320000000 + margin, whole.xmax),
                  std::max(300000000 + margin, whole.ymax)});

  Tower* bare = Own(CreateInfoBox(design, "Short", 1));
  AddInfoBoxPoint(bare, 10, 20);
  AddInfoBoxPoint(bare, -5, 40);
  ASSERT_EQ(GetBox(bare, &box), 1);
  ExpectBox(box, {-5, 20, 10, 40});  // no label, no margin

  Tower* empty = Own(CreateInfoBox(design, "Empty", 1));
  // Known values, to show that a marker with neither points nor label returns 0 and leaves the
  // caller's box as it was.
  box = {1, 2, 3, 4};
  EXPECT_EQ(GetBox(empty, &box), 0);
  ExpectBox(box, {1, 2, 3, 4});
}

// An earlier-generation symbol (163) linked to a definition (162) boxed {0, 0, 1000, 2000}.
TEST_F(ItemBoxes, EarlierGenerationSymbolTakesItsDefinitionsBoxElseItsOwn) {
  Tower* pl2Definition = Own(InsertEntity(design, 0, 162, nullptr));
  Add(pl2Definition, Type_BoundingBox, pl3::Box{0, 0, 1000, 2000});
  struct Case {
    const char* name;
    bool linked, mirrored, ownBox;
    int found;
    pl3::Box want;
  };
  // The box is mirrored in x first, then moved by the origin (300, 400) and the shift (100000,
  // 200000). Plain, 0 to 1000 becomes 100300 to 101300; mirrored, -1000 to 0 becomes 99300 to
  // 100300. The symbol's own box counts only when the definition cannot be found, and with neither
  // the caller's box keeps its sevens.
  const Case cases[] = {
      {"definition", true, false, true, 1, {100300, 200400, 101300, 202400}},
      {"mirrored definition", true, true, true, 1, {99300, 200400, 100300, 202400}},
      {"definition gone, own box", false, false, true, 1, {100300, 200400, 100310, 200410}},
      {"definition gone, no box", false, false, false, 0, {7, 7, 7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tower* symbol = Own(InsertEntity(design, 0, 163, nullptr));
    const std::uint8_t flags = c.mirrored ? 0x2 : 0;
    // An unlinked symbol still carries a link record, but its reference leads to no definition.
    const std::uint32_t reference = c.linked ? RefOf(pl2Definition) : 0xFFFFFF0u;
    // The link is raw bytes: the reference fills the first four and the flags, with 0x2 for
    // mirrored, go in the fifth.
    std::uint8_t link[8] = {};
    std::memcpy(link, &reference, 4);
    link[4] = flags;
    Add(symbol, 164, link);
    Add(symbol, Type_Transform, Shift(100000, 200000));
    Add(symbol, Type_Origin, Origin{300, 400, 0, 0});
    if (c.ownBox) Add(symbol, Type_BoundingBox, pl3::Box{0, 0, 10, 10});
    pl3::Box box{7, 7, 7, 7};
    EXPECT_EQ(GetBox(symbol, &box), c.found);
    ExpectBox(box, c.want);
  }
}

}  // namespace

namespace {

// A schematic symbol (30) whose link (32) names a record (25) holding one line, placed by a shift.
class SchematicReach : public ItemBoxes {
 protected:
  void SetUp() override {
    ItemBoxes::SetUp();
    window->editorKind = kEditorSchematic;
    Tower* record = Own(InsertEntity(design, 0, 25, nullptr));
    Add(record, Type_Track, Track(1, 0, 0, 10000000, 0, 0));
    symbol = Own(InsertEntity(design, 0, 30, nullptr));
    std::uint32_t link[2] = {0, RefOf(record)};
    Add(symbol, Type_SchematicSymbol, link);
    Add(symbol, Type_Transform, Shift(50000000, 60000000));
    // The locator is a child of the symbol, which ties it to the body its distance is measured
    // from. The selection starts as one primary entry, the case in which the reach is enforced.
    locator = Own(InsertEntity(symbol, 0, Type_AttributeLocator, nullptr));
    selection.flags = kSelectionPrimary;
    selection.original = locator;
  }
  Tower* symbol = nullptr;
  Tower* locator = nullptr;
  SelectionInfo selection{};
};

TEST_F(SchematicReach, ALocatorStopsFollowingOneInchFromItsSymbolsBody) {
  pl3::Box body{};
  ASSERT_EQ(GetSchematicSymbolBodyBox(symbol, &body), 1);
  // The line runs from x = 50000000 to 60000000 once placed. The bounds leave room for drawn width
  // and do not pin it down.
  EXPECT_GE(body.xmin, 49000000);
  EXPECT_LE(body.xmin, 50000000);
  EXPECT_GE(body.xmax, 60000000);
  const std::int32_t y = (body.ymin + body.ymax) / 2;
  // Probes 100000 short of the reach and 100000 beyond it bracket the limit, measured from the
  // side of the body and not from its middle. The y is halfway up the body, so only the distance
  // in x counts.
  const std::int32_t reach = static_cast<std::int32_t>(kLocatorReach);
  EXPECT_EQ(LocatorWithinReach(&selection, {body.xmax + reach - 100000, y}), 1);
  EXPECT_EQ(LocatorWithinReach(&selection, {body.xmax + reach + 100000, y}), 0);
  EXPECT_EQ(LocatorWithinReach(&selection, {body.xmin - reach - 100000, y}), 0);
  SelectionInfo second = selection;
  // second lives on the stack while selection belongs to the fixture, so the link is cut again
  // before the next check, which also needs a single entry.
  selection.next = &second;
  EXPECT_EQ(LocatorWithinReach(&selection, {body.xmax + reach + 100000, y}), 1) << "only one primary is held back";
  selection.next = nullptr;
  selection.original = symbol;
  EXPECT_EQ(LocatorWithinReach(&selection, {body.xmax + reach + 100000, y}), 1) << "only locators are held back";
}

}  // namespace

namespace {

// A stored text record at (x, y); empty when the text cannot be built.
std::vector<std::uint8_t> TextRecord(const char* text, std::int32_t x, std::int32_t y) {
  const pl3::Transform at = Shift(x, y);
  TextPayload* item = CreateTextItemEx(text, 1000000, 1, &at, 0, 0);
  if (!item) return {};
  const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(item->text));
  // The vector starts zeroed and only the header and the characters are copied in, so the bytes
  // after the text are zero. The text item is freed here and the caller keeps just the copy.
  std::vector<std::uint8_t> record(TextStoredSize(length), 0);
  std::memcpy(record.data(), item, offsetof(TextPayload, text) + length);
  std::free(item);
  return record;
}

TEST_F(SchematicReach, SchematicSymbolBoxUnitesItsTextsPlacedAndMirroredAsTheSymbol) {
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "mirrored" : "plain");
    Tower* record = Own(InsertEntity(design, 0, 25, nullptr));
    Add(record, Type_BoundingBox, pl3::Box{1000000, -100, 10000000, 100});
    Tower* placed = Own(InsertEntity(design, 0, 30, nullptr));
    // The first link word carries the mirror flag and the second refers to the definition record.
    std::uint32_t link[2] = {mirrored ? 1u : 0u, RefOf(record)};
    Add(placed, Type_SchematicSymbol, link);
    Add(placed, Type_Transform, Shift(50000000, 60000000));
    pl3::Box body{};
    ASSERT_EQ(GetBox(placed, &body), 1);
    // A definition without pins turns over about the middle of its box: in place.
    ExpectBox(body, pl3::Box{51000000, 59999900, 60000000, 60000100});
    // A text far above the body, in the symbol's frame.
    const std::vector<std::uint8_t> stored = TextRecord("REF", 30000000, 20000000);
    ASSERT_FALSE(stored.empty());
    Tower* text = AddBytes(placed, Type_Text, stored);
    pl3::Box local{};
    ASSERT_EQ(GetBox(text, &local), 1);
    ASSERT_GT(local.ymax, 20000000);
    // Mirroring about the middle of a box from 1000000 to 10000000 takes x to 11000000 - x, which
    // maps the box onto itself but moves the text: x = 30000000 goes to -19000000, then to
    // 31000000 after the shift. The sides swap, so the new xmin comes from the old xmax.
    pl3::Box want = local;
    constexpr std::int32_t kMirrorSum = 1000000 + 10000000;  // the box's two sides
    if (mirrored) want = {kMirrorSum - local.xmax, local.ymin, kMirrorSum - local.xmin, local.ymax};
    want = {want.xmin + 50000000, want.ymin + 60000000, want.xmax + 50000000, want.ymax + 60000000};
    want = {std::min(want.xmin, body.xmin), std::min(want.ymin, body.ymin), std::max(want.xmax, body.xmax),
            std::max(want.ymax, body.ymax)};
    pl3::Box box{};
    ASSERT_EQ(GetBox(placed, &box), 1);
    ExpectBox(box, want);
    // Without this, a text lying inside the body would let the union check pass even if the texts
    // were ignored.
    EXPECT_GT(box.ymax, body.ymax);
  }
}

}  // namespace
