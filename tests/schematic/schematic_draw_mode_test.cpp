// The schematic's draw mode around the box search of a page: a search draws
// the page's extra items once, a search started inside it leaves them to
// the outer one, and the mode in force is back when each search ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/item_search_seams.h"
#include "edit/box_walk_seams.h"
#include "schematic/schematic_frame_handlers.h"
#include "tests/objects/walk_fixture.h"

namespace {

std::vector<std::string> gLog;
int gNestAt = -1;  // the visit that starts a search of its own, -1 none
int gVisits = 0;

void Search(const Tower* design) {
  const pl3::Box box{0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
  FindItemsInBox(&box, design, &pl3::kIdentityTransform, 1);
}

std::int32_t Visit(const pl3::Transform*, Tower* entity, void*, std::uint8_t, std::uint8_t, std::int32_t*) {
  gLog.push_back("visit state " + std::to_string(SchematicDrawState()));
  if (gVisits++ == gNestAt) Search(ActiveWindowData->design);
  (void)entity;
  return 1;
}

void Extras(const pl3::Box*, const Tower*, const pl3::Transform*, std::uint8_t) { gLog.push_back("extras"); }

class SchematicDrawMode : public walktest::WalkTest {
 protected:
  void SetUp() override {
    walktest::WalkTest::SetUp();
    window->editorKind = kEditorSchematic;
    window->HitMode = 0;
    WalkHandlers.drawWalkedEntity = &Visit;
    saved = SchematicHandlers;
    SchematicHandlers.drawExtraItems = &Extras;
    walktest::Insert(design, Type_Wire, 1);
    gLog.clear();
    gVisits = 0;
    gNestAt = -1;
  }
  void TearDown() override {
    SchematicHandlers = saved;
    walktest::WalkTest::TearDown();
  }
  SchematicFrameHandlers saved{};
};

TEST_F(SchematicDrawMode, ASearchOnItsOwnDrawsThePagesExtraItemsOnce) {
  EXPECT_EQ(SchematicDrawState(), 0u);
  Search(design);
  EXPECT_EQ(gLog, (std::vector<std::string>{"visit state 0", "extras"}));
  EXPECT_EQ(SchematicDrawState(), 0u) << "nothing left in force after the search";
}

TEST_F(SchematicDrawMode, ASearchInsideASearchLeavesTheExtraItemsToTheOuterOne) {
  gNestAt = 0;
  Search(design);
  EXPECT_EQ(gLog, (std::vector<std::string>{"visit state 0", "visit state 4", "extras"}))
      << "the inner search sees the outer's mode and draws no extras of its own";
  EXPECT_EQ(SchematicDrawState(), 0u);
  gLog.clear();
  Search(design);
  EXPECT_EQ(gLog, (std::vector<std::string>{"visit state 0", "extras"})) << "the next search starts afresh";
}

TEST_F(SchematicDrawMode, EndingMoreSearchesThanWereStartedLeavesTheModeOff) {
  SetSchematicDrawMode(0);
  SetSchematicDrawMode(0);
  EXPECT_EQ(SchematicDrawState(), 0u);
  SetSchematicDrawMode(4);
  SetSchematicDrawMode(4);
  EXPECT_EQ(SchematicDrawState(), 4u);
  SetSchematicDrawMode(0);
  EXPECT_EQ(SchematicDrawState(), 0u);
  SetSchematicDrawMode(0);
  EXPECT_EQ(SchematicDrawState(), 0u);
}

}  // namespace
