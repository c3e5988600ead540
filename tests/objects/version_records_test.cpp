/*
 * Checks the table of final layout versions and the stamping of a version as a Type_DesignVersion
 * child. The lookup is tested with listed and unlisted codes, then AddVersionRecord is tested on a
 * real entity and on two inputs that have no entity to stamp.
 */
#include "objects/version_records.h"

#include <gtest/gtest.h>

#include <set>

#include "../store/tower_test_support.h"
#include "objects/type_codes.h"
#include "store/tower.h"

using namespace towertest;

namespace {

TEST(VersionRecordsTest, EachVersionedKindHasItsFinalVersion) {
  struct Case {
    std::uint16_t code;
    std::uint32_t version;
  };
  const Case cases[] = {{25, 8},  {30, 3},  {11006, 3}, {106, 4},  {109, 6},
                        {115, 7}, {105, 14}, {103, 17},  {102, 36}};
  for (const Case& c : cases) EXPECT_EQ(FinalLayoutVersion(c.code), c.version) << c.code;
  // Equal sizes, a match for each case and no repeated code together mean that a new table entry
  // needs a new case here.
  EXPECT_EQ(std::size(kFinalLayoutVersions), std::size(cases));
  std::set<std::uint16_t> codes;
  for (const FinalLayoutVersionEntry& e : kFinalLayoutVersions) codes.insert(e.code);
  EXPECT_EQ(codes.size(), std::size(kFinalLayoutVersions)) << "a code is listed twice";
}

TEST(VersionRecordsTest, UnversionedCodesHaveNone) {
  for (std::uint16_t code : {0, 1, 104, 107, 10002, 11008, 65535}) EXPECT_EQ(FinalLayoutVersion(code), 0u) << code;
}

TEST(VersionRecordsTest, StampsOneWordUnderTheEntity) {
  EnsureStoreStarted();
  Tower* instance = NewTopLevelEntity(Type_SymbolInstance);
  AddVersionRecord(instance, kSymbolInstanceVersion);
  const Entity* version = FirstOfCode(TowerEntity(instance), Type_DesignVersion);
  ASSERT_NE(version, nullptr);
  // The payload is a single 4-byte word that holds the version, 4 for a symbol instance.
  EXPECT_EQ(version->payloadSize, 4u);
  EXPECT_EQ(WordAt(version, 0), 4u);
  EXPECT_EQ(GroupCodes(TowerEntity(instance)), std::vector<std::uint16_t>{Type_DesignVersion});
  ReleaseTower(&instance);
}

TEST(VersionRecordsTest, NoEntityNoRecord) {
  EnsureStoreStarted();
  AddVersionRecord(nullptr, 4);  // nothing to stamp, and no crash
  // This tower gets a type code but has no entity behind it, so the stamp must not land in the
  // top-level groups that the loop below searches.
  Tower* empty = NewTower(0);
  LastLevel(empty).typeCode = Type_PCB;
  AddVersionRecord(empty, 36);
  for (const TowerNode* g = RootGroup(); g; g = g->next ? NodeAt<TowerNode>(g->next) : nullptr)
    EXPECT_NE(g->typeCode, Type_DesignVersion) << "a Version record landed at the top level";
  ReleaseTower(&empty);
}

}  // namespace
