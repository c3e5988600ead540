// A fixture for tests over one board design: an empty PCB design as the
// active window's, and the Towers a test keeps released at its end.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "edit/window_data.h"
#include "objects/type_codes.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"

namespace pcbtest {

class BoardDesignTest : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    block = std::make_unique<CurrentWindowData>(kEditorPcb);
    design = towertest::NewTopLevelEntity(Type_PCB);
    block->design = design;
    ActiveWindowData = block.get();
  }
  void TearDown() override {
    ActiveWindowData = nullptr;
    for (Tower*& t : owned) ReleaseTower(&t);
    DeleteEntity(design);
    ReleaseTower(&design);
  }
  // Keeps the Tower until the test ends.
  Tower* Keep(Tower* t) {
    owned.push_back(t);
    return t;
  }

  std::unique_ptr<CurrentWindowData> block;
  Tower* design = nullptr;
  std::vector<Tower*> owned;
};

}  // namespace pcbtest
