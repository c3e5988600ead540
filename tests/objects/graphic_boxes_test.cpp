/*
 * Checks the boxes computed for payloads and working records, and the plane clearance table that
 * widens many of them. The fixture makes a PCB window over a fresh design the active one. A test
 * may store a table in that design before it measures a payload, so clearance reaches the box
 * through the active window and not through an argument. Expected boxes are written as geometry
 * plus half width plus clearance, so a failure shows which part went missing. GetShapeGraphicBox
 * is checked beside GetGraphicBox because it adds no clearance and covers fewer codes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../store/tower_test_support.h"
#include "edit/window_data.h"
#include "item_helper_seam_fakes.h"
#include "locator_font.h"
#include "objects/graphic_boxes.h"
#include "objects/graphic_records.h"
#include "objects/item_sides.h"
#include "objects/plane_clearances.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

using pl3::Box;

// Exact on all four sides with no tolerance, so a clearance or half width that is off by a single
// unit fails.
bool Same(const Box& a, const Box& b) {
  return a.xmin == b.xmin && a.ymin == b.ymin && a.xmax == b.xmax && a.ymax == b.ymax;
}
::testing::AssertionResult BoxIs(const Box& got, const Box& want) {
  if (Same(got, want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "box (" << got.xmin << ", " << got.ymin << ", " << got.xmax << ", "
                                       << got.ymax << "), wanted (" << want.xmin << ", " << want.ymin << ", "
                                       << want.xmax << ", " << want.ymax << ")";
}

constexpr std::int32_t kDefault = kDefaultPlaneClearance;
constexpr std::int32_t kFar = 100000000;  // far enough from 0 that no clamp applies

// The window holds plain pointers to the design and the size table while the fixture owns both, so
// TearDown has to unhook them before they go away.
class GraphicBoxTest : public testing::Test {
 protected:
  // The store is started first because the design is created in it. The global pointer is set only
  // once the window has its design and its sizes.
  void SetUp() override {
    towertest::EnsureStoreStarted();
    window = std::make_unique<CurrentWindowData>();
    window->editorKind = kEditorPcb;
    design = towertest::NewTopLevelEntity(Type_PCB);
    window->design = design;
    sizes = NewSizeTable();
    window->sizeTable = sizes.get();
    ActiveWindowData = window.get();
    // The recorder outlives a single test, so it is emptied here to keep calls from an earlier
    // test out of this one.
    itemseams::Recorded() = {};
  }
  // The global is cleared first because the window is destroyed with the fixture and the pointer
  // would dangle. The size table pointer is cleared too: sizes is declared after window, so it is
  // destroyed before it.
  void TearDown() override {
    ActiveWindowData = nullptr;
    window->sizeTable = nullptr;
    DeleteEntity(design);
    ReleaseTower(&design);
  }

  // Stores a clearance table of the entries; `count` overrides the stored count.
  void StoreTable(const std::vector<PlaneClearanceEntry>& entries, std::uint32_t count = 0xFFFFFFFF) {
    // The record is the head followed directly by its entries, sized from the entries really
    // given. A false count therefore changes only the head and never the number of bytes stored.
    std::vector<std::uint8_t> bytes(sizeof(PlaneClearanceTable) + entries.size() * sizeof(PlaneClearanceEntry));
    // 0xFFFFFFFF stands for "use the real number of entries", so that one value cannot itself be
    // stored as a count. A count of 0 can.
    PlaneClearanceTable head{0, count == 0xFFFFFFFF ? static_cast<std::uint32_t>(entries.size()) : count};
    std::memcpy(bytes.data(), &head, sizeof head);
    // The data() of an empty vector may be null, which memcpy must not be given even for zero
    // bytes.
    if (!entries.empty()) std::memcpy(bytes.data() + sizeof head, entries.data(), entries.size() * sizeof entries[0]);
    Tower* t = InsertEntity(design, static_cast<std::uint32_t>(bytes.size()), kTypePlaneClearanceTable, bytes.data());
    // Only the handle is given up here. The record stays in the design, where the look-ups find
    // it.
    ReleaseTower(&t);
  }

  std::unique_ptr<CurrentWindowData> window;
  std::unique_ptr<SizeTable> sizes;
  Tower* design = nullptr;
};

// `half` is half the line's width and goes into the width field as it is, so a value of 10 widens
// the box by 10 on each side.
LinePayload Track(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t half,
                  std::uint8_t layer = 1) {
  LinePayload p{};
  p.head.layer = layer;
  // The payload starts as all zeros, and a zero matrix would map each point onto the origin, so
  // the identity has to be set.
  p.head.transform = pl3::kIdentityTransform;
  p.width = half;
  p.x1 = x1, p.y1 = y1, p.x2 = x2, p.y2 = y2;
  return p;
}

// The two sizes are passed separately because the via flag decides which of them GetGraphicBox
// measures. The centre is at kFar so that the low sides stay clear of 0.
HolePayload Hole(std::int32_t size1, std::int32_t size2, std::uint8_t flags) {
  HolePayload p{};
  p.hole.head.transform = pl3::kIdentityTransform;
  p.hole.flags = flags;
  p.hole.size1 = size1, p.hole.size2 = size2;
  p.hole.centreX = kFar, p.hole.centreY = kFar;
  return p;
}

// The low sides would be 0 - 10 - 365,760, which is below zero and is held at 0. The high sides
// keep the full sum: 110 + 365,760 and 10 + 365,760.
TEST_F(GraphicBoxTest, TrackIsWidenedByItsHalfWidthThenGrownByTheDefaultClearanceHeldAtZero) {
  LinePayload t = Track(0, 0, 100, 0, 10);
  Box b{};
  EXPECT_EQ(GetGraphicBox(&t, Type_Track, &b), 1);
  EXPECT_TRUE(BoxIs(b, {0, 0, 110 + kDefault, 10 + kDefault}));
}

TEST_F(GraphicBoxTest, EveryTrackLikeCodeTakesItsLayersClearance) {
  // Two layers are stored and the track lies on the second, so taking the first entry or the wrong
  // layer would give 1000 in place of 5000.
  StoreTable({{3, {}, 1000}, {4, {}, 5000}});
  for (std::uint16_t code : {1, 10, 11, 35, 37, 39, 46, 47}) {
    // The first x is the greater one, so the ends must be sorted before widening. The low x is
    // then kFar - 10 - 5000 and the high x is kFar + 100 + 10 + 5000.
    LinePayload t = Track(kFar + 100, kFar, kFar, kFar + 50, 10, 4);
    Box b{};
    GetGraphicBox(&t, code, &b);
    EXPECT_TRUE(BoxIs(b, {kFar - 5010, kFar - 5010, kFar + 5110, kFar + 5060})) << "code " << code;
  }
}

// Before the transform the box runs from (-10, -10) to (110, 10). The quarter turn sends (x, y) to
// (-y, x), which gives x from -10 to 10 and y from -10 to 110 around kFar. The negative corners
// must survive until they are mapped: held at 0 too early, they would lose 10 units.
TEST_F(GraphicBoxTest, TheBoxIsMappedThroughTheRecordsTransform) {
  LinePayload t = Track(0, 0, 100, 0, 10);
  t.head.transform = {0, pl3::kFixedOne, -pl3::kFixedOne, 0, kFar, kFar};  // a quarter turn, moved
  Box b{};
  GetShapeGraphicBox(&t, Type_Track, &b);
  EXPECT_TRUE(BoxIs(b, {kFar - 10, kFar - 10, kFar + 10, kFar + 110}));
}

TEST_F(GraphicBoxTest, ABarePayloadsBoxGoesThroughTheGivenTransformAndLeavesThePayloadAlone) {
  LinePayload t = Track(kFar, kFar, kFar + 100, kFar, 10);
  const LinePayload before = t;
  // The reference box is taken from a copy, so `t` is still untouched when GetEntityDataBox gets
  // it and the byte comparison below tests that call alone.
  LinePayload measured = t;
  Box own{};
  GetGraphicBox(&measured, Type_Track, &own);
  // The payload's own transform is the identity, so the whole shift of 1000 and 2000 must come
  // from the transform passed in.
  const pl3::Transform moved = {pl3::kFixedOne, 0, 0, pl3::kFixedOne, 1000, 2000};
  Box b{};
  GetEntityDataBox(&t, Type_Track, &b, &moved);
  EXPECT_TRUE(BoxIs(b, {own.xmin + 1000, own.ymin + 2000, own.xmax + 1000, own.ymax + 2000}));
  EXPECT_EQ(std::memcmp(&t, &before, sizeof t), 0);

  Box untouched{1, 2, 3, 4};
  GetEntityDataBox(&t, 0, &untouched, &moved);  // code 0 has no box
  EXPECT_TRUE(BoxIs(untouched, {1, 2, 3, 4}));
}

TEST_F(GraphicBoxTest, PlaneClearanceLookUp) {
  // With no table stored, a layer look-up and the maximum both give the default, and so does a
  // null design.
  EXPECT_EQ(GetPlaneClearance(design, 7), kDefault);
  EXPECT_EQ(GetMaxPlaneClearance(design), kDefault);
  EXPECT_EQ(GetPlaneClearance(nullptr, 7), kDefault);
  // Layer 2 appears twice on purpose. The layer look-up stops at its first entry and gives 700,
  // while the maximum goes through the whole table and gives 900.
  StoreTable({{2, {}, 700}, {5, {}, -40}, {2, {}, 900}, {9, {}, 300}});
  EXPECT_EQ(GetPlaneClearance(design, 2), 700);  // the first entry of the layer
  EXPECT_EQ(GetPlaneClearance(design, 5), 0);    // below 0 counts as 0
  EXPECT_EQ(GetPlaneClearance(design, 3), kDefault);
  EXPECT_EQ(GetMaxPlaneClearance(design), 900);
}

TEST_F(GraphicBoxTest, AnEmptyTableGivesNoHoleClearance) {
  // An empty table is not the same as no table: its maximum is 0, where a missing table gives the
  // default. Layer look-ups fall back to the default in both cases.
  StoreTable({});
  EXPECT_EQ(GetMaxPlaneClearance(design), 0);
  EXPECT_EQ(GetPlaneClearance(design, 1), kDefault);
  // Holes grow by the table's maximum, here 0, so the box is just the first size of 50 on each
  // side.
  HolePayload h = Hole(50, 80, 0);
  Box b{};
  GetGraphicBox(&h, Type_Hole, &b);
  EXPECT_TRUE(BoxIs(b, {kFar - 50, kFar - 50, kFar + 50, kFar + 50}));
}

// A table built afresh has one entry per plane layer of the window (flags 4
// and 8 both set), in layer order: stored clearances are kept, a new plane
// layer gets 365,760 and a layer that is no longer a plane drops out. Stored,
// it replaces every earlier table.
TEST_F(GraphicBoxTest, ARebuiltPlaneTableFollowsThePlaneLayers) {
  StoreTable({{9, {}, 300}, {2, {}, 700}, {5, {}, 900}});
  LayerRecord* layers = window->layerTable.layers;
  // The extra visible and present bits show that only the two plane bits decide, whatever else is
  // set.
  layers[2].flags = kPlaneLayerFlags | kLayerVisible | kLayerPresent;
  layers[7].flags = kPlaneLayerFlags;
  layers[9].flags = kPlaneLayerFlags;
  layers[5].flags = kLayerCopperBit;    // one bit of the two: not a plane layer
  layers[11].flags = kLayerSelectable;  // the other bit alone
  const std::vector<std::uint8_t> built = BuildPlaneClearanceTable();
  // This mirrors the stored layout so that the whole table can be compared byte for byte. The
  // empty braces zero the member between layer and clearance, so the built table must hold zeros
  // there too.
  struct Stored {
    PlaneClearanceTable head;
    PlaneClearanceEntry entries[3];
  } want{{0, 3}, {{2, {}, 700}, {7, {}, kDefault}, {9, {}, 300}}};
  ASSERT_EQ(built.size(), sizeof want);
  EXPECT_EQ(std::memcmp(built.data(), &want, sizeof want), 0);

  StoreTable({{3, {}, 1}});  // a second table: storing replaces both
  StorePlaneClearanceTable(built);
  // Look-ups read whichever table they find first and could not reveal a leftover one, so the
  // records of this type are counted directly.
  Tower* tables = GetChildTower(design, kTypePlaneClearanceTable);
  int count = 0;
  while (tables && FindNextEntity(tables)) ++count;
  ReleaseTower(&tables);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(GetPlaneClearance(design, 7), kDefault);
  EXPECT_EQ(GetPlaneClearance(design, 9), 300);
  EXPECT_EQ(GetPlaneClearance(design, 2), 700);
  EXPECT_EQ(GetPlaneClearance(design, 5), kDefault);  // its 900 is gone
  EXPECT_EQ(GetPlaneClearance(design, 3), kDefault);
  // The maximum is now the 365,760 given to the new layer 7, which exceeds the kept 700 and 300.
  EXPECT_EQ(GetMaxPlaneClearance(design), kDefault);
}

// Without plane layers the stored table is empty, and its maximum is 0.
TEST_F(GraphicBoxTest, APlaneTableOfNoPlaneLayersHoldsNoEntries) {
  StoreTable({{1, {}, 500}});
  const std::vector<std::uint8_t> built = BuildPlaneClearanceTable();
  // Eight zero bytes are the head alone, with a count of 0 and no entry after it.
  EXPECT_EQ(built, std::vector<std::uint8_t>(8, 0));
  StorePlaneClearanceTable(built);
  EXPECT_EQ(GetMaxPlaneClearance(design), 0);
  EXPECT_EQ(GetPlaneClearance(design, 1), kDefault);
}

TEST_F(GraphicBoxTest, ACountRunningPastTheTableIsReadWithinIt) {
  // Two entries stored, a count of 1,000: the look-up must stop at the record's end.
  StoreTable({{1, {}, 10}, {2, {}, 20}}, 1000);
  EXPECT_EQ(GetPlaneClearance(design, 2), 20);
  // No entry matches layer 200, so this search goes as far as it can and is the one that would run
  // past the record if the count were believed.
  EXPECT_EQ(GetPlaneClearance(design, 200), kDefault);
  EXPECT_EQ(GetMaxPlaneClearance(design), 20);
}

TEST_F(GraphicBoxTest, AViaUsesItsSecondSizeAHoleItsFirstAndBothTakeTheHoleClearance) {
  // The maximum of 300 is the hole clearance, not the 100 of layer 1. The via comes to 80 + 300 =
  // 380 and the hole to 50 + 300 = 350.
  StoreTable({{1, {}, 100}, {2, {}, 300}});
  HolePayload via = Hole(50, 80, kHoleIsVia);
  HolePayload hole = Hole(50, 80, 0);
  Box b{};
  GetGraphicBox(&via, Type_Hole, &b);
  EXPECT_TRUE(BoxIs(b, {kFar - 380, kFar - 380, kFar + 380, kFar + 380}));
  GetGraphicBox(&hole, Type_Hole, &b);
  EXPECT_TRUE(BoxIs(b, {kFar - 350, kFar - 350, kFar + 350, kFar + 350}));
  // A shape's hole always takes its second size, with no clearance.
  GetShapeGraphicBox(&hole, Type_Hole, &b);
  EXPECT_TRUE(BoxIs(b, {kFar - 80, kFar - 80, kFar + 80, kFar + 80}));
}

TEST_F(GraphicBoxTest, TextGetsTheOverbarMarginOnlyForATildeWithSomethingAfterIt) {
  struct Case {
    const char* text;
    bool margin;
  };
  // A tilde in last place has no character to put a bar over, so "ABC~" gets no margin, while a
  // tilde at the start or in the middle does.
  const Case cases[] = {{"ABC", false}, {"ABC~", false}, {"~A", true}, {"A~B", true}, {"", false}};
  locatorfont::Font font;  // the drawing code measures the text in it
  for (const Case& c : cases) {
    // The string is written inside this zeroed room, which is larger than the text itself needs,
    // and the record is then viewed as a TextPayload.
    std::vector<std::uint8_t> bytes(kTextRoom, 0);
    auto* text = reinterpret_cast<TextPayload*>(bytes.data());
    text->head.layer = 1;
    text->size = 4096;  // a factor of exactly 1.0
    std::strcpy(text->text, c.text);
    text->textTransform = {pl3::kFixedOne, 0, 0, pl3::kFixedOne, kFar, kFar};
    Box measured{};
    // The bare text is measured separately, so the expected box needs no knowledge of the font's
    // metrics and tests only what GetGraphicBox adds.
    GetTextEntityBox(text, &measured);
    Box b{};
    GetGraphicBox(text, Type_Text, &b);
    const std::int32_t m = c.margin ? 103680000 : 0;
    EXPECT_TRUE(BoxIs(b, {measured.xmin - kDefault, measured.ymin - kDefault - m, measured.xmax + kDefault,
                          measured.ymax + kDefault + m}))
        << c.text;
  }
  // The margin follows the text size: half of 4096 gives half of 103,680,000.
  EXPECT_EQ(TextOverbarMargin(2048), 51840000);
}

TEST_F(GraphicBoxTest, RectangleCornersAreAbsoluteAndTheTranslationIsLeftAlone) {
  RectanglePayload r{};
  r.rect.head.layer = 1;
  r.rect.head.transform = {pl3::kFixedOne, 0, 0, pl3::kFixedOne, 1000, 2000};
  // The corners already include the centre's position. Adding centreX once more would put the box
  // near twice kFar.
  const pl3::Point corners[4] = {{kFar, kFar}, {kFar + 400, kFar}, {kFar + 400, kFar + 300}, {kFar, kFar + 300}};
  std::memcpy(r.rect.corners, corners, sizeof corners);
  r.rect.centreX = kFar + 200, r.rect.centreY = kFar + 150;
  Box b{};
  GetGraphicBox(&r, Type_Rectangle, &b);
  EXPECT_TRUE(BoxIs(b, {kFar + 1000 - kDefault, kFar + 2000 - kDefault, kFar + 1400 + kDefault,
                        kFar + 2300 + kDefault}));
  // GetGraphicBox may write to the record it is given, so the translation is read back. The second
  // measurement below would also show a shift that was applied twice or lost.
  EXPECT_EQ(r.rect.head.transform.tx, 1000);
  EXPECT_EQ(r.rect.head.transform.ty, 2000);
  GetShapeGraphicBox(&r, Type_Rectangle, &b);
  EXPECT_TRUE(BoxIs(b, {kFar + 1000, kFar + 2000, kFar + 1400, kFar + 2300}));
}

TEST_F(GraphicBoxTest, CirclesPolygonsCentroidsAndThinArcs) {
  CirclePayload c{};
  c.head.layer = 1;
  c.head.transform = pl3::kIdentityTransform;
  // The size counts as a radius: 70 reaches 70 each way from the centre, and the layer's clearance
  // is added to that.
  c.size = 70, c.centreX = kFar, c.centreY = kFar;
  Box b{};
  GetGraphicBox(&c, Type_Circle, &b);
  EXPECT_TRUE(BoxIs(b, {kFar - 70 - kDefault, kFar - 70 - kDefault, kFar + 70 + kDefault, kFar + 70 + kDefault}));

  std::vector<std::uint8_t> poly(kPolygonRoom, 0);
  auto* p = reinterpret_cast<PolygonHead*>(poly.data());
  p->head.layer = 1;
  p->head.transform = {pl3::kFixedOne, 0, 0, pl3::kFixedOne, 5, 7};
  // Only these two points are set and the rest of the room is zero. A zero point taken into the
  // box would pull its low sides down to around 0, so the result shows that just these two count.
  // With the translation of 5 and 7, the low y is kFar + 10 + 7.
  p->extra[0] = {kFar, kFar + 10};
  p->extra[1] = {kFar + 20, kFar + 40};
  for (std::uint16_t code : {4, 8, 9, 41, 42, 43, 44, 45, 49}) {
    GetGraphicBox(poly.data(), code, &b);
    EXPECT_TRUE(BoxIs(b, {kFar + 5 - kDefault, kFar + 17 - kDefault, kFar + 25 + kDefault, kFar + 47 + kDefault}))
        << "code " << code;
  }

  CentroidPayload centroid{};
  // The box reaches 60 each way for this index, with no clearance added. The translation of 999 is
  // there to be seen if it were applied.
  centroid.head.sizeIndex = 30;
  centroid.head.transform = {pl3::kFixedOne, 0, 0, pl3::kFixedOne, 999, 999};  // not applied
  centroid.position = {kFar, kFar};
  GetGraphicBox(&centroid, Type_Centroid, &b);
  EXPECT_TRUE(BoxIs(b, {kFar - 60, kFar - 60, kFar + 60, kFar + 60}));

  ThinArcPayload arc{};
  arc.arc.head.transform = pl3::kIdentityTransform;
  // The arc reaches its radius plus its width, 100 + 5, and gets no clearance.
  arc.arc.width = 5, arc.arc.radius = 100, arc.arc.centreX = kFar, arc.arc.centreY = kFar;
  GetGraphicBox(&arc, Type_ThinArc, &b);
  EXPECT_TRUE(BoxIs(b, {kFar - 105, kFar - 105, kFar + 105, kFar + 105}));
}

TEST_F(GraphicBoxTest, ThinLinesAreAtLeastAsWideAsTheDotsAndHaveNoClearance) {
  // The new table's dots are 365,760 and 548,640.
  ThinLinePayload wire{};
  // A half width of 5 is below both dots, so the larger dot of 548,640 takes its place.
  wire.line = Track(kFar, kFar, kFar + 10, kFar, 5);
  for (std::uint16_t code : {23, 28, 29}) {
    Box b{};
    GetGraphicBox(&wire, code, &b);
    EXPECT_TRUE(BoxIs(b, {kFar - 548640, kFar - 548640, kFar + 10 + 548640, kFar + 548640})) << "code " << code;
  }
  // Above 548,640 the line's own half width wins: the far end is kFar + 10 + 600,000.
  wire.line.width = 600000;
  Box b{};
  GetGraphicBox(&wire, Type_Wire, &b);
  EXPECT_TRUE(BoxIs(b, {kFar - 600000, kFar - 600000, kFar + 600010, kFar + 600000}));
}

TEST_F(GraphicBoxTest, CodesWithoutABoxLeaveItUntouched) {
  std::vector<std::uint8_t> payload(kLargestPayloadRoom, 0);
  for (std::uint16_t code : {0, 12, 26, 31, 50, 106}) {
    // These values are a mark that no real box would leave in place. The call returns 1 even when
    // it writes nothing, so the return value does not tell a caller whether there is a box.
    Box b{1, 2, 3, 4};
    EXPECT_EQ(GetGraphicBox(payload.data(), code, &b), 1);
    EXPECT_TRUE(BoxIs(b, {1, 2, 3, 4})) << "code " << code;
  }
  // Codes 8, 10 and 23 do have a box in GetGraphicBox, so the two functions are not
  // interchangeable.
  for (std::uint16_t code : {5, 8, 10, 20, 23, 34}) {
    Box b{1, 2, 3, 4};
    EXPECT_EQ(GetShapeGraphicBox(payload.data(), code, &b), 1);
    EXPECT_TRUE(BoxIs(b, {1, 2, 3, 4})) << "shape code " << code;
  }
}

TEST_F(GraphicBoxTest, SpiralsAndDimensionersTakeTheBoxesOfTheirOwners) {
  // The payload is all zeros, so the 11, 22, 33, 44 expected for the spiral cannot come from its
  // data.
  std::vector<std::uint8_t> payload(kLargestPayloadRoom, 0);
  Box b{1, 2, 3, 4};
  GetGraphicBox(payload.data(), Type_Spiral, &b);
  EXPECT_TRUE(BoxIs(b, {11, 22, 33, 44}));

  // The label is built but, with no font here, not laid out: its box is the
  // label position grown, as every text box is, by the plane clearance of
  // its layer.
  DimensionerPayload d{};
  d.a = {kFar, kFar};
  d.b = {kFar + 1000000, kFar};
  d.c = {kFar, kFar + 2000000};
  d.labelPosition = {kFar + 500000, kFar + 2000000};
  GetGraphicBox(&d, Type_Dimensioner, &b);
  // Each side moves out by 3,245,760 from the extent of a, b and c. The label grown by 365,760
  // stays inside that, so it decides no side.
  const std::int32_t grow = 365760 + 2880000;
  EXPECT_TRUE(BoxIs(b, {kFar - grow, kFar - grow, kFar + 1000000 + grow, kFar + 2000000 + kDefault + 2880000}));
  d.options = kDimensionerArrowsOutside;
  GetGraphicBox(&d, Type_Dimensioner, &b);
  // Arrows outside push the low x out by a further 2,194,560, to kFar - 5,440,320.
  EXPECT_EQ(b.xmin, kFar - grow - 2194560);

  DimensionerPayload angle{};
  angle.c = {kFar, kFar};
  // The offset (3000, 4000) is 5000 long, and that length reaches out from c on each side. It
  // shows only on the left: the label's clearance of 365,760 exceeds it above and below, and the
  // label itself lies 1,000,000 to the right.
  angle.a = {kFar + 3000, kFar + 4000};
  angle.labelPosition = {kFar + 1000000, kFar};
  GetGraphicBox(&angle, Type_AngleDimensioner, &b);
  EXPECT_TRUE(BoxIs(b, {kFar - 5000, kFar - kDefault, kFar + 1000000 + kDefault, kFar + kDefault}));
}

TEST_F(GraphicBoxTest, AWorkingRecordIsBoxedUnderItsStoredCode) {
  std::unique_ptr<EntityRecord> record = NewEntityRecord();
  record->header.recordType = Type_Track;
  record->header.state = kStateBoardOutline;  // stored as 39: a track-like box with clearance
  // The line is on layer 2, the one layer in the table, so the box grows by 10 + 50 = 60 on each
  // side.
  record->as<LinePayload>() = Track(kFar, kFar, kFar + 100, kFar, 10, 2);
  StoreTable({{2, {}, 50}});
  Box b{};
  GetGraphicRecordBox(record.get(), &b);
  EXPECT_TRUE(BoxIs(b, {kFar - 60, kFar - 60, kFar + 160, kFar + 60}));
}

}  // namespace
