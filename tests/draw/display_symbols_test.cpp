/*
 * Checks how placed symbols become display items, how those items are removed or rebuilt, and how
 * the walk actions work on the design behind them. The fixture builds one symbol definition with a
 * silkscreen line and a pad; Place adds instances to the design only, so a test must put them on
 * the list or rebuild it before it looks at items. Items are traced back to their instance through
 * their entity's ancestors. The walks are steered by global state, such as the per-type flag table
 * and the source and target layers, which has to be filled before a walk starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

#include "app/walk_tables.h"
#include "draw/display_list.h"
#include "draw/display_list_seams.h"
#include "draw/display_paint.h"
#include "objects/display_list_seams.h"
#include "draw/layer_drawing.h"
#include "objects/design_helpers.h"
#include "draw/walk_actions.h"
#include "edit/box_walk_seams.h"
#include "objects/walker.h"
#include "tests/draw/display_fixture.h"
#include "tests/draw/one_by_one_removal.h"
#include "tests/geometry/raster_fixture.h"

namespace {

using namespace displaytest;

pl3::Transform Shift(std::int32_t tx, std::int32_t ty) {
  pl3::Transform t = pl3::kIdentityTransform;
  t.tx = tx;
  t.ty = ty;
  return t;
}

std::uint32_t RefOf(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

// A symbol definition with a silkscreen line and one through-hole pad (Xref
// 1) whose stack draws a copper track on the top layer; instances of it.
class DisplaySymbols : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    definition = Own(InsertEntity(design, 0, Type_SymbolDefinition, nullptr));
    Add(definition, Type_Track, Track(Layer_TopSilkscreen, 0, 0, 100000, 0, 1000));
    // The pad's box reaches 50000 by 40000 from its origin, its copper runs 20000 each way with a
    // half width of 30000, and the pad sits 200000 to the right of the symbol's origin. The
    // positions expected in the tests are sums of these numbers and the placement.
    Tower* stack = AddPadStackDefinition(definition, 0, pl3::Box{-50000, -40000, 50000, 40000});
    Add(AddPadStackLayer(stack, Layer_Top), Type_Track, Track(Layer_Top, -20000, 0, 20000, 0, 30000));
    AddPad(definition, 1, stack, Shift(200000, 0));
  }

  Tower* Place(std::int32_t tx, std::int32_t ty, std::uint32_t net = 0) {
    Tower* instance = Own(InsertEntity(design, 0, Type_SymbolInstance, nullptr));
    // The second word names the definition, and it alone ties the instance to its graphics. The
    // first word is 0 for a part on the top; the inner layer test sets 0x2 there to turn the part
    // over.
    const std::uint32_t info[2] = {0, RefOf(definition)};
    Add(instance, Type_SymbolInstanceInfo, info);
    Add(instance, Type_Transform, Shift(tx, ty));
    PadStackInstanceInfo pin{};
    // The pin record carries no position. Its xref of 1 matches the pad in the definition, which
    // supplies the place and the stack, while the net belongs to this instance alone.
    pin.xref = 1;
    pin.netIds[0] = net;
    Add(instance, Type_PadStackInstanceInfo, pin);
    return instance;
  }

  // A net of the id and name under the design's netlist.
  void AddNet(std::uint32_t id, const char* name, std::uint32_t flags = 0) {
    // The first call creates the group and later ones share it, so netlist stays null in tests
    // that add no net.
    if (!netlist) netlist = Own(InsertEntity(design, 0, Type_NetHierGroup, nullptr));
    Tower* net = Own(InsertEntity(netlist, 0, Type_Net, nullptr));
    const std::uint32_t info[2] = {id, flags};
    Add(net, Type_NetInfo, info);
    // The length counts the terminating zero, so the stored name can be read back as a C string.
    Own(InsertEntity(net, static_cast<std::uint32_t>(std::strlen(name) + 1), Type_NetName, name));
  }

  Tower* definition = nullptr;
  Tower* netlist = nullptr;
};

// The items whose entity Tower cuts back to the instance.
std::size_t ItemsOf(const std::vector<DisplayItem*>& items, const Tower* instance) {
  std::size_t n = 0;
  for (const DisplayItem* item : items) {
    // This yields a tower that has to be released for each item. The comparison is by entity,
    // because the tower found is not the caller's own object; a top-level track belongs to no
    // instance and is not counted.
    Tower* cut = GetAncestorTower(item->entity, Type_SymbolInstance);
    n += TowerEntity(cut) == TowerEntity(instance);
    ReleaseTower(&cut);
  }
  return n;
}

TEST_F(DisplaySymbols, PlacedSymbolGivesItsGraphicsPadsAndLabel) {
  AddNet(5, "GND");
  Tower* instance = Place(3000000, 4000000, 5);
  Put(instance);
  const auto general = Items(DisplayList_General);
  ASSERT_EQ(general.size(), 2u);  // the silkscreen line and the pad's copper, once each
  const DisplayItem* silk = nullptr;
  const DisplayItem* copper = nullptr;
  // Everything not on the top layer lands in silk. If both items were of one kind, the other
  // pointer would stay null and the assertion below would stop the test.
  for (const DisplayItem* item : general) (item->layer == Layer_Top ? copper : silk) = item;
  ASSERT_TRUE(silk && copper);
  EXPECT_EQ(TowerEntity(silk->entity), TowerEntity(instance));
  EXPECT_TRUE(silk->flags & kItemInSymbol);
  EXPECT_FALSE(silk->flags & kItemPinPart);
  EXPECT_EQ(silk->box.xmin, 3000000 - 1000);
  // The silkscreen line is attributed to the instance itself, the copper one level deeper to the
  // instance's pin record, so the copper can be traced to a single pin.
  EXPECT_EQ(LastLevel(copper->entity).typeCode, Type_PadStackInstanceInfo);
  EXPECT_TRUE(copper->flags & kItemPinPart);
  EXPECT_EQ(copper->checkClass, 3u);  // a through-hole pad's copper
  // The placement 3000000 plus the pad's 200000, less 20000 to the track's end and 30000 of half
  // width, gives 3150000.
  EXPECT_EQ(copper->box.xmin, 3000000 + 200000 - 20000 - 30000);

  const auto labels = Items(DisplayList_PinLabels);
  ASSERT_EQ(labels.size(), 1u);
  const PinLabelItem& label = *ItemAs<PinLabelItem>(labels[0]);
  EXPECT_EQ(label.side, 4u);
  ASSERT_NE(label.netName, nullptr);
  EXPECT_STREQ(label.netName, "GND");
  EXPECT_EQ(label.pinWords[0], 5u);
  // The label sits on the pad's origin, 3000000 + 200000, and its box is the stack's box moved
  // there: 3150000 on the left and 4040000 at the top end of y.
  EXPECT_EQ(label.origin.x, 3200000);
  EXPECT_EQ(label.head.box.xmin, 3200000 - 50000);
  EXPECT_EQ(label.head.box.ymax, 4000000 + 40000);
}

// On a board of four copper layers (1, 2, 3, 32, the inner two each other's
// opposite), a through pad drawing a disc on the top, on every inner layer
// (its stack's entry for the inner layers) and on the bottom: the inner disc
// is listed once, as copper on every inner layer in the inner layers'
// colour, for a part on the top and for one turned over onto the bottom
// alike; the top and bottom discs change sides with the part.
TEST_F(DisplaySymbols, APadsInnerLayerShapeIsCopperOnEveryInnerLayerOnEitherSide) {
  LayerTable& table = window->layerTable;
  // Layer 3 starts as a copy of layer 2 and then gets a colour bit of its own, so a colour
  // covering both inner layers can be told from one covering layer 2 alone.
  table.layers[3] = table.layers[2];
  table.layers[3].planeBit = 0x40;
  table.layers[2].oppositeLayer = 3;
  table.layers[3].oppositeLayer = 2;
  Tower* through = Own(InsertEntity(design, 0, Type_SymbolDefinition, nullptr));
  Tower* stack = AddPadStackDefinition(through, 0, pl3::Box{-30000, -30000, 30000, 30000});
  for (std::uint8_t layer : {std::uint8_t{Layer_Top}, std::uint8_t{2}, std::uint8_t{Layer_Bottom}}) {
    pl3::CircleLayout disc{};
    disc.head.layer = layer;
    disc.head.transform = pl3::kIdentityTransform;
    disc.size = 30000;
    Add(AddPadStackLayer(stack, layer), Type_Circle, disc);
  }
  Tower* entries = GetChildTower(stack, Type_PadStackLayerInfo);
  // FindNextEntity has to be called before the first entry can be read, and it returns null after
  // the last. Only the entry whose layer byte is 2 gets the all-inner flag, so the discs on the
  // two outer layers remain ordinary ones.
  while (Entity* e = entries ? FindNextEntity(entries) : nullptr)
    if (EntityPayload(e)[4] == 2) EntityPayload(e)[6] |= kPadLayerAllInner;
  ReleaseTower(&entries);
  AddPad(through, 1, stack, pl3::kIdentityTransform);
  const std::uint32_t innerColour = GetInnerLayersColour();
  // If the inner colour lacked either bit, the comparison further down could pass without showing
  // that both inner layers are covered.
  ASSERT_EQ(innerColour & (kInnerBit | 0x40), kInnerBit | 0x40);

  for (const bool bottom : {false, true}) {
    SCOPED_TRACE(bottom ? "a part on the bottom" : "a part on the top");
    Tower* instance = Own(InsertEntity(design, 0, Type_SymbolInstance, nullptr));
    const std::uint32_t info[2] = {bottom ? 0x2u : 0u, RefOf(through)};
    Add(instance, Type_SymbolInstanceInfo, info);
    // The two parts lie a million units apart in y. The first stays on the list during the second
    // pass, which is why the items are filtered by instance below.
    Add(instance, Type_Transform, Shift(3000000, bottom ? 5000000 : 4000000));
    PadStackInstanceInfo pin{};
    pin.xref = 1;
    Add(instance, Type_PadStackInstanceInfo, pin);
    Put(instance);
    std::vector<const DisplayItem*> inner, sides;
    for (DisplayItem* item : Items(DisplayList_General)) {
      if (ItemsOf({item}, instance) == 0) continue;
      (item->flags & kItemAllInnerLayers ? inner : sides).push_back(item);
    }
    // One item stands for layers 2 and 3 together; one item for each layer would draw the same
    // copper twice.
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(ItemAs<CircleItem>(inner[0])->currentColour, innerColour);
    ASSERT_EQ(sides.size(), 2u);
    // Compared as a set, so the order of the items on the list does not matter.
    EXPECT_EQ(std::set<int>({sides[0]->layer, sides[1]->layer}), (std::set<int>{Layer_Top, Layer_Bottom}));
  }
}

TEST_F(DisplaySymbols, RemovingAnInstanceRemovesAllItsItemsAndNoOthers) {
  Tower* first = Place(3000000, 4000000);
  Tower* second = Place(6000000, 4000000);
  Tower* track = Add(design, Type_Track, Track(Layer_Top, 1000000, 1000000, 2000000, 1000000, 1000));
  for (const Tower* t : {first, second, track}) Put(t);
  ASSERT_EQ(ItemsOf(Items(DisplayList_General), first), 2u);
  // Before the removal there are five general items, two for each symbol and one track, and two
  // labels. Taking out the first symbol must leave three and one.
  ASSERT_EQ(Items(DisplayList_PinLabels).size(), 2u);
  RemoveFromDisplayList(List(), first);
  EXPECT_EQ(ItemsOf(Items(DisplayList_General), first), 0u);
  EXPECT_EQ(ItemsOf(Items(DisplayList_General), second), 2u);
  EXPECT_EQ(ItemsOf(Items(DisplayList_PinLabels), second), 1u);
  EXPECT_EQ(Items(DisplayList_PinLabels).size(), 1u);
  EXPECT_EQ(Items(DisplayList_General).size(), 3u);  // the second symbol's two and the track
}

TEST_F(DisplaySymbols, RebuildWalksTheDesignAndRestoresTheWindow) {
  Place(3000000, 4000000);
  Tower* track = Add(design, Type_Track, Track(Layer_Top, 1000000, 1000000, 2000000, 1000000, 1000));
  Add(design, Type_Hole, Hole(2000000, 3000000, 20000, 40000, kHolePlated | kHoleVia));
  TowerEntity(track)->flags |= kEntityHighlighted;
  // The second bit, 0x1000, stands for unrelated state. The rebuild has to clear single-colour
  // mode and leave this bit as it was.
  window->StateFlags = kStateSingleColour | 0x1000;
  window->ViewFlags = 0x40000000;
  // The rebuild must leave the walk's flag table as it found it. Slot 3 is marked with 9 and slot
  // 7 stays 0, so a table left filled or left cleared shows up in one of the two checks.
  std::fill(std::begin(WalkTypeFlags), std::end(WalkTypeFlags), 0);
  WalkTypeFlags[3] = 9;

  // The window must take the returned list, since the rebuild replaces the one passed in.
  window->Display = RebuildDisplayList(design, List());
  EXPECT_EQ(Items(DisplayList_General).size(), 3u);  // the track and the symbol's two
  EXPECT_EQ(Items(DisplayList_Holes).size(), 2u);
  EXPECT_EQ(Items(DisplayList_PinLabels).size(), 1u);
  EXPECT_FALSE(TowerEntity(track)->flags & kEntityHighlighted);
  EXPECT_EQ(window->StateFlags, 0x1000u);  // single-colour mode cleared
  EXPECT_EQ(window->ViewFlags, 0x40000000u);
  EXPECT_EQ(WalkTypeFlags[3], 9);
  EXPECT_EQ(WalkTypeFlags[7], 0);
  EXPECT_EQ(CurrentDisplayList, nullptr);
}

TEST_F(DisplaySymbols, ARebuildNamesEveryPinLabelsNetAsTheFirstNetOfItsId) {
  AddNet(5, "GND");
  AddNet(7, "VCC");
  AddNet(5, "DUP");  // newer: the store yields it first
  Tower* unnamed = Own(InsertEntity(netlist, 0, Type_Net, nullptr));
  const std::uint32_t info[2] = {11, 0};
  Add(unnamed, Type_NetInfo, info);
  struct Case {
    std::uint32_t net;
    const char* name;  // null: none
  };
  // The cases cover an id held by two nets, an ordinary one, a net without a name, an id that no
  // net has, and 0. A net without a name gives an empty string, whereas an id without a net gives
  // a null pointer.
  const Case cases[] = {{5, "DUP"}, {7, "VCC"}, {11, ""}, {9, nullptr}, {0, nullptr}};
  std::int32_t x = 1000000;
  // The instances are never put on the list by hand. They stand at x = 2000000 to 6000000, and the
  // rebuild has to find them by walking the design.
  for (const Case& c : cases) Place(x += 1000000, 4000000, c.net);
  for (int rebuild = 0; rebuild < 2; ++rebuild) {
    window->Display = RebuildDisplayList(design, List());
    const auto labels = Items(DisplayList_PinLabels);
    ASSERT_EQ(labels.size(), std::size(cases));
    for (const DisplayItem* item : labels) {
      const PinLabelItem& label = *ItemAs<PinLabelItem>(item);
      // Labels are matched to their case by net id, so the test does not rely on the order in
      // which the walk meets the instances.
      const Case* c = std::find_if(std::begin(cases), std::end(cases),
                                   [&](const Case& k) { return k.net == label.pinWords[0]; });
      ASSERT_NE(c, std::end(cases));
      SCOPED_TRACE(c->net);
      if (c->name) {
        ASSERT_NE(label.netName, nullptr);
        EXPECT_STREQ(label.netName, c->net == 7 && rebuild == 1 ? "VDD" : c->name);
      } else {
        EXPECT_EQ(label.netName, nullptr);
      }
    }
    // The second build sees a renamed net: nothing is kept between builds.
    Tower* nets = GetChildTower(netlist, Type_Net);
    while (nets && FindNextEntity(nets)) {
      const std::uint32_t* words = static_cast<const std::uint32_t*>(GetEntityData(nets, Type_NetInfo));
      if (!words || words[0] != 7) continue;
      // The name is replaced in the design only, after the first build. A name table kept from
      // that build would still say VCC in the second pass.
      DeleteChildEntities(nets, Type_NetName);
      Add(nets, Type_NetName, "VDD");
    }
    ReleaseTower(&nets);
  }
}

// ---- Walk actions ----------------------------------------------------------------------------------

TEST_F(DisplaySymbols, NearestPadKeepsTheFirstOfEqualDistances) {
  Tower* left = Place(3000000, 4000000, 7);
  Tower* right = Place(3400000, 4000000, 8);
  window->Zoom = 1000;
  window->Cursor = {3400000, 4000000};  // the pads are at 3,200,000 and 3,600,000: equally far
  // The best pad so far is global and lasts from one call to the next, which is how a walk narrows
  // it down. It has to be reset before a new search.
  ResetNearestPad();
  for (Tower* instance : {left, right}) {
    Tower* pad = OpenChildTower(instance, Type_PadStackInstanceInfo);
    std::int32_t result = 0;
    FindNearestPadAction(&pl3::kIdentityTransform, pad, nullptr, 0, 0, &result);
    // The pad's tower is released here although the result is read further down, so the result
    // must not depend on it.
    ReleaseTower(&pad);
  }
  // Both pads are 200000 units from the cursor, 200 pixels at 1000 units per pixel. The second
  // does not replace the first, so a pad has to be strictly nearer to win.
  EXPECT_DOUBLE_EQ(NearestPadResult.distance, 200.0);
  EXPECT_EQ(TowerEntity(NearestPadResult.instance), TowerEntity(left));
  EXPECT_EQ(NearestPadResult.netIds[0], 7u);
  EXPECT_EQ(NearestPadResult.xref, 1u);
  // There is no reset here on purpose: the right pad, now 10000 units or 10 pixels away, has to
  // beat the 200 still held for the left one.
  window->Cursor = {3590000, 4000000};
  Tower* pad = OpenChildTower(right, Type_PadStackInstanceInfo);
  std::int32_t result = 0;
  FindNearestPadAction(&pl3::kIdentityTransform, pad, nullptr, 0, 0, &result);
  ReleaseTower(&pad);
  EXPECT_EQ(TowerEntity(NearestPadResult.instance), TowerEntity(right));
  EXPECT_DOUBLE_EQ(NearestPadResult.distance, 10.0);
  ResetNearestPad();
}

TEST_F(DisplaySymbols, DeleteGraphicsTakesTheItemsOffTheListToo) {
  Tower* track = Add(design, Type_Track, Track(Layer_Top, 1000000, 1000000, 2000000, 1000000, 1000));
  Tower* hole = Add(design, Type_Hole, Hole(2000000, 3000000, 20000, 40000, kHolePlated));
  Put(track);
  Put(hole);
  // A type takes part in a walk only while its word in the table is non-zero. All of them are set,
  // so the hole survives because of the action itself and not because its type was left out.
  FillNetFlagTable(1);
  EXPECT_EQ(PerformTowerAction(&pl3::kIdentityTransform, design, nullptr, 0, WalkAction_Delete, 0), 1);
  EXPECT_FALSE(IsTowerValid(track, 0));
  EXPECT_TRUE(Items(DisplayList_General).empty());
  EXPECT_EQ(Items(DisplayList_Holes).size(), 1u);  // holes are not graphics to delete
}

TEST_F(DisplaySymbols, MoveLayerMovesGraphicsOnTheSourceLayerOnly) {
  Tower* a = Add(design, Type_Track, Track(Layer_Top, 0, 0, 10, 0, 1));
  Tower* b = Add(design, Type_Track, Track(2, 0, 0, 10, 0, 1));
  FillNetFlagTable(1);
  // The action gets its layers from these two globals, so they must be set before the walk. The
  // first payload byte of a track is its layer, which is what the checks below read.
  WalkSourceLayer = Layer_Top;
  WalkTargetLayer = Layer_Bottom;
  EXPECT_EQ(PerformTowerAction(&pl3::kIdentityTransform, design, nullptr, 0, WalkAction_ChangeLayer, 0), 1);
  EXPECT_EQ(TowerPayload(a)[0], Layer_Bottom);
  EXPECT_EQ(TowerPayload(b)[0], 2);
}

TEST_F(DisplaySymbols, NetFlagTableFillsEveryTypeWord) {
  FillNetFlagTable(3);
  // The first and the last word are checked, so a fill that stops one short is caught.
  EXPECT_EQ(WalkTypeFlags[0], 3);
  EXPECT_EQ(WalkTypeFlags[kWalkTypeCount - 1], 3);
}

TEST_F(DisplaySymbols, TransformedCopyTakesAtMostThePayloadAndZeroesTheRest) {
  HolePayload hole = Hole(1000, 2000, 30, 40, kHolePlated);
  // A byte pattern other than zero lets the checks tell bytes that were copied from bytes that
  // were zeroed.
  std::memset(hole.carried, 0xAB, sizeof hole.carried);
  Tower* full = Add(design, Type_Hole, hole);
  // Only the first 80 bytes of the hole are stored, so its copy must end in zeros from byte 80 on
  // and must not read past the stored payload.
  Tower* shortHole = Own(InsertEntity(design, 80, Type_Hole, &hole));
  const pl3::Transform t = Shift(500, 700);
  PushTransformedEntityCopy(full, &t);
  PushTransformedEntityCopy(shortHole, &t);
  ASSERT_EQ(TransformedCopyCount(), 2u);
  // The newest copy comes first: the short hole was pushed last, so it heads the list, and the
  // full one follows as next.
  const TransformedCopy* s = TransformedCopies();
  EXPECT_EQ(s->body[79], 0xAB);
  EXPECT_EQ(s->body[80], 0);
  EXPECT_EQ(s->body[603], 0);
  const TransformedCopy* f = s->next;
  EXPECT_EQ(f->body[603], 0xAB);
  pl3::HoleLayout moved;
  std::memcpy(&moved, f->body, sizeof moved);
  // The shift of 500 and 700 is applied to the copy's centre: 1000 becomes 1500 and 2000 becomes
  // 2700.
  EXPECT_EQ(moved.centreX, 1500);
  EXPECT_EQ(moved.centreY, 2700);
  FreeTransformedCopies();
  EXPECT_EQ(TransformedCopyCount(), 0u);
}

// The hole passes draw the design's own holes over the box, then the copies
// put aside for after the copper where they were turned to, each once: the
// list is empty afterwards, and a second run draws the copy no more.
TEST_F(DisplaySymbols, HolePassesDrawTheDesignsHolesThenTheCopiesOnceAndEmptyTheList) {
  geomtest::Plane plane(60, 60);
  // Looks for any lit pixel in a 13 x 13 square, so the test does not depend on which pixels of
  // the hole are drawn. The squares round (10, 10) and (40, 45) do not overlap.
  const auto litNear = [&](int cx, int cy) {
    for (int y = cy - 6; y <= cy + 6; ++y)
      for (int x = cx - 6; x <= cx + 6; ++x)
        if (plane.At(x, y)) return true;
    return false;
  };
  Add(design, Type_Hole, Hole(10, 10, 8, 4, kHolePlated));
  HolePayload aside = Hole(10, 10, 8, 4, kHolePlated);
  // The hole belongs to the definition and not to the design, so the walk over the design cannot
  // draw it. What appears at (40, 45), which is (10, 10) moved by (30, 35), must come from the
  // copy.
  Tower* asideHole = Own(InsertEntity(definition, sizeof aside, Type_Hole, &aside));
  const pl3::Transform shift = Shift(30, 35);
  PushTransformedEntityCopy(asideHole, &shift);
  ASSERT_EQ(TransformedCopyCount(), 1u);

  FillNetFlagTable(0);
  WalkTypeFlags[Type_Hole] = 5;
  const pl3::Box box{0, 0, 59, 59};
  DrawBoxWalkHolePasses(&box, design, &pl3::kIdentityTransform, 0);
  EXPECT_TRUE(litNear(10, 10)) << "the design's hole";
  EXPECT_TRUE(litNear(40, 45)) << "the copy where it was turned to";
  EXPECT_EQ(TransformedCopyCount(), 0u);

  plane.Clear();
  DrawBoxWalkHolePasses(&box, design, &pl3::kIdentityTransform, 0);
  EXPECT_TRUE(litNear(10, 10));
  EXPECT_FALSE(litNear(40, 45)) << "a copy is drawn once";

  plane.Clear();
  PushTransformedEntityCopy(asideHole, &shift);
  // With holes switched off nothing is drawn, yet the copies are still dropped. Otherwise they
  // would turn up in a later walk that has holes switched on.
  WalkTypeFlags[Type_Hole] = 0;
  DrawBoxWalkHolePasses(&box, design, &pl3::kIdentityTransform, 0);
  EXPECT_EQ(plane.Lit(), geomtest::PixelSet{}) << "holes the table leaves out are drawn by neither pass";
  EXPECT_EQ(TransformedCopyCount(), 0u);
}

// For these action numbers the drawing function must return 0 and add nothing to the display list,
// even though the track is one it could draw.
TEST_F(DisplaySymbols, QueryActionsDrawNothing) {
  Tower* track = Add(design, Type_Track, Track(Layer_Top, 0, 0, 10, 0, 1));
  std::int32_t result = 5;
  for (std::uint8_t action : {10, 17, 21, 22, 32, 33}) {
    EXPECT_EQ(DrawWalkedEntity(&pl3::kIdentityTransform, track, nullptr, 0, action, &result), 0);
  }
  EXPECT_EQ(TotalItems(), 0u);
}

}  // namespace

namespace {

// Placed symbols (graphics, pad copper, pin labels) among top-level tracks on
// one list: removing some instances and some tracks together leaves, in every
// list and in order, what removing them one at a time left.
TEST_F(DisplaySymbols, RemovingSymbolsAndTracksAtOnceLeavesWhatOneByOneLeft) {
  std::vector<const Tower*> doomed;
  for (int k = 0; k < 40; ++k) {
    Tower* instance = Place(k * 500000, 0);
    Put(instance);
    Tower* track = Add(design, Type_Track, Track(Layer_Top, k * 500000, 900000, k * 500000 + 300000, 900000, 1000));
    Put(track);
    // Fourteen instances and ten tracks are chosen. At k = 9, 21 and 33 both the symbol and its
    // track go, so neighbours on the list disappear together.
    if (k % 3 == 0) doomed.push_back(instance);
    if (k % 4 == 1) doomed.push_back(track);
  }
  // The expected result is worked out first. The snapshot taken next still has to be larger, so
  // this call must leave the real list as it is.
  const onebyone::Lists expected = onebyone::Removal(List(), doomed);
  const onebyone::Lists before = onebyone::Snapshot(List());
  // Both lists have to shrink: 120 general items to 82 and 40 labels to 26. Without this check, a
  // removal that did nothing on either side would pass as equal.
  for (int index : {DisplayList_General, DisplayList_PinLabels})
    ASSERT_LT(expected[index].size(), before[index].size()) << index;
  RemoveEntitiesFromDisplayList(List(), doomed.data(), doomed.size());
  EXPECT_EQ(onebyone::Snapshot(List()), expected);
  // Removing an entity whose items have already gone must change nothing, so callers need not
  // check first.
  RemoveFromDisplayList(List(), doomed.front());  // already gone: nothing more leaves
  EXPECT_EQ(onebyone::Snapshot(List()), expected);
}

}  // namespace
