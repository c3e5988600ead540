/*
 * Drives the frame's command operations by menu id and checks what they changed, what they
 * returned and whether they handed the id on. A fixture builds one board design, its window data
 * and a real view window, and makes them the active ones; the tests then call
 * PerformFrameCommandOperation on that shared state. Ids that belong to other owners end in
 * recording fakes, whose log and answer are shared by the whole program and are reset before each
 * fixture test. Ids of the editing engine are judged by the design, the edit mode, the pending
 * record, the selection and the count of beeps.
 */
#include "app/frame_operations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_editing_commands.h"
#include "app/frame_hub_seams.h"
#include "draw/display_list.h"
#include "edit/engine_seams.h"
#include "edit/key_command_seams.h"
#include "edit/selection.h"
#include "edit/window_data.h"
#include "objects/engine_item_seams.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/info_boxes.h"
#include "objects/selection_seams.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "platform/dialog_hooks.h"
#include "platform/user.h"
#include "ui/colour_dialogs.h"
#include "store/tower.h"
#include "tests/app/frame_operation_fakes.h"
#include "tests/store/tower_test_support.h"

namespace {

// A base far from zero, so a coordinate that was left at 0 or taken as relative shows at once.
// Adding the largest offset used here, 4,000,000, still fits 32 signed bits (limit 2,147,483,647).
constexpr std::int32_t C = 1'000'000'000;

// An active PCB window over an empty board with two via sizes.
class FrameOperations : public testing::Test {
 protected:
  // The store has to run before the design is created in it, and the window data must be filled
  // before the operations can find it through ActiveWindowData. The fakes' log and answer are
  // reset here because they survive from the test before.
  void SetUp() override {
    towertest::EnsureStoreStarted();
    opfakes::Calls().clear();
    opfakes::Result() = 1;
    design = towertest::NewTopLevelEntity(Type_PCB);
    window = std::make_unique<CurrentWindowData>();
    window->editorKind = kEditorPcb;
    window->design = design;
    window->Zoom = 1000;
    // All 40 table entries get the same flags, so no test is refused because of the layer it
    // happens to use.
    for (int layer = 0; layer < 40; ++layer) window->layerTable.layers[layer].flags = 0x7 | kLayerSelectable;
    window->TopLayer = 1;
    window->BottomLayer = 32;
    sizes = NewSizeTable();
    SizeEntry via{};
    via.flags = 1;
    via.value1 = 300'000;
    via.value2 = 150'000;
    std::strcpy(via.name, "V1");
    (*sizes)[SizeKind_Vias].entries.push_back(via);
    // The window data borrows the table; the fixture's unique_ptr owns it, and one test empties
    // the vias through that owner.
    window->sizeTable = sizes.get();
    display = NewDisplayList();
    window->Display = display;
    ActiveWindowData = window.get();
    view = opfakes::NewTestView();
    window->Window = view;
  }
  // Takes down what SetUp lent to the window data. The size table and the display list are
  // detached first because the window data itself lives until the fixture is destroyed, after
  // sizes, which is declared later and so goes first. The design is deleted while its handle is
  // still held, and the handle is released last.
  void TearDown() override {
    // A test may end with a record still being placed. The pointer is raw, so it is deleted here;
    // deleting null does nothing.
    delete window->PendingRecord;
    window->PendingRecord = nullptr;
    window->sizeTable = nullptr;
    window->Display = nullptr;
    FreeDisplayList(display);
    DestroyWindow(view);
    ActiveWindowData = nullptr;
    DeleteEntity(design);
    ReleaseTower(&design);
  }

  std::size_t Count(std::uint16_t code) { return opfakes::CountChildren(design, code); }
  void InfoBoxWithText(const char* text) {
    Tower* box = CreateInfoBox(design, text, 1);
    ReleaseTower(&box);
  }
  // A track being placed from (C, C) to the end.
  void PlaceTrack(pl3::Point end) {
    // release() hands the record to the raw PendingRecord pointer. A second call would overwrite
    // that pointer, so a test that places twice deletes the first record itself.
    EntityRecord* r = NewEntityRecord().release();
    InitialiseEntityRecord(r, Type_Track, &pl3::kIdentityTransform, 1);
    auto& t = r->as<LinePayload>();
    t.x1 = t.y1 = C;
    t.x2 = end.x;
    t.y2 = end.y;
    window->PendingRecord = r;
    // The record alone is not enough: edit mode 1 goes with it while a track is being placed.
    window->EditMode = 1;
  }

  Tower* design = nullptr;
  std::unique_ptr<CurrentWindowData> window;
  std::unique_ptr<SizeTable> sizes;
  DisplayList* display = nullptr;
  HWND view = nullptr;
};

// Every id the hub hands to its operations reaches one: the rows of the hub
// and the commands it calls them for itself.
TEST(FrameOperationTable, EveryIdTheHubPerformsHasAnOperation) {
  // These ids are listed by hand because the loop below finds just the ids that have a row of
  // their own.
  std::vector<UINT> ids = {2256, 2257, 2258, 2336, 2337, 2356, 2582, 2583, 2584, 2661, 2663, 2664};
  // Covers the whole range of a 16-bit command id except 0.
  for (UINT id = 1; id < 0x10000; ++id)
    if (FindFrameOperationRow(id)) ids.push_back(id);
  // Guards the loop after it: with an empty table the check for names would pass having tested
  // little.
  ASSERT_GT(ids.size(), 100u);
  for (UINT id : ids) EXPECT_NE(FrameOperationName(id), nullptr) << id;
  EXPECT_EQ(FrameOperationName(286), nullptr) << "Save is only forwarded";
  EXPECT_EQ(PerformFrameCommandOperation(286, nullptr), 0);
}

// The ids whose dialog or operation is a later owner's reach that owner's
// entry point with the id, and its answer is the operation's.
TEST_F(FrameOperations, IdsOfOtherOwnersReachTheirEntryPoint) {
  struct Row {
    UINT id;
    const char* owner;
  };
  const Row rows[] = {
      {459, "RunConfigurationSheet"},  {307, "RunSettingsDialogCommand"}, {340, "RunSettingsDialogCommand"},
      {304, "RunSettingsDialogCommand"}, {2017, "RunOptionDialogCommand"},
      {2394, "RunOptionDialogCommand"}, {2348, "RunOptionDialogCommand"}, {2548, "RunSelectNetCommand"},    {2427, "RunSelectNetCommand"},    {302, "RunLayerDialogCommand"},
      {2260, "RunLayerDialogCommand"},  {2255, "RunLayerDialogCommand"},  {2426, "RunFrameDialogCommand"},
      {2603, "RunFrameDialogCommand"},  {2430, "RunFrameDialogCommand"},  {2539, "RunSmallDialogCommand"},
      {2594, "RunSmallDialogCommand"},  {2425, "RunPl2GhostCommand"},     {2658, "RunOutputCommand"},
      {2571, "RunOutputCommand"},       {2690, "RunOutputCommand"},       {2599, "RunOutputCommand"},
      {2617, "RunOutputCommand"},       {2619, "RunOutputCommand"},       {2621, "RunOutputCommand"},
      {2545, "RunMacroBlockCommand"},   {2546, "RunMacroBlockCommand"},   {2285, "RunPlaneNetCommand"},
      {2382, "RunLibraryEditorCommand"}, {2383, "RunLibraryEditorCommand"},
      {2674, "RunLibraryEditorCommand"}, {2482, "RunBoardSymbolCommand"},
      {2535, "RunBoardSymbolCommand"},  {448, "RunObjectInformationCommand"}, {2553, "RunRatsnestCommand"},     {2554, "RunRatsnestCommand"},
      {2404, "RunPackageAllCommand"},
      {2582, "RunAutorouterCommand"}, {2583, "RunAutorouterCommand"},
      {2584, "RunAutorouterCommand"},   {2661, "RunAutorouterCommand"},   {2663, "RunAutorouterCommand"},
      {2664, "RunAutorouterCommand"},
  };
  // Each id runs twice, with the fake answering 1 and then 0. An operation that returned a
  // constant instead of the owner's answer would fail one of the two.
  for (const Row& row : rows) {
    opfakes::Calls().clear();
    opfakes::Result() = 1;
    EXPECT_EQ(PerformFrameCommandOperation(row.id, view), 1) << row.id;
    // An assertion that stops the test, since the next lines index the first entry. It also
    // catches an id that reaches two owners.
    ASSERT_EQ(opfakes::Calls().size(), 1u) << row.id;
    EXPECT_EQ(opfakes::Calls()[0].name, row.owner) << row.id;
    EXPECT_EQ(opfakes::Calls()[0].id, row.id);
    opfakes::Calls().clear();
    opfakes::Result() = 0;
    EXPECT_EQ(PerformFrameCommandOperation(row.id, view), 0) << row.id << ": a cancelled dialog ran nothing";
  }
}

// Colours of the schematic configuration: the schematic colour dialog on a
// copy of the named colours, which OK puts in place and Cancel drops.
TEST_F(FrameOperations, SchematicColoursRunTheColourDialogOnACopy) {
  // The colour table is global, so a copy is kept both to compare with after Cancel and to put
  // back at the end.
  const NamedColourTable before = NamedColours;
  // The hook's lambda captures nothing and reaches its values through statics. A static's
  // initialiser runs once, so the values are assigned again below.
  static std::uint32_t entry = 0;
  entry = kNamedColourCount;
  // Takes the first entry in use. The count itself stands for "not found yet": it keeps the loop
  // going, and the assertion after the loop fails if it is still there.
  for (std::uint32_t i = 0; i < kNamedColourCount && entry == kNamedColourCount; ++i)
    if (NamedColours.entries[i].colourClass != ColourClass_Unused) entry = i;
  ASSERT_LT(entry, kNamedColourCount);
  // Cancel goes first. After OK the key in the program's table is already 'Q', and a Cancel that
  // wrongly stored the copy could no longer be told apart.
  for (const bool ok : {false, true}) {
    static bool answer = false;
    answer = ok;
    static int shown = 0;
    shown = 0;
    pl3::SetDialogHook(1047, [](HWND dialog) {
      ++shown;
      // The copy is edited: the program's table only changes on OK.
      NamedColourTable* copy = reinterpret_cast<ColourDialogBlock*>(GetWindowLongPtrA(dialog, DWLP_USER))->table;
      copy->entries[entry].key = 'Q';
      pl3::ClickDialogButton(dialog, answer ? IDOK : IDCANCEL);
    });
    // The hook has to be set before this call, because the dialog is answered from inside it.
    EXPECT_EQ(PerformFrameCommandOperation(2359, view), ok ? 1 : 0);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(opfakes::Calls().empty()) << "no stand-in answers for the dialog";
    EXPECT_EQ(NamedColours.entries[entry].key, ok ? 'Q' : before.entries[entry].key);
  }
  pl3::ClearDialogHooks();
  NamedColours = before;
}

// The same two ids go to different places by the window's editor kind: a schematic hands them to
// the schematic editor's entry point, a board handles them itself and the fakes stay silent.
TEST_F(FrameOperations, DrcErrorStepsOfASchematicAreTheSchematicEditors) {
  window->editorKind = kEditorSchematic;
  for (UINT id : {2405u, 2406u}) {
    opfakes::Calls().clear();
    PerformFrameCommandOperation(id, view);
    ASSERT_EQ(opfakes::Calls().size(), 1u) << id;
    EXPECT_EQ(opfakes::Calls()[0].name, "RunSchematicEditorCommand");
  }
  window->editorKind = kEditorPcb;
  opfakes::Calls().clear();
  // The beep counter runs on through the whole program, so tests compare it with its value at
  // their start.
  const int beeps = pl3::BeepCount();
  EXPECT_EQ(PerformFrameCommandOperation(2405, view), 0) << "a board without markers";
  EXPECT_TRUE(opfakes::Calls().empty());
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
}

// Without an editor window the operations of the editing engine do nothing.
TEST_F(FrameOperations, EngineOperationsNeedAWindow) {
  // The box is the witness: 2264, which removes info boxes, is among the ids below and must leave
  // it standing. ActiveWindowData is still set here, so the refusal has to come from the null
  // window handle.
  InfoBoxWithText("kept");
  for (UINT id : {2270u, 2268u, 2269u, 438u, 2256u, 435u, 436u, 422u, 427u, 421u, 2040u, 2360u, 2432u, 2447u,
                  2253u, 2254u, 2538u, 449u, 451u, 2264u, 2379u, 266u, 2405u, 2415u, 2505u}) {
    EXPECT_EQ(PerformFrameCommandOperation(id, nullptr), 0) << id;
  }
  EXPECT_TRUE(HasInfoBoxOfKind(design, 0));
  EXPECT_TRUE(opfakes::Calls().empty());
}

// Two boxes, so that removing just the first one found would fail.
TEST_F(FrameOperations, RemoveInfoBoxesEmptiesTheDesign) {
  InfoBoxWithText("one");
  InfoBoxWithText("two");
  ASSERT_TRUE(HasInfoBoxOfKind(design, 0));
  EXPECT_EQ(PerformFrameCommandOperation(2264, view), 1);
  EXPECT_FALSE(HasInfoBoxOfKind(design, 0));
}

// The track runs from (C, C) to (C + 2,000,000, C + 1,000,000). The two offsets differ, so a via
// at the fixed end or with x and y swapped is caught.
TEST_F(FrameOperations, InsertViaGoesToTheFreeEndOfTheTrackBeingPlaced) {
  PlaceTrack({C + 2'000'000, C + 1'000'000});
  EXPECT_EQ(PerformFrameCommandOperation(2432, view), 1);
  ASSERT_EQ(Count(Type_Hole), 1u);
  Tower* via = GetChildTower(design, Type_Hole);
  // The cursor has to step onto the first entity before its payload can be read.
  ASSERT_TRUE(via && FindNextEntity(via));
  const auto* hole = reinterpret_cast<const HolePayload*>(TowerPayload(via));
  EXPECT_EQ(hole->hole.centreX, C + 2'000'000);
  EXPECT_EQ(hole->hole.centreY, C + 1'000'000);
  ReleaseTower(&via);
}

// Two separate refusals. First nothing is being placed; then a track is, but the window's size
// table has no via entry. Both return 0, leave the design without a hole and beep once, which
// makes the total 1 and then 2.
TEST_F(FrameOperations, InsertViaWithoutATrackEndBeepsAndPlacesNothing) {
  const int beeps = pl3::BeepCount();
  EXPECT_EQ(PerformFrameCommandOperation(2432, view), 0);
  EXPECT_EQ(Count(Type_Hole), 0u);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  // No via size: the track end is there but no via is placed.
  (*sizes)[SizeKind_Vias].entries.clear();
  PlaceTrack({C + 2'000'000, C});
  EXPECT_EQ(PerformFrameCommandOperation(2432, view), 0);
  EXPECT_EQ(Count(Type_Hole), 0u);
  EXPECT_EQ(pl3::BeepCount(), beeps + 2);
}

// The picking tools of the Tools menu arm their mode from idle; the click
// in the view does the work, so nothing in the design changes yet.
TEST_F(FrameOperations, PickingToolIdsArmTheirMode) {
  struct Row {
    UINT id;
    std::uint8_t mode;
  };
  const Row rows[] = {{2253, 54}, {2254, 53}, {2538, 112}, {2287, 73}, {2288, 72},  {451, 55},   {2351, 84},
                      {2442, 102}, {2410, 90}, {2415, 91},  {2431, 96}, {2420, 92},  {2421, 93},  {2422, 94},
                      {2423, 95},  {449, 44},  {2252, 52},  {2396, 88}};
  InfoBoxWithText("kept");
  for (const Row& row : rows) {
    // Back to idle before each row: the mode armed by the row before could make the next tool keep
    // it, as the last check of this test shows with mode 72.
    window->EditMode = 0;
    EXPECT_EQ(PerformFrameCommandOperation(row.id, view), 1) << row.id;
    EXPECT_EQ(window->EditMode, row.mode) << row.id;
  }
  EXPECT_TRUE(opfakes::Calls().empty());
  EXPECT_TRUE(HasInfoBoxOfKind(design, 0));
  // Break and Join, Fix and Unfix switch into each other directly; another
  // tool's mode is kept.
  window->EditMode = 54;
  // Mode 54 is the one 2253 arms. 2254 replaces it with its own 53 without passing through idle.
  PerformFrameCommandOperation(2254, view);
  EXPECT_EQ(window->EditMode, 53);
  window->EditMode = 44;
  PerformFrameCommandOperation(2252, view);
  EXPECT_EQ(window->EditMode, 52);
  // 72 belongs to 2288, which is no partner of 2253, so the request for 54 is ignored.
  window->EditMode = 72;
  PerformFrameCommandOperation(2253, view);
  EXPECT_EQ(window->EditMode, 72);
}

// Next Layer and Flip Layer move the track being placed on to the layer
// that follows its own in the window's layer table.
TEST_F(FrameOperations, LayerCommandsMoveTheTrackBeingPlaced) {
  // Links layer 1 to layer 32, so one step takes a record on layer 1 to 32. Both ids are expected
  // to follow this link.
  window->layerTable.layers[1].nextLayer = 32;
  for (UINT id : {428u, 2414u}) {
    PlaceTrack({C + 2'000'000, C});
    // Set by hand on each pass, since every pass places a new record that has to start from layer
    // 1.
    window->PendingRecord->as<LinePayload>().head.layer = 1;
    EXPECT_EQ(PerformFrameCommandOperation(id, view), 1) << id;
    EXPECT_EQ(window->PendingRecord->as<LinePayload>().head.layer, 32) << id;
    EXPECT_EQ(window->CurrentLayer, 32) << id;
    // PlaceTrack overwrites the pointer on the next pass, so this record has to go first; the null
    // keeps TearDown from deleting it again.
    delete window->PendingRecord;
    window->PendingRecord = nullptr;
  }
  EXPECT_TRUE(opfakes::Calls().empty());
}

// Update Pad Stack with nothing selected beeps and asks for no pad stack.
TEST_F(FrameOperations, ToggleSecondariesTakesOnTheAttachedTracksThenLetsThemGo) {
  RegisterAttachedItemWalkHandlers();  // as the program does at start-up
  // Two tracks meeting at (C + 4,000,000, C); the first is selected and moved.
  auto store = [&](std::int32_t x1, std::int32_t x2, std::int32_t y2) {
    LinePayload t{};
    t.head.layer = 1;
    t.head.transform = pl3::kIdentityTransform;
    t.width = 5000;
    t.x1 = x1;
    t.y1 = C;
    t.x2 = x2;
    t.y2 = y2;
    return InsertEntity(design, sizeof t, Type_Track, &t);
  };
  // The first track lies flat from C to C + 4,000,000; the second starts at that end and rises by
  // 3,000,000. The shared point is what makes the second one an attached track.
  Tower* moved = store(C, C + 4'000'000, C);
  Tower* attached = store(C + 4'000'000, C + 4'000'000, C + 3'000'000);
  SelectionInfo* primary = AddGraphicToSelection(&window->SelectionList, moved, 0, &pl3::kIdentityTransform, C, C);
  ASSERT_NE(primary, nullptr);
  primary->flags |= kSelectionPrimary;
  window->OriginalBlockOrigin = static_cast<pl3::Point*>(std::malloc(sizeof(pl3::Point)));
  *window->OriginalBlockOrigin = {C, C};
  window->BlockOrigin = {C, C};
  // Leaves the state of a half-finished move: the working copy is 1,000,000 to the right and the
  // block origin has gone with it, while the original origin stays at (C, C).
  MoveSelectionArray(window->SelectionList, 1'000'000, 0);
  window->BlockOrigin = {C + 1'000'000, C};

  // In idle mode the command must refuse and leave the selection at its one entry.
  window->EditMode = 0;
  EXPECT_EQ(PerformFrameCommandOperation(438, view), 0) << "only while the selection is edited";
  EXPECT_EQ(CountSelections(window->SelectionList, 0), 1);

  // No secondaries yet: the selection goes back and takes on the attached track.
  window->EditMode = 39;
  EXPECT_EQ(PerformFrameCommandOperation(438, view), 1);
  ASSERT_EQ(CountSelections(window->SelectionList, 0), 2);
  EXPECT_EQ(CountSelections(window->SelectionList, 1), 1);
  const auto* copy = reinterpret_cast<const LinePayload*>(TowerPayload(primary->workingCopy));
  EXPECT_EQ(copy->x1, C) << "the move was reverted first";
  EXPECT_EQ(window->BlockOrigin.x, C);
  // The secondary is linked behind the primary, and the primary keeps its place at the head of the
  // list.
  const SelectionInfo* secondary = primary->next;
  ASSERT_NE(secondary, nullptr);
  EXPECT_EQ(TowerEntity(secondary->original), TowerEntity(attached));
  EXPECT_EQ(secondary->grabbedPart, 1) << "held by the end on the moved track";
  EXPECT_EQ(Count(Type_Track), 4u) << "two originals, two working copies";

  // With secondaries: the other id lets them go, the attached track as it was.
  EXPECT_EQ(PerformFrameCommandOperation(2049, view), 1);
  EXPECT_EQ(CountSelections(window->SelectionList, 0), 1);
  EXPECT_EQ(window->SelectionList, primary);
  EXPECT_FALSE(TowerEntity(attached)->flags & 0x4) << "no longer selected";
  EXPECT_EQ(Count(Type_Track), 3u);
  const auto* kept = reinterpret_cast<const LinePayload*>(TowerPayload(attached));
  EXPECT_EQ(kept->x1, C + 4'000'000);
  EXPECT_EQ(kept->y2, C + 3'000'000);

  // The selection is cleared while the design and both cursors still exist, because its entries
  // refer to tracks in that design.
  ClearSelectionArray(view);
  ReleaseTower(&moved);
  ReleaseTower(&attached);
}

// The answer is 1 although nothing was selected, so the return value does not tell whether a pad
// stack was updated; the beep does.
TEST_F(FrameOperations, UpdatePadStackNeedsASelectedPadStack) {
  const int beeps = pl3::BeepCount();
  EXPECT_EQ(PerformFrameCommandOperation(2443, view), 1);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_TRUE(opfakes::Calls().empty());
}

TEST_F(FrameOperations, MirrorTextMirrorsTheStringBeingPlaced) {
  EntityRecord* r = NewEntityRecord().release();
  InitialiseEntityRecord(r, Type_Text, &pl3::kIdentityTransform, 1);
  window->PendingRecord = r;
  window->EditMode = 28;
  // A copy, because the command changes the record's transform in place. Mirroring shows as the
  // sign of a turning round.
  const pl3::Transform before = r->header.transform;
  EXPECT_EQ(PerformFrameCommandOperation(2040, view), 1);
  EXPECT_EQ(r->header.transform.a, -before.a);
  EXPECT_TRUE(opfakes::Calls().empty());
}

}  // namespace
