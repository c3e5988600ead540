// Rip-up in a board window under the user's hand: Backspace (the key
// table's "edit.ripuptrack") while a track is drawn takes back the segment
// the drawing starts on, with a via left without purpose; while one end of a
// selected track is dragged it takes back the held segment and hands the
// user the next one of the run. Boards come from files, so damaged records
// (tracks of no length, vias whose layers run backwards) are among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/builtin_commands.h"
#include "app/command_table.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/key_command_seams.h"
#include "edit/selection.h"
#include "edit/tool_commands.h"
#include "edit/undo_history.h"
#include "edit/window_data.h"
#include "objects/command_workers.h"
#include "objects/engine_item_seams.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/rip_up.h"
#include "platform/user.h"
#include "store/tower.h"
#include "tests/pcb/board_road_fixture.h"

namespace {

constexpr std::uint8_t kTop = Layer_Top, kBottom = Layer_Bottom;

class RipUp : public pcbtest::BoardRoadTest {
 protected:
  void SetUp() override {
    BoardRoadTest::SetUp();
    // The program's key table: Backspace reaches "edit.ripuptrack" as under the user's hand.
    RegisterCommands();
  }
  void TearDown() override {
    BoardRoadTest::TearDown();
    FreeCommandTables();
  }

  // A track of the layer between grid points, stored and listed as the window shows it.
  void Track(std::uint8_t layer, int x1, int y1, int x2, int y2) {
    LinePayload line{};
    line.head.layer = layer;
    line.head.transform = pl3::kIdentityTransform;
    const pl3::Point a = World(x1, y1), c = World(x2, y2);
    line.x1 = a.x, line.y1 = a.y, line.x2 = c.x, line.y2 = c.y;
    line.width = step / 4;
    Tower* t = InsertEntity(b->design, sizeof line, Type_Track, &line);
    ReleaseTower(&t);
    Relist();
  }
  // A via of the window's current via size at a grid point.
  void Via(int x, int y) {
    const pl3::Point at = World(x, y);
    Tower* via = InsertViaAt(b->design, at.x, at.y, b->CurrentViaSize);
    ASSERT_NE(via, nullptr);
    ReleaseTower(&via);
    Relist();
  }
  void Relist() {
    b->Display = RebuildDisplayList(b->design, static_cast<DisplayList*>(b->Display));
    RedrawView(window);
    UpdateWindow(window);
  }

  // The board's tracks as "layer:x1,y1-x2,y2" in grid steps, sorted; a
  // selection's working copies are not the board's.
  std::vector<std::string> Tracks() const {
    std::vector<std::string> out;
    Tower* all = GetChildTower(b->design, Type_Track);
    while (const Entity* e = all ? FindNextEntity(all) : nullptr) {
      if (e->flags & kEntityWorkingCopy) continue;
      LinePayload l;
      std::memcpy(&l, EntityPayload(const_cast<Entity*>(e)), sizeof l);
      out.push_back(std::to_string(l.head.layer) + ":" + Grid(l.x1, l.y1) + "-" + Grid(l.x2, l.y2));
    }
    ReleaseTower(&all);
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string Grid(std::int32_t x, std::int32_t y) const {
    return std::to_string((x - base.x) / step) + "," + std::to_string((y - base.y) / step);
  }
  int Vias() const {
    int n = 0;
    Tower* all = GetChildTower(b->design, Type_Hole);
    while (const Entity* e = all ? FindNextEntity(all) : nullptr)
      n += !(e->flags & kEntityWorkingCopy) && (EntityPayload(const_cast<Entity*>(e))[49] & kHoleIsVia) != 0;
    ReleaseTower(&all);
    return n;
  }
  // The display list's track items, for what the view draws.
  std::size_t ListedTracks() const { return ItemsOfType(Type_Track).size(); }

  // The line tool's first click at a grid point, the mouse then moved on.
  void DrawFrom(std::uint8_t layer, int x, int y, int toX, int toY) {
    b->RoutingLayer = layer;
    SetLineTool();
    MouseTo(x, y);
    Click(x, y);
    Settle();
    ASSERT_EQ(b->EditMode, Mode_AddNewTrack);
    MouseTo(toX, toY);
    Settle();
  }
  LinePayload Drawn() const { return b->PendingRecord->as<LinePayload>(); }
  std::string DrawnStart() const { return Grid(Drawn().x1, Drawn().y1); }
  void Backspace() {
    SendMessageA(window, WM_KEYDOWN, VK_BACK, 0);
    Settle();
  }
  void Escape() {
    CancelCurrentOperation(window, b);
    Settle();
  }
};

// Drawing on from an existing track's end: Backspace takes that track back,
// the view no longer shows it and drawing goes on from its far end; the
// next click stores a segment from there.
TEST_F(RipUp, BackspaceWhileDrawingTakesBackTheSegmentAndDrawingGoesOnFromItsFarEnd) {
  const RECT middle = Around(-7, -1, -3, 1, 0);
  const auto blank = Pixels(middle);
  Track(kTop, -10, 0, 0, 0);
  ASSERT_GT(Differing(blank, Pixels(middle)), 20) << "the track is drawn";
  DrawFrom(kTop, 0, 0, -10, 8);
  ASSERT_EQ(DrawnStart(), "0,0");
  Backspace();
  EXPECT_EQ(Tracks(), std::vector<std::string>{});
  EXPECT_EQ(ListedTracks(), 0u);
  EXPECT_EQ(Differing(blank, Pixels(middle)), 0) << "the view no longer shows the segment";
  EXPECT_EQ(b->EditMode, Mode_AddNewTrack) << "drawing goes on";
  EXPECT_EQ(DrawnStart(), "-10,0");
  EXPECT_EQ(UndoCaption(), "Rip Up Track");
  Click(-10, 8);
  Settle();
  EXPECT_EQ(Tracks(), std::vector<std::string>{"1:-10,0--10,8"}) << "the next segment starts at the far end";
}

// Each Backspace takes one more segment of the run, and Undo brings each back.
TEST_F(RipUp, EachBackspaceTakesTheNextSegmentOfTheRun) {
  Track(kTop, 0, 0, 10, 0);
  Track(kTop, 10, 0, 10, 10);
  DrawFrom(kTop, 10, 10, 20, 20);
  Backspace();
  EXPECT_EQ(DrawnStart(), "10,0");
  Backspace();
  EXPECT_EQ(DrawnStart(), "0,0");
  EXPECT_TRUE(Tracks().empty());
  const int beeps = pl3::BeepCount();
  Backspace();  // nothing joined: nothing changes
  EXPECT_EQ(DrawnStart(), "0,0");
  EXPECT_EQ(pl3::BeepCount(), beeps);
  Escape();
  UndoLastStep();
  EXPECT_EQ(Tracks(), std::vector<std::string>{"1:0,0-10,0"});
  UndoLastStep();
  EXPECT_EQ(Tracks(), (std::vector<std::string>{"1:0,0-10,0", "1:10,0-10,10"}));
  EXPECT_EQ(ListedTracks(), 2u) << "the restored tracks are drawn";
}

// At a via joining one track on each layer, either may be taken, and the
// via goes with it, since two ends are fewer than four; the drawing takes
// the taken track's layer. Undo brings back the track and the via.
TEST_F(RipUp, AtAViaJoiningTwoLayersTheSegmentAndTheViaGoAndUndoBringsBothBack) {
  Track(kBottom, 0, 0, 10, 0);
  Track(kTop, 10, 0, 10, 10);
  Via(10, 0);
  DrawFrom(kTop, 10, 0, 20, 0);
  Backspace();
  // The newest track comes first in store order: the top one.
  EXPECT_EQ(Tracks(), std::vector<std::string>{"32:0,0-10,0"});
  EXPECT_EQ(Vias(), 0);
  EXPECT_EQ(DrawnStart(), "10,10");
  EXPECT_EQ(Drawn().head.layer, kTop);
  Backspace();  // no via at (10, 10) and nothing on this layer there
  EXPECT_EQ(Tracks(), std::vector<std::string>{"32:0,0-10,0"});
  Escape();
  UndoLastStep();
  EXPECT_EQ(Tracks(), (std::vector<std::string>{"1:10,0-10,10", "32:0,0-10,0"}));
  EXPECT_EQ(Vias(), 1);
  EXPECT_EQ(ItemsOfType(Type_Hole).size(), 2u) << "the via and its drill are drawn again";
}

// The drawn track starts on the other layer than the one track at the via:
// the via stands there, so that track is taken and the drawing changes layer.
TEST_F(RipUp, ThroughAViaTheDrawingTakesTheTakenTracksLayer) {
  Track(kBottom, 0, 0, 10, 0);
  Via(10, 0);
  DrawFrom(kTop, 10, 0, 20, 0);
  Backspace();
  EXPECT_TRUE(Tracks().empty());
  EXPECT_EQ(Vias(), 0);
  EXPECT_EQ(DrawnStart(), "0,0");
  EXPECT_EQ(Drawn().head.layer, kBottom);
  EXPECT_EQ(b->RoutingLayer, kBottom);
  EXPECT_EQ(b->LastTrackLayer, kBottom) << "no via is asked for at the next segment's start";
}

// Where four or more track ends meet, the via stays; with fewer it goes.
TEST_F(RipUp, AViaStaysWhereFourTrackEndsMeet) {
  struct Case {
    int ends;
    int viasLeft;
  };
  for (const Case c : {Case{2, 0}, Case{3, 0}, Case{4, 1}, Case{5, 1}}) {
    SCOPED_TRACE(c.ends);
    const pl3::Point far[] = {{0, -10}, {10, 0}, {0, 10}, {-10, 0}, {10, 10}};
    for (int k = 0; k < c.ends; ++k) Track(k % 2 ? kBottom : kTop, far[k].x, far[k].y, 0, 0);
    Via(0, 0);
    DrawFrom(kTop, 0, 0, 5, 5);
    Backspace();
    EXPECT_EQ(static_cast<int>(Tracks().size()), c.ends - 1);
    EXPECT_EQ(Vias(), c.viasLeft);
    Escape();
    DeleteChildEntities(b->design, Type_Track);
    DeleteChildEntities(b->design, Type_Hole);
    Relist();
  }
}

// A segment that ends at the point on another layer is never taken without
// a via there, even when it comes first in store order.
TEST_F(RipUp, ASegmentOnAnotherLayerWithoutAViaIsNeverTaken) {
  Track(kTop, -10, 0, 0, 0);
  Track(kBottom, 0, 0, 0, 10);  // newer: first in store order
  DrawFrom(kTop, 0, 0, 5, 5);
  Backspace();
  EXPECT_EQ(Tracks(), std::vector<std::string>{"32:0,0-0,10"});
  EXPECT_EQ(DrawnStart(), "-10,0");
  Backspace();
  EXPECT_EQ(Tracks(), std::vector<std::string>{"32:0,0-0,10"}) << "nothing on the top layer at (-10, 0)";
}

// Of two tracks joined at the point the first in store order is taken,
// whichever of its ends lies there.
TEST_F(RipUp, TheFirstJoinedTrackInStoreOrderIsTaken) {
  Track(kTop, 0, 0, 10, 0);  // its first end at the point
  Track(kTop, 0, 10, 0, 0);  // its second end: newer, so first in store order
  DrawFrom(kTop, 0, 0, 5, 5);
  Backspace();
  EXPECT_EQ(Tracks(), std::vector<std::string>{"1:0,0-10,0"});
  EXPECT_EQ(DrawnStart(), "0,10");
}

// Damaged records as files may bring them: a track of no length at the
// point is taken without harm, a via whose first layer lies after its last
// is counted and removed like any other.
TEST_F(RipUp, TracksOfNoLengthAndBackwardViasDoNoHarm) {
  Track(kTop, -10, 0, 0, 0);
  Track(kTop, 0, 0, 0, 0);
  Via(0, 0);
  Tower* holes = GetChildTower(b->design, Type_Hole);
  ASSERT_NE(holes, nullptr);
  ASSERT_NE(FindNextEntity(holes), nullptr);
  std::uint8_t* via = TowerPayload(holes);
  via[0] = kBottom;  // its first layer ...
  via[1] = kTop;     // ... after its last
  ReleaseTower(&holes);
  Relist();
  DrawFrom(kTop, 0, 0, 5, 5);
  Backspace();
  EXPECT_EQ(Tracks(), std::vector<std::string>{"1:-10,0-0,0"});
  EXPECT_EQ(DrawnStart(), "0,0") << "the far end of a track of no length is the point itself";
  EXPECT_EQ(Vias(), 0) << "three ends (two of the empty track) are fewer than four";
  Backspace();
  EXPECT_TRUE(Tracks().empty());
  EXPECT_EQ(DrawnStart(), "-10,0");
}

// With nothing in hand the track at the cursor goes alone, one undo step,
// its neighbour untouched; with none there, a beep and no change.
TEST_F(RipUp, WithNothingInHandTheTrackAtTheCursorGoes) {
  Track(kTop, 0, 0, 10, 0);
  Track(kTop, 10, 0, 20, 0);
  MouseTo(5, 0);
  Settle();
  RipUpTrackAtCursor(window);
  Settle();
  EXPECT_EQ(Tracks(), std::vector<std::string>{"1:10,0-20,0"});
  EXPECT_EQ(ListedTracks(), 1u);
  EXPECT_EQ(UndoCaption(), "Rip Up Track");
  UndoLastStep();
  EXPECT_EQ(Tracks().size(), 2u);
  MouseTo(5, 40);
  Settle();
  const int beeps = pl3::BeepCount();
  RipUpTrackAtCursor(window);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(Tracks().size(), 2u);
}

// ---- The selected track held by one end --------------------------------------------------

class SelectedRipUp : public RipUp {
 protected:
  void SetUp() override {
    RipUp::SetUp();
    // A click in idle selects (a fresh board's first click would begin the line tool's insertion).
    b->ClickState = 1;
  }
  // A click on the track's end in the idle window: the track is held by that end.
  void HoldEnd(int x, int y) {
    Click(x, y);
    Settle();
    ASSERT_EQ(b->EditMode, Mode_EditSelection);
    ASSERT_EQ(Selected(), 1);
  }
  std::uint16_t Grab() const { return b->SelectionList ? b->SelectionList->grabbedPart : 0; }
  // The held track's working copy as the user sees it: the end the user
  // holds, and the other, fixed one.
  LinePayload Held() const {
    LinePayload l{};
    const Entity* e = b->SelectionList ? TowerEntity(b->SelectionList->workingCopy) : nullptr;
    if (e) std::memcpy(&l, EntityPayload(const_cast<Entity*>(e)), sizeof l);
    return l;
  }
  pl3::Point HeldEnd() const {
    const LinePayload l = Held();
    return Grab() == kGrabFirstEnd ? pl3::Point{l.x1, l.y1} : pl3::Point{l.x2, l.y2};
  }
  static std::string Text(pl3::Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
  std::string FixedEnd() const {
    const LinePayload l = Held();
    return Grab() == kGrabFirstEnd ? Grid(l.x2, l.y2) : Grid(l.x1, l.y1);
  }
};

// Holding one end of a segment joined to nothing at its other end and
// pressing Backspace deletes it; Undo brings it back.
TEST_F(SelectedRipUp, HoldingAnIsolatedSegmentDeletesItAndUndoBringsItBack) {
  const RECT area = Around(0, -1, 10, 1, 0);
  const auto blank = Pixels(area);
  Track(kTop, 0, 0, 10, 0);
  HoldEnd(0, 0);
  ASSERT_EQ(Grab(), kGrabFirstEnd);
  MouseTo(0, 3);
  Settle();
  Backspace();
  EXPECT_TRUE(Tracks().empty());
  EXPECT_EQ(b->EditMode, Mode_Idle);
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(ListedTracks(), 0u);
  EXPECT_EQ(Differing(blank, Pixels(area)), 0) << "nothing of the segment is left on the screen";
  EXPECT_EQ(UndoCaption(), "Rip Up Track");
  UndoLastStep();
  EXPECT_EQ(Tracks(), std::vector<std::string>{"1:0,0-10,0"});
  EXPECT_EQ(ListedTracks(), 1u);
}

// Along a run, each Backspace moves the hold one segment further from the
// held end: the held segment goes and the next one's end follows the cursor,
// until the last is deleted. Undo takes the steps back one by one.
TEST_F(SelectedRipUp, AlongARunEachBackspaceMovesTheHoldOneSegmentFurther) {
  Track(kTop, 0, 0, 10, 0);
  Track(kTop, 10, 0, 20, 0);
  Track(kTop, 20, 0, 30, 0);
  HoldEnd(30, 0);
  ASSERT_EQ(Grab(), kGrabSecondEnd);
  MouseTo(30, 5);
  Settle();
  const pl3::Point held = HeldEnd();
  Backspace();
  EXPECT_EQ(Tracks(), (std::vector<std::string>{"1:0,0-10,0", "1:10,0-20,0"}));
  ASSERT_EQ(Selected(), 1);
  EXPECT_EQ(b->EditMode, Mode_EditSelection);
  EXPECT_EQ(Grab(), kGrabSecondEnd);
  EXPECT_EQ(FixedEnd(), "10,0");
  EXPECT_EQ(Text(HeldEnd()), Text(held)) << "the next segment's end is where the held one was";
  MouseTo(25, 8);
  Settle();
  const pl3::Point moved = HeldEnd();
  EXPECT_NEAR(moved.x, World(25, 8).x, step) << "and follows the mouse";
  EXPECT_NEAR(moved.y, World(25, 8).y, step);
  Backspace();
  EXPECT_EQ(Tracks(), std::vector<std::string>{"1:0,0-10,0"});
  EXPECT_EQ(FixedEnd(), "0,0");
  EXPECT_EQ(Text(HeldEnd()), Text(moved));
  Backspace();
  EXPECT_TRUE(Tracks().empty());
  EXPECT_EQ(b->EditMode, Mode_Idle);
  UndoLastStep();
  EXPECT_EQ(Tracks(), std::vector<std::string>{"1:0,0-10,0"});
  UndoLastStep();
  UndoLastStep();
  EXPECT_EQ(Tracks(), (std::vector<std::string>{"1:0,0-10,0", "1:10,0-20,0", "1:20,0-30,0"}));
}

// The segment taken up, moved and put down is stored where it was put; its
// old place is no longer drawn. Revert on the way takes its end back to the
// joint it was taken up at.
TEST_F(SelectedRipUp, TheTakenUpSegmentIsStoredWhereItIsPutDown) {
  Track(kTop, 0, 0, 10, 0);
  Track(kTop, 10, 0, 20, 0);
  HoldEnd(20, 0);
  MouseTo(17, 3);
  Settle();
  Backspace();
  ASSERT_TRUE(RevertSelectionArray(b->SelectionList));
  EXPECT_EQ(Text(HeldEnd()), Text(World(10, 0)));
  MouseTo(12, 6);
  Settle();
  Click(12, 6);
  Settle();
  EXPECT_EQ(b->EditMode, Mode_Idle);
  EXPECT_EQ(Tracks(), std::vector<std::string>{"1:0,0-12,6"});
  EXPECT_EQ(ListedTracks(), 1u);
}

// At a via between the held segment and the next on the other layer, the
// next is taken and the via goes with the two ends that met it.
TEST_F(SelectedRipUp, ThroughAViaTheNextSegmentIsTakenAndTheViaGoes) {
  Track(kBottom, 0, 0, 10, 0);
  Track(kTop, 10, 0, 20, 0);
  Via(10, 0);
  HoldEnd(20, 0);
  Backspace();
  EXPECT_EQ(Tracks(), std::vector<std::string>{"32:0,0-10,0"});
  EXPECT_EQ(Vias(), 0);
  EXPECT_EQ(FixedEnd(), "0,0");
  EXPECT_EQ(Grab(), kGrabSecondEnd);
  EXPECT_EQ(b->RoutingLayer, kBottom);
}

// Anything but one track held by one end is refused with the exclamation
// beep and nothing changes.
TEST_F(SelectedRipUp, AnythingButOneTrackHeldByOneEndIsRefused) {
  Track(kTop, 0, 0, 10, 0);
  Track(kTop, 0, 5, 10, 5);
  Via(20, 0);
  const auto refused = [&](const char* what) {
    SCOPED_TRACE(what);
    const int beeps = pl3::BeepCount();
    RipUpSelectedTrack(b->SelectionList);
    EXPECT_EQ(pl3::BeepCount(), beeps + 1);
    EXPECT_EQ(pl3::LastBeepType(), MB_ICONEXCLAMATION);
    EXPECT_EQ(Tracks().size(), 2u);
    EXPECT_EQ(Vias(), 1);
    Escape();
  };
  refused("nothing selected");
  Click(5, 0);  // the middle: the whole track
  Settle();
  ASSERT_EQ(Selected(), 1);
  ASSERT_EQ(Grab(), kGrabWhole);
  refused("a track held whole");
  Click(0, 0);
  Settle();
  ASSERT_EQ(Grab(), kGrabFirstEnd);
  Tower* other = GetChildTower(b->design, Type_Track);
  while (const Entity* e = FindNextEntity(other)) {
    LinePayload l;
    std::memcpy(&l, EntityPayload(const_cast<Entity*>(e)), sizeof l);
    if (!(e->flags & kEntitySelected) && l.y1 != World(0, 0).y) break;
  }
  LastLevel(other).flags = kLevelLast | kLevelPositioned;
  SelectionInfo* second = AddGraphicToSelection(&b->SelectionList, other, kGrabWhole, &pl3::kIdentityTransform, 0, 0);
  ReleaseTower(&other);
  ASSERT_NE(second, nullptr);
  second->flags |= kSelectionPrimary;
  ASSERT_EQ(Selected(), 2);
  refused("two tracks");
  Escape();
  Click(20, 0);
  Settle();
  ASSERT_EQ(Selected(), 1);
  refused("a via");
}

}  // namespace
