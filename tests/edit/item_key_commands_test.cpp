// The item key commands over recording fakes of the selection engine, the
// undo history and the PCB editor: Backspace, the Spiral tool, the return of
// a moved selection, the selection's turns and the centroid size steps.
#include "edit/item_key_commands.h"
#include "app/core_utilities.h"
#include "edit/rotate_commands.h"
#include "app/layer_dialogs.h"
#include "app/select_layer_dialog.h"
#include "app/registry_values.h"
#include "app/start_values.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../store/tower_test_support.h"
#include "edit/angle_entry.h"
#include "edit/key_command_seams.h"
#include "edit/macro_block_seams.h"
#include "edit/object_select.h"
#include "edit/payload_sizes.h"
#include "edit/selection.h"
#include "edit/selection_actions.h"
#include "edit/undo_history.h"
#include "objects/designators.h"
#include "objects/entity_record.h"
#include "edit/window_data.h"
#include "objects/graphic_records.h"
#include "objects/item_sides.h"
#include "geometry/transform.h"
#include "objects/layer_sets.h"
#include "objects/selection_seams.h"
#include "objects/size_table.h"
#include "objects/size_text.h"
#include "objects/type_codes.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"
#include "tests/support/test_windows.h"
#include "ui/size_dialogs.h"

namespace {

// The fakes below write into this log instead of doing the work. The names stand in call order, so
// a test can compare a whole sequence as well as count one call. The moved and transform fields
// keep the last call's argument alone, so after several transforms the earlier ones can be counted
// but not read.
struct Calls {
  std::vector<std::string> names;
  pl3::Point moved{};
  pl3::Transform transform{};
  // Adds the comparison's 0 or 1 for every name, so the match is on the whole string: the action
  // fakes append their number, and "validate" would not find "validate 2".
  int Count(const std::string& name) const {
    int n = 0;
    for (const auto& s : names) n += s == name;
    return n;
  }
};
// The fakes are free functions and cannot reach the fixture, so they share one function-local log
// that outlives each test. The fixture's SetUp empties it, and a test that needs a fresh count
// halfway assigns an empty Calls itself.
Calls& Recorded() {
  static Calls calls;
  return calls;
}

}  // namespace

// A pick's hand-over to the selection; these commands never pick.
int SelectObject(const Tower*, std::uint8_t) { return 0; }
void CopyPickedItem(HWND, const Tower*) {}
void CopyPickedItemStep(HWND, const Tower*, int) {}
// Records the displacement, not the destination, and moves nothing. A block origin that has
// changed after a command was therefore changed by the command itself.
int MoveSelectionArray(SelectionInfo*, std::int32_t dx, std::int32_t dy) {
  Recorded().names.push_back("move");
  Recorded().moved = {dx, dy};
  return 1;
}
// The mouse's move of the selection is not these commands' either.
int MoveSelectionToPoint(HWND, SelectionInfo*, pl3::Point, int) { return 0; }
// Copies the matrix out of the pointer, which may not outlive the call, and leaves the selected
// items as they are. Rotation words that change in a stored item are thus the command's own
// writing, which lets the angle tests check the turn handed over and the stored words separately.
pl3::Box TransformSelectionArray(const pl3::Transform* t) {
  Recorded().names.push_back("transform");
  Recorded().transform = *t;
  return pl3::kEmptyBox;
}
int BeginInsertSpiral(HWND, EntityRecord**, ButtonRecord*) {
  Recorded().names.push_back("spiral");
  return 1;
}
void RipUpTrack(EntityRecord*) { Recorded().names.push_back("rip up track"); }
void RipUpSelectedTrack(SelectionInfo*) { Recorded().names.push_back("rip up selected"); }
void RipUpTrackAtCursor(HWND) { Recorded().names.push_back("rip up at cursor"); }
void UpdateMovingPoints() { Recorded().names.push_back("moving points"); }
std::uint32_t GetSelectionType(const SelectionInfo*) { return 65535; }
// Counts for real, unlike its neighbours, because the commands may decide by the number of items.
// With primaryOnly set it counts the records flagged primary, otherwise the whole list; a null
// list gives 0.
int CountSelections(const SelectionInfo* list, int primaryOnly) {
  int n = 0;
  for (const SelectionInfo* s = list; s; s = s->next) n += !primaryOnly || (s->flags & kSelectionPrimary);
  return n;
}
void GhostSelectionArray(HDC, const SelectionInfo*) { Recorded().names.push_back("ghost"); }
char* DescribeObject(const Tower*) { return nullptr; }
void SetWireTool() { Recorded().names.push_back("wire tool"); }
int BeginInsertWire(HWND, EntityRecord**, ButtonRecord*) {
  Recorded().names.push_back("wire");
  return 1;
}
// Answers 1 so that the command goes on to the action, and puts the action number into the name:
// action 2 is logged as "validate 2". The second argument is not recorded.
int ValidateSelectionForAction(std::uint32_t action, std::uint32_t) {
  Recorded().names.push_back("validate " + std::to_string(action));
  return 1;
}
int PerformSelectionArrayAction(std::uint32_t action, std::uint32_t) {
  Recorded().names.push_back("perform " + std::to_string(action));
  return kSelectionActionDone;
}

namespace {

// Gives every test an active PCB window with an empty design in it. Tests put an item in hand with
// Pending or selected items in the list with Select, run a command, and read the window, the
// stored payloads and the log of the fakes.
class KeyCommands : public testing::Test {
 protected:
  // The store has to be running before the design entity is made in it. ActiveWindowData is a
  // global that holds a plain pointer to the fixture's window, so it is set last, when the window
  // is complete, and cleared first in TearDown.
  void SetUp() override {
    towertest::EnsureStoreStarted();
    Recorded() = Calls{};
    window = std::make_unique<CurrentWindowData>(kEditorPcb);
    design = towertest::NewTopLevelEntity(Type_PCB);
    window->design = design;
    ActiveWindowData = window.get();
  }
  // The pending record and the original block origin are deleted here, so a test must allocate
  // them with new, and one that deletes the pending record itself has to set the pointer to null
  // or store a new record. The item references go back before the design is deleted, and the
  // fixture's own reference to the design goes last.
  void TearDown() override {
    ActiveWindowData = nullptr;
    delete window->PendingRecord;
    delete window->OriginalBlockOrigin;
    std::free(window->Grids);  // the grid set the mouse road copies for the window
    for (Tower*& t : items) ReleaseTower(&t);
    DeleteEntity(design);
    ReleaseTower(&design);
  }
  // Inserts an item under the design and puts a primary record for it at the head of the selection
  // list, so the item selected last is the first in the list. The records vector owns the record
  // while the list holds plain pointers: whoever clears the vector must null SelectionList too, or
  // the next Select links to freed memory.
  SelectionInfo* Select(std::uint16_t type, std::uint16_t grabbedPart, std::uint32_t payloadSize = 0,
                        const void* payload = nullptr) {
    Tower* item = InsertEntity(design, payloadSize, type, payload);
    items.push_back(item);
    auto record = std::make_unique<SelectionInfo>();
    record->flags = kSelectionPrimary;
    record->original = item;
    record->grabbedPart = grabbedPart;
    record->next = window->SelectionList;
    window->SelectionList = record.get();
    records.push_back(std::move(record));
    return records.back().get();
  }
  // Hands the window a new record as a plain owning pointer and sets the edit mode that goes with
  // it. It does not free a record already there, so a test that calls it again deletes the old one
  // first.
  EntityRecord* Pending(std::uint16_t type, std::uint8_t mode) {
    window->PendingRecord = NewEntityRecord().release();
    window->PendingRecord->header.recordType = type;
    window->EditMode = mode;
    return window->PendingRecord;
  }
  // Passes the address of the window's own pointer, not a copy, so a command that replaces or
  // drops the record in hand does so in the window.
  void Backspace() { BackspaceCommand(nullptr, &window->PendingRecord, {}); }

  std::unique_ptr<CurrentWindowData> window;
  Tower* design = nullptr;
  std::vector<Tower*> items;
  std::vector<std::unique_ptr<SelectionInfo>> records;
};

TEST_F(KeyCommands, BackspaceWithNothingInHandUndoesTheLastStep) {
  auto record = NewEntityRecord();
  InitialiseEntityRecord(record.get(), Type_Track, &pl3::kIdentityTransform, 1);
  // The step number decides under which count the insertion is filed: with step 0 the new entry is
  // found by CountUndoStepEntries(0).
  window->UndoStep = 0;
  Tower* stored = InsertEntityWithUndo(record.get(), design);
  ASSERT_NE(stored, nullptr);
  // Gives back the reference that the insertion returned; the test needs the undo entry alone from
  // here on.
  ReleaseTower(&stored);
  ASSERT_EQ(CountUndoStepEntries(0), 1u);

  // The refused case runs first, while there is an entry to lose: the count staying at 1 shows
  // that the key did nothing, which an empty history could not show.
  window->editorKind = 64;  // a package window has no Backspace
  Backspace();
  EXPECT_EQ(CountUndoStepEntries(0), 1u);

  window->editorKind = kEditorPcb;
  Backspace();
  EXPECT_EQ(CountUndoStepEntries(0), 0u);
  // Undoing moves the entry instead of dropping it: step 0 goes from 1 entry to 0 and step 1 now
  // has one.
  EXPECT_EQ(CountUndoStepEntries(1), 1u);
}

// Takes the two roads to a rip-up. A pending track in mode 1 goes to RipUpTrack with the record;
// in mode 39 nothing is pending, and a selected track held by part 2 goes to RipUpSelectedTrack
// with the list.
TEST_F(KeyCommands, BackspaceRipsUpTheTrackInHand) {
  Pending(Type_Track, 1);
  Backspace();
  EXPECT_EQ(Recorded().Count("rip up track"), 1);

  window->EditMode = 39;
  delete window->PendingRecord;
  window->PendingRecord = nullptr;
  Select(Type_Track, 2);
  Backspace();
  EXPECT_EQ(Recorded().Count("rip up selected"), 1);
}

// A window procedure is a plain function without access to the fixture, so the count is a global,
// and the test sets it to 0 before each key press.
int g_deleteVertexCommands = 0;
// Counts the WM_COMMAND messages whose low word is 422 and passes everything on to DefWindowProc,
// so the frame window otherwise behaves as usual.
LRESULT CountDeleteVertex(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && LOWORD(w) == 422) ++g_deleteVertexCommands;
  return DefWindowProc(h, m, w, l);
}

// The vertex is deleted through a command message to the frame window and not by a direct call, so
// the test puts a counting procedure on a frame of its own. Exactly one command is expected per
// key press, for each item type being drawn and for a selected keepout whose part 5 is held.
TEST_F(KeyCommands, BackspaceDeletesTheVertexOfEveryPolygonLikeItemInHand) {
  FrameWindow = MakeTestParentWindow("VertexFrame");
  ASSERT_NE(FrameWindow, nullptr);
  SetWindowLongPtr(FrameWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountDeleteVertex));
  const int beeps = pl3::BeepCount();
  const std::uint16_t types[] = {4, 8, 9, 41, 42, 43, 44, 45, 49};
  for (const std::uint16_t type : types) {  // being drawn (mode 13)
    g_deleteVertexCommands = 0;
    // Pending overwrites the pointer, so the record of the previous type has to go first. On the
    // first pass the pointer is null, which delete accepts.
    delete window->PendingRecord;
    Pending(type, 13);
    Backspace();
    EXPECT_EQ(g_deleteVertexCommands, 1) << "drawing type " << type;
  }
  delete window->PendingRecord;
  window->PendingRecord = nullptr;
  window->EditMode = 39;
  Select(Type_PolygonKeepout, 5);  // a vertex being added to a selected keepout
  g_deleteVertexCommands = 0;
  Backspace();
  EXPECT_EQ(g_deleteVertexCommands, 1);
  // BeepCount is a running total for the process, so tests compare it with the value saved before
  // the key press. An unchanged total here means that none of the types fell through to the
  // refusal.
  EXPECT_EQ(pl3::BeepCount(), beeps);
  DestroyWindow(FrameWindow);
  // FrameWindow is a global; left set, it would give later tests the handle of a destroyed window.
  FrameWindow = nullptr;
}

// Two refusals, one beep each. In mode 39 the track is held by part 0, so there is no end to rip
// up. In mode 0 with a selection present the key must not fall back to undo, although no record is
// pending.
TEST_F(KeyCommands, BackspaceBeepsWhenNothingApplies) {
  window->EditMode = 39;
  Select(Type_Track, 0);  // the whole track is moved: no end in hand
  const int beeps = pl3::BeepCount();
  Backspace();
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_TRUE(Recorded().names.empty());
  window->EditMode = 0;
  Backspace();  // a selection but no pending item: not the undo road
  EXPECT_EQ(pl3::BeepCount(), beeps + 2);
}

// The first call comes while an item is drawn (mode 13) and leaves InsertType at 1. The second, in
// mode 0, selects the spiral, sets ClickState from 2 to 0 and clears bit 0x40 of StateFlags while
// bit 0x01 stays: 0x41 becomes 0x1.
TEST_F(KeyCommands, SpiralToolOnlyInAnIdleWindow) {
  window->StateFlags = 0x41;
  window->ClickState = 2;
  window->EditMode = 13;
  SetSpiralTool();
  EXPECT_EQ(window->InsertType, 1);
  window->EditMode = 0;
  SetSpiralTool();
  EXPECT_EQ(window->InsertType, Type_Spiral);
  EXPECT_EQ(window->ClickState, 0u);
  EXPECT_EQ(window->StateFlags, 0x1u);
}

TEST_F(KeyCommands, ReturnToStartMovesBackByTheDifference) {
  window->EditMode = 39;
  Select(Type_Track, 0);
  // Allocated with new because TearDown deletes it.
  window->OriginalBlockOrigin = new pl3::Point{500000000, 600000000};
  window->BlockOrigin = {500100000, 599000000};
  window->AngleAssist = 2;
  ReturnSelectionToStart(nullptr);
  // The move is the start less the present origin: 500000000 - 500100000 = -100000 across, and
  // 600000000 - 599000000 = 1000000 up the other axis. Both origins agree afterwards.
  EXPECT_EQ(Recorded().moved.x, -100000);
  EXPECT_EQ(Recorded().moved.y, 1000000);
  EXPECT_EQ(window->BlockOrigin.x, 500000000);
  EXPECT_EQ(window->BlockOrigin.y, 600000000);
  EXPECT_EQ(window->AngleAssist, 2) << "angle assist is off only for the step";
  // The outline is inverted twice, once to erase it at the old place and once to show it at the
  // new one; an odd number would leave a stray outline on the screen.
  EXPECT_EQ(Recorded().Count("ghost"), 2);

  // The first call left the block at its start, so the difference is now 0 and not even a ghost
  // may be drawn. The log is emptied to make that visible.
  Recorded() = Calls{};
  ReturnSelectionToStart(nullptr);  // already at the start
  EXPECT_TRUE(Recorded().names.empty());
  // The origin is set off the start again, so the edit mode is the sole reason left for doing
  // nothing.
  window->BlockOrigin = {1, 1};
  window->EditMode = 1;
  ReturnSelectionToStart(nullptr);
  EXPECT_TRUE(Recorded().names.empty()) << "only while a selection is moved";
}

// Runs through the part codes that stand for an edit inside the item. Each must add one beep and
// leave TransformSelectionArray uncalled. Part 0, the whole item, is the counter-example that does
// turn.
TEST_F(KeyCommands, RotateRefusesWhileAVertexIsEdited) {
  for (std::uint16_t code : {4, 5, 8, 9, 10}) {
    // The vector and the list go together: clearing the records frees what SelectionList points
    // to. The polygons themselves stay in the design until TearDown.
    records.clear();
    window->SelectionList = nullptr;
    Select(Type_Polygon, code);
    const int beeps = pl3::BeepCount();
    RotateSelection(nullptr, pl3::R90);
    EXPECT_EQ(pl3::BeepCount(), beeps + 1) << code;
    EXPECT_EQ(Recorded().Count("transform"), 0) << code;
  }
  records.clear();
  window->SelectionList = nullptr;
  Select(Type_Polygon, 0);
  RotateSelection(nullptr, pl3::R270);
  EXPECT_EQ(Recorded().Count("transform"), 1);
  EXPECT_EQ(Recorded().transform.b, pl3::R270.b);
}

// A locator selected alone is turned by rewriting the transform in its own payload, so the
// selection transform must not be called. The test therefore looks for the effect in the store.
TEST_F(KeyCommands, RotateTurnsASingleLocatorsText) {
  LocatorPayload locator{};
  locator.kind = 1;
  locator.head.transform = pl3::R0;
  SelectionInfo* s = Select(Type_AttributeLocator, 0, sizeof locator, &locator);
  RotateSelection(nullptr, pl3::R90);
  EXPECT_EQ(Recorded().Count("transform"), 0);
  auto* stored = reinterpret_cast<LocatorPayload*>(EntityPayload(TowerEntity(s->original)));
  // A copy, because stored points into the live payload and shows the second turn's result as soon
  // as it is made. Without the copy the comparison below would set the value against itself.
  const pl3::Transform after = stored->head.transform;
  RotateSelection(nullptr, pl3::R270);
  EXPECT_FALSE(after.a == stored->head.transform.a && after.b == stored->head.transform.b)
      << "the anticlockwise turn undoes the clockwise one";
}

// One step of a centroid's size: the size before, the step asked for, the answer, the size after
// and whether a beep is due. The sizes are real lengths, not indexes into a table.
struct CentroidCase {
  std::uint32_t size;
  SizeStep step;
  int result;
  std::uint32_t after;
  bool beeps;
};

class CentroidSteps : public testing::TestWithParam<CentroidCase> {};

// Stepping past either end answers PayloadSizeAtEnd, beeps and keeps the size. Every other case
// changes the size in silence.
TEST_P(CentroidSteps, MoveThroughTheFiveSizes) {
  const CentroidCase& c = GetParam();
  CentroidPayload centroid{};
  centroid.head.sizeIndex = c.size;
  const int beeps = pl3::BeepCount();
  EXPECT_EQ(StepPayloadSize(&centroid, Type_Centroid, c.step), c.result);
  EXPECT_EQ(centroid.head.sizeIndex, c.after);
  EXPECT_EQ(pl3::BeepCount(), beeps + (c.beeps ? 1 : 0));
}

// Stored length units in one thou. Other tests write the product out: 585216 is 16 thou and 146304
// is 4 thou.
constexpr std::uint32_t kThou = 36576;
// The steps land on 4, 8, 16, 32 and 64 thou. A start of 10 lies between two of them and goes to
// its neighbour in the direction asked: up to 16, down to 8. First and Last jump straight to 4 and
// 64 from wherever the size stands.
INSTANTIATE_TEST_SUITE_P(
    Steps, CentroidSteps,
    testing::Values(CentroidCase{64 * kThou, SizeStep::Up, PayloadSizeAtEnd, 64 * kThou, true},
                    CentroidCase{4 * kThou, SizeStep::Down, PayloadSizeAtEnd, 4 * kThou, true},
                    CentroidCase{10 * kThou, SizeStep::Up, PayloadSizeStepped, 16 * kThou, false},
                    CentroidCase{10 * kThou, SizeStep::Down, PayloadSizeStepped, 8 * kThou, false},
                    CentroidCase{16 * kThou, SizeStep::Up, PayloadSizeStepped, 32 * kThou, false},
                    CentroidCase{10 * kThou, SizeStep::Last, PayloadSizeStepped, 64 * kThou, false},
                    CentroidCase{10 * kThou, SizeStep::First, PayloadSizeStepped, 4 * kThou, false}));

// A type with no size to step gives the same answer as a successful step, so PayloadSizeStepped
// alone does not tell a caller that the payload has changed. A track whose flags are 0 counts as
// custom and is answered with PayloadSizeCustom instead.
TEST(PayloadSteps, TypesWithoutASizeAnswerZeroAndCustomSizesTwo) {
  std::uint8_t payload[128] = {};
  EXPECT_EQ(StepPayloadSize(payload, Type_Polygon, SizeStep::Up), PayloadSizeStepped);
  EXPECT_EQ(StepPayloadSize(payload, Type_Track, SizeStep::Up), PayloadSizeCustom) << "flags 0: a custom size";
}

// ---- Typed angles on the selection and on the item being placed ---------------

class AngleCommands : public KeyCommands {
 protected:
  // The hooks point at functions that read static values of this fixture, so they are removed
  // before the window goes and cannot answer a dialog in a later test.
  void TearDown() override {
    pl3::ClearDialogHooks();
    KeyCommands::TearDown();
  }
  // Types the text into the dialog's new-angle field, optionally picks a
  // mode button, and presses OK.
  static void Answer(int dialog, const char* text, int modeButton = 0, int mirrored = -1) {
    // The hook runs later, when the command opens the dialog, and it captures nothing, so what it
    // needs is kept in statics. A second Answer overwrites the first. A mode button of 0 leaves
    // the dialog's own choice of mode, and a mirrored value of -1 leaves the box as the dialog
    // preset it.
    static std::string typed;
    static int button, mirror;
    typed = text;
    button = modeButton;
    mirror = mirrored;
    pl3::SetDialogHook(dialog, [](HWND d) {
      if (button) pl3::SetDialogCheck(d, button, true);
      if (mirror >= 0) pl3::SetDialogCheck(d, kMirroredCheck, mirror != 0);
      pl3::TypeDialogText(d, kNewAngleEdit, typed.c_str());
      pl3::ClickDialogButton(d, IDOK);
    });
  }
  SelectionInfo* SelectText(const pl3::Transform& words) {
    // The payload is sized by TextStoredSize(1) and not by sizeof, because a text's stored length
    // depends on the text it carries. The 777 put into tx is a marker: a command that sets an
    // angle may replace the rotation words but has to keep the translation.
    std::vector<std::uint8_t> payload(TextStoredSize(1), 0);
    TextPayload* text = reinterpret_cast<TextPayload*>(payload.data());
    text->textTransform = words;
    text->textTransform.tx = 777;
    return Select(Type_Text, 0, static_cast<std::uint32_t>(payload.size()), payload.data());
  }
  // Builds expected matrices with the same function for every test, so a command that sets an
  // angle directly can be compared word for word. Results that come out of composed turns are
  // compared with a tolerance instead.
  static pl3::Transform Rotation(double degrees) {
    pl3::Transform t{};
    MakeRotationTransform(degrees, &t);
    return t;
  }
  // A reference into the stored payload, not a copy: it shows whatever the command has written by
  // the time it is read, so a test that needs the old words has to copy them first.
  static pl3::Transform& WordsOf(SelectionInfo* s) {
    return reinterpret_cast<TextPayload*>(EntityPayload(TowerEntity(s->original)))->textTransform;
  }
};

// The direction point has to turn along with the matrix. At 0 degrees it lies at (0, -2 x size);
// after 90 degrees a is 0, b is one in fixed point, and the point is at (2 x size, 0), here
// (1170432, 0).
TEST_F(AngleCommands, SelectedCentroidTakesTheTypedAngle) {
  CentroidPayload centroid{};
  centroid.head.transform = pl3::kIdentityTransform;
  centroid.head.sizeIndex = 585216;
  centroid.direction = {0, -2 * 585216};
  SelectionInfo* s = Select(Type_Centroid, 0, sizeof centroid, &centroid);
  Answer(kAngleOnlyDialog, "90");
  SetSelectedCentroidAngle(nullptr);
  const auto* stored = reinterpret_cast<CentroidPayload*>(EntityPayload(TowerEntity(s->original)));
  EXPECT_EQ(stored->head.transform.a, 0);
  EXPECT_EQ(stored->head.transform.b, pl3::kFixedOne);
  EXPECT_EQ(stored->direction.x, 2 * 585216) << "(0, -2 x size) turned a quarter";
  EXPECT_EQ(stored->direction.y, 0);
  EXPECT_EQ(Recorded().Count("ghost"), 2) << "erased before and drawn after";
}

TEST_F(AngleCommands, CombiningTurnsTheSelectionAndSetsTheTargetWords) {
  SelectionInfo* s = SelectText(Rotation(300));
  // An item that is already turned gets the dialog with the combine and override buttons; one at 0
  // degrees gets the angle-only dialog, where both would mean the same. Combining 90 with the
  // present 300 gives 390, that is 30 degrees, while the turn passed to the selection is the typed
  // 90.
  Answer(kAngleDialog, "90", kCombineAngleRadio);
  FreehandRotateSelection(nullptr, false);
  ASSERT_EQ(Recorded().Count("transform"), 1);
  const pl3::Transform quarter = Rotation(90);
  EXPECT_EQ(Recorded().transform.a, quarter.a) << "combining turns by the typed angle";
  EXPECT_EQ(Recorded().transform.b, quarter.b);
  const pl3::Transform words = WordsOf(s);
  const pl3::Transform thirty = Rotation(30);
  EXPECT_EQ(words.a, thirty.a);
  EXPECT_EQ(words.b, thirty.b);
  EXPECT_EQ(words.tx, 777) << "the translation stays";
  // The mode chosen outlives the dialog in a global, so it carries over to whatever runs next.
  // Tests that depend on a mode press its button themselves.
  EXPECT_EQ(RememberedAngleMode, kAngleCombine);
}

// A track end attached to the text hangs in the list as a secondary record. The command has to
// drop such records before it turns the selection, since the end would otherwise count as a second
// item and the text's words would not be set to the typed angle.
TEST_F(AngleCommands, AttachedEndsAreReleasedBeforeTheTurn) {
  SelectionInfo* s = SelectText(Rotation(0));
  LinePayload line{};
  line.head.transform = pl3::kIdentityTransform;
  line.x2 = 400000;
  Tower* track = InsertEntity(design, sizeof line, Type_Track, &line);
  items.push_back(track);
  // This record is made by AppendSecondarySelection and not by Select, so the fixture's vector
  // does not own it; the command's release of the secondary records takes it out of the list while
  // the primary record stays.
  ASSERT_NE(AppendSecondarySelection(track, &window->SelectionList, 1, 0, 0), nullptr);
  Answer(kAngleOnlyDialog, "90");
  FreehandRotateSelection(nullptr, false);
  EXPECT_FALSE(HasSecondarySelections(window->SelectionList));
  EXPECT_EQ(Recorded().Count("transform"), 1);
  EXPECT_NEAR(GetTransformAngle(WordsOf(s)), 90.0, 1e-4) << "one item left selected: its words take the angle";
}

// Overriding names the final angle, so the turn is the difference: from 90 to 180 the selection is
// turned by 90, and the words end at 180. The angles are worked back from fixed-point words, hence
// the small tolerance.
TEST_F(AngleCommands, OverridingTurnsFromTheCurrentAngleToTheTarget) {
  SelectionInfo* s = SelectText(Rotation(90));
  Answer(kAngleDialog, "180", kOverrideAngleRadio);
  FreehandRotateSelection(nullptr, false);
  ASSERT_EQ(Recorded().Count("transform"), 1);
  EXPECT_NEAR(GetTransformAngle(Recorded().transform), 90.0, 1e-4) << "the turn from 90 to 180";
  EXPECT_NEAR(GetTransformAngle(WordsOf(s)), 180.0, 1e-4);
}

// Three ways to change nothing: overriding 45 with 45, combining with 0, and Cancel. The log must
// stay wholly empty, so not even the ghosts may be erased and redrawn.
TEST_F(AngleCommands, NothingHappensForNoChange) {
  SelectionInfo* s = SelectText(Rotation(45));
  Answer(kAngleDialog, "45", kOverrideAngleRadio);
  FreehandRotateSelection(nullptr, false);
  Answer(kAngleDialog, "0", kCombineAngleRadio);
  FreehandRotateSelection(nullptr, false);
  pl3::SetDialogHook(kAngleDialog, [](HWND d) { pl3::ClickDialogButton(d, IDCANCEL); });
  FreehandRotateSelection(nullptr, false);
  EXPECT_TRUE(Recorded().names.empty());
  EXPECT_EQ(WordsOf(s).b, Rotation(45).b);
}

TEST_F(AngleCommands, MirrorBoxStartsFromTheReflectionAndMirrorsWhenItDiffers) {
  pl3::Transform reflected = Rotation(90);  // (0, 1, -1, 0) mirrored: (0, 1, 1, 0)
  // Negating c turns the determinant a x d - b x c from 1 to -1, which is what makes the matrix a
  // reflection and the mirror box start checked.
  reflected.c = -reflected.c;
  SelectText(reflected);
  // Static because the hook captures nothing; it brings the box's first state out of the dialog.
  static UINT preset = 0;
  pl3::SetDialogHook(kAngleMirrorDialog, [](HWND d) {
    preset = IsDlgButtonChecked(d, kMirroredCheck);
    pl3::SetDialogCheck(d, kOverrideAngleRadio, true);
    pl3::TypeDialogText(d, kNewAngleEdit, "30");
    pl3::ClickDialogButton(d, IDOK);
  });
  SelectionInfo* s = window->SelectionList;
  FreehandRotateSelection(nullptr, true);
  EXPECT_EQ(preset, 1u);
  EXPECT_EQ(Recorded().Count("transform"), 1) << "the turn alone: the item stays mirrored as the box asks";
  pl3::Transform mirror{}, rest{};
  // Splits the words into a mirror and a plain rotation and answers 1 when there was a mirror. The
  // angle has to be read from the rest, since a mirrored matrix has no single rotation angle of
  // its own.
  EXPECT_EQ(MakeAngleTransform(WordsOf(s), &mirror, &rest), 1);
  EXPECT_NEAR(GetTransformAngle(rest), 30.0, 1e-4);

  // The box cleared: the turn, then the mirror that takes the item back to the top.
  pl3::SetDialogHook(kAngleMirrorDialog, [](HWND d) {
    pl3::SetDialogCheck(d, kMirroredCheck, false);
    pl3::SetDialogCheck(d, kOverrideAngleRadio, true);
    pl3::TypeDialogText(d, kNewAngleEdit, "60");
    pl3::ClickDialogButton(d, IDOK);
  });
  FreehandRotateSelection(nullptr, true);
  // The log still holds the first turn, so 3 means two more calls. It keeps the matrix of the last
  // one, and an a of minus one in fixed point shows that this was the mirror and not the turn to
  // 60.
  ASSERT_EQ(Recorded().Count("transform"), 3);
  EXPECT_EQ(Recorded().transform.a, -pl3::kFixedOne);
}

// A mirrored item (a part on the bottom) keeps its mirror through a typed
// angle, whichever the mode, and turns to the angle asked for; the turn
// handed to the selection takes its words there.
struct MirroredTurnCase {
  // The item's angle in degrees before it is flipped. At 0 the test expects the angle-only dialog,
  // and the mode below is then not pressed.
  double current;
  int mode;
  const char* typed;
  // The angle left when the mirror is taken out: the typed one when overriding, the sum when
  // combining. 45 and 90 give 135; 270 and -45 give 225.
  double target;
};

class MirroredTurns : public AngleCommands, public testing::WithParamInterface<MirroredTurnCase> {};

// Checks the words in two independent ways. Split into mirror and rotation they must still hold a
// mirror and show the target angle; and the starting matrix composed with the turn handed to the
// selection must arrive at the same words.
TEST_P(MirroredTurns, TheMirrorStaysAndTheAngleIsTheOneAskedFor) {
  const MirroredTurnCase c = GetParam();
  pl3::Transform start = Rotation(c.current);
  pl3::ComposeLinearTransform(&start, &kMirrorTransform);  // turned, then flipped
  SelectionInfo* s = SelectText(start);
  Answer(c.current == 0.0 ? kAngleOnlyDialog : kAngleDialog, c.typed, c.current == 0.0 ? 0 : c.mode);
  FreehandRotateSelection(nullptr, false);
  pl3::Transform mirror{}, rest{};
  EXPECT_EQ(MakeAngleTransform(WordsOf(s), &mirror, &rest), 1) << "still mirrored";
  EXPECT_NEAR(GetTransformAngle(rest), c.target, 1e-4);
  ASSERT_EQ(Recorded().Count("transform"), 1);
  pl3::Transform reached = start;
  pl3::ComposeLinearTransform(&reached, &Recorded().transform);
  // The tolerance of 8 is in fixed-point units and takes up the rounding of composing two
  // matrices; the words themselves are set from the angle.
  EXPECT_NEAR(reached.a, WordsOf(s).a, 8) << "the turn takes the item to its new words";
  EXPECT_NEAR(reached.b, WordsOf(s).b, 8);
  EXPECT_NEAR(reached.c, WordsOf(s).c, 8);
  EXPECT_NEAR(reached.d, WordsOf(s).d, 8);
}

// The first two rows start at 0 degrees, where the test presses no mode button. The others cover
// overriding and combining, a negative typed angle and an override back to 0.
INSTANTIATE_TEST_SUITE_P(Angles, MirroredTurns,
                         testing::Values(MirroredTurnCase{0, kOverrideAngleRadio, "45", 45},
                                         MirroredTurnCase{0, kOverrideAngleRadio, "30", 30},
                                         MirroredTurnCase{90, kOverrideAngleRadio, "135", 135},
                                         MirroredTurnCase{45, kCombineAngleRadio, "90", 135},
                                         MirroredTurnCase{270, kCombineAngleRadio, "-45", 225},
                                         MirroredTurnCase{135, kOverrideAngleRadio, "0", 0}));

// A part in mode 24 keeps its orientation in the window's InsertionTransform and not in a pending
// record. It starts as a pure mirror, and the typed turn must go in before that mirror: a rotation
// (a, b, c, d) then comes out as (-a, b, -c, d).
TEST_F(AngleCommands, ASymbolFlippedBeforeItsTurnStaysFlipped) {
  window->EditMode = 24;
  window->InsertionTransform = kMirrorTransform;  // Space: the part goes to the other side
  Answer(kAngleOnlyDialog, "45");
  FreehandRotateModeItem(nullptr, false);
  const pl3::Transform r45 = Rotation(45);
  const pl3::Transform& t = window->InsertionTransform;
  EXPECT_EQ(t.a, -r45.a) << "the turn to 45, then the mirror";
  EXPECT_EQ(t.b, r45.b);
  EXPECT_EQ(t.c, -r45.c);
  EXPECT_EQ(t.d, r45.d);
}

// The command both calls the selection transform and writes the words itself, so a refusal has to
// stop both. If it stopped the transform alone, the text would claim 90 degrees while still
// standing at 45.
TEST_F(AngleCommands, RefusedTurnLeavesTheWordsAlone) {
  SelectionInfo* s = SelectText(Rotation(45));
  s->grabbedPart = 8;  // a radius or locator is being edited
  Answer(kAngleDialog, "90", kOverrideAngleRadio);
  const int beeps = pl3::BeepCount();
  FreehandRotateSelection(nullptr, false);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(WordsOf(s).b, Rotation(45).b);
  EXPECT_EQ(Recorded().Count("transform"), 0);
}

// A turn of -90 from 0 is stored as 270, and the direction point ends on the negative x side at -2
// x size, -292608 here. The edit mode moves on from 59 to 61, so the placing goes on in its next
// state.
TEST_F(AngleCommands, PlacedCentroidTurnsAndFollowsTheMouse) {
  EntityRecord* r = Pending(Type_Centroid, 59);
  r->as<CentroidPayload>().head.transform = pl3::kIdentityTransform;
  r->as<CentroidPayload>().head.sizeIndex = 146304;
  Answer(kAngleOnlyDialog, "-90");
  SetPlacedCentroidAngle(nullptr);
  EXPECT_EQ(window->EditMode, 61);
  EXPECT_NEAR(GetTransformAngle(r->as<CentroidPayload>().head.transform), 270.0, 1e-6);
  EXPECT_EQ(r->as<CentroidPayload>().direction.x, -2 * 146304);
}

// The record in hand is changed in place, so r stays valid through all three dialogs. Combining
// 300 with 90 gives 30; overriding then sets 200 whatever the angle was. The translation and the
// rectangle's centre must not move, because the item turns about itself.
TEST_F(AngleCommands, TheItemBeingPlacedTurnsToTheTypedAngle) {
  EntityRecord* r = Pending(Type_Rectangle, 5);
  r->head().transform = Rotation(300);
  r->as<RectanglePayload>().rect.centreX = 555;
  Answer(kAngleDialog, "90", kCombineAngleRadio);
  FreehandRotateModeItem(nullptr, false);
  EXPECT_NEAR(GetTransformAngle(r->head().transform), 30.0, 1e-4) << "300 and 90 combined";
  EXPECT_EQ(r->head().transform.b, Rotation(30).b);
  EXPECT_EQ(r->head().transform.tx, 0) << "it turns where it stands";
  EXPECT_EQ(r->as<RectanglePayload>().rect.centreX, 555);
  Answer(kAngleDialog, "200", kOverrideAngleRadio);
  FreehandRotateModeItem(nullptr, false);
  EXPECT_NEAR(GetTransformAngle(r->head().transform), 200.0, 1e-4);
  pl3::SetDialogHook(kAngleDialog, [](HWND d) { pl3::ClickDialogButton(d, IDCANCEL); });
  FreehandRotateModeItem(nullptr, false);
  EXPECT_NEAR(GetTransformAngle(r->head().transform), 200.0, 1e-4) << "Cancel changes nothing";
}

// Both transforms start as the identity, so the one that changes is the one the command wrote.
// Typing -90 gives the words of 270 degrees in InsertionTransform.
TEST_F(AngleCommands, ASymbolBeingPlacedTurnsItsInsertionWords) {
  window->EditMode = 24;
  window->InsertionTransform = pl3::kIdentityTransform;
  window->PlacementTransform = pl3::kIdentityTransform;
  Answer(kAngleOnlyDialog, "-90");
  FreehandRotateModeItem(nullptr, false);
  EXPECT_EQ(window->InsertionTransform.a, Rotation(270).a);
  EXPECT_EQ(window->InsertionTransform.b, Rotation(270).b);
  EXPECT_NEAR(GetTransformAngle(window->InsertionTransform), 270.0, 1e-6);
  EXPECT_EQ(window->PlacementTransform.b, 0) << "the view's own placement is not the item's";
}

// The check for a type that can turn has to come before the dialog: the user hears the beep and is
// not asked for an angle that could not be used.
TEST_F(AngleCommands, AnItemWithoutRotationWordsBeepsAndAsksNothing) {
  EntityRecord* track = Pending(Type_Track, 1);
  track->head().transform = pl3::kIdentityTransform;
  static int asked = 0;
  // The initialiser of a static runs once per process, so the count is set again for the case that
  // the test is repeated in one run.
  asked = 0;
  pl3::SetDialogHook(kAngleOnlyDialog, [](HWND d) {
    ++asked;
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  const int beeps = pl3::BeepCount();
  FreehandRotateModeItem(nullptr, false);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(track->head().transform.a, pl3::kFixedOne);
}

// The turn of a pasted block goes through the function pointer MacroBlockPaste.rotate. The test
// puts its own function there and notes how often it ran, for which block and with what matrix.
TEST_F(AngleCommands, ABlockBeingPastedTurnsItsOwnSelectionByTheTypedAngle) {
  static int turns;
  static const EntityRecord* turnedBlock;
  static pl3::Transform turn;
  turns = 0;
  MacroBlockPaste.rotate = [](HWND, EntityRecord* block, const pl3::Transform* step) {
    ++turns;
    turnedBlock = block;
    turn = *step;
  };
  EntityRecord* block = Pending(320, 113);
  Answer(kAngleOnlyDialog, "90");
  RotateCurrentItemSelection(nullptr);
  ASSERT_EQ(turns, 1);
  EXPECT_EQ(turnedBlock, block);
  EXPECT_EQ(turn.a, Rotation(90).a);
  EXPECT_EQ(turn.b, Rotation(90).b) << "a quarter turn, from the block's own 0 degrees";
  EXPECT_EQ(turn.tx, 0);

  pl3::SetDialogHook(kAngleOnlyDialog, [](HWND d) { pl3::ClickDialogButton(d, IDCANCEL); });
  RotateCurrentItemSelection(nullptr);
  EXPECT_EQ(turns, 1) << "cancelled: the block stays as it is";

  const int beeps = pl3::BeepCount();
  // The pending block is still there, so this shows that the edit mode, not the record, tells
  // whether a block is being pasted.
  window->EditMode = 0;
  RotateCurrentItemSelection(nullptr);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1) << "no block is being pasted";
  EXPECT_EQ(turns, 1);
  // The function pointers are global; emptying them keeps later tests from calling into this
  // test's statics.
  MacroBlockPaste = {};
}

// ---- Set Layer -----------------------------------------------------------------

class SetLayer : public KeyCommands {
 protected:
  // Lays out five layers so that each reason for leaving a layer off the list is present. Of
  // layers 0 to 4, layer 2 is in use but neither visible nor selectable, and layer 4 has a name
  // but is not in use, which leaves 0, 1 and 3. The row number and the layer number therefore
  // differ for Bottom Copper: row 2, layer 3.
  void SetUp() override {
    KeyCommands::SetUp();
    static const char* const names[] = {"Top Silk", "Top Copper", "Inner", "Bottom Copper"};
    for (int i = 0; i < 4; ++i) {
      LayerRecord& r = window->layerTable.layers[i];
      r.flags = kLayerVisible | kLayerPresent | kLayerSelectable;
      r.kind = i == 0 ? LayerKind_Silkscreen : LayerKind_Copper;
      std::snprintf(r.name, sizeof r.name, "%s", names[i]);
    }
    window->layerTable.layers[2].flags = kLayerPresent;  // in use but not active: not listed
    window->layerTable.layers[4].flags = kLayerVisible | kLayerSelectable;  // not in use: not listed
    std::snprintf(window->layerTable.layers[4].name, kLayerNameSize, "Unused");
    window->RoutingLayer = 1;
    dialogs = 0;
    rows.clear();
  }
  void TearDown() override {
    pl3::ClearDialogHooks();
    KeyCommands::TearDown();
  }
  // Picks the row showing the name (or presses Cancel for null).
  void Pick(const char* name) {
    // The hook runs after Pick has returned, so the wanted name is kept in a static; the empty
    // string stands for Cancel. The names found are added to rows at each opening and are not
    // cleared in between, so a test compares them after the first.
    static std::string wanted;
    wanted = name ? name : "";
    pl3::SetDialogHook("SELECTLAYERDLG", [](HWND d) {
      ++dialogs;
      // The rows are drawn by the dialog: each holds its layer's index.
      HWND list = GetDlgItem(d, kSelectLayerList);
      const int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
      // Stays -1 when no row shows the name, so a test that asks for an unlisted layer picks no
      // row.
      int picked = -1;
      for (int i = 0; i < n; ++i) {
        const auto layer = static_cast<std::size_t>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        rows.push_back(ActiveWindowData->layerTable.layers[layer].name);
        if (rows.back() == wanted) picked = i;
      }
      if (wanted.empty()) {
        pl3::ClickDialogButton(d, IDCANCEL);
        return;
      }
      pl3::PickDialogListItem(d, kSelectLayerList, picked);
      pl3::ClickDialogButton(d, IDOK);
    });
  }
  void Press() { SetCurrentItemLayer(nullptr, &window->PendingRecord, {}); }
  // Static because the hook captures nothing and has to reach them; SetUp clears them for each
  // test.
  static inline int dialogs = 0;
  static inline std::vector<std::string> rows;
};

// The track keeps its layer number in the first payload byte. The choice goes both there and into
// the window's RoutingLayer, so what is drawn next continues on the same layer. Cancel must leave
// both at 3.
TEST_F(SetLayer, TheItemBeingDrawnTakesTheChosenLayer) {
  EntityRecord* track = Pending(Type_Track, 1);
  track->payload[0] = 1;
  Pick("Bottom Copper");
  Press();
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(rows, (std::vector<std::string>{"Top Silk", "Top Copper", "Bottom Copper"}))
      << "only active, enabled layers in use";
  EXPECT_EQ(track->payload[0], 3);
  EXPECT_EQ(window->RoutingLayer, 3);
  Pick(nullptr);
  Press();
  EXPECT_EQ(track->payload[0], 3) << "Cancel changes nothing";
  EXPECT_EQ(window->RoutingLayer, 3);
}

// These items have no layer for the user to choose. The key must neither open the dialog nor fall
// through to what it does in an idle window, which is to begin a spiral and would end the drawing
// in hand.
TEST_F(SetLayer, HolesBoardOutlinesAndSlotsBeingPlacedAreLeftAlone) {
  Pick("Bottom Copper");
  for (const std::uint8_t state : {kStateBoardOutline, kStatePlatedSlot, kStateNonPlatedSlot}) {
    EntityRecord* line = Pending(Type_Track, 1);
    line->header.state = state;
    line->payload[0] = 1;
    Press();
    EXPECT_EQ(line->payload[0], 1) << "line state " << int{state};
    // Each pass puts a new record in hand, and Pending does not free the one before.
    delete window->PendingRecord;
  }
  EntityRecord* arc = Pending(Type_Arc, 2);
  arc->header.state = kStateOutlineArc;
  Press();
  delete window->PendingRecord;
  Pending(Type_Hole, 7);
  Press();
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(Recorded().Count("spiral"), 0) << "the drawing goes on";
  EXPECT_EQ(window->EditMode, 7);
}

// A single symbol instance among the selected items is enough to refuse the whole selection. It is
// selected last and so stands first in the list, with the track behind it.
TEST_F(SetLayer, SelectionWithASymbolInstanceBeeps) {
  window->EditMode = 39;
  Select(Type_Track, 0);
  Select(Type_SymbolInstance, 0);
  Pick("Bottom Copper");
  const int beeps = pl3::BeepCount();
  Press();
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(dialogs, 0);
}

// With nothing in hand and nothing selected, the key in a PCB window sets the spiral tool and
// begins one, without asking for a layer. In a schematic the count stays at 1.
TEST_F(SetLayer, IdleBeginsASpiral) {
  Pick("Bottom Copper");
  Press();
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(Recorded().Count("spiral"), 1);
  EXPECT_EQ(window->InsertType, Type_Spiral);
  window->editorKind = kEditorSchematic;
  Press();
  EXPECT_EQ(Recorded().Count("spiral"), 1) << "not in a schematic";
}

// OK without a selected row shows a message and leaves the dialog open, so the same hook can pick
// row 0 and press OK again. A null block is refused before any dialog opens: the answer is 0 and a
// second message is recorded.
TEST(SelectLayerDialog, NoRowIsRefusedAndMissingBlockReported) {
  // The recorded messages add up over the whole process, and the counts below start from an empty
  // list.
  pl3::ClearResponderRecords();
  auto block = std::make_unique<SelectLayerBlock>();
  LayerTable table{};
  table.layers[5].flags = 0xB;
  std::snprintf(table.layers[5].name, sizeof table.layers[5].name, "Five");
  PrepareSelectLayerBlock(block.get(), table, 9, 0);  // layer 9 is not listed: no row selected
  pl3::SetDialogHook("SELECTLAYERDLG", [](HWND d) {
    pl3::ClickDialogButton(d, IDOK);
    pl3::PickDialogListItem(d, kSelectLayerList, 0);
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(ShowSelectLayerDialog(nullptr, block.get()), 1);
  EXPECT_EQ(block->chosenLayer, 5);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Nothing selected");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Select Layer");
  pl3::ClearDialogHooks();
  EXPECT_EQ(ShowSelectLayerDialog(nullptr, nullptr), 0);
  ASSERT_EQ(pl3::ResponderRecords().size(), 2u);
  EXPECT_EQ(pl3::ResponderRecords()[1].text, "SelectLayerDlg called without LParam");
}

// A 400 x 16 memory bitmap to draw one list row into.
struct RowCanvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HBITMAP old = nullptr;
  RowCanvas() {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    bitmap = CreateCompatibleBitmap(dc, 400, 16);
    // The handle arguments select the GDI function here, not the pick fake of the same name above.
    // The bitmap that was in the device context is kept for the destructor.
    old = SelectObject(dc, bitmap);
  }
  ~RowCanvas() {
    // GDI does not delete a bitmap that is selected into a device context, so the old one goes
    // back in first, then the bitmap and the context are freed.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // Fills in what an owner-drawn list hands over for one row. The item data carries the layer's
  // index and not the row number, just as in the dialog's list.
  DRAWITEMSTRUCT Item(ULONG_PTR layer, UINT state) const {
    DRAWITEMSTRUCT item{};
    item.hDC = dc;
    item.rcItem = {0, 0, 400, 16};
    item.itemData = layer;
    item.itemState = state;
    return item;
  }
};

// Layers 1 and 4 are in use, active and enabled; 2 is not enabled, 3 not
// active. Each has a key letter.
std::unique_ptr<SelectLayerBlock> KeyedLayers() {
  LayerTable table{};
  // A layer is listed when bits 1, 2 and 8 are all set, which is 0xB. Layer 2 with 0x3 lacks bit 8
  // and layer 3 with 0xA lacks bit 1.
  const std::uint32_t flags[] = {0, 0xB, 0x3, 0xA, 0xB};
  const char letters[] = {0, 'B', 'C', 'E', 'D'};
  for (int i = 1; i <= 4; ++i) {
    table.layers[i].flags = flags[i];
    table.layers[i].letter = static_cast<std::uint8_t>(letters[i]);
    std::snprintf(table.layers[i].name, sizeof table.layers[i].name, "L%d", i);
  }
  auto block = std::make_unique<SelectLayerBlock>();
  PrepareSelectLayerBlock(block.get(), table, 1, 0);
  return block;
}

// A key letter picks and confirms in one stroke, without OK. The typed letters are small and the
// stored ones capital, so case does not matter. The letters of unlisted layers must change
// nothing: the choice is still 1 after c and e, and becomes 4 with d.
TEST(SelectLayerDialog, ListsActiveEnabledLayersAndTakesATypedKeyLetter) {
  static int rows = 0;
  static int chosenAfterRefused = -1;
  auto block = KeyedLayers();
  pl3::SetDialogHook("SELECTLAYERDLG", [](HWND d) {
    HWND list = GetDlgItem(d, kSelectLayerList);
    rows = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    SendMessageA(list, WM_CHAR, 'c', 0);  // layer 2's letter, but it is not enabled
    SendMessageA(list, WM_CHAR, 'e', 0);  // layer 3's, not active
    // The dialog keeps its block in the window's user data, which lets the hook look at the choice
    // while the dialog is still open.
    chosenAfterRefused = reinterpret_cast<SelectLayerBlock*>(GetWindowLongPtr(d, GWLP_USERDATA))->chosenLayer;
    SendMessageA(list, WM_CHAR, 'd', 0);  // layer 4: closes the dialog
  });
  EXPECT_EQ(ShowSelectLayerDialog(nullptr, block.get()), 1);
  EXPECT_EQ(rows, 2) << "only layers 1 and 4 are listed";
  EXPECT_EQ(chosenAfterRefused, 1) << "letters of layers not listed pick nothing";
  EXPECT_EQ(block->chosenLayer, 4);
  // Cancel leaves the block's choice as it came.
  block->chosenLayer = 1;
  pl3::SetDialogHook("SELECTLAYERDLG", [](HWND d) { pl3::ClickDialogButton(d, IDCANCEL); });
  EXPECT_EQ(ShowSelectLayerDialog(nullptr, block.get()), 0);
  EXPECT_EQ(block->chosenLayer, 1);
  pl3::ClearDialogHooks();
}

// Drawing a row also tidies the block: a key letter that is neither a letter nor a digit is set to
// 0 there, so drawing needs a block it may write to. Layer 1 starts with # and loses it, layer 4
// keeps its D.
TEST(SelectLayerDialog, RowsShowTheirLayerAndDropKeyLettersThatAreNotLettersOrDigits) {
  auto block = KeyedLayers();
  block->table.layers[1].letter = '#';
  RowCanvas canvas;
  DRAWITEMSTRUCT item = canvas.Item(1, ODS_SELECTED);
  DrawLayerListItem(nullptr, kLayerListHeader, &item, block.get());
  EXPECT_EQ(block->table.layers[1].letter, 0) << "cleared while drawing";
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  // Column 399 is the last of the 400, past the text, so the pixel shows the row's background.
  EXPECT_EQ(GetPixel(canvas.dc, 399, 1), highlight) << "a selected row on the highlight colour";
  item = canvas.Item(4, 0);
  DrawLayerListItem(nullptr, kLayerListHeader, &item, block.get());
  EXPECT_EQ(block->table.layers[4].letter, 'D') << "a letter stays";
  EXPECT_EQ(GetPixel(canvas.dc, 399, 1), GetSysColor(COLOR_WINDOW));
  EXPECT_STREQ(LayerKindName(2), "Copper");
  EXPECT_STREQ(LayerKindName(10), "Board Outline");
  EXPECT_STREQ(LayerKindName(11), "Undefined");
}

std::vector<TestHeaderColumn> LayerHeaderColumns(HWND dialog) {
  return TestHeaderColumns(GetDlgItem(dialog, kLayerListHeader));
}

// The first column of the row (x) where the colour stroke of layer 4 is
// drawn, in the dialog's present columns; -1 when none is.
int StrokeStart(HWND dialog, SelectLayerBlock* block) {
  // Draws the row on a fresh canvas and scans its middle line, y = 8 of 16, from the left for the
  // first black pixel. Black text would match as well, so the caller empties the layer's name
  // beforehand.
  RowCanvas canvas;
  const DRAWITEMSTRUCT item = canvas.Item(4, 0);
  DrawLayerListItem(dialog, kLayerListHeader, &item, block);
  for (int x = 0; x < 400; ++x)
    if (GetPixel(canvas.dc, x, 8) == RGB(0, 0, 0)) return x;
  return -1;
}

// Follows one column width from the first opening, through a drag, into the set kept for the run
// and the registry, and back into the next opening. The rows take their cell positions from the
// header as it stands, so the colour stroke moves by the same 30 pixels as the divider.
TEST(SelectLayerDialog, HeaderColumnsComeFromTheListWidthThenFromTheWidthsDragged) {
  static std::vector<TestHeaderColumn> first, second;
  static int listWidth = 0;
  static int strokeBefore = -1, strokeAfter = -1;
  auto block = KeyedLayers();
  block->table.layers[4].name[0] = 0;  // no text beside the stroke
  pl3::SetDialogHook("SELECTLAYERDLG", [](HWND d) {
    RECT list{};
    GetWindowRect(GetDlgItem(d, kSelectLayerList), &list);
    listWidth = list.right - list.left;
    first = LayerHeaderColumns(d);
    auto* b = reinterpret_cast<SelectLayerBlock*>(GetWindowLongPtr(d, GWLP_USERDATA));
    strokeBefore = StrokeStart(d, b);
    HDITEM name{};
    name.mask = HDI_WIDTH;
    // Adds to the present width instead of setting a fixed one, so the result differs from the
    // default whatever the list's width is.
    name.cxy = first.empty() ? 0 : first[0].width + 30;  // the user widens the Name column
    SendDlgItemMessage(d, kLayerListHeader, HDM_SETITEM, 0, reinterpret_cast<LPARAM>(&name));
    strokeAfter = StrokeStart(d, b);
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  ShowSelectLayerDialog(nullptr, block.get());
  // Multiplies in single precision and cuts off the fraction, so the expected widths round as the
  // dialog's do. A list 400 wide gives 80, 60, 80, 80, 60 and 400; the last column takes the full
  // width and runs past the right edge.
  const auto w = [](float f) { return static_cast<int>(static_cast<float>(listWidth) * f); };
  ASSERT_GT(listWidth, 100);
  EXPECT_EQ(first, (std::vector<TestHeaderColumn>{{"Name", w(0.2f)},
                                              {"Colour", w(0.15f)},
                                              {"Type", w(0.2f)},
                                              {"Next", w(0.2f)},
                                              {"Active", w(0.15f)},
                                              {"Key", w(1.0f)}}));
  EXPECT_EQ(strokeBefore, w(0.2f)) << "the stroke (its round end included) starts at the Colour column";
  EXPECT_EQ(strokeAfter, w(0.2f) + 30) << "and moves with its divider";
  // The dragged width is remembered for the run and written at close.
  ColumnWidthEntry* set = *ColumnWidthSet(kSelectLayerColumnSet);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set[0].width, w(0.2f) + 30);
  char* saved = GetRegistryString("Initialisation\\DefaultLayerHeader");
  ASSERT_NE(saved, nullptr);
  // The saved string begins with the first column's width, and atoi stops after that number, so
  // this checks the dragged column alone.
  EXPECT_EQ(std::atoi(saved), w(0.2f) + 30) << saved;
  // The string belongs to the caller and is freed with free, not delete.
  std::free(saved);
  // The next opening shows the remembered widths; Configure Layers keeps its own set.
  pl3::SetDialogHook("SELECTLAYERDLG", [](HWND d) {
    second = LayerHeaderColumns(d);
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  ShowSelectLayerDialog(nullptr, block.get());
  ASSERT_EQ(second.size(), 6u);
  EXPECT_EQ(second[0].width, w(0.2f) + 30);
  // The column that was not dragged comes back at its default width.
  EXPECT_EQ(second[1].width, w(0.15f));
  EXPECT_EQ(*ColumnWidthSet(kAdvancedLayerColumnSet), nullptr);
  pl3::ClearDialogHooks();
}

// The names a layer list shows cut short as the dialog first opens, measured
// in the list's font against their columns less the cells' margins: each
// row's name in Name, its next layer's in Next, the mechanical pairs' left
// out. MEASURED counts the names measured.
std::vector<std::string> CutLayerNames(HWND dialog, int listId, int* measured) {
  std::vector<std::string> cut;
  const std::vector<TestHeaderColumn> columns = LayerHeaderColumns(dialog);
  // A wrong number of columns is returned as if it were a cut name, so the test fails with the
  // reason in its message instead of reading past the end of the columns.
  if (columns.size() != 6u) return {"the header has " + std::to_string(columns.size()) + " columns"};
  const auto* b = reinterpret_cast<SelectLayerBlock*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
  HWND list = GetDlgItem(dialog, listId);
  HDC dc = GetDC(list);
  // Text widths depend on the font, so the list's own is selected for measuring. The old font goes
  // back before the device context is released.
  HFONT old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(list, WM_GETFONT, 0, 0)));
  const auto fits = [&](const char* name, int column) {
    SIZE size{};
    GetTextExtentPoint32A(dc, name, static_cast<int>(std::strlen(name)), &size);
    // Allows 4 pixels for the margins: a column of 80 has room for a name up to 76 wide.
    if (size.cx > columns[column].width - 4) cut.push_back(columns[column].title + " " + name);
    // Counts each name whether it fits or not, so the test can tell an empty result from a list
    // that was never measured.
    ++*measured;
  };
  const int rows = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < rows; ++i) {
    const auto layer = static_cast<std::size_t>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    const LayerRecord& r = b->table.layers[layer];
    if (r.kind == LayerKind_Mechanical) continue;
    fits(r.name, 0);
    // A negative partner means that the row has no next layer, and there is then no second name to
    // measure.
    const int partner = LayerRowPartner(b->table, layer);
    if (partner >= 0) fits(b->table.layers[partner].name, 3);
  }
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  return cut;
}

// On a four-layer board Select Layer shows every name whole ("Inner Layer
// 1" and "Inner Layer 2" among them), and so does Configure Layers, which
// lists the masks and slots too.
TEST(SelectLayerDialog, TheLayersOfAFourLayerBoardShowTheirWholeNames) {
  LayerTable table{};
  // Starts from the default PCB table and sets four copper layers, so the names measured are the
  // built-in ones and not short test names.
  BuildDefaultLayerTable(table, kEditorPcb);
  ApplyCopperLayerCount(table, 4);
  auto block = std::make_unique<SelectLayerBlock>();
  PrepareSelectLayerBlock(block.get(), table, Layer_Top, 0);
  static std::vector<std::string> cut;
  static int measured;
  const struct {
    const char* dialog;
    int (*run)(HWND, SelectLayerBlock*);
    // Two silkscreens and four copper layers make 6 rows, and two names in each make the 12 of the
    // first dialog.
    int names;  // Select Layer: the silkscreens and the four copper layers, each with its next layer
  } dialogs[] = {{"SELECTLAYERDLG", &ShowSelectLayerDialog, 12}, {"ADVANCEDLAYERDLG", &RunAdvancedLayerDialog, 24}};
  for (const auto& dialog : dialogs) {
    SCOPED_TRACE(dialog.dialog);
    cut.clear();
    measured = 0;
    // The hook captures nothing, so the list's control id reaches it through this static, set anew
    // for each of the two dialogs.
    static int list;
    list = std::string(dialog.dialog) == "SELECTLAYERDLG" ? kSelectLayerList : kLayerTableList;
    pl3::SetDialogHook(dialog.dialog, [](HWND d) {
      cut = CutLayerNames(d, list, &measured);
      pl3::ClickDialogButton(d, IDCANCEL);
    });
    dialog.run(nullptr, block.get());
    pl3::ClearDialogHooks();
    // Without this check an empty list would pass, since nothing measured also means nothing cut.
    EXPECT_EQ(measured, dialog.names);
    std::string names;
    for (const std::string& n : cut) names += "\n  " + n;
    EXPECT_TRUE(cut.empty()) << "cut short:" << names;
  }
}

// ---- Set Size ------------------------------------------------------------------

// Lines 3 entries, Holes 3, Vias 2, Fonts 4 (the second the default): the
// row count tells which list is shown.
const char kSetSizeLists[] =
    "[Lines]\r\n\"0.1\" \"mm\" \"\" \"Y\" \"\"\r\n\"0.2\" \"mm\" \"\" \"Y\" \"\"\r\n\"0.3\" \"mm\" \"\" \"Y\" \"\"\r\n"
    "[Holes]\r\n\"1\" \"mm\" \"\" \"Y\" \"\"\r\n\"2\" \"mm\" \"\" \"Y\" \"\"\r\n\"3\" \"mm\" \"\" \"Y\" \"\"\r\n"
    "[Vias]\r\n\"0.3\" \"0.7\" \"mm\" \"\" \"Y\" \"\"\r\n\"0.4\" \"0.8\" \"mm\" \"\" \"Y\" \"\"\r\n"
    "[Fonts]\r\n\"8\"\t\t\t\"\"\t\"Y\"\t\"\"\r\n\"10\"\t\t\t\"\"\t\"D\"\t\"\"\r\n"
    "\"12\"\t\t\t\"\"\t\"Y\"\t\"\"\r\n\"16\"\t\t\t\"\"\t\"Y\"\t\"\"\r\n";

// Gives the window a size table parsed from the text above and answers the size dialog by row
// number. The number of rows identifies the list for vias (2) and fonts (4); lines and holes both
// have 3, so a test that must tell them apart switches an entry off.
class SetSize : public KeyCommands {
 protected:
  void SetUp() override {
    KeyCommands::SetUp();
    // The length leaves out the terminating zero of the literal. The window then holds the table
    // as a plain pointer, which this fixture's TearDown has to free, because the base fixture does
    // not.
    window->sizeTable = ParseSizeText(kSetSizeLists, sizeof kSetSizeLists - 1).release();
    dialogs = 0;
    rows = 0;
  }
  void TearDown() override {
    pl3::ClearDialogHooks();
    window->sizeTable = FreeSizeTable(window->sizeTable);
    KeyCommands::TearDown();
  }
  // Picks the row (or presses Cancel for -1).
  static void Pick(int row) {
    // Kept in a static for the hook, which runs after Pick has returned. The row count and the row
    // preset by the dialog are read before anything is picked, so they show the dialog as the user
    // first sees it.
    static int wanted;
    wanted = row;
    pl3::SetDialogHook("SELECTSIZEDLG", [](HWND d) {
      ++dialogs;
      rows = static_cast<int>(SendDlgItemMessageA(d, kSelectSizeList, LB_GETCOUNT, 0, 0));
      preset = static_cast<int>(SendDlgItemMessageA(d, kSelectSizeList, LB_GETCURSEL, 0, 0));
      if (wanted < 0) {
        pl3::ClickDialogButton(d, IDCANCEL);
        return;
      }
      pl3::PickDialogListItem(d, kSelectSizeList, wanted);
      pl3::ClickDialogButton(d, IDOK);
    });
  }
  void Press() { SetCurrentItemSize(nullptr, window.get(), window.get()); }
  static inline int dialogs = 0;
  static inline int rows = 0;
  static inline int preset = -1;
};

// Choosing a row replaces the explicit width 123456 with index 2 and changes the flag along with
// it. The two must change together: with the custom flag left on, 2 would be read as a width.
TEST_F(SetSize, TheItemInHandTakesTheChosenIndex) {
  EntityRecord* track = Pending(Type_Track, 1);
  track->head().sizeFlags = kSizeCustom;
  track->head().sizeIndex = 123456;  // an explicit width
  Pick(2);
  Press();
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(track->head().sizeIndex, 2u);
  EXPECT_EQ(track->head().sizeFlags, kSizeByIndex) << "given by index, no longer custom";
  Pick(-1);
  Press();
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(track->head().sizeIndex, 2u) << "Cancel changes nothing";
  EXPECT_EQ(Recorded().Count("wire"), 0);
}

// The record in hand takes the real sizes of the entry chosen at once, from
// the list of the type it will be stored as: a slot's from the holes (whose
// first entry is off here, so the row count tells the list), a via's both
// values.
TEST_F(SetSize, TheItemInHandTakesTheRealSizesOfTheChosenEntry) {
  (*window->sizeTable)[SizeKind_Holes].entries[0].flags &= ~kSizeEntryOn;
  const struct {
    const char* item;
    std::uint16_t type;
    std::uint8_t state;
    std::uint8_t mode;
    std::uint32_t kind;
    // The row to pick, the number of rows expected, and the index that must end up in the record.
    // Row and index part when an entry is switched off: with hole entry 0 off, row 0 of the slot's
    // list is entry 1.
    int row, rows;
    std::uint32_t index;
    std::size_t sizeAt;
  } cases[] = {
      {"track", Type_Track, 0, 1, SizeKind_Lines, 2, 3, 2, offsetof(pl3::TrackLayout, width)},
      {"arc", Type_Arc, 0, 3, SizeKind_Lines, 1, 3, 1, offsetof(pl3::ArcLayout, width)},
      {"plated slot", Type_Track, kStatePlatedSlot, 1, SizeKind_Holes, 0, 2, 1, offsetof(pl3::TrackLayout, width)},
      {"via", Type_Hole, 0, 20, SizeKind_Vias, 1, 2, 1, offsetof(pl3::HoleLayout, size1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    EntityRecord* r = Pending(c.type, c.mode);
    r->header.state = c.state;
    r->head().sizeFlags = kSizeByIndex;
    // A hole and a via share one item type; this flag in the payload is what sends the command to
    // the via list.
    if (c.kind == SizeKind_Vias) r->payload[offsetof(pl3::HoleLayout, flags)] |= kHoleIsVia;
    Pick(c.row);
    Press();
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(r->head().sizeIndex, c.index);
    const SizeEntry& e = (*window->sizeTable)[c.kind].entries[c.index];
    std::int32_t size[2];
    // Reads two values from the payload bytes in one copy. For a via they are its two sizes; for
    // the other items the second is whatever follows the width and is not compared.
    std::memcpy(size, r->payload + c.sizeAt, sizeof size);
    EXPECT_EQ(size[0], e.value1);
    if (c.kind == SizeKind_Vias) {
      EXPECT_EQ(size[1], e.value2);
    }
    delete window->PendingRecord;
    window->PendingRecord = nullptr;
  }
}

// Uses one record throughout and sets the via flag between the two presses, so the flag alone
// accounts for the change from 3 rows to 2.
TEST_F(SetSize, AHoleChoosesFromTheViaListWhenItHasViaSizes) {
  EntityRecord* hole = Pending(Type_Hole, 7);
  hole->head().sizeFlags = kSizeByIndex;
  Pick(1);
  Press();
  EXPECT_EQ(rows, 3) << "the hole list";
  EXPECT_EQ(hole->head().sizeIndex, 1u);
  hole->payload[offsetof(pl3::HoleLayout, flags)] |= kHoleIsVia;
  Pick(0);
  Press();
  EXPECT_EQ(rows, 2) << "the via list";
  EXPECT_EQ(hole->head().sizeIndex, 0u);
}

TEST_F(SetSize, ALocatorBeingPlacedTakesAFontSize) {
  // Mode 110 holds the locator in hand; a custom size presets the default row.
  EntityRecord* locator = Pending(Type_AttributeLocator, 110);
  // A custom size is a length and not a row number, so the dialog cannot preset from 777777 and
  // takes the list's default, row 1.
  locator->head().sizeFlags = kSizeCustom;
  locator->head().sizeIndex = 777777;
  Pick(3);
  Press();
  EXPECT_EQ(rows, 4) << "the fonts list";
  EXPECT_EQ(preset, 1) << "the list's default for a custom size";
  EXPECT_EQ(locator->head().sizeIndex, 3u);
  EXPECT_EQ(locator->head().sizeFlags, kSizeByIndex);
  Pick(-1);
  Press();
  EXPECT_EQ(preset, 3) << "an indexed size presets its own row";
  EXPECT_EQ(locator->head().sizeIndex, 3u) << "Cancel changes nothing";
  EXPECT_EQ(Recorded().Count("wire"), 0);

  // Mode 33 holds a board designator taken up: a copy (234) whose info
  // record (233) carries its size. A size of its own presets the default
  // row; the chosen row makes the size indexed.
  delete window->PendingRecord;
  window->PendingRecord = nullptr;
  window->EditMode = 33;
  Tower* copy = InsertEntity(design, 0, Type_DesignatorData, nullptr);
  DesignatorInfo info{};
  info.flags = kDesignatorSizeOwn;
  info.sizeIndex = 777777;
  info.explicitSize = 123456;
  // The info record is a child of the copy, and the command reaches it through the window's
  // TemporaryEntity, since no record is pending in mode 33. The flag says that the size is the
  // copy's own, so neither number may be used as a row.
  Tower* infoItem = InsertEntity(copy, sizeof info, Type_DesignatorInfo, &info);
  window->TemporaryEntity = copy;
  Pick(2);
  Press();
  EXPECT_EQ(preset, 1) << "the list's default for a size of the copy's own";
  DesignatorInfo stored;
  // Copies the record out of the store again after each press, since the local copy does not
  // follow the stored one.
  std::memcpy(&stored, EntityPayload(TowerEntity(infoItem)), sizeof stored);
  EXPECT_EQ(stored.sizeIndex, 2u);
  EXPECT_EQ(stored.flags, kDesignatorSizeIndexed) << "indexed, no longer its own";
  Pick(0);
  Press();
  EXPECT_EQ(preset, 2) << "an indexed size presets its own row";
  std::memcpy(&stored, EntityPayload(TowerEntity(infoItem)), sizeof stored);
  EXPECT_EQ(stored.sizeIndex, 0u);
  // Two openings in mode 110 and two in mode 33.
  EXPECT_EQ(dialogs, 4);
  // Neither the info record nor the copy is in the fixture's list of items, so the test gives both
  // references back itself.
  ReleaseTower(&infoItem);
  ReleaseTower(&window->TemporaryEntity);
}

// Both modes hold a dimensioner whose label size starts as index 1 without the by-index flag. A
// choice has to store the row and set the flag. The starting index equals the default row, so the
// preset of 1 fits either reading.
TEST_F(SetSize, ADimensionerLabelBeingPlacedTakesAFontSize) {
  for (std::uint8_t mode : {78, 82}) {
    EntityRecord* d = Pending(Type_Dimensioner, mode);
    auto& label = d->as<DimensionerPayload>();
    label.textSizeIndex = 1;
    label.flags = 0;
    Pick(2);
    Press();
    EXPECT_EQ(rows, 4) << "mode " << int{mode};
    EXPECT_EQ(preset, 1) << "mode " << int{mode};
    EXPECT_EQ(label.textSizeIndex, 2u) << "mode " << int{mode};
    EXPECT_EQ(label.flags & kDimensionerTextByIndex, kDimensionerTextByIndex) << "mode " << int{mode};
    Pick(-1);
    Press();
    EXPECT_EQ(label.textSizeIndex, 2u) << "Cancel changes nothing";
    delete window->PendingRecord;
    window->PendingRecord = nullptr;
  }
  EXPECT_EQ(dialogs, 4);
}

// A board outline has no size to choose, and in mode 0 nothing is in hand although the record is
// still there. The empty log shows that neither case falls through to the wire that a schematic
// would start.
TEST_F(SetSize, BoardOutlinesAndIdleWindowsAreLeftAlone) {
  EntityRecord* outline = Pending(Type_Track, 1);
  outline->header.state = kStateBoardOutline;
  outline->head().sizeIndex = 1;
  Pick(2);
  Press();
  window->EditMode = 0;
  Press();
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(outline->head().sizeIndex, 1u);
  EXPECT_EQ(Recorded().names, std::vector<std::string>{}) << "a PCB window starts no wire";
}

// The whole log is compared because the order counts: the tool is set first, then the wire is
// begun. A package window does neither, so the wire count stays at 1.
TEST_F(SetSize, ASchematicWithNothingToSizeStartsAWire) {
  window->editorKind = kEditorSchematic;
  Pick(2);
  Press();
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(Recorded().names, (std::vector<std::string>{"wire tool", "wire"}));
  window->editorKind = kEditorPackage;
  Press();
  EXPECT_EQ(Recorded().Count("wire"), 1) << "no other kind of window";
}

// The action is validated before the ghost is erased, so a refusal would leave the screen alone.
// The change comes between the two ghosts: the first takes the old outline away, the second draws
// the new one. The fakes answer that the action is allowed and done, which lets the command run to
// its end.
TEST_F(SetSize, TheSelectionIsSizedBetweenGhosts) {
  window->EditMode = 39;
  Select(Type_Track, 0);
  Press();
  EXPECT_EQ(Recorded().names, (std::vector<std::string>{"validate 2", "ghost", "perform 2", "ghost"}));
}

}  // namespace
