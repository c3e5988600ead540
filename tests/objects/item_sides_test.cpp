/*
 * Checks how items change layer and side: which layer pairs count as opposite, what setting,
 * replacing or flipping a layer does to different kinds of item, how a bare record steps along the
 * next-layer links, and which type code and payload size a stored record gets. The fixture builds
 * a PCB layer table, makes its window the active one and inserts items into a design. Drawing and
 * change notification are replaced by two functions defined here, so results are read from the
 * item's payload, from the window's fields and from two recorders that a reset hook clears.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "edit/window_data.h"
#include "objects/graphic_records.h"
#include "objects/item_sides.h"
#include "objects/layer_sets.h"
#include "objects/type_codes.h"
#include "platform/reset_hooks.h"
#include "store/tower.h"

// The drawing code's boxes (the payload's layer in the box, the transform's
// x scale sign in xmax) and the engine's change hook.
namespace {
std::vector<const Tower*> gStored;
int gBoxes = 0;
void ResetFakes() {
  gStored.clear();
  gBoxes = 0;
}
// The hook is registered while globals are initialised, before any test body runs; the constant
// exists only so that the call can stand at namespace scope.
const bool gRegistered = pl3::RegisterGlobalReset(&ResetFakes);
}  // namespace

// The box encodes its inputs instead of measuring anything: the payload's first byte becomes xmin,
// so a track on layer 32 gives 32. The transform is read without a null check, so a caller has to
// pass one.
void GetEntityDataBox(const void* payload, std::uint16_t type, pl3::Box* box, const pl3::Transform* t) {
  ++gBoxes;
  *box = {static_cast<const std::uint8_t*>(payload)[0], type, t->a < 0 ? -1 : 1, 0};
}
void NotifyEntityStored(const Tower* entity) { gStored.push_back(entity); }

namespace {

// Items made by the helpers are collected in items_, and TearDown releases them before the design
// they were inserted into. The window is a member, so every test starts from a fresh layer table
// and fresh insertion state.
class ItemSides : public testing::Test {
 protected:
  void SetUp() override {
    BuildDefaultLayerTable(window_.layerTable, kEditorPcb);
    window_.TopLayer = 1;
    window_.BottomLayer = 32;
    // The functions under test take no window argument; they reach the layer table and the current
    // layer through this global, so it has to be set before any of them is called.
    ActiveWindowData = &window_;
    design_ = NewTower(0);
    LastLevel(design_).typeCode = Type_PCB;
    InsertAtLastLevel(design_, 0);
  }
  void TearDown() override {
    for (Tower*& t : items_) ReleaseTower(&t);
    ReleaseTower(&design_);
  }
  template <typename Payload>
  Tower* Insert(std::uint16_t code, const Payload& p) {
    items_.push_back(InsertEntity(design_, sizeof p, code, &p));
    return items_.back();
  }
  // The text is built in a full record but stored with only the size two characters need. The
  // identity transform matters: mirroring shows as a sign change of the x scale, which a zero
  // scale could not show.
  Tower* Text(std::uint8_t layer) {
    auto record = NewEntityRecord();
    TextPayload& text = record->as<TextPayload>();
    text.head.layer = layer;
    text.textTransform = pl3::kIdentityTransform;
    std::strcpy(text.text, "R1");
    items_.push_back(InsertEntity(design_, TextStoredSize(2), Type_Text, record->payload));
    return items_.back();
  }
  template <typename Payload>
  Payload& PayloadOf(Tower* t) {
    return *reinterpret_cast<Payload*>(TowerPayload(t));
  }
  // The side of a symbol instance is kept in the first word of a child info record, not in the
  // instance itself. The child's tower is released at once, and only the instance is kept for
  // TearDown.
  Tower* Instance(std::uint32_t flags) {
    Tower* instance = InsertEmptyEntity(design_, Type_SymbolInstance);
    items_.push_back(instance);
    const std::uint32_t info[2] = {flags, 0};
    Tower* i = InsertEntity(instance, sizeof info, Type_SymbolInstanceInfo, info);
    ReleaseTower(&i);
    return instance;
  }
  std::uint32_t InstanceFlags(Tower* instance) {
    return *static_cast<std::uint32_t*>(GetEntityData(instance, Type_SymbolInstanceInfo));
  }
  CurrentWindowData window_{};
  Tower* design_ = nullptr;
  std::vector<Tower*> items_;
};

TEST_F(ItemSides, OppositeSidesByLayerPairs) {
  struct Case {
    std::uint8_t a, b;
    int opposite;
  };
  // Order does not matter and a layer is not opposite itself. Inner layers pair up from the
  // outside in, so 2 goes with 31. Layers 34 and 36 are both top masks and therefore not opposite.
  const Case cases[] = {{1, 32, 1}, {32, 1, 1}, {1, 2, 0}, {1, 1, 0}, {2, 31, 1}, {0, 33, 1}, {36, 37, 1}, {34, 36, 0}};
  // The casts make a failure print layer numbers; an unsigned byte would be streamed as a
  // character.
  for (const Case& c : cases) EXPECT_EQ(LayersOnOppositeSides(c.a, c.b), c.opposite) << int(c.a) << " " << int(c.b);
}

// Going from 1 to 2 leaves the x scale alone, while going on from 2 to 32 negates it, so a text
// need not start on layer 1 to be mirrored. The y scale must stay positive, or the result would be
// a half turn instead of a mirror.
TEST_F(ItemSides, TextMirrorsOnlyWhenItCrossesSides) {
  Tower* text = Text(1);
  EXPECT_EQ(SetEntityLayer(text, 2), 1);
  EXPECT_EQ(PayloadOf<TextPayload>(text).head.layer, 2);
  EXPECT_EQ(PayloadOf<TextPayload>(text).textTransform.a, pl3::kFixedOne);
  EXPECT_EQ(SetEntityLayer(text, 32), 1);
  EXPECT_EQ(PayloadOf<TextPayload>(text).textTransform.a, -pl3::kFixedOne);
  EXPECT_EQ(PayloadOf<TextPayload>(text).textTransform.d, pl3::kFixedOne);
}

TEST_F(ItemSides, GraphicsTakeTheLayerAndOtherTypesRefuse) {
  LinePayload line{};
  line.head.layer = 1;
  Tower* track = Insert(Type_Track, line);
  EXPECT_EQ(SetEntityLayer(track, 5), 1);
  EXPECT_EQ(PayloadOf<LinePayload>(track).head.layer, 5);
  Tower* hole = Insert(Type_Hole, HolePayload{});
  EXPECT_EQ(SetEntityLayer(hole, 5), 0);
  // The first byte is where the other payloads keep their layer, so a zero here shows that the
  // refused call wrote nothing there.
  EXPECT_EQ(TowerPayload(hole)[0], 0);
}

// SetEntityLayer returns 0 whether or not the instance changes side, so the outcome has to be read
// from the flag word, where 2 marks the bottom, and from the sign of the insertion transform's x
// scale.
TEST_F(ItemSides, SymbolInstanceChangesSideOnlyWhenSentAcross) {
  Tower* top = Instance(0);
  EXPECT_EQ(SetEntityLayer(top, 1), 0);
  EXPECT_EQ(InstanceFlags(top), 0u);
  EXPECT_EQ(window_.InsertionTransform.a, pl3::kFixedOne);
  EXPECT_EQ(SetEntityLayer(top, 32), 0);
  EXPECT_EQ(InstanceFlags(top), 2u);
  EXPECT_EQ(window_.InsertionTransform.a, -pl3::kFixedOne);
  Tower* bottom = Instance(2);
  // The new layer comes before the old one in the arguments: this sends items from 1 to 32, and
  // the call after the check sends them from 32 back to 1.
  ReplaceEntityLayer(bottom, 32, 1);
  EXPECT_EQ(InstanceFlags(bottom), 2u) << "already on the bottom";
  ReplaceEntityLayer(bottom, 1, 32);
  EXPECT_EQ(InstanceFlags(bottom), 0u);
  EXPECT_EQ(window_.CurrentLayer, 1);
}

TEST_F(ItemSides, ReplaceMovesOnlyItemsOnTheOldLayer) {
  LinePayload line{};
  line.head.layer = 3;
  Tower* track = Insert(Type_Track, line);
  ReplaceEntityLayer(track, 4, 2);
  EXPECT_EQ(PayloadOf<LinePayload>(track).head.layer, 3);
  // The window's current layer follows the requested layer even though the track, on 3 and not on
  // 2, was left where it was.
  EXPECT_EQ(window_.CurrentLayer, 4);
  ReplaceEntityLayer(track, 4, 3);
  EXPECT_EQ(PayloadOf<LinePayload>(track).head.layer, 4);
  // The cut lies on layer 3, which matches the old layer, so only its type can be the reason it
  // stays.
  Tower* cut = Insert(Type_LinkedCut, line);
  ReplaceEntityLayer(cut, 4, 3);
  EXPECT_EQ(PayloadOf<LinePayload>(cut).head.layer, 3) << "linked cuts keep their layer";
}

TEST_F(ItemSides, FlipSendsItemsInHandToTheOppositeLayer) {
  LinePayload line{};
  line.head.layer = 1;
  Tower* track = Insert(Type_Track, line);
  EXPECT_EQ(FlipInsertionToOtherSide(track), 1);
  EXPECT_EQ(PayloadOf<LinePayload>(track).head.layer, 32);
  EXPECT_EQ(window_.CurrentLayer, 32);
  EXPECT_EQ(window_.PlacementBox.xmin, 32) << "the box is recomputed from the flipped record";

  ArcPayload arc{};
  arc.head.layer = 1;
  arc.startX = 10;
  arc.endX = -10;
  arc.startOctant = 1;
  arc.endOctant = 5;
  Tower* a = Insert(Type_Arc, arc);
  EXPECT_EQ(FlipInsertionToOtherSide(a), 1);
  EXPECT_EQ(PayloadOf<ArcPayload>(a).startX, -10);
  EXPECT_EQ(PayloadOf<ArcPayload>(a).endX, 10);
  EXPECT_EQ(PayloadOf<ArcPayload>(a).startOctant, 5);
  EXPECT_EQ(PayloadOf<ArcPayload>(a).head.layer, 32);

  Tower* text = Text(1);
  EXPECT_EQ(FlipInsertionToOtherSide(text), 0);
  // A text returns 0 although its layer did change, so the result of a flip must not be read as
  // whether anything moved.
  EXPECT_EQ(PayloadOf<TextPayload>(text).head.layer, 32);
  EXPECT_EQ(window_.PlacementBox.xmax, -1) << "a text crossing sides is boxed mirrored";

  Tower* hole = Insert(Type_Hole, HolePayload{});
  // The counter is cleared so that it covers the hole alone: an item without a layer to change
  // still has its box computed, exactly once.
  gBoxes = 0;
  EXPECT_EQ(FlipInsertionToOtherSide(hole), 1);
  EXPECT_EQ(gBoxes, 1);
  EXPECT_EQ(TowerPayload(hole)[0], 0);
}

// A bare record goes to the next layer in the ring, so 1 becomes 2, whereas an inserted item on 1
// is sent across to 32. The last copper layer wraps round to 1.
TEST_F(ItemSides, BareRecordsFollowTheNextLayerRing) {
  auto record = NewEntityRecord();
  record->head().layer = 1;
  EXPECT_EQ(FlipGraphicRecordSide(record.get(), Type_Track), 1);
  EXPECT_EQ(record->head().layer, 2);
  EXPECT_EQ(window_.CurrentLayer, 2);
  record->head().layer = 32;
  EXPECT_EQ(FlipGraphicRecordSide(record.get(), Type_Track), 1);
  EXPECT_EQ(record->head().layer, 1);
  EXPECT_EQ(FlipGraphicRecordSide(record.get(), Type_Hole), 0);
}

// A step goes only through the layers the board has: the copper layers a
// smaller count takes away are passed over, whatever their links say.
TEST_F(ItemSides, BareRecordsStepOnlyThroughTheLayersOfTheBoard) {
  struct Case {
    std::uint32_t copper;
    std::uint8_t from, to;
  };
  // With two copper layers, 1 steps past 2 to 31 and lands on 32; with four, 3 steps to 32. A
  // single copper layer and a mask linked to itself return to where they started, and the call
  // still reports 1.
  const Case cases[] = {{2, 1, 32}, {2, 32, 1}, {2, 0, 33}, {2, 33, 0}, {4, 1, 2},
                        {4, 3, 32}, {4, 32, 1}, {1, 1, 1}, {2, 34, 34}};
  for (const Case& c : cases) {
    BuildDefaultLayerTable(window_.layerTable, kEditorPcb);
    ApplyCopperLayerCount(window_.layerTable, c.copper);
    auto record = NewEntityRecord();
    record->head().layer = c.from;
    EXPECT_EQ(FlipGraphicRecordSide(record.get(), Type_Plane), 1);
    EXPECT_EQ(record->head().layer, c.to) << c.copper << " layers, from " << int(c.from);
    EXPECT_EQ(window_.CurrentLayer, c.to);
  }
}

TEST_F(ItemSides, StoredCodesAndLengths) {
  struct Case {
    std::uint16_t recordType;
    std::uint8_t state;
    std::uint16_t code;
    std::uint32_t payloadSize;  // rounded up to 16 by the store
  };
  // The stored code depends on the record type and its state together: a track in the plated slot
  // state is stored as a plated slot, while state 0 keeps the record's own type.
  const Case cases[] = {
      {Type_Track, kStatePlatedSlot, Type_PlatedSlot, 80},
      {Type_Track, 0, Type_Track, 80},
      {Type_Arc, kStateOutlineArc, Type_BoardOutlineArc, 128},
      {Type_Circle, 0, Type_Circle, 64},
      {Type_Rectangle, 0, Type_Rectangle, 96},
  };
  for (const Case& c : cases) {
    auto record = NewEntityRecord();
    record->header.recordType = c.recordType;
    record->header.state = c.state;
    Tower* stored = StoreGraphicRecord(design_, record.get(), 0);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(TowerEntity(stored)->typeCode, c.code);
    EXPECT_EQ(TowerEntity(stored)->payloadSize, c.payloadSize) << c.code;
    ReleaseTower(&stored);
  }
  // The last argument decides about the change hook: the stores above passed 0 and reported
  // nothing, the one below passes 1 and reports its entity once.
  EXPECT_TRUE(gStored.empty());

  auto text = NewEntityRecord();
  text->header.recordType = Type_Text;
  std::strcpy(text->as<TextPayload>().text, "a text of twenty-six chars");
  Tower* stored = StoreGraphicRecord(design_, text.get(), 1);
  // The characters start at byte 104 and need a terminator, which gives 104 + 26 + 1 = 131 bytes,
  // and the next multiple of 16 is 144.
  EXPECT_EQ(TowerEntity(stored)->payloadSize, 144u) << "105 + 26 rounded up";
  EXPECT_STREQ(reinterpret_cast<const char*>(TowerPayload(stored)) + 104, "a text of twenty-six chars");
  EXPECT_EQ(gStored, std::vector<const Tower*>{stored});
  ReleaseTower(&stored);
}

}  // namespace
