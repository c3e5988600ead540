/*
 * Runs the item helpers on small designs built entity by entity and then reads the raw payload
 * bytes back to see what changed. The cases cover text sizes, completion records, polygon
 * cleaning, look-ups, entity flags, justification, locator moves and the purging of definitions.
 * Many payloads are damaged or too short on purpose, to show that a helper stays within the stored
 * size. Entity pointers are kept across calls to compare the state before and after, while towers
 * are released by the test that opened them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "geometry/pot2.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/item_helpers.h"
#include "objects/locator_dispatch.h"
#include "objects/payload_access.h"
#include "objects/real_size.h"
#include "objects/size_table.h"
#include "objects/size_text.h"
#include "tests/support/polygon_box.h"
#include "walk_fixture.h"

namespace {

using walktest::Insert;

// Makes a one-character text whose size is to be looked up by index. The size starts at -1, so a
// test can tell whether it has been resolved yet.
std::vector<std::uint8_t> IndexedText(std::uint32_t index) {
  std::vector<std::uint8_t> p(TextStoredSize(1), 0);
  auto* text = reinterpret_cast<TextPayload*>(p.data());
  text->head.sizeFlags = kSizeByIndex;
  text->head.sizeIndex = index;
  text->size = -1;
  return p;
}

// Reads the resolved size from byte 48 of the raw payload, copying it out so that alignment does
// not matter.
std::int32_t TextSizeOf(const Entity* e) {
  std::int32_t size;
  std::memcpy(&size, EntityPayload(e) + 48, 4);
  return size;
}

// Without the terminator the result imitates a damaged name that has no end of its own.
std::vector<std::uint8_t> Bytes(const std::string& s, bool terminate = true) {
  std::vector<std::uint8_t> v(s.begin(), s.end());
  if (terminate) v.push_back(0);
  return v;
}

class ItemHelpers : public walktest::WalkTest {
 protected:
  // The window needs a size table before an index can be resolved. The parser's result is released
  // into the window's raw pointer, so TearDown must free it.
  void SetUp() override {
    WalkTest::SetUp();
    const char* text = DefaultSizeText(kEditorPcb);
    window->sizeTable = ParseSizeText(text, std::strlen(text)).release();
  }
  void TearDown() override {
    // Freed before the base fixture's teardown, while the window is still there; the assignment
    // also replaces the old pointer.
    window->sizeTable = FreeSizeTable(window->sizeTable);
    WalkTest::TearDown();
  }
  std::int32_t FontSize(std::uint32_t index) { return ReturnRealSizeIn(window->sizeTable, Type_Text, index); }
};

TEST_F(ItemHelpers, ResolveItemSizesThroughGroupsAndInfoRecords) {
  RegisterItemHelperWalkHandlers();
  // With equal sizes for both indices, a look-up by the wrong index would pass unnoticed.
  ASSERT_NE(FontSize(3), FontSize(2));
  Tower* designator = InsertEntity(design, 8, Type_Designator, std::vector<std::uint8_t>(8).data());
  Entity* inner = Insert(designator, Type_Text, IndexedText(3));
  Tower* data = InsertEntity(designator, 8, Type_DesignatorData, std::vector<std::uint8_t>(8).data());
  // An info record keeps its flags at byte 0, its size index at byte 4 and the resolved size at
  // byte 12.
  std::vector<std::uint8_t> info(16, 0);
  info[0] = kSizeByIndex;
  WriteU32(info.data(), 4, 2);
  Entity* infoEntity = Insert(data, Type_DesignatorInfo, info);
  Entity* free = Insert(design, Type_Text, IndexedText(2));
  // A damaged text too short to hold its size is left alone.
  Entity* shortText = Insert(design, Type_Text, std::vector<std::uint8_t>(8, 0xFF));

  // Resolving from the designator must reach its own text and also the info record one level
  // deeper, under the data entity.
  Tower* d = TowerOn(TowerEntity(designator));
  EXPECT_GT(ResolveItemSizes(d), 0);
  EXPECT_EQ(TextSizeOf(inner), FontSize(3));
  EXPECT_EQ(ReadI32(EntityPayload(infoEntity), 12), FontSize(2));
  EXPECT_EQ(TextSizeOf(free), -1);  // outside the designator

  // The walker's action 14 reaches every item of the design.
  Walk(14);
  EXPECT_EQ(TextSizeOf(free), FontSize(2));
  EXPECT_EQ(ReadU32(EntityPayload(shortText), 0), 0xFFFFFFFFu);
  ReleaseTower(&d);
  ReleaseTower(&data);
  ReleaseTower(&designator);
}

TEST_F(ItemHelpers, CompletionChecks) {
  // The failure word is at byte 2 of the record and the mask at byte 6. Bits 0x1 and 0x200000 make
  // the item incomplete with an empty mask, while 0x8 does so only when the mask has it too. Bit
  // 23 (0x800000) leaves the item complete and is seen only by the second check.
  struct Case { std::uint32_t failure, mask; int complete, bit23Clear; };
  for (auto c : {Case{0, 0, 1, 1}, Case{0x1, 0, 0, 1}, Case{0x8, 0, 1, 1}, Case{0x8, 0x8, 0, 1},
                 Case{0x800000, 0, 1, 0}, Case{0x200000, 0, 0, 1}}) {
    Tower* item = InsertEntity(design, 8, Type_SymbolInstance, std::vector<std::uint8_t>(8).data());
    std::vector<std::uint8_t> info(16, 0);
    WriteU32(info.data(), 2, c.failure);
    WriteU32(info.data(), 6, c.mask);
    Insert(item, Type_CompletionInfo, info);
    EXPECT_EQ(IsItemComplete(item), c.complete) << std::hex << c.failure << " " << c.mask;
    EXPECT_EQ(IsCompletionBit23Clear(item), c.bit23Clear) << std::hex << c.failure;
    DeleteEntity(item);
    ReleaseTower(&item);
  }
  // A record cut short by a damaged file counts as a failed check.
  Tower* cut = InsertEntity(design, 8, Type_SymbolInstance, std::vector<std::uint8_t>(8).data());
  // The store rounds payloads up to 16 bytes: a shorter record can only
  // come from elsewhere, so its size is cut by hand.
  Insert(cut, Type_CompletionInfo, std::vector<std::uint8_t>(16, 0))->payloadSize = 14;
  EXPECT_EQ(IsItemComplete(cut), 0);
  EXPECT_EQ(IsCompletionBit23Clear(cut), 0);
  ReleaseTower(&cut);
  // An item with no completion record at all fails both checks, just like one with a short record.
  Tower* bare = InsertEntity(design, 8, Type_SymbolInstance, std::vector<std::uint8_t>(8).data());
  EXPECT_EQ(IsItemComplete(bare), 0);
  EXPECT_EQ(IsCompletionBit23Clear(bare), 0);
  ReleaseTower(&bare);
}

// Builds a polygon payload from its corners and leaves the triangles for the cleaning to fill in.
// The count is stored in a single byte, so a list may hold at most 255 points.
std::vector<std::uint8_t> PolygonOf(std::initializer_list<pl3::Point> points) {
  std::vector<std::uint8_t> p(PolygonStoredSize(static_cast<std::uint32_t>(points.size())), 0);
  auto* poly = reinterpret_cast<pl3::PolygonLayout*>(p.data());
  poly->count = static_cast<std::uint8_t>(points.size());
  std::memcpy(pl3::PolygonPoints(poly), points.begin(), points.size() * sizeof(pl3::Point));
  return p;
}

TEST(CleanPolygonPoints, DropsCollinearPointsAndRetriangulates) {
  // A square with a point halfway along its bottom edge and a repeated corner.
  auto bytes = PolygonOf({{0, 0}, {50, 0}, {100, 0}, {100, 100}, {100, 100}, {0, 100}});
  auto* poly = reinterpret_cast<pl3::PolygonLayout*>(bytes.data());
  ASSERT_EQ(CleanPolygonPoints(poly), 1);
  // Six points become four: (50, 0) lies on the line from (0, 0) to (100, 0), and the second (100,
  // 100) repeats its neighbour.
  ASSERT_EQ(poly->count, 4);
  const pl3::Point* p = pl3::PolygonPoints(poly);
  EXPECT_EQ(p[1].x, 100);
  EXPECT_EQ(p[1].y, 0);
  EXPECT_EQ(p[3].x, 0);
  const std::uint8_t* tri = pl3::PolygonTriangles(poly);
  // Four corners make two triangles, hence six indices, and each must name a corner that still
  // exists.
  for (int i = 0; i < 6; ++i) EXPECT_LT(tri[i], 4) << i;
  // A sum of 0 would mean a first triangle that uses corner 0 three times.
  EXPECT_NE(tri[0] + tri[1] + tri[2], 0);
  EXPECT_EQ(testsupport::BoxText(testsupport::StoredPolygonBox(poly)), "0 0 100 100") << "the box of what is left";

  // Points on one line: cleaned down to two, reported with 0.
  auto flat = PolygonOf({{0, 0}, {10, 10}, {20, 20}, {30, 30}});
  EXPECT_EQ(CleanPolygonPoints(reinterpret_cast<pl3::PolygonLayout*>(flat.data())), 0);
  // Far-apart coordinates do not overflow the line test.
  auto wide = PolygonOf({{-2000000000, -2000000000}, {2000000000, -2000000000}, {2000000000, 2000000000}});
  // The differences reach 4,000,000,000, more than a signed 32-bit value holds, and the product of
  // two of them, 1.6e19, is more than a signed 64-bit value holds.
  EXPECT_EQ(CleanPolygonPoints(reinterpret_cast<pl3::PolygonLayout*>(wide.data())), 1);
  EXPECT_EQ(reinterpret_cast<pl3::PolygonLayout*>(wide.data())->count, 3);
}

TEST_F(ItemHelpers, RemoveInvalidPolygonsDeletesDegenerateOnes) {
  Tower* page = InsertEntity(design, 8, Type_Page, std::vector<std::uint8_t>(8).data());
  // The point (5, 0) lies on the bottom edge and is dropped; the three corners left still form a
  // valid polygon, so this one survives.
  Entity* good = Insert(page, Type_Polygon, PolygonOf({{0, 0}, {5, 0}, {10, 0}, {10, 10}}));
  Insert(page, Type_Polygon, PolygonOf({{0, 0}, {10, 10}, {20, 20}}));
  // A stored count larger than the payload reaches only its real points.
  auto lying = PolygonOf({{0, 0}, {7, 7}, {9, 9}});
  // Byte 48 holds the point count. The payload was sized for three points, and those lie on one
  // line, so this polygon is to be deleted as well.
  lying[48] = 200;
  Insert(page, Type_Polygon, lying);
  // The result counts deleted polygons: the diagonal one and the one with the false count.
  EXPECT_EQ(RemoveInvalidPolygons(design), 2);
  Tower* left = GetChildTower(page, Type_Polygon);
  int n = 0;
  while (FindNextEntity(left)) ++n;
  EXPECT_EQ(n, 1);
  // The surviving polygon was cleaned in place, from four points to three.
  EXPECT_EQ(EntityPayload(good)[48], 3);
  ReleaseTower(&left);
  ReleaseTower(&page);
}

// A polygon whose stored payload holds its points but not the triangles
// after them keeps only as many points as leave room for the triangles the
// cleaning writes back: nothing past the payload changes.
TEST_F(ItemHelpers, RemoveInvalidPolygonsWritesNoTrianglesPastThePayload) {
  Tower* page = InsertEntity(design, 8, Type_Page, std::vector<std::uint8_t>(8).data());
  std::vector<std::uint8_t> bytes = PolygonOf({{0, 0}, {10, 0}, {20, 5}, {20, 15}, {10, 20}, {0, 15}});
  // The size of the header and six points, with no room for triangles behind them.
  const std::uint32_t pointsOnly = sizeof(pl3::PolygonLayout) + 6 * sizeof(pl3::Point);
  // The entity is stored with 128 bytes, so the memory behind the shortened payload really exists
  // and can be inspected afterwards.
  bytes.resize(128, 0xAB);
  Entity* e = Insert(page, Type_Polygon, bytes);
  e->payloadSize = pointsOnly;
  std::uint8_t* payload = EntityPayload(e);
  // Fills everything past the shortened payload with a known pattern, so that a single stray write
  // shows up.
  std::fill(payload + pointsOnly, payload + 128, 0xAB);
  EXPECT_EQ(RemoveInvalidPolygons(design), 0);
  for (std::uint32_t i = pointsOnly; i < 128; ++i) ASSERT_EQ(payload[i], 0xAB) << "byte " << i << " past the payload";
  const auto* poly = reinterpret_cast<const pl3::PolygonLayout*>(payload);
  // Six points take 48 bytes. Five points with three triangles would need 40 + 9 = 49 bytes, one
  // too many; four points with two triangles need 32 + 6 = 38 and fit.
  EXPECT_EQ(poly->count, 4);
  const std::uint8_t* tri = pl3::PolygonTriangles(poly);
  for (int i = 0; i < 6; ++i) EXPECT_LT(tri[i], 4) << i;
  ReleaseTower(&page);
}

TEST_F(ItemHelpers, LookUpsByNumberAndName) {
  Tower* symbol = InsertEntity(design, 8, Type_SymbolInstance, std::vector<std::uint8_t>(8).data());
  // Each record has its number at byte 4 and a hundred times that at byte 8, so reading 900 proves
  // that the record numbered 9 was found.
  for (std::uint32_t number : {4u, 9u}) {
    std::vector<std::uint8_t> p(16, 0);
    WriteU32(p.data(), 4, number);
    WriteU32(p.data(), 8, number * 100);
    Insert(symbol, Type_PadStackInstanceInfo, p);
  }
  std::uint8_t* found = FindPadStackInstanceInfoByXref(symbol, 9);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(ReadU32(found, 8), 900u);
  EXPECT_EQ(FindPadStackInstanceInfoByXref(symbol, 5), nullptr);

  // Adds one node with a pad name and a net name as its children; the look-up matches the first
  // and returns the second.
  auto node = [&](const std::string& pad, const std::string& net, bool terminated) {
    Tower* n = InsertEntity(symbol, 8, Type_ImportedNetNodeHier, std::vector<std::uint8_t>(8).data());
    Insert(n, Type_ImportedPadName, Bytes(pad));
    Insert(n, Type_NetName, Bytes(net, terminated));
    ReleaseTower(&n);
  };
  node("A1", "GND", true);
  node("a2", "VCC", true);
  node("B7", "NOTERM", false);
  EXPECT_STREQ(FindImportedNetName(symbol, "A1"), "GND");
  EXPECT_EQ(FindImportedNetName(symbol, "A2"), nullptr);  // exact match only
  EXPECT_STREQ(FindImportedNetName(symbol, "a2"), "VCC");
  // A stored payload is padded to 16 bytes, so a short name still ends; the
  // look-up never reads past the payload.
  EXPECT_NE(FindImportedNetName(symbol, "B7"), nullptr);
  ReleaseTower(&symbol);
}

TEST_F(ItemHelpers, SweepMarksAndHighlight) {
  Entity* symbol = Insert(design, Type_SymbolInstance, 1);
  // Entities of type 163 are marked and cleared together with the symbols, although they have a
  // different type code.
  Entity* group = Insert(design, 163, 2);
  Entity* plane = Insert(design, Type_Plane, 3);
  Entity* datum = Insert(design, Type_Datum, 4);
  SetSymbolsFlag(design, 1);
  EXPECT_TRUE(symbol->flags & kEntitySweepMark);
  EXPECT_TRUE(group->flags & kEntitySweepMark);
  EXPECT_FALSE(plane->flags & kEntitySweepMark);
  SetPlanesFlag(design, 1);
  SetDatumsFlag(design, 1);
  EXPECT_TRUE(plane->flags & kEntitySweepMark);
  EXPECT_TRUE(datum->flags & kEntitySweepMark);
  // Clearing one group's marks must leave the marks of the others, here the plane's, as they were.
  SetSymbolsFlag(design, 0);
  EXPECT_FALSE(symbol->flags & kEntitySweepMark);
  EXPECT_TRUE(plane->flags & kEntitySweepMark);

  Tower* s = TowerOn(symbol);
  Entity* deep = Insert(s, Type_Text, IndexedText(1));
  symbol->flags |= kEntityHighlighted;
  deep->flags |= kEntityHighlighted;
  plane->flags |= kEntityHighlighted;
  // Starts at the symbol and works down, so the symbol and the text inside it lose the highlight
  // while the plane beside it keeps its own.
  ClearHighlightRecursive(s);
  EXPECT_FALSE(symbol->flags & kEntityHighlighted);
  EXPECT_FALSE(deep->flags & kEntityHighlighted);
  EXPECT_TRUE(plane->flags & kEntityHighlighted);
  ReleaseTower(&s);
}

TEST_F(ItemHelpers, CycleTextJustificationByType) {
  Entity* text = Insert(design, Type_Text, IndexedText(1));
  Tower* t = TowerOn(text);
  std::vector<std::uint32_t> seen;
  // A text has three justifications in its cycle, so the third step must bring the word at byte 72
  // back to 0.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(CycleTextJustification(t, 1), 1u);
    seen.push_back(ReadU32(EntityPayload(text), 72));
  }
  EXPECT_NE(seen[0], 0u);
  // Only bits 16 and 32 may change; the rest of the word stays clear.
  EXPECT_EQ(seen[0] & ~48u, 0u);
  EXPECT_EQ(seen[2], 0u);
  ReleaseTower(&t);

  std::vector<std::uint8_t> dim(176, 0);
  Entity* d = Insert(design, Type_Dimensioner, dim);
  Tower* dt = TowerOn(d);
  ASSERT_EQ(CycleTextJustification(dt, 0), 1u);
  // A dimension keeps its justification elsewhere: in bits 4 and 8 of the word at byte 100.
  EXPECT_NE(ReadU32(EntityPayload(d), 100) & 12u, 0u);
  ReleaseTower(&dt);

  Entity* info = Insert(design, Type_DesignatorInfo, std::vector<std::uint8_t>(16, 0));
  Tower* it = TowerOn(info);
  // An info record is accepted with 1, yet its first word must still be 0 afterwards.
  EXPECT_EQ(CycleTextJustification(it, 0), 1u);
  EXPECT_EQ(ReadU32(EntityPayload(info), 0), 0u);
  ReleaseTower(&it);
  Entity* track = Insert(design, Type_Track, 5);
  Tower* tt = TowerOn(track);
  // A track has no justification, and 0 tells the caller that nothing was cycled.
  EXPECT_EQ(CycleTextJustification(tt, 0), 0u);
  ReleaseTower(&tt);
}

}  // namespace

namespace {

// Fills a zeroed locator and returns it as raw bytes, the form in which the store takes a payload.
std::vector<std::uint8_t> LocatorBytes(std::uint16_t kind, const pl3::Transform& rotation, std::int32_t x,
                                       std::int32_t y) {
  LocatorPayload p{};
  p.kind = kind;
  p.head.transform = rotation;
  p.x = x;
  p.y = y;
  std::vector<std::uint8_t> v(sizeof p);
  std::memcpy(v.data(), &p, sizeof p);
  return v;
}

// Reads the anchor from the stored payload at bytes 60 and 64, so a move made in place is visible
// through the same entity pointer.
std::int32_t AnchorX(const Entity* e) { return ReadI32(EntityPayload(e), 60); }
std::int32_t AnchorY(const Entity* e) { return ReadI32(EntityPayload(e), 64); }

TEST_F(ItemHelpers, LocatorDragFollowsItsParentsTurn) {
  // A Value locator under a locator turned R90, and a Designator and Pin
  // Number under a schematic symbol turned R180: the mouse's move on the
  // page, turned back into the parent's drawing, moves the anchor so that
  // the turned text follows the mouse.
  Tower* outer = InsertEntity(design, sizeof(LocatorPayload), Type_AttributeLocator,
                              LocatorBytes(kLocatorDesignator, pl3::R90, 0, 0).data());
  Entity* value = Insert(outer, Type_AttributeLocator, LocatorBytes(kLocatorValue, pl3::R0, 100, 200));
  Tower* symbol = InsertEntity(design, 12, 30, std::vector<std::uint8_t>(12).data());
  std::vector<std::uint8_t> turn(sizeof(pl3::Transform));
  pl3::Transform r180 = pl3::R180;
  r180.tx = 999999;  // the symbol's position plays no part
  std::memcpy(turn.data(), &r180, sizeof r180);
  Insert(symbol, Type_Transform, turn);
  Entity* designator = Insert(symbol, Type_AttributeLocator, LocatorBytes(kLocatorDesignator, pl3::R0, 100, 200));
  Entity* pin = Insert(symbol, Type_AttributeLocator, LocatorBytes(kLocatorPinNumber, pl3::R0, 100, 200));

  // The tower is opened together with its parent, because the move has to be turned back by the
  // parent's rotation.
  Tower* t = TowerOn(value, outer);
  EXPECT_EQ(MoveLocatorWithItem(t, {10, 0}), 1);
  // R90 takes (0, -10) onto the page as (10, 0).
  EXPECT_EQ(AnchorX(value), 100);
  EXPECT_EQ(AnchorY(value), 190);
  ReleaseTower(&t);
  t = TowerOn(designator, symbol);
  // Turning (10, 5) back by R180 gives (-10, -5), so the anchor goes from (100, 200) to (90, 195).
  EXPECT_EQ(MoveLocatorWithItem(t, {10, 5}), 1);
  EXPECT_EQ(AnchorX(designator), 90);
  EXPECT_EQ(AnchorY(designator), 195);
  ReleaseTower(&t);
  t = TowerOn(pin, symbol);
  // A pin number does not follow the drag: the call returns 0 and the anchor stays where it was.
  EXPECT_EQ(MoveLocatorWithItem(t, {10, 5}), 0);
  EXPECT_EQ(AnchorX(pin), 100);
  ReleaseTower(&t);
  // A mirrored symbol draws its points with x negated.
  std::vector<std::uint8_t> link(12);
  // A 1 in the first byte of the symbol record makes the symbol mirrored.
  link[0] = 1;
  Tower* mirrored = InsertEntity(design, 12, 30, std::vector<std::uint8_t>(12).data());
  Insert(mirrored, Type_SchematicSymbol, link);
  std::vector<std::uint8_t> identity(sizeof(pl3::Transform));
  std::memcpy(identity.data(), &pl3::kIdentityTransform, sizeof(pl3::Transform));
  Insert(mirrored, Type_Transform, identity);
  Entity* flipped = Insert(mirrored, Type_AttributeLocator, LocatorBytes(kLocatorValue, pl3::R0, 100, 200));
  t = TowerOn(flipped, mirrored);
  // The rotation is the identity, so only the mirror acts: (10, 5) becomes (-10, 5) and the anchor
  // ends at (90, 205).
  EXPECT_EQ(MoveLocatorWithItem(t, {10, 5}), 1);
  EXPECT_EQ(AnchorX(flipped), 90);
  EXPECT_EQ(AnchorY(flipped), 205);
  ReleaseTower(&t);
  ReleaseTower(&mirrored);
  ReleaseTower(&symbol);
  ReleaseTower(&outer);
}

TEST_F(ItemHelpers, PinAttributeLookUpAndGateRecords) {
  Tower* symbol = InsertEntity(design, 8, Type_SymbolDefinition, std::vector<std::uint8_t>(8).data());
  // Adds a pin with its position in an origin child and one attribute for each kind. An
  // attribute's value is 1000 plus its kind, so the value read back tells which one was found.
  auto pin = [&](std::int32_t x, std::int32_t y, std::initializer_list<std::uint32_t> kinds) {
    Tower* p = InsertEntity(symbol, 8, Type_SymbolPin, std::vector<std::uint8_t>(8).data());
    std::vector<std::uint8_t> origin(12, 0);
    WriteI32(origin.data(), 0, x);
    WriteI32(origin.data(), 4, y);
    Insert(p, Type_Origin, origin);
    for (std::uint32_t k : kinds) {
      std::vector<std::uint8_t> a(16, 0);
      WriteU32(a.data(), 0, k);
      WriteU32(a.data(), 4, 1000 + k);
      Insert(p, Type_Attribute, a);
    }
    ReleaseTower(&p);
  };
  pin(0, 0, {kLocatorPinNumber, kLocatorPinName});
  pin(50, 60, {kLocatorPinNumber});  // older: the newer pin at the same point is the one asked
  pin(50, 60, {kLocatorPinName});
  EXPECT_EQ(HasPinAt(symbol, 50, 60), 1);
  EXPECT_EQ(HasPinAt(symbol, 50, 61), 0);
  Tower* a = FindPinAttributeAt(symbol, 0, 0, kLocatorPinNumber);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(ReadU32(TowerPayload(a), 4), 1001u);
  ReleaseTower(&a);
  a = FindPinAttributeAt(symbol, 50, 60, kLocatorPinName);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(ReadU32(TowerPayload(a), 4), 1004u);
  ReleaseTower(&a);
  // The older pin at this point does have a number, but the newer pin answers for the point and
  // there is no falling back.
  EXPECT_EQ(FindPinAttributeAt(symbol, 50, 60, kLocatorPinNumber), nullptr);
  // This mixes the x of one pin with the y of another; both coordinates must belong to the same
  // pin.
  EXPECT_EQ(FindPinAttributeAt(symbol, 0, 60, kLocatorPinNumber), nullptr);

  // Two records, so the deletion has to go on after the first one.
  Insert(symbol, 11026, 1);
  Insert(symbol, 11026, 2);
  DeletePackageGateRecords(symbol);
  Tower* gates = GetChildTower(symbol, 11026);
  // No child tower and a tower with nothing in it both count as deleted.
  EXPECT_TRUE(!gates || !FindNextEntity(gates));
  ReleaseTower(&gates);
  EXPECT_EQ(HasPinAt(symbol, 0, 0), 1);  // the pins stay
  ReleaseTower(&symbol);
}

// Each axis is decided by itself. A coordinate in the outer quarter or beyond takes the nearer
// edge, and one in the middle takes the centre. On the width of 100, x = 24 gives 0, 25 gives 50
// and 76 gives 100; on the height of 40, y = 9 gives 0 and 10 gives 20.
TEST(LeaderTargetPoint, NearestEdgeOrCentrePerAxis) {
  const pl3::Box box{0, 0, 100, 40};
  struct Case { std::int32_t x, y, ex, ey; };
  for (auto c : {Case{-50, 20, 0, 20}, Case{160, -10, 100, 0}, Case{50, 100, 50, 40}, Case{25, 10, 50, 20},
                 Case{24, 9, 0, 0}, Case{76, 31, 100, 40}}) {
    pl3::Point p = LeaderTargetPoint(box, c.x, c.y);
    EXPECT_EQ(p.x, c.ex) << c.x;
    EXPECT_EQ(p.y, c.ey) << c.y;
  }
}

}  // namespace

namespace {

TEST_F(ItemHelpers, PadResistOptionsFromTheDesign) {
  // Cleared first, so that the 5 below must come from the load: it is the default for a design
  // without a record of type 10406.
  PadResistOptions = 0;
  LoadPadResistOptions(design);
  EXPECT_EQ(PadResistOptions, 5u);
  // Once the design holds such a record, its first word replaces the default.
  std::vector<std::uint8_t> word(4, 0);
  WriteU32(word.data(), 0, 2);
  Insert(design, 10406, word);
  LoadPadResistOptions(design);
  EXPECT_EQ(PadResistOptions, 2u);
}

TEST_F(ItemHelpers, AttributeKindOfLocatorsAndAttributes) {
  Entity* locator = Insert(design, Type_AttributeLocator, LocatorBytes(kLocatorNamedIOPort, pl3::R0, 0, 0));
  std::vector<std::uint8_t> attribute(16, 0);
  WriteU32(attribute.data(), 0, 0x10008);  // the whole word, not its low half
  Entity* a = Insert(design, Type_Attribute, attribute);
  // The track's payload carries 14, which must not be taken for a kind; entities of other types
  // give 0.
  Entity* track = Insert(design, Type_Track, 14);
  struct Case { Entity* e; std::uint32_t kind; };
  for (auto c : {Case{locator, 15}, Case{a, 0x10008}, Case{track, 0}}) {
    Tower* t = TowerOn(c.e);
    EXPECT_EQ(GetAttributeKind(t), c.kind) << c.e->typeCode;
    ReleaseTower(&t);
  }
  // A null tower is allowed and gives 0, the same as an entity without a kind.
  EXPECT_EQ(GetAttributeKind(nullptr), 0u);
}

}  // namespace

namespace {

TEST_F(ItemHelpers, PurgeKeepsOnlyNamedPadStackDefinitions) {
  Tower* symbol = InsertEntity(design, 8, Type_SymbolDefinition, std::vector<std::uint8_t>(8).data());
  Entity* used = Insert(symbol, Type_PadStackDefinition, 1);
  Entity* spare = Insert(symbol, Type_PadStackDefinition, 2);
  Entity* alsoUsed = Insert(symbol, Type_PadStackDefinition, 3);
  // Each pad names its definition by a node reference at byte 8. One definition is named twice and
  // another not at all, so the purge must cope with repeated references.
  for (Entity* def : {used, alsoUsed, used}) {
    Tower* pad = InsertEmptyEntity(symbol, Type_PadStackInstanceHier);
    std::vector<std::uint8_t> info(16, 0);
    WriteU32(info.data(), 8, NodeRefOf(def));
    Insert(pad, Type_PadStackInfo, info);
    ReleaseTower(&pad);
  }
  (void)spare;
  // Only the definition with tag 2 is unnamed, so exactly one is removed.
  EXPECT_EQ(PurgeUnusedPadStackDefs(symbol), 1);
  Tower* left = GetChildTower(symbol, Type_PadStackDefinition);
  std::vector<std::uint32_t> tags;
  while (Entity* e = FindNextEntity(left)) tags.push_back(walktest::TagOf(e));
  // The search meets the newest child first, hence tag 3 before tag 1.
  EXPECT_EQ(tags, (std::vector<std::uint32_t>{3, 1}));
  ReleaseTower(&left);
  // A second purge finds nothing more to remove, as the pads still name both remaining
  // definitions.
  EXPECT_EQ(PurgeUnusedPadStackDefs(symbol), 0);
  ReleaseTower(&symbol);
}

}  // namespace
