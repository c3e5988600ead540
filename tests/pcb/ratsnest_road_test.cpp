// The ratsnest under the user's hand in a board window: a netlist as an
// import leaves it, a symbol moved with the mouse pulls its rubber band, the
// accepted move rebuilds its net's lines, and Undo gives them back exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/display_paint.h"
#include "edit/edit_modes.h"
#include "edit/undo_history.h"
#include "edit/window_data.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "pcb/ratsnest.h"
#include "store/tower.h"
#include "store/tower_queries.h"
#include "tests/pcb/board_road_fixture.h"

namespace {

class RatsnestRoad : public pcbtest::BoardRoadTest {
 protected:
  void SetUp() override {
    BoardRoadTest::SetUp();
    b->ClickState = 1;
  }

  // What an import leaves: nets with their nodes, symbols whose pads carry
  // them, the display list rebuilt and every net's ratsnest.
  void ImportNetlist() {
    Tower* netlist = InsertEntity(b->design, 0, Type_NetHierGroup, nullptr);
    for (std::uint32_t id : {1u, 2u}) {
      Tower* net = GenerateNet(netlist, id, id == 1 ? "SIG" : "GND", 2);
      ReleaseTower(&net);
    }
    ReleaseTower(&netlist);
    Tower* definition = GeneratePadDefinition(b->design, {{0, 0}});
    const struct {
      int x, y;
      GeneratedPin pin;
    } placed[] = {{0, 0, {1, 1}}, {20, 0, {1, 2}}, {0, 10, {2, 1}}, {20, 10, {2, 2}}};
    for (const auto& p : placed) {
      const pl3::Point at = World(p.x, p.y);
      Tower* instance = GeneratePlacedSymbol(b->design, definition, at.x, at.y, {p.pin});
      ReleaseTower(&instance);
    }
    ReleaseTower(&definition);
    b->Display = RebuildDisplayList(b->design, static_cast<DisplayList*>(b->Display));
    RebuildNetMembers();
  }

  // Every net's Rats Nest Info records, as bytes, by net id from 1.
  std::vector<std::string> Records() {
    std::vector<std::string> out(2);
    Tower* nets = GetAllNetsTower(b->design);
    while (nets && FindNextEntity(nets)) {
      const std::uint8_t* info = ChildPayloadOfAtLeast(nets, Type_NetInfo, 8);
      const std::uint32_t id = info ? ReadU32(info, 0) : 0;
      if (id < 1 || id > out.size()) continue;
      Tower* lines = GetChildTower(nets, Type_RatsNestInfo);
      std::string bytes;
      while (lines && FindNextEntity(lines)) {
        bytes.append(reinterpret_cast<const char*>(TowerPayload(lines)), sizeof(RatsNestInfo));
      }
      ReleaseTower(&lines);
      out[id - 1] = bytes;
    }
    ReleaseTower(&nets);
    return out;
  }
};

TEST_F(RatsnestRoad, ASymbolMovedByTheMouseDragsItsBandAndUndoGivesBackTheRecords) {
  ImportNetlist();
  const std::vector<std::string> before = Records();
  ASSERT_EQ(before.size(), 2u);
  ASSERT_EQ(before[0].size(), sizeof(RatsNestInfo));
  ASSERT_EQ(before[1].size(), sizeof(RatsNestInfo));

  Click(20, 0);  // on the second pad of SIG
  ASSERT_EQ(Selected(), 1);
  ASSERT_NE(b->Ratsnest.state, nullptr);
  EXPECT_EQ(b->Ratsnest.state->moving.size(), 1u) << "the picked symbol's pin moves";
  MouseTo(14, 5);
  ASSERT_NE(b->RatsnestLines, nullptr) << "the band follows the mouse";
  const auto* line = static_cast<const RatsnestLine*>(b->RatsnestLines);
  EXPECT_EQ(line->next, nullptr);
  // The pad sits at its symbol's origin: the band ends where the moving
  // copy is placed now, and at the pad left behind.
  ASSERT_NE(b->SelectionList, nullptr);
  const auto* placed = reinterpret_cast<const pl3::Transform*>(
      ChildPayloadOfAtLeast(b->SelectionList->workingCopy, Type_Transform, sizeof(pl3::Transform)));
  ASSERT_NE(placed, nullptr);
  EXPECT_NE(placed->tx, World(20, 0).x) << "the copy moved with the mouse";
  const pl3::Point pin{placed->tx, placed->ty}, other = World(0, 0);
  const bool pinFirst = line->a.x == pin.x && line->a.y == pin.y && line->b.x == other.x && line->b.y == other.y;
  const bool pinLast = line->b.x == pin.x && line->b.y == pin.y && line->a.x == other.x && line->a.y == other.y;
  EXPECT_TRUE(pinFirst || pinLast);
  Click(14, 5);
  EXPECT_EQ(b->EditMode, Mode_Idle);
  const std::vector<std::string> after = Records();
  EXPECT_NE(after[0], before[0]) << "the moved net's line ends at the pin's new place";
  EXPECT_EQ(after[1], before[1]) << "the other net is untouched";
  EXPECT_TRUE(b->Ratsnest.state->moving.empty());

  UndoLastStep();
  EXPECT_EQ(Records(), before);
  RedoNextStep();
  EXPECT_EQ(Records(), after);
}

}  // namespace
