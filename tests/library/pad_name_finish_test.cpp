// The end of naming a pad: the mark the name's edit gave the Label Hier goes.
#include <gtest/gtest.h>

#include "objects/symbol_seams.h"
#include "objects/type_codes.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"

namespace {

TEST(PadNameFinish, TheLabelHierLosesItsMarksAndNothingElse) {
  towertest::EnsureStoreStarted();
  Tower* design = towertest::NewTopLevelEntity(Type_SymbolDefinition);
  Tower* pad = InsertEmptyEntity(design, Type_PadStackInstanceHier);
  Tower* hier = InsertEmptyEntity(pad, Type_LabelHier);
  Tower* other = InsertEmptyEntity(pad, Type_LabelHier);
  // One mark more than the naming sets is put on hier, and one mark on its sibling, so the checks
  // can tell a call that clears too much from one that clears the right node.
  TowerEntity(hier)->flags |= kEntitySelected | kEntitySelectedPart | kEntityHighlighted;
  TowerEntity(other)->flags |= kEntitySelected;

  // The call works on the entity and leaves the handle valid, so hier is still read and released
  // afterwards.
  FinishPinPlacement(hier);
  EXPECT_EQ(TowerEntity(hier)->flags & (kEntitySelected | kEntitySelectedPart), 0);
  EXPECT_TRUE(TowerEntity(hier)->flags & kEntityHighlighted) << "only the naming's own marks";
  EXPECT_TRUE(TowerEntity(other)->flags & kEntitySelected) << "the node handed over, no other";
  EXPECT_NE(TowerEntity(hier), nullptr) << "the caller releases the Tower";
  FinishPinPlacement(nullptr);  // naming ended with nothing in hand

  // Handles are released from the children up, before the design that holds them is deleted.
  ReleaseTower(&other);
  ReleaseTower(&hier);
  ReleaseTower(&pad);
  DeleteEntity(design);
  ReleaseTower(&design);
}

}  // namespace
