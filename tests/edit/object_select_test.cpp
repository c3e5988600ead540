/*
 * Checks how picking an item in an editor window changes the selection list, the edit mode, the
 * layers and the cursor, and how copying, pad insertion and the drag rectangle's edge test behave.
 * A test stores small hand-built items in a design, sets window fields such as Cursor and
 * EditMode, calls one of the selection functions, then reads the window state back. Side effects
 * are read from two global recorders, the engine fakes' call list and the responder records, which
 * SetUp clears and some tests clear again midway. A first pick needs EditMode 0 and an empty list,
 * so tests that pick repeatedly undo the previous pick by hand. The window keeps raw pointers and
 * heap blocks, and tests that fill or replace them free or reset them.
 */
#include "edit/object_select.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "draw/grids.h"
#include "edit/clipboard_seams.h"
#include "edit/object_select_seams.h"
#include "edit/picking.h"
#include "edit/engine_seams.h"
#include "edit/key_command_seams.h"
#include "objects/placed_item_records.h"
#include "objects/pad_names.h"
#include "objects/size_table.h"
#include "edit/selection.h"
#include "edit/window_data.h"
#include "geometry/transform.h"
#include "geometry/view_mapping.h"
#include "objects/engine_item_seams.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/type_codes.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"
#include "store/tower_queries.h"
#include "tests/edit/engine_fakes.h"
#include "tests/edit/selection_window_fixture.h"
#include "tests/store/tower_test_support.h"

namespace {

int gPadLabelAnswer = 0;

}  // namespace

// These two functions have external linkage, outside the unnamed namespace, so that the linker can
// bind the selection code's calls to them. The tower argument is ignored: the test alone decides
// the answer.
int CheckPadLabelOnSelect(const Tower*) { return gPadLabelAnswer; }
int AutomaticPadNamingOn() { return 0; }

namespace {

// Offset added to most test coordinates, so results are checked far from the origin, where a
// dropped translation would show. It is a multiple of 1,000, so points at kBase plus whole
// thousands already lie on the fakes' grid. The largest sum used, kBase + 1000000, still fits 32
// bits.
constexpr std::int32_t kBase = 200000000;

// An active PCB window over a design with a view, and items stored in it.
class ObjectSelect : public selectiontest::SelectionWindow {
 protected:
  // The base SetUp runs first because the lines after it write through the window. Zoom is set
  // before UpdateViewGlobals so that the derived view values are computed from it. The call list
  // and the responder records are global and would otherwise carry entries over from an earlier
  // test, breaking the exact counts checked below.
  void SetUp() override {
    SelectionWindow::SetUp();
    w->Zoom = 1000;
    UpdateViewGlobals();
    enginefakes::calls.clear();
    pl3::ClearResponderRecords();
    gPadLabelAnswer = 0;
  }
  // symbolDesign stays null unless the test called EditSymbolDefinition, hence the guard before
  // DeleteEntity. The entity is deleted while its handle still exists, and the handle is released
  // afterwards. The base teardown comes first, while the window may still point at this design.
  void TearDown() override {
    SelectionWindow::TearDown();
    if (symbolDesign) DeleteEntity(symbolDesign);
    ReleaseTower(&symbolDesign);
  }
  // Fields not set here stay zero, so the track has no width of its own. The identity transform
  // means the end points are already in design coordinates, and tests can compare them directly
  // with grab points.
  Tower* StoreTrack(pl3::Point a, pl3::Point b, std::uint8_t layer = 1, std::uint16_t code = Type_Track) {
    LinePayload line{};
    line.head.layer = layer;
    line.head.transform = pl3::kIdentityTransform;
    line.x1 = a.x;
    line.y1 = a.y;
    line.x2 = b.x;
    line.y2 = b.y;
    return Own(InsertEntity(design, sizeof line, code, &line));
  }
  // A symbol instance placed at the point, on the other side when asked.
  Tower* StoreSymbol(pl3::Point at, bool otherSide) {
    // The symbol entity has no payload. What the selection code reads about it lies in two
    // children: the info with the side flag, and the transform. The second info field is 0, so no
    // definition is referenced and the symbol is held at the transform's translation.
    Tower* symbol = Own(InsertEmptyEntity(design, Type_SymbolInstance));
    SymbolInstanceInfo info{otherSide ? kSymbolInstanceOtherSide : 0u, 0};
    Put(symbol, Type_SymbolInstanceInfo, sizeof info, &info);
    pl3::Transform t = pl3::kIdentityTransform;
    t.tx = at.x;
    t.ty = at.y;
    Put(symbol, Type_Transform, sizeof t, &t);
    return symbol;
  }
  // Stores a child and releases the handle at once, for children the test need not touch again.
  // The child stays stored under its parent, so later lookups by type still find it.
  static void Put(const Tower* parent, std::uint16_t code, std::uint32_t size, const void* data) {
    Tower* t = InsertEntity(parent, size, code, data);
    ReleaseTower(&t);
  }
  // Reads the flag from the entity itself and not from the selection list, so a test can tell
  // whether the two agree.
  static bool IsSelected(const Tower* t) { return (TowerEntity(t)->flags & kEntitySelected) != 0; }
  // The window edits a PCB symbol: pads are placed inside its definition.
  void EditSymbolDefinition() {
    // The new top-level design belongs to the fixture, which deletes it in TearDown. Call this
    // before storing items, because they must go under symbolDesign, the design the window then
    // edits, and not under the base fixture's design.
    symbolDesign = towertest::NewTopLevelEntity(Type_SymbolDefinition);
    w->editorKind = kEditorPcbSymbol;
    w->design = symbolDesign;
  }
  // Joins caption and text as "caption: text" in the order recorded. Comparing the whole vector
  // therefore also proves that no further message was shown.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) out.push_back(r.caption + ": " + r.text);
    return out;
  }
  // Counts by following the next links, so primary and secondary records both count and an empty
  // list gives 0.
  int Count() const {
    int n = 0;
    for (SelectionInfo* s = w->SelectionList; s; s = s->next) ++n;
    return n;
  }

  Tower* symbolDesign = nullptr;
};

TEST_F(ObjectSelect, AnIdleClickSelectsATrackAsPrimaryAndStartsTheBlockMove) {
  Tower* track = StoreTrack({kBase, kBase}, {kBase + 400000, kBase}, 3);
  // The cursor is 10000 from the second end and 390000 from the first, so the nearer second end
  // must be the one grabbed.
  w->Cursor = {kBase + 390000, kBase};  // near the second end
  EXPECT_EQ(SelectObject(track, 0), 1);
  ASSERT_EQ(Count(), 1);
  SelectionInfo* s = w->SelectionList;
  EXPECT_TRUE(s->flags & kSelectionPrimary);
  EXPECT_EQ(s->grabbedPart, kGrabSecondEnd);
  EXPECT_EQ(s->grabPoint.x, kBase + 400000);
  EXPECT_TRUE(IsSelected(track));
  EXPECT_EQ(w->EditMode, 39);
  // The first pick also loads the drawing state from the item: layer 3 comes from the track's
  // payload, and the insert type becomes its type code.
  EXPECT_EQ(w->RoutingLayer, 3);
  EXPECT_EQ(w->InsertType, Type_Track);
  ASSERT_NE(w->OriginalBlockOrigin, nullptr);
  EXPECT_EQ(w->OriginalBlockOrigin->x, kBase + 400000);
  // The first pick takes the cursor to the grabbed end, snapped.
  ButtonRecord expected{};
  expected.Cursor = {kBase + 400000, kBase};
  // The expected point goes through the same snapping function as the code under test, so the
  // check does not depend on the grid in force.
  SnapDragPoint(view, &expected);
  EXPECT_EQ(w->Cursor.x, expected.Cursor.x);
  EXPECT_EQ(w->Cursor.y, expected.Cursor.y);
}

// A dragged rectangle selects what it holds: let go near a track's end and a
// plane's corner (where a click takes the end, above, or the corner), it
// still holds the track, the plane and a part whole, and a move shifts every
// point of each.
TEST_F(ObjectSelect, ARectangleHoldsEveryItemWholeAndAMoveShiftsEveryPoint) {
  Tower* track = StoreTrack({kBase, kBase}, {kBase + 400000, kBase});
  const pl3::Point corners[4] = {
      {kBase + 390000, kBase + 10000}, {kBase + 800000, kBase + 10000}, {kBase + 800000, kBase + 300000},
      {kBase + 390000, kBase + 300000}};
  // The buffer is sized for four points and zeroed, since the points follow the fixed layout in
  // the same block. The extra pair gets opposite corners, the lowest (390000, 10000) and the
  // highest (800000, 300000), both relative to kBase.
  std::vector<std::uint8_t> polygon(PolygonStoredSize(4), 0);
  auto* p = reinterpret_cast<pl3::PolygonLayout*>(polygon.data());
  p->head.layer = 2;
  p->head.transform = pl3::kIdentityTransform;
  p->count = 4;
  p->extra[0] = corners[0];
  p->extra[1] = corners[2];
  std::memcpy(pl3::PolygonPoints(p), corners, sizeof corners);
  Tower* plane = Own(InsertEntity(design, static_cast<std::uint32_t>(polygon.size()), Type_Plane, polygon.data()));
  Tower* symbol = StoreSymbol({kBase + 100000, kBase + 100000}, false);
  // This point is 5000 away in x and in y from both the track's second end and the plane's first
  // corner, close enough that an ordinary click would grab a single point.
  w->Cursor = {kBase + 395000, kBase + 5000};
  // The option word is global, so the bit is set just for these three picks and taken off before
  // the first ASSERT, which could leave the test early. Passing 1 adds to the selection.
  SelectionOptionWord |= kSelectionByRectangle;
  for (Tower* item : {plane, track, symbol}) EXPECT_EQ(SelectObject(item, 1), 1);
  SelectionOptionWord &= ~kSelectionByRectangle;
  ASSERT_EQ(Count(), 3);
  for (const SelectionInfo* s = w->SelectionList; s; s = s->next)
    EXPECT_EQ(s->grabbedPart, kGrabWhole) << "type " << TowerEntity(s->workingCopy)->typeCode;
  ASSERT_EQ(MoveSelectionArray(w->SelectionList, 1000, 2000), 1);
  // Records are told apart by type, so the check does not depend on list order. The working copies
  // are read because the move acts on them: a track shifts both ends, a plane its four corners,
  // and a symbol the translation of its transform, here from 100000 to 101000 in x.
  for (const SelectionInfo* s = w->SelectionList; s; s = s->next) {
    const Entity* e = TowerEntity(s->workingCopy);
    if (e->typeCode == Type_Track) {
      const auto* line = reinterpret_cast<const LinePayload*>(EntityPayload(e));
      EXPECT_EQ(line->x1, kBase + 1000);
      EXPECT_EQ(line->y1, kBase + 2000);
      EXPECT_EQ(line->x2, kBase + 401000);
      EXPECT_EQ(line->y2, kBase + 2000);
    } else if (e->typeCode == Type_Plane) {
      const auto* moved = reinterpret_cast<const pl3::PolygonLayout*>(EntityPayload(e));
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(pl3::PolygonPoints(moved)[k].x, corners[k].x + 1000) << "corner " << k;
        EXPECT_EQ(pl3::PolygonPoints(moved)[k].y, corners[k].y + 2000) << "corner " << k;
      }
    } else {
      const auto* t = static_cast<const pl3::Transform*>(GetEntityData(s->workingCopy, Type_Transform));
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->tx, kBase + 101000);
      EXPECT_EQ(t->ty, kBase + 102000);
    }
  }
}

TEST_F(ObjectSelect, ClickingTheOnlySelectedItemDeselectsItAndEndsTheEdit) {
  Tower* track = StoreTrack({kBase, kBase}, {kBase + 400000, kBase});
  ASSERT_EQ(SelectObject(track, 0), 1);
  // Clearing the calls after the first pick leaves only what the deselection did, so the counts of
  // 1 below cannot include calls made while the edit was started.
  enginefakes::calls.clear();
  EXPECT_EQ(SelectObject(track, 0), 1);
  EXPECT_EQ(w->SelectionList, nullptr);
  EXPECT_FALSE(IsSelected(track));
  EXPECT_EQ(enginefakes::CallsStartingWith("tool ended").size(), 1u);
  EXPECT_EQ(enginefakes::CallsStartingWith("menus 0").size(), 1u);
  EXPECT_EQ(enginefakes::CallsStartingWith("change menu 1").size(), 1u);
}

TEST_F(ObjectSelect, DeselectingOneOfTwoKeepsTheOtherAndTheMode) {
  Tower* a = StoreTrack({kBase, kBase}, {kBase + 400000, kBase});
  Tower* b = StoreTrack({kBase, kBase + 900000}, {kBase + 400000, kBase + 900000});
  ASSERT_EQ(SelectObject(a, 0), 1);
  // The second pick passes 0 and still adds to the list, because the first pick has already put
  // the window in mode 39.
  ASSERT_EQ(SelectObject(b, 0), 1);
  ASSERT_EQ(Count(), 2);
  enginefakes::calls.clear();
  EXPECT_EQ(SelectObject(a, 0), 1);
  ASSERT_EQ(Count(), 1);
  // Entities are compared and not tower pointers, since the record may hold a different handle to
  // the same stored item.
  EXPECT_EQ(TowerEntity(w->SelectionList->original), TowerEntity(b));
  EXPECT_FALSE(IsSelected(a));
  EXPECT_EQ(w->EditMode, 39);
  // Ending the tool belongs to emptying the list. With one record left the block move goes on, so
  // the mode stays 39 and no end is recorded.
  EXPECT_TRUE(enginefakes::CallsStartingWith("tool ended").empty());
}

TEST_F(ObjectSelect, ASecondaryRecordBecomesPrimary) {
  Tower* a = StoreTrack({kBase, kBase}, {kBase + 400000, kBase});
  Tower* b = StoreTrack({kBase + 400000, kBase}, {kBase + 800000, kBase});
  w->Cursor = {kBase + 10000, kBase};
  ASSERT_EQ(SelectObject(a, 0), 1);
  // The record is appended directly, bypassing SelectObject, to build the one state that clicks
  // alone would not give here: an attached track that is in the list without the primary flag.
  SelectionInfo* secondary = AppendSecondarySelection(b, &w->SelectionList, kGrabFirstEnd, kBase + 400000, kBase);
  ASSERT_NE(secondary, nullptr);
  ASSERT_FALSE(secondary->flags & kSelectionPrimary);
  // With add, the record is kept and takes the part of the first primary
  // record from it on: none follows the tail, so the whole item.
  EXPECT_EQ(SelectObject(b, 1), 1);
  EXPECT_TRUE(secondary->flags & kSelectionPrimary);
  EXPECT_EQ(secondary->grabbedPart, kGrabWhole);
  EXPECT_EQ(Count(), 2);

  // Without add, a secondary is released and selected again as a primary.
  secondary->flags &= static_cast<std::uint8_t>(~kSelectionPrimary);
  EXPECT_EQ(SelectObject(b, 0), 1);
  EXPECT_EQ(Count(), 2);
  // The call above released the record that secondary pointed to, so that pointer must not be read
  // any more. The new record is looked up by its tower instead.
  SelectionInfo* again = FindSelectionInfoOfTower(w->SelectionList, b);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->flags & kSelectionPrimary);
}

TEST_F(ObjectSelect, ASelectedItemWithoutItsRecordIsAnInternalError) {
  Tower* track = StoreTrack({kBase, kBase}, {kBase + 400000, kBase});
  // Setting the flag by hand creates the broken state: the item claims to be selected but the list
  // has no record for it. The pick must return 0, report it and leave the list empty. The flag is
  // removed again at the end because no deselection will do it.
  TowerEntity(track)->flags |= kEntitySelected;
  EXPECT_EQ(SelectObject(track, 0), 0);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"SelectObject: Internal Error - Selection info not found"}));
  EXPECT_EQ(w->SelectionList, nullptr);
  TowerEntity(track)->flags &= ~kEntitySelected;
}

// Each row gives a mode, a type and the expected result, which is also the expected number of
// records. A track is taken in modes 0, 39 and 45 but not in 12 or 70, while a dimensioner is
// taken when idle and refused in 39.
TEST_F(ObjectSelect, TheModeAndTypeDecideWhetherAnItemIsTaken) {
  struct Case {
    std::uint8_t mode;
    std::uint16_t code;
    int result;
  } cases[] = {
      {0, Type_Track, 1},        {39, Type_Track, 1},     {45, Type_Track, 1},      {70, Type_Track, 0},
      {12, Type_Track, 0},       {0, Type_Dimensioner, 1}, {39, Type_Dimensioner, 0}, {0, Type_Via, 0},
      {0, Type_NotUsed, 0},      {39, Type_Datum, 1},
  };
  for (const Case& c : cases) {
    Tower* item = c.code == Type_Track ? StoreTrack({kBase, kBase}, {kBase + 400000, kBase}) : nullptr;
    if (!item) {
      // Types other than the track get zero bytes, as their content plays no part in the decision.
      // The block only has to be long enough for the type, which is why the dimensioner gets 600
      // bytes and the rest 96.
      std::vector<std::uint8_t> bytes(c.code == Type_Dimensioner ? 600 : 96);
      item = Own(InsertEntity(design, static_cast<std::uint32_t>(bytes.size()), c.code, bytes.data()));
    }
    w->EditMode = c.mode;
    EXPECT_EQ(SelectObject(item, 0), c.result) << int(c.mode) << " " << c.code;
    EXPECT_EQ(Count(), c.result) << int(c.mode) << " " << c.code;
    while (w->SelectionList) RemoveSelectionInfo(&w->SelectionList, w->SelectionList);
    // A successful pick leaves a heap block in OriginalBlockOrigin. It is freed and nulled between
    // rows so that it does not leak, and the next row starts without an earlier block move.
    std::free(w->OriginalBlockOrigin);
    w->OriginalBlockOrigin = nullptr;
    TowerEntity(item)->flags &= ~kEntitySelected;
  }
}

TEST_F(ObjectSelect, ALocatorOfALocatorOrSchematicSymbolIsRefusedInEditSelection) {
  Tower* symbol = Own(InsertEmptyEntity(design, kTypeSchematicSymbol));
  LocatorPayload locator{};
  locator.head.transform = pl3::kIdentityTransform;
  locator.x = kBase;
  locator.y = kBase;
  // The two locators have the same payload and differ only in their parent: one hangs under a
  // schematic symbol, the other directly under the design. The differing results therefore come
  // from the parent alone.
  Tower* onSymbol = Own(InsertEntity(symbol, sizeof locator, Type_AttributeLocator, &locator));
  Tower* plain = Own(InsertEntity(design, sizeof locator, Type_AttributeLocator, &locator));
  w->EditMode = 39;
  EXPECT_EQ(SelectObject(onSymbol, 0), 0);
  EXPECT_EQ(SelectObject(plain, 0), 1);
  while (w->SelectionList) RemoveSelectionInfo(&w->SelectionList, w->SelectionList);
  // Back to idle with the list already emptied, so the same locator that mode 39 refused can now
  // be tried as a first pick.
  w->EditMode = 0;
  std::free(w->OriginalBlockOrigin);
  w->OriginalBlockOrigin = nullptr;
  EXPECT_EQ(SelectObject(onSymbol, 0), 1) << "idle takes any locator";
}

TEST_F(ObjectSelect, ASymbolPickedFirstTakesTheLayerOfItsSide) {
  for (bool otherSide : {false, true}) {
    Tower* symbol = StoreSymbol({kBase, kBase}, otherSide);
    // The layer starts at an arbitrary value so that the check shows the pick wrote it. The
    // other-side flag leads to BottomLayer, its absence to TopLayer.
    w->RoutingLayer = 7;
    ASSERT_EQ(SelectObject(symbol, 0), 1);
    EXPECT_EQ(w->RoutingLayer, otherSide ? w->BottomLayer : w->TopLayer);
    EXPECT_EQ(w->InsertType, Type_SymbolInstance);
    EXPECT_EQ(enginefakes::CallsStartingWith("nets of").size(), 1u);
    // The symbol is held whole by its placement point.
    EXPECT_EQ(w->SelectionList->grabPoint.x, kBase);
    ASSERT_EQ(SelectObject(symbol, 0), 1);  // deselected again
    ASSERT_EQ(w->SelectionList, nullptr);
    // Mode and block origin are put back by hand so that the second round is again a first pick.
    // The calls are cleared as well, otherwise the "nets of" count would include the first round.
    w->EditMode = 0;
    std::free(w->OriginalBlockOrigin);
    w->OriginalBlockOrigin = nullptr;
    enginefakes::calls.clear();
  }
  // A later symbol leaves the layer of the first pick alone.
  Tower* top = StoreSymbol({kBase, kBase}, false);
  // This symbol lies on the other side, so if a later pick also set the layer, the final check
  // would find BottomLayer.
  Tower* bottom = StoreSymbol({kBase + 1000000, kBase}, true);
  ASSERT_EQ(SelectObject(top, 0), 1);
  ASSERT_EQ(SelectObject(bottom, 0), 1);
  EXPECT_EQ(w->RoutingLayer, w->TopLayer);
}

TEST_F(ObjectSelect, ASchematicSymbolInfoSelectsItsSymbolAsASymbol) {
  w->editorKind = kEditorSchematic;
  Tower* symbol = Own(InsertEmptyEntity(design, kTypeSchematicSymbol));
  // The info is a child of the symbol. The pick is made on the child, and the selected flag is
  // then expected on the parent.
  Tower* info = Own(InsertEmptyEntity(symbol, kTypeSchematicSymbolInfo));
  // Remembered before the pick, because the proof that the symbol was not treated as a graphic is
  // that this value does not change.
  const std::uint8_t insertType = w->InsertType;
  EXPECT_EQ(SelectObject(info, 0), 1);
  EXPECT_TRUE(IsSelected(symbol));
  // Held as a symbol (a working copy with its instance ghosts), not as a
  // graphic, which would take its type as the insert type.
  ASSERT_NE(w->SelectionList, nullptr);
  EXPECT_NE(w->SelectionList->flags & kSelectionHasInstanceInfo, 0u);
  EXPECT_NE(w->SelectionList->workingCopy, nullptr);
  EXPECT_EQ(w->InsertType, insertType);
  // The info of a selected symbol stands for it: clicked again, it deselects.
  EXPECT_EQ(SelectObject(info, 0), 1);
  EXPECT_FALSE(IsSelected(symbol));
  EXPECT_EQ(w->SelectionList, nullptr);
}

TEST_F(ObjectSelect, TheDrawStatusOfAnUnknownTypeIsAnInternalError) {
  Tower* item = Own(InsertEmptyEntity(design, Type_NotUsed));
  // Two failures are kept apart: a type the function does not handle returns null with a message,
  // while a known type with too little data returns null silently.
  EXPECT_EQ(GetDrawStatus(view, item, 0), nullptr);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"GetDrawStatus: Internal Error - Unknown type"}));
  // A record too short for its type is not there to be held, without a message.
  pl3::ClearResponderRecords();
  // Eight bytes cannot hold a LinePayload, so the end points must not be read from this record.
  std::uint8_t shortTrack[8] = {};
  Tower* track = Own(InsertEntity(design, sizeof shortTrack, Type_Track, shortTrack));
  EXPECT_EQ(GetDrawStatus(view, track, 0), nullptr);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ObjectSelect, TheDrawStatusHoldsASymbolWholeWhenTheFlagsArePositive) {
  Tower* symbol = StoreSymbol({kBase + 5000, kBase + 7000}, false);
  w->SelectionList = nullptr;
  w->EditMode = 70;  // not a first pick: the cursor stays
  w->Cursor = {1, 2};
  // Only the sign matters: 1 gives grab code 7, while 0 and -1 give 0. The position is the same in
  // the three cases, and the flags come back unchanged, with -1 seen as its unsigned value.
  for (std::int32_t flags : {1, 0, -1}) {
    DrawStatus* s = GetDrawStatus(view, symbol, flags);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->grabCode, flags > 0 ? 7u : 0u) << flags;
    EXPECT_EQ(s->x, kBase + 5000);
    EXPECT_EQ(s->y, kBase + 7000);
    EXPECT_EQ(s->cursorX, kBase + 5000);
    EXPECT_EQ(s->flags, static_cast<std::uint32_t>(flags));
    // GetDrawStatus hands over a heap block that the caller has to free.
    std::free(s);
  }
  EXPECT_EQ(w->Cursor.x, 1);
}

// A footprint's items stand about its origin wherever that lies: the placed
// symbol is held where its definition's origin is placed, where it is drawn.
TEST_F(ObjectSelect, ASymbolIsHeldByItsDefinitionOriginThroughItsPlacement) {
  Tower* definition = Own(InsertEmptyEntity(design, Type_SymbolDefinition));
  const std::int32_t origin[3] = {kBase, kBase + 1000, 0};
  Put(definition, Type_Origin, sizeof origin, origin);
  Tower* symbol = Own(InsertEmptyEntity(design, Type_SymbolInstance));
  // Here the info does reference a definition, so the hold point has to be the definition's origin
  // carried through the placement and not the bare translation.
  const SymbolInstanceInfo info{0, NodeRefOf(TowerEntity(definition))};
  Put(symbol, Type_SymbolInstanceInfo, sizeof info, &info);
  pl3::Transform t = pl3::kIdentityTransform;  // a quarter turn, then moved
  t.a = 0;
  t.b = pl3::kFixedOne;
  t.c = -pl3::kFixedOne;
  t.d = 0;
  t.tx = 5000 - kBase;
  t.ty = 7000 - kBase;
  Put(symbol, Type_Transform, sizeof t, &t);
  // The expected point is the origin (kBase, kBase + 1000) put through the same transform, in
  // place. Using the translation alone would give 5000 - kBase in x and 7000 - kBase in y, which
  // is a different point, so a skipped origin or rotation is caught.
  std::int32_t x = kBase, y = kBase + 1000;
  pl3::TransformPoint(&t, x, y);
  w->SelectionList = nullptr;
  w->EditMode = 70;  // not a first pick: the cursor stays
  DrawStatus* s = GetDrawStatus(view, symbol, 1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->x, x);
  EXPECT_EQ(s->y, y);
  std::free(s);
}

TEST_F(ObjectSelect, TheHandlePointIsTheDrawStatusPointAndLeavesTheCursorAlone) {
  Tower* symbol = StoreSymbol({kBase + 5000, kBase + 7000}, false);
  w->SelectionList = nullptr;
  w->EditMode = 0;  // a first pick: GetDrawStatus would take the cursor along
  // An arbitrary point far from the symbol, so that any movement of the cursor to the handle would
  // be noticed.
  w->Cursor = {1, 2};
  const pl3::Point handle = GetItemHandlePoint(view, symbol);
  EXPECT_EQ(handle.x, kBase + 5000);
  EXPECT_EQ(handle.y, kBase + 7000);
  EXPECT_EQ(w->Cursor.x, 1);
  EXPECT_EQ(w->Cursor.y, 2);
  // An unknown type gives the point (0, 0) and no message here, whereas GetDrawStatus called
  // directly on such an item reports an internal error.
  Tower* unknown = Own(InsertEmptyEntity(design, Type_NotUsed));
  const pl3::Point none = GetItemHandlePoint(view, unknown);
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.y, 0);
  EXPECT_TRUE(Boxes().empty()) << "the paste skips what it cannot hold, silently";
}

TEST_F(ObjectSelect, APadStackIsHeldByItsDefinitionOriginAndMayAskForARedraw) {
  EditSymbolDefinition();
  Tower* definition = Own(InsertEmptyEntity(symbolDesign, Type_PadStackDefinition));
  pl3::Point origin{3000, 4000};
  Put(definition, Type_Origin, sizeof origin, &origin);
  Tower* pad = Own(InsertEmptyEntity(symbolDesign, Type_PadStackInstanceHier));
  // The pad's placement data is in this child record, which names its definition by entity. The
  // grab point is the definition's origin moved by the record's transform: 3000 + kBase in x and
  // 4000 + kBase in y.
  PadStackInfoRecord info{};
  info.flags = kPadStackOtherSide;
  info.definition = LastLevel(definition).entity;
  info.transform = pl3::kIdentityTransform;
  info.transform.tx = kBase;
  info.transform.ty = kBase;
  Tower* infoTower = Own(InsertEntity(pad, sizeof info, Type_PadStackInfo, &info));
  // With the pad label check answering 1, the pick has to ask for one redraw of the view. The flag
  // for the other side sends the routing layer to the bottom.
  gPadLabelAnswer = 1;
  // Picking the info selects its pad stack.
  EXPECT_EQ(SelectObject(infoTower, 0), 1);
  ASSERT_EQ(Count(), 1);
  EXPECT_TRUE(IsSelected(pad));
  EXPECT_EQ(w->SelectionList->grabPoint.x, kBase + 3000);
  EXPECT_EQ(w->SelectionList->grabPoint.y, kBase + 4000);
  EXPECT_EQ(w->RoutingLayer, w->BottomLayer);
  EXPECT_EQ(w->InsertType, Type_PadStackInstanceHier);
  EXPECT_EQ(enginefakes::CallsStartingWith("redraw view").size(), 1u);

  // Picking the info again deselects the pad stack, as a click on any
  // selected item does; nothing is selected twice.
  EXPECT_EQ(SelectObject(infoTower, 0), 1);
  EXPECT_EQ(Count(), 0);
  EXPECT_FALSE(IsSelected(pad));
}


TEST_F(ObjectSelect, CopyPicksRefuseWhatCannotBeCopied) {
  struct Case {
    std::uint16_t code;
    const char* message;
  } cases[] = {{Type_SymbolPin, "Copy: Can't copy pins"},
               {Type_SymbolInstance, "Copy: Can't copy symbols"},
               {163, "Copy: Can't copy symbols"},
               {Type_InfoBoxHier, "Copy: Can't copy info boxes"}};
  for (const Case& c : cases) {
    pl3::ClearResponderRecords();
    enginefakes::calls.clear();
    Tower* item = Own(InsertEmptyEntity(design, c.code));
    // A block is left pending on purpose, so the null check below shows that a refused copy also
    // drops what was waiting. The test does not free it itself.
    w->PendingRecord = static_cast<EntityRecord*>(std::malloc(64));
    CopyPickedItem(view, item);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{c.message})) << c.code;
    EXPECT_EQ(w->PendingRecord, nullptr);
    EXPECT_EQ(w->SelectionList, nullptr);
    // The refusal also sets the cursor once. The calls were cleared at the start of the round, so
    // the count covers this pick alone.
    EXPECT_EQ(enginefakes::CallsStartingWith("cursor 3").size(), 1u);
  }
}

TEST_F(ObjectSelect, ACopyPickLeavesTheOriginalAndHoldsACopy) {
  Tower* track = StoreTrack({kBase, kBase}, {kBase + 400000, kBase});
  CopyPickedItem(view, track);
  ASSERT_EQ(Count(), 1);
  SelectionInfo* s = w->SelectionList;
  EXPECT_EQ(s->original, nullptr) << "the record holds a copy only";
  ASSERT_NE(s->workingCopy, nullptr);
  // Different entities, not just different handles: changing the copy in hand cannot change the
  // stored track.
  EXPECT_NE(TowerEntity(s->workingCopy), TowerEntity(track));
  EXPECT_FALSE(IsSelected(track)) << "the original stays as it was";
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ObjectSelect, OnlyNumberedLocatorsAreCopiedWithAStep) {
  Tower* track = StoreTrack({kBase, kBase}, {kBase + 400000, kBase});
  LocatorPayload locator{};
  locator.head.transform = pl3::kIdentityTransform;
  // Being a locator is not enough to be stepped. This one has kind 1 and is refused with the same
  // message as the track.
  locator.kind = 1;
  Tower* pinText = Own(InsertEntity(design, sizeof locator, Type_AttributeLocator, &locator));
  for (const Tower* item : {track, pinText}) {
    pl3::ClearResponderRecords();
    CopyPickedItemStep(view, item, 1);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Copy: Can't copy and increment/decrement this type of object"}));
    EXPECT_EQ(w->SelectionList, nullptr);
  }
}

// A pad stack is accepted only if it has a completion record, bit 0x1 of the failures is clear,
// and failures and mask share no bit. With failures 0x8 and mask 0x4 the two have nothing in
// common, so it passes; with 0x4 and 0x4 it does not.
TEST_F(ObjectSelect, APadStackMustHavePassedItsCheckToBeInserted) {
  struct Case {
    bool withRecord;
    std::uint32_t failures, mask;
    int result;
  } cases[] = {
      {false, 0, 0, 0},            // no Completion Info
      {true, 0, 0, 1},             // passed
      {true, 0x4, 0x4, 0},         // a failure its mask enables
      {true, 0x1, 0, 0},           // a failure that always counts (0x69F793)
      {true, 0x8, 0x4, 1},         // a failure nothing enables
  };
  EditSymbolDefinition();
  for (const Case& c : cases) {
    pl3::ClearResponderRecords();
    Tower* pad = Own(InsertEmptyEntity(symbolDesign, Type_PadStackDefinition));
    if (c.withRecord) {
      std::uint8_t record[16] = {};
      // The failure bits start at byte 2 and the mask at byte 6, offsets that are not multiples of
      // four, so both are copied in bytewise and not written through a 32-bit pointer.
      std::memcpy(record + 2, &c.failures, 4);
      std::memcpy(record + 6, &c.mask, 4);
      Put(pad, Type_CompletionInfo, sizeof record, record);
    }
    // An accepted pad leaves the window in an insertion mode, so the next row has to be set back
    // to idle first.
    w->EditMode = 0;
    EXPECT_EQ(LoadAndInsertPadDefinition(view, pad), c.result) << c.failures << " " << c.mask;
    // A refusal shows exactly one message and a success none. The streamed text tests for an empty
    // list first, because the check can also fail when an expected message is absent, and index 0
    // would then not exist.
    ASSERT_EQ(Boxes().size(), c.result ? 0u : 1u) << (Boxes().empty() ? "" : Boxes()[0]);
    if (!c.result) {
      EXPECT_EQ(Boxes()[0],
                "Load And Insert Pad Definition: Pad has not passed the Pad Stack DRC. Unable to continue with load");
      EXPECT_EQ(w->SelectionList, nullptr);
    }
    while (w->SelectionList) RemoveSelectionInfo(&w->SelectionList, w->SelectionList);
    std::free(w->OriginalBlockOrigin);
    w->OriginalBlockOrigin = nullptr;
  }
}

TEST_F(ObjectSelect, AnInsertedPadStackHangsOnTheCursorByItsOrigin) {
  EditSymbolDefinition();
  Tower* pad = Own(InsertEmptyEntity(symbolDesign, Type_PadStackDefinition));
  // An all-zero record means no failures, which lets the pad pass the check and reach the
  // placement code.
  std::uint8_t passed[16] = {};
  Put(pad, Type_CompletionInfo, sizeof passed, passed);
  const pl3::Point origin{3000, 5000};
  Put(pad, Type_Origin, sizeof origin, &origin);
  w->Cursor = {kBase, kBase};
  // Starts on another layer so that the later comparison shows the insertion switched it to the
  // top layer.
  w->CurrentLayer = 9;
  ASSERT_EQ(LoadAndInsertPadDefinition(view, pad), 1);
  EXPECT_EQ(w->EditMode, 45);
  EXPECT_EQ(w->CurrentLayer, w->TopLayer);
  ASSERT_EQ(Count(), 1);
  SelectionInfo* s = w->SelectionList;
  EXPECT_EQ(s->original, nullptr) << "the placed original is dropped: the pad is new";
  ASSERT_NE(s->workingCopy, nullptr);
  ASSERT_EQ(TowerEntity(s->workingCopy)->typeCode, Type_PadStackInstanceHier);
  PadStackInfoRecord info{};
  const std::uint8_t* p = ChildPayloadOfAtLeast(s->workingCopy, Type_PadStackInfo, sizeof info);
  ASSERT_NE(p, nullptr);
  // The record is copied into a local before its fields are read, so the test makes no assumption
  // about the payload's alignment.
  std::memcpy(&info, p, sizeof info);
  EXPECT_EQ(info.definition, LastLevel(pad).entity);
  // The translation is the cursor minus the definition's origin, kBase - 3000 in x. Adding the
  // origin back gives kBase, so the origin lands exactly under the cursor, and that is also the
  // grab point.
  EXPECT_EQ(info.transform.tx, kBase - 3000);
  EXPECT_EQ(info.transform.ty, kBase - 5000);
  EXPECT_NE(info.xref, 0u);
  EXPECT_EQ(s->grabPoint.x, kBase) << "held by the definition's origin, at the cursor";
  EXPECT_TRUE(Boxes().empty());
}

// The cursor between grid points (the fakes' grid is 1,000 units): the pad
// goes down on the grid point, and the move in hand starts from that point,
// so that each step of the cross-hair keeps it on the grid.
TEST_F(ObjectSelect, AnInsertedPadStandsOnTheGridPointUnderTheCrossHair) {
  EditSymbolDefinition();
  Tower* pad = Own(InsertEmptyEntity(symbolDesign, Type_PadStackDefinition));
  std::uint8_t passed[16] = {};
  Put(pad, Type_CompletionInfo, sizeof passed, passed);
  // With the origin at (0, 0) the translation equals the snapped point itself: 1364 becomes 1000
  // and 2339 becomes 2000. No origin offset can hide a snapping error.
  const pl3::Point origin{0, 0};
  Put(pad, Type_Origin, sizeof origin, &origin);
  w->Cursor = {kBase + 1364, kBase + 2339};
  ASSERT_EQ(LoadAndInsertPadDefinition(view, pad), 1);
  ASSERT_NE(w->SelectionList, nullptr);
  PadStackInfoRecord info{};
  const std::uint8_t* p = ChildPayloadOfAtLeast(w->SelectionList->workingCopy, Type_PadStackInfo, sizeof info);
  ASSERT_NE(p, nullptr);
  std::memcpy(&info, p, sizeof info);
  EXPECT_EQ(info.transform.tx, kBase + 1000);
  EXPECT_EQ(info.transform.ty, kBase + 2000);
  EXPECT_EQ(w->BlockOrigin.x, kBase + 1000) << "the move in hand starts where the pad stands";
  EXPECT_EQ(w->BlockOrigin.y, kBase + 2000);
}

TEST_F(ObjectSelect, ThePadToolIsArmedWhenIdle) {
  // No pad is given yet. The call just puts the window in mode 56 and sets the cursor once,
  // starting from the idle state that SetUp left.
  BeginPadInsertionTool();
  EXPECT_EQ(w->EditMode, 56);
  EXPECT_EQ(enginefakes::CallsStartingWith("cursor 3").size(), 1u);
}

// The drag rectangle runs from (100000, 100000) to (200000, 200000).
TEST_F(ObjectSelect, ItemsCrossingTheDragRectangleEdgeAreTold) {
  // The drag starts at the right edge and ends at the left, so x runs backwards while y runs
  // forwards. The function has to sort the corners before comparing.
  w->DragStart = {200000, 100000};
  w->DragCurrent = {100000, 200000};
  auto track = [&](pl3::Point a, pl3::Point b, std::int32_t halfWidth) {
    LinePayload line{};
    // The payload's width field is a half-width. At y = 90000 a value of 5000 reaches 95000, short
    // of the edge at 100000, while 20000 reaches 110000 and crosses it.
    line.width = halfWidth;
    line.x1 = a.x;
    line.y1 = a.y;
    line.x2 = b.x;
    line.y2 = b.y;
    return Own(InsertEntity(design, sizeof line, Type_Track, &line));
  };
  auto circle = [&](std::uint16_t code, std::int32_t size) {
    std::vector<std::uint8_t> bytes(code == Type_Hole ? sizeof(HolePayload) : sizeof(CirclePayload));
    if (code == Type_Hole) {
      auto* h = reinterpret_cast<HolePayload*>(bytes.data());
      // The size acts as a radius about x = 95000, so 4000 reaches 99000 and stays short of the
      // edge at 100000, while 8000 reaches 103000. Read as a diameter, 8000 would reach only
      // 99000, so that row settles which of the two applies.
      h->hole.size1 = size;
      h->hole.centreX = 95000;
      h->hole.centreY = 150000;
    } else {
      auto* c = reinterpret_cast<CirclePayload*>(bytes.data());
      // From the centre to an edge is 50000 and to a corner about 70711. A radius of 30000 stays
      // inside, 50000 just touches, and 90000 goes round the whole rectangle without meeting its
      // edges.
      c->size = size;
      c->centreX = 150000;
      c->centreY = 150000;
    }
    return Own(InsertEntity(design, static_cast<std::uint32_t>(bytes.size()), code, bytes.data()));
  };
  auto polygon = [&](std::vector<pl3::Point> points) {
    std::vector<std::uint8_t> bytes(sizeof(pl3::PolygonLayout) + points.size() * sizeof(pl3::Point));
    // The point count is written as a single byte at offset 48, which suits the few points used
    // here, and the points follow directly after the fixed layout.
    bytes[48] = static_cast<std::uint8_t>(points.size());
    std::memcpy(bytes.data() + sizeof(pl3::PolygonLayout), points.data(), points.size() * sizeof(pl3::Point));
    return Own(InsertEntity(design, static_cast<std::uint32_t>(bytes.size()), Type_Polygon, bytes.data()));
  };
  struct Case {
    const char* what;
    Tower* item;
    int crosses;
  } cases[] = {
      {"track across the left edge", track({50000, 150000}, {150000, 150000}, 0), 1},
      {"track inside", track({120000, 150000}, {180000, 150000}, 0), 0},
      {"thin track outside", track({120000, 90000}, {180000, 90000}, 5000), 0},
      {"wide track reaching the top edge", track({120000, 90000}, {180000, 90000}, 20000), 1},
      {"hole reaching the left edge", circle(Type_Hole, 20000), 1},
      {"hole short of it", circle(Type_Hole, 4000), 0},
      {"hole whose radius reaches it", circle(Type_Hole, 8000), 1},
      {"circle on the edges", circle(Type_Circle, 50000), 1},
      {"circle inside", circle(Type_Circle, 30000), 0},
      {"circle around", circle(Type_Circle, 90000), 0},
      {"polygon across", polygon({{150000, 150000}, {250000, 150000}, {250000, 180000}}), 1},
      {"polygon around", polygon({{0, 0}, {400000, 0}, {400000, 400000}, {0, 400000}}), 0},
      {"text", Own(InsertEmptyEntity(design, Type_Text)), 0},
  };
  for (const Case& c : cases) {
    // The result is 1 only when an outline meets an edge. Items wholly inside, wholly outside or
    // surrounding the rectangle give 0, as does the text item, which has no payload.
    EXPECT_EQ(ItemCrossesBoxEdge(&pl3::kIdentityTransform, c.item, nullptr, 0, 0, nullptr), c.crosses) << c.what;
  }
}

// Items are tested as they are drawn: sizes are radii and half-widths, and
// an indexed size comes from the list its type draws with.
TEST_F(ObjectSelect, AnItemCrossesTheDragRectangleByItsDrawnSize) {
  w->DragStart = {100000, 100000};
  w->DragCurrent = {200000, 200000};
  std::unique_ptr<SizeTable> sizes = NewSizeTable();
  auto entry = [](std::int32_t v1, std::int32_t v2) {
    SizeEntry e{};
    e.flags = kSizeEntryOn;
    e.value1 = v1;
    e.value2 = v2;
    return e;
  };
  (*sizes)[SizeKind_Lines].entries = {entry(20000, 0)};
  (*sizes)[SizeKind_Holes].entries = {entry(1000, 500)};
  (*sizes)[SizeKind_Vias].entries = {entry(8000, 4000)};
  (*sizes)[SizeKind_Rectangles].entries = {entry(120000, 40000)};
  // The window gets a plain pointer while the unique_ptr keeps ownership, so it must be cleared
  // before this test ends.
  w->sizeTable = sizes.get();

  // A whole ring of radius 40000 about the centre, 10000 inside the edges.
  ArcPayload arc{};
  // With radius 40000 the outer rim of the band is at 55000 for half-width 15000 and at 45000 for
  // 5000. The edges are 50000 from the centre, so just the wider arc reaches them.
  arc.width = 15000;
  arc.radius = 40000;
  // Start and end are the same point, which makes a full ring. They are given relative to the
  // centre: 40000 is the radius, not a design coordinate.
  arc.startX = arc.endX = 40000;
  arc.centreX = arc.centreY = 150000;
  Tower* wideArc = Own(InsertEntity(design, sizeof arc, Type_Arc, &arc));
  arc.width = 5000;
  Tower* thinArc = Own(InsertEntity(design, sizeof arc, Type_Arc, &arc));

  HolePayload via{};
  via.hole.head.sizeFlags = kSizeByIndex;
  // This flag alone chooses the list. The same payload is stored twice at x = 95000: as a via it
  // takes 8000 and reaches 103000, as a plain hole it takes 1000 and stops at 96000.
  via.hole.flags = kHoleIsVia;
  via.hole.centreX = 95000;
  via.hole.centreY = 150000;
  Tower* indexedVia = Own(InsertEntity(design, sizeof via, Type_Hole, &via));
  via.hole.flags = 0;
  Tower* indexedHole = Own(InsertEntity(design, sizeof via, Type_Hole, &via));

  LinePayload line{};
  // Width is left at zero, so the line at y = 90000 can reach the edge only through the 20000 from
  // the lines list.
  line.head.sizeFlags = kSizeByIndex;
  line.x1 = 120000;
  line.x2 = 180000;
  line.y1 = line.y2 = 90000;
  Tower* routed = Own(InsertEntity(design, sizeof line, Type_RoutedLine, &line));

  RectanglePayload rect{};
  // The rectangle carries no dimensions itself. Even taken as a full width, the table's 120000
  // about x = 150000 spans 90000 to 210000, past both side edges.
  rect.rect.head.sizeFlags = kSizeByIndex;
  rect.rect.centreX = rect.rect.centreY = 150000;
  Tower* indexedRect = Own(InsertEntity(design, sizeof rect, Type_Rectangle, &rect));

  struct Case {
    const char* what;
    Tower* item;
    int crosses;
  } cases[] = {
      {"arc whose half-width band reaches the edges", wideArc, 1},
      {"arc whose band stays inside", thinArc, 0},
      {"via sized from the via list", indexedVia, 1},
      {"hole sized from the hole list", indexedHole, 0},
      {"routed line sized from the line list", routed, 1},
      {"rectangle built from its indexed size", indexedRect, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ItemCrossesBoxEdge(&pl3::kIdentityTransform, c.item, nullptr, 0, 0, nullptr), c.crosses) << c.what;
  }
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  // Cleared before sizes goes out of scope, because TearDown runs later and the window would
  // otherwise still point at the freed table.
  w->sizeTable = nullptr;
}

// A pad label is taken up only when no mode is active: a copy of it hangs on
// the snapped cursor and its pad stack becomes the window's Selection. A
// label whose name has no end is not taken up.
TEST_F(ObjectSelect, APadLabelIsTakenUpOnlyWhenIdle) {
  EditSymbolDefinition();
  Tower* pad = Own(InsertEmptyEntity(symbolDesign, Type_PadStackInstanceHier));
  auto label = [&](const char* text, std::size_t room) {
    // The space after the head is filled with 'x' bytes. When no text is given, no zero byte
    // follows, which makes a name that runs to the end of the payload without a terminator.
    std::vector<std::uint8_t> bytes(sizeof(PadLabelHead) + room, 'x');
    PadLabelHead head{};
    head.transform = pl3::kIdentityTransform;
    std::memcpy(bytes.data(), &head, sizeof head);
    if (text) std::memcpy(bytes.data() + sizeof head, text, std::strlen(text) + 1);
    return Own(InsertEntity(pad, static_cast<std::uint32_t>(bytes.size()), Type_Label, bytes.data()));
  };
  Tower* named = label("A12", 8);
  Tower* unended = label(nullptr, 8);
  w->Cursor = {kBase + 1234, kBase + 5678};
  for (std::uint8_t mode : {39, 45, 70}) {
    w->EditMode = mode;
    EXPECT_EQ(SelectObject(named, 0), 0) << int(mode);
    EXPECT_EQ(w->PadLabelInHand, nullptr);
    EXPECT_FALSE(IsSelected(named));
  }
  w->EditMode = 0;
  // The refusal has to leave everything as it was, including mode 0, or the pick of the named
  // label below would not start from idle.
  EXPECT_EQ(SelectObject(unended, 0), 0);
  EXPECT_EQ(w->PadLabelInHand, nullptr);
  EXPECT_EQ(w->EditMode, 0);

  ASSERT_EQ(SelectObject(named, 0), 1);
  EXPECT_EQ(w->EditMode, 42);
  ASSERT_NE(w->PadLabelInHand, nullptr);
  // Snapping goes down to the grid point: 1234 becomes 1000, and 5678 becomes 5000 although 6000
  // is nearer.
  EXPECT_EQ(w->PadLabelInHand->transform.tx, kBase + 1000);
  EXPECT_EQ(w->PadLabelInHand->transform.ty, kBase + 5000);
  // The name follows the fixed head in the same block, so one past the head pointer is where its
  // text starts. PadNameText holds the name as well, in a separate block that is freed on its own.
  EXPECT_STREQ(reinterpret_cast<const char*>(w->PadLabelInHand + 1), "A12");
  ASSERT_NE(w->PadNameText, nullptr);
  EXPECT_STREQ(w->PadNameText, "A12");
  // Two roles are kept apart: Selection is the pad stack that owns the label, and TemporaryEntity
  // is the label that was picked.
  EXPECT_EQ(TowerEntity(w->Selection), TowerEntity(pad));
  EXPECT_EQ(TowerEntity(w->TemporaryEntity), TowerEntity(named));
  EXPECT_TRUE(IsSelected(named));
  EXPECT_EQ(w->SelectionList, nullptr) << "a label is moved by its own mode, not as a selection";
  // The label in hand, its name and the two handles are given back here and nulled, since picking
  // the label made the window hold them.
  std::free(w->PadLabelInHand);
  w->PadLabelInHand = nullptr;
  std::free(w->PadNameText);
  w->PadNameText = nullptr;
  ReleaseTower(&w->Selection);
  ReleaseTower(&w->TemporaryEntity);
}

// A designator copy is taken up to be moved only when idle: a new copy made
// from it hangs on the cursor, the picked one is the window's Selection.
TEST_F(ObjectSelect, ADesignatorCopyIsTakenUpOnlyWhenIdle) {
  Tower* symbol = StoreSymbol({kBase, kBase}, false);
  std::uint8_t bytes[4] = {};
  // Three levels are built: the symbol, the designator group under it, and the copy under the
  // group. The copy's position is in a transform child of its own, so four zero bytes are enough
  // as payload for the other two.
  Tower* group = Own(InsertEntity(symbol, sizeof bytes, Type_Designator, bytes));
  Tower* copy = Own(InsertEntity(group, sizeof bytes, Type_DesignatorData, bytes));
  pl3::Transform at = pl3::kIdentityTransform;
  at.tx = kBase + 300;
  at.ty = kBase + 400;
  Put(copy, Type_Transform, sizeof at, &at);
  w->EditMode = 39;
  // In mode 39 the pick is refused and nothing may be left half set up, so TemporaryEntity still
  // has to be null.
  EXPECT_EQ(SelectObject(copy, 0), 0);
  EXPECT_EQ(w->TemporaryEntity, nullptr);
  w->EditMode = 0;
  w->Cursor = {kBase + 50, kBase + 60};
  ASSERT_EQ(SelectObject(copy, 0), 1);
  EXPECT_EQ(w->EditMode, 33);
  EXPECT_EQ(TowerEntity(w->Selection), TowerEntity(copy));
  ASSERT_NE(w->TemporaryEntity, nullptr);
  EXPECT_EQ(TowerEntity(w->TemporaryEntity)->typeCode, Type_DesignatorData);
  // TemporaryEntity is a new item of the same type. The picked one stays stored, flagged as
  // selected, and is what Selection refers to.
  EXPECT_NE(TowerEntity(w->TemporaryEntity), TowerEntity(copy));
  EXPECT_TRUE(IsSelected(copy));
  // The two points have different sources: InsertionOrigin is the copy's own position (300, 400),
  // while AnchorPoint is the cursor, here 50 in x and not snapped to the grid.
  EXPECT_EQ(w->InsertionOrigin.x, kBase + 300);
  EXPECT_EQ(w->InsertionOrigin.y, kBase + 400);
  EXPECT_EQ(w->AnchorPoint.x, kBase + 50);
  EXPECT_EQ(enginefakes::CallsStartingWith("menus 13").size(), 1u);
  ReleaseTower(&w->Selection);
  ReleaseTower(&w->TemporaryEntity);
}

}  // namespace
