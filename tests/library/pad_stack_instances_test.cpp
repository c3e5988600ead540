// Placing a pad stack in a PCB symbol: the instance and its Pad-Stack Info.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "library/pad_stack_instances.h"
#include "objects/placed_item_records.h"
#include "objects/type_codes.h"
#include "tests/store/tower_test_support.h"

namespace {

using towertest::NewTopLevelEntity;

// Holds a symbol with one pad-stack definition and no instances, so the pads a test finds come
// from its own AddPadStackInstance calls. A test that needs a cross-reference mark adds it itself.
class PadStackInstances : public ::testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    design = NewTopLevelEntity(Type_SymbolDefinition);
    stack = InsertEmptyEntity(design, Type_PadStackDefinition);
  }
  void TearDown() override {
    ReleaseTower(&stack);
    DeleteEntity(design);
    ReleaseTower(&design);
  }

  // The Pad-Stack Info of every pad-stack instance directly under the design.
  std::vector<PadStackInfoRecord> Infos() const {
    // Filled in store order, which is not relied on: the tests tell pads apart by xref.
    std::vector<PadStackInfoRecord> infos;
    Tower* pads = GetChildTower(design, Type_PadStackInstanceHier);
    while (pads && FindNextEntity(pads)) {
      LastLevel(pads).flags |= kLevelPositioned;
      Tower* info = OpenChildTower(pads, Type_PadStackInfo);
      PadStackInfoRecord r{};
      // A record shorter than the struct is not copied, as memcpy would read past its payload. It
      // gets flags 0xFFFF, which cannot pass for the 0 the tests expect.
      if (info && TowerEntity(info)->payloadSize >= sizeof r)
        std::memcpy(&r, TowerPayload(info), sizeof r);
      else
        r.flags = 0xFFFF;  // missing or mis-sized
      ReleaseTower(&info);
      infos.push_back(r);
    }
    ReleaseTower(&pads);
    return infos;
  }

  Tower* design = nullptr;
  Tower* stack = nullptr;
};

pl3::Transform Turned(std::int32_t tx, std::int32_t ty) { return {0, -pl3::kFixedOne, pl3::kFixedOne, 0, tx, ty}; }

TEST_F(PadStackInstances, EachPadGetsTheNextXrefTheDefinitionAndTheTransform) {
  // The mark holds the last number used, so the two pads get 41 and 42.
  const std::uint32_t mark = 40;
  Tower* hwm = InsertEntity(design, sizeof mark, Type_XrefHWM, &mark);
  ReleaseTower(&hwm);
  Tower* first = AddPadStackInstance(design, stack, Turned(100, -200));
  Tower* second = AddPadStackInstance(design, stack, pl3::kIdentityTransform);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(LastLevel(first).typeCode, Type_PadStackInstanceHier);
  EXPECT_NE(TowerEntity(first), TowerEntity(second));
  ReleaseTower(&first);
  ReleaseTower(&second);

  const auto infos = Infos();
  ASSERT_EQ(infos.size(), 2u);
  std::vector<std::uint32_t> xrefs;
  for (const PadStackInfoRecord& r : infos) {
    EXPECT_EQ(r.flags, 0);
    EXPECT_EQ(r.spare, 0);
    EXPECT_EQ(r.definition, NodeRefOf(TowerEntity(stack)));
    xrefs.push_back(r.xref);
    // Number 41 went to the pad added first, the turned one, so xref alone decides which transform
    // is expected.
    const pl3::Transform want = r.xref == 41 ? Turned(100, -200) : pl3::kIdentityTransform;
    EXPECT_EQ(std::memcmp(&r.transform, &want, sizeof want), 0) << "pad " << r.xref;
  }
  std::sort(xrefs.begin(), xrefs.end());
  EXPECT_EQ(xrefs, (std::vector<std::uint32_t>{41, 42}));
}

TEST_F(PadStackInstances, TheFirstPadOfADesignWithoutAMarkIsNumberOne) {
  // Without an Xref HWM record, counting starts as if the mark were 0, so the first pad gets 1.
  Tower* pad = AddPadStackInstance(design, stack, pl3::kIdentityTransform);
  ReleaseTower(&pad);
  const auto infos = Infos();
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].xref, 1u);
}

TEST_F(PadStackInstances, WithoutADesignOrDefinitionNothingIsAdded) {
  // The nulls have to be caught before a number is taken. The design has no mark yet, so one found
  // afterwards would show that a number had been handed out.
  EXPECT_EQ(AddPadStackInstance(design, nullptr, pl3::kIdentityTransform), nullptr);
  EXPECT_EQ(AddPadStackInstance(nullptr, stack, pl3::kIdentityTransform), nullptr);
  EXPECT_TRUE(Infos().empty());
  EXPECT_EQ(towertest::FirstOfCode(TowerEntity(design), Type_XrefHWM), nullptr) << "no number was used up";
}

}  // namespace
