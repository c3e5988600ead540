// Import primitives: the pad-shape table, the holes, the arrays, the gaps
// and the grouping of touching primitives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "legacy/import_primitives.h"
#include "legacy/pl2_reader.h"

namespace importprimitivestest {

// The two base coordinates differ, so swapped axes fail, and they are large enough that the shapes
// placed around them keep positive coordinates.
constexpr std::int32_t X = 10000000, Y = 20000000;

// Keeps the array's order, so a comparison also checks which primitive comes first.
std::vector<std::uint16_t> Kinds(const ImportPrimitiveArray& a) {
  std::vector<std::uint16_t> k;
  for (const ImportPrimitive& p : a) k.push_back(p.kind);
  return k;
}

// An empty list of kinds means that the code expands to nothing; its box is then not looked at.
struct ShapeCase {
  std::uint32_t code;
  std::vector<std::uint16_t> kinds;
  pl3::Box firstBox;  // the first primitive's box (r = 1000, circle boxes are centre plus and minus r)
};

// Codes 8 to 11 put a rectangle 12 r long on one side of the position, one code for each
// direction. For codes 12 and 13 the half length is 3 * (25400 - r), so r = 1000 gives 73200 to
// either side. Codes 14 and 200 add no primitives.
TEST(PadShapes, EachCodeExpandsToItsPrimitives) {
  const std::int32_t r = 1000;
  const ShapeCase cases[] = {
      {0, {kImportCircle}, {X - r, Y - r, X + r, Y + r}},
      {1, {kImportCircle, kImportHole}, {X - r, Y - r, X + r, Y + r}},
      {2, {kImportRectangle}, {X - r, Y - r, X + r, Y + r}},
      {3, {kImportRectangle, kImportHole}, {X - r, Y - r, X + r, Y + r}},
      {4, {kImportRectangle}, {X - r, Y - 2 * r, X + r, Y + 2 * r}},
      {5, {kImportLine, kImportHole}, {X - r, Y - 2 * r, X + r, Y + 2 * r}},
      {6, {kImportRectangle}, {X - 2 * r, Y - r, X + 2 * r, Y + r}},
      {7, {kImportLine, kImportHole}, {X - 2 * r, Y - r, X + 2 * r, Y + r}},
      {8, {kImportRectangle, kImportCircle}, {X - r, Y - 12 * r, X + r, Y}},
      {9, {kImportRectangle, kImportCircle}, {X - 12 * r, Y - r, X, Y + r}},
      {10, {kImportRectangle, kImportCircle}, {X - r, Y, X + r, Y + 12 * r}},
      {11, {kImportRectangle, kImportCircle}, {X, Y - r, X + 12 * r, Y + r}},
      {12, {kImportRectangle}, {X + 3 * (r - 25400), Y - r, X - 3 * (r - 25400), Y + r}},
      {13, {kImportRectangle}, {X - r, Y + 3 * (r - 25400), X + r, Y - 3 * (r - 25400)}},
      {14, {}, {}},
      {200, {}, {}},
  };
  for (const ShapeCase& c : cases) {
    ImportPrimitiveArray a;
    // The shape takes the counter's present value as its pad id and moves the counter on by one.
    // That happens even for a code that yields nothing, so the ids can have gaps.
    ImportPadCounter = 7;
    ExpandPadShape(a, c.code, X, Y, r, 300, 0, 0, 1, 2, 3);
    EXPECT_EQ(Kinds(a), c.kinds) << "code " << c.code;
    EXPECT_EQ(ImportPadCounter, 8u) << "code " << c.code;
    // Without primitives there is no first box to measure, and a[0] would be out of range.
    if (a.empty()) continue;
    pl3::Box box{};
    ImportPrimitiveBox(a[0], &box);
    EXPECT_EQ(box.xmin, c.firstBox.xmin) << "code " << c.code;
    EXPECT_EQ(box.ymin, c.firstBox.ymin) << "code " << c.code;
    EXPECT_EQ(box.xmax, c.firstBox.xmax) << "code " << c.code;
    EXPECT_EQ(box.ymax, c.firstBox.ymax) << "code " << c.code;
    for (const ImportPrimitive& p : a) {
      EXPECT_EQ(p.padId, 7u);
      EXPECT_EQ(p.nameIndex, -1);
      EXPECT_EQ(p.value1, 1u);
      EXPECT_EQ(p.value3, 3u);
    }
  }
}

// The circle and its hole share one pad id, which is what ties them together later. The flags
// passed in go to the copper, while the hole drops kImportOnPadLayer.
TEST(PadShapes, AHoledShapeMarksItsCopperAndItsHoleIsNotOnAPadLayer) {
  ImportPrimitiveArray a;
  ExpandPadShape(a, 1, X, Y, 1000, 400, 7, kImportOnPadLayer, 0, 0, 0);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].flags, kImportOnPadLayer | kImportPadCopper);
  EXPECT_EQ(a[0].layer, 7u);
  EXPECT_EQ(a[0].padId, a[1].padId);
  EXPECT_EQ(a[1].flags & kImportOnPadLayer, 0);
  EXPECT_EQ(a[1].as<HolePayload>().hole.size1, 400);
  // Code 8 has no hole, so neither its rectangle nor its circle is marked as pad copper.
  ImportPrimitiveArray plain;
  ExpandPadShape(plain, 8, X, Y, 1000, 400, 0, 0, 0, 0, 0);
  for (const ImportPrimitive& p : plain) EXPECT_EQ(p.flags & kImportPadCopper, 0);
}

// The half length 3 * (r - 25400) is zero here, so the opposite corners 0 and 2 share one x. The
// record is still added, not dropped.
TEST(PadShapes, Code12WithRadius25400IsARectangleOfZeroLength) {
  ImportPrimitiveArray a;
  ExpandPadShape(a, 12, X, Y, 25400, 0, 0, 0, 0, 0, 0);
  ASSERT_EQ(a.size(), 1u);
  const auto& r = a[0].as<RectanglePayload>().rect;
  EXPECT_EQ(r.corners[0].x, X);
  EXPECT_EQ(r.corners[2].x, X);
  EXPECT_EQ(r.corners[0].y, Y - 25400);
  EXPECT_EQ(r.corners[2].y, Y + 25400);
}

// A plain hole repeats its one size in size1 and size2, while a plated one keeps the hole in size1
// and the larger outer size in size2. Their flags differ by the bit of value 8: 4 against 12.
TEST(ImportHoles, PlainAndPlatedHolesCarryTheirFlagsAndLayerTables) {
  const ImportPrimitive hole = MakeImportHole(X, Y, 500, 0, 0, 0, 0);
  const ImportPrimitive plated = MakeImportPlatedHole(X, Y, 500, 900, 0, 0, 0, 0);
  const auto& h = hole.as<HolePayload>();
  const auto& v = plated.as<HolePayload>();
  EXPECT_EQ(h.hole.head.layer, 1);
  EXPECT_EQ(h.hole.style, 0x20);
  EXPECT_EQ(h.hole.flags, 4);
  EXPECT_EQ(v.hole.flags, 12);
  EXPECT_EQ(h.hole.size1, 500);
  EXPECT_EQ(h.hole.size2, 500);
  EXPECT_EQ(v.hole.size1, 500);
  EXPECT_EQ(v.hole.size2, 900);
  EXPECT_EQ(h.word68, 1u);
  EXPECT_EQ(hole.layer, 0u);
  EXPECT_EQ(h.hole.head.sizeFlags, kSizeCustom);
  // Each layer has a 16-bit entry in a table that starts at byte 92 of the payload. The payload is
  // addressed as bytes, so memcpy reads the entry without relying on its alignment.
  auto flag = [](const ImportPrimitive& p, int layer) {
    std::uint16_t f = 0;
    std::memcpy(&f, p.payload + 92 + 2 * layer, 2);
    return f;
  };
  struct LayerCase {
    int layer;
    std::uint16_t hole, plated;
  };
  // The samples sit on both sides of each change: 32 and 33, 37 and 38, 39 and 40. The two tables
  // differ at 38, 39, 129 and 130, where only the plain hole has its entry set.
  const LayerCase layers[] = {{0, 0, 0},   {1, 1, 1},   {32, 1, 1},  {33, 0, 0},  {35, 0, 0},   {37, 0, 0},
                              {38, 1, 0},  {39, 1, 0},  {40, 1, 1},  {129, 1, 0}, {130, 1, 0},  {255, 1, 1}};
  for (const LayerCase& c : layers) {
    EXPECT_EQ(flag(hole, c.layer), c.hole) << "layer " << c.layer;
    EXPECT_EQ(flag(plated, c.layer), c.plated) << "layer " << c.layer;
  }
}

TEST(ImportArrays, RemovingGoesOnAtTheSameIndexOrPastTheLast) {
  ImportPrimitiveArray a;
  for (std::uint32_t i = 0; i < 3; ++i) AppendImportPrimitive(a, MakeImportCircle(X, Y, 10, 0, i, 0, 0, 0));
  // The later records move down, so index 0 already holds the next one to look at.
  EXPECT_EQ(RemoveImportPrimitive(a, 0), 0u);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].value1, 1u);
  // Removing the last record returns 2 although the size is now 1. A loop that goes on from the
  // returned index must therefore test for less than the size; a test for inequality would run
  // past the end.
  EXPECT_EQ(RemoveImportPrimitive(a, 1), 2u);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].value1, 1u);
}

TEST(ImportArrays, OrderingsSortByPadThenTheirKeys) {
  ImportPrimitiveArray a;
  // The ids are set on the finished circle because the maker takes no pad or group.
  auto add = [&](std::uint32_t pad, std::uint32_t group, std::uint8_t flags, std::uint32_t v1, std::uint32_t v3) {
    ImportPrimitive p = MakeImportCircle(X, Y, 10, 0, v1, 0, flags, v3);
    p.padId = pad;
    p.groupId = group;
    a.push_back(p);
  };
  add(2, 1, 0, 5, 9);
  add(1, 3, 0, 4, 1);
  add(1, 2, kImportPadCopper, 7, 0);
  add(1, 1, 0, 1, 5);
  std::stable_sort(a.begin(), a.end(), ImportByPadThenGroup);
  // The last entry compares the pad id, not the group: pad 2's record has group 1 and still comes
  // last, so the pad outranks the group.
  EXPECT_EQ(std::vector<std::uint32_t>({a[0].groupId, a[1].groupId, a[2].groupId, a[3].padId}),
            std::vector<std::uint32_t>({1, 2, 3, 2}));
  // The copper record leads its pad in spite of having the pad's largest value1, 7. The rest
  // follow by value1, and pad 2 stays behind with its 5.
  std::stable_sort(a.begin(), a.end(), ImportByPadCopperThenValues);
  EXPECT_EQ(std::vector<std::uint32_t>({a[0].value1, a[1].value1, a[2].value1, a[3].value1}),
            std::vector<std::uint32_t>({7, 1, 4, 5}));
  std::stable_sort(a.begin(), a.end(), ImportByPadThenValue3);
  EXPECT_EQ(std::vector<std::uint32_t>({a[0].value3, a[1].value3, a[2].value3, a[3].value3}),
            std::vector<std::uint32_t>({0, 1, 5, 9}));
}

// ---- Gaps -----------------------------------------------------------------------------

struct GapCase {
  const char* name;
  ImportPrimitive a, b;
  // The distance from edge to edge, 0 when the two touch or overlap, and -1 for a kind that cannot
  // be measured.
  std::int64_t gap;
};

TEST(ImportGaps, MeasureEachPairOfKinds) {
  const GapCase cases[] = {
      {"circles apart", MakeImportCircle(X, Y, 100, 0, 0, 0, 0, 0), MakeImportCircle(X + 1000, Y, 200, 0, 0, 0, 0, 0),
       700},
      {"circles overlapping", MakeImportCircle(X, Y, 600, 0, 0, 0, 0, 0),
       MakeImportCircle(X + 1000, Y, 600, 0, 0, 0, 0, 0), 0},
      {"hole and circle by the hole's first size", MakeImportHole(X, Y, 100, 0, 0, 0, 0),
       MakeImportCircle(X + 1000, Y, 100, 0, 0, 0, 0, 0), 800},
      {"lines side by side", MakeImportLine(X, Y, X + 5000, Y, 100, 0, 0, 0, 0, 0),
       MakeImportLine(X, Y + 1000, X + 5000, Y + 1000, 200, 0, 0, 0, 0, 0), 700},
      {"line and circle", MakeImportLine(X, Y, X + 5000, Y, 100, 0, 0, 0, 0, 0),
       MakeImportCircle(X + 2000, Y + 1000, 300, 0, 0, 0, 0, 0), 600},
      {"circle and line (either order)", MakeImportCircle(X + 2000, Y + 1000, 300, 0, 0, 0, 0, 0),
       MakeImportLine(X, Y, X + 5000, Y, 100, 0, 0, 0, 0, 0), 600},
      {"line and rectangle", MakeImportLine(X, Y, X + 5000, Y, 100, 0, 0, 0, 0, 0),
       MakeImportRectangle(X, Y + 1000, X + 5000, Y + 3000, 0, 0, 0, 0, 0), 900},
      {"circle inside a rectangle", MakeImportCircle(X + 100, Y + 100, 10, 0, 0, 0, 0, 0),
       MakeImportRectangle(X, Y, X + 5000, Y + 3000, 0, 0, 0, 0, 0), 0},
      {"circle beside a rectangle", MakeImportCircle(X - 1000, Y + 1000, 400, 0, 0, 0, 0, 0),
       MakeImportRectangle(X, Y, X + 5000, Y + 3000, 0, 0, 0, 0, 0), 600},
      {"rectangles apart", MakeImportRectangle(X, Y, X + 100, Y + 100, 0, 0, 0, 0, 0),
       MakeImportRectangle(X + 400, Y, X + 500, Y + 100, 0, 0, 0, 0, 0), 300},
      {"rectangles sharing an edge", MakeImportRectangle(X, Y, X + 100, Y + 100, 0, 0, 0, 0, 0),
       MakeImportRectangle(X + 100, Y, X + 500, Y + 100, 0, 0, 0, 0, 0), 0},
  };
  for (const GapCase& c : cases) EXPECT_EQ(ImportPrimitiveGap(c.a, c.b), c.gap) << c.name;
  // Only the kind changes and the payload remains a circle's, so the -1 comes from the kind alone.
  // It is checked in both positions because the measuring depends on the pair.
  ImportPrimitive text = MakeImportCircle(X, Y, 100, 0, 0, 0, 0, 0);
  text.kind = kImportText;
  EXPECT_EQ(ImportPrimitiveGap(text, cases[0].a), -1);
  EXPECT_EQ(ImportPrimitiveGap(cases[0].a, text), -1);
}

// ---- Grouping -------------------------------------------------------------------------

TEST(ImportGrouping, CirclesOnDifferentPadLayersNeverJoin) {
  // All of these circles overlap, with centres 100 apart and radii of 1000, so only the layer rule
  // could keep them in separate groups.
  ImportPrimitiveArray a;
  a.push_back(MakeImportCircle(X, Y, 1000, 0, 0, 0, kImportOnPadLayer, 0));
  a.push_back(MakeImportCircle(X + 100, Y, 1000, 7, 0, 0, kImportOnPadLayer, 0));
  a.push_back(MakeImportCircle(X + 200, Y, 1000, 0, 0, 0, kImportOnPadLayer, 0));
  a.push_back(MakeImportCircle(X + 300, Y, 1000, 3, 0, 0, 0, 0));  // on no one pad layer: joins either
  GroupTouchingPrimitives(a, 0);
  std::vector<std::uint32_t> groups;
  for (const ImportPrimitive& p : a) groups.push_back(p.groupId);
  // Every record joins the one without a pad layer, so all four are one group.
  EXPECT_EQ(std::count(groups.begin(), groups.end(), groups[0]), 4);

  // The same first two circles without the record that linked them: layers 0 and 7 now stay in two
  // groups although the circles overlap.
  ImportPrimitiveArray b;
  b.push_back(MakeImportCircle(X, Y, 1000, 0, 0, 0, kImportOnPadLayer, 0));
  b.push_back(MakeImportCircle(X + 100, Y, 1000, 7, 0, 0, kImportOnPadLayer, 0));
  GroupTouchingPrimitives(b, 0);
  EXPECT_NE(b[0].groupId, b[1].groupId);
}

TEST(ImportGrouping, GroupsAreChainsOfTouchingRecords) {
  ImportPrimitiveArray a;
  // Two chains of three, interleaved in the array, and a lone record.
  for (int i = 0; i < 3; ++i) {
    // Neighbours are 1500 apart with radii of 800, so they overlap by 100. The first and third are
    // 3000 apart and belong together only through the middle one.
    a.push_back(MakeImportCircle(X + 1500 * i, Y, 800, 0, 0, 0, 0, 0));
    a.push_back(MakeImportCircle(X + 1500 * i, Y + 100000, 800, 0, 0, 0, 0, 0));
  }
  a.push_back(MakeImportCircle(X, Y + 500000, 10, 0, 0, 0, 0, 0));
  GroupTouchingPrimitives(a, 0);
  std::vector<std::uint32_t> lower, upper, lone;
  for (const ImportPrimitive& p : a) {
    // Grouping also sorts the array, so the records are told apart by their y and not by their
    // index.
    const std::int32_t y = p.as<CirclePayload>().centreY;
    (y == Y ? lower : y == Y + 100000 ? upper : lone).push_back(p.groupId);
  }
  // Groups count from 1 in the order in which their first records stood in the array: lower,
  // upper, then the lone one.
  EXPECT_EQ(lower, std::vector<std::uint32_t>(3, 1));
  EXPECT_EQ(upper, std::vector<std::uint32_t>(3, 2));
  EXPECT_EQ(lone, std::vector<std::uint32_t>(1, 3));
}

// When one pad's records fall into several groups, the group with the hole keeps the pad id. The
// island gets a new id and loses its name.
TEST(ImportGrouping, TheThroughHoleChoiceSplitsAnIslandIntoAPadOfItsOwn) {
  ImportPrimitiveArray a;
  ImportPadCounter = 1;
  ExpandPadShape(a, 1, X, Y, 1000, 400, 0, 0, 0, 0, 0);  // pad 1: circle and hole
  ImportPrimitive island = MakeImportCircle(X + 50000, Y, 1000, 0, 0, 0, 0, 0);
  // The island has to claim the id that the expansion above has just taken, or there would be
  // nothing to split.
  island.padId = 1;
  island.nameIndex = 4;
  a.push_back(island);
  // The hole and circle get the name as well, so the -1 found on the island later shows that the
  // split took it away.
  for (ImportPrimitive& p : a) p.nameIndex = 4;
  GroupTouchingPrimitives(a, kChoiceThroughHoleSplit);
  ASSERT_EQ(a.size(), 3u);
  std::uint32_t islandPad = 0, holePad = 0;
  std::int32_t islandName = 0;
  for (const ImportPrimitive& p : a) {
    if (p.kind == kImportHole) holePad = p.padId;
    if (p.kind == kImportCircle && p.as<CirclePayload>().centreX == X + 50000) {
      islandPad = p.padId;
      islandName = p.nameIndex;
    }
  }
  EXPECT_EQ(holePad, 1u);
  EXPECT_NE(islandPad, 1u);
  EXPECT_EQ(islandName, -1);
  EXPECT_GT(ImportPadCounter, islandPad - 1) << "the counter passes the ids given out";
  // Without the choice the island keeps its pad.
  ImportPrimitiveArray b;
  // The counter goes back to 1 so that this pad gets id 1 again, the id already stored in the
  // island.
  ImportPadCounter = 1;
  ExpandPadShape(b, 1, X, Y, 1000, 400, 0, 0, 0, 0, 0);
  b.push_back(island);
  GroupTouchingPrimitives(b, 0);
  for (const ImportPrimitive& p : b) EXPECT_EQ(p.padId, 1u);
  // The final order puts the pad's copper first.
  EXPECT_NE(b[0].flags & kImportPadCopper, 0);
}

// The reverse of the through-hole choice: the land without a hole keeps pad 1, and the circle and
// its hole move to another id together.
TEST(ImportGrouping, TheSurfaceMountChoiceKeepsTheFirstGroupWithoutAHole) {
  ImportPrimitiveArray a;
  ImportPadCounter = 1;
  ExpandPadShape(a, 1, X, Y, 1000, 400, 0, 0, 0, 0, 0);  // a holed group
  ImportPrimitive land = MakeImportCircle(X + 50000, Y, 1000, 0, 0, 0, 0, 0);
  land.padId = 1;
  a.push_back(land);
  GroupTouchingPrimitives(a, kChoiceSurfaceMountSplit);
  for (const ImportPrimitive& p : a) {
    const bool isLand = p.kind == kImportCircle && p.as<CirclePayload>().centreX == X + 50000;
    if (isLand) EXPECT_EQ(p.padId, 1u);
    else EXPECT_NE(p.padId, 1u);
  }
}

// value3 carries each record's starting index, so the order after sorting can be read back from
// the records themselves.
TEST(ImportGrouping, TheArrayEndsSortedByPadCopperFirstThenValues) {
  ImportPrimitiveArray a;
  struct Record {
    std::uint32_t pad, value1, value2;
    std::uint8_t flags;
  };
  // Pad 1 holds records 1, 3 and 5. Record 3 leads as copper, then 5 comes before 1 because both
  // have value1 9 and value2 decides, 0 before 1. Pad 2 gives 6, 2 and pad 3 gives 4, 7, 0.
  const Record records[] = {{3, 5, 0, 0}, {1, 9, 1, 0}, {2, 1, 1, 0}, {1, 2, 0, kImportPadCopper},
                            {3, 5, 7, kImportPadCopper}, {1, 9, 0, 0}, {2, 0, 4, 0}, {3, 1, 0, 0}};
  for (std::uint32_t i = 0; i < std::size(records); ++i) {
    // Far apart: every record is its own group.
    ImportPrimitive p = MakeImportCircle(X + 100000 * static_cast<std::int32_t>(i), Y, 10, 0, records[i].value1,
                                         records[i].value2, records[i].flags, i);
    p.padId = records[i].pad;
    a.push_back(p);
  }
  GroupTouchingPrimitives(a, 0);
  std::vector<std::uint32_t> order;
  for (const ImportPrimitive& p : a) order.push_back(p.value3);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{3, 5, 1, 6, 2, 4, 7, 0}));
  for (const ImportPrimitive& p : a)
    EXPECT_EQ(p.as<CirclePayload>().centreX, X + 100000 * static_cast<std::int32_t>(p.value3)) << "records move whole";
}

// Each line touches only its two neighbours, so the flood has to walk one chain of 100,000
// records. With one nested call per record it would go that deep.
TEST(ImportGrouping, AFloodOverAHundredThousandTouchingRecordsKeepsItsStack) {
  ImportPrimitiveArray a;
  a.reserve(100000);
  for (std::int32_t i = 0; i < 100000; ++i) a.push_back(MakeImportLine(1000 * i, 0, 1000 * i + 1000, 0, 10, 0, 0, 0, 0, 0));
  a[0].groupId = 9;
  FloodGroupId(a, 0);
  EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](const ImportPrimitive& p) { return p.groupId == 9 && p.visited; }));
  // The first flood left every record visited, and a flood does not enter visited records, so the
  // marks must be cleared before the next one.
  for (ImportPrimitive& p : a) p.visited = 0;
  // Starting in the middle makes the flood run both ways. The pad id comes from the starting
  // record, the name from the argument.
  a[50000].padId = 77;
  FloodPadIdAndName(a, 50000, 5);
  EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](const ImportPrimitive& p) { return p.padId == 77 && p.nameIndex == 5; }));
}

// Record 2 is the only link between the two ends of the chain. Marked as visited it acts as a
// wall: record 1 takes pad 3, while 3 and 4 keep 0.
TEST(ImportGrouping, FloodsStopAtRecordsAlreadyVisited) {
  ImportPrimitiveArray a;
  for (std::int32_t i = 0; i < 5; ++i) a.push_back(MakeImportLine(1000 * i, 0, 1000 * i + 1000, 0, 10, 0, 0, 0, 0, 0));
  for (ImportPrimitive& p : a) p.padId = 0;
  a[2].visited = 1;
  a[0].padId = 3;
  FloodPadId(a, 0);
  EXPECT_EQ(a[1].padId, 3u);
  EXPECT_EQ(a[3].padId, 0u);
  EXPECT_EQ(a[4].padId, 0u);
}

// ---- Unreferenced pads ----------------------------------------------------------------

struct Moved {
  std::uint16_t kind;
  std::uint32_t layer;
  std::uint8_t flags;
  // Lets EXPECT_EQ compare whole vectors of these records, field by field.
  bool operator==(const Moved&) const = default;
};

// Keeps only the fields the tests compare, in the order in which the pads were moved.
std::vector<Moved> MovedOf(const Pl2ImportContext& c) {
  std::vector<Moved> out;
  for (const Pl2DiscretePad& d : c.discretePads) out.push_back({d.primitive.kind, d.primitive.layer, d.primitive.flags});
  return out;
}

// An unnamed pad leaves the array for the context's discrete pads. Its square is repeated for
// layer codes 0 to 7, with a resist copy on 0 and 7 only, and its hole becomes one plated hole.
TEST(UnreferencedPads, AThroughPadBecomesAPlatedHoleAndCopperOnEveryLayerCode) {
  Pl2ImportContext context;
  ImportPrimitiveArray a;
  ExpandPadShape(a, 3, X, Y, 1000, 400, 0, 0, 0, 0, 0);  // unnamed through square
  ExpandPadShape(a, 3, X + 90000, Y, 1000, 400, 0, 0, 0, 0, 0);
  // Both records of the second pad, the hole at the back and the square before it, need the name
  // for the pad to count as named.
  a.back().nameIndex = 2;
  a[a.size() - 2].nameIndex = 2;  // a named pad stays
  MoveUnreferencedPads(&context, 77, a, 0);
  EXPECT_TRUE(context.discretePads.empty()) << "without the choice nothing moves";
  MoveUnreferencedPads(&context, 77, a, kChoiceUnreferencedAsVias);
  std::vector<Moved> expected;
  const std::uint8_t copper = kImportPadCopper | kImportOnPadLayer;
  for (std::uint32_t code = 0; code < 8; ++code) expected.push_back({kImportRectangle, code, copper});
  expected.push_back({kImportRectangle, 0, copper | kImportResistCopy});
  expected.push_back({kImportRectangle, 7, copper | kImportResistCopy});
  // The 10 combines the 2 that a hole gets for layer 0 and the 8 it gets for layer 7 in the
  // surface-mount cases of the next test.
  expected.push_back({kImportHole, 0, 10});
  std::vector<Moved> moved = MovedOf(context);
  // Both lists are sorted alike, so this test fixes what is moved but not in which order.
  auto less = [](const Moved& p, const Moved& q) {
    return std::tie(p.kind, p.layer, p.flags) < std::tie(q.kind, q.layer, q.flags);
  };
  std::sort(moved.begin(), moved.end(), less);
  std::sort(expected.begin(), expected.end(), less);
  EXPECT_EQ(moved, expected);
  for (const Pl2DiscretePad& d : context.discretePads) EXPECT_EQ(d.owner, 77u);
  for (const Pl2DiscretePad& d : context.discretePads)
    if (d.primitive.kind == kImportHole) {
      // 12 is the value of a plated hole; the pad's own hole started out plain, with 4.
      EXPECT_EQ(d.primitive.as<HolePayload>().hole.flags, 12);
    }
  ASSERT_EQ(a.size(), 2u);
  for (const ImportPrimitive& p : a) EXPECT_EQ(p.nameIndex, 2);
}

TEST(UnreferencedPads, SurfaceMountPadsCodeOneAndLooseLines) {
  struct Case {
    const char* name;
    std::uint32_t code, layer;
    std::uint8_t flags;
    std::vector<Moved> moved;
    // How many records are left in the import array afterwards.
    std::size_t kept;
  };
  const std::uint8_t smt = kImportOnPadLayer | kImportPadCopper;
  // Here the order of the moved records counts as well. The outer layers 0 and 7 each get copper,
  // a resist copy, a placed copy and the hole; inner layer 3 gets only copper and hole.
  const Case cases[] = {
      {"surface mount on the bottom", 3, 7, kImportOnPadLayer,
       {{kImportRectangle, 7, smt}, {kImportRectangle, 7, smt | kImportResistCopy},
        {kImportRectangle, 7, smt | kImportPlaced}, {kImportHole, 7, 8}}, 0},
      {"surface mount on the top", 5, 0, kImportOnPadLayer,
       {{kImportLine, 0, smt}, {kImportLine, 0, smt | kImportResistCopy}, {kImportLine, 0, smt | kImportPlaced},
        {kImportHole, 0, 2}}, 0},
      {"surface mount inside", 3, 3, kImportOnPadLayer, {{kImportRectangle, 3, smt}, {kImportHole, 3, 0}}, 0},
      {"code 1: the plated hole carries the ring, the circle stays", 1, 0, 0, {{kImportHole, 0, 10}}, 1},
      {"a pad without a hole stays", 2, 0, 0, {}, 1},
  };
  for (const Case& c : cases) {
    Pl2ImportContext context;
    ImportPrimitiveArray a;
    ExpandPadShape(a, c.code, X, Y, 1000, 400, c.layer, c.flags, 0, 0, 0);
    MoveUnreferencedPads(&context, 5, a, kChoiceUnreferencedAsVias);
    EXPECT_EQ(MovedOf(context), c.moved) << c.name;
    EXPECT_EQ(a.size(), c.kept) << c.name;
    // EXPECT_EQ does not end the test on a mismatch, so back() needs its own guard against an
    // empty list.
    if (c.code == 1 && !context.discretePads.empty()) {
      // The plated hole takes the pad's radius of 1000 as its outer size, which is why no separate
      // copper is moved for code 1.
      EXPECT_EQ(context.discretePads.back().primitive.as<HolePayload>().hole.size2, 1000) << c.name;
    }
  }
  // Loose records without a hole: the line is moved with its layer and flags unchanged, while the
  // circle stays in the array.
  Pl2ImportContext context;
  ImportPrimitiveArray a;
  a.push_back(MakeImportLine(X, Y, X + 5000, Y, 100, 2, 0, 0, 0, 0));
  a.push_back(MakeImportCircle(X + 90000, Y, 100, 2, 0, 0, 0, 0));
  MoveUnreferencedPads(&context, 5, a, kChoiceUnreferencedAsVias);
  EXPECT_EQ(MovedOf(context), (std::vector<Moved>{{kImportLine, 2, 0}}));
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].kind, kImportCircle);
}

}  // namespace importprimitivestest
