// Copies of a group with its children (a rule set with its rules, sides and
// groups), of children alone, and polygon payloads expanded into working
// records with their triangles in the fixed place.
#include "objects/entity_group_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "objects/graphic_records.h"
#include "store/tower.h"
#include "walk_fixture.h"

using namespace walktest;

namespace {

// Type codes of the small rule tree the tests build: a set holds rules and net groups, and a rule
// holds its two sides and a clearance.
constexpr std::uint16_t kRuleSet = 7000, kRule = 7001, kNetGroup = 7002, kSources = 7004, kTargets = 7005,
                        kRuleNet = 7022, kClearance = 7023;

// The extra byte takes in the terminating zero, so the stored text can be read back as a C string.
std::vector<std::uint8_t> Text(const std::string& s) { return std::vector<std::uint8_t>(s.c_str(), s.c_str() + s.size() + 1); }

// Builds a polygon as the store keeps it, with the triangle bytes directly behind the points.
// Point k is (100k, 7k) and the triangle bytes count up from 1, so a point or byte that ends up in
// the wrong place shows at once.
std::vector<std::uint8_t> StoredPolygon(std::uint32_t count) {
  // Fewer than 2 points store less than the head and the points take.
  std::vector<std::uint8_t> p(std::max(PolygonStoredSize(count), 68 + 8 * count), 0);
  p[0] = 3;
  p[8] = 0x5A;  // the plane's second net word
  p[48] = static_cast<std::uint8_t>(count);
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::int32_t xy[2] = {static_cast<std::int32_t>(100 * k), static_cast<std::int32_t>(7 * k)};
    std::memcpy(p.data() + 68 + 8 * k, xy, 8);
  }
  // The test on count must come first: the arithmetic is unsigned, and 3 * 1 - 6 would wrap to a
  // huge number. Three points give 3 triangle bytes and four give 6.
  for (std::uint32_t k = 0; count > 2 && k < 3 * count - 6; ++k) p[68 + 8 * count + k] = static_cast<std::uint8_t>(k + 1);
  return p;
}

class GroupCopy : public WalkTest {};

TEST_F(GroupCopy, RuleSetIsCopiedWholeWithEmptySides) {
  Tower* set = InsertEmptyEntity(design, kRuleSet);
  Tower* rule = InsertEntity(set, 16, kRule, std::vector<std::uint8_t>(16, 2).data());
  Insert(rule, kClearance, std::vector<std::uint8_t>{0x10, 0x20, 0, 0});
  Tower* sources = InsertEmptyEntity(rule, kSources);
  Insert(sources, kRuleNet, Text("GND"));
  Tower* targets = InsertEmptyEntity(rule, kTargets);  // no children, no payload
  // The literal has one written zero and one implied, which makes the 5 bytes passed as its size.
  Tower* group = InsertEntity(set, 5, kNetGroup, "Pwr\0");
  Insert(group, Type_NetName, Text("VCC"));
  // The copy goes under a separate top-level entity, so whatever is found there was put there by
  // the copy.
  Tower* scratch = towertest::NewTopLevelEntity(211);

  Tower* copy = CopyEntityGroupTransformed(scratch, set);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(LastLevel(copy).typeCode, kRuleSet);
  const Entity* copied = TowerEntity(copy);
  // The copy must be an entity of its own and not a second handle on the source.
  EXPECT_NE(copied, TowerEntity(set));
  EXPECT_EQ(towertest::GroupCodes(copied), (std::vector<std::uint16_t>{kRule, kNetGroup}));
  const Entity* copiedRule = towertest::FirstOfCode(copied, kRule);
  // The sides come before the clearance although it was inserted first; the codes are listed in
  // rising order.
  EXPECT_EQ(towertest::GroupCodes(copiedRule), (std::vector<std::uint16_t>{kSources, kTargets, kClearance}))
      << "both sides survive, the empty one too";
  const Entity* copiedSources = towertest::FirstOfCode(copiedRule, kSources);
  EXPECT_STREQ(reinterpret_cast<const char*>(EntityPayload(towertest::FirstOfCode(copiedSources, kRuleNet))), "GND");
  const Entity* copiedGroup = towertest::FirstOfCode(copied, kNetGroup);
  EXPECT_STREQ(reinterpret_cast<const char*>(EntityPayload(copiedGroup)), "Pwr");
  EXPECT_STREQ(reinterpret_cast<const char*>(EntityPayload(towertest::FirstOfCode(copiedGroup, Type_NetName))), "VCC");

  // The children alone, straight under another parent.
  Tower* other = InsertEmptyEntity(scratch, kRuleSet);
  // Zero is the result for success. No new set is made on this path: the rule and the net group
  // land directly under the given parent.
  EXPECT_EQ(CopyChildrenTransformed(set, other), 0);
  EXPECT_EQ(towertest::GroupCodes(TowerEntity(other)), (std::vector<std::uint16_t>{kRule, kNetGroup}));
  // The first copy and the set made for this step are both children of scratch, yet 7000 appears
  // once, since the list names each code and not each entity.
  EXPECT_EQ(towertest::GroupCodes(TowerEntity(scratch)), (std::vector<std::uint16_t>{kRuleSet}));

  for (Tower** t : {&other, &copy, &group, &targets, &sources, &rule, &set}) ReleaseTower(t);
  // The scratch entity is not part of the design, so the test deletes it before giving up its
  // handle.
  DeleteEntity(scratch);
  ReleaseTower(&scratch);
}

TEST_F(GroupCopy, ChildlessGroupStillMakesTheEmptyGroup) {
  Tower* set = InsertEmptyEntity(design, kRuleSet);
  Tower* scratch = towertest::NewTopLevelEntity(211);
  Tower* copy = CopyEntityGroupTransformed(scratch, set);
  // An empty set must still produce a set. Null is kept for a missing source, as the call with
  // nullptr below shows.
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(TowerEntity(copy)->typeCode, kRuleSet);
  EXPECT_TRUE(towertest::GroupCodes(TowerEntity(copy)).empty());
  EXPECT_EQ(towertest::GroupCodes(TowerEntity(scratch)), (std::vector<std::uint16_t>{kRuleSet}));
  EXPECT_EQ(CopyEntityGroupTransformed(scratch, nullptr), nullptr);
  for (Tower** t : {&copy, &set}) ReleaseTower(t);
  DeleteEntity(scratch);
  ReleaseTower(&scratch);
}

TEST_F(GroupCopy, ChildrenAreCopiedUnderThePlacementTransform) {
  // No transform is passed to the copy; it takes the one in the window, so the track's x values 10
  // and 30 become 1010 and 1030.
  window->PlacementTransform.tx = 1000;
  Tower* group = InsertEmptyEntity(design, Type_SymbolInstance);
  std::vector<std::uint8_t> track(68, 0);
  track[0] = 1;
  const std::int32_t ends[4] = {10, 20, 30, 40};
  // The four end coordinates of a track payload start at byte 52.
  std::memcpy(track.data() + 52, ends, sizeof ends);
  Insert(group, Type_Track, track);
  Tower* copy = CopyEntityGroupTransformed(design, group);
  ASSERT_NE(copy, nullptr);
  const auto* line = reinterpret_cast<const LinePayload*>(EntityPayload(towertest::FirstOfCode(TowerEntity(copy), Type_Track)));
  EXPECT_EQ(line->x1, 1010);
  EXPECT_EQ(line->x2, 1030);
  for (Tower** t : {&copy, &group}) ReleaseTower(t);
}

TEST_F(GroupCopy, PolygonTrianglesMoveToTheirFixedPlace) {
  // Expected triangle bytes are 3 * points - 6: 255 points, the most the one-byte count can hold,
  // give 759. Below three points there is no triangle, so nothing may be moved.
  struct Case {
    std::uint32_t points;
    std::uint32_t movedBytes;
  } cases[] = {{3, 3}, {4, 6}, {255, 759}, {2, 0}, {1, 0}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    const std::vector<std::uint8_t> stored = StoredPolygon(c.points);
    auto record = ExpandPolygonRecord(stored.data(), &pl3::kIdentityTransform, 6, Type_Polygon);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->header.recordType, Type_Polygon);
    EXPECT_EQ(record->payload[48], c.points);
    EXPECT_EQ(record->head().layer, 6);
    for (std::uint32_t k = 0; k < c.points; ++k)
      EXPECT_EQ(std::memcmp(record->payload + 68 + 8 * k, stored.data() + 68 + 8 * k, 8), 0) << "point " << k;
    // Runs over the whole reserved room, so it also checks that the bytes behind the last moved
    // one are zero.
    for (std::uint32_t k = 0; k < kExpandedTriangleRoom; ++k) {
      const std::uint8_t expected = k < c.movedBytes ? static_cast<std::uint8_t>(k + 1) : 0;
      ASSERT_EQ(record->payload[kExpandedTriangleOffset + k], expected) << "triangle byte " << k;
    }
    // Up to two points there were no triangle bytes, so no old place needs checking.
    if (c.points > 2 && c.points < 255) {
      EXPECT_EQ(record->payload[68 + 8 * c.points], 0) << "the old place is cleared";
    }
  }
}

TEST_F(GroupCopy, ExpandedKindsTakeTheirStateAndType) {
  // A type handed in, with the record type and state its expanded record must carry.
  struct Case {
    std::uint16_t type;
    std::uint16_t recordType;
    std::uint8_t state;
  } cases[] = {{Type_Polygon, 4, 0}, {Type_Plane, 4, kStatePlane}, {Type_PlaneCutout, 4, kStatePlaneCutout},
               {41, 41, kStateKeepout}, {45, 45, kStateKeepout}, {49, 49, kStateKeepout}, {1, 4, 0}, {46, 4, 0}};
  const std::vector<std::uint8_t> stored = StoredPolygon(5);
  pl3::Transform shift = pl3::kIdentityTransform;
  shift.tx = 77;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto record = ExpandPolygonRecord(stored.data(), &shift, 2, c.type);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->header.recordType, c.recordType);
    EXPECT_EQ(record->header.state, c.state);
    // The transform is expected in the record's header, where later steps can find it.
    EXPECT_EQ(record->header.transform.tx, 77);
    EXPECT_EQ(record->payload[8], c.type == Type_Plane ? 0x5A : 0) << "only a plane keeps its second net word";
  }
  // A payload shorter than its count claims is read no further than it goes.
  const std::vector<std::uint8_t> cut(stored.begin(), stored.begin() + 80);
  auto record = ExpandPolygonRecord(cut.data(), static_cast<std::uint32_t>(cut.size()), &shift, 2, Type_Polygon);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->payload[68 + 8 * 2], 0);
  EXPECT_EQ(ExpandPolygonRecord(nullptr, &shift, 2, Type_Polygon), nullptr);
}

}  // namespace
