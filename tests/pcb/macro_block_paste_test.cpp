// Pasting a macro block (edit mode 113) through the editing engine: the
// block's items follow the cursor, turn, and are placed as one undo step, or
// go again when the paste is ended.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "draw/display_list.h"
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/insertion_array.h"
#include "edit/macro_block_seams.h"
#include "edit/placed_symbol_parts.h"
#include "edit/undo_history.h"
#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/type_codes.h"
#include "objects/undo_seams.h"
#include "pcb/macro_blocks.h"
#include "platform/responder.h"
#include "tests/pcb/macro_block_fixture.h"
#include "tests/pcb/netlist_records.h"

namespace {

using macrotest::MacroBlockTest;

// Set in SetUp so that the cursor points reach the block unrounded and the tests can demand exact
// coordinates.
constexpr std::uint32_t kRawPoints = 0x2000;  // the window's snapping is off
constexpr char kPasteLibrary[] = "C:\\libs\\parts.p3l";

// The record is copied out, so the values stay good whatever later happens to the track. The tower
// must stand on a track, as neither null nor the payload size is checked here.
pl3::TrackLayout TrackOf(const Tower* t) { return *reinterpret_cast<const pl3::TrackLayout*>(TowerPayload(t)); }

// An instance without a transform, or with one shorter than the record, gives all zeros, so a test
// then fails on its numbers and nothing is read past the payload.
pl3::Transform PlacementOf(const Tower* instance) {
  pl3::Transform t{};
  if (const std::uint8_t* p = ChildPayloadOfAtLeast(instance, Type_Transform, sizeof t)) std::memcpy(&t, p, sizeof t);
  return t;
}

// The text is copied into the result before the group's tower is released, because the pointer is
// borrowed from the group. No group or no text gives an empty string.
std::string DesignatorOf(const Tower* instance) {
  Tower* group = NewestChildTower(instance, Type_Designator);
  const char* text = group ? GetDesignatorText(group) : nullptr;
  std::string result = text ? text : "";
  ReleaseTower(&group);
  return result;
}

// Starts each test with a design holding a track, R1 and a block made of the two. Start opens the
// paste, MoveTo carries it and Click places it, in that order, while Other finds what the paste
// added beside the originals.
class MacroBlockPasting : public MacroBlockTest {
 protected:
  void SetUp() override {
    MacroBlockTest::SetUp();
    window->ViewFlags |= kRawPoints;
    definition = Definition({{0, 0}, {3657600, 0}}, {"1", "2"}, "\\Parts\\R0805", kPasteLibrary);
    r1 = Symbol(definition, 5000000, 6000000, "R1");
    track = TrackAt(1000000, 1000000, 8000000, 1000000);
    block = MakeBlock({track, r1}, "Amp");
    ASSERT_NE(block, nullptr);
    pl3::ClearResponderRecords();
  }
  void TearDown() override {
    // A test that stops early can leave the paste running. It is cancelled before the base class
    // tears down, while the window is still there to cancel it in.
    if (window->EditMode == Mode_PlaceMacroBlock) CancelCurrentOperation(nullptr, window.get());
    MacroBlockTest::TearDown();
  }

  // Starts the paste with R1 renamed.
  void Start(const char* designator) {
    InsertMacroBlockResult result;
    // The result holds a tower of its own, released once the paste has started, so the fixture's
    // block is untouched and the running paste can't lean on the caller's tower.
    result.block = DuplicateTower(block);
    MacroBlockRow row;
    row.oldDesignator = "R1";
    row.newDesignator = designator;
    result.rows.push_back(row);
    ASSERT_EQ(StartMacroBlockPaste(nullptr, result), 1);
    ReleaseTower(&result.block);
  }
  // The mouse moves the block origin to the point; the click places the block.
  void MoveTo(pl3::Point p) {
    // The cursor is stored first because the ghost update is passed no point and has to find it in
    // the window.
    window->Cursor = p;
    UpdateModeGhost(GhostKind::MacroBlock, nullptr, &window->Button, &window->PendingRecord);
  }
  void Click() { CommitModeItem(Mode_PlaceMacroBlock, nullptr, &window->Button, &window->PendingRecord); }

  // The design's item of the code other than the one given.
  Tower* Other(std::uint16_t code, const Tower* known) {
    // Entities are compared, not towers, since two towers can stand on the same entity. With two
    // items of a code in the design this finds the one the paste added.
    for (Tower* t : Children(design, code))
      if (TowerEntity(t) != TowerEntity(known)) return t;
    return nullptr;
  }

  Tower* definition = nullptr;
  Tower* r1 = nullptr;
  Tower* track = nullptr;
  Tower* block = nullptr;
};

TEST_F(MacroBlockPasting, TheBlockFollowsTheCursorAndIsPlacedAsOneUndoStep) {
  // Puts one entry into the history, so the count falling from 1 to 0 shows that Start emptied it.
  RecordUndoInsert(NodeRefOf(TowerEntity(track)), window->UndoStep);
  ASSERT_EQ(CountUndoStepEntries(0), 1u);
  Start("R4");
  EXPECT_EQ(CountUndoStepEntries(0), 0u) << "the history is emptied";
  EXPECT_EQ(window->EditMode, Mode_PlaceMacroBlock);
  ASSERT_NE(window->PendingRecord, nullptr);
  EXPECT_EQ(window->PendingRecord->header.recordType, kTypeMacroBlock);
  SelectionInfo** held = MacroBlockSelection(window->PendingRecord);
  ASSERT_NE(held, nullptr);
  int records = 0;
  for (SelectionInfo* s = *held; s; s = s->next) ++records;
  EXPECT_EQ(records, 2);
  EXPECT_EQ(window->SelectionList, nullptr) << "the block's selection is its own";
  EXPECT_EQ(window->BlockOrigin.x, 1000);
  EXPECT_EQ(window->BlockOrigin.y, 2000);
  ASSERT_NE(window->OriginalBlockOrigin, nullptr);

  MoveTo({1000 + 500000, 2000 + 700000});
  // The second move replaces the first and is not added to it: the travel is (2000000, 3000000)
  // from the origin (1000, 2000), not (2500000, 3700000).
  MoveTo({1000 + 2000000, 2000 + 3000000});
  EXPECT_EQ(window->BlockOrigin.x, 2001000);
  // Placing moves the window on to another step, so the paste's own number is kept here to look up
  // its caption.
  const std::uint32_t step = window->UndoStep;
  Click();

  EXPECT_EQ(window->EditMode, 0);
  EXPECT_EQ(window->PendingRecord, nullptr);
  EXPECT_EQ(window->OriginalBlockOrigin, nullptr);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_NE(window->UndoStep, step);
  // The copies stay, moved by the cursor's travel; the temporary originals went.
  ASSERT_EQ(Count(design, Type_Track), 2);
  Tower* pasted = Other(Type_Track, track);
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(TrackOf(pasted).x1, 3000000);
  EXPECT_EQ(TrackOf(pasted).y1, 4000000);
  EXPECT_EQ(TrackOf(pasted).x2, 10000000);
  EXPECT_EQ(TowerEntity(pasted)->flags & (kEntitySelected | 0x20), 0);
  ASSERT_EQ(Count(design, Type_SymbolInstance), 2);
  Tower* placed = Other(Type_SymbolInstance, r1);
  EXPECT_EQ(DesignatorOf(placed), "R4");
  // R1 stands at (5000000, 6000000), so the same travel puts R4 at (7000000, 9000000).
  EXPECT_EQ(PlacementOf(placed).tx, 7000000);
  EXPECT_EQ(PlacementOf(placed).ty, 9000000);
  EXPECT_EQ(TowerEntity(placed)->flags & (kEntitySelected | 0x20), 0);
  // On the display list: the pasted items are shown.
  int pastedItems = 0;
  // The original track begins at 1000000, so matching on 3000000 counts the pasted one alone, and
  // a second display item for it would show as 2.
  for (DisplayNode* n = List()->lists[DisplayList_General]; n; n = n->next)
    pastedItems += n->item->kind == Type_Track && ItemAs<LineItem>(n->item)->record.x1 == 3000000;
  EXPECT_EQ(pastedItems, 1);
  // One undo step, captioned: the two inserts and the component R4 brings
  // into the netlist.
  EXPECT_EQ(CountUndoStepEntries(0), 3u);
  Tower* caption = FindUndoStepCaption(step);
  ASSERT_NE(caption, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(TowerPayload(caption)), "Paste Macro Block");
  ReleaseTower(&caption);
  // R4 was not in the netlist: it is now, mapped to the definition.
  Tower* netlist = Own(NewestChildTower(design, Type_NetHierGroup));
  ASSERT_NE(netlist, nullptr);
  std::vector<Tower*> imported = Children(netlist, Type_ImportedSymbol);
  ASSERT_EQ(imported.size(), 1u);
  EXPECT_STREQ(GetNewestChildText(imported[0], Type_ImportedDesignator), "R4");
  Tower* link = Own(NewestChildTower(imported[0], kTypeImportedDefinitionLink));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(ReadU32(TowerPayload(link), 0), NodeRefOf(TowerEntity(definition)));
  EXPECT_EQ(PlacedChildText(link, Type_FileName), "Unknown");
  EXPECT_EQ(PlacedChildText(link, Type_LibraryName), kPasteLibrary);
  // Undo takes the paste back, and R4 out of the netlist with it.
  UndoLastStep();
  EXPECT_EQ(Count(design, Type_SymbolInstance), 1);
  Tower* left = OpenChildTower(netlist, Type_ImportedSymbol);
  EXPECT_EQ(left, nullptr);
  ReleaseTower(&left);
}

TEST_F(MacroBlockPasting, ADesignatorTheNetlistKnowsGetsItsNetsAndNoNewImportedSymbol) {
  Own(netlisttest::AddImportedSymbol(design, "R4", {"1", "2"}, 0));
  Tower* net = Own(netlisttest::AddNet(design, "SIG", 1));
  // Node 1 of net 1 is R4 pad 2, so after the paste pad 2 must carry (1, 1) and pad 1, which no
  // net names, (0, 0).
  Own(netlisttest::AddSubNet(net, 1, "R4", "2"));
  window->NetEditingEnabled = 1;
  Start("R4");
  MoveTo({500000, 500000});
  Click();
  Tower* netlist = Own(NewestChildTower(design, Type_NetHierGroup));
  EXPECT_EQ(Count(netlist, Type_ImportedSymbol), 1);
  Tower* placed = Other(Type_SymbolInstance, r1);
  ASSERT_NE(placed, nullptr);
  const auto nets = netlisttest::PadNets(placed);
  ASSERT_EQ(nets.size(), 2u);
  EXPECT_EQ(nets.at(2), std::make_pair(1u, 1u));
  EXPECT_EQ(nets.at(1), std::make_pair(0u, 0u));
}

TEST_F(MacroBlockPasting, EndingThePasteLeavesTheDesignAsItWas) {
  // Counted before Start, which puts copies into the design while the paste runs; cancelling must
  // bring the sum back to this.
  const int before = Count(design, Type_Track) + Count(design, Type_SymbolInstance);
  Start("R4");
  EXPECT_GT(Count(design, Type_Track) + Count(design, Type_SymbolInstance), before);
  MoveTo({300000, 300000});
  CancelCurrentOperation(nullptr, window.get());
  EXPECT_EQ(Count(design, Type_Track) + Count(design, Type_SymbolInstance), before);
  EXPECT_EQ(window->EditMode, 0);
  EXPECT_EQ(window->PendingRecord, nullptr);
  EXPECT_EQ(window->OriginalBlockOrigin, nullptr);
  EXPECT_EQ(Count(design, Type_NetHierGroup), 0);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(MacroBlockPasting, APasteWithoutItsOriginalBlockOriginIsReportedAndStillPlaced) {
  Start("R4");
  // The field is cleared after the free so that neither the placing nor TearDown meets a dangling
  // pointer.
  std::free(window->OriginalBlockOrigin);
  window->OriginalBlockOrigin = nullptr;
  MoveTo({300000, 300000});
  Click();
  EXPECT_EQ(Boxes("AcceptSelectionArray"),
            std::vector<std::string>{"Internal Error - CurrentWindowData->OriginalBlockOrigin not defined"});
  EXPECT_EQ(Count(design, Type_Track), 2);
  EXPECT_EQ(Count(design, Type_SymbolInstance), 2);
  EXPECT_EQ(window->EditMode, 0);
  EXPECT_EQ(window->PendingRecord, nullptr);
}

TEST_F(MacroBlockPasting, TheBlockTurnsAboutItsBlockOrigin) {
  Start("R4");
  // The block isn't moved, so the turns are the sole change. A half turn about (1000, 2000) takes
  // 1000000 to 2 * 1000 - 1000000 = -998000 in x and to 2 * 2000 - 1000000 = -996000 in y.
  RotateInsertion(nullptr, &window->PendingRecord, window->Cursor, 1);
  RotateInsertion(nullptr, &window->PendingRecord, window->Cursor, 1);
  Click();
  Tower* pasted = Other(Type_Track, track);
  ASSERT_NE(pasted, nullptr);
  // Two quarter turns about (1000, 2000): the track runs the other way.
  const pl3::TrackLayout t = TrackOf(pasted);
  EXPECT_EQ(t.x1, 2 * 1000 - 1000000);
  EXPECT_EQ(t.y1, 2 * 2000 - 1000000);
  EXPECT_EQ(t.x2, 2 * 1000 - 8000000);
  Tower* placed = Other(Type_SymbolInstance, r1);
  EXPECT_EQ(PlacementOf(placed).tx, 2 * 1000 - 5000000);
  EXPECT_EQ(PlacementOf(placed).a, -PlacementOf(r1).a);
}

}  // namespace
