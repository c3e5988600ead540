/*
 * Checks how a selection travels from one editor window through the clipboard copy under
 * ProgramTower and back into a window's selection, for board tracks and for schematic symbols and
 * net names. Copy, cut and paste take no design argument and work on ActiveWindowData, so a test
 * copies first and then makes the destination window, which becomes the active one. Results are
 * read back from the towers, from the selection records, and from the calls, message boxes and
 * beeps that the fakes record. The later tests follow what a paste must rewrite or bring along:
 * size indexes, symbol definitions and attribute ids.
 */
#include "edit/clipboard.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/startup_seams.h"
#include "edit/edit_modes.h"
#include "edit/key_command_seams.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/graphic_records.h"
#include "objects/locator_dispatch.h"
#include "objects/payload_access.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"
#include "tests/edit/clipboard_fakes.h"
#include "tests/edit/engine_fakes.h"
#include "tests/store/tower_test_support.h"

// The clipboard copy is a child of this tower. SetUp gives each test a new one, so no test sees a
// copy stored by an earlier one.
extern Tower* ProgramTower;

namespace pl3 {
// Stands in pl3 and not in the unnamed namespace below, because the comparison inside EXPECT_EQ
// finds it by argument-dependent lookup in the namespace of Point. Moved out of pl3, the point
// checks would no longer compile.
static bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
}  // namespace pl3

namespace {

constexpr std::uint16_t kDefinition = 25;
constexpr std::uint16_t kPlacedSymbol = 30;
constexpr std::uint16_t kPlacedPin = 33;
// A pin link is two 32-bit words: the node of the definition's pin, then that pin's Xref. A paste
// has to rewrite the first word, as the node differs from one schematic to the next, and finds the
// right pin by the second.
constexpr std::uint16_t kPinLink = 11002;
// The layer the test tracks lie on. MakeWindow marks it present, and a test that clears that mark
// sees the track left out of the paste.
constexpr std::uint8_t kTrackLayer = 1;

// Builds an entry that is switched on and not yet tied to an index. value2 matters for sizes with
// two measures, such as rectangles, and stays 0 for the others.
SizeEntry Entry(const char* name, std::uint8_t unit, std::int32_t v1, std::int32_t v2 = 0) {
  SizeEntry e{};
  e.index = kNewSizeEntry;
  e.flags = kSizeEntryOn;
  e.unit = unit;
  e.value1 = v1;
  e.value2 = v2;
  SetSizeEntryName(e, name);
  return e;
}

// A horizontal track 1000 units long, so Track(111) runs from (111, 0) to (1111, 0). The tests use
// x1 as the mark by which they tell one track from another after a copy or paste. With sizeFlags 0
// the track has its own width of 50 and does not look at the size table.
LinePayload Track(std::int32_t x1, std::uint32_t sizeIndex = 0, std::uint16_t sizeFlags = 0) {
  LinePayload t{};
  t.head.layer = kTrackLayer;
  t.head.sizeFlags = sizeFlags;
  t.head.sizeIndex = sizeIndex;
  t.head.transform = pl3::kIdentityTransform;
  t.width = 50;
  t.x1 = x1;
  t.y1 = 0;
  t.x2 = x1 + 1000;
  t.y2 = 0;
  return t;
}

// Stores the bytes of the struct as they are, so T has to be a plain payload record. The returned
// handle belongs to the caller, who releases it or hands it to Select.
template <typename T>
Tower* Put(const Tower* parent, std::uint16_t code, const T& payload) {
  return InsertEntity(parent, sizeof payload, code, &payload);
}

// For children that nobody needs to reach again: the handle is released at once, while the entity
// stays in its parent.
void Add(const Tower* parent, std::uint16_t code, const void* data, std::uint32_t size) {
  Tower* t = InsertEntity(parent, size, code, data);
  ReleaseTower(&t);
}

// The codes of the clipboard copy's children, in tower order.
std::vector<int> ClipboardCodes() {
  // Without a clipboard copy the list comes back empty. The child cursor starts before the first
  // child, so FindNextEntity has to run before LastLevel is read, also for the first one.
  std::vector<int> codes;
  Tower* clip = FindClipboardCopy();
  Tower* child = clip ? GetAllChildrenTower(clip) : nullptr;
  while (child && FindNextEntity(child)) codes.push_back(LastLevel(child).typeCode);
  ReleaseTower(&child);
  ReleaseTower(&clip);
  return codes;
}

// The first x of the track stored in the clipboard, -1 without one.
std::int32_t ClipboardTrackX() {
  Tower* clip = FindClipboardCopy();
  const std::uint8_t* p = clip ? ChildPayloadOfAtLeast(clip, Type_Track, sizeof(LinePayload)) : nullptr;
  // The value is taken while the clipboard handle is still held, since p points at payload bytes
  // reached through it.
  const std::int32_t x = p ? ReadI32(p, offsetof(LinePayload, x1)) : -1;
  ReleaseTower(&clip);
  return x;
}

// Walks a cursor of its own, so t keeps its position and can be a handle the test goes on using.
int CountChildren(const Tower* t, std::uint16_t code) {
  int n = 0;
  Tower* child = GetChildTower(t, code);
  while (child && FindNextEntity(child)) ++n;
  ReleaseTower(&child);
  return n;
}

// Gives each test a fresh program tower, a board and an active window on that board. The windows
// live as long as the fixture, so a test can paste into a second one while the first still holds
// its selection. Towers a test makes itself it also releases, except for item handles given to
// Select, which belong to the selection record from then on.
class ClipboardTest : public testing::Test {
 protected:
  // The store has to run before the first entity is made, and the board has to exist before the
  // window that shows it. The responder records are cleared last, so a test counts just its own
  // message boxes.
  void SetUp() override {
    towertest::EnsureStoreStarted();
    ProgramTower = towertest::NewTopLevelEntity(211);
    pcb_ = towertest::NewTopLevelEntity(Type_PCB);
    window_ = MakeWindow(kEditorPcb, pcb_);
    pl3::ClearResponderRecords();
  }
  // Selection records hold handles into the designs, so they go before the board and program
  // towers are released.
  void TearDown() override {
    for (auto& w : windows_) {
      ClearSelection(*w);
      FreeSizeTable(w->sizeTable);
    }
    // The active window is owned by windows_ and goes with the fixture, so the global must not
    // keep pointing at it.
    if (ActiveWindowData && ActiveWindowData != &DefaultBlock()) ActiveWindowData = nullptr;
    if (view_) DestroyWindow(view_);
    ReleaseTower(&pcb_);
    ReleaseTower(&ProgramTower);
  }

  static CurrentWindowData& DefaultBlock() {
    static CurrentWindowData block;
    return block;
  }

  // Makes the new window the active one, which decides where the next copy or paste works. The
  // returned pointer stays good when more windows are added, because the vector holds unique_ptrs
  // and moves only those.
  CurrentWindowData* MakeWindow(std::uint32_t kind, Tower* design) {
    windows_.push_back(std::make_unique<CurrentWindowData>(kind, design));
    CurrentWindowData* w = windows_.back().get();
    // The window keeps the table as a raw pointer, so the ownership is given up here and TearDown
    // frees it with FreeSizeTable.
    w->sizeTable = NewSizeTable().release();
    w->layerTable.layers[kTrackLayer].flags |= kLayerPresent;
    ActiveWindowData = w;
    return w;
  }

  // Drops the records but not the items: releasing the handles leaves the entities in their
  // design. A test may call this at any point and TearDown calls it again for the same window, so
  // both pointers are set to null after freeing.
  static void ClearSelection(CurrentWindowData& w) {
    for (SelectionInfo* r = w.SelectionList; r;) {
      // Read before the record is freed, as r can't be followed afterwards.
      SelectionInfo* next = r->next;
      ReleaseTower(&r->workingCopy);
      ReleaseTower(&r->original);
      ReleaseTower(&r->copyInstanceInfo);
      std::free(r);
      r = next;
    }
    w.SelectionList = nullptr;
    std::free(w.OriginalBlockOrigin);
    w.OriginalBlockOrigin = nullptr;
  }

  // Selects an item of the window's design as a primary record (the item
  // itself stands for the working copy).
  static void Select(CurrentWindowData& w, Tower* item, bool primary = true) {
    // calloc leaves every field that is not set below zero or null, so original and
    // copyInstanceInfo hold no handle, and the record matches the std::free in ClearSelection.
    auto* r = static_cast<SelectionInfo*>(std::calloc(1, sizeof(SelectionInfo)));
    // New records go in front, so the list runs from the last item selected to the first.
    r->next = w.SelectionList;
    if (w.SelectionList) w.SelectionList->prev = r;
    r->workingCopy = item;
    r->flags = primary ? kSelectionPrimary : 0;
    // The selected state is set on the entity as well, which lets the copy test show that these
    // bits do not reach the clipboard.
    TowerEntity(item)->flags |= kEntitySelected | kEntitySelectedPart | kEntityHighlighted;
    w.SelectionList = r;
  }

  // An editor view for the boxes to belong to: closed, they hand the
  // keyboard back to it.
  HWND View() {
    // The window is made at the first call and kept in view_, so later calls in a test return the
    // same handle and a box's owner can be compared with View(). It is never shown, and TearDown
    // destroys it.
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "ClipboardTestView";
    RegisterClassA(&wc);
    if (!view_) view_ = CreateWindowExA(0, "ClipboardTestView", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                        nullptr, nullptr, nullptr);
    return view_;
  }

  // The handle from Put passes straight to the selection record, so the caller has nothing to
  // release.
  void SelectTrack(std::int32_t x1, std::uint32_t sizeIndex = 0, std::uint16_t sizeFlags = 0) {
    Select(*window_, Put(pcb_, Type_Track, Track(x1, sizeIndex, sizeFlags)));
  }
  // The track at x 111 copied with the block origin (1000, 2000), and a
  // window on another board with its cursor at (10, 20) to paste into.
  CurrentWindowData* CopyTrackForAnotherBoard(Tower* board) {
    // The block origin is set before the copy, because the copy stores it as the clipboard origin.
    // The second window is made after the copy, since making it changes the active window. If the
    // copy fails the result is null, which the callers assert on.
    window_->BlockOrigin = {1000, 2000};
    SelectTrack(111);
    if (CopySelectionToClipboard(nullptr) != 1) return nullptr;
    CurrentWindowData* w = MakeWindow(kEditorPcb, board);
    w->Cursor = {10, 20};
    return w;
  }
  void SelectVia() {
    // The payload is left zero, since the tests judge the item by its type code.
    std::uint8_t via[68] = {};
    Select(*window_, InsertEntity(pcb_, sizeof via, Type_Via, via));
  }

  Tower* pcb_ = nullptr;
  HWND view_ = nullptr;
  // The window on pcb_. It is no longer the active one once a test has called MakeWindow again.
  CurrentWindowData* window_ = nullptr;
  std::vector<std::unique_ptr<CurrentWindowData>> windows_;
};

TEST_F(ClipboardTest, CopyableTypesAndLocatorKinds) {
  // Types in these two lists are judged by the code alone, so no payload is passed. Locators and
  // holes further down also depend on what their payload says.
  for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 19, 28, 29, 30, 35, 37, 38, 39, 41, 45, 46, 47, 49})
    EXPECT_EQ(IsCopyableItem(static_cast<std::uint16_t>(type), nullptr, 0), 1) << type;
  for (int type : {11, 17, 18, 21, 22, 23, 24, 26, 34, 36, 40, 48, 106, 141})
    EXPECT_EQ(IsCopyableItem(static_cast<std::uint16_t>(type), nullptr, 0), 0) << type;
  LocatorPayload locator{};
  // A locator is copyable or not by its kind: of the kinds 0 to 17, nine are accepted.
  for (std::uint16_t kind = 0; kind < 18; ++kind) {
    locator.kind = kind;
    const bool copyable = kind == 1 || kind == 3 || kind == 4 || kind == 6 || kind == 9 || kind == 10 ||
                          kind == 13 || kind == 14 || kind == 15;
    EXPECT_EQ(IsCopyableItem(Type_AttributeLocator, reinterpret_cast<const std::uint8_t*>(&locator), sizeof locator),
              copyable ? 1 : 0)
        << kind;
  }
  // Without a payload the kind can't be read, and the locator is refused.
  EXPECT_EQ(IsCopyableItem(Type_AttributeLocator, nullptr, 0), 0);
  // A via is a hole with the via flag: an other object, where a drill hole is copied.
  HolePayload hole{};
  // Points at hole itself, so the second call sees the via flag set in between.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&hole);
  EXPECT_EQ(IsCopyableItem(Type_Hole, bytes, sizeof hole), 1);
  hole.hole.flags = kHoleIsVia;
  EXPECT_EQ(IsCopyableItem(Type_Hole, bytes, sizeof hole), 0);
}

TEST_F(ClipboardTest, CopyStoresTheItemsOriginAndSizesWithStateBitsCleared) {
  // The track selected below has size flags 0 and so refers to no entry. That the name still turns
  // up in the stored record shows that the copy brings the window's sizes along whether or not an
  // item uses them.
  window_->sizeTable->lists[SizeKind_Lines].entries.push_back(Entry("Thin Line", 0, 100));
  window_->BlockOrigin = {1000, 2000};
  SelectTrack(7);
  EXPECT_EQ(ProgramClipboardRootType(), 0);  // the frame greys Paste
  ASSERT_EQ(CopySelectionToClipboard(nullptr), 1);
  EXPECT_EQ(ProgramClipboardRootType(), Type_PCB);
  EXPECT_EQ(ClipboardCodes(), (std::vector<int>{Type_Track, Type_Origin, Type_SizeTableRecord}));
  Tower* clip = FindClipboardCopy();
  ASSERT_NE(clip, nullptr);
  // The type of the design copied from stands at byte 4 of the clipboard entity's payload.
  EXPECT_EQ(ReadU16(TowerPayload(clip), 4), Type_PCB);
  Tower* track = GetChildTower(clip, Type_Track);
  ASSERT_NE(FindNextEntity(track), nullptr);
  EXPECT_EQ(TowerEntity(track)->flags & (kEntitySelected | kEntitySelectedPart | kEntityHighlighted), 0);
  // The origin record starts with x and y as 32-bit numbers at bytes 0 and 4.
  const std::uint8_t* origin = ChildPayloadOfAtLeast(clip, Type_Origin, 12);
  ASSERT_NE(origin, nullptr);
  EXPECT_EQ(ReadI32(origin, 0), 1000);
  EXPECT_EQ(ReadI32(origin, 4), 2000);
  const char* sizes = reinterpret_cast<const char*>(ChildPayloadOfAtLeast(clip, Type_SizeTableRecord, 1));
  ASSERT_NE(sizes, nullptr);
  EXPECT_NE(std::strstr(sizes, "Thin Line"), nullptr);
  ReleaseTower(&track);
  ReleaseTower(&clip);
  EXPECT_EQ(enginefakes::CallsStartingWith("change menu"), (std::vector<std::string>{"change menu 1"}));
}

TEST_F(ClipboardTest, ATrackAndAViaAskAndOkStoresTheTrackWhileCancelKeepsTheOldCopy) {
  struct Case {
    int answer;
    int result;
    std::int32_t storedX;
  };
  // Each round first stores the track at 111 and then tries to copy 222 together with a via, so
  // the x found in the clipboard tells which copy it holds: 222 after OK, 111 after Cancel.
  for (const Case& c : {Case{IDOK, 1, 222}, Case{IDCANCEL, 0, 111}}) {
    ClearSelection(*window_);
    SelectTrack(111);
    ASSERT_EQ(CopySelectionToClipboard(nullptr), 1);
    ClearSelection(*window_);
    SelectTrack(222);
    SelectVia();
    pl3::ClearResponderRecords();
    // The answer is queued before the copy, because the box takes it while the copy runs.
    pl3::PushButtonAnswer(c.answer);
    EXPECT_EQ(CopySelectionToClipboard(View()), c.result);
    ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
    EXPECT_EQ(pl3::ResponderRecords()[0].text,
              "Only graphical primitives can be copied to the clipboard. Ignore other object(s) and continue?");
    EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Copy Selection");
    EXPECT_EQ(pl3::ResponderRecords()[0].owner, View()) << "the box belongs to the editor window";
    EXPECT_EQ(ClipboardTrackX(), c.storedX);
    const std::vector<int> codes = ClipboardCodes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), Type_Via), 0);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), Type_Track), 1);
  }
  // Of the four copy calls in the two rounds three succeed, yet one copy remains: a new copy takes
  // the place of the old one and does not add to it.
  EXPECT_EQ(CountChildren(ProgramTower, Type_ClipboardCopy), 1);
}

TEST_F(ClipboardTest, AViaAloneIsRefusedAndTheOldCopyStays) {
  SelectTrack(111);
  ASSERT_EQ(CopySelectionToClipboard(nullptr), 1);
  ClearSelection(*window_);
  SelectVia();
  pl3::ClearResponderRecords();
  // No answer is queued here. With nothing copyable in the selection there is no question to put,
  // just a notice and the result 0.
  EXPECT_EQ(CopySelectionToClipboard(View()), 0);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Only graphical primitives can be copied to the clipboard.");
  EXPECT_EQ(pl3::ResponderRecords()[0].owner, View());
  EXPECT_EQ(ClipboardTrackX(), 111);
}

TEST_F(ClipboardTest, AnEmptySelectionBeepsAndStoresAnEmptyCopy) {
  SelectTrack(111);
  ASSERT_EQ(CopySelectionToClipboard(nullptr), 1);
  ClearSelection(*window_);
  const int beeps = pl3::BeepCount();
  // The result is 1, as for a normal copy, and the old track is gone: what is left is the origin
  // and the size table. This differs from a refused selection, which keeps the old copy.
  EXPECT_EQ(CopySelectionToClipboard(nullptr), 1);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(ClipboardCodes(), (std::vector<int>{Type_Origin, Type_SizeTableRecord}));
}

TEST_F(ClipboardTest, PasteWithoutACopyBeeps) {
  const int beeps = pl3::BeepCount();
  PasteFromClipboard(nullptr);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(window_->SelectionList, nullptr);
}

TEST_F(ClipboardTest, APcbCopyIsRefusedByAShapeEditor) {
  SelectTrack(111);
  ASSERT_EQ(CopySelectionToClipboard(nullptr), 1);
  Tower* shape = towertest::NewTopLevelEntity(Type_ShapeDefinition);
  // Making the shape window after the copy turns it into the target of the paste. The refusal has
  // to come before anything is inserted, so the selection, the edit mode and the shape's children
  // are all checked to be untouched.
  CurrentWindowData* shapeWindow = MakeWindow(kEditorShape, shape);
  pl3::ClearResponderRecords();
  PasteFromClipboard(View());
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "You cannot copy from the PCB editor to the shape editor.");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Copy Selection");
  EXPECT_EQ(pl3::ResponderRecords()[0].owner, View());
  EXPECT_EQ(shapeWindow->SelectionList, nullptr);
  EXPECT_EQ(shapeWindow->EditMode, 0);
  EXPECT_EQ(CountChildren(shape, Type_Track), 0);
  ReleaseTower(&shape);
}

TEST_F(ClipboardTest, EditorNames) {
  EXPECT_STREQ(ClipboardEditorName(25), "the schematic symbol editor");
  EXPECT_STREQ(ClipboardEditorName(102), "the PCB editor");
  EXPECT_STREQ(ClipboardEditorName(104), "the schematic editor");
  EXPECT_STREQ(ClipboardEditorName(105), "the symbol editor");
  EXPECT_STREQ(ClipboardEditorName(109), "the shape editor");
  EXPECT_STREQ(ClipboardEditorName(115), "the pad stack editor");
  // A code without an editor gives a printable text and not a null pointer, so the result can go
  // into a message as it is.
  EXPECT_STREQ(ClipboardEditorName(103), "[NULL]");
}

TEST_F(ClipboardTest, PasteTwiceHangsTheBlockOnTheCursorEachTime) {
  Tower* other = towertest::NewTopLevelEntity(Type_PCB);
  CurrentWindowData* w = CopyTrackForAnotherBoard(other);
  ASSERT_NE(w, nullptr);
  clipboardfakes::handle = {5000, 6000};

  PasteFromClipboard(nullptr);
  ASSERT_NE(w->SelectionList, nullptr);
  const SelectionInfo& r = *w->SelectionList;
  EXPECT_EQ(r.next, nullptr);
  EXPECT_EQ(r.flags & kSelectionPrimary, kSelectionPrimary);
  EXPECT_EQ(r.original, nullptr);
  // The grab point is the cursor plus the handle's offset from the clipboard origin: 10 + 5000 -
  // 1000 = 4010 and 20 + 6000 - 2000 = 4020.
  EXPECT_EQ(r.grabPoint, (pl3::Point{10 + 5000 - 1000, 20 + 6000 - 2000}));
  EXPECT_EQ(r.currentPoint, r.grabPoint);
  EXPECT_EQ(TowerEntity(r.workingCopy)->flags & 0x24, 0x24);
  // The item itself still stands where it was copied from. Its coordinates change when the block
  // is moved, not by the paste.
  EXPECT_EQ(ReadI32(TowerPayload(r.workingCopy), offsetof(LinePayload, x1)), 111);
  EXPECT_EQ(w->EditMode, Mode_EditSelection);
  ASSERT_NE(w->OriginalBlockOrigin, nullptr);
  EXPECT_EQ(*w->OriginalBlockOrigin, (pl3::Point{1000, 2000}));
  EXPECT_EQ(w->BlockOrigin, (pl3::Point{1000, 2000}));

  PasteFromClipboard(nullptr);
  ASSERT_NE(w->SelectionList, nullptr);
  ASSERT_NE(w->SelectionList->next, nullptr);
  // Both pasted tracks are in the board, and the next check shows that pasting leaves the
  // clipboard's own track as it was.
  EXPECT_EQ(CountChildren(other, Type_Track), 2);
  EXPECT_EQ(ClipboardTrackX(), 111);
  ReleaseTower(&other);
}

// A paste while a block is in hand joins it where it hangs: its items stand
// as the block's own pasted items do, not where they were copied from, and
// the block origin and the original one stay.
TEST_F(ClipboardTest, APasteWhileABlockIsInHandJoinsItWhereItHangs) {
  Tower* other = towertest::NewTopLevelEntity(Type_PCB);
  CurrentWindowData* w = CopyTrackForAnotherBoard(other);
  ASSERT_NE(w, nullptr);
  PasteFromClipboard(nullptr);
  ASSERT_NE(w->SelectionList, nullptr);
  // The mouse brings the clipboard origin to the cursor.
  ASSERT_EQ(MoveSelectionArray(w->SelectionList, 10 - 1000, 20 - 2000), 1);
  // Kept so that the second paste can be told from the first: its record must stand in front of
  // this one. The move by (-990, -1980) took the track from 111 to -879.
  SelectionInfo* first = w->SelectionList;
  ASSERT_EQ(ReadI32(TowerPayload(first->workingCopy), offsetof(LinePayload, x1)), 111 + 10 - 1000);

  PasteFromClipboard(nullptr);
  ASSERT_NE(w->SelectionList, first);
  EXPECT_EQ(w->SelectionList->next, first);
  // The new track is shifted by the block origin less the clipboard origin, 10 - 1000 = -990, and
  // so lands at -879 beside the first. Without that shift it would stand at 111, away from the
  // block in hand.
  EXPECT_EQ(ReadI32(TowerPayload(w->SelectionList->workingCopy), offsetof(LinePayload, x1)), 111 + 10 - 1000);
  EXPECT_EQ(ReadI32(TowerPayload(first->workingCopy), offsetof(LinePayload, x1)), 111 + 10 - 1000);
  // The move carried the block origin from (1000, 2000) to (10, 20). The second paste must not set
  // it back, or the next mouse move would be reckoned from the wrong point.
  EXPECT_EQ(w->BlockOrigin, (pl3::Point{10, 20}));
  ASSERT_NE(w->OriginalBlockOrigin, nullptr);
  EXPECT_EQ(*w->OriginalBlockOrigin, (pl3::Point{1000, 2000}));
  EXPECT_EQ(CountChildren(other, Type_Track), 2);
  ReleaseTower(&other);
}

TEST_F(ClipboardTest, ItemsOnLayersTheDestinationDoesNotUseAreLeftOut) {
  SelectTrack(111);
  ASSERT_EQ(CopySelectionToClipboard(nullptr), 1);
  Tower* other = towertest::NewTopLevelEntity(Type_PCB);
  CurrentWindowData* w = MakeWindow(kEditorPcb, other);
  // Takes back the mark that MakeWindow set, so the one item on the clipboard has no layer to go
  // to. With nothing left to paste, no selection starts and the edit mode stays 0.
  w->layerTable.layers[kTrackLayer].flags &= ~kLayerPresent;
  pl3::ClearResponderRecords();
  PasteFromClipboard(View());
  EXPECT_EQ(w->SelectionList, nullptr);
  EXPECT_EQ(w->EditMode, 0);
  EXPECT_EQ(CountChildren(other, Type_Track), 0);
  // Not silently: the designer is told what stayed behind.
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text,
            "1 item(s) on layers this design does not use were left out of the paste.");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Copy Selection");
  ReleaseTower(&other);
}

TEST_F(ClipboardTest, CutCopiesDeletesTheSelectionAndPastesBack) {
  SelectTrack(333);
  EXPECT_EQ(CutSelectionToClipboard(nullptr), 1);
  // The deletion is seen as a recorded call, and the test clears the selection itself before it
  // pastes.
  EXPECT_EQ(enginefakes::CallsStartingWith("selection deleted").size(), 1u);
  EXPECT_EQ(CountChildren(pcb_, Type_ModifiedNote), 1);
  ClearSelection(*window_);
  PasteFromClipboard(nullptr);
  ASSERT_NE(window_->SelectionList, nullptr);
  EXPECT_EQ(ReadI32(TowerPayload(window_->SelectionList->workingCopy), offsetof(LinePayload, x1)), 333);

  // A refused cut deletes nothing.
  ClearSelection(*window_);
  SelectVia();
  // The first cut has left its own record, which would hide whether the refused one deleted
  // anything.
  enginefakes::calls.clear();
  EXPECT_EQ(CutSelectionToClipboard(nullptr), 0);
  EXPECT_TRUE(enginefakes::CallsStartingWith("selection deleted").empty());
}

// ---- Size re-mapping ---------------------------------------------------------------------

TEST_F(ClipboardTest, SizesReMapByNameUnitAndValueElseTurnExplicit) {
  struct Case {
    const char* what;
    std::uint16_t type;
    std::uint32_t kind;
    SizeEntry source;
    SizeEntry destination;
    int remapped;
  };
  // A row sets one source entry against one destination entry. Name, unit and value have to agree,
  // for rectangles the second value too. The two font rows show the exception: a font matches
  // although the units differ, but not when the value does.
  const Case cases[] = {
      {"same line", Type_Track, SizeKind_Lines, Entry("Thin Line", 0, 100), Entry("Thin Line", 0, 100), 1},
      {"other value", Type_Track, SizeKind_Lines, Entry("Thin Line", 0, 100), Entry("Thin Line", 0, 101), 0},
      {"other unit", Type_Track, SizeKind_Lines, Entry("Thin Line", 0, 100), Entry("Thin Line", 2, 100), 0},
      {"other name", Type_Track, SizeKind_Lines, Entry("Thin Line", 0, 100), Entry("Thick Line", 0, 100), 0},
      {"circle", Type_Circle, SizeKind_Circles, Entry("C", 1, 7), Entry("C", 1, 7), 1},
      {"rectangle second value", Type_Rectangle, SizeKind_Rectangles, Entry("R", 0, 5, 6), Entry("R", 0, 5, 7), 0},
      {"rectangle", Type_Rectangle, SizeKind_Rectangles, Entry("R", 0, 5, 6), Entry("R", 0, 5, 6), 1},
      {"font of another unit", Type_Text, SizeKind_Fonts, Entry("F", 0, 12), Entry("F", kSizeUnitNone, 12), 1},
      {"font of another value", Type_Text, SizeKind_Fonts, Entry("F", 0, 12), Entry("F", 0, 14), 0},
  };
  for (const Case& c : cases) {
    SizeTable source, destination;
    // The wanted entry stands at index 1 in the source and at index 2 in the destination, behind
    // fillers that match nothing. A result of 2 therefore proves a search, where an index merely
    // kept would still read 1.
    source[c.kind].entries = {Entry("a", 0, 1, 1), c.source};
    destination[c.kind].entries = {Entry("x", 0, 2, 2), Entry("y", 0, 3, 3), c.destination};
    std::uint8_t payload[128] = {};
    auto* head = reinterpret_cast<GraphicHead*>(payload);
    head->sizeFlags = kSizeByIndex;
    head->sizeIndex = 1;
    EXPECT_EQ(RemapPastedSize(payload, sizeof payload, c.type, &source, &destination), c.remapped) << c.what;
    if (c.remapped) {
      EXPECT_EQ(head->sizeIndex, 2u) << c.what;
      EXPECT_EQ(head->sizeFlags, kSizeByIndex) << c.what;
    } else {
      // With no match the index would name some unrelated entry of the destination, so the
      // by-index flag gives way to the custom one.
      EXPECT_EQ(head->sizeFlags, kSizeCustom) << c.what;
    }
  }
}

TEST_F(ClipboardTest, SizeReMappingEdges) {
  SizeTable source, destination;
  source[SizeKind_Lines].entries = {Entry("Thin Line", 0, 100)};
  destination[SizeKind_Lines].entries = {Entry("Thin Line", 0, 100)};
  // Returns the flags and the index together, so a check also shows that the index stays as it was
  // when nothing matches.
  auto remap = [&](std::uint16_t type, std::uint16_t flags, std::uint32_t index) {
    std::uint8_t payload[128] = {};
    auto* head = reinterpret_cast<GraphicHead*>(payload);
    head->sizeFlags = flags;
    head->sizeIndex = index;
    RemapPastedSize(payload, sizeof payload, type, &source, &destination);
    return std::pair<int, int>(head->sizeFlags, static_cast<int>(head->sizeIndex));
  };
  // An explicit or custom size is left alone.
  EXPECT_EQ(remap(Type_Track, 0, 5), (std::pair<int, int>(0, 5)));
  EXPECT_EQ(remap(Type_Track, kSizeByIndex | kSizeCustom, 5), (std::pair<int, int>(kSizeByIndex | kSizeCustom, 5)));
  // An index past the stored list finds nothing.
  EXPECT_EQ(remap(Type_Track, kSizeByIndex, 4), (std::pair<int, int>(kSizeCustom, 4)));
  // A type outside the explicit list keeps its flags when nothing matches.
  EXPECT_EQ(remap(Type_ThinLine, kSizeByIndex, 4), (std::pair<int, int>(kSizeByIndex, 4)));
  // Dots are never matched.
  source[SizeKind_Dots].entries = {Entry("Connected Dot", 0, 5)};
  destination[SizeKind_Dots].entries = {Entry("Connected Dot", 0, 5)};
  EXPECT_EQ(RemapPastedSize(nullptr, 0, Type_Track, &source, &destination), 0);
}

TEST_F(ClipboardTest, APastedTrackTakesTheDestinationsEntryOfItsSizeName) {
  // Values a whole number of thou, which the stored size text keeps exactly.
  constexpr std::int32_t kThou = 36576;
  // The track at 111 uses "Thin Line" at index 1, which the destination holds with the same value
  // at index 2. The track at 222 uses "Thick" at index 0, which is 90 thou here and 91 there, so
  // it must end up custom.
  window_->sizeTable->lists[SizeKind_Lines].entries = {Entry("Thick", 0, 90 * kThou), Entry("Thin Line", 0, 10 * kThou)};
  SelectTrack(111, 1, kSizeByIndex);
  SelectTrack(222, 0, kSizeByIndex);
  ASSERT_EQ(CopySelectionToClipboard(nullptr), 1);
  Tower* other = towertest::NewTopLevelEntity(Type_PCB);
  CurrentWindowData* w = MakeWindow(kEditorPcb, other);
  w->sizeTable->lists[SizeKind_Lines].entries = {Entry("a", 0, kThou), Entry("b", 0, 2 * kThou),
                                                 Entry("Thin Line", 0, 10 * kThou), Entry("Thick", 0, 91 * kThou)};
  PasteFromClipboard(nullptr);
  int seen = 0;
  for (const SelectionInfo* r = w->SelectionList; r; r = r->next, ++seen) {
    const auto& t = *reinterpret_cast<const LinePayload*>(TowerPayload(r->workingCopy));
    // Tracks are told apart by x1, so the check doesn't depend on the order in which the paste
    // selects them.
    if (t.x1 == 111) {
      EXPECT_EQ(t.head.sizeFlags, kSizeByIndex);
      EXPECT_EQ(t.head.sizeIndex, 2u);
    } else {
      EXPECT_EQ(t.x1, 222);
      EXPECT_EQ(t.head.sizeFlags, kSizeCustom);
    }
  }
  // Guards against an empty list, with which the loop above would check nothing and pass.
  EXPECT_EQ(seen, 2);
  ReleaseTower(&other);
}

// ---- Schematic items ---------------------------------------------------------------------

// A schematic with one page, and a definition of two pins (Xrefs 7 and 9).
struct SchematicFixture {
  Tower* schematic = nullptr;
  Tower* page = nullptr;

  // Definitions are kept under the schematic and placed items under the page. Editor windows are
  // opened on the page, so a paste has to find its way up to the schematic for the definitions.
  SchematicFixture() {
    schematic = towertest::NewTopLevelEntity(Type_Schematic);
    page = InsertEmptyEntity(schematic, Type_Page);
  }
  // Releases the handles and does not delete the entities. A test that wants the design gone calls
  // DeleteEntity on the schematic first.
  ~SchematicFixture() {
    ReleaseTower(&page);
    ReleaseTower(&schematic);
  }

  // A definition with the identity byte (none for 0) and two pins of Xrefs
  // 7 and `secondXref`; returns its node.
  NodeRef AddDefinition(std::uint8_t identity, NodeRef* pins = nullptr, std::uint32_t secondXref = 9) const {
    // Identities differ in their first byte alone, so two definitions made with the same byte have
    // equal identity records. If pins is given it needs room for two: pins[0] becomes the pin of
    // Xref 7 and pins[1] that of secondXref.
    Tower* d = InsertEmptyEntity(schematic, kDefinition);
    std::uint8_t id[52] = {};
    id[0] = identity;
    if (identity) Add(d, Type_IDInfo, id, sizeof id);
    int i = 0;
    for (std::uint32_t xref : {7u, secondXref}) {
      Tower* pin = InsertEmptyEntity(d, Type_SymbolPin);
      Add(pin, Type_Xref, &xref, sizeof xref);
      if (pins) pins[i++] = NodeRefOf(TowerEntity(pin));
      ReleaseTower(&pin);
    }
    const NodeRef ref = NodeRefOf(TowerEntity(d));
    ReleaseTower(&d);
    return ref;
  }

  // A net name on the page: its attribute (of the id) and the locator
  // showing it; returns the locator.
  Tower* AddNetName(std::uint32_t id, const char* name) const {
    // The locator knows its attribute by the id alone, which is why a paste that changes the id
    // has to change both. The returned locator handle belongs to the caller.
    const AttributePayload attribute{kLocatorNetName, 0, 0, id};
    Tower* a = Put(page, Type_Attribute, attribute);
    // The length counts the closing zero, so "GND" is stored as 4 bytes.
    Add(a, Type_AttributeValue, name, static_cast<std::uint32_t>(std::strlen(name) + 1));
    ReleaseTower(&a);
    LocatorPayload locator{};
    locator.head.transform = pl3::kIdentityTransform;
    locator.kind = kLocatorNetName;
    locator.attributeId = id;
    return Put(page, Type_AttributeLocator, locator);
  }

  // A placed symbol of the definition, its pins linked to the definition's.
  Tower* AddSymbol(NodeRef definition, const NodeRef* pins) const {
    // The links are written with Xrefs 7 and 9, so the definition has to be one made with the
    // default second Xref, and pins has to be the array AddDefinition filled.
    Tower* s = InsertEmptyEntity(page, kPlacedSymbol);
    const std::uint32_t record[2] = {0, definition};
    Add(s, Type_SchematicSymbol, record, sizeof record);
    int i = 0;
    for (std::uint32_t xref : {7u, 9u}) {
      Tower* pin = InsertEmptyEntity(s, kPlacedPin);
      const std::uint32_t link[2] = {pins[i++], xref};
      Add(pin, kPinLink, link, sizeof link);
      ReleaseTower(&pin);
    }
    return s;
  }
};

// The definition reference of a placed symbol and its pins' link words.
std::uint32_t DefinitionOf(const Tower* symbol) { return ReadU32(ChildPayloadOfAtLeast(symbol, Type_SchematicSymbol, 8), 4); }
std::vector<std::pair<std::uint32_t, std::uint32_t>> PinLinksOf(const Tower* symbol) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> links;
  Tower* pin = GetChildTower(symbol, kPlacedPin);
  while (pin && FindNextEntity(pin)) {
    const std::uint8_t* l = ChildPayloadOfAtLeast(pin, kPinLink, 8);
    links.emplace_back(ReadU32(l, 0), ReadU32(l, 4));
  }
  ReleaseTower(&pin);
  return links;
}

// The pins (node, Xref) of a definition.
std::vector<std::pair<std::uint32_t, std::uint32_t>> PinsOf(const Tower* schematic, NodeRef definition) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pins;
  Tower* d = GetChildTower(schematic, kDefinition);
  while (d && FindNextEntity(d)) {
    // The result stays empty if the schematic has no definition with this node, which is how a
    // reference into another design shows up in the tests.
    if (NodeRefOf(TowerEntity(d)) != definition) continue;
    Tower* pin = GetChildTower(d, Type_SymbolPin);
    while (pin && FindNextEntity(pin))
      pins.emplace_back(NodeRefOf(TowerEntity(pin)), ReadU32(ChildPayloadOfAtLeast(pin, Type_Xref, 4), 0));
    ReleaseTower(&pin);
  }
  ReleaseTower(&d);
  return pins;
}

// Adds a ready-made symbol copy to the base fixture. Its tests open further windows on schematic
// pages, while the board window of the base stays in the background.
class SchematicClipboardTest : public ClipboardTest {
 protected:
  // Copies a placed symbol of a definition of identity 0x41 from the page.
  CurrentWindowData* CopySymbolOf(const SchematicFixture& source) {
    NodeRef pins[2];
    const NodeRef definition = source.AddDefinition(0x41, pins);
    CurrentWindowData* from = MakeWindow(kEditorSchematic, source.page);
    Select(*from, source.AddSymbol(definition, pins));
    // EXPECT and not ASSERT, as the fatal form can't be used in a function that returns a value.
    // The window is returned so that the caller can clear its selection before closing the source
    // design.
    EXPECT_EQ(CopySelectionToClipboard(nullptr), 1);
    return from;
  }
};

TEST_F(SchematicClipboardTest, APastedSymbolReusesADefinitionOfEqualIdentity) {
  auto source = std::make_unique<SchematicFixture>();
  CopySymbolOf(*source);
  EXPECT_EQ(clipboardfakes::calls, (std::vector<std::string>{"package reference", "unpackage"}));

  SchematicFixture destination;
  // A definition of another identity comes first, so a paste that simply took the first one found
  // would fail.
  destination.AddDefinition(0x42);
  NodeRef pins[2];
  const NodeRef same = destination.AddDefinition(0x41, pins);
  CurrentWindowData* to = MakeWindow(kEditorSchematic, destination.page);
  to->Cursor = {300, 400};
  PasteFromClipboard(nullptr);
  ASSERT_NE(to->SelectionList, nullptr);
  const Tower* pasted = to->SelectionList->workingCopy;
  EXPECT_EQ(DefinitionOf(pasted), same);
  // Still the two definitions made above: the equal one was used and none was copied in.
  EXPECT_EQ(CountChildren(destination.schematic, kDefinition), 2);
  // Each placed pin now names the definition pin of its Xref.
  const auto links = PinLinksOf(pasted);
  ASSERT_EQ(links.size(), 2u);
  for (const auto& [pin, xref] : links) EXPECT_EQ(pin, xref == 7 ? pins[0] : pins[1]);
  EXPECT_EQ(to->SelectionList->flags & 0x2, 0x2);
  EXPECT_EQ(clipboardfakes::calls.back(), "selected ghost offset 0,0");
}

// A pasted symbol is ghosted as any selected symbol is: at the block origin
// plus its handle's offset from the clipboard origin, so that the ghost
// (body, pins, texts) follows the block to where the click puts it down. A
// second paste while the first is in hand joins the block where it hangs.
TEST_F(SchematicClipboardTest, APastedSymbolsGhostHangsOnTheBlockAndASecondPasteJoinsIt) {
  SchematicFixture source;
  NodeRef pins[2];
  const NodeRef definition = source.AddDefinition(0x41, pins);
  CurrentWindowData* from = MakeWindow(kEditorSchematic, source.page);
  from->BlockOrigin = {1000, 2000};
  Select(*from, source.AddSymbol(definition, pins));
  ASSERT_EQ(CopySelectionToClipboard(nullptr), 1);

  SchematicFixture destination;
  CurrentWindowData* to = MakeWindow(kEditorSchematic, destination.page);
  to->Cursor = {300, 400};
  clipboardfakes::handle = {1500, 2700};
  PasteFromClipboard(nullptr);
  ASSERT_NE(to->SelectionList, nullptr);
  // The ghost's offset is the handle less the clipboard origin, 1500 - 1000 and 2700 - 2000. The
  // grab point checked below adds the cursor to it: 300 + 500 and 400 + 700.
  EXPECT_EQ(clipboardfakes::calls.back(), "selected ghost offset 500,700");
  EXPECT_EQ(to->BlockOrigin, (pl3::Point{1000, 2000}));
  EXPECT_EQ(to->SelectionList->grabPoint, (pl3::Point{800, 1100}));

  // The mouse takes the block to the cursor; "Paste From Clipboard" again.
  ASSERT_EQ(MoveSelectionArray(to->SelectionList, 300 - 1000, 400 - 2000), 1);
  SelectionInfo* first = to->SelectionList;
  PasteFromClipboard(nullptr);
  ASSERT_NE(to->SelectionList, first);
  EXPECT_EQ(to->SelectionList->next, first);
  // The block origin is now (300, 400) and the offset is the same as at the first paste, since it
  // doesn't depend on where the block hangs.
  EXPECT_EQ(clipboardfakes::calls.back(), "selected ghost offset 500,700");
  EXPECT_EQ(to->BlockOrigin, (pl3::Point{300, 400}));
  ASSERT_NE(to->OriginalBlockOrigin, nullptr);
  EXPECT_EQ(*to->OriginalBlockOrigin, (pl3::Point{1000, 2000}));
  EXPECT_EQ(CountChildren(destination.page, kPlacedSymbol), 2);
}

TEST_F(SchematicClipboardTest, APastedSymbolCopiesItsDefinitionWhenNoneIsEqualEvenAfterTheSourceIsGone) {
  auto source = std::make_unique<SchematicFixture>();
  CurrentWindowData* from = CopySymbolOf(*source);
  // The source design closes: nothing of the copy may refer into it.
  ClearSelection(*from);
  // The selection record's handle is released before this and the fixture's own handles after it,
  // so that by the paste nothing of the source schematic is left to lean on.
  DeleteEntity(source->schematic);
  source.reset();

  SchematicFixture destination;
  destination.AddDefinition(0x42);
  CurrentWindowData* to = MakeWindow(kEditorSchematic, destination.page);
  for (int paste = 1; paste <= 2; ++paste) {
    // Without this the second round would paste into a block still in hand, and would not be a
    // paste of its own.
    ClearSelection(*to);
    PasteFromClipboard(nullptr);
    ASSERT_NE(to->SelectionList, nullptr);
    const Tower* pasted = to->SelectionList->workingCopy;
    // The first paste copies the definition; the second finds that copy by its identity.
    EXPECT_EQ(CountChildren(destination.schematic, kDefinition), 2);
    const auto pins = PinsOf(destination.schematic, DefinitionOf(pasted));
    ASSERT_EQ(pins.size(), 2u) << paste;
    for (const auto& [pin, xref] : PinLinksOf(pasted)) {
      bool named = false;
      // Node and Xref have to belong to the same pin. Checking them apart would let two swapped
      // links pass.
      for (const auto& [node, number] : pins) named |= node == pin && number == xref;
      EXPECT_TRUE(named) << paste;
    }
  }
}

// A definition without an identity record (as a library's may be): a paste
// within its schematic uses the definition its copy came from, equal in all
// it holds, however often it is pasted; one that differs is no match.
TEST_F(SchematicClipboardTest, WithoutIdentityAPasteUsesTheEqualDefinition) {
  SchematicFixture fixture;
  NodeRef pins[2];
  const NodeRef definition = fixture.AddDefinition(0, pins);
  CurrentWindowData* w = MakeWindow(kEditorSchematic, fixture.page);
  Select(*w, fixture.AddSymbol(definition, pins));
  ASSERT_EQ(CopySelectionToClipboard(nullptr), 1);
  for (int paste = 1; paste <= 3; ++paste) {
    ClearSelection(*w);
    PasteFromClipboard(nullptr);
    ASSERT_NE(w->SelectionList, nullptr);
    EXPECT_EQ(DefinitionOf(w->SelectionList->workingCopy), definition) << paste;
    // The count stays at 1 through all three pastes: a definition that can't be recognised by
    // identity must not pile up as a new copy each time.
    EXPECT_EQ(CountChildren(fixture.schematic, kDefinition), 1) << paste;
    for (const auto& [pin, xref] : PinLinksOf(w->SelectionList->workingCopy))
      EXPECT_EQ(pin, xref == 7 ? pins[0] : pins[1]) << paste;
  }
  SchematicFixture other;
  // Its pins are 7 and 8 where the copied definition has 7 and 9, so the paste has to bring its
  // own definition and the count goes from 1 to 2.
  other.AddDefinition(0, nullptr, 8);  // a pin numbered otherwise
  CurrentWindowData* to = MakeWindow(kEditorSchematic, other.page);
  PasteFromClipboard(nullptr);
  ASSERT_NE(to->SelectionList, nullptr);
  EXPECT_EQ(CountChildren(other.schematic, kDefinition), 2) << "a definition that differs is not taken";
}

// A paste dropped takes out the definition it copied and the attribute its
// net name brought; a definition the schematic held before stays, and a
// paste put down keeps all it brought.
TEST_F(SchematicClipboardTest, ADroppedPasteLeavesNothingBehind) {
  SchematicFixture source;
  NodeRef pins[2];
  const NodeRef definition = source.AddDefinition(0x41, pins);
  CurrentWindowData* from = MakeWindow(kEditorSchematic, source.page);
  Select(*from, source.AddSymbol(definition, pins));
  Select(*from, source.AddNetName(5, "VIN"));
  ASSERT_EQ(CopySelectionToClipboard(nullptr), 1);

  SchematicFixture destination;
  const NodeRef unused = destination.AddDefinition(0x42);  // loaded, and placed nowhere
  CurrentWindowData* to = MakeWindow(kEditorSchematic, destination.page);
  const auto drop = [&] {
    // The entities are deleted while the records still hold their handles. Once ClearSelection has
    // run, the test could no longer reach them this way.
    for (SelectionInfo* r = to->SelectionList; r; r = r->next) DeleteEntity(r->workingCopy);
    ClearSelection(*to);
  };
  PasteFromClipboard(nullptr);
  // One is the definition loaded before, the other came with the paste. The attribute counted next
  // came with the net name.
  EXPECT_EQ(CountChildren(destination.schematic, kDefinition), 2);
  EXPECT_EQ(CountChildren(destination.page, Type_Attribute), 1);
  drop();
  DropPasteLeftovers(*to);
  EXPECT_EQ(CountChildren(destination.schematic, kDefinition), 1);
  EXPECT_EQ(PinsOf(destination.schematic, unused).size(), 2u) << "the definition held before stays";
  EXPECT_EQ(CountChildren(destination.page, Type_Attribute), 0);

  PasteFromClipboard(nullptr);
  // From here on the paste no longer counts as one that can be dropped. The items are deleted just
  // as before, yet DropPasteLeftovers must now leave the definition and the attribute alone.
  ForgetPasteLeftovers();  // put down
  drop();
  DropPasteLeftovers(*to);
  EXPECT_EQ(CountChildren(destination.schematic, kDefinition), 2);
  EXPECT_EQ(CountChildren(destination.page, Type_Attribute), 1);
}

TEST_F(ClipboardTest, ANetNameLocatorsAttributeComesWithANewId) {
  SchematicFixture source;
  CurrentWindowData* from = MakeWindow(kEditorSchematic, source.page);
  Select(*from, source.AddNetName(5, "GND"));
  ASSERT_EQ(CopySelectionToClipboard(nullptr), 1);
  const std::vector<int> codes = ClipboardCodes();
  // Just the locator was selected. The copy adds the attribute it shows, as the locator would
  // otherwise name an id that the destination doesn't have.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), Type_Attribute), 1);

  SchematicFixture destination;
  // The destination's counter stands at 40, so the pasted attribute must get 41 and not keep its
  // old id 5, which might already be in use there.
  const std::uint32_t counter = 40;
  Add(destination.schematic, Type_AttributeIdHWM, &counter, sizeof counter);
  CurrentWindowData* to = MakeWindow(kEditorSchematic, destination.page);
  PasteFromClipboard(nullptr);
  ASSERT_NE(to->SelectionList, nullptr);
  EXPECT_EQ(to->SelectionList->next, nullptr);  // the attribute is no selection of its own
  const auto& pasted = *reinterpret_cast<const LocatorPayload*>(TowerPayload(to->SelectionList->workingCopy));
  EXPECT_EQ(pasted.attributeId, 41u);
  // Finding the attribute under the new id shows that it was renumbered together with the locator,
  // and its text shows that the value came along.
  Tower* found = FindAttributeById(destination.page, 41);
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(ChildPayloadOfAtLeast(found, Type_AttributeValue, 4)), "GND");
  ReleaseTower(&found);
}

}  // namespace
