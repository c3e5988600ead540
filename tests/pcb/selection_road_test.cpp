// The selection end to end in a board window: mouse messages reach the
// window procedure and the mouse road, the real picking, selection, move,
// accept and undo act behind them. A click and a dragged rectangle select,
// the mouse moves the selection, a click accepts it, and Undo and Redo give
// back the design exactly as it was before and after the move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "draw/display_paint.h"
#include "draw/walk_actions.h"
#include "edit/insertion_array.h"
#include "edit/edit_modes.h"
#include "edit/selection.h"
#include "edit/undo_history.h"
#include "edit/window_data.h"
#include "geometry/view_mapping.h"
#include "geometry/record_view.h"
#include "objects/graphic_records.h"
#include "objects/item_helpers.h"
#include "objects/pad_stacks.h"
#include "objects/real_size.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/user.h"
#include "store/node_pool.h"
#include "store/tower.h"
#include "tests/pcb/board_road_fixture.h"

namespace {

class SelectionRoad : public pcbtest::BoardRoadTest {
 protected:
  void SetUp() override {
    BoardRoadTest::SetUp();
    // A click in idle selects once a selection click has been made; on a
    // fresh board it would begin the line tool's insertion.
    b->ClickState = 1;
  }

  // The payload bytes of every track, in a fixed order.
  std::vector<std::string> Tracks() {
    std::vector<std::string> out;
    for (NodeRef g = TowerEntity(b->design)->firstChild; g; g = NodeAt<TypeGroup>(g)->next) {
      if (NodeAt<TypeGroup>(g)->typeCode != Type_Track) continue;
      for (NodeRef e = NodeAt<TypeGroup>(g)->firstChild; e; e = NodeAt<Entity>(e)->next) {
        const Entity* ent = NodeAt<Entity>(e);
        EXPECT_EQ(ent->flags & (kEntitySelected | kEntityWorkingCopy), 0) << "no selection marks left behind";
        out.emplace_back(reinterpret_cast<const char*>(EntityPayload(ent)), sizeof(LinePayload));
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(SelectionRoad, AClickSelectsTheMouseMovesAClickAcceptsAndUndoRedoRestoreThePayloads) {
  StoreTrack(0, 0, 20, 0);
  StoreTrack(0, 6, 20, 6);  // left alone
  const std::vector<std::string> before = Tracks();

  Click(10, 0);  // on the first track
  ASSERT_EQ(Selected(), 1) << "the click picked the track under it";
  EXPECT_EQ(b->EditMode, Mode_EditSelection);
  MouseTo(10, 3);
  Click(10, 3);  // put it down where it now is
  EXPECT_EQ(b->SelectionList, nullptr);
  EXPECT_EQ(b->EditMode, Mode_Idle);
  const std::vector<std::string> after = Tracks();
  ASSERT_EQ(after.size(), 2u) << "no copy left behind, none lost";
  EXPECT_NE(after, before) << "the picked track moved";
  EXPECT_NE(std::find(after.begin(), after.end(), before[0]) == after.end(),
            std::find(after.begin(), after.end(), before[1]) == after.end())
      << "one track moved, the other kept its payload";

  UndoLastStep();
  EXPECT_EQ(Tracks(), before) << "Undo gives back the same items with the same payloads";
  RedoNextStep();
  EXPECT_EQ(Tracks(), after);
}

TEST_F(SelectionRoad, ADraggedRectangleSelectsWhatItHoldsAndTheMoveIsOneUndoStep) {
  StoreTrack(0, 0, 20, 0);
  StoreTrack(0, 2, 20, 2);
  StoreTrack(0, 9, 20, 9);  // outside the rectangle
  const std::vector<std::string> before = Tracks();

  Press(-1, -1);
  MouseTo(21, 3);
  Release(21, 3);
  ASSERT_EQ(Selected(), 2) << "the two tracks inside the rectangle";
  ASSERT_EQ(b->EditMode, Mode_EditSelection);

  MouseTo(10, 5);  // the selection follows the mouse
  Click(10, 5);
  EXPECT_EQ(b->SelectionList, nullptr);
  const std::vector<std::string> after = Tracks();
  ASSERT_EQ(after.size(), 3u);
  int kept = 0;
  for (const std::string& t : before) kept += std::find(after.begin(), after.end(), t) != after.end();
  EXPECT_EQ(kept, 1) << "the two selected tracks moved, the one outside stayed";

  UndoLastStep();
  EXPECT_EQ(Tracks(), before) << "one Undo takes the whole move back";
  RedoNextStep();
  EXPECT_EQ(Tracks(), after);
}

}  // namespace
