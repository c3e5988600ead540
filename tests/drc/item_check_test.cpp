// The library item checks: the DRC object list, the gaps between its
// objects, and the shape, pad-stack, PCB-symbol and schematic-symbol checks
// on items built in the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_seams.h"
#include "app/configuration_options.h"
#include "drc/drc_objects.h"
#include "drc/item_check_steps.h"
#include "drc/item_check_tests.h"
#include "drc/item_gaps.h"
#include "drc/library_item_checks.h"
#include "edit/item_boxes.h"
#include "objects/dimensioner_seams.h"
#include "objects/graphic_records.h"
#include "draw/text_render.h"
#include "objects/builtin_fonts.h"
#include "objects/info_boxes.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/text_item_services.h"
#include "objects/type_codes.h"
#include "tests/drc/item_check_fixture.h"

// The font-record table of the glyph fonts (geometry/glyph_fonts.h, whose
// type names clash with the design objects' table).
void SetFontRecord(std::uint32_t number, TowerNode* font);

namespace {

using displaytest::Hole;
using displaytest::Track;
using drctest::Circle;
using drctest::M;
using itemtest::LayerEntry;

// The type code the schematic-symbol tests give their top-level item. The saved check is expected
// to write the same number into the itemType of its completion record.
constexpr std::uint16_t kSchematicSymbolItem = 25;

// The error and warning masks are globals, so the values found at the start are kept here and put
// back afterwards; a test may change them freely, as the one that clears bit 23 does.
// CheckShapeItem and its siblings take no argument: the item they look at is the one UseItem last
// put in the window, so UseItem has to come first.
class ItemChecks : public itemtest::ItemCheckTest {
 protected:
  // The masks are fixed because they steer results as well as their display: 0x00A18064 contains
  // bit 23 (0x800000), and the shape check looks at the origin only while that bit is an error.
  // KindOptions is pointed at SurfaceMount so that a pad-stack test picks surface mount or through
  // hole by setting that one field.
  void SetUp() override {
    itemtest::ItemCheckTest::SetUp();
    keptMasks[0] = ItemCheckErrorMask;
    keptMasks[1] = ItemCheckWarningMask;
    ItemCheckErrorMask = 0x00A18064;
    ItemCheckWarningMask = 0x031E0808;
    window->KindOptions = &window->SurfaceMount;
  }
  void TearDown() override {
    ItemCheckErrorMask = keptMasks[0];
    ItemCheckWarningMask = keptMasks[1];
    itemtest::ItemCheckTest::TearDown();
  }
  // Both objects are measured under the identity transform, so the expected gaps can be worked out
  // directly from the coordinates stored in the records.
  std::uint32_t Gap(const DRCObject& a, const DRCObject& b) {
    return GetObjectGap(a, b, &pl3::kIdentityTransform, &pl3::kIdentityTransform);
  }
  // The item's origin as the editor shows it: a check stores the window's
  // origin into the item before it reads it.
  void PlaceOrigin(std::int32_t x, std::int32_t y) {
    // Both copies get the same point. A test that skips this helper is checked with whatever
    // origin the window holds, which is why some symbol tests below expect the origin bit 0x8.
    Store(design, Type_Origin, OriginRecord{x, y, 0});
    window->CoordinateOrigin = {x, y};
  }
  std::uint32_t keptMasks[2]{};
};

// ---- The object list ----------------------------------------------------------------------

TEST_F(ItemChecks, TheListHoldsCopperOfLayers1To32SlotsEverywhereAndHolesByTheirFlags) {
  // The records differ in type and size, so the table keeps them as raw bytes next to their type
  // code, and one loop can insert them. The listed number is the object kind expected: 4 for
  // copper, 3 for slots and bare holes, 1 and 2 for the two sorts of flagged hole.
  struct Case {
    const char* what;
    std::uint16_t type;
    std::vector<std::uint8_t> bytes;
    int listed;  // -1: not listed, else the kind
  };
  auto bytesOf = [](const auto& r) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
    return std::vector<std::uint8_t>(p, p + sizeof r);
  };
  HolePayload plated = Hole(M, M, 100, 200, pl3::kHoleShortCross);
  HolePayload both = Hole(M, M, 100, 200, pl3::kHoleShortCross | pl3::kHoleFromViaList);
  HolePayload bare = Hole(M, M, 100, 200, 0);
  // The last two arguments are the hole's layer span. With 0 to 0 the hole is left out of the
  // list, although the same hole with the default span is listed as kind 3.
  HolePayload off = Hole(M, M, 100, 200, 0, 0, 0);
  // The same bytes are stored once as a plated and once as a non-plated slot. As a track on layer
  // 0 they would not be listed, so these rows show that the type code, not the layer in the
  // record, gets a slot into the list.
  pl3::TrackLayout slot = Track(0, M, M, 2 * M, M, 10);
  const Case cases[] = {
      {"track on layer 0", Type_Track, bytesOf(Track(0, M, M, 2 * M, M, 10)), -1},
      {"track on layer 33", Type_Track, bytesOf(Track(33, M, M, 2 * M, M, 10)), -1},
      {"track on layer 1", Type_Track, bytesOf(Track(1, M, M, 2 * M, M, 10)), 4},
      {"circle on layer 32", Type_Circle, bytesOf(Circle(32, M, M, 10)), 4},
      {"plated slot on layer 0", Type_PlatedSlot, bytesOf(slot), 3},
      {"non-plated slot on layer 0", Type_NonPlatedSlot, bytesOf(slot), 3},
      {"hole with bit 2", Type_Hole, bytesOf(plated), 1},
      {"hole with bits 2 and 3", Type_Hole, bytesOf(both), 2},
      {"hole with neither bit", Type_Hole, bytesOf(bare), 3},
      {"hole on layer 0", Type_Hole, bytesOf(off), -1},
  };
  // A new design for each row means the count can only be 0 or 1, and an item left from an earlier
  // row cannot satisfy a later one.
  for (const Case& c : cases) {
    UseItem(Type_ShapeDefinition, kEditorShape);
    Tower* item = Own(InsertEntity(design, static_cast<std::uint32_t>(c.bytes.size()), c.type, c.bytes.data()));
    CollectDRCObjects(design);
    const DRCObject* o = ObjectOf(item);
    EXPECT_EQ(CountDRCObjects(design), c.listed < 0 ? 0u : 1u) << c.what;
    if (c.listed >= 0 && o) {
      EXPECT_EQ(o->kind, static_cast<std::uint32_t>(c.listed)) << c.what;
      // The record says layer 0, but a slot goes through the board, so its object has to span the
      // copper layers 1 to 32.
      if (c.type == Type_PlatedSlot || c.type == Type_NonPlatedSlot) {
        EXPECT_EQ(o->firstLayer, 1) << c.what;
        EXPECT_EQ(o->lastLayer, 32) << c.what;
      }
    }
    // The list is stored as children of the design, and its objects hold handles of their own, so
    // it is freed before the next UseItem deletes that design.
    FreeDRCObjects(design);
    EXPECT_EQ(CountDRCObjects(design), 0u) << c.what;
  }
}

TEST_F(ItemChecks, PadStackLayersOfResistAndPasteAddNothingAndCopperLayersAddTheirShapes) {
  UseItem(Type_PadStackDefinition, kEditorPadStack);
  AddLayers(design, {{34}, {35}, {36}}, 1000);
  CollectDRCObjects(design);
  EXPECT_EQ(CountDRCObjects(design), 0u);
  FreeDRCObjects(design);
  // The resist and paste entries stay in the stack for the second collection. Six entries giving
  // three objects shows that they are still passed over when copper stands beside them.
  AddLayers(design, {{1}, {2}, {32}}, 1000);
  CollectDRCObjects(design);
  const auto objects = Objects();
  ASSERT_EQ(objects.size(), 3u);
  std::vector<int> layers;
  for (const DRCObject& o : objects) {
    layers.push_back(o.firstLayer);
    EXPECT_EQ(o.firstLayer, o.lastLayer);
    EXPECT_EQ(o.kind, kDRCObjectCopper);
  }
  // The order of the list is not part of what is tested, so the layers are sorted before they are
  // compared.
  std::sort(layers.begin(), layers.end());
  EXPECT_EQ(layers, (std::vector<int>{1, 2, 32}));
}

TEST_F(ItemChecks, FreeingTheListLeavesNoRecordAndGivesBackEveryHandle) {
  UseItem(Type_SymbolDefinition, kEditorPcbSymbol);
  Tower* stack = AddPadStack(design, false, {{1}, {32}}, 1000);
  AddPad(design, stack, M, M, "1");
  AddPad(design, stack, 2 * M, M, "2");
  Store(design, Type_Track, Track(1, M, 2 * M, 2 * M, 2 * M, 10));
  CollectDRCObjects(design);
  // Objects copies the records out before the list goes. The copies keep the references to each
  // Tower and pad ref, which is how the test can ask about those chunks once the records
  // themselves are gone.
  const auto objects = Objects();
  ASSERT_EQ(objects.size(), 3u);
  FreeDRCObjects(design);
  EXPECT_EQ(CountDRCObjects(design), 0u);
  // A chunk already given back is refused by FreeNode.
  int pads = 0;
  // FreeNode doubles as the probe: it gives false for a chunk that is already free, so a true here
  // would mean that FreeDRCObjects had left the handle allocated. The count of 2 afterwards makes
  // sure that the pad refs were really looked at and not skipped.
  for (const DRCObject& o : objects) {
    Tower* t = NodeAt<Tower>(o.tower);
    EXPECT_FALSE(FreeNode(t, t->chunkSize)) << "the object's Tower is given back";
    if (o.padRef) {
      ++pads;
      EXPECT_FALSE(FreeNode(NodeAt<DRCPadRef>(o.padRef), sizeof(DRCPadRef))) << "the pad ref is given back";
    }
  }
  EXPECT_EQ(pads, 2);
}

// DeleteDRCObjects removes the records but not the Towers they refer to, unlike FreeDRCObjects.
// Whoever copied the objects out still owns those handles, so the loop releases each of them after
// finding it whole.
TEST_F(ItemChecks, DeletingTheListLeavesTheHandlesToTheirHolder) {
  UseItem(Type_ShapeDefinition, kEditorShape);
  Store(design, Type_Track, Track(1, M, M, 2 * M, M, 10));
  Store(design, Type_Circle, Circle(1, M, M, 10));
  CollectDRCObjects(design);
  const auto objects = Objects();
  ASSERT_EQ(objects.size(), 2u);
  DeleteDRCObjects(design);
  EXPECT_EQ(CountDRCObjects(design), 0u);
  for (const DRCObject& o : objects) {
    Tower* t = NodeAt<Tower>(o.tower);
    EXPECT_NE(TowerEntity(t), nullptr) << "the Tower is still whole";
    ReleaseTower(&t);
  }
}

// The pad's box is the stack's copper moved to the pad's place. A round of radius 1000 at the
// stack's origin, placed at (5M, 7M), runs from 5M - 1000 to 5M + 1000 across and from 7M - 1000
// to 7M + 1000 up.
TEST_F(ItemChecks, APadIsBoxedByItsStackCopperWherePlaced) {
  UseItem(Type_SymbolDefinition, kEditorPcbSymbol);
  Tower* stack = AddPadStack(design, false, {{1}, {32}}, 1000);
  Tower* pad = AddPad(design, stack, 5 * M, 7 * M, "1");
  CollectDRCObjects(design);
  const DRCObject* o = ObjectOf(pad);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->kind, kDRCObjectPad);
  EXPECT_EQ(o->box.xmin, 5 * M - 1000);
  EXPECT_EQ(o->box.xmax, 5 * M + 1000);
  EXPECT_EQ(o->box.ymin, 7 * M - 1000);
  EXPECT_EQ(o->box.ymax, 7 * M + 1000);
  ASSERT_NE(DRCObjectPadRef(*o), nullptr);
  EXPECT_EQ(DRCObjectPadRef(*o)->padStackDef, NodeRefOf(TowerEntity(stack)));
}

// ---- Gaps ---------------------------------------------------------------------------------

TEST_F(ItemChecks, GapsFollowTheLayerRulesOfEachPair) {
  UseItem(Type_ShapeDefinition, kEditorShape);
  // Keeps an entity with the layer span its DRCObject will be given. The gaps are measured on
  // wrapped objects, not collected ones, so the span has to be supplied by hand and should agree
  // with the record.
  struct Shape {
    Tower* entity;
    std::uint8_t first, last;
  };
  auto add = [&](std::uint16_t type, const auto& r, std::uint8_t first, std::uint8_t last) {
    return Shape{Own(InsertEntity(design, sizeof r, type, &r)), first, last};
  };
  const Shape across1 = add(Type_Track, Track(1, M, M, 3 * M, M, 10), 1, 1);
  const Shape down1 = add(Type_Track, Track(1, 2 * M, 0, 2 * M, 2 * M, 10), 1, 1);
  const Shape down2 = add(Type_Track, Track(2, 2 * M, 0, 2 * M, 2 * M, 10), 2, 2);
  const Shape on5 = add(Type_Track, Track(5, M, M, 3 * M, M, 10), 5, 5);
  // Lies 1000 above the line y = M that the horizontal tracks on layers 1 and 5 follow. The gap is
  // that distance less the track's 10 and the hole's 100, which is 890.
  const Shape holeAll = add(Type_Hole, Hole(2 * M, M + 1000, 50, 100, 0), 1, 32);
  const Shape holeTop = add(Type_Hole, Hole(2 * M, M + 1000, 50, 100, 0, 1, 2), 1, 2);
  // Shares no layer with the hole through 1 to 2, yet a gap is expected: two holes are measured
  // whatever their layers, 4000 between centres less 100 and 300, which is 3600.
  const Shape holeFar = add(Type_Hole, Hole(2 * M, M + 5000, 50, 300, 0, 30, 31), 30, 31);
  const Shape slot = add(Type_PlatedSlot, Track(0, 2 * M, M + 2000, 3 * M, M + 2000, 500), 1, 32);
  const Shape on40 = add(Type_Track, Track(40, M, M + 1000, 3 * M, M + 1000, 10), 40, 40);
  // A quarter arc about (2M, M) whose start, 1000 above the centre, is its nearest point to the
  // slot at M + 2000. That leaves 1000 - 10 - 500 = 490. The arc is measured although layer 40 is
  // no copper layer, while the track on 40 gives NoGap; the two types follow different rules
  // against a slot.
  const Shape arc40 = add(Type_Arc, drctest::Arc(40, 2 * M, M, 1000, 10, {0, 1000}, {1000, 0}), 40, 40);
  struct Case {
    const char* what;
    Shape a, b;
    std::uint32_t gap;
  };
  const Case cases[] = {
      {"crossing tracks on one layer", across1, down1, 0},
      {"crossing tracks on two layers", across1, down2, NoGap},
      {"track on 5 against a hole through 1 to 32", on5, holeAll, 1000 - 10 - 100},
      {"track on 5 against a hole through 1 to 2", on5, holeTop, NoGap},
      {"the hole against the track on 5", holeAll, on5, 1000 - 10 - 100},
      {"two holes on layers apart", holeTop, holeFar, 4000 - 100 - 300},
      {"track on a copper layer against a slot", across1, slot, 2000 - 10 - 500},
      {"track off the copper layers against a slot", on40, slot, NoGap},
      {"arc off the copper layers against a slot", arc40, slot, 1000 - 10 - 500},
  };
  for (const Case& c : cases) {
    const DRCObject a = Wrap(c.a.entity, c.a.first, c.a.last);
    const DRCObject b = Wrap(c.b.entity, c.b.first, c.b.last);
    EXPECT_EQ(Gap(a, b), c.gap) << c.what;
  }
  EXPECT_TRUE(Boxes().empty());
}

// GetObjectGap treats its two arguments differently. An unknown type in first place raises a
// message box and gives 0xFFFFFFFF, while in second place it gives NoGap silently. The silent
// order is tried first because the recorded boxes add up within a test, and the empty list could
// not be checked after the other call.
TEST_F(ItemChecks, AnUnknownFirstTypeIsReportedAndAnUnknownSecondTypeIsNot) {
  UseItem(Type_ShapeDefinition, kEditorShape);
  const std::uint8_t bytes[68] = {};
  Tower* locator = Own(InsertEntity(design, sizeof bytes, Type_AttributeLocator, bytes));
  Tower* track = Store(design, Type_Track, Track(1, M, M, 2 * M, M, 10));
  const DRCObject odd = Wrap(locator, 1, 1), copper = Wrap(track, 1, 1);
  EXPECT_EQ(Gap(copper, odd), NoGap);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Gap(odd, copper), 0xFFFFFFFFu);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Error: Unknown type in call to DRC"}));
}

TEST_F(ItemChecks, ARecordTooShortForItsTypeMeasuresNothing) {
  UseItem(Type_ShapeDefinition, kEditorShape);
  const pl3::TrackLayout whole = Track(1, M, M, 2 * M, M, 10);
  // Stores just the first 40 bytes of a good track. The length has to be checked before the fields
  // are read, whether the short record comes first or second. The last line is the control: the
  // same track stored whole measures 0 against itself, so the NoGap results come from the missing
  // bytes.
  Tower* cut = Own(InsertEntity(design, 40, Type_Track, &whole));
  Tower* polygonCut = Own(InsertEntity(design, 60, Type_Polygon, &whole));
  Tower* other = Store(design, Type_Track, whole);
  EXPECT_EQ(Gap(Wrap(cut, 1, 1), Wrap(other, 1, 1)), NoGap);
  EXPECT_EQ(Gap(Wrap(other, 1, 1), Wrap(polygonCut, 1, 1)), NoGap);
  EXPECT_EQ(Gap(Wrap(other, 1, 1), Wrap(other, 1, 1)), 0u);
}

TEST_F(ItemChecks, ATextWithoutStrokesMeasuresNothing) {
  UseItem(Type_ShapeDefinition, kEditorShape);
  // The payload is zero apart from its first byte, with four zero bytes where the string goes, so
  // there is nothing to draw. The track runs through (0, 0) with a reach of 100000 to either side,
  // so a text wrongly measured as a point or box at the origin would give 0 instead of NoGap.
  std::vector<std::uint8_t> text(offsetof(TextPayload, text) + 4, 0);
  text[0] = 1;
  Tower* empty = Own(InsertEntity(design, static_cast<std::uint32_t>(text.size()), Type_Text, text.data()));
  Tower* track = Store(design, Type_Track, Track(1, 0, 0, 4 * M, 4 * M, 100000));
  EXPECT_EQ(Gap(Wrap(empty, 1, 1), Wrap(track, 1, 1)), NoGap);
  EXPECT_EQ(Gap(Wrap(track, 1, 1), Wrap(empty, 1, 1)), NoGap);
}

TEST_F(ItemChecks, ATextIsMeasuredByItsStrokes) {
  UseItem(Type_ShapeDefinition, kEditorShape);
  // Stroke text needs fonts, so the built-in ones are loaded into a Tower made for this test.
  Tower* fonts = NewTower(0);
  LastLevel(fonts).typeCode = 305;
  InsertAtLastLevel(fonts, 0);
  LoadBuiltInFonts(fonts);
  // Undoes the font loading in a destructor so that it also happens when an ASSERT leaves the test
  // early. The font records 2 and 3 are cleared before the entities are deleted; in the other
  // order the table would for a moment point at deleted fonts.
  struct Unload {
    Tower* fonts;
    ~Unload() {
      SetFontRecord(2, nullptr);
      SetFontRecord(3, nullptr);
      DeleteEntity(fonts);
      ReleaseTower(&fonts);
    }
  } unload{fonts};
  pl3::Transform at = pl3::kIdentityTransform;
  at.tx = 10 * M;
  at.ty = 10 * M;
  TextPayload* item = CreateTextItemEx("H", 2 * M, 1, &at, 4, 3);
  ASSERT_NE(item, nullptr);
  // The stored size is the fixed part up to the text plus the string and its terminating zero, not
  // sizeof the struct. For "H" alone that would be the offset of text plus 2.
  const std::uint32_t size = static_cast<std::uint32_t>(offsetof(TextPayload, text) + std::strlen(item->text) + 1);
  Tower* text = Own(InsertEntity(design, size, Type_Text, item));
  std::free(item);
  // Where the renderer puts the first stroke's first corner.
  RenderTextEntity(nullptr, reinterpret_cast<const TextPayload*>(EntityPayload(TowerEntity(text))), 10,
                   &pl3::kIdentityTransform);
  ASSERT_GT(CollectedTextPolygons.count, 0u);
  const auto* stroke = reinterpret_cast<const pl3::PolygonLayout*>(CollectedTextPolygons.records);
  // The corner is copied out before FreeCollectedTextPolygons gives the polygons back. Taking it
  // from the renderer ties the measured strokes to the drawn ones, so a circle centred there has
  // to give 0.
  const pl3::Point corner = pl3::PolygonPoints(stroke)[0];
  FreeCollectedTextPolygons();
  Tower* on = Store(design, Type_Circle, Circle(1, corner.x, corner.y, 10));
  Tower* onOther = Store(design, Type_Circle, Circle(2, corner.x, corner.y, 10));
  EXPECT_EQ(Gap(Wrap(text, 1, 1), Wrap(on, 1, 1)), 0u) << "a round on a stroke's corner";
  EXPECT_EQ(Gap(Wrap(on, 1, 1), Wrap(text, 1, 1)), 0u) << "reversed";
  EXPECT_EQ(Gap(Wrap(text, 1, 1), Wrap(onOther, 2, 2)), NoGap) << "a text on layer 1 against layer 2";
  // A distance of 2000000000 is close to the 32-bit signed limit of 2147483647. The test asks that
  // the result stays above 0 at that range, not for an exact figure.
  Tower* away = Store(design, Type_Circle, Circle(1, corner.x, corner.y - 2000000000, 10));
  EXPECT_GT(Gap(Wrap(text, 1, 1), Wrap(away, 1, 1)), 0u);
}

TEST_F(ItemChecks, ASpiralIsMeasuredByItsQuarterArcs) {
  UseItem(Type_ShapeDefinition, kEditorShape);
  // The coil starts 100000 left of its centre and ends 300000 to the right. Its nearest copper to
  // the centre is therefore roughly 100000 away, and with the circle's radius of 10000 taken off,
  // the gap there has to fall between 0 and 100000. The expectations are bounds, not exact values,
  // except where the circle sits on the start point.
  SpiralPayload spiral{};
  spiral.head.layer = 1;
  spiral.head.transform = pl3::kIdentityTransform;
  spiral.width = 1000;
  spiral.centre = {10 * M, 10 * M};
  spiral.start = {10 * M - 100000, 10 * M};
  spiral.end = {10 * M + 300000, 10 * M};
  spiral.pitch = 100000;
  Tower* coil = Store(design, Type_Spiral, spiral);
  Tower* inside = Store(design, Type_Circle, Circle(1, 10 * M, 10 * M, 10000));
  Tower* far = Store(design, Type_Circle, Circle(1, 20 * M, 10 * M, 10000));
  Tower* ring = Store(design, Type_Circle, Circle(1, 10 * M - 100000, 10 * M, 2000));
  const DRCObject s = Wrap(coil, 1, 1);
  EXPECT_EQ(Gap(s, Wrap(ring, 1, 1)), 0u) << "a circle on the start point";
  EXPECT_EQ(Gap(Wrap(ring, 1, 1), s), 0u) << "reversed";
  const std::uint32_t centre = Gap(s, Wrap(inside, 1, 1));
  EXPECT_GT(centre, 0u);
  EXPECT_LT(centre, 100000u);
  EXPECT_GT(Gap(s, Wrap(far, 1, 1)), static_cast<std::uint32_t>(9 * M));
  EXPECT_EQ(Gap(s, Wrap(far, 2, 2)), NoGap);
}

// A pad of a stack on the layer codes against a round copper shape lying on
// the pad, on the given layer.
struct PadLayerCase {
  const char* what;
  bool surfaceMount;
  std::vector<LayerEntry> entries;
  std::uint8_t shapeLayer;
  std::uint32_t gap;
};

TEST_F(ItemChecks, APadIsMeasuredOnlyOnTheLayersItsStackApplies) {
  // The pad has radius 1000 and the round radius 600 with centres 1500 apart, so they overlap by
  // 100 and the gap is 0 whenever the layers meet. NoGap in a row can thus come only from the
  // layer rules. The pair {2, 2} is layer code 2 with flag bit 1 set, which limits the entry to
  // the inner layers; with the flag clear it also applies on the top.
  const PadLayerCase cases[] = {
      {"surface-mount pad against an inner-layer shape", true, {{1}}, 5, NoGap},
      {"surface-mount pad against a top shape", true, {{1}}, 1, 0},
      {"inner entry, flag clear, against a top shape", false, {{2, 0}}, 1, 0},
      {"inner entry, flag clear, against an inner shape", false, {{2, 0}}, 5, 0},
      {"inner entry, flag set, against a top shape", false, {{2, 2}}, 1, NoGap},
      {"inner entry, flag set, against an inner shape", false, {{2, 2}}, 5, 0},
      {"top entry against a bottom shape", false, {{1}}, 32, NoGap},
  };
  for (const PadLayerCase& c : cases) {
    UseItem(Type_SymbolDefinition, kEditorPcbSymbol);
    Tower* stack = AddPadStack(design, c.surfaceMount, c.entries, 1000);
    Tower* pad = AddPad(design, stack, M, M, "1");
    Tower* round = Store(design, Type_Circle, Circle(c.shapeLayer, M + 1500, M, 600));
    CollectDRCObjects(design);
    const DRCObject* p = ObjectOf(pad);
    ASSERT_NE(p, nullptr) << c.what;
    // The pad is taken from the collected list because its measurement needs the pad ref set up
    // there. The round is wrapped by hand with a span of exactly the layer in the row.
    const DRCObject shape = Wrap(round, c.shapeLayer, c.shapeLayer);
    EXPECT_EQ(Gap(*p, shape), c.gap) << c.what;
    EXPECT_EQ(Gap(shape, *p), c.gap) << c.what << ", reversed";
    FreeDRCObjects(design);
  }
}

TEST_F(ItemChecks, TwoPadsAreMeasuredOnTheirCommonLayers) {
  UseItem(Type_SymbolDefinition, kEditorPcbSymbol);
  Tower* top = AddPadStack(design, true, {{1}}, 1000);
  Tower* bottom = AddPadStack(design, true, {{32}}, 1000);
  // Pads 1 and 2 are 2500 apart with radii of 1000, which leaves 500. Pad 3 is just 1500 from pad
  // 1 and would overlap it, so NoGap shows that the sides keep them apart. Pad 4 uses the top
  // stack turned over and stands 3000 above pad 3, which leaves 1000. The list is left for
  // TearDown to free.
  Tower* a = AddPad(design, top, M, M, "1");
  Tower* b = AddPad(design, top, M + 2500, M, "2");
  Tower* c = AddPad(design, bottom, M + 1500, M, "3");
  Tower* d = AddPad(design, top, M + 1500, M + 3000, "4", true);  // turned to the bottom
  CollectDRCObjects(design);
  EXPECT_EQ(Gap(*ObjectOf(a), *ObjectOf(b)), 500u);
  EXPECT_EQ(Gap(*ObjectOf(a), *ObjectOf(c)), NoGap) << "top and bottom";
  EXPECT_EQ(Gap(*ObjectOf(c), *ObjectOf(d)), 1000u) << "a pad turned over lies on the bottom";
}

// ---- Shapes and pad stacks ---------------------------------------------------------------

TEST_F(ItemChecks, AShapeWithoutTopCopperGivesOnlyNoCopper) {
  UseItem(Type_ShapeDefinition, kEditorShape);
  Store(design, Type_Circle, Circle(5, M, M, 1000));
  Store(design, Type_Circle, Circle(6, 5 * M, M, 1000));
  EXPECT_EQ(CheckShapeItem(), 0x200u);
  EXPECT_EQ(CountDRCObjects(design), 0u);
}

TEST_F(ItemChecks, ShapesTouchingAtAnEdgeAreConnectedAndApartAreNot) {
  UseItem(Type_ShapeDefinition, kEditorShape);
  PlaceOrigin(M, M);
  Store(design, Type_Rectangle, drctest::Rectangle(1, M - 1000, M - 1000, M + 1000, M + 1000));
  // Starts at x = M + 1000, exactly where the first rectangle ends, so a gap of 0 has to count as
  // a connection. The circle added later begins at M + 8500, well clear of this rectangle's end at
  // M + 3000.
  Tower* touching = Store(design, Type_Rectangle, drctest::Rectangle(1, M + 1000, M - 1000, M + 3000, M + 1000));
  EXPECT_EQ(CheckShapeItem(), 0u);
  Tower* apart = Store(design, Type_Circle, Circle(1, M + 9000, M, 500));
  EXPECT_EQ(CheckShapeItem(), 0x800000u);
  EXPECT_NE(TowerEntity(apart)->flags & kEntityHighlighted, 0) << "the unreached shape is marked";
  EXPECT_EQ(TowerEntity(touching)->flags & kEntityHighlighted, 0);
  // The check builds its own object list and has to free it before it returns, or a second run
  // would start with old objects in the design.
  EXPECT_EQ(CountDRCObjects(design), 0u);
}

TEST_F(ItemChecks, AShapeWhoseOriginLiesOffItsCopperSetsBit10) {
  UseItem(Type_ShapeDefinition, kEditorShape);
  PlaceOrigin(2 * M, M);  // the rectangle's box reaches some 10 thou past its corners
  Store(design, Type_Rectangle, drctest::Rectangle(1, M - 1000, M - 1000, M + 1000, M + 1000));
  EXPECT_EQ(CheckShapeItem(), 0x400u);
  ItemCheckErrorMask &= ~0x800000u;  // bit 10 is looked at only while bit 23 is an error
  EXPECT_EQ(CheckShapeItem(), 0u);
}

// The mask restricts a row to the bits it is about, so the other findings of the same item do not
// have to be listed.
struct PadStackCase {
  const char* what;
  bool surfaceMount;
  std::vector<LayerEntry> entries;
  bool hole;
  std::uint32_t mask;      // the bits looked at
  std::uint32_t expected;  // their values
};

TEST_F(ItemChecks, PadStackLayersResistAndPasteAreChecked) {
  // Bit 1 is a wrong set of copper layers, bit 11 a missing hole, bit 24 missing resist and bit 25
  // missing paste. Surface mount with 1 and 34 lacks just paste, hence 0x2000000. A through hole
  // needs resist on both sides, so 34 without 35 gives 0x1000000. The last row looks at the whole
  // word: with no copper, 0x200 stands alone.
  const PadStackCase cases[] = {
      {"SMD with 1, 34, 36", true, {{1}, {34}, {36}}, false, 0x3000002, 0},
      {"SMD with 1, 34", true, {{1}, {34}}, false, 0x3000000, 0x2000000},
      {"through hole with 1, 2, 32, 34", false, {{1}, {2}, {32}, {34}}, true, 0x3000002, 0x1000000},
      {"through hole with 1, 2, 32, 34, 35", false, {{1}, {2}, {32}, {34}, {35}}, true, 0x3000802, 0},
      {"SMD with copper codes 1 and 2", true, {{1}, {2}, {34}, {36}}, false, 0x2, 0x2},
      {"through hole with 1 and 32 only", false, {{1}, {32}, {34}, {35}}, true, 0x2, 0x2},
      {"through hole without a hole", false, {{1}, {2}, {32}, {34}, {35}}, false, 0x800, 0x800},
      {"nothing but resist", false, {{34}, {35}}, true, 0xFFFFFFFF, 0x200},
  };
  for (const PadStackCase& c : cases) {
    UseItem(Type_PadStackDefinition, kEditorPadStack);
    // The kind is read from the window's field, not from the stack, so it is set again in each
    // row; UseItem does not touch it.
    window->SurfaceMount = c.surfaceMount ? 1 : 0;
    Store(design, Type_Origin, OriginRecord{0, 0, 0});
    AddLayers(design, c.entries, 1000);
    if (c.hole) Store(design, Type_Hole, Hole(0, 0, 300, 300, 0));
    EXPECT_EQ(CheckPadStackItem() & c.mask, c.expected) << c.what;
  }
}

// ---- Pad names ------------------------------------------------------------------------------

TEST_F(ItemChecks, DuplicatePadNamesAreFoundWithoutRegardToCaseAndMarkedOnce) {
  // Bit 7 (0x80) means a name is repeated without having been asked for. Bit 8 (0x100) means the
  // opposite, a name entered as an allowed duplicate that is found on just one pad. markedCentres
  // is the number of points in the single info box expected.
  struct Case {
    const char* what;
    std::vector<const char*> names;
    const char* requested;
    std::uint32_t bits;
    std::size_t markedCentres;  // 0: no info box
  };
  const Case cases[] = {
      {"two pads named 1", {"1", "1"}, nullptr, 0x80, 2},
      {"two pads named 1, asked for", {"1", "1"}, "1", 0, 0},
      {"a requested duplicate present once", {"1", "2"}, "2", 0x100, 0},
      {"a1 and A1", {"a1", "A1", "b"}, nullptr, 0x80, 2},
      {"three pads named 7", {"7", "7", "7"}, nullptr, 0x80, 3},
      {"names apart", {"1", "2"}, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    UseItem(Type_SymbolDefinition, kEditorPcbSymbol);
    Tower* stack = AddPadStack(design, false, {{1}, {2}, {32}}, 1000);
    std::int32_t x = M;
    for (const char* name : c.names) AddPad(design, stack, x += 10000, M, name);
    if (c.requested) {
      // The record carries four bytes before the name, left at zero here, and the extra byte at
      // the end terminates the string.
      std::vector<std::uint8_t> record(4 + std::strlen(c.requested) + 1, 0);
      std::memcpy(record.data() + 4, c.requested, std::strlen(c.requested));
      Own(InsertEntity(design, static_cast<std::uint32_t>(record.size()), Type_DuplcatePadName, record.data()));
    }
    EXPECT_EQ(item_check::CheckPadNames(design), c.bits) << c.what;
    Tower* boxes = GetChildTower(design, Type_InfoBoxHier);
    std::vector<std::size_t> centres;
    while (boxes && FindNextEntity(boxes)) {
      EXPECT_EQ(InfoBoxText(boxes), "Duplicate Pad Name") << c.what;
      pl3::Point points[8];
      // GetInfoBoxPoints gives the number of centres in the box. Three pads named 7 must yield one
      // box with three points, not a box for each pair, so the whole vector is compared and not
      // just its size. Eight places are ample for the largest row.
      centres.push_back(GetInfoBoxPoints(boxes, points, 8));
    }
    ReleaseTower(&boxes);
    if (c.markedCentres == 0) {
      EXPECT_TRUE(centres.empty()) << c.what;
    } else {
      EXPECT_EQ(centres, std::vector<std::size_t>{c.markedCentres}) << c.what;
    }
  }
}

// ---- PCB symbols ----------------------------------------------------------------------------

TEST_F(ItemChecks, ASymbolWithoutCopperGivesOnlyNoCopper) {
  UseItem(Type_SymbolDefinition, kEditorPcbSymbol);
  // This symbol has no designator either, and the window's origin was not placed, but neither is
  // reported: a symbol without usable copper gets 0x200 and nothing else.
  Store(design, Type_Track, Track(7, M, M, 2 * M, M, 10));
  EXPECT_EQ(CheckPCBSymbolItem(), 0x200u);
}

TEST_F(ItemChecks, TouchingPadsAreNamedAndMarked) {
  UseItem(Type_SymbolDefinition, kEditorPcbSymbol);
  PlaceOrigin(M, M);
  // The pads have radius 1000, so A1 and A2 at 1900 apart overlap by 100, while A3 begins 5100
  // beyond the edge of A2. The origin is put on A1 to keep bit 3 out of the result.
  Tower* stack = AddPadStack(design, false, {{1}, {2}, {32}}, 1000);
  Tower* a = AddPad(design, stack, M, M, "A1");
  Tower* b = AddPad(design, stack, M + 1900, M, "A2");
  Tower* c = AddPad(design, stack, M + 9000, M, "A3");
  const std::uint32_t bits = CheckPCBSymbolItem();
  EXPECT_EQ(bits, 0x4u | 0x10u) << "pads touching, no designator";
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // Either order of names is accepted, because which pad of the touching pair comes first depends
  // on the order of the object list.
  EXPECT_TRUE(boxes[0] == "Perform DRC: Pads A1 and A2 touch" || boxes[0] == "Perform DRC: Pads A2 and A1 touch")
      << boxes[0];
  EXPECT_NE(TowerEntity(a)->flags & kEntityHighlighted, 0);
  EXPECT_NE(TowerEntity(b)->flags & kEntityHighlighted, 0);
  EXPECT_EQ(TowerEntity(c)->flags & kEntityHighlighted, 0);
  EXPECT_EQ(CountDRCObjects(design), 0u);
}

TEST_F(ItemChecks, ASymbolMarkedNotElectricalSkipsTheCopperDesignatorAndNameTests) {
  UseItem(Type_SymbolDefinition, kEditorPcbSymbol);
  const std::uint32_t options = 1;  // not electrical
  Store(design, Type_SymbolOptions, options);
  EXPECT_EQ(GetSymbolOptions(design) & 1, 1u);
  PlaceOrigin(M, M);
  // A short track through the origin keeps the origin test quiet. The symbol has no pads and no
  // designator, so the 0 expected below depends on option bit 0 switching those tests off.
  Store(design, Type_Track, Track(1, M - 10, M, M + 10, M, 10));
  EXPECT_EQ(CheckPCBSymbolItem(), 0u) << "no copper, designator or pad-name bits";
}

TEST_F(ItemChecks, PadsApartPassTheContactTest) {
  UseItem(Type_SymbolDefinition, kEditorPcbSymbol);
  Tower* stack = AddPadStack(design, false, {{1}, {2}, {32}}, 1000);
  AddPad(design, stack, M, M, "1");
  // Two radii of 1000 leave a gap of 1 at a distance of 2001, the smallest that still counts as
  // apart.
  AddPad(design, stack, M + 2001, M, "2");
  EXPECT_EQ(CheckPCBSymbolItem(), 0x10u | 0x8u) << "no contact; no designator, origin (0, 0) off the pads";
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ItemChecks, SurfaceMountPadsOnBothSidesAndMixedKindsAreReported) {
  UseItem(Type_SymbolDefinition, kEditorPcbSymbol);
  Tower* smd = AddPadStack(design, true, {{1}}, 1000);
  Tower* through = AddPadStack(design, false, {{1}, {2}, {32}}, 1000);
  // The symbol is built up in steps so that each helper is seen to change from 0 to 1 through the
  // pad just added. The pads stand 10000 apart, which keeps the contact bit 0x4 out of the final
  // word.
  AddPad(design, smd, M, M, "1");
  EXPECT_EQ(BothSymbolSurfacesUsed(design), 0);
  EXPECT_EQ(HasMixedPadKinds(design), 0);
  AddPad(design, smd, M + 10000, M, "2", true);
  EXPECT_EQ(BothSymbolSurfacesUsed(design), 1);
  AddPad(design, through, M + 20000, M, "3");
  EXPECT_EQ(HasMixedPadKinds(design), 1);
  EXPECT_EQ(CheckPCBSymbolItem(), 0x60u | 0x10u | 0x8u) << "both sides, mixed; no designator, origin off the pads";
}

// ---- Schematic symbols ------------------------------------------------------------------------

class SchematicSymbolChecks : public ItemChecks {
 protected:
  void SetUp() override {
    ItemChecks::SetUp();
    NewSymbol();
  }
  // A symbol whose body is a line from (M, M) to (2M, M).
  void NewSymbol() {
    // UseItem releases the handles the test owns, so the old body pointer is dead from here until
    // the next line replaces it. Loops that call NewSymbol also lose the pins, locators and
    // markers of the row before.
    UseItem(kSchematicSymbolItem, kEditorSchematicSymbol);
    body = Store(design, Type_Track, Track(1, M, M, 2 * M, M, 0));
  }
  Tower* body = nullptr;
  // The right edge of the body's box as the check measures it.
  std::int32_t BodyRight() {
    // The distance limit is tested to a single unit, so the edge is taken from GetBox and not
    // assumed to be the end of the line at 2M.
    pl3::Box box{};
    EXPECT_TRUE(GetBox(body, &box));
    return box.xmax;
  }
  // A null origin makes an unplaced pin, which is reported as 0x4000. Attribute 5 stands for the
  // function and 7 for the gate; leaving out the gate is reported as 0x400000.
  Tower* AddPin(const pl3::Point* origin, bool withFunction = true, bool withGate = true) {
    Tower* pin = Own(InsertEmptyEntity(design, Type_SymbolPin));
    if (origin) Store(pin, Type_Origin, OriginRecord{origin->x, origin->y, 0});
    if (withFunction) Store(pin, Type_Attribute, std::uint32_t{5});
    if (withGate) Store(pin, Type_Attribute, std::uint32_t{7});
    return pin;
  }
  // The kind decides how the check judges the place. In the tests below kinds 1 and 4 have to
  // stand on a pin's origin, 6, 10 and 17 have to stay near the body, and 2 is not held to the
  // distance.
  void AddLocator(std::uint16_t kind, std::int32_t x, std::int32_t y) {
    LocatorPayload l{};
    l.kind = kind;
    l.x = x;
    l.y = y;
    Store(design, Type_AttributeLocator, l);
  }
  std::vector<std::string> Markers() {
    std::vector<std::string> texts;
    Tower* boxes = GetChildTower(design, Type_InfoBoxHier);
    while (boxes && FindNextEntity(boxes)) texts.push_back(InfoBoxText(boxes));
    ReleaseTower(&boxes);
    // Sorted so that an expectation does not depend on the order in which the check added its
    // boxes.
    std::sort(texts.begin(), texts.end());
    return texts;
  }
};

TEST_F(SchematicSymbolChecks, AttributesFartherThanOneInchFromTheBodyAreTooFar) {
  struct Case {
    std::uint16_t kind;
    std::int32_t dx;
    std::uint32_t bits;
  };
  // 36576000 units make one inch, and exactly that distance still passes; one unit more sets bit
  // 13 (0x2000). The locator stands at the height of the body line, so the distance is purely
  // horizontal. Kind 2 passes even at twice the limit.
  for (const Case& c : {Case{6, 36576000, 0}, Case{6, 36576001, 0x2000}, Case{10, 36576001, 0x2000},
                        Case{17, 36576001, 0x2000}, Case{2, 36576001 * 2, 0}}) {
    NewSymbol();
    AddLocator(c.kind, BodyRight() + c.dx, M);
    EXPECT_EQ(CheckSchematicSymbolItem(), c.bits) << c.kind << " at " << c.dx;
    EXPECT_EQ(Markers(), c.bits ? std::vector<std::string>{"Too far"} : std::vector<std::string>{}) << c.kind;
  }
}

TEST_F(SchematicSymbolChecks, APinNumberOffItsPinGetsANoPinMarker) {
  const pl3::Point origin{M, M};
  AddPin(&origin);
  AddLocator(1, M, M);
  EXPECT_EQ(CheckSchematicSymbolItem(), 0u);
  // One unit off is enough to fail, so the place has to match the pin's origin exactly. The first
  // locator stays on the pin and passes again, which is why a single marker is expected.
  AddLocator(4, M + 1, M);
  EXPECT_EQ(CheckSchematicSymbolItem(), 0x1000u);
  EXPECT_EQ(Markers(), std::vector<std::string>{"No Pin"});
}

// The pins are scanned newest first and the scan stops at the first pin
// without an origin: what is wrong with the pins after it waits for a later
// run. Their places still count: a pin number standing on a later pin's
// origin has its pin.
TEST_F(SchematicSymbolChecks, ThePinScanStopsAtThePinWithoutAnOrigin) {
  const pl3::Point origin{M, M}, other{2 * M, M};
  // In the second row the newest pin is seen first and lacks its gate (0x400000), then the
  // unplaced one ends the scan (0x4000). The locator at (M, M) finds no pin, since the one placed
  // pin stands at (2M, M), and that adds 0x1000 and the marker. In the first row the pin at (M, M)
  // is not reached, so its missing gate goes unreported, but the locator still matches it.
  struct PinCase {
    const pl3::Point* at;  // null: no origin
    bool hasGate;
  };
  const struct {
    const char* what;
    PinCase oldest, newest;  // the newest is visited first
    std::uint32_t bits;
    std::vector<std::string> markers;
  } cases[] = {
      {"the newest unplaced hides the oldest's missing gate but not its origin", {&origin, false}, {nullptr, true},
       0x4000u, {}},
      {"the newest's missing gate, then the oldest unplaced", {nullptr, true}, {&other, false},
       0x4000u | 0x400000u | 0x1000u, {"No Pin"}},
      {"the newest unplaced and without a gate", {&origin, true}, {nullptr, false}, 0x4000u | 0x400000u, {}},
      {"every pin placed and named", {&origin, true}, {&other, true}, 0u, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NewSymbol();
    // The order of these two calls matters: the pin added second is the newest, and the scan meets
    // it first.
    AddPin(c.oldest.at, true, c.oldest.hasGate);
    AddPin(c.newest.at, true, c.newest.hasGate);
    AddLocator(1, M, M);  // the number of the pin placed at (M, M)
    EXPECT_EQ(CheckSchematicSymbolItem(), c.bits);
    EXPECT_EQ(Markers(), c.markers);
  }
}

// The check a symbol is saved with runs on the symbol's own window whatever
// window is active (Save All), records its word in the symbol's Completion
// Info, which is what placing the symbol asks for, and leaves the markers of
// its own run only.
TEST_F(SchematicSymbolChecks, TheCheckASymbolIsSavedWithIsRecordedOnTheSymbol) {
  const pl3::Point origin{M, M};
  Tower* pin = AddPin(&origin, true, false);
  AddLocator(4, M + 1, M);
  CurrentWindowData other(kEditorPcb);
  CurrentWindowData* active = ActiveWindowData;
  // A PCB editor window is made active, so a check that used the active window instead of the one
  // passed in would not find the symbol.
  ActiveWindowData = &other;
  // The second run shows that the markers of the first are removed before new ones are added.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(RecordSchematicSymbolCheck(nullptr, *window), 0);
    EXPECT_EQ(ActiveWindowData, &other) << "the active window is given back";
    const std::uint8_t* p = ChildPayloadOfAtLeast(design, Type_CompletionInfo, sizeof(CompletionInfoRecord));
    ASSERT_NE(p, nullptr);
    CompletionInfoRecord record{};
    std::memcpy(&record, p, sizeof record);
    EXPECT_EQ(+record.itemType, kSchematicSymbolItem);
    // Neither bit is in the error mask 0x00A18064, yet the symbol is incomplete. The pad-stack
    // results test works completeness out with a further fixed mask, 0x69F793, and both 0x400000
    // and 0x1000 are in it.
    EXPECT_EQ(+record.failureBits, 0x400000u | 0x1000u) << "no gate; a pin name off its pin";
    EXPECT_EQ(IsItemComplete(design), 0);
    EXPECT_EQ(Markers(), std::vector<std::string>{"No Pin"}) << "one marker however often it is checked";
  }
  // Both faults are mended on the same symbol: the pin gets its gate, and the locator is replaced
  // by one on the pin's origin. The check then returns 1 and its marker goes away.
  Store(pin, Type_Attribute, std::uint32_t{7});
  DeleteChildEntities(design, Type_AttributeLocator);
  AddLocator(4, M, M);
  EXPECT_EQ(RecordSchematicSymbolCheck(nullptr, *window), 1);
  EXPECT_EQ(IsItemComplete(design), 1);
  EXPECT_EQ(Markers(), std::vector<std::string>{});
  int records = 0;
  Tower* t = GetChildTower(design, Type_CompletionInfo);
  while (t && FindNextEntity(t)) ++records;
  ReleaseTower(&t);
  // Three checks have been recorded by now, so one record shows that each run replaces the last. A
  // leftover record could otherwise be the one that IsItemComplete reads.
  EXPECT_EQ(records, 1);
  // The other window is a local of this test, so the global must stop pointing at it before it
  // goes out of scope.
  ActiveWindowData = active;
}

}  // namespace
