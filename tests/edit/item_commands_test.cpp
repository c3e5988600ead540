// Next Layer and Flip Layer, the library item check with its Completion
// Info, and the replacement of pad stacks, over a design in the store with
// the selection engine and the rule checker faked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "edit/edit_modes.h"
#include "edit/layer_commands.h"
#include "edit/library_check.h"
#include "edit/library_check_seams.h"
#include "edit/nearest_pad.h"
#include "edit/pad_stack_update.h"
#include "edit/selection.h"
#include "edit/selection_actions.h"
#include "edit/symbol_by_name.h"
#include "edit/symbol_by_name_seams.h"
#include "edit/track_tools.h"
#include "geometry/raster_state.h"
#include "geometry/view_mapping.h"
#include "objects/walker.h"
#include "draw/walk_actions.h"
#include "objects/window_state.h"
#include "geometry/transform.h"
#include "objects/colours.h"
#include "objects/designators.h"
#include "objects/item_helpers.h"
#include "objects/layer_table.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/symbol_instances.h"
#include "platform/responder.h"
#include "store/document_titles.h"
#include "view_fixture.h"

namespace {

// The fakes below write to these file-level globals because they are free functions with no access
// to the fixture. The globals outlive a single test, so ItemCommands::SetUp clears them before
// each one.
std::vector<std::string> actions;
std::uint32_t checkBits[4];
std::vector<int> checksRun;

}  // namespace

// Defined at global scope because a function in the unnamed namespace has internal linkage and the
// code under test could not link to it. It logs the action number in decimal and ignores the
// second argument.
int PerformSelectionArrayAction(std::uint32_t action, std::uint32_t) {
  actions.push_back("action " + std::to_string(action));
  return 0;
}
// Each of the four checks logs the type code of its library kind and returns its own slot of
// checkBits, so a test can tell both which check ran and whose result came back.
std::uint32_t CheckSchematicSymbolItem() { checksRun.push_back(25); return checkBits[0]; }
std::uint32_t CheckPCBSymbolItem() { checksRun.push_back(105); return checkBits[1]; }
std::uint32_t CheckShapeItem() { checksRun.push_back(109); return checkBits[2]; }
std::uint32_t CheckPadStackItem() { checksRun.push_back(115); return checkBits[3]; }
// The mask has bit 0x10 set and bit 0x20 clear. The completion test relies on this: a failure of
// 0x10 makes the item incomplete, while one of 0x20 does not.
std::uint32_t CompletionErrorMask() { return 0x3000010; }

namespace {
std::vector<std::string> selected;
// Whether the fake's select leaves the item selected, as a first pick does,
// or takes it out, as a pick of what is already the selection does.
bool selectLeavesItSelected = true;
// The fixture owns this handle. The loader below gives out a duplicate of it, and null here stands
// for a name that cannot be loaded.
Tower* definitionToLoad = nullptr;
std::string loadAsked;
}  // namespace

// Logs the item's newest designator and the add argument, for example "U7 add 0", or "?" when
// there is no text. It then leaves the window's selection list in the state the test asked for,
// because the caller goes on according to whether anything is still selected.
int SelectObject(const Tower* item, std::uint8_t add) {
  Tower* group = NewestChildTower(item, Type_Designator);
  const char* text = group ? GetDesignatorText(group) : nullptr;
  // The text is copied into the string before the designator's handle is released on the next
  // line.
  selected.push_back(std::string(text ? text : "?") + " add " + std::to_string(add));
  ReleaseTower(&group);
  CurrentWindowData* w = ActiveWindowData;
  // An entry is made only when the list is empty, so a repeated pick does not pile up a second
  // primary selection.
  if (selectLeavesItSelected && !w->SelectionList) NewSelectionInfo(&w->SelectionList)->flags = kSelectionPrimary;
  if (!selectLeavesItSelected)
    while (w->SelectionList) RemoveSelectionInfo(&w->SelectionList, w->SelectionList);
  return 1;
}
// Returns a second handle on the same entity, so the caller can keep or release its own while the
// fixture still holds definitionToLoad. The path and name are joined with a bar so that one
// comparison covers both.
Tower* LoadSymbolDefinitionByName(HWND, const char* path, const char* name) {
  loadAsked = std::string(path) + "|" + name;
  return definitionToLoad ? DuplicateTower(definitionToLoad) : nullptr;
}
std::uint32_t CompletionWarningMask() { return 0x44; }

namespace {

// Base fixture for all the tests here. Handles made with Add are kept in owned and released in
// TearDown, so a test must not release them itself.
class ItemCommands : public viewtest::DesignView {
 protected:
  void SetUp() override {
    viewtest::DesignView::SetUp();
    actions.clear();
    checksRun.clear();
    std::memset(checkBits, 0, sizeof checkBits);
    pl3::ClearResponderRecords();
  }
  // The item handles and the window's selection are let go before the base fixture takes down the
  // design they refer to.
  void TearDown() override {
    for (Tower*& t : owned) ReleaseTower(&t);
    // The list may point at the fixture's own selection member, which is not a heap entry, so it
    // is detached and not freed.
    window->SelectionList = nullptr;
    ReleaseTower(&window->Selection);
    viewtest::DesignView::TearDown();
  }
  // One primary selection of the item.
  void Select(Tower* item) {
    // The record is reset first so that nothing from an earlier Select in the same test remains.
    // Original and working copy are the same handle, which the record borrows from the caller.
    selection = SelectionInfo{};
    selection.flags = kSelectionPrimary;
    selection.original = item;
    selection.workingCopy = item;
    window->SelectionList = &selection;
  }
  Tower* Add(std::uint16_t type) {
    // The payload is eight zero bytes. The temporary vector lives until the end of the full
    // expression, so its data stays valid throughout the call.
    Tower* t = InsertEntity(design, 8, type, std::vector<std::uint8_t>(8).data());
    owned.push_back(t);
    return t;
  }
  // Gives each recorded message box as "caption: text", in the order recorded, so one comparison
  // checks the wording and also that no other box appeared.
  std::vector<std::string> Boxes() {
    std::vector<std::string> boxes;
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) boxes.push_back(r.caption + ": " + r.text);
    return boxes;
  }

  SelectionInfo selection{};
  std::vector<Tower*> owned;
};

// ---- Next Layer and Flip Layer ------------------------------------------------------

TEST_F(ItemCommands, IdleSelectsAtTheCursor) {
  for (auto command : {&NextLayerCommand, &FlipLayerCommand}) {
    // Cleared on each pass so that the second command cannot pass on the "select" call logged by
    // the first.
    enginefakes::calls.clear();
    command(view, &window->Button, &window->PendingRecord);
    EXPECT_EQ(enginefakes::CallsStartingWith("select"), std::vector<std::string>{"select"});
    EXPECT_TRUE(actions.empty());
  }
}

// In Edit Selection the selection gets the action of the command and of what
// it holds: placed symbols and pad stacks change side as a whole.
TEST_F(ItemCommands, EditingTheSelectionAppliesTheActionOfWhatItHolds) {
  struct Case {
    std::uint32_t kind;
    std::uint16_t type;
    bool flip;
    const char* action;
  };
  // In a PCB, Next Layer on a track gives action 3 and Flip Layer gives 6. A symbol instance, a
  // pad stack instance or type 163 gives 6 even for Next Layer. In both schematic editors a track
  // gives 9, whichever of the two commands the row uses.
  for (const Case& c : {Case{kEditorPcb, Type_Track, false, "action 3"}, Case{kEditorPcb, Type_Track, true, "action 6"},
                        Case{kEditorPcb, Type_SymbolInstance, false, "action 6"},
                        Case{kEditorPcbSymbol, Type_PadStackInstanceHier, false, "action 6"},
                        Case{kEditorPcb, 163, false, "action 6"}, Case{kEditorSchematic, Type_Track, false, "action 9"},
                        Case{kEditorSchematicSymbol, Type_Track, true, "action 9"}}) {
    actions.clear();
    window->editorKind = c.kind;
    window->EditMode = Mode_EditSelection;
    // Items from earlier passes stay in the design, but the selection record is overwritten, so
    // only the item of this row is selected.
    Select(Add(c.type));
    (c.flip ? FlipLayerCommand : NextLayerCommand)(view, &window->Button, &window->PendingRecord);
    EXPECT_EQ(actions, std::vector<std::string>{c.action}) << c.kind << " " << c.type << " " << c.flip;
  }
}

TEST_F(ItemCommands, ASymbolBeingPlacedGoesToTheOtherSideAndBack) {
  window->EditMode = Mode_NewSymbol;
  // The window gets a handle of its own, since TearDown releases window->Selection separately from
  // the handles in owned.
  window->Selection = DuplicateTower(Add(Type_SymbolDefinition));
  window->RoutingLayer = window->TopLayer;
  // With a symbol on the cursor both commands do the same thing: each switches the routing layer
  // between top and bottom and keeps kViewDrawOtherSide in step. Going there with one and back
  // with the other shows this.
  NextLayerCommand(view, &window->Button, &window->PendingRecord);
  EXPECT_EQ(window->RoutingLayer, window->BottomLayer);
  EXPECT_NE(window->ViewFlags & kViewDrawOtherSide, 0u);
  FlipLayerCommand(view, &window->Button, &window->PendingRecord);
  EXPECT_EQ(window->RoutingLayer, window->TopLayer);
  EXPECT_EQ(window->ViewFlags & kViewDrawOtherSide, 0u);
  EXPECT_TRUE(actions.empty());
}

// A track being drawn goes to the next layer, and what is drawn after it
// with it: the routing layer (which the status bar names, and against which
// the next segment's via is judged) is the track's new layer.
TEST_F(ItemCommands, ATrackBeingDrawnTakesTheRoutingLayerToItsNextLayer) {
  for (int layer : {1, 2, 3, 32})
    window->layerTable.layers[layer].flags = kLayerPresent | kLayerVisible | kLayerCopperBit | kLayerSelectable;
  // The four layers form a ring, 1 to 2 to 3 to 32 and back to 1. The jump from 3 to 32 shows that
  // the command follows nextLayer and does not just add one.
  window->layerTable.layers[1].nextLayer = 2;
  window->layerTable.layers[2].nextLayer = 3;
  window->layerTable.layers[3].nextLayer = 32;
  window->layerTable.layers[32].nextLayer = 1;
  window->EditMode = Mode_AddNewTrack;
  window->RoutingLayer = 1;
  // release() gives up the smart pointer's ownership, so from here on the window's raw pointer is
  // what holds the record.
  window->PendingRecord = NewEntityRecord().release();
  window->PendingRecord->header.recordType = Type_Track;
  window->PendingRecord->head().layer = 1;
  // Starting from layer 1, four steps give 2, 3, 32 and 1, so the last pass covers the wrap. The
  // record's layer and the routing layer are compared after each step, since one could move
  // without the other.
  for (const std::uint8_t expected : {2, 3, 32, 1}) {
    NextLayerCommand(view, &window->Button, &window->PendingRecord);
    EXPECT_EQ(window->PendingRecord->head().layer, expected);
    EXPECT_EQ(window->RoutingLayer, expected);
  }
}

TEST_F(ItemCommands, AnItemPlacedInASchematicTakesTheNextColourOfItsClass) {
  window->editorKind = kEditorSchematic;
  window->EditMode = 1;
  window->PendingRecord = NewEntityRecord().release();
  window->PendingRecord->header.recordType = Type_Track;
  // In a schematic the command changes the first payload byte, which holds the colour, here
  // starting from 3.
  window->PendingRecord->payload[0] = 3;
  NextLayerCommand(view, &window->Button, &window->PendingRecord);
  EXPECT_EQ(window->PendingRecord->payload[0], NextColourInClass(3));
  // Needed besides the check above, which would also hold if NextColourInClass(3) returned 3 and
  // the command did nothing.
  EXPECT_NE(window->PendingRecord->payload[0], 3);
}

// ---- The library item check ----------------------------------------------------------

TEST_F(ItemCommands, TheCheckOfEachLibraryKindIsRun) {
  // Each check gets a different bit, so a result routed from the wrong check would show up as the
  // wrong value.
  checkBits[0] = 0x1;
  checkBits[1] = 0x2;
  checkBits[2] = 0x4;
  checkBits[3] = 0x8;
  struct Case { std::uint16_t type; std::uint32_t bits; };
  // The track row covers a type without a library check: the result is 0 and nothing is added to
  // checksRun, which therefore has four entries for five rows.
  for (const Case& c : {Case{25, 0x1}, Case{Type_SymbolDefinition, 0x2}, Case{Type_ShapeDefinition, 0x4},
                        Case{Type_PadStackDefinition, 0x8}, Case{Type_Track, 0}}) {
    EXPECT_EQ(PerformLibraryItemDRC(Add(c.type), 0), c.bits) << c.type;
  }
  EXPECT_EQ(checksRun, (std::vector<int>{25, 105, 109, 115}));
  EXPECT_TRUE(enginefakes::CallsStartingWith("tool ended").empty()) << "nothing cancelled unless asked";
}

TEST_F(ItemCommands, ACompletionRecordReplacesTheOldOneWithTheMasks) {
  Tower* stack = Add(Type_PadStackDefinition);
  CompletionInfoRecord stale{};
  // The stale record has bits that the new check does not report. If it were kept or merged, the
  // count or the failure bits below would differ.
  stale.failureBits = 0xFFFF;
  Tower* old = InsertEntity(stack, sizeof stale, Type_CompletionInfo, &stale);
  ReleaseTower(&old);
  checkBits[3] = 0x10;
  window->EditMode = Mode_EditSelection;
  // The second argument of 1 asks for the operation in progress to be cancelled first, which is
  // why the edit mode was set to something other than idle.
  Tower* made = RecordCompletionInfo(stack, 1);
  ASSERT_NE(made, nullptr);
  ReleaseTower(&made);
  EXPECT_EQ(window->EditMode, Mode_Idle) << "the operation in progress was cancelled first";
  Tower* records = GetChildTower(stack, Type_CompletionInfo);
  std::vector<CompletionInfoRecord> found;
  while (const Entity* e = records ? FindNextEntity(records) : nullptr) {
    // The size is asserted before the copy, so the memcpy below does not read a payload of another
    // length as a completion record.
    ASSERT_EQ(e->payloadSize, 16u);
    found.emplace_back();
    std::memcpy(&found.back(), EntityPayload(e), sizeof(CompletionInfoRecord));
  }
  ReleaseTower(&records);
  ASSERT_EQ(found.size(), 1u);
  // The unary plus passes a copy of the field's value, because EXPECT_EQ would otherwise bind a
  // reference to the field inside the record.
  EXPECT_EQ(+found[0].itemType, Type_PadStackDefinition);
  EXPECT_EQ(+found[0].failureBits, 0x10u);
  EXPECT_EQ(+found[0].errorMask, 0x3000010u);
  EXPECT_EQ(+found[0].warningMask, 0x44u);
  // The recorded failure 0x10 is also set in the error mask 0x3000010, so the item does not count
  // as complete.
  EXPECT_EQ(IsItemComplete(stack), 0) << "an enabled failure";
  // Bit 0x20 is in neither the error mask nor the warning mask. The failure is still reported by
  // the check, but the item counts as complete once the record has been replaced.
  checkBits[3] = 0x20;
  made = RecordCompletionInfo(stack, 0);
  ReleaseTower(&made);
  EXPECT_EQ(IsItemComplete(stack), 1);
}

// ---- Replacing pad stacks ------------------------------------------------------------

// A PCB symbol with two pads of one pad stack and one of another; the
// chooser loads a replacement whose origin lies 100 to the right and 50 down.
class PadStackUpdate : public ItemCommands {
 protected:
  void SetUp() override {
    ItemCommands::SetUp();
    // These tests need a symbol definition as the root, so the base fixture's design is deleted,
    // its handle released and a new top-level entity made. window->design has to be pointed at the
    // new one, as it still holds the old handle.
    DeleteEntity(design);
    ReleaseTower(&design);
    design = towertest::NewTopLevelEntity(Type_SymbolDefinition);
    window->design = design;
    window->editorKind = kEditorPcbSymbol;
    oldStack = Stack({0, 0});
    otherStack = Stack({0, 0});
    pads[0] = Pad(oldStack, pl3::kIdentityTransform, 1000);
    pl3::Transform turned = pl3::R90;
    // This pad is turned so that a replacement which shifts pads by the bare origin difference,
    // without applying the rotation, would be caught.
    pads[1] = Pad(oldStack, turned, 2000);
    pads[2] = Pad(otherStack, pl3::kIdentityTransform, 3000);
    // The chooser is called through this function pointer, so Choose has to be a static member and
    // keeps its data in static members too.
    ChoosePadStackItem = &Choose;
    replacementComplete = true;
  }
  // Makes a pad stack with an origin and a box reaching 100 units to each side of it. It returns
  // the reference that pads store, not a handle, so nothing is left for the caller to release.
  std::uint32_t Stack(pl3::Point origin) {
    Tower* stack = InsertEntity(design, 4, Type_PadStackDefinition, "PAD");
    Tower* o = InsertEntity(stack, sizeof origin, Type_Origin, &origin);
    ReleaseTower(&o);
    const pl3::Box extent{origin.x - 100, origin.y - 100, origin.x + 100, origin.y + 100};
    Tower* b = InsertEntity(stack, sizeof extent, Type_BoundingBox, &extent);
    ReleaseTower(&b);
    const std::uint32_t ref = NodeRefOf(TowerEntity(stack));
    ReleaseTower(&stack);
    return ref;
  }
  // The transform comes in by value: its rotation is kept and only the translation is overwritten,
  // with the given x and a fixed y of 500. The handle belongs to owned, and the pads array only
  // borrows it.
  Tower* Pad(std::uint32_t stack, pl3::Transform t, std::int32_t x) {
    Tower* pad = InsertEmptyEntity(design, Type_PadStackInstanceHier);
    PadStackInfoRecord info{};
    info.definition = stack;
    t.tx = x;
    t.ty = 500;
    info.transform = t;
    Tower* i = InsertEntity(pad, sizeof info, Type_PadStackInfo, &info);
    ReleaseTower(&i);
    owned.push_back(pad);
    return pad;
  }
  // The new stack is inserted under the parent before the user has answered anything.
  // UpdatePadStacks therefore has to take it out again when the replacement does not go ahead,
  // which the tests check with StacksStored.
  static StoreItemChoice* Choose(HWND, const char* filter, int, const Tower* parent) {
    chosenFilter = filter;
    auto* choice = new StoreItemChoice;
    Tower* stack = InsertEntity(parent, 4, Type_PadStackDefinition, "NEW");
    const pl3::Point origin{100, 50};
    Tower* o = InsertEntity(stack, sizeof origin, Type_Origin, &origin);
    ReleaseTower(&o);
    // Gives the loaded stack saved window data, so that a test can see it removed after the
    // replacement.
    Tower* saved = InsertEmptyEntity(stack, Type_DontReloadGroup);
    ReleaseTower(&saved);
    // A zeroed record with the right item type means no failures. Without a record the stack
    // counts as not having passed its check, and the replacement is refused.
    if (replacementComplete) {
      CompletionInfoRecord done{};
      done.itemType = Type_PadStackDefinition;
      Tower* c = InsertEntity(stack, sizeof done, Type_CompletionInfo, &done);
      ReleaseTower(&c);
    }
    loadedRef = NodeRefOf(TowerEntity(stack));
    choice->document = stack;
    return choice;
  }
  // Looks the payload up anew on each call, so a test sees the state after Update. The lookup asks
  // for at least 36 bytes, the part read as a pad stack info record.
  const PadStackInfoRecord& Info(int i) {
    return *reinterpret_cast<const PadStackInfoRecord*>(ChildPayloadOfAtLeast(pads[i], Type_PadStackInfo, 36));
  }
  // SetUp stores two stacks, so a count of 2 after Update means that the loaded one was removed.
  int StacksStored() {
    int n = 0;
    Tower* t = GetChildTower(design, Type_PadStackDefinition);
    while (t && FindNextEntity(t)) ++n;
    ReleaseTower(&t);
    return n;
  }
  void Update() { UpdatePadStacks(view, &window->Button, &window->PendingRecord); }

  std::uint32_t oldStack = 0, otherStack = 0;
  Tower* pads[3] = {};
  static inline bool replacementComplete = true;
  static inline std::uint32_t loadedRef = 0;
  static inline std::string chosenFilter;
};

TEST_F(PadStackUpdate, YesReplacesEveryPadOfTheStackAndKeepsItsOriginInPlace) {
  Select(pads[0]);
  // Puts one undo entry in place and then opens a new step, so that there is something to undo
  // before the replacement. After Update the count must be 0.
  RecordUndoInsert(NodeRefOf(TowerEntity(pads[2])), window->UndoStep);
  window->UndoStep = NewUndoStepNumber();
  ASSERT_EQ(CountUndoStepEntries(0), 1u);
  // The answer is queued before Update, because the question is asked and answered inside that
  // call.
  pl3::PushButtonAnswer(IDYES);
  Update();
  EXPECT_EQ(CountUndoStepEntries(0), 0u) << "nothing before the replacement can be undone";
  EXPECT_EQ(chosenFilter, "padstack");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Pelmora3: Do you want to update all padstacks of this type?"});
  // Both pads of the old stack now refer to the loaded one, although only the first was selected.
  // The third pad uses another stack and keeps its reference and position.
  EXPECT_EQ(Info(0).definition, loadedRef);
  EXPECT_EQ(Info(1).definition, loadedRef);
  EXPECT_EQ(Info(2).definition, otherStack);
  // The new origin (100, 50) lands where the old one (0, 0) was.
  EXPECT_EQ(Info(0).transform.tx, 1000 - 100);
  EXPECT_EQ(Info(0).transform.ty, 500 - 50);
  // For the turned pad the offset has to be rotated before it is subtracted, so the test does not
  // compare tx and ty. It sends the new origin (100, 50) through the pad's transform and expects
  // the old place (2000, 500).
  pl3::Point p{100, 50};
  pl3::TransformPoint(&Info(1).transform, p.x, p.y);
  EXPECT_EQ(p.x, 2000);
  EXPECT_EQ(p.y, 500);
  EXPECT_EQ(Info(2).transform.tx, 3000);
  Tower* loaded = ResolveReferenceUnder(design, loadedRef);
  Tower* saved = GetChildTower(loaded, Type_DontReloadGroup);
  EXPECT_FALSE(saved && FindNextEntity(saved)) << "its saved window data is gone";
  ReleaseTower(&saved);
  ReleaseTower(&loaded);
}

// The selected pad is the second one. The first shares its old stack, so its unchanged reference
// and x of 1000 show that the answer No limits the change to the selection.
TEST_F(PadStackUpdate, NoReplacesTheSelectedPadOnly) {
  Select(pads[1]);
  pl3::PushButtonAnswer(IDNO);
  Update();
  EXPECT_EQ(Info(0).definition, oldStack);
  EXPECT_EQ(Info(1).definition, loadedRef);
  EXPECT_EQ(Info(2).definition, otherStack);
  EXPECT_EQ(Info(0).transform.tx, 1000);
}

TEST_F(PadStackUpdate, CancelOrAFailedCheckLeaveTheDesignAndDropTheLoadedStack) {
  Select(pads[0]);
  pl3::PushButtonAnswer(IDCANCEL);
  Update();
  EXPECT_EQ(Info(0).definition, oldStack);
  EXPECT_EQ(StacksStored(), 2);

  // Drops the question recorded by the cancelled run, so the last comparison sees only the boxes
  // of the second run.
  pl3::ClearResponderRecords();
  // No answer is queued for this run: the refusal is the only box shown, so the question about
  // updating all pads is not reached.
  replacementComplete = false;
  Update();
  EXPECT_EQ(Info(0).definition, oldStack);
  EXPECT_EQ(Info(1).definition, oldStack);
  EXPECT_EQ(StacksStored(), 2);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Pelmora3: PadStack has not passed DRC."});
}

TEST_F(PadStackUpdate, WithoutASelectedPadItBeepsAndChoosesNothing) {
  // chosenFilter is static and keeps its value from earlier tests, so it must be emptied for the
  // final check to mean anything.
  chosenFilter.clear();
  // Covers no selection at all, then a selected item that is not a pad. The track is added when
  // the list is built, so it is already in the design, unselected, during the first pass.
  for (Tower* selected : {static_cast<Tower*>(nullptr), Add(Type_Track)}) {
    if (selected) Select(selected);
    const int beeps = pl3::BeepCount();
    Update();
    EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  }
  EXPECT_TRUE(chosenFilter.empty());
}

// ---- The plane filled flag ------------------------------------------------------------

// Draws each item as one view pixel at payload words 60 and 64 (a track at
// its first end), which the nearest-hit search measures.
std::int32_t DrawAsPoint(const pl3::Transform*, Tower* entity, void*, std::uint8_t, std::uint8_t, std::int32_t*) {
  // Stands in for real drawing, so the distance to an item depends on one known point and not on
  // its shape.
  const std::uint8_t* p = TowerPayload(entity);
  std::int32_t x = ReadI32(p, 60), y = ReadI32(p, 64);
  if (TowerEntity(entity)->typeCode == Type_Track) {
    LinePayload t;
    std::memcpy(&t, p, sizeof t);
    x = t.x1;
    y = t.y1;
  }
  // The point is converted to view coordinates before it is emitted, and a run from x to x is a
  // single pixel.
  pl3::WorldToView(x, y);
  pl3::EmitHorizontalRun(x, x, y);
  return 1;
}

class PlaneFlag : public ItemCommands {
 protected:
  void SetUp() override {
    ItemCommands::SetUp();
    // The walk calls this slot for each entity it draws, which is how the search gets to
    // DrawAsPoint.
    WalkHandlers.drawWalkedEntity = &DrawAsPoint;
    UpdateViewGlobals();
  }
  void TearDown() override {
    ReleaseTower(&window->PreviousPick);
    ItemCommands::TearDown();
  }
  // Inserts an item with a 96-byte payload, long enough for the two words at 60 and 64 that
  // DrawAsPoint reads. The entity returned belongs to the design, and its handle is kept in owned.
  Entity* At(std::uint16_t code, std::int32_t x, std::int32_t y) {
    std::vector<std::uint8_t> p(96, 0);
    p[0] = 1;  // layer
    std::memcpy(p.data() + 60, &x, 4);
    std::memcpy(p.data() + 64, &y, 4);
    Tower* t = InsertEntity(design, static_cast<std::uint32_t>(p.size()), code, p.data());
    owned.push_back(t);
    return TowerEntity(t);
  }
};

TEST_F(PlaneFlag, TheNearestPlaneTogglesItsFilledFlag) {
  Entity* near = At(Type_Plane, viewtest::C + 2000, viewtest::C);
  Entity* far = At(Type_Plane, viewtest::C + 20000, viewtest::C);
  CursorAt(viewtest::C, viewtest::C);
  // A nonzero value, so the check below can tell flags that were put back from flags that were
  // simply cleared.
  window->ViewFlags = 0x4;
  TogglePlaneFlag();
  EXPECT_EQ(near->flags & kPlaneFilledFlag, kPlaneFilledFlag);
  EXPECT_EQ(far->flags & kPlaneFilledFlag, 0);
  EXPECT_EQ(window->ViewFlags, 0x4u) << "the search leaves the view flags as they were";
  // The pick remembered from the first toggle is let go, so the second search starts as the first
  // did and finds the near plane again, whose flag then goes off.
  ReleaseTower(&window->PreviousPick);
  TogglePlaneFlag();
  EXPECT_EQ(near->flags & kPlaneFilledFlag, 0);
}

TEST_F(PlaneFlag, ATrackNearerThanThePlaneChangesNothing) {
  Entity* plane = At(Type_Plane, viewtest::C + 5000, viewtest::C);
  // The track is measured at its first end, 1000 units from the cursor against 5000 for the plane,
  // so it is the nearest hit. The toggle does not go on to the plane behind it.
  Store(viewtest::Track({viewtest::C + 1000, viewtest::C, viewtest::C + 1000, viewtest::C + 90000}));
  CursorAt(viewtest::C, viewtest::C);
  TogglePlaneFlag();
  EXPECT_EQ(plane->flags & kPlaneFilledFlag, 0);
  Tower* track = GetChildTower(design, Type_Track);
  // FindNextEntity also moves the handle onto the stored track, which the TowerEntity call below
  // depends on.
  ASSERT_NE(track ? FindNextEntity(track) : nullptr, nullptr);
  EXPECT_EQ(TowerEntity(track)->flags & kPlaneFilledFlag, 0) << "only a plane has the flag";
  ReleaseTower(&track);
}

// ---- Placing a symbol by name ---------------------------------------------------------

class SymbolByName : public ItemCommands {
 protected:
  void SetUp() override {
    ItemCommands::SetUp();
    selected.clear();
    selectLeavesItSelected = true;
    loadAsked.clear();
    definitionToLoad = nullptr;
  }
  // The selection entries here were made by the fake with NewSelectionInfo, so they are removed
  // one by one. This must come before ItemCommands::TearDown, which only sets the list pointer to
  // null.
  void TearDown() override {
    ReleaseTower(&definitionToLoad);
    while (window->SelectionList) RemoveSelectionInfo(&window->SelectionList, window->SelectionList);
    FreeInsertionArray(*window);
    ItemCommands::TearDown();
  }
  void Placed(const char* designator) {
    Tower* symbol = Add(Type_SymbolInstance);
    Tower* group = InsertEmptyEntity(symbol, Type_Designator);
    SetDesignatorText(group, designator);
    ReleaseTower(&group);
  }
  // Returns the text of each pending designator in the design, so a test can check that a new name
  // replaced the old one and did not join it.
  std::vector<std::string> PendingDesignators() {
    std::vector<std::string> found;
    Tower* t = GetChildTower(design, kTypePendingDesignator);
    while (const Entity* e = t ? FindNextEntity(t) : nullptr)
      found.emplace_back(reinterpret_cast<const char*>(EntityPayload(e)));
    ReleaseTower(&t);
    return found;
  }
};

TEST_F(SymbolByName, APlacedSymbolOfThatDesignatorIsSelected) {
  Placed("R1");
  Placed("U7");
  CursorAt(123, 456);
  // The name is given in lower case while the symbol is stored as "U7", so the match ignores case.
  // A placed symbol is selected without asking the loader.
  EXPECT_EQ(PlaceSymbolByName(view, "lib", "u7"), 1);
  EXPECT_EQ(selected, std::vector<std::string>{"U7 add 0"});
  EXPECT_TRUE(loadAsked.empty());
  EXPECT_TRUE(enginefakes::CallsStartingWith("tool ended").empty());
  EXPECT_EQ(window->Cursor.x, 123);
  EXPECT_EQ(window->Cursor.y, 456);

  // Asked again, the symbol that is the selection is taken out of it and
  // nothing is left selected.
  selectLeavesItSelected = false;
  EXPECT_EQ(PlaceSymbolByName(view, "lib", "U7"), 1);
  // The first call logged no "tool ended", so the single entry comes from this second call, which
  // found the selection list empty after the pick.
  EXPECT_EQ(enginefakes::CallsStartingWith("tool ended").size(), 1u) << "nothing selected ends the tool";
  EXPECT_EQ(window->Cursor.x, 123);
}

TEST_F(SymbolByName, AnUnplacedNameIsLoadedAndHangsOnTheCursorAsANewSymbol) {
  Placed("R1");
  definitionToLoad = towertest::NewTopLevelEntity(Type_SymbolDefinition);
  const std::int32_t origin[2] = {5000, 7000};
  Tower* o = InsertEntity(definitionToLoad, sizeof origin, Type_Origin, origin);
  ReleaseTower(&o);
  Tower* saved = InsertEmptyEntity(definitionToLoad, Type_DontReloadGroup);
  ReleaseTower(&saved);
  // A designator left pending from an earlier placement. The three bytes are "U1" and its
  // terminator. Only "U2" may remain afterwards.
  Tower* stale = InsertEntity(design, 3, kTypePendingDesignator, "U1");
  ReleaseTower(&stale);
  // Any layer other than the top one would do, so that the later check proves the routing layer
  // was set.
  window->RoutingLayer = 5;
  EXPECT_EQ(PlaceSymbolByName(view, "C:\\lib.p3p", "U2"), 1);
  EXPECT_EQ(loadAsked, "C:\\lib.p3p|U2");
  EXPECT_TRUE(selected.empty());
  EXPECT_EQ(window->EditMode, Mode_NewSymbol);
  EXPECT_EQ(window->InsertType, 4);
  EXPECT_EQ(window->RoutingLayer, window->TopLayer);
  // The translation is the negated origin: (5000, 7000) gives (-5000, -7000), which brings the
  // symbol's origin to zero so that it hangs on the cursor by that point.
  EXPECT_EQ(window->InsertionTransform.tx, -5000);
  EXPECT_EQ(window->InsertionTransform.ty, -7000);
  ASSERT_NE(window->Selection, nullptr);
  EXPECT_EQ(TowerEntity(window->Selection), TowerEntity(definitionToLoad));
  Tower* group = GetChildTower(definitionToLoad, Type_DontReloadGroup);
  EXPECT_FALSE(group && FindNextEntity(group)) << "its saved window data is cleared";
  ReleaseTower(&group);
  EXPECT_EQ(PendingDesignators(), std::vector<std::string>{"U2"});
  EXPECT_EQ(enginefakes::CallsStartingWith("cursor").back(), "cursor 6");
  // The definition is a top-level entity of its own, not a child of design, so it is deleted here.
  // TearDown then releases the handle.
  DeleteEntity(definitionToLoad);
}

TEST_F(SymbolByName, NothingToLoadBeepsAndLeavesTheWindowIdle) {
  const int beeps = pl3::BeepCount();
  EXPECT_EQ(PlaceSymbolByName(view, "lib", "Q9"), 0);
  EXPECT_EQ(loadAsked, "lib|Q9");
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(window->EditMode, Mode_Idle);
  EXPECT_TRUE(PendingDesignators().empty());
}

// ---- The pad nearest the cursor and the pad-naming hover --------------------------------

// The pads lie in the design area (the pick box compares unsigned
// coordinates): x 1000, 2000 and 3000, y 500 from the corner At.
class NamePins : public PadStackUpdate {
 protected:
  static constexpr std::int32_t At = viewtest::C;
  void SetUp() override {
    PadStackUpdate::SetUp();
    for (int i = 0; i < 3; ++i) {
      auto* info = reinterpret_cast<PadStackInfoRecord*>(ChildPayloadOfAtLeast(pads[i], Type_PadStackInfo, 36));
      // The pads get xref 11, 12 and 13, so NearestPadResult.xref tells which pad was found.
      info->xref = 11 + i;
      info->transform.tx += At;
      info->transform.ty += At;
    }
  }
  // The search result is reset while the pads' handles still exist, before the base fixtures
  // release them.
  void TearDown() override {
    ResetNearestPad();
    PadStackUpdate::TearDown();
  }
  int Find(std::int32_t x, std::int32_t y) {
    CursorAt(At + x, At + y);
    return FindNearestPad(At + x, At + y, design, &pl3::kIdentityTransform);
  }
  // Sets both the cursor and the button record to the same point, so the hover sees one position
  // whichever of them it reads.
  void Hover(std::int32_t x, std::int32_t y) {
    CursorAt(At + x, At + y);
    window->Button.Cursor = {At + x, At + y};
    DoNamePins(view, &window->Button);
  }
  bool Lit(int i) { return (TowerEntity(pads[i])->flags & kEntityHighlighted) != 0; }
};

TEST_F(NamePins, TheNearestPadIsFoundByItsOriginAndEqualDistancesKeepTheFirst) {
  // The point is about 102 units from the second pad's origin and 900 from the third's, so xref 12
  // is expected. The next search, at x 1500, is 500 from both the first and the second pad.
  ASSERT_EQ(Find(2100, 520), 1);
  EXPECT_EQ(NearestPadResult.xref, 12u);
  // The second pad's stack is turned, but its origin (0, 0) stays at its translation.
  ASSERT_EQ(Find(1500, 500), 1);
  // A group is walked newest first: the second pad is met first and keeps the tie.
  EXPECT_EQ(NearestPadResult.xref, 12u);
  EXPECT_EQ(WalkHandlers.extendBoxByEntity, nullptr) << "the walk's slot is put back";
}

TEST_F(NamePins, HoveringHighlightsOnePadAtATime) {
  Hover(2900, 480);
  EXPECT_TRUE(Lit(2));
  ASSERT_NE(window->Selection, nullptr);
  EXPECT_EQ(TowerEntity(window->Selection), TowerEntity(pads[2]));
  EXPECT_EQ(enginefakes::CallsStartingWith("cursor").back(), "cursor 9");
  // This point is still nearest to the third pad, so the highlight must survive a second hover.
  // The next one, at x 1100, is 100 from the first pad and 900 from the second, and must clear the
  // old flag as well as set the new one.
  Hover(2950, 500);
  EXPECT_TRUE(Lit(2)) << "the same pad stays";
  Hover(1100, 500);
  EXPECT_FALSE(Lit(2));
  EXPECT_TRUE(Lit(0));
  EXPECT_EQ(TowerEntity(window->Selection), TowerEntity(pads[0]));
}

TEST_F(NamePins, APadOutsideThePickBoxIsNoneToName) {
  // The pick box reaches 40 pixels of 1000 units around the point; the
  // third pad's box ends at x 3100.
  EXPECT_EQ(Find(3100 + 40'000, 500), 1) << "the box's edge touches";
  EXPECT_EQ(NearestPadResult.xref, 13u);
  Hover(2900, 480);
  ASSERT_TRUE(Lit(2));
  // One unit further right, the pick box starts at x 3101 while the pad's box ends at 3100, so
  // they no longer touch. The pad highlighted just before must be let go.
  Hover(3101 + 40'000, 500);
  EXPECT_FALSE(Lit(2)) << "the nearest pad lies beyond the pick box";
  EXPECT_EQ(window->Selection, nullptr);
  // LoadCursor with a null instance returns the shared system cursor, so comparing handles is
  // enough.
  EXPECT_EQ(window->CursorHandle, LoadCursor(nullptr, IDC_NO));
  EXPECT_EQ(WalkHandlers.testBoundingBox, nullptr) << "the walk's box test is put back";
}

TEST_F(NamePins, WithNoPadNearTheHeldPadIsLetGoAndTheNoCursorShown) {
  // A pad without its info is no pad to name.
  for (Tower* pad : pads) DeleteChildEntities(pad, Type_PadStackInfo);
  // The window gets a handle of its own because the hover lets go of window->Selection, while
  // pads[1] stays in owned. The flag is set on the entity both handles refer to, so Lit(1) shows
  // whether it was cleared.
  Tower* held = DuplicateTower(pads[1]);
  TowerEntity(held)->flags |= kEntityHighlighted;
  window->Selection = held;
  Hover(1000, 500);
  EXPECT_EQ(window->Selection, nullptr);
  EXPECT_FALSE(Lit(1));
  EXPECT_EQ(window->CursorHandle, LoadCursor(nullptr, IDC_NO));
}

}  // namespace
