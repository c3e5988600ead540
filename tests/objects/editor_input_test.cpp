/*
 * Drives the editor's key, mouse and selection handlers against a fake window and checks what they
 * leave behind. The fixture owns a window, its data block, a design with items and a linked list
 * of selection records; a test sets a mode, calls one handler and then reads back the mode, the
 * records and the stored items. Calls out to drawing, menus, status bar and insertion end up as
 * strings in the shared `calls` log, so their order is checked as well. Since that log builds up,
 * a test clears it between phases, before the step whose entries it wants to see alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "editor_seam_fakes.h"
#include "objects/editor_input.h"
#include "objects/editor_modes.h"
#include "objects/graphic_records.h"
#include "objects/item_helpers.h"
#include "objects/item_sides.h"
#include "objects/layer_sets.h"
#include "objects/pad_names.h"
#include "objects/dimensioner_seams.h"
#include "objects/selection_menus.h"
#include "objects/type_codes.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "platform/user_constants.h"
#include "store/tower.h"

using editorfakes::calls;
using Calls = std::vector<std::string>;

// The menu kind tells the type and whether the item was handed over.
std::uint32_t GetSelectionMenuKind(std::uint16_t type, const Tower* item) {
  // The factor keeps the two facts apart in the log for types below 1000: 1001 is type 1 with its
  // item, plain 1 is the same type with a null item.
  return 1000u * (item != nullptr) + type;
}

// The engine's hook for stored items: these tests keep no display list.
void NotifyEntityStored(const Tower*) {}
// The box of a flipped item's payload: these tests measure none.
void GetEntityDataBox(const void*, std::uint16_t, pl3::Box*, const pl3::Transform*) {}

namespace {

// Global because a window procedure has no access to the fixture; SetUp empties it for each
// EditorInput test.
std::vector<WPARAM> gCommands;
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_COMMAND) gCommands.push_back(w);
  return DefWindowProcA(hwnd, message, w, l);
}

// While an EditorInput test runs, the editing engine's boxes of items are
// {x, x, x + 10, x + 10} with x the entity's first payload word.
bool gFakeBoxes = false;

}  // namespace

// Stands in for the engine's measuring. The box is emptied before the switch is looked at, so a
// caller that ignores the 0 still reads a defined box. With the switch on, the payload must hold
// at least four bytes; a first word of 300 gives {300, 300, 310, 310}.
int GetBox(const Tower* t, pl3::Box* box) {
  *box = pl3::kEmptyBox;
  if (!gFakeBoxes) return 0;
  const auto x = *reinterpret_cast<const std::int32_t*>(TowerPayload(t));
  *box = {x, x, x + 10, x + 10};
  return 1;
}

namespace {

// Owns everything a handler may touch. Item handles live in `items_`, selection records with their
// own handles in `records_`, and `w_` points into both the records and the heap, so the fixture
// must outlive each handler call.
class EditorInput : public testing::Test {
 protected:
  void SetUp() override {
    gCommands.clear();
    hwnd_ = editorfakes::MakeEditorWindow("EditorInputTest", RecordingProc);
    BuildDefaultLayerTable(w_.layerTable, kEditorPcb);
    w_.Window = hwnd_;
    w_.Zoom = 1000;
    // Handlers called with only a window handle find their data through this global, so it has to
    // point at the fixture's block before a test body runs.
    ActiveWindowData = &w_;
    design_ = NewTower(0);
    LastLevel(design_).typeCode = Type_PCB;
    InsertAtLastLevel(design_, 0);
    w_.design = design_;
    gFakeBoxes = true;
  }
  // Handles on items go first and the design that contains them last. Members a test never filled
  // are still null here, which `delete` and `free` accept.
  void TearDown() override {
    for (SelectionInfo& s : records_) ReleaseTower(&s.workingCopy);
    for (Tower*& t : items_) ReleaseTower(&t);
    ReleaseTower(&w_.Selection);
    delete w_.PendingRecord;
    std::free(w_.OriginalBlockOrigin);
    ReleaseTower(&design_);
    DestroyWindow(hwnd_);
    // Switched off again so that GetBox reports no box outside these tests.
    gFakeBoxes = false;
  }
  // Adds a zeroed 68-byte item whose first word is the x that GetBox turns into a box. The
  // returned handle is borrowed: `items_` keeps it and TearDown releases it.
  Tower* Item(std::uint16_t code, std::int32_t firstWord) {
    std::uint8_t payload[68] = {};
    std::memcpy(payload, &firstWord, 4);
    items_.push_back(InsertEntity(design_, sizeof payload, code, payload));
    return items_.back();
  }
  // A symbol instance with one designator copy whose display word is given.
  Tower* InstanceWithDesignator(std::uint16_t display) {
    // Builds the chain instance, designator group, designator copy, info record, with the display
    // word at byte 2 of the info. The inner handles are released here, but the instance's handle
    // passes to the caller, who must add it to `items_`.
    Tower* instance = InsertEmptyEntity(design_, Type_SymbolInstance);
    Tower* group = InsertEmptyEntity(instance, Type_Designator);
    Tower* copy = InsertEmptyEntity(group, Type_DesignatorData);
    std::uint8_t info[20] = {};
    std::memcpy(info + 2, &display, 2);
    Tower* i = InsertEntity(copy, sizeof info, Type_DesignatorInfo, info);
    ReleaseTower(&i);
    ReleaseTower(&copy);
    ReleaseTower(&group);
    return instance;
  }
  // Walks the same chain down and reads the word back. The instance must have the whole chain, and
  // the info bytes are read after the inner handles are gone, so they have to stay alive through
  // the instance.
  std::uint16_t DisplayWord(const Tower* instance) {
    Tower* group = OpenChildTower(instance, Type_Designator);
    Tower* copy = OpenChildTower(group, Type_DesignatorData);
    auto* info = static_cast<std::uint8_t*>(GetEntityData(copy, Type_DesignatorInfo));
    ReleaseTower(&copy);
    ReleaseTower(&group);
    std::uint16_t word;
    std::memcpy(&word, info + 2, 2);
    return word;
  }
  // Selection records over working copies, primary unless said otherwise;
  // the list is linked in the order given.
  void Select(std::vector<std::pair<Tower*, bool>> items) {
    records_.clear();
    records_.reserve(items.size());
    for (auto& [item, primary] : items) {
      SelectionInfo s{};
      s.flags = primary ? 1 : 0;
      s.workingCopy = item;
      // Gives each record a point that tells its position: x is 7 for the first, 107 for the
      // second. The block origin checks use this to see which record was taken.
      s.currentPoint = {static_cast<std::int32_t>(records_.size()) * 100 + 7, 9};
      records_.push_back(s);
    }
    // Linked only after the last push_back, because the links are addresses inside the vector.
    // Another Select call makes the old addresses stale, so the list head is set anew as well.
    for (std::size_t i = 0; i + 1 < records_.size(); ++i) records_[i].next = &records_[i + 1];
    w_.SelectionList = records_.empty() ? nullptr : &records_[0];
    // The records hold their own Towers on the items.
    for (SelectionInfo& s : records_) s.workingCopy = DuplicateTower(s.workingCopy);
  }
  // Hands a fresh record to the window data, which then owns it through a raw pointer. TearDown
  // deletes it unless the handler under test has already taken it and cleared the pointer.
  EntityRecord& Pending(std::uint16_t type) {
    w_.PendingRecord = NewEntityRecord().release();
    w_.PendingRecord->header.recordType = type;
    return *w_.PendingRecord;
  }

  HWND hwnd_ = nullptr;
  CurrentWindowData w_{};
  Tower* design_ = nullptr;
  std::vector<Tower*> items_;
  std::vector<SelectionInfo> records_;
};

TEST_F(EditorInput, KeyReleases) {
  CtrlKeyHeld = 1;
  EditorKeyUp(hwnd_, 'A');
  EXPECT_EQ(CtrlKeyHeld, 1);
  EditorKeyUp(hwnd_, VK_CONTROL);
  EXPECT_EQ(CtrlKeyHeld, 0);

  // Shift with the feedback shown only takes the mark down.
  w_.EditMode = Mode_EditSelection;
  // The extra bit 1 stands for unrelated state: the release must clear the feedback flag and leave
  // this one set.
  w_.StateFlags = kStateDragFeedback | 1;
  EditorKeyUp(hwnd_, VK_SHIFT);
  EXPECT_EQ(w_.StateFlags, 1u);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(w_.EditMode, Mode_EditSelection);

  // Without a selection Edit Selection ends.
  EditorKeyUp(hwnd_, VK_SHIFT);
  // The first release already cleared the feedback flag, so this one gets as far as looking at the
  // selection, which is still null.
  EXPECT_EQ(w_.EditMode, Mode_Idle);
  EXPECT_EQ(calls, Calls{"status"});

  // With one the ghost drawn without assist while Shift was held is
  // replaced by one with it.
  calls.clear();
  Select({{Item(Type_Track, 5), true}});
  w_.EditMode = Mode_AddNewPad;
  w_.AngleAssist = 2;
  w_.ShiftGhostShown = 1;
  EditorKeyUp(hwnd_, VK_SHIFT);
  // The first entry is the old ghost with assist 0, the second the new one with the window's own
  // value 2. The value itself must be back at 2 afterwards, as the next line checks.
  EXPECT_EQ(editorfakes::ghostAssist, (std::vector<int>{0, 2}));
  EXPECT_EQ(w_.AngleAssist, 2);
  EXPECT_EQ(w_.ShiftGhostShown, 0);
  EXPECT_EQ(w_.EditMode, Mode_AddNewPad);
  // A release whose press the view never saw leaves the ghost alone.
  editorfakes::ghostAssist.clear();
  EditorKeyUp(hwnd_, VK_SHIFT);
  EXPECT_TRUE(editorfakes::ghostAssist.empty());

  // Other modes ignore Shift.
  calls.clear();
  // The selection made above is still in place, so it is the mode alone that keeps the log empty.
  w_.EditMode = Mode_AddNewString;
  EditorKeyUp(hwnd_, VK_SHIFT);
  EXPECT_TRUE(calls.empty());
}

// Corners run round the rectangle from the first one: 0 and 2 are opposite, 1 shares y with 0, and
// 3 shares x with 0. Points snap down to multiples of 1000000, not to the nearest, as 20900000
// becoming 20000000 shows.
TEST_F(EditorInput, RectangleStepsSnapMoveAndSize) {
  auto& rect = Pending(Type_Rectangle).as<RectanglePayload>().rect;
  rect.corners[0] = {0, 0};
  rect.corners[1] = {4000000, 0};
  rect.corners[2] = {4000000, 2000000};
  rect.corners[3] = {0, 2000000};
  rect.centreX = 2000000;
  rect.centreY = 1000000;

  SetRectangleFirstCorner(hwnd_, w_, {10400000, 20900000});
  EXPECT_EQ(w_.EditMode, Mode_RectangleFirstCorner);
  EXPECT_EQ(calls, (Calls{"ghost 6", "ghost 6"}));
  EXPECT_EQ(rect.corners[0].x, 10000000);
  EXPECT_EQ(rect.corners[0].y, 20000000);
  // The whole rectangle shifts with its first corner: 10000000 plus the width 4000000 gives
  // 14000000, and the centre moves along to 10000000 + 2000000.
  EXPECT_EQ(rect.corners[2].x, 14000000) << "size kept";
  EXPECT_EQ(rect.corners[2].y, 22000000);
  EXPECT_EQ(rect.centreX, 12000000);

  calls.clear();
  // Both coordinates snap to the corner already set, 10000000 and 20000000, so no ghost has to be
  // redrawn.
  MoveRectangleFirstCorner(hwnd_, w_, {10999999, 20000001});
  EXPECT_TRUE(calls.empty()) << "the snapped point did not move";

  // Snaps to 16000000, 25000000 and becomes corner 2. Corner 0 stays, corner 1 takes the new x and
  // corner 3 the new y.
  MoveRectangleOppositeCorner(hwnd_, w_, {16500000, 25100000});
  EXPECT_EQ(calls, (Calls{"ghost 6", "ghost 6"}));
  EXPECT_EQ(rect.corners[0].x, 10000000);
  EXPECT_EQ(rect.corners[1].x, 16000000);
  EXPECT_EQ(rect.corners[1].y, 20000000);
  EXPECT_EQ(rect.corners[2].x, 16000000);
  EXPECT_EQ(rect.corners[2].y, 25000000);
  EXPECT_EQ(rect.corners[3].x, 10000000);
  EXPECT_EQ(rect.corners[3].y, 25000000);
  EXPECT_EQ(rect.centreX, 13000000);
  // The centre is halfway between 20000000 and 25000000 and is not snapped itself.
  EXPECT_EQ(rect.centreY, 22500000);

  calls.clear();
  MoveRectangleOppositeCorner(hwnd_, w_, {16000001, 25000001});
  EXPECT_TRUE(calls.empty());
}

// One handler serves all the clicks, and the mode decides which field a click sets: centre, start
// point, then pitch. Each accepted click snaps its point, moves the mode on by one step and logs
// two spiral draws.
TEST_F(EditorInput, SpiralStepsAdvanceTheModes) {
  auto& spiral = Pending(Type_Spiral).as<SpiralPayload>();
  w_.EditMode = Mode_AddNewSpiral;
  SpiralPlacementStep(hwnd_, w_, {5300000, 7800000});
  EXPECT_EQ(w_.EditMode, Mode_SetSpiralStartPoint);
  EXPECT_EQ(spiral.centre.x, 5000000);
  EXPECT_EQ(spiral.centre.y, 7000000);
  EXPECT_EQ(calls, (Calls{"spiral", "spiral"}));

  SpiralPlacementStep(hwnd_, w_, {8100000, 3000000});
  EXPECT_EQ(w_.EditMode, Mode_SetSpiralPitch);
  EXPECT_EQ(spiral.start.x, 8000000);

  // The pitch step is refused while the pitch is 0.
  calls.clear();
  // Beeps are compared with the count taken here, so earlier ones do not matter.
  const int beeps = pl3::BeepCount();
  SpiralPlacementStep(hwnd_, w_, {11000000, 7000000});
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(w_.EditMode, Mode_SetSpiralPitch);
  EXPECT_TRUE(calls.empty());

  // Any nonzero pitch opens the step, but its value is not kept. The click replaces 5 with the
  // distance from the start point (8000000, 3000000) to (11000000, 7000000): 3000000 across and
  // 4000000 up give 5000000.
  spiral.pitch = 5;
  SpiralPlacementStep(hwnd_, w_, {11000000, 7000000});
  EXPECT_EQ(w_.EditMode, Mode_SetSpiralEndPoint);
  EXPECT_EQ(spiral.pitch, 5000000) << "3-4-5 from the start point";
  EXPECT_EQ(calls, (Calls{"spiral", "spiral"}));

  // Past the last step, or without a record, only a beep.
  calls.clear();
  SpiralPlacementStep(hwnd_, w_, {0, 0});
  EXPECT_EQ(pl3::BeepCount(), beeps + 2);
  EXPECT_TRUE(calls.empty());
}

TEST_F(EditorInput, FinishingASpiral) {
  Pending(Type_Spiral).as<SpiralPayload>().pitch = 77;
  w_.EditMode = Mode_SetSpiralEndPoint;

  // Not yet past the start quadrant.
  editorfakes::arcQuadrant = 2;
  editorfakes::sweepQuadrants = 2;
  const int beeps = pl3::BeepCount();
  FinishSpiral(hwnd_, w_);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  ASSERT_NE(w_.PendingRecord, nullptr);
  EXPECT_TRUE(calls.empty());

  // A refused insertion keeps the spiral in hand.
  editorfakes::sweepQuadrants = 3;
  editorfakes::insertFails = true;
  FinishSpiral(hwnd_, w_);
  ASSERT_NE(w_.PendingRecord, nullptr);
  EXPECT_EQ(w_.EditMode, Mode_SetSpiralEndPoint);
  // The spiral is drawn once before the insertion and once more after the failure. On success the
  // second draw is missing, since there is no longer a spiral in hand.
  EXPECT_EQ(calls, (Calls{"spiral", "insert", "spiral"}));

  calls.clear();
  editorfakes::insertFails = false;
  FinishSpiral(hwnd_, w_);
  EXPECT_EQ(w_.PendingRecord, nullptr);
  EXPECT_EQ(w_.EditMode, Mode_Idle);
  EXPECT_EQ(calls, (Calls{"spiral", "insert", "menus 0", "cursor 0", "status"}));
  // Looks in the design itself rather than the log: the pitch 77 set on the pending record must
  // have reached the stored payload. The opened handle is the test's own to release.
  Tower* stored = OpenChildTower(design_, Type_Spiral);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(reinterpret_cast<SpiralPayload*>(TowerPayload(stored))->pitch, 77);
  ReleaseTower(&stored);

  // No record: the message, and idle all the same.
  calls.clear();
  w_.EditMode = Mode_SetSpiralEndPoint;
  // The successful finish above cleared the pending record, so this call runs without one.
  FinishSpiral(hwnd_, w_);
  ASSERT_FALSE(pl3::ResponderRecords().empty());
  EXPECT_EQ(pl3::ResponderRecords().back().text, "Error : Attempt to delete non-existent graphic.");
  EXPECT_EQ(pl3::ResponderRecords().back().caption, "Delete Graphic Error.");
  // Only the icon bits are compared, which leaves the message box free to carry other flags.
  EXPECT_EQ(pl3::ResponderRecords().back().flags & MB_ICONEXCLAMATION, UINT{MB_ICONEXCLAMATION});
  EXPECT_EQ(w_.EditMode, Mode_Idle);
  EXPECT_EQ(calls, (Calls{"menus 0", "cursor 0", "status"}));
}

TEST_F(EditorInput, EndItemPickClearsTheMarkAndReleases) {
  Tower* picked = Item(Type_Track, 300);
  // Bit 0x40 is set beside the selection mark to show that only the mark is cleared.
  TowerEntity(picked)->flags |= kEntitySelected | 0x40;
  w_.Selection = DuplicateTower(picked);
  w_.EditMode = 17;
  EndItemPick(hwnd_);
  // Read through the item's own handle, which stays valid because the window held a duplicate.
  // That the change shows here means both handles lead to the same entity.
  EXPECT_EQ(TowerEntity(picked)->flags & (kEntitySelected | 0x40), 0x40);
  EXPECT_EQ(w_.Selection, nullptr);
  EXPECT_EQ(w_.EditMode, Mode_Idle);
  EXPECT_EQ(calls, (Calls{"rect 300,300,310,310", "status"}));
}

TEST_F(EditorInput, DesignatorToggleNeedsOnlySymbolInstances) {
  Tower* a = InstanceWithDesignator(0x44);
  Tower* b = InstanceWithDesignator(0x08);
  items_.push_back(a);
  items_.push_back(b);
  Select({{a, true}, {b, true}});
  ToggleDesignatorVisibility(hwnd_);
  // The toggle flips bit 0x40 of each word on its own and keeps the rest: 0x44 becomes 0x04 and
  // 0x08 becomes 0x48. A mixed selection is therefore swapped, not brought to one state.
  EXPECT_EQ(DisplayWord(a), 0x04);
  EXPECT_EQ(DisplayWord(b), 0x48);
  EXPECT_EQ(calls, Calls{"redraw"});

  // A track among the primaries: nothing changes.
  calls.clear();
  Tower* track = Item(Type_Track, 0);
  Select({{a, true}, {track, true}});
  ToggleDesignatorVisibility(hwnd_);
  EXPECT_EQ(DisplayWord(a), 0x04);
  EXPECT_TRUE(calls.empty());

  // A secondary track does not count.
  Select({{track, false}, {b, true}});
  ToggleDesignatorVisibility(hwnd_);
  EXPECT_EQ(DisplayWord(b), 0x08);
}

TEST_F(EditorInput, SelectionChangeSetsModeMenusAndBox) {
  Tower* t1 = Item(Type_Track, 100);
  Tower* t2 = Item(Type_Track, 500);
  Tower* arc = Item(Type_Arc, 50);
  struct Case {
    std::vector<std::pair<Tower*, bool>> items;
    std::string menus;
  };
  const Case cases[] = {
      {{{t1, true}}, "menus 1001"},                       // one primary: its type with the item
      {{{t1, true}, {t2, true}}, "menus 1"},              // several of one type
      {{{t1, true}, {arc, true}}, "menus 21"},            // mixed types
      {{{arc, false}, {t2, true}}, "menus 1001"},         // secondaries do not count
  };
  for (const Case& c : cases) {
    calls.clear();
    gCommands.clear();
    // The original block origin is recorded only while the pointer is null, so each case must free
    // and clear it to start afresh.
    std::free(w_.OriginalBlockOrigin);
    w_.OriginalBlockOrigin = nullptr;
    w_.EditMode = Mode_Idle;
    Select(c.items);
    UpdateAfterSelectionChange(hwnd_, nullptr, 0);
    EXPECT_EQ(w_.EditMode, Mode_EditSelection);
    EXPECT_EQ(calls, (Calls{c.menus, "status"})) << c.menus;
    // The test runs no message loop, so the command has to reach the window procedure before the
    // handler returns.
    EXPECT_EQ(gCommands, std::vector<WPARAM>{484});
  }

  // The block origin is the first primary's point, recorded once.
  ASSERT_NE(w_.OriginalBlockOrigin, nullptr);
  // Comes from the last case, where the first record is secondary. The first primary is the second
  // record, whose point has x 107.
  EXPECT_EQ(w_.OriginalBlockOrigin->x, 107);
  EXPECT_EQ(w_.BlockOrigin.x, 107);
  Select({{t1, true}});
  UpdateAfterSelectionChange(hwnd_, nullptr, 0);
  // The new selection's primary sits at x 7, yet the origin recorded earlier stays.
  EXPECT_EQ(w_.OriginalBlockOrigin->x, 107);

  // With redraw: the selection's box joined with the given one.
  calls.clear();
  Select({{t1, true}, {t2, false}});
  const pl3::Box extra{90, 95, 200, 210};
  UpdateAfterSelectionChange(hwnd_, &extra, 1);
  // Secondary items count for the box, though not for the menus: {100, 100, 110, 110}, {500, 500,
  // 510, 510} and the given box join to {90, 95, 510, 510}.
  EXPECT_EQ(calls.back(), "rect 90,95,510,510");

  // No selection: idle, and the status bar says so.
  calls.clear();
  gCommands.clear();
  w_.SelectionList = nullptr;
  // Redraw is asked for, but with no selection and no given box there is no rectangle to log.
  UpdateAfterSelectionChange(hwnd_, nullptr, 1);
  EXPECT_EQ(w_.EditMode, Mode_Idle);
  EXPECT_EQ(calls, Calls{"status"});
  EXPECT_EQ(gCommands, std::vector<WPARAM>{484});

  // A pad name just taken up (42) is in hand, not selected: the move goes
  // on, and the status bar shows it; without the name the mode ends as any
  // other.
  PadLabelHead inHand{};
  // The cast gives both list entries the same pointer type, without which the loop's list would
  // not compile. The selection list is still null, so only the name in hand tells the two rounds
  // apart.
  for (PadLabelHead* held : {&inHand, static_cast<PadLabelHead*>(nullptr)}) {
    calls.clear();
    w_.EditMode = Mode_MovePadName;
    w_.PadLabelInHand = held;
    UpdateAfterSelectionChange(hwnd_, nullptr, 0);
    EXPECT_EQ(w_.EditMode, held ? Mode_MovePadName : Mode_Idle);
    EXPECT_EQ(calls, Calls{"status"});
  }
  // `inHand` is a local, so the window data must let go of its address before the test ends.
  w_.PadLabelInHand = nullptr;
  w_.EditMode = Mode_Idle;
}

TEST_F(EditorInput, GhostOfEachMode) {
  struct Case {
    std::uint8_t mode;
    int ghost;  // ModeGhost, -1 none
  };
  const Case cases[] = {
      {Mode_Idle, -1}, {Mode_PlacePadName, 8}, {Mode_MovePadName, 8},
      {Mode_NewSymbol, 2}, {Mode_PlaceShape, 2}, {Mode_PlaceDesignator, 3}, {Mode_PlaceAttributeLocator, 3},
      {Mode_MoveOrigin, 4}, {Mode_SetBlockOrigin, 4}, {Mode_NewPin, 5},
      {Mode_EditSelection, 6}, {Mode_AddNewPad, 6}, {Mode_AddNewSymbol, 6},
      {Mode_Measure, 7}, {Mode_EditNet, 7}, {Mode_PlaceMacroBlock, 7}, {Mode_AddNewString, 7}, {1, 7},
  };
  for (const Case& c : cases) {
    calls.clear();
    w_.EditMode = c.mode;
    GhostSelectionAndMode(hwnd_, nullptr);
    // Modes with a ghost of their own log that number, the others listed fall to 7, and Idle must
    // log nothing at all.
    const Calls expected = c.ghost < 0 ? Calls{} : Calls{"mode ghost " + std::to_string(c.ghost)};
    EXPECT_EQ(calls, expected) << int{c.mode};
  }

  // The drag rectangles come first; another window draws nothing.
  calls.clear();
  w_.EditMode = Mode_EditSelection;
  w_.DragFlags = kDragActive | kDragPrintZone;
  GhostSelectionAndMode(hwnd_, nullptr);
  EXPECT_EQ(calls, (Calls{"mode ghost 0", "mode ghost 1", "mode ghost 6"}));
  calls.clear();
  // The drag flags and mode are still set, so either call would log three ghosts if it were not
  // turned away: the first for a foreign window handle, the second for lack of active window data.
  GhostSelectionAndMode(reinterpret_cast<void*>(0x1234), nullptr);
  ActiveWindowData = nullptr;
  GhostSelectionAndMode(hwnd_, nullptr);
  EXPECT_TRUE(calls.empty());
}

TEST_F(EditorInput, ItemGhostDropsTheAssistWhileAnItemIsPicked) {
  w_.AngleAssist = 1;
  w_.EditMode = 1;
  GhostSelectionAndMode(hwnd_, nullptr);
  w_.Selection = DuplicateTower(Item(Type_Track, 0));
  GhostSelectionAndMode(hwnd_, nullptr);
  w_.EditMode = Mode_Measure;
  GhostSelectionAndMode(hwnd_, nullptr);
  // One entry per call: mode 1 with nothing picked keeps assist 1, the same mode with a picked
  // item draws with 0, and Measure keeps 1 despite the pick. The window's own value is unchanged
  // afterwards.
  EXPECT_EQ(editorfakes::ghostAssist, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(w_.AngleAssist, 1);
}

// Runs the same checks on both kinds of copy, which share a layout: layer byte at offset 8 of the
// info record, with a transform beside it. Two flips take the layer from 1 to 2 to 32.
TEST_F(EditorInput, DesignatorAndAttributeCopiesFlipThroughTheRing) {
  for (std::uint16_t code : {std::uint16_t{Type_DesignatorData}, kTypeAttributeLocatorGroup}) {
    const std::uint16_t infoCode = code == Type_DesignatorData ? std::uint16_t{Type_DesignatorInfo}
                                                               : kTypeAttributeLocatorInfo;
    Tower* copy = InsertEmptyEntity(design_, code);
    items_.push_back(copy);
    std::uint8_t info[20] = {};
    info[8] = 1;
    Tower* t = InsertEntity(copy, sizeof info, infoCode, info);
    ReleaseTower(&t);
    pl3::Transform placed = pl3::kIdentityTransform;
    // A recognisable offset, to show that mirroring changes the sign of `a` but leaves the
    // position alone.
    placed.tx = 99;
    t = InsertEntity(copy, sizeof placed, Type_Transform, &placed);
    ReleaseTower(&t);
    // Both pointers are taken once and read after each flip, so the checks depend on the flip
    // editing the records in place.
    auto* layer = static_cast<std::uint8_t*>(GetEntityData(copy, infoCode)) + 8;
    auto* transform = static_cast<pl3::Transform*>(GetEntityData(copy, Type_Transform));

    EXPECT_EQ(FlipInsertionToOtherSide(copy), 1);
    EXPECT_EQ(*layer, 2);
    EXPECT_EQ(transform->a, pl3::kFixedOne) << "layers 1 and 2 lie on one side";
    EXPECT_EQ(FlipInsertionToOtherSide(copy), 1);
    EXPECT_EQ(*layer, 32);
    EXPECT_EQ(transform->a, -pl3::kFixedOne) << "crossing to the bottom mirrors";
    EXPECT_EQ(transform->d, pl3::kFixedOne);
    EXPECT_EQ(transform->tx, 99);
  }
  // A copy without its info record is left alone.
  Tower* bare = InsertEmptyEntity(design_, Type_DesignatorData);
  items_.push_back(bare);
  EXPECT_EQ(FlipInsertionToOtherSide(bare), 0);
}

}  // namespace
