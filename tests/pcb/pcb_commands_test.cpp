// The PCB command handler: the id ranges, the rows' own rules (net-editing
// gate, end op, idle only, existence checks, messages, logs, changed) and
// the commands it carries whole (board setup, edit text, change designator).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_menus.h"
#include "app/start_values.h"
#include "draw/display_list.h"
#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/pcb_commands.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"
#include "tests/pcb/pcb_command_fakes.h"
#include "tests/store/tower_test_support.h"
#include "ui/layer_stackup.h"

namespace {

using pcbfakes::Answer;
using pcbfakes::Called;
using pcbfakes::Calls;
using pcbfakes::Log;

// Kind 6 with flags 1, in the form the console fake writes. The success messages checked further
// down carry flags 4 instead.
constexpr char kNetEditingRefusal[] = "6 1: You need to enable the net editing option.";

// Gives each test its own window block and an empty PCB design in the store, with the block set as
// the active window. Calls and log lines are cleared by every Run, so they describe the last
// command, while message box records and the beep count carry on through a test. That is why tests
// compare beeps by difference and index the boxes in the order they appeared.
class PcbCommands : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    block = std::make_unique<CurrentWindowData>(kEditorPcb);
    design = towertest::NewTopLevelEntity(Type_PCB);
    block->design = design;
    // Layers count from 1 to 32 inclusive; entry 0 is left as constructed. The copper layer count
    // below matches, so a board setup that answers 32 changes no layers.
    for (int layer = 1; layer <= 32; ++layer) {
      block->layerTable.layers[layer].kind = 2;
      block->layerTable.layers[layer].flags = 0xF;
    }
    block->CopperLayerCount = 32;
    // Not the window the commands name, so the real view redraws stay idle.
    block->Window = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x10));
    ActiveWindowData = block.get();
    // Starts the message box records at zero, since the tests check their number and their
    // positions.
    pl3::ClearResponderRecords();
  }
  // Frees what hangs on the window while the design still exists, then drops the design. The
  // selection records are owned here, together with the working copy handles that Select was
  // given.
  void TearDown() override {
    for (SelectionInfo* r = block->SelectionList; r;) {
      // Read before the record is deleted, because the link lives inside it.
      SelectionInfo* next = r->next;
      ReleaseTower(&r->workingCopy);
      delete r;
      r = next;
    }
    block->SelectionList = nullptr;
    FreeDisplayList(static_cast<DisplayList*>(block->Display));
    // Cleared so that the global does not keep pointing at the block, which is destroyed with the
    // fixture.
    ActiveWindowData = nullptr;
    DeleteEntity(design);
    ReleaseTower(&design);
  }

  // Sends one command to the handler and expects it to return 0, which also holds for ids that no
  // command uses. Clearing first lets a test compare the lists exactly.
  void Run(std::uint32_t id) {
    Calls().clear();
    Log().clear();
    EXPECT_EQ(DoPCBCommand(nullptr, id, block.get()), 0);
  }

  // Inserts an item with a zero-filled payload. The handle is released before returning; the
  // entity pointer stays usable because the design still holds the item, so it must not be used
  // after TearDown.
  Entity* Add(std::uint16_t code, std::uint32_t size = 68) {
    std::vector<std::uint8_t> payload(size, 0);
    Tower* t = InsertEntity(design, size, code, payload.data());
    Entity* e = TowerEntity(t);
    ReleaseTower(&t);
    return e;
  }

  // A placed symbol carrying the designator, with `copies` displayed copies.
  Tower* PlaceSymbol(const char* designator, int copies = 1) {
    // Builds the tree the designator commands walk: instance, then designator group, then one
    // string and the displayed copies, each copy with a zeroed info record. The caller must
    // release the returned handle or pass it to Select.
    Tower* instance = InsertEntity(design, 0, Type_SymbolInstance, nullptr);
    Tower* group = InsertEntity(instance, 0, Type_Designator, nullptr);
    // The terminator is stored with the string, so "R1" takes 3 bytes.
    Tower* text = InsertEntity(group, static_cast<std::uint32_t>(std::strlen(designator) + 1), Type_DesignatorString,
                               designator);
    for (int i = 0; i < copies; ++i) {
      Tower* copy = InsertEntity(group, 0, Type_DesignatorData, nullptr);
      DesignatorInfo info{};
      Tower* infoTower = InsertEntity(copy, sizeof info, Type_DesignatorInfo, &info);
      ReleaseTower(&infoTower);
      ReleaseTower(&copy);
    }
    ReleaseTower(&text);
    ReleaseTower(&group);
    return instance;
  }

  // Selects the item as a primary record whose working copy it is.
  void Select(Tower* item) {
    // The list takes over the handle, which TearDown releases. New records go to the front, so the
    // last item selected is the first in the list. The original stays null, and code reading the
    // record has to use the working copy.
    auto* r = new SelectionInfo{};
    r->flags = kSelectionPrimary;
    r->workingCopy = item;
    r->next = block->SelectionList;
    if (block->SelectionList) block->SelectionList->prev = r;
    block->SelectionList = r;
  }

  // With size 0 the record gets the size its text needs. An explicit size makes the record larger
  // or smaller than that; the copy is then limited to the room after the text offset, and unused
  // bytes stay zero.
  Tower* AddText(const std::string& text, std::uint32_t size = 0) {
    std::vector<std::uint8_t> payload(size ? size : TextStoredSize(static_cast<std::uint32_t>(text.size())), 0);
    std::memcpy(payload.data() + offsetof(TextPayload, text), text.data(),
                std::min<std::size_t>(text.size(), payload.size() - offsetof(TextPayload, text)));
    return InsertEntity(design, static_cast<std::uint32_t>(payload.size()), Type_Text, payload.data());
  }

  // The string is copied before the group's handle is released, so the result does not depend on
  // store memory. A missing string reads as empty.
  static std::string DesignatorOf(const Tower* instance) {
    Tower* group = NewestChildTower(instance, Type_Designator);
    const char* text = GetDesignatorString(group);
    std::string result = text ? text : "";
    ReleaseTower(&group);
    return result;
  }

  // Reads the display field as a plain 16-bit word through memcpy, so it can be compared with a
  // flag such as kDesignatorHidden whatever the field's own type. The copy needs a full-size info
  // record, which PlaceSymbol gives it.
  static std::uint16_t DisplayWord(const Tower* copy) {
    const auto* info = reinterpret_cast<const DesignatorInfo*>(
        ChildPayloadOfAtLeast(copy, Type_DesignatorInfo, sizeof(DesignatorInfo)));
    std::uint16_t word = 0;
    std::memcpy(&word, &info->display, sizeof word);
    return word;
  }

  // The block outlives TearDown, which reads its lists, and is destroyed with the fixture. The
  // design handle is released in TearDown.
  std::unique_ptr<CurrentWindowData> block;
  Tower* design = nullptr;
};

// ---- Id ranges ----------------------------------------------------------------------

TEST_F(PcbCommands, ImportNetAndScriptIdsRunTheirEntryAndNothingElse) {
  // The index is the id less the start of its range: 20031 gives net 31 and 21127 gives script
  // 127. Both ends of each range are covered.
  const struct {
    std::uint32_t id;
    const char* call;
  } cases[] = {{20000, "import net 0"}, {20031, "import net 31"}, {21000, "script 0"}, {21127, "script 127"}};
  for (const auto& c : cases) {
    Run(c.id);
    EXPECT_EQ(Calls(), std::vector<std::string>{c.call}) << c.id;
  }
  // The ids just outside both ranges, so an off-by-one in either bound shows up as a recorded
  // call.
  for (std::uint32_t id : {19999u, 20032u, 20999u, 21128u}) {
    Run(id);
    EXPECT_TRUE(Calls().empty()) << id;
  }
}

// The exact list also shows that saving does not end the operation in progress: there is no "end
// op" before the save.
TEST_F(PcbCommands, SaveSaveAsAndSaveAllReachTheBoardSavingAlone) {
  const struct {
    std::uint32_t id;
    const char* call;
  } cases[] = {{286, "save"}, {334, "save as"}, {4004, "save all"}};
  for (const auto& c : cases) {
    Run(c.id);
    EXPECT_EQ(Calls(), std::vector<std::string>{c.call}) << c.id;
  }
}

TEST_F(PcbCommands, TheIdIsTheLowWordOfWParam) {
  // 0x50000 lies entirely in the high word. Once that is masked off, 20005 remains, and 20005 less
  // 20000 is entry 5.
  Run(0x50000u | 20005u);
  EXPECT_EQ(Calls(), std::vector<std::string>{"import net 5"});
}

// ---- Net editing ------------------------------------------------------------------------

TEST_F(PcbCommands, NetCommandsWithoutNetEditingOnlyBeepAndLog) {
  // The gate comes before everything else in these rows: the operation in progress is not ended,
  // and generate and delete do not reach their question.
  for (std::uint32_t id : {2511u, 2512u, 2513u, 2514u, 2516u}) {
    const int beeps = pl3::BeepCount();
    Run(id);
    EXPECT_EQ(pl3::BeepCount(), beeps + 1) << id;
    EXPECT_EQ(Log(), std::vector<std::string>{kNetEditingRefusal}) << id;
    EXPECT_TRUE(Calls().empty()) << id;
  }
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

TEST_F(PcbCommands, EnabledTogglesNetEditingForTheWindowAndTheNodeToolsThenRun) {
  // The switch itself ends the current operation, and it starts from 0 in a new window block.
  Run(2515);
  EXPECT_EQ(block->NetEditingEnabled, 1u);
  EXPECT_EQ(Calls(), std::vector<std::string>{"end op"});
  // The operation numbers do not follow the ids evenly: 2511 gives 1, but 2512 gives 3 and 2513
  // gives 4.
  const struct {
    std::uint32_t id;
    const char* operation;
  } cases[] = {{2511, "net edit 1"}, {2512, "net edit 3"}, {2513, "net edit 4"}};
  for (const auto& c : cases) {
    Run(c.id);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"end op", "net edit tool", c.operation})) << c.id;
    EXPECT_TRUE(Log().empty());
  }
  Run(2515);
  EXPECT_EQ(block->NetEditingEnabled, 0u);
}

// No answer is queued for the first two runs, so the message box gives its default, which is not
// Yes. The question comes before the operation is ended, so refusing leaves the user's current
// work as it was.
TEST_F(PcbCommands, GenerateAndDeleteNetlistAskAndDoNothingOnNo) {
  block->NetEditingEnabled = 1;
  Run(2514);
  EXPECT_FALSE(Called("generate netlist"));
  EXPECT_FALSE(Called("end op"));
  Run(2516);
  EXPECT_FALSE(Called("delete netlist"));
  // Run does not clear these records, so index 0 belongs to command 2514 and index 1 to command
  // 2516.
  ASSERT_EQ(pl3::ResponderRecords().size(), 2u);
  const auto& generate = pl3::ResponderRecords()[0];
  EXPECT_EQ(generate.text,
            "Are you sure you want to generate the netlist from the connectivity?  This will destroy the existing "
            "netlist.");
  EXPECT_EQ(generate.caption, "Pelmora3");
  EXPECT_EQ(generate.flags & MB_TYPEMASK, MB_YESNO);
  const auto& remove = pl3::ResponderRecords()[1];
  EXPECT_EQ(remove.text, "Are you sure you want to completely remove the netlist?");
  EXPECT_EQ(remove.flags & (MB_TYPEMASK | MB_ICONMASK), MB_YESNO | MB_ICONQUESTION);

  // Each queued answer serves one message box, so the second command needs its own.
  pl3::PushButtonAnswer(IDYES);
  Run(2514);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"end op", "generate netlist"}));
  pl3::PushButtonAnswer(IDYES);
  Run(2516);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"end op", "delete netlist"}));
}

// ---- Fix, Unfix and the plane views ------------------------------------------------

TEST_F(PcbCommands, FixAllFixesEarlierGenerationSymbolsWhenNoOthersArePlaced) {
  // Code 163 is the earlier symbol type. With no Type_SymbolInstance on the board, the same
  // commands act on these items; the track shows that other kinds are left alone.
  Entity* old1 = Add(163);
  Entity* old2 = Add(163);
  Entity* track = Add(Type_Track);
  Run(453);
  EXPECT_TRUE(old1->flags & kEntityFixed);
  EXPECT_TRUE(old2->flags & kEntityFixed);
  EXPECT_FALSE(track->flags & kEntityFixed);
  EXPECT_EQ(Log(), std::vector<std::string>{"6 4: All symbols have been fixed in position."});
  EXPECT_TRUE(Called("changed"));

  Run(454);
  EXPECT_FALSE(old1->flags & kEntityFixed);
  EXPECT_EQ(Log(), std::vector<std::string>{"6 4: All symbols have been unfixed."});
}

// Runs each pair of commands on two items of its kind. Items from earlier rows stay in the design,
// but they are of another kind and do not affect the later ones.
TEST_F(PcbCommands, FixAndUnfixSetTheBitOnEveryItemOfTheirKind) {
  const struct {
    std::uint32_t fix, unfix;
    std::uint16_t code;
    const char *fixed, *unfixed;
  } cases[] = {
      {2019, 2020, Type_Plane, "6 4: All planes have been fixed in position.", "6 4: All planes have been unfixed."},
      {2384, 2385, Type_Datum, "6 4: All datums have been fixed in position.", "6 4: All datums have been unfixed."},
      {453, 454, Type_SymbolInstance, "6 4: All symbols have been fixed in position.",
       "6 4: All symbols have been unfixed."},
  };
  for (const auto& c : cases) {
    Entity* a = Add(c.code);
    Entity* b = Add(c.code);
    // An unrelated flag that has to survive both commands: the flags go from 0x0040 to
    // kEntityFixed | 0x0040 and back to 0x0040. Writing the whole word instead of one bit would
    // fail here.
    b->flags |= 0x0040;
    Run(c.fix);
    EXPECT_EQ(a->flags, kEntityFixed) << c.fix;
    EXPECT_EQ(b->flags, kEntityFixed | 0x0040) << c.fix;
    EXPECT_EQ(Log(), std::vector<std::string>{c.fixed});
    Run(c.unfix);
    EXPECT_EQ(a->flags, 0) << c.unfix;
    EXPECT_EQ(b->flags, 0x0040) << c.unfix;
    EXPECT_EQ(Log(), std::vector<std::string>{c.unfixed});
  }
}

TEST_F(PcbCommands, FixUnfixSolidAndCutMarkersDoNothingWithoutItemsOfTheKind) {
  // One item of another kind, so the commands must look at the type and not just at whether the
  // board is empty.
  Add(Type_Track);
  for (std::uint32_t id : {453u, 454u, 2019u, 2020u, 2384u, 2385u, 2022u, 2683u}) {
    Run(id);
    EXPECT_EQ(Calls(), std::vector<std::string>{"end op"}) << id;
    EXPECT_TRUE(Log().empty()) << id;
  }
  // Commands 2022 and 2683 would have changed these two fields, so they must still be 0 on a board
  // without planes.
  EXPECT_EQ(block->StateFlags, 0u);
  EXPECT_EQ(block->CutMarkersVisible, 0u);
}

// Each command flips its own field, and a second run restores it. The two are independent: showing
// cut markers leaves StateFlags at 0.
TEST_F(PcbCommands, SolidAndCutMarkersToggleTheirFlagOnABoardWithPlanes) {
  Add(Type_Plane);
  Run(2022);
  EXPECT_EQ(block->StateFlags, kStatePlaneOutlines);
  EXPECT_EQ(Calls(), std::vector<std::string>{"end op"});
  Run(2022);
  EXPECT_EQ(block->StateFlags, 0u);
  Run(2683);
  EXPECT_EQ(block->CutMarkersVisible, 1u);
  EXPECT_EQ(block->StateFlags, 0u);
  Run(2683);
  EXPECT_EQ(block->CutMarkersVisible, 0u);
}

// ---- Designators ---------------------------------------------------------------------

TEST_F(PcbCommands, HideAllDesignatorsChangesOnlyTheNewestCopy) {
  // Two displayed copies, so the test can tell a change to the newest from a change to both.
  Tower* instance = PlaceSymbol("R1", 2);
  Tower* group = NewestChildTower(instance, Type_Designator);
  Tower* copies = GetChildTower(group, Type_DesignatorData);
  ASSERT_TRUE(FindNextEntity(copies));
  // The cursor moves on with each FindNextEntity, so the current position is kept in a second
  // handle. The walk meets the newest copy first, then the older one.
  Tower* newest = DuplicateTower(copies);
  ASSERT_TRUE(FindNextEntity(copies));
  Tower* older = DuplicateTower(copies);

  Run(2012);
  EXPECT_EQ(DisplayWord(newest), kDesignatorHidden);
  EXPECT_EQ(DisplayWord(older), 0);
  // One remove and one put, for the single symbol; the second displayed copy does not add another
  // pair.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"end op", "display remove", "display put", "changed"}));
  EXPECT_EQ(Log(), std::vector<std::string>{"6 4: All designators have been hidden."});

  Run(2013);
  // Showing puts the word back to 0, its value before the hide command.
  EXPECT_EQ(DisplayWord(newest), 0);
  EXPECT_EQ(Log(), std::vector<std::string>{"6 4: All designators have been shown."});
  for (Tower** t : {&newest, &older, &copies, &group, &instance}) ReleaseTower(t);
}

// ---- Messages, existence checks and idle-only rows -------------------------------

TEST_F(PcbCommands, FindSymbolAndRatsNestDisplayExplainWhatIsMissing) {
  // On an empty board each command explains itself in a message box. The captions differ, and the
  // index follows the order of the two runs.
  Run(2293);
  Run(445);
  ASSERT_EQ(pl3::ResponderRecords().size(), 2u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "No symbols have been placed");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Find Symbol");
  EXPECT_EQ(pl3::ResponderRecords()[1].text, "No nets have been imported.");
  EXPECT_EQ(pl3::ResponderRecords()[1].caption, "Reassess Rats Nests");

  // One symbol and one net group are enough to satisfy the two checks.
  Tower* instance = PlaceSymbol("U1");
  Add(Type_NetHierGroup, 4);
  Run(2293);
  EXPECT_EQ(Calls(), std::vector<std::string>{"find symbol"});
  Run(445);
  EXPECT_EQ(Calls(), std::vector<std::string>{"rats nest config"});
  // Still the two boxes from the empty board: the successful runs added none.
  EXPECT_EQ(pl3::ResponderRecords().size(), 2u);
  ReleaseTower(&instance);
}

TEST_F(PcbCommands, PlaneAndCutoutToolsAreChosenOnlyWhenIdle) {
  // Any non-zero edit mode means the window is busy. InsertType 1 is a marker that both commands
  // must leave alone until the mode is 0.
  block->EditMode = 39;
  block->InsertType = 1;
  Run(215);
  Run(201);
  EXPECT_EQ(block->InsertType, 1);
  block->EditMode = 0;
  Run(215);
  EXPECT_EQ(block->InsertType, Type_Plane);
  Run(201);
  EXPECT_EQ(block->InsertType, Type_PlaneCutout);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(PcbCommands, IdleOnlyPlaneToolsRunOnlyWhenEndingTheOperationLeftTheWindowIdle) {
  const struct {
    std::uint32_t id;
    std::vector<std::string> calls;
  } cases[] = {{2284, {"end op", "delete thermal"}},
               {2684, {"end op", "auto thermal"}},
               {2687, {"end op", "autocut"}},
               {2688, {"end op", "remove cuts"}}};
  for (const auto& c : cases) {
    // The check comes after the operation is ended, not before. With keepEditMode the mode stays
    // 39 and the tool is skipped; without it the fake sets the mode to 0 and the tool runs,
    // although the command began in mode 39.
    block->EditMode = 39;
    Answer().keepEditMode = true;
    Run(c.id);
    EXPECT_EQ(Calls(), std::vector<std::string>{"end op"}) << c.id;
    Answer().keepEditMode = false;
    Run(c.id);
    EXPECT_EQ(Calls(), c.calls) << c.id;
  }
}

TEST_F(PcbCommands, PlaneClearancesRebuildOnOkAndMarkTheDesignChangedEitherWay) {
  // The default answer is 2, cancel, and the design is still marked changed.
  Run(2403);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"end op", "plane clearances", "changed"}));
  Answer().dialogResult = IDOK;
  Run(2403);
  EXPECT_EQ(Calls().back(), "changed");
  // The display list starts out null in this fixture, so a list here shows that the OK answer
  // rebuilt it.
  EXPECT_NE(block->Display, nullptr);  // rebuilt
  // A dialog that could not be shown changed nothing and marks nothing.
  Answer().dialogResult = 0;
  Run(2403);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"end op", "plane clearances"}));
}

// The File menu's outputs and conversions, Board Information, Component
// Renumber and Swap Single Pins each reach their owner; a command this system
// does not have refuses with one beep, and nothing is marked changed.
TEST_F(PcbCommands, FileOutputsConversionsAndLinksReachTheirOwners) {
  struct Case {
    std::uint32_t id;
    const char* call;  // what the owner's fake records; empty: the command refuses with a beep
  };
  const Case cases[] = {
      {236, ""},  {446, ""},  {336, ""},  {338, ""},  {2372, ""},           {2601, ""},           {2641, ""},
      {2536, ""}, {2286, ""}, {2444, "pin swap"}, {2265, "export 2265"}, {2370, "export 2370"}, {2678, "export 2678"},
      {2371, "designator list"}, {2547, "info 2"},
  };
  for (const Case& c : cases) {
    // Beeps are compared by difference, as the counter runs on through the test: one more for a
    // refused command, none for one that reached its owner.
    const int beeps = pl3::BeepCount();
    Run(c.id);
    EXPECT_EQ(pl3::BeepCount(), beeps + (*c.call ? 0 : 1)) << c.id;
    // The exact list also shows that these rows do not end the current operation, since "end op"
    // would appear in it.
    EXPECT_EQ(Calls(), *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}) << c.id;
  }
}

// Re-import Current Netlist marks the board changed only when the netlist was
// read again.
TEST_F(PcbCommands, ReimportMarksTheBoardChangedOnlyWhenTheNetlistWasRead) {
  // The fake answers 1 by default, which counts as a netlist that was read. With 0 the file
  // command still runs, but "changed" is missing.
  Run(2010);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"end op", "open net file", "changed"}));
  Answer().netFileRead = 0;
  Run(2010);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"end op", "open net file"}));
}

TEST_F(PcbCommands, InsertSymbolStartsPlacingOnlyWhenTheChooserStartedIt) {
  // The chooser fake answers 0 by default, so after the operation is ended the window stays idle,
  // with no new cursor or menus.
  Run(221);
  EXPECT_EQ(block->EditMode, 0);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"end op", "insert symbol"}));
  Answer().insertSymbolChosen = 1;
  Run(221);
  // The handler itself enters the placing mode, then sets the cursor and the menus in that order;
  // the chooser fake changes nothing in the window.
  EXPECT_EQ(block->EditMode, 24);
  EXPECT_EQ(block->InsertType, 4);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"end op", "insert symbol", "cursor 6", "menus 16"}));
}

TEST_F(PcbCommands, GetSymbolAsksForADesignatorAndLooksItUpOnlyWithOne) {
  // With no text entered the dialog counts as cancelled, so the prompt is the sole call and no
  // lookup follows.
  Run(2413);
  EXPECT_EQ(Calls(), std::vector<std::string>{"enter text Get Symbol / Enter symbol designator"});
  Answer().enteredText = "U7";
  Run(2413);
  EXPECT_EQ(Calls().back(), "get symbol U7");
}

TEST_F(PcbCommands, PickupDesignatorTogglesTheKeptOption) {
  // Just one of the two globals is given a value. The handler must therefore copy the new setting
  // into PickupDesignator; flipping each on its own could leave them apart.
  FixedDesignators = 1;
  Run(2437);
  EXPECT_EQ(FixedDesignators, 0);
  EXPECT_EQ(PickupDesignator, 0);
  Run(2437);
  EXPECT_EQ(FixedDesignators, 1);
  EXPECT_EQ(PickupDesignator, 1);
}

TEST_F(PcbCommands, TheRedrawOfThePendingBoxUsesItUp) {
  block->PendingRedraw = {10, 20, 30, 40};
  Run(484);
  // The pending box began as 10 to 30 in x. After the redraw it is reset, with xmin -1 and xmax 0,
  // so the same area is not redrawn again later.
  EXPECT_EQ(block->PendingRedraw.xmin, -1);
  EXPECT_EQ(block->PendingRedraw.xmax, 0);
}

// ---- Board setup -------------------------------------------------------------------------

TEST_F(PcbCommands, BoardSetupWithoutRecordsStartsFromTheDefaultBoardValue) {
  // Differs from the fixture's 32, so the 6 the dialog sees must come from the window block.
  block->CopperLayerCount = 6;
  Run(2569);
  const auto& seen = pcbfakes::SeenBoardSetup();
  EXPECT_EQ(seen.copperLayers, 6u);
  // The fields are copied into locals because EXPECT_EQ binds references to its arguments; a copy
  // works whatever the alignment of the record.
  const BoardValue board = seen.board;
  const double thickness = board.thickness;
  const std::uint32_t word1 = board.word1, word2 = board.word2;
  EXPECT_EQ(thickness, 1.0);
  EXPECT_EQ(word1, 2u);
  EXPECT_EQ(word2, 0u);
  EXPECT_TRUE(seen.entries.empty());
  // Cancelled: nothing written.
  EXPECT_EQ(GetEntityData(design, 13200), nullptr);
  EXPECT_FALSE(Called("changed"));
}

TEST_F(PcbCommands, BoardSetupOkWritesTheRecordsAndReadsThemBackInTheSameOrder) {
  Answer().dialogResult = IDOK;
  // Equal to the window's layer count, so the command goes through without the question that a
  // layer change raises.
  Answer().setupCopperLayers = 32;
  // Three different values, so a list read back in reverse order would be noticed.
  Answer().setupEntries = {0x0102, 0x0304, 0x0506};
  Run(2569);
  // The setup record 13200 hangs under the design and holds the board value as child 13203.
  Tower* setup = NewestChildTower(design, 13200);
  ASSERT_NE(setup, nullptr);
  Tower* value = NewestChildTower(setup, 13203);
  ASSERT_NE(value, nullptr);
  BoardValue stored{};
  std::memcpy(&stored, TowerPayload(value), sizeof stored);
  const double storedThickness = stored.thickness;
  const std::uint32_t storedWord = stored.word1;
  EXPECT_EQ(storedThickness, 1.6);
  // The dialog fake changes the thickness but not this word, so the default 2 has to pass through
  // the dialog and into the record.
  EXPECT_EQ(storedWord, 2u);
  // The stack-up the dialog edited is stored with the set-up.
  Tower* storedStackup = NewestChildTower(design, Type_LayerStackup);
  ASSERT_NE(storedStackup, nullptr) << "a stack-up is stored";
  ReleaseTower(&storedStackup);
  // The stack-up is returned in a malloc buffer that the caller has to free.
  LayerStackup* stackup = GetLayerStackup(design);
  ASSERT_NE(stackup, nullptr);
  EXPECT_GE(stackup->count, 1u);
  std::free(stackup);
  EXPECT_TRUE(Called("changed"));
  EXPECT_NE(block->Display, nullptr);  // rebuilt

  // The dialog sees the stored value and the entries in the order given.
  Answer().dialogResult = IDCANCEL;
  // The cancelled dialog does not apply setupEntries, so the entries seen here were read back from
  // the stored records.
  Run(2569);
  const auto& seen = pcbfakes::SeenBoardSetup();
  const double seenThickness = seen.board.thickness;
  EXPECT_EQ(seenThickness, 1.6);
  EXPECT_EQ(seen.entries, (std::vector<std::uint16_t>{0x0102, 0x0304, 0x0506}));
  ReleaseTower(&value);
  ReleaseTower(&setup);
}

// An empty list leaves record 13201 out altogether, while the board value 13203 is still written.
TEST_F(PcbCommands, BoardSetupWithoutEntriesWritesNoList) {
  Answer().dialogResult = IDOK;
  Answer().setupCopperLayers = 32;
  Run(2569);
  Tower* setup = NewestChildTower(design, 13200);
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(GetEntityData(setup, 13201), nullptr);
  EXPECT_NE(GetEntityData(setup, 13203), nullptr);
  ReleaseTower(&setup);
}

TEST_F(PcbCommands, BoardSetupSkipsAShortValueRecord) {
  // The value record is there but holds 0 bytes, too few for a BoardValue. The command falls back
  // to the default thickness of 1.0 instead of reading past the payload.
  Tower* setup = InsertEntity(design, 0, 13200, nullptr);
  Tower* value = InsertEntity(setup, 0, 13203, nullptr);
  Run(2569);
  const double thickness = pcbfakes::SeenBoardSetup().board.thickness;
  EXPECT_EQ(thickness, 1.0);
  ReleaseTower(&value);
  ReleaseTower(&setup);
}

TEST_F(PcbCommands, ARefusedLayerChangeKeepsTheCountInUse) {
  Answer().dialogResult = IDOK;
  // Going from 32 layers to 4 is what raises the question; the other OK tests answer 32 to avoid
  // it.
  Answer().setupCopperLayers = 4;
  Run(2569);  // the layer change asks, and the default answer refuses
  EXPECT_EQ(block->CopperLayerCount, 32u);
  // The records already hold the new values.
  EXPECT_NE(GetEntityData(design, 13200), nullptr);
}

// ---- Edit Text and Change Designator ------------------------------------------

TEST_F(PcbCommands, EditTextRefusesSeveralSelectedTexts) {
  block->EditMode = 39;
  Select(AddText("one"));
  Select(AddText("two"));
  // Set so that a dialog opened by mistake would answer OK and not be hidden by a cancel.
  Answer().editedString = "new";
  Run(432);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "You cannot edit multiple text objects");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "PCB Edit Text");
  EXPECT_FALSE(Called("string dialog one"));
}

TEST_F(PcbCommands, EditTextReplacesTheWorkingCopyByTheEditedText) {
  block->EditMode = 45;
  Tower* text = AddText("old");
  Select(text);
  Answer().editedString = "a longer text";
  Run(432);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"string dialog old", "ghost selection", "ghost selection"}));
  // The edit swaps the record, so the handle in text must not be used after Run; the new one is
  // fetched from the selection list.
  const Tower* copy = block->SelectionList->workingCopy;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(TowerEntity(copy)->typeCode, Type_Text);
  const auto* payload = reinterpret_cast<const TextPayload*>(TowerPayload(copy));
  EXPECT_STREQ(payload->text, "a longer text");
  // The old record is gone: the design holds one text.
  Tower* texts = GetChildTower(design, Type_Text);
  int count = 0;
  while (FindNextEntity(texts)) ++count;
  ReleaseTower(&texts);
  EXPECT_EQ(count, 1);
}

TEST_F(PcbCommands, EditTextOfAnOversizedRecordIsCutToWhatATextRecordHolds) {
  block->EditMode = 39;
  // The payload of 3200 bytes is larger than the handler's own text record. No answer is set, so
  // the dialog cancels and the test looks just at the text it was offered.
  Select(AddText(std::string(3000, 'A'), 3200));
  Run(432);
  ASSERT_FALSE(Calls().empty());
  // The longest text that fits is the record's room less the offset of the text and one byte for
  // the terminator.
  EXPECT_EQ(Calls()[0], "string dialog " + std::string(kTextRoom - 1 - offsetof(TextPayload, text), 'A'));
}

TEST_F(PcbCommands, EditTextOfTheTextBeingPlacedEditsItInPlace) {
  // In mode 28 the text is not in the design yet but in PendingRecord, so nothing needs to be
  // selected.
  block->EditMode = 28;
  block->PendingRecord = new EntityRecord{};
  // Four bytes: "abc" and its terminator.
  std::memcpy(block->PendingRecord->as<TextPayload>().text, "abc", 4);
  Answer().editedString = "xyz";
  Run(432);
  EXPECT_STREQ(block->PendingRecord->as<TextPayload>().text, "xyz");
  // TearDown does not free the pending record, so the test deletes it and clears the pointer.
  delete block->PendingRecord;
  block->PendingRecord = nullptr;
}

// The two symbols let the test check both a free designator and one already in use. Only R1 is
// selected, so R2 serves as the one to collide with.
TEST_F(PcbCommands, ChangeDesignatorStoresAnUnusedDesignatorCutToItsRecord) {
  Tower* other = PlaceSymbol("R2");
  Tower* instance = PlaceSymbol("R1");
  Select(instance);
  block->EditMode = 39;

  // Net editing off: nothing asked.
  Answer().enteredText = "R7";
  Run(4007);
  EXPECT_TRUE(Calls().empty());

  block->NetEditingEnabled = 1;
  Run(4007);
  EXPECT_EQ(pcbfakes::EnterTextInitial(), "R1");
  EXPECT_EQ(pcbfakes::EnterTextLimit(), 15u);  // the stored record's 16 bytes, less the terminator
  EXPECT_EQ(DesignatorOf(instance), "R7");

  // A designator another symbol carries is refused without a message.
  Answer().enteredText = "r2";
  // Lower case on purpose: "r2" has to match the placed "R2", so the comparison ignores case.
  Run(4007);
  EXPECT_EQ(DesignatorOf(instance), "R7");
  EXPECT_TRUE(pl3::ResponderRecords().empty());

  // A text longer than the record is cut to it.
  Answer().enteredText = std::string(40, 'Q');
  Run(4007);
  // Of the 40 characters 15 are kept, which with the terminator fill the 16 bytes.
  EXPECT_EQ(DesignatorOf(instance), std::string(15, 'Q'));
  // The test releases this handle itself just below. Clearing the field keeps TearDown from
  // releasing it a second time.
  block->SelectionList->workingCopy = nullptr;
  ReleaseTower(&instance);
  ReleaseTower(&other);
}

TEST_F(PcbCommands, ChangeDesignatorNeedsExactlyOneSelectedSymbolInAnEditMode) {
  // Net editing is on and a free designator is ready, so the edit mode and the number of symbols
  // are all that can stop the command.
  block->NetEditingEnabled = 1;
  Answer().enteredText = "R9";
  Tower* a = PlaceSymbol("R1");
  Tower* b = PlaceSymbol("R2");
  Select(a);
  Run(4007);  // idle
  EXPECT_TRUE(Calls().empty());
  block->EditMode = 39;
  // Now the mode is right but two symbols are selected, and the dialog must still not open. Both
  // handles belong to the selection list, so TearDown releases them.
  Select(b);
  Run(4007);  // two symbols
  EXPECT_TRUE(Calls().empty());
}

}  // namespace
