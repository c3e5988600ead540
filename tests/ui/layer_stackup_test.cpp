// The layer stack-up of a board: the default for each copper count, its
// validity, the thickness between copper layers, and the records it is
// stored as.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "objects/new_documents.h"
#include "objects/type_codes.h"
#include "pcb/pcb_command_seams.h"
#include "store/node_pool.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"
#include "ui/layer_stackup.h"

namespace {

struct Free {
  void operator()(LayerStackup* s) const { std::free(s); }
};
using Stackup = std::unique_ptr<LayerStackup, Free>;

std::vector<std::uint32_t> Types(const LayerStackup* s) {
  std::vector<std::uint32_t> types;
  for (std::uint32_t i = 0; s && i < s->count; ++i) types.push_back(s->entries[i].type);
  return types;
}

TEST(LayerStackup, TheDefaultForEachCopperCount) {
  const std::uint32_t C = Stackup_CoreBothCopper, P = Stackup_Prepreg, F = Stackup_Foil;
  struct Case {
    std::uint32_t copper;
    std::vector<std::uint32_t> types;
  };
  for (const Case& c : {Case{1, {C}}, Case{2, {C}}, Case{3, {F, P, C}}, Case{4, {C, P, C}}, Case{5, {F, P, C, P, C}},
                        Case{6, {C, P, C, P, C}}}) {
    Stackup s(MakeDefaultLayerStackup(c.copper));
    EXPECT_EQ(Types(s.get()), c.types) << c.copper;
    EXPECT_TRUE(IsLayerStackupValid(s.get())) << c.copper;
    for (std::uint32_t i = 0; i < s->count; ++i) EXPECT_STREQ(s->entries[i].name, "") << c.copper;
  }
}

// Four layers: 1.06 + 0.035 + 0.1 + 0.035 + 1.06 = 2.29 mm from top to
// bottom, and the core alone from layer 1 to layer 2.
TEST(LayerStackup, ThicknessBetweenCopperLayers) {
  Stackup s(MakeDefaultLayerStackup(4));
  EXPECT_NEAR(GetStackupThickness(s.get(), 1, 32, 4), 3'297'600.0, 0.5);
  EXPECT_NEAR(GetStackupThickness(s.get(), 32, 1, 4), 3'297'600.0, 0.5);
  EXPECT_NEAR(GetStackupThickness(s.get(), 1, 2, 4), 1'526'400.0, 0.5);
  EXPECT_EQ(GetStackupThickness(nullptr, 1, 32, 4), 0.0);
}

TEST(LayerStackup, CopperMustLieAtTheTopAndTheBottomAndCoresMayNotTouch) {
  const auto make = [](std::vector<std::uint32_t> types) {
    std::vector<StackupEntry> entries(types.size());
    for (std::size_t i = 0; i < types.size(); ++i) entries[i].type = types[i];
    return Stackup(NewLayerStackup(static_cast<std::uint32_t>(entries.size()), entries.data()));
  };
  EXPECT_FALSE(IsLayerStackupValid(make({Stackup_Prepreg, Stackup_CoreBothCopper}).get()));
  EXPECT_FALSE(IsLayerStackupValid(make({Stackup_CoreBothCopper, Stackup_CoreTopCopper}).get()));
  EXPECT_FALSE(IsLayerStackupValid(make({Stackup_CoreBothCopper, Stackup_CoreBothCopper}).get()));
  EXPECT_TRUE(IsLayerStackupValid(make({Stackup_CoreTopCopper, Stackup_Prepreg, Stackup_CoreBottomCopper}).get()));
}

class StoredStackup : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTowerStore();
    design = towertest::NewTopLevelEntity(Type_PCB);
  }
  void TearDown() override {
    DeleteEntity(design);
    ReleaseTower(&design);
  }
  Tower* design = nullptr;
};

// What is stored reads back entry by entry, names and lengths included; a
// second store replaces the first.
TEST_F(StoredStackup, StoreAndReadBack) {
  BuildDefaultLayerStackup(design, 6);
  StackupEntry entries[2] = {
      {Stackup_CoreTopCopper, {1.5, pl3::Unit_Millimetre}, {2.0, pl3::Unit_Thou}, {0.0, pl3::Unit_Millimetre}, "FR4"},
      {Stackup_Foil, {0.035, pl3::Unit_Millimetre}, {}, {}, "outer foil"},
  };
  Stackup mine(NewLayerStackup(2, entries));
  StoreLayerStackup(design, mine.get());
  Stackup read(ReadLayerStackup(design));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->count, 2u);
  EXPECT_EQ(read->entries[0].type, Stackup_CoreTopCopper);
  EXPECT_EQ(read->entries[0].material.value, 1.5);
  EXPECT_EQ(read->entries[0].topCopper.unit, pl3::Unit_Thou);
  EXPECT_STREQ(read->entries[0].name, "FR4");
  EXPECT_STREQ(read->entries[1].name, "outer foil");
  Tower* roots = GetChildTower(design, Type_LayerStackup);
  int count = 0;
  while (roots && FindNextEntity(roots)) ++count;
  ReleaseTower(&roots);
  EXPECT_EQ(count, 1);
}

// Asking for the stack-up of a design without one stores the default, so a
// second question reads the same back; storing nothing keeps what is there.
TEST_F(StoredStackup, ADesignWithoutOneGetsTheDefaultStored) {
  EXPECT_EQ(ReadLayerStackup(design), nullptr);
  Stackup first(static_cast<LayerStackup*>(GetLayerStackup(design)));
  ASSERT_NE(first, nullptr);
  Stackup stored(ReadLayerStackup(design));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(Types(stored.get()), Types(first.get()));
  StoreLayerStackup(design, nullptr);
  Stackup kept(ReadLayerStackup(design));
  EXPECT_EQ(Types(kept.get()), Types(first.get()));
}

}  // namespace
