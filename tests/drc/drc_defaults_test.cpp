// What a new board takes from the design rule checks: the option records
// with their defaults and the three default rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drc/drc_options.h"
#include "drc/drc_rules.h"
#include "edit/window_data.h"
#include "objects/new_documents.h"
#include "objects/window_state.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "store/node_pool.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"

namespace {

class DrcDefaults : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTowerStore();
    design = towertest::NewTopLevelEntity(Type_PCB);
  }
  void TearDown() override {
    DeleteEntity(design);
    ReleaseTower(&design);
  }
  void Store(std::uint16_t code, std::uint32_t value) {
    Tower* t = InsertEntity(design, sizeof value, code, &value);
    ReleaseTower(&t);
  }
  int Count(const Tower* parent, std::uint16_t code) {
    int n = 0;
    Tower* t = GetChildTower(parent, code);
    while (t && FindNextEntity(t)) ++n;
    ReleaseTower(&t);
    return n;
  }
  Tower* design = nullptr;
};

// Without records the table's defaults answer; a record decides once there
// is one: 2 and 4 are on, anything else off; a code outside the table is
// off until a record says otherwise.
TEST_F(DrcDefaults, OptionsReadTheirRecordOrTheDefault) {
  for (std::uint16_t on : {1007, 1008, 1017, 1018, 1019}) EXPECT_EQ(IsDRCOptionOn(design, on), 1) << on;
  EXPECT_EQ(IsDRCOptionOn(design, 1016), 0);
  EXPECT_EQ(IsDRCOptionOn(design, 1013), 0);
  struct Case {
    std::uint16_t code;
    std::uint32_t value;
    int on;
  };
  for (const Case& c : {Case{1007, 4, 1}, Case{1008, 3, 0}, Case{1017, 0, 0}, Case{1016, 2, 1}, Case{1013, 2, 1}}) {
    Store(c.code, c.value);
    EXPECT_EQ(IsDRCOptionOn(design, c.code), c.on) << c.code << " holding " << c.value;
  }
}

// Of two records of a code the newest decides; an empty record counts as
// missing, so the default answers.
TEST_F(DrcDefaults, OptionsReadTheNewestWholeRecord) {
  Store(1018, 2);
  Store(1018, 1);
  EXPECT_EQ(IsDRCOptionOn(design, 1018), 0);
  Store(1018, 4);
  EXPECT_EQ(IsDRCOptionOn(design, 1018), 1);
  for (std::uint16_t code : {1017, 1016}) {
    Tower* t = InsertEntity(design, 0, code, nullptr);  // an empty record holds no value
    ReleaseTower(&t);
  }
  EXPECT_EQ(IsDRCOptionOn(design, 1017), 1);
  EXPECT_EQ(IsDRCOptionOn(design, 1016), 0);
  EXPECT_EQ(IsDRCOptionOn(nullptr, 1017), 1);
}

// A new board made as File New makes it holds one record of every option,
// each with its default, and its rule set.
TEST_F(DrcDefaults, ANewBoardHoldsItsOptionsAndItsRuleSet) {
  CurrentWindowData active{};
  ActiveWindowData = &active;
  auto* info = static_cast<NewObjectInfo*>(std::calloc(1, sizeof(NewObjectInfo)));
  info->layerCount = 2;
  CurrentWindowData* block = CreatePCBData(nullptr, info);
  ASSERT_NE(block, nullptr);
  for (const DRCOptionEntry* e = DRCOptionTable; e->controlId; ++e) {
    EXPECT_EQ(Count(block->design, e->optionCode), 1) << e->optionCode;
    const std::uint8_t* stored = ChildPayloadOfAtLeast(block->design, e->optionCode, 4);
    ASSERT_NE(stored, nullptr) << e->optionCode;
    EXPECT_EQ(ReadU32(stored, 0), e->defaultValue) << e->optionCode;
  }
  EXPECT_EQ(Count(block->design, Type_DRCRuleSet), 1);
  FreeWindowData(*block);
  DeleteEntity(block->design);
  ReleaseTower(&block->design);
  delete block;
  ActiveWindowData = nullptr;
}

// Writing the defaults leaves exactly one record of each code, holding its
// default, whatever the design held before.
TEST_F(DrcDefaults, WritingTheDefaultsLeavesOneRecordOfEachCode) {
  Store(1016, 2);
  Store(1016, 2);
  Store(1010, 6);
  WriteDefaultDRCOptions(design);
  int codes = 0;
  for (const DRCOptionEntry* e = DRCOptionTable; e->controlId; ++e, ++codes) {
    EXPECT_EQ(Count(design, e->optionCode), 1) << e->optionCode;
    std::uint32_t value = 0;
    std::memcpy(&value, ChildPayloadOfAtLeast(design, e->optionCode, sizeof value), sizeof value);
    EXPECT_EQ(value, e->defaultValue) << e->optionCode;
  }
  EXPECT_EQ(codes, 15);
  EXPECT_EQ(IsDRCOptionOn(design, 1016), 0);
}

// The three rules of a new board with their order, nets, unit, clearance
// and the object classes of their two sides.
TEST_F(DrcDefaults, ANewBoardHasItsThreeRules) {
  CreateDefaultDRCRules(design);
  Tower* set = NewestChildTower(design, Type_DRCRuleSet);
  ASSERT_NE(set, nullptr);
  struct Expected {
    std::string name;
    DRCRule rule;
    std::uint32_t clearance;
    std::vector<std::uint32_t> sources, targets;
  };
  const Expected expected[] = {
      {"Default Rule", {3, 2, 1, 4}, 292608, {}, {}},
      {"Board Outline", {2, 3, 1, 4}, 292608, {7}, {1, 2, 3, 4, 5, 6, 8, 9}},
      {"Drills Too Close", {1, 3, 1, 5}, 720000, {6, 5}, {6, 5}},
  };
  const auto classes = [](const Tower* rule, std::uint16_t side) {
    std::vector<std::uint32_t> found;
    Tower* s = NewestChildTower(rule, side);
    Tower* t = s ? GetChildTower(s, Type_DRCObjectClass) : nullptr;
    while (t && FindNextEntity(t)) {
      std::uint32_t c = 0;
      std::memcpy(&c, EntityPayload(TowerEntity(t)), sizeof c);
      found.insert(found.begin(), c);  // the store lists the newest first
    }
    ReleaseTower(&t);
    EXPECT_NE(s, nullptr);
    ReleaseTower(&s);
    return found;
  };
  Tower* rules = GetChildTower(set, Type_DRCRule);
  std::vector<std::string> names;
  while (rules && FindNextEntity(rules)) {
    const char* name = static_cast<const char*>(GetEntityData(rules, Type_Name));
    ASSERT_NE(name, nullptr);
    names.insert(names.begin(), name);
    const Expected* e = nullptr;
    for (const Expected& x : expected)
      if (x.name == name) e = &x;
    ASSERT_NE(e, nullptr) << name;
    DRCRule rule{};
    std::memcpy(&rule, EntityPayload(TowerEntity(rules)), sizeof rule);
    EXPECT_EQ(std::memcmp(&rule, &e->rule, sizeof rule), 0) << name;
    std::uint32_t clearance = 0;
    std::memcpy(&clearance, ChildPayloadOfAtLeast(rules, Type_DRCRuleClearance, sizeof clearance), sizeof clearance);
    EXPECT_EQ(clearance, e->clearance) << name;
    EXPECT_EQ(classes(rules, Type_DRCRuleSources), e->sources) << name;
    EXPECT_EQ(classes(rules, Type_DRCRuleTargets), e->targets) << name;
  }
  ReleaseTower(&rules);
  ReleaseTower(&set);
  EXPECT_EQ(names, (std::vector<std::string>{"Default Rule", "Board Outline", "Drills Too Close"}));
}

}  // namespace
