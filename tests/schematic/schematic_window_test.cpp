// The schematic window: a new schematic's records and first page, opening a
// stored one, the page commands, the window's message rows, the wire and bus
// tools, and saving and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "app/command_operations.h"
#include "app/command_refusals.h"
#include "app/consoles.h"
#include "app/document_information.h"
#include "app/console_action_seams.h"
#include "app/document_open.h"
#include "app/frame_menus.h"
#include "app/frame_window.h"
#include "app/ui_seams.h"
#include "app/open_requests.h"
#include "app/settings_block.h"
#include "draw/grids.h"
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/status_seams.h"
#include "edit/key_command_seams.h"
#include "edit/selection.h"
#include "edit/selection_engine_seams.h"
#include "edit/undo_history.h"
#include "edit/window_data.h"
#include "objects/attribute_locators.h"
#include "objects/attribute_services.h"
#include "objects/designators.h"
#include "objects/editor_input.h"
#include "objects/engine_item_seams.h"
#include "objects/graphic_records.h"
#include "objects/io_ports.h"
#include "objects/item_helpers.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/kernel_files.h"
#include "platform/mdi.h"
#include "platform/menus.h"
#include "platform/responder.h"
#include "schematic/new_schematic.h"
#include "schematic/package_attributes.h"
#include "schematic/package_records.h"
#include "schematic/packaging.h"
#include "schematic/schematic_attributes.h"
#include "schematic/schematic_frame_handlers.h"
#include "schematic/schematic_records.h"
#include "schematic/schematic_pages.h"
#include "schematic/schematic_save.h"
#include "schematic/schematic_window.h"
#include "schematic/wire_tool.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/node_pool.h"
#include "draw/crosshair.h"
#include "draw/view_redraw.h"
#include "geometry/view_mapping.h"
#include "store/tower.h"
#include "tests/schematic/dropped_symbol_fake.h"
#include "tests/schematic/schematic_frame_support.h"
#include "tests/schematic/schematic_test_support.h"
#include "tests/store/filing_fixture.h"
#include "tests/schematic/schematic_fixture_records.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_windows.h"

namespace {

// Gives 0 both for a record that is not there and for a payload shorter than 4 bytes. Where 0 is
// the expected value, the record's presence has to be checked by other means, as the new schematic
// test does with its list of codes.
std::int32_t Word(const Tower* t, std::uint16_t code) {
  Tower* r = OpenChildTower(t, code);
  std::int32_t v = 0;
  if (r && TowerEntity(r)->payloadSize >= 4) std::memcpy(&v, TowerPayload(r), 4);
  ReleaseTower(&r);
  return v;
}

// The payloads are read as C strings, so this fits only records stored with their terminator. The
// order is the tower's, and callers that do not depend on it sort the result.
std::vector<std::string> ChildTexts(const Tower* t, std::uint16_t code) {
  std::vector<std::string> texts;
  Tower* c = GetChildTower(t, code);
  while (c && FindNextEntity(c)) texts.emplace_back(reinterpret_cast<const char*>(TowerPayload(c)));
  ReleaseTower(&c);
  return texts;
}

using schematictest::ChildCodes;
using schematictest::CountChildren;

// The newest line of the window's log pane, "" when it has none.
std::string LastLogLine(CurrentWindowData* b) {
  auto* pane = static_cast<ConsolePane*>(b->Console);
  // A window without a pane, or a pane without its list box, counts as having no lines.
  const LRESULT count = pane && pane->list ? SendMessageA(pane->list, LB_GETCOUNT, 0, 0) : 0;
  if (count <= 0) return "";
  const auto* line =
      reinterpret_cast<const ConsoleLine*>(SendMessageA(pane->list, LB_GETITEMDATA, static_cast<WPARAM>(count - 1), 0));
  return line ? line->text : "";
}

// Opens real windows inside a test frame, so commands and messages take the same path as in the
// program. Tests go in through SendMessage or a command function and read the result back from the
// window's block and the store.
class SchematicWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    frame = StartSchematicTestFrame("SchematicTestFrame");
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(MDIClientWindow, nullptr);
    ASSERT_NE(RegisterSchematicWindowClass(nullptr), 0);
    SetActiveWindow(frame);
    dir = pl3test::MakeTempDir("schematic");
  }
  void TearDown() override {
    // Dialog hooks are global, so one left in place would answer a dialog of the next test. They
    // go before the frame is taken down.
    pl3::ClearDialogHooks();
    EndSchematicTestFrame(frame);
  }

  // A new schematic through the New Schematic command.
  HWND NewSchematic() {
    // The command's own result is not used; the new window is the active MDI child once the
    // command returns.
    HWND made = nullptr;
    RunDocumentCommand(frame, nullptr, 285, nullptr, &made);
    return reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0));
  }
  // The block belongs to the window, so the pointer must not be used after the window is
  // destroyed.
  CurrentWindowData* Block(HWND w) { return SchematicWindowData(w); }
  // Goes up from the page on show to the schematic above it. The caller releases the tower.
  Tower* Schematic(HWND w) { return SchematicOfBlock(*Block(w)); }
  std::int32_t ShownPage(HWND w) { return PageNumberOf(Block(w)->design); }

  // Both answers are laid ready before the save starts, because the prompts run inside the call:
  // first the file path, then the document name typed into the text dialog. Returns the save's own
  // result, 1 when it succeeded.
  int SaveAs(HWND window, const std::string& file, const char* name = "Main") {
    // The hook is a lambda without captures, so the name has to lie in static storage for it to be
    // read while the dialog is up.
    static std::string typed;
    typed = name;
    pl3::PushPathAnswer(file);
    pl3::SetDialogHook("EnterTextDlg", [](HWND dialog) {
      pl3::TypeDialogText(dialog, 72, typed.c_str());
      pl3::ClickDialogButton(dialog, IDOK);
    });
    return SaveSchematicWindowAs(window);
  }
  // The stored schematic opened in a new window as the open command does.
  HWND Reopen(const std::string& file) {
    ContainerRecord* record = FilingSystem_OpenContainer(file.c_str(), "Administrator", "");
    if (!record) return nullptr;
    // The stored document needs a tower to hang from, so an empty one is made with a single level.
    // It is released as soon as the document is open, whether or not that worked.
    Tower* parent = NewTower(0);
    LastLevel(parent).typeCode = 800;
    InsertAtLastLevel(parent, 0);
    // The document's name is fixed, so only a schematic saved under SaveAs's default name can be
    // reopened this way.
    Tower* design = FilingSystem_OpenDocument(record, "\\Main?schematic", parent);
    ReleaseTower(&parent);
    if (!design) return nullptr;
    // Hands the opened tower to the window through globals: the flag tells CreateSchematicWindow
    // to take the pending item in place of a new schematic. Once a window exists the tower is its
    // own, so it is released here only when none was made.
    PendingItemTower = design;
    OpenRequestFlags = kOpenTakePendingItem;
    HWND made = CreateSchematicWindow(nullptr);
    // The flag is cleared on both outcomes; left set, the next window made would look for a
    // pending item too.
    OpenRequestFlags = 0;
    if (!made) ReleaseTower(&PendingItemTower);
    PendingItemTower = nullptr;
    return made;
  }

  HWND frame = nullptr;
  std::string dir;
};

TEST_F(SchematicWindowTest, ANewSchematicStartsWithItsRecordsInOrderAndPageOne) {
  Tower* root = CreateSchematicRecord(nullptr);
  ASSERT_NE(root, nullptr);
  // The store keeps children grouped by code: each is there once.
  std::vector<std::uint16_t> codes = ChildCodes(root);
  std::sort(codes.begin(), codes.end());
  // The whole list is compared, so a record too many fails as surely as one too few. It also
  // proves that the id counter exists, which its value 0 below could not show.
  const std::vector<std::uint16_t> expected = {231, 242, 10002, 11001, 11004, 11017, 11024, 12057, 12058};
  EXPECT_EQ(codes, expected);
  EXPECT_EQ(Word(root, Type_SymbolSerialCounter), -1);
  // No page has been made yet, so the counter still names the first one; opening a window makes
  // page 1 and moves it to 2.
  EXPECT_EQ(Word(root, Type_PageNumber), 1);
  EXPECT_EQ(Word(root, Type_AttributeIdHWM), 0);
  EXPECT_EQ(Word(root, Type_DesignVersion), 17);
  Tower* nets = OpenChildTower(root, Type_GlobalNetList);
  std::vector<std::string> names = ChildTexts(nets, Type_GlobalNetName);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"GND", "VCC"}));
  Tower* net = GetChildTower(nets, Type_GlobalNetName);
  while (net && FindNextEntity(net)) EXPECT_EQ(Word(net, Type_GlobalNetValue), 1);
  ReleaseTower(&net);
  ReleaseTower(&nets);
  // Each list holds NAME and one name of its own. After sorting, NAME comes first because capitals
  // order before small letters.
  for (auto [code, first] : {std::pair{Type_SymbolInheritList, "default_package"}, {Type_PackageInheritList, "footprint"}}) {
    Tower* list = OpenChildTower(root, code);
    std::vector<std::string> texts = ChildTexts(list, Type_InheritName);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"NAME", first})) << code;
    ReleaseTower(&list);
  }
  // No window took this schematic over, so the test deletes the record itself before it lets the
  // tower go.
  DeleteEntity(root);
  ReleaseTower(&root);
}

TEST_F(SchematicWindowTest, NewSchematicOpensOnPageOneWithTheCounterAtTwoAndLogsItsStart) {
  HWND w = NewSchematic();
  ASSERT_NE(w, nullptr);
  CurrentWindowData* b = Block(w);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->editorKind, kEditorSchematic);
  EXPECT_EQ(LastLevel(b->design).typeCode, Type_Page);
  EXPECT_EQ(ShownPage(w), 1);
  Tower* s = Schematic(w);
  // The counter is the number the next page will get, one past the page on show.
  EXPECT_EQ(Word(s, Type_PageNumber), 2);
  // The origin is the middle of the editable area, on the grid.
  EXPECT_NEAR(b->CoordinateOrigin.x, 1005840000, 5000000);
  EXPECT_EQ(b->CoordinateOrigin.x, b->SnapOrigin.x);
  // The fine snap (a wire's leg ends) meets the grid's points: both snap
  // about the same origin.
  EXPECT_EQ(b->GridOrigin.x, b->CoordinateOrigin.x);
  EXPECT_EQ(b->GridOrigin.y, b->CoordinateOrigin.y);
  // The point lies 700000 past the third grid step of 1828800 in x and 600000 below the origin in
  // y. Both are less than half a step, 914400, so the snap goes back to the third step and to the
  // origin.
  std::int32_t fx = b->CoordinateOrigin.x + 1828800 * 3 + 700000, fy = b->CoordinateOrigin.y - 600000;
  SnapXYFineIn(*b, &fx, &fy);
  EXPECT_EQ(fx, b->CoordinateOrigin.x + 1828800 * 3);
  EXPECT_EQ(fy, b->CoordinateOrigin.y);
  HWND stored = nullptr;
  // The record holds the raw bytes of a window handle, which is how a schematic finds the window
  // that shows it.
  std::memcpy(&stored, GetEntityData(s, kRecordDocumentWindow), sizeof stored);
  EXPECT_EQ(stored, w);
  ReleaseTower(&s);
  EXPECT_EQ(LastLogLine(b), "Diagram started.");
}

// The entity pointers are kept for comparing identity and are not read through.
std::vector<std::pair<const Entity*, std::uint32_t>> g_checkRuns;  // what each check run was handed, and its mode
void RecordCheckRun(const Tower* schematic, std::uint32_t mode) { g_checkRuns.emplace_back(TowerEntity(schematic), mode); }

// Perform DRC and Run Simulation by their keys (the command table's
// operations) check the whole schematic, every page, as the menu's commands
// do: on page 2 the Schematic is handed on, not the page on show.
TEST_F(SchematicWindowTest, TheCheckByItsKeyTakesTheWholeSchematicFromAnyPage) {
  HWND w = NewSchematic();
  ASSERT_NE(w, nullptr);
  SendMessageA(w, WM_COMMAND, 2289, 0);  // New Page
  ASSERT_EQ(ShownPage(w), 2);
  // The handler table is global. The whole of it is saved and put back after the two operations,
  // so later tests get the real netlist function again.
  const SchematicFrameHandlers saved = SchematicHandlers;
  SchematicHandlers.generateNetlist = &RecordCheckRun;
  g_checkRuns.clear();
  for (const char* name : {"tools.performdrc", "tools.runsimulation"}) {
    const CommandOperation operation = FindCommandOperation(name);
    ASSERT_NE(operation, nullptr) << name;
    operation(w, *Block(w), 0);
  }
  SchematicHandlers = saved;
  Tower* schematic = Schematic(w);
  using Run = std::pair<const Entity*, std::uint32_t>;
  // Both runs were handed the schematic's own entity although page 2 is on show. Only the mode
  // tells them apart: 0 for the design rule check and 3 for the simulation.
  EXPECT_EQ(g_checkRuns, (std::vector<Run>{{TowerEntity(schematic), 0}, {TowerEntity(schematic), 3}}));
  ReleaseTower(&schematic);
}

TEST_F(SchematicWindowTest, PageCommandsRefuseAtTheEndsAndShowPageKeepsItsBounds) {
  HWND w = NewSchematic();
  ASSERT_NE(w, nullptr);
  pl3::ClearResponderRecords();
  SendMessageA(w, WM_COMMAND, 2341, 0);
  ASSERT_FALSE(pl3::ResponderRecords().empty());
  EXPECT_EQ(pl3::ResponderRecords().back().text, "You cannot delete the only page in a schematic.");
  EXPECT_EQ(pl3::ResponderRecords().back().caption, "Pelmora3");
  // The beep count runs on from test to test, so the checks here and below compare against the
  // count taken just before.
  const int beeps = pl3::BeepCount();
  SendMessageA(w, WM_COMMAND, 2345, 0);  // previous on page 1
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  SendMessageA(w, WM_COMMAND, 2344, 0);  // next on the last page
  EXPECT_EQ(pl3::BeepCount(), beeps + 2);
  EXPECT_EQ(ShownPage(w), 1);
  // Valid pages run from 1 to one below the counter. With a single page the counter is 2, so 0 and
  // 2 are refused and 1 is shown.
  EXPECT_EQ(ShowSchematicPage(Block(w), 0), 0);
  EXPECT_EQ(ShowSchematicPage(Block(w), 2), 0);  // the counter
  EXPECT_EQ(ShowSchematicPage(Block(w), 1), 1);
}

// "Highlight Net" reaches the window's page through the handler its class
// sets; the window answers the owner-drawn colour pop-up, so an item can be
// clicked, and the wire under the cursor takes the chosen colour.
TEST_F(SchematicWindowTest, HighlightNetColoursTheWireUnderTheCursorInTheChosenColour) {
  HWND w = NewSchematic();
  ASSERT_NE(w, nullptr);
  CurrentWindowData* b = Block(w);
  ASSERT_EQ(ActiveWindowData, b);
  // A wire from (0, 0) to (1000000, 0) with the cursor set at (500000, 0), its middle, so the pick
  // cannot miss.
  LinePayload l{};
  l.x2 = 1000000;
  Tower* wire = InsertEntity(b->design, sizeof l, Type_Wire, &l);
  b->Cursor = {500000, 0};
  // The hook runs while the pop-up is open, so the choice must be made from inside it. Index 1 is
  // the second item, which the check below knows as Wire Colour 2.
  pl3::SetMenuHook([](HMENU menu, HWND owner) {
    RECT r{};
    ASSERT_TRUE(GetMenuItemRect(owner, menu, 1, &r));
    // An owner-drawn item gets its height from the window's answer to the measure message. Without
    // that answer the rectangle would be empty and the click would land on nothing.
    ASSERT_GT(r.bottom, r.top) << "the window measured the item";
    const POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    pl3::InjectMouseMove(p);
    pl3::InjectMouseButton(pl3::MouseButton::Left, true, p);
    pl3::InjectMouseButton(pl3::MouseButton::Left, false, p);
  });
  ShowSchematicNetAtCursor();
  pl3::ClearMenuHook();
  // The colour is the first byte of the line's payload, so it is read straight from the stored
  // wire.
  EXPECT_EQ(EntityPayload(TowerEntity(wire))[0], 17) << "Wire Colour 2";
  EXPECT_EQ(LastLogLine(b), "Net \"N000001\" connects the following pins");
  ReleaseTower(&wire);
}

TEST_F(SchematicWindowTest, NewPageAndPageSwitchesRestoreEachPagesView) {
  HWND w = NewSchematic();
  ASSERT_NE(w, nullptr);
  CurrentWindowData* b = Block(w);
  // The two pages get views that differ in both values, 111 with 5000 and 222 with 9000, so a view
  // carried over from the other page shows up at once.
  b->ViewOriginX = 111;
  b->Zoom = 5000;
  // Called directly and not through SendMessage, because the result 1, meaning that the command
  // was handled, is part of the check.
  EXPECT_EQ(DoSchematicCommand(w, 2289, 0), 1);
  EXPECT_EQ(ShownPage(w), 2);
  Tower* s = Schematic(w);
  EXPECT_EQ(Word(s, Type_PageNumber), 3);
  // The new page starts in the view it was made in; then it is moved.
  EXPECT_EQ(b->ViewOriginX, 111);
  b->ViewOriginX = 222;
  b->Zoom = 9000;
  SendMessageA(w, WM_COMMAND, 2345, 0);
  EXPECT_EQ(ShownPage(w), 1);
  EXPECT_EQ(b->ViewOriginX, 111);
  EXPECT_EQ(b->Zoom, 5000u);
  // From page 1 this command leads to page 2, as 2344 does in other tests.
  SendMessageA(w, WM_COMMAND, 4003, 0);
  EXPECT_EQ(ShownPage(w), 2);
  EXPECT_EQ(b->ViewOriginX, 222);
  EXPECT_EQ(b->Zoom, 9000u);
  // Deleting the last page moves to the one before, and the counter follows.
  pl3::PushButtonAnswer(IDYES);
  // The Yes is queued beforehand because the deletion asks in the middle of the command. Page 2 is
  // on show, so it is the one that goes, and the counter drops from 3 to 2.
  SendMessageA(w, WM_COMMAND, 2341, 0);
  EXPECT_EQ(ShownPage(w), 1);
  EXPECT_EQ(Word(s, Type_PageNumber), 2);
  ReleaseTower(&s);
}

// A placed symbol on the page carrying a gate of the instance.
void PlaceGateOf(const Tower* page, const Tower* instance, const char* gate) {
  Tower* symbol = InsertEmptyEntity(page, Type_PlacedSchematicSymbol);
  const SymbolPackageRefRecord link{NodeRefOf(TowerEntity(instance))};
  Tower* t = InsertEntity(symbol, sizeof link, Type_SymbolPackageRef, &link);
  ReleaseTower(&t);
  // The gate must be stored before the symbol's record is filled in, since that record holds its
  // node reference. The length takes in the terminator because the name is read back as a C
  // string.
  Tower* inUse = InsertEntity(instance, static_cast<std::uint32_t>(std::strlen(gate) + 1), Type_GateInUse, gate);
  const SymbolGateRecord record{NodeRefOf(TowerEntity(inUse))};
  t = InsertEntity(symbol, sizeof record, Type_SymbolGateRecord, &record);
  ReleaseTower(&t);
  ReleaseTower(&inUse);
  ReleaseTower(&symbol);
}

// Deleting a page takes with it the package instances that only its parts
// used; an instance a part on another page still uses stays with that
// part's gate alone, and one that no part used before is left to the
// Packager.
TEST_F(SchematicWindowTest, DeletingAPageTakesTheInstancesOnlyItsPartsUsed) {
  HWND w = NewSchematic();
  ASSERT_NE(w, nullptr);
  Tower* s = Schematic(w);
  // Page 1 is looked up now because the window is about to move on to page 2, and a part has to be
  // placed on the page that stays.
  Tower* first = FindPage(s, 1);
  SendMessageA(w, WM_COMMAND, 2289, 0);
  ASSERT_EQ(ShownPage(w), 2);
  Tower* alone = InsertEmptyEntity(s, Type_PackageInstance);
  Tower* shared = InsertEmptyEntity(s, Type_PackageInstance);
  Tower* idle = InsertEmptyEntity(s, Type_PackageInstance);
  // The references outlive the towers, so they can be asked for again after the deletion.
  const std::uint32_t aloneRef = NodeRefOf(TowerEntity(alone)), sharedRef = NodeRefOf(TowerEntity(shared)),
                      idleRef = NodeRefOf(TowerEntity(idle));
  // Page 2 uses gates A and B of the first instance and gate A of the shared one. Page 1 holds the
  // shared one's gate B, and the idle instance has no part at all.
  PlaceGateOf(Block(w)->design, alone, "A");
  PlaceGateOf(Block(w)->design, alone, "B");
  PlaceGateOf(Block(w)->design, shared, "A");
  PlaceGateOf(first, shared, "B");
  // The page's deletion may remove these entities, so no tower is left standing on them; the
  // lookups below start afresh from the schematic.
  for (Tower** t : {&alone, &shared, &idle}) ReleaseTower(t);
  pl3::PushButtonAnswer(IDYES);
  SendMessageA(w, WM_COMMAND, 2341, 0);
  ASSERT_EQ(ShownPage(w), 1);
  alone = FindChildByReference(s, Type_PackageInstance, aloneRef);
  shared = FindChildByReference(s, Type_PackageInstance, sharedRef);
  idle = FindChildByReference(s, Type_PackageInstance, idleRef);
  EXPECT_EQ(alone, nullptr) << "no part uses it any more";
  ASSERT_NE(shared, nullptr) << "page 1's part still uses it";
  Tower* gates = GetChildTower(shared, Type_GateInUse);
  std::vector<std::string> inUse;
  while (gates && FindNextEntity(gates)) inUse.emplace_back(reinterpret_cast<const char*>(TowerPayload(gates)));
  EXPECT_EQ(inUse, std::vector<std::string>{"B"}) << "the deleted part's gate is free";
  EXPECT_NE(idle, nullptr) << "an instance unused before is not the page's to take";
  // The tower of the deleted instance is null by now, and ReleaseTower is handed it like the
  // others.
  for (Tower** t : {&gates, &alone, &shared, &idle, &first, &s}) ReleaseTower(t);
}

TEST_F(SchematicWindowTest, MovingAPageSwapsNumbersAndBeepsPastTheEnds) {
  HWND w = NewSchematic();
  SendMessageA(w, WM_COMMAND, 2289, 0);  // page 2 shown
  const int beeps = pl3::BeepCount();
  // Page 2 is the last, so it cannot go further down; the beep is the whole effect, and the page
  // keeps its number.
  SendMessageA(w, WM_COMMAND, 2343, 0);  // down from the last
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  SendMessageA(w, WM_COMMAND, 2342, 0);  // up: it becomes page 1
  EXPECT_EQ(ShownPage(w), 1);
  SendMessageA(w, WM_COMMAND, 2342, 0);
  EXPECT_EQ(pl3::BeepCount(), beeps + 2);
  Tower* s = Schematic(w);
  Tower* other = FindPage(s, 2);
  ASSERT_NE(other, nullptr);
  // The window still shows the page it showed before, now numbered 1. The entity now numbered 2
  // must therefore be another one, which proves that the numbers were swapped and not just one
  // overwritten.
  EXPECT_NE(TowerEntity(other), TowerEntity(Block(w)->design));
  ReleaseTower(&other);
  ReleaseTower(&s);
}


// ---- Opening a stored schematic ------------------------------------------------------

TEST_F(SchematicWindowTest, AStoredSchematicWithoutPageWindowDataOrSavedStateIsNotOpened) {
  struct Case {
    bool group;
    const char* text;
  };
  // The cases meet the two checks in turn. A page without the group record stops at the first; a
  // page with an empty group passes that one and stops for want of a saved state inside it.
  for (const Case c : {Case{false, "Error - don't reload tower not  found"}, Case{true, "Error retrieving saved state"}}) {
    Tower* s = CreateSchematicRecord(nullptr);
    Tower* page = NewPage(s);
    if (c.group) {
      Tower* g = InsertEmptyEntity(page, Type_DontReloadGroup);
      ReleaseTower(&g);
    }
    pl3::ClearResponderRecords();
    EXPECT_EQ(RetrieveSchematicWindowData(nullptr, s), nullptr);
    ASSERT_FALSE(pl3::ResponderRecords().empty());
    EXPECT_EQ(pl3::ResponderRecords().back().text, c.text);
    EXPECT_EQ(pl3::ResponderRecords().back().caption, "RetrieveSchematicWindowData");
    ReleaseTower(&page);
    // A refused opening leaves the schematic with the caller, so it is deleted here.
    DeleteEntity(s);
    ReleaseTower(&s);
  }
}

// ---- The window's messages ----------------------------------------------------------

TEST_F(SchematicWindowTest, AClickWhileTheUpdateMarkerWaitsIsIgnoredWithItsRelease) {
  HWND w = NewSchematic();
  ASSERT_NE(w, nullptr);
  // The window gets the focus first, so the click cannot be dropped merely for being the one that
  // brings focus to it.
  SetFocus(w);
  CurrentWindowData* b = Block(w);
  // Armed wire tool: a click that got through would begin a wire.
  b->InsertType = Type_Wire;
  // Posted, not sent, so the marker stays in the queue. The clicks are sent and reach the window
  // procedure at once, while the marker is still waiting.
  PostMessageA(w, kSchematicPendingUpdate, 0, 0);
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
  SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
  EXPECT_EQ(b->EditMode, Mode_Idle);
  // Neither the press nor the release may have begun a wire: there is no working record and the
  // mode is still idle.
  EXPECT_EQ(b->PendingRecord, nullptr);
  MSG m{};
  // The marker is taken out of the queue so that it is not delivered to the window after the test
  // has made its checks.
  while (PeekMessageA(&m, w, kSchematicPendingUpdate, kSchematicPendingUpdate, PM_REMOVE)) {}
}

// A stand-in active window that records the internal commands it is sent.
std::vector<UINT> gRecorded;
// The low word of wParam is the command's number. Messages are still passed on, as an MDI child
// must do for activation and sizing to work.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) gRecorded.push_back(LOWORD(wParam));
  return DefMDIChildProc(window, message, wParam, lParam);
}

TEST_F(SchematicWindowTest, RepaintOfAnInactiveWindowBracketsItWithTheActiveWindowsSaveAndRestore) {
  HWND w = NewSchematic();
  ASSERT_NE(w, nullptr);
  WNDCLASSA wc{};
  wc.lpfnWndProc = &RecordingProc;
  wc.lpszClassName = "RecordingChild";
  RegisterClassA(&wc);
  // Not maximised: a maximised child's menu records outlive the bar's rebuilds.
  SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(w), 0);
  MDICREATESTRUCTA mdi{};
  mdi.szClass = "RecordingChild";
  mdi.szTitle = "other";
  mdi.x = mdi.y = mdi.cx = mdi.cy = CW_USEDEFAULT;
  // MDI children are made by asking the client window, not by creating them directly, so that the
  // client keeps them in its list.
  HWND other = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi)));
  ASSERT_NE(other, nullptr);
  // The second window becomes active, which makes the schematic's window the inactive one that the
  // command is about.
  SendMessageA(MDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(other), 0);
  CurrentWindowData* before = ActiveWindowData;
  // Making and activating the window may already have sent it commands; only those caused by the
  // repaint are to be counted.
  gRecorded.clear();
  SendMessageA(w, WM_COMMAND, kRepaintInactiveCommand, reinterpret_cast<LPARAM>(Block(w)));
  // The order matters: the active window's state is saved before the repaint uses the shared state
  // and put back after it. The active block must end up as it was.
  EXPECT_EQ(gRecorded, (std::vector<UINT>{kSaveActiveStateCommand, kRestoreActiveStateCommand}));
  EXPECT_EQ(ActiveWindowData, before);
  // The active window itself is not repainted this way.
  gRecorded.clear();
  SendMessageA(MDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w), 0);
  SendMessageA(w, WM_COMMAND, kRepaintInactiveCommand, reinterpret_cast<LPARAM>(Block(w)));
  EXPECT_TRUE(gRecorded.empty());
  // The window goes before its class, since Windows refuses to unregister a class that still has
  // windows.
  SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(other), 0);
  UnregisterClassA("RecordingChild", nullptr);
}

TEST_F(SchematicWindowTest, ADroppedItemOfAnotherTypeOnlyBeeps) {
  HWND w = NewSchematic();
  ASSERT_NE(w, nullptr);
  // Two paths carry an item type that the schematic does not take, and the third has no type at
  // all. One beep is expected for each path.
  for (const char* path : {"Q1?pcbsymbol", "Pad?padstack", "nothing"}) {
    const int beeps = pl3::BeepCount();
    SchematicDrop drop{path, "C:\\nowhere.p3l", 10, 10};
    SendMessageA(w, kSchematicDropMessage, reinterpret_cast<WPARAM>(&drop), 0);
    EXPECT_EQ(pl3::BeepCount(), beeps + 1) << path;
  }
}

// ---- Drawing ----------------------------------------------------------------------------

// The pixels of the window's layer plane that differ from its first one
// (the plane: the tests load no colour table to paint it with).
std::size_t DrawnPixels(const CurrentWindowData& b) {
  // The first pixel stands for the background, so the count holds as long as nothing is drawn in
  // that corner. A block without a plane counts as 0.
  const std::uint32_t* p = b.Surface.plane;
  const std::size_t n = std::size_t{b.Surface.width} * b.Surface.height;
  std::size_t drawn = 0;
  for (std::size_t i = 0; p && i < n; ++i) drawn += p[i] != p[0];
  return drawn;
}

TEST_F(SchematicWindowTest, APlacedSymbolIsDrawnFromItsDefinitionUnderTheSchematic) {
  InitialiseApplication();  // the walk handlers and colours the drawing uses, as start-up makes them
  HWND w = NewSchematic();
  ASSERT_NE(w, nullptr);
  CurrentWindowData* b = Block(w);
  ActiveWindowData = b;
  ASSERT_NE(b->Surface.plane, nullptr);
  if (b->Grids) *static_cast<std::uint8_t*>(b->Grids) &= ~1u;  // the grid off: only items are drawn
  // The view's middle in world units.
  RECT client{};
  GetClientRect(w, &client);
  // A box of one pixel at the middle of the client area. Converted to world units, its lower
  // corner gives the place where the symbol is put.
  pl3::Box middle{client.right / 2, client.bottom / 2, client.right / 2 + 1, client.bottom / 2 + 1};
  UpdateViewGlobals();
  pl3::ViewBoxToWorld(&middle);
  const std::int32_t length = 100 * static_cast<std::int32_t>(b->Zoom);  // 100 pixels long
  Tower* s = Schematic(w);
  Tower* definition = InsertEmptyEntity(s, 25);
  // Colour 7: the tests load no colour table, so the type's colour is 0.
  schematictest::AddLine(definition, Type_Track, {0, 0}, {length, 0}, static_cast<std::int32_t>(b->Zoom), 7);
  // Drawn once with the definition stored but not placed, to get the count that the second drawing
  // is measured against. Something drawn from the definition alone is thus part of the base and
  // not mistaken for the symbol.
  RedrawView(w);
  const std::size_t empty = DrawnPixels(*b);
  Tower* symbol = InsertEmptyEntity(b->design, 30);
  // The second word is the reference to the definition; the symbol holds no shape of its own, so
  // the line can only come through this link.
  const std::uint32_t link[3] = {0, NodeRefOf(TowerEntity(definition)), 1};
  Tower* l = InsertEntity(symbol, sizeof link, Type_SchematicSymbol, link);
  pl3::Transform t = pl3::kIdentityTransform;
  // The definition's line starts at its origin, so moving it by the middle point draws it from the
  // centre 100 pixels to the right.
  t.tx = middle.xmin;
  t.ty = middle.ymin;
  Tower* tr = InsertEntity(symbol, sizeof t, Type_Transform, &t);
  Tower* found = GetInfoSymbolDef(reinterpret_cast<const std::uint8_t*>(link));
  EXPECT_EQ(TowerEntity(found), TowerEntity(definition)) << "found from the page";
  for (Tower** p : {&s, &definition, &symbol, &l, &tr, &found}) ReleaseTower(p);
  RedrawView(w);
  // Ten pixels of slack are allowed for what the drawing does at the line's ends, so with nothing
  // else drawn 90 would do.
  EXPECT_GE(DrawnPixels(*b), empty + 90) << "the symbol's 100-pixel line is drawn";
  // The window goes before the globals it draws with.
  Tower* schematic = Schematic(w);
  // Dropping the change mark first means the schematic counts as unchanged when its window goes.
  DeleteChildEntities(schematic, kRecordModifiedNote);
  ReleaseTower(&schematic);
  SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);
  FreeApplicationGlobals();
}

TEST_F(SchematicWindowTest, ASymbolLinkIsFollowedOnlyToADefinitionUnderTheSchematic) {
  HWND w = NewSchematic();
  ASSERT_NE(w, nullptr);
  CurrentWindowData* b = Block(w);
  ActiveWindowData = b;
  Tower* s = Schematic(w);
  Tower* definition = InsertEmptyEntity(s, 25);
  // A real record directly under the Schematic but of another type, so a lookup that checked only
  // the parent and not the type would accept it.
  Tower* nets = OpenChildTower(s, Type_GlobalNetList);
  ASSERT_NE(nets, nullptr);
  const auto ref = [](const Tower* t) { return NodeRefOf(TowerEntity(t)); };
  struct Case {
    const char* what;
    std::uint32_t reference;
    bool found;
  };
  // A link naming the page would walk the page again from inside it.
  const Case cases[] = {{"a definition", ref(definition), true},
                        {"the page itself", ref(b->design), false},
                        {"another record of the Schematic", ref(nets), false},
                        {"nothing", 0x7FFFFFF0u, false}};
  for (const Case& c : cases) {
    // The lookup reads the bytes of a link record, so an array on the stack serves and no placed
    // symbol is needed.
    const std::uint32_t link[3] = {0, c.reference, 1};
    Tower* found = GetInfoSymbolDef(reinterpret_cast<const std::uint8_t*>(link));
    EXPECT_EQ(found != nullptr, c.found) << c.what;
    if (found) {
      EXPECT_EQ(TowerEntity(found), TowerEntity(definition)) << c.what;
    }
    ReleaseTower(&found);
  }
  for (Tower** p : {&s, &definition, &nets}) ReleaseTower(p);
}

// The Package Symbol tool's click picks through the view: the packaged
// symbol whose body is under the cursor is unpackaged; a click on nothing
// beeps and changes nothing.
TEST_F(SchematicWindowTest, ThePackageToolUnpackagesTheSymbolItsClickHits) {
  InitialiseApplication();  // the walk handlers the pick walks with, as start-up makes them
  HWND w = NewSchematic();
  ASSERT_NE(w, nullptr);
  CurrentWindowData* b = Block(w);
  ActiveWindowData = b;
  RECT client{};
  GetClientRect(w, &client);
  pl3::Box middle{client.right / 2, client.bottom / 2, client.right / 2 + 1, client.bottom / 2 + 1};
  UpdateViewGlobals();
  pl3::ViewBoxToWorld(&middle);
  const std::int32_t length = 100 * static_cast<std::int32_t>(b->Zoom);
  Tower* s = Schematic(w);
  Tower* definition = InsertEmptyEntity(s, 25);
  // The line is the body that the click has to hit. It is 100 pixels long, and its width is one
  // zoom unit.
  schematictest::AddLine(definition, Type_Track, {0, 0}, {length, 0}, static_cast<std::int32_t>(b->Zoom), 7);
  Tower* package = InsertEmptyEntity(s, Type_PackageDefinition);
  // Symbol pins and package pins carry the same function names, IN and OUT, so the two sides can
  // be matched when the symbol is packaged.
  for (const char* function : {"IN", "OUT"}) {
    Tower* pin = InsertEmptyEntity(definition, Type_SymbolPin);
    Tower* f = InsertAttribute(pin, LocatorKind_FunctionName, function, 0);
    Tower* packagePin = InsertEmptyEntity(package, Type_PackagePin);
    Tower* pf = InsertAttribute(packagePin, LocatorKind_FunctionName, function, 0);
    for (Tower** p : {&pin, &f, &packagePin, &pf}) ReleaseTower(p);
  }
  Tower* u1 = InsertPackageInstance(package, "U1");
  Tower* u2 = InsertPackageInstance(package, "U2");
  // Two symbols of the definition side by side, both packaged.
  const auto place = [&](std::int32_t x, const Tower* instance) {
    Tower* placed = InsertEmptyEntity(b->design, 30);
    const std::uint32_t link[3] = {0, NodeRefOf(TowerEntity(definition)), 1};
    Tower* l = InsertEntity(placed, sizeof link, Type_SchematicSymbol, link);
    pl3::Transform t = pl3::kIdentityTransform;
    t.tx = x;
    t.ty = middle.ymin;
    Tower* tr = InsertEntity(placed, sizeof t, Type_Transform, &t);
    // A result of 1 means that the symbol took its place in the instance; without it the
    // unpackaging below would prove nothing.
    EXPECT_EQ(UpdateSymbolDesignator(placed, package, instance, kMergeLenient), 1);
    ReleaseTower(&l);
    ReleaseTower(&tr);
    return placed;
  };
  // This symbol covers the first 100 pixels to the right of the middle, where the click will fall.
  Tower* symbol = place(middle.xmin, u2);
  // It starts two lengths to the left and ends one length to the left of the middle, clear of the
  // click. As it is met first, a tool that took the first packaged symbol without testing its
  // position would take this one.
  Tower* other = place(middle.xmin - 2 * length, u1);  // the newer: met first
  ASSERT_TRUE(IsSymbolPackaged(other) && IsSymbolPackaged(symbol));
  b->EditMode = Mode_PackageSchematicSymbol;

  // Forty lengths off, about 4000 pixels, so no body or tolerance around one can reach the point.
  ButtonRecord away{};
  away.Cursor = {middle.xmin + length / 2, middle.ymin + 40 * length};
  away.MouseWorld = away.Cursor;  // the tool takes what lies under the mouse
  const int beeps = pl3::BeepCount();
  PackageSymbolAtCursor(w, &away, &b->PendingRecord);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_TRUE(IsSymbolPackaged(symbol));

  ButtonRecord onBody{};
  // Half a length into the line at its own height, which is the middle of the body.
  onBody.Cursor = {middle.xmin + length / 2, middle.ymin};
  onBody.MouseWorld = onBody.Cursor;
  // Set beforehand so that the check after the call can tell that the tool leaves it at 1.
  b->ClickState = 1;  // an idle click selects
  PackageSymbolAtCursor(w, &onBody, &b->PendingRecord);
  EXPECT_FALSE(IsSymbolPackaged(symbol));
  EXPECT_TRUE(IsSymbolPackaged(other)) << "only the symbol under the cursor";
  EXPECT_EQ(b->ClickState, 1u) << "a later idle click selects, and packages nothing";
  // The click that hit adds no beep, so the count is still one above the start.
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  for (Tower** p : {&s, &definition, &package, &u1, &u2, &symbol, &other}) ReleaseTower(p);
  // The same order as in the drawing test: mark, window, then the application's globals, which the
  // window still draws with until it is gone.
  Tower* schematic = Schematic(w);
  DeleteChildEntities(schematic, kRecordModifiedNote);
  ReleaseTower(&schematic);
  SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);
  FreeApplicationGlobals();
}

// ---- Wires and buses -------------------------------------------------------------------

// A new schematic's window, its block the active one.
class OpenSchematicTest : public SchematicWindowTest {
 protected:
  void SetUp() override {
    SchematicWindowTest::SetUp();
    window = NewSchematic();
    ASSERT_NE(window, nullptr);
    // The undo and tool functions called directly by the tests work on the active window's data,
    // so the block is made active as a click in the window would.
    b = Block(window);
    ActiveWindowData = b;
  }
  void TearDown() override {
    // The selection and the working record are put down while the window still exists, since the
    // base class then takes the frame and the window with it. The block pointer is null when setup
    // stopped early.
    if (b && b->SelectionList) CancelSelectionArray(window);
    if (b) {
      delete b->PendingRecord;
      b->PendingRecord = nullptr;
    }
    SchematicWindowTest::TearDown();
  }
  HWND window = nullptr;
  CurrentWindowData* b = nullptr;
};

// Drives the wire and bus tools below the message level, so legs can be laid at exact coordinates
// without going through the view or the grid. Checks read the stored lines and the undo captions.
class WireToolTest : public OpenSchematicTest {
 protected:
  // A working segment from (x1, y1) as the first click makes it.
  void Begin(std::uint16_t type, std::int32_t x, std::int32_t y) {
    ButtonRecord click{};
    click.Cursor = {x, y};
    b->ViewFlags |= 0;
    // The start must report 1, or there would be no working record for the lines below to change.
    ASSERT_EQ(type == Type_Wire ? BeginInsertWire(window, &b->PendingRecord, &click)
                                : BeginInsertBus(window, &b->PendingRecord, &click),
              1);
    // The grid may move the first point: the tests place it exactly.
    auto& l = b->PendingRecord->as<LinePayload>();
    // Both ends are set to the point, so the segment starts with no length, as it has before the
    // mouse moves.
    l.x1 = l.x2 = x;
    l.y1 = l.y2 = y;
  }
  // Moves only the far end and accepts the segment. The result is 1 when a leg was stored and 0
  // when it was refused. The working record must exist, so it must not be called after the tool
  // has ended itself.
  int Click(std::uint16_t type, std::int32_t x, std::int32_t y) {
    auto& l = b->PendingRecord->as<LinePayload>();
    l.x2 = x;
    l.y2 = y;
    pl3::Box box{};
    return AcceptWireSegment(type, &b->PendingRecord, &box);
  }
  // The stored lines of the page, newest first.
  std::vector<std::array<std::int32_t, 4>> Lines(std::uint16_t type) {
    // Payloads are copied out before they are read, so the result does not depend on the tower
    // once that is released.
    std::vector<std::array<std::int32_t, 4>> lines;
    Tower* t = GetChildTower(b->design, type);
    while (t && FindNextEntity(t)) {
      LinePayload l{};
      std::memcpy(&l, TowerPayload(t), sizeof l);
      lines.push_back({l.x1, l.y1, l.x2, l.y2});
    }
    ReleaseTower(&t);
    return lines;
  }
  // The caption of an undo step, or "" when it has none.
  static std::string Caption(std::uint32_t step) {
    Tower* caption = FindUndoStepCaption(step);
    std::string text = caption ? reinterpret_cast<const char*>(TowerPayload(caption)) : "";
    ReleaseTower(&caption);
    return text;
  }
  // A placed symbol whose one pin stands at the point.
  void PlacePinAt(std::int32_t x, std::int32_t y) {
    // The pin's origin is (0, 0) in its definition and the placing moves it by (x, y), so its end
    // lies exactly at the point. The definition has no body, only this pin.
    Tower* s = Schematic(window);
    Tower* definition = InsertEmptyEntity(s, 25);
    Tower* pin = InsertEmptyEntity(definition, Type_SymbolPin);
    const std::int32_t origin[2] = {0, 0};
    Tower* o = InsertEntity(pin, sizeof origin, Type_Origin, origin);
    Tower* symbol = InsertEmptyEntity(b->design, 30);
    const std::uint32_t link[3] = {0, NodeRefOf(TowerEntity(definition)), 0};
    Tower* l = InsertEntity(symbol, sizeof link, Type_SchematicSymbol, link);
    pl3::Transform t = pl3::kIdentityTransform;
    t.tx = x;
    t.ty = y;
    Tower* tr = InsertEntity(symbol, sizeof t, Type_Transform, &t);
    for (Tower** p : {&s, &definition, &pin, &o, &symbol, &l, &tr}) ReleaseTower(p);
  }
};

TEST_F(WireToolTest, AClickOnTheStartPointBeepsAndAddsNothing) {
  for (std::uint16_t type : {Type_Wire, Type_Bus}) {
    Begin(type, 0, 0);
    // The segment has no length here, so the tool must refuse it by a beep and store no line of
    // zero size.
    const int beeps = pl3::BeepCount();
    EXPECT_EQ(Click(type, 0, 0), 0);
    EXPECT_EQ(pl3::BeepCount(), beeps + 1);
    EXPECT_TRUE(Lines(type).empty());
  }
}

TEST_F(WireToolTest, EachModeCommitsItsLegsOneUndoStepEach) {
  using L = std::array<std::int32_t, 4>;
  struct Case {
    std::uint8_t mode;
    std::vector<L> afterFirst;  // newest first
    std::vector<L> afterSecond;
  };
  // X is larger than Y so that mode 2 has a flat part. It runs X - Y = 2000000 along the axis,
  // then 3000000 both across and up, a 45 degree leg ending at (5000000, 3000000). Mode 0 goes
  // straight there, and mode 1 goes across and then up.
  const std::int32_t X = 5000000, Y = 3000000;
  const Case cases[] = {
      {0, {{0, 0, X, Y}}, {{0, 0, X, Y}}},
      {1, {{0, 0, X, 0}}, {{X, 0, X, Y}, {0, 0, X, 0}}},
      {2, {{0, 0, X - Y, 0}}, {{X - Y, 0, X, Y}, {0, 0, X - Y, 0}}},
  };
  for (const Case& c : cases) {
    // Wires of the previous mode are removed first. The search is reset after a deletion because
    // the tower then stands on an entity that is gone.
    Tower* wires = GetChildTower(b->design, Type_Wire);
    while (wires && FindNextEntity(wires)) DeleteEntity(wires), ResetTowerSearch(wires, kSearchMatch);
    ReleaseTower(&wires);
    b->AngleAssist = c.mode;
    Begin(Type_Wire, 0, 0);
    // Read after the tool has begun, so it is the number of the step that the first leg will fill.
    const std::uint32_t step = b->UndoStep;
    EXPECT_EQ(Click(Type_Wire, X, Y), 1) << int(c.mode);
    EXPECT_EQ(Lines(Type_Wire), c.afterFirst) << "mode " << int(c.mode);
    // Each leg closes its own undo step: the window moves on to the next one.
    const std::uint32_t afterFirst = b->UndoStep;
    EXPECT_EQ(afterFirst, step + 1) << "one step per leg";
    EXPECT_EQ(Caption(step), "New Wire");
    // In mode 0 one click already reaches the point; a second on the same spot would be a leg
    // without length.
    if (c.mode == 0) continue;
    // The same point is clicked again, because the first click stored only the leg up to the
    // corner. The working segment now starts there, and this click stores the rest.
    EXPECT_EQ(Click(Type_Wire, X, Y), 1);
    EXPECT_EQ(Lines(Type_Wire), c.afterSecond) << "mode " << int(c.mode);
    EXPECT_EQ(b->UndoStep, afterFirst + 1);
    EXPECT_EQ(Caption(afterFirst), "New Wire");
  }
}

TEST_F(WireToolTest, UndoTakesBackOneLegWhoseStepIsCaptionedNewWireOrNewBus) {
  const std::int32_t X = 5000000, Y = 3000000;
  b->AngleAssist = 1;
  for (std::uint16_t type : {Type_Wire, Type_Bus}) {
    Begin(type, 0, 0);
    ASSERT_EQ(Click(type, X, Y), 1);
    // The number of the step that the second leg will use, kept so that its caption can be asked
    // for after the step is closed.
    const std::uint32_t second = b->UndoStep;
    ASSERT_EQ(Click(type, X, Y), 1);
    ASSERT_EQ(Lines(type).size(), 2u);
    EXPECT_EQ(Caption(second), type == Type_Wire ? "New Wire" : "New Bus");
    // The entry count is 1, so undoing the last step can take back one stored line and no more.
    EXPECT_EQ(CountUndoStepEntries(0), 1u) << "the last step holds the last leg";
    UndoLastStep();
    EXPECT_EQ(Lines(type), (std::vector<std::array<std::int32_t, 4>>{{0, 0, X, 0}})) << "the first leg stays";
    // Undo leaves the tool running with its working segment; cancelling clears it before the other
    // type begins.
    CancelCurrentOperation(window, b);
  }
}

TEST_F(WireToolTest, AWireOntoAPinEndEndsTheToolASlantedBusInAnyAngleModeDoesNot) {
  const std::int32_t X = 5000000, Y = 3000000;
  PlacePinAt(X, Y);
  // Confirms that the pin is where the test believes it to be. The next line shows that the test
  // is exact: one unit to the side is no pin end.
  ASSERT_EQ(IsPinEndOrNetLabelAt(X, Y), 1);
  EXPECT_EQ(IsPinEndOrNetLabelAt(X + 1, Y), 0);
  b->AngleAssist = 0;
  Begin(Type_Bus, 0, 0);
  // In mode 0 the leg from (0, 0) is slanted. It reaches the pin all the same, and the bus tool
  // stays active with its working record.
  EXPECT_EQ(Click(Type_Bus, X, Y), 1);
  EXPECT_NE(b->PendingRecord, nullptr) << "the bus goes on";
  EXPECT_EQ(b->EditMode, Mode_AddNewBus);
  Begin(Type_Wire, 0, 0);
  EXPECT_EQ(Click(Type_Wire, X, Y), 1);
  EXPECT_EQ(b->PendingRecord, nullptr) << "the wire tool ends at the pin";
  // Ending by itself leaves the tool fully put away: no working record, idle mode and nothing
  // armed, so the next click does not start another wire.
  EXPECT_EQ(b->EditMode, Mode_Idle);
  EXPECT_EQ(b->InsertType, 0);
  // Orthogonal: the tool ends where the vertical leg reaches the pin.
  b->AngleAssist = 1;
  Begin(Type_Bus, 0, Y);
  // The bus starts at the pin's own height, so the flat leg from (0, Y) to (X, Y) lands on the pin
  // with a single click.
  EXPECT_EQ(Click(Type_Bus, X, Y), 1);
  EXPECT_EQ(b->PendingRecord, nullptr);
}

TEST_F(WireToolTest, ALegEndingOnTheMiddleOfAWireCutsItThereInOneUndoStep) {
  using L = std::array<std::int32_t, 4>;
  const std::int32_t X = 6000000, Y = 3000000;
  b->AngleAssist = 1;
  Begin(Type_Wire, 0, 0);
  // The first wire runs from 0 to 12000000 along the axis, so X = 6000000 is its exact middle and
  // no end of it.
  ASSERT_EQ(Click(Type_Wire, 2 * X, 0), 1);
  // Cancelling drops only the working segment that would go on from the last point; the stored
  // wire stays.
  CancelCurrentOperation(window, b);
  // Up from below onto the middle of the first wire.
  Begin(Type_Wire, X, Y);
  // The cut and the new leg must share this one step, or a single undo would leave the first wire
  // in two halves.
  const std::uint32_t step = b->UndoStep;
  ASSERT_EQ(Click(Type_Wire, X, 0), 1);
  std::vector<L> lines = Lines(Type_Wire);
  // Sorted because the test does not care in which order the two halves and the new leg were
  // stored.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<L>{{0, 0, X, 0}, {X, 0, 2 * X, 0}, {X, Y, X, 0}})) << "three ends meet at the T";
  EXPECT_EQ(Caption(step), "New Wire");
  CancelCurrentOperation(window, b);
  UndoLastStep();
  EXPECT_EQ(Lines(Type_Wire), (std::vector<L>{{0, 0, 2 * X, 0}})) << "one undo gives back the whole wire";
  // A leg that goes on along a wire's line from its end is one wire with it.
  Begin(Type_Wire, 2 * X, 0);
  ASSERT_EQ(Click(Type_Wire, 3 * X, 0), 1);
  // The wire from 0 to 12000000 and the leg from there to 18000000 lie on one line and meet at an
  // end, so one wire from 0 to 18000000 is stored in their place.
  EXPECT_EQ(Lines(Type_Wire), (std::vector<L>{{0, 0, 3 * X, 0}}));
  CancelCurrentOperation(window, b);
}

// ---- Saving and closing ----------------------------------------------------------------

TEST_F(SchematicWindowTest, ASavedSchematicReopensWithItsPagesWiresAndPageViews) {
  HWND w = NewSchematic();
  ASSERT_NE(w, nullptr);
  CurrentWindowData* b = Block(w);
  ActiveWindowData = b;
  // The page's view is set before the page is left, and page 2 gets another one, so the values
  // read after reopening show which page they came from.
  b->ViewOriginX = 1234;
  SendMessageA(w, WM_COMMAND, 2289, 0);
  b->ViewOriginX = 5678;
  EntityRecord wire{};
  wire.header.recordType = Type_Wire;
  auto& l = wire.as<LinePayload>();
  l.x1 = 10;
  l.y1 = 20;
  l.x2 = 30000000;
  l.y2 = 20;
  ASSERT_EQ(CommitWireSegment(Type_Wire, wire), 1);
  const std::string file = dir + "/Sheets.p3p";
  ASSERT_EQ(SaveAs(w, file), 1);
  Tower* s = Schematic(w);
  // A completed save removes the change mark, which is what lets the window go without a question.
  EXPECT_EQ(GetEntityData(s, kRecordModifiedNote), nullptr);
  ReleaseTower(&s);
  // The window and its document are put away before the file is opened, so what the checks see was
  // read from the file.
  SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);

  HWND again = Reopen(file);
  ASSERT_NE(again, nullptr);
  CurrentWindowData* r = Block(again);
  // Page 2 was on show at the save, yet the reopened window starts at page 1. Its view comes back,
  // and page 2's own appears on going there.
  EXPECT_EQ(ShownPage(again), 1);
  EXPECT_EQ(r->ViewOriginX, 1234);
  Tower* reopened = Schematic(again);
  // Two pages are stored, so the counter must still be 3 for a further page not to repeat a
  // number.
  EXPECT_EQ(Word(reopened, Type_PageNumber), 3);
  ReleaseTower(&reopened);
  SendMessageA(again, WM_COMMAND, 2344, 0);
  EXPECT_EQ(ShownPage(again), 2);
  EXPECT_EQ(r->ViewOriginX, 5678);
  Tower* wires = GetChildTower(r->design, Type_Wire);
  ASSERT_NE(wires, nullptr);
  // A tower from GetChildTower stands before the first match, so it must be stepped on once before
  // the payload is read.
  ASSERT_NE(FindNextEntity(wires), nullptr);
  LinePayload stored{};
  std::memcpy(&stored, TowerPayload(wires), sizeof stored);
  EXPECT_EQ(stored.x2, 30000000);
  ReleaseTower(&wires);
}

// A schematic saved while a packaged symbol held another value than its
// package instance opens with the symbol holding the value it draws, the
// instance's: F7 then shows that value and hands nothing stale back.
TEST_F(SchematicWindowTest, AReopenedSymbolHoldsTheValueItsPackageGivesIt) {
  HWND w = NewSchematic();
  ASSERT_NE(w, nullptr);
  ActiveWindowData = Block(w);
  Tower* schematic = Schematic(w);
  Tower* instance = InsertEmptyEntity(schematic, Type_PackageInstance);
  Tower* symbol = InsertEmptyEntity(Block(w)->design, Type_PlacedSchematicSymbol);
  const std::uint32_t link = NodeRefOf(TowerEntity(instance));
  // VALUE is set to 22k on the instance and 10k on the symbol, so the two disagree in the saved
  // file; COMMENT is on the symbol alone. The link to the instance is what makes the symbol a
  // packaged one.
  for (Tower* made : {InsertEntity(symbol, sizeof link, Type_SymbolPackageRef, &link),
                      SetUserAttribute(instance, "VALUE", "22k"), SetUserAttribute(symbol, "VALUE", "10k"),
                      SetUserAttribute(symbol, "COMMENT", "mine")})
    ReleaseTower(&made);
  for (Tower** t : {&symbol, &instance, &schematic}) ReleaseTower(t);
  const std::string file = dir + "/Stale.p3p";
  ASSERT_EQ(SaveAs(w, file), 1);
  SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);

  HWND again = Reopen(file);
  ASSERT_NE(again, nullptr);
  Tower* reopened = NewestChildTower(Block(again)->design, Type_PlacedSchematicSymbol);
  ASSERT_NE(reopened, nullptr);
  // The instance's value won over the stored 10k during the opening; no command has been run on
  // the symbol in between.
  EXPECT_STREQ(GetUserAttributeValue(reopened, "VALUE"), "22k");
  EXPECT_STREQ(GetUserAttributeValue(reopened, "COMMENT"), "mine") << "a name the instance lacks stays the symbol's";
  ReleaseTower(&reopened);
}

// The tab of a schematic's window (which shows one of its pages) takes the
// name Save As gives the schematic.
TEST_F(SchematicWindowTest, SaveAsRenamesTheSchematicsTab) {
  // Attached before the window is made, so that the new window gets a tab.
  AttachTabBar(MDIClientWindow);
  HWND w = NewSchematic();
  ASSERT_NE(w, nullptr);
  TabStrip* tabs = MDITabStrip(MDIClientWindow);
  // Tabs are kept by window handle, so the same tab is found however its text changes.
  TabStripTab* tab = tabs ? TabStrip_FindByKey(tabs, w) : nullptr;
  ASSERT_NE(tab, nullptr);
  EXPECT_STREQ(tab->text, "New Schematic");
  ASSERT_EQ(SaveAs(w, dir + "/Tabs.p3p", "Circuit"), 1);
  Tower* s = Schematic(w);
  char caption[512] = {};
  FormTabCaption(s, caption, sizeof caption);
  ReleaseTower(&s);
  // Shows that the caption did change; without it the comparison below would also hold for a tab
  // that was left alone.
  EXPECT_STRNE(caption, "New Schematic");
  EXPECT_STREQ(tab->text, caption);
}

TEST_F(SchematicWindowTest, AFailedSaveKeepsTheChangeMarkAndTheOldFile) {
  HWND w = NewSchematic();
  ASSERT_NE(w, nullptr);
  const std::string file = dir + "/Kept.p3p";
  // A first good save gives the schematic its file, so the later save needs no prompts and there
  // are old bytes to compare with.
  ASSERT_EQ(SaveAs(w, file), 1);
  const std::string before = pl3test::ReadFileBytes(file);
  ActiveWindowData = Block(w);
  SendMessageA(w, WM_COMMAND, 2289, 0);  // a change
  // The safe writer cannot make its ".saving" file beside the container.
  std::filesystem::create_directories(file + ".saving");
  pl3::ClearResponderRecords();
  EXPECT_EQ(SaveSchematicWindow(w), 0);
  // The blocking directory is removed before the checks, so a failing ASSERT does not leave it
  // behind.
  std::filesystem::remove_all(file + ".saving");
  ASSERT_FALSE(pl3::ResponderRecords().empty());
  EXPECT_NE(pl3::ResponderRecords().back().text.find("Unable to save"), std::string::npos);
  Tower* s = Schematic(w);
  // The mark must outlive the failed save, because it is what makes closing the window ask about
  // the unsaved page.
  EXPECT_NE(GetEntityData(s, kRecordModifiedNote), nullptr);
  ReleaseTower(&s);
  EXPECT_EQ(pl3test::ReadFileBytes(file), before);
}

// "Information..." shows the schematic's pages and takes a new title, which
// marks the schematic changed; Cancel leaves it as it was. "Attribute
// Control..." refuses, saying why, and changes nothing.
TEST_F(SchematicWindowTest, InformationRetitlesTheSchematicAndAttributeControlRefuses) {
  HWND w = NewSchematic();
  ASSERT_NE(w, nullptr);
  ActiveWindowData = Block(w);
  SendMessageA(w, WM_COMMAND, 2289, 0);  // a second page
  Tower* s = Schematic(w);
  // Adding the page marked the schematic as changed, so the mark is taken off for the Cancel check
  // to mean something.
  DeleteChildEntities(s, kRecordModifiedNote);
  // Static, since the hook cannot capture: one variable carries out what the dialog showed, the
  // other tells it which button to press.
  static std::vector<std::string> shown;
  static bool accept = false;
  pl3::SetDialogHook("GETSCHEMATICINFODLG", [](HWND dialog) {
    char caption[64] = {}, pages[16] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    GetDlgItemTextA(dialog, kInfoPagesField, pages, sizeof pages);
    shown = {caption, pages};
    // The title is typed on both runs, so the first shows that Cancel throws away a text already
    // entered.
    pl3::TypeDialogText(dialog, kInfoTitleField, "Amplifier");
    pl3::ClickDialogButton(dialog, accept ? IDOK : IDCANCEL);
  });
  SendMessageA(w, WM_COMMAND, 2290, 0);
  EXPECT_EQ(shown, (std::vector<std::string>{"Schematic Information", "2"}));
  EXPECT_EQ(GetEntityData(s, kRecordModifiedNote), nullptr) << "Cancel changes nothing";
  EXPECT_STRNE(GetNewestChildText(s, Type_Name), "Amplifier");
  accept = true;
  SendMessageA(w, WM_COMMAND, 2290, 0);
  EXPECT_STREQ(GetNewestChildText(s, Type_Name), "Amplifier");
  EXPECT_NE(GetEntityData(s, kRecordModifiedNote), nullptr) << "the new title is saved with the schematic";
  // While an operation is under way the dialog does not open.
  shown.clear();
  // The mode stands for an operation in progress. It is put back to 0 afterwards so the commands
  // that follow are not refused for the same reason.
  Block(w)->EditMode = 12;
  SendMessageA(w, WM_COMMAND, 2290, 0);
  EXPECT_TRUE(shown.empty());
  Block(w)->EditMode = 0;

  // The new title set the mark, so it is cleared again to show that the refused command does not
  // bring it back.
  DeleteChildEntities(s, kRecordModifiedNote);
  const int beeps = pl3::BeepCount();
  SendMessageA(w, WM_COMMAND, 2493, 0);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(GetEntityData(s, kRecordModifiedNote), nullptr);
  // The text is compared only when the frame has a status bar; the beep is checked in either case.
  if (HWND bar = FrameStatusBar()) {
    char text[128] = {};
    SendMessageA(bar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, kNoAttributeControlText);
  }
  ReleaseTower(&s);
}

TEST_F(SchematicWindowTest, ClosingAChangedSchematicAsksAndCancelKeepsTheWindow) {
  HWND w = NewSchematic();
  ASSERT_NE(w, nullptr);
  pl3::ClearResponderRecords();
  pl3::PushButtonAnswer(IDCANCEL);
  // The result tells the outcome: 0 when Cancel kept the window, and 1 below, when No lets it
  // close without saving.
  EXPECT_EQ(SendMessageA(w, WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(IsWindow(w));
  ASSERT_FALSE(pl3::ResponderRecords().empty());
  // Found at position 0, so the message begins with these words; what follows them is left open.
  EXPECT_EQ(pl3::ResponderRecords().back().text.rfind("Save changes to ", 0), 0u) << pl3::ResponderRecords().back().text;
  pl3::PushButtonAnswer(IDNO);
  EXPECT_EQ(SendMessageA(w, WM_CLOSE, 0, 0), 1);
}

// ---- Change Name (2355) ----------------------------------------------------------------

constexpr std::uint16_t kKindNetName = 3, kKindGraphicNetName = 13, kKindGlobalNets = 17, kKindDesignator = 6;
// The edit field of the text dialog, the same control that SaveAs types the document's name into.
constexpr int kEnterTextEdit = 72;

// What the "EnterTextDlg" hook saw and did.
struct Asked {
  int count = 0;
  std::string caption, shown;
  const char* answer = nullptr;  // null: Cancel
};
// Global because the hook is a plain function. SetUp makes it new, so a count or answer from an
// earlier test is not carried over.
Asked gAsked;

// The caption and the text are taken before a button is clicked, because the click ends the dialog
// and its fields with it.
void AnswerNetName(HWND dialog) {
  ++gAsked.count;
  char text[256] = {};
  GetWindowTextA(dialog, text, sizeof text);
  gAsked.caption = text;
  GetDlgItemTextA(dialog, kEnterTextEdit, text, sizeof text);
  gAsked.shown = text;
  if (!gAsked.answer) {
    pl3::ClickDialogButton(dialog, IDCANCEL);
    return;
  }
  pl3::TypeDialogText(dialog, kEnterTextEdit, gAsked.answer);
  pl3::ClickDialogButton(dialog, IDOK);
}

// A null tower and a node without such a child both give "(none)", which no stored name in these
// tests equals, so a lost record is not mistaken for an empty text.
std::string TextOf(const Tower* t, std::uint16_t code) {
  Tower* r = t ? OpenChildTower(t, code) : nullptr;
  std::string text = r ? reinterpret_cast<const char*>(TowerPayload(r)) : "(none)";
  ReleaseTower(&r);
  return text;
}

// Runs the Change Name command through the window against net names laid down directly. The hook
// answers the question with the text that the test put in gAsked, or with Cancel when there is
// none.
class ChangeNameTest : public OpenSchematicTest {
 protected:
  void SetUp() override {
    OpenSchematicTest::SetUp();
    gAsked = Asked{};
    pl3::SetDialogHook("EnterTextDlg", &AnswerNetName);
  }
  // A net name on the shown page as the locator tool leaves it: a locator of
  // the kind with, for kinds 3 and 13, the page's attribute it shows under
  // the id; a kind-17 locator carries its own text.
  Tower* NetName(std::uint16_t kind, const char* text, std::uint32_t id) {
    LocatorPayload l{};
    l.kind = kind;
    // Spread by id so that no two names lie on one spot: id 3 stands at x = 5000000 and id 10 at
    // 12000000.
    l.x = 2000000 + static_cast<std::int32_t>(id) * 1000000;
    l.y = 2000000;
    // Any kind but 17 gets a page attribute with the same kind and id, designators included. Kind
    // 17 has attributeId 0 and keeps its text in a child of the locator.
    if (kind != kKindGlobalNets) {
      l.attributeId = id;
      Tower* a = InsertAttributeWithId(b->design, kind, text, 0, id);
      ReleaseTower(&a);
    }
    Tower* locator = InsertEntity(b->design, sizeof l, Type_AttributeLocator, &l);
    if (kind == kKindGlobalNets) {
      Tower* own = InsertEntity(locator, static_cast<std::uint32_t>(std::strlen(text) + 1), Type_GlobalNetListName, text);
      ReleaseTower(&own);
    }
    return locator;
  }
  // Adds the item to the selection as a click in idle does.
  SelectionInfo* Select(const Tower* item) {
    // The entry may be null, hence the test before the flag is set. The entry stays with the
    // selection and is not the caller's to free.
    SelectionInfo* r = AddGraphicToSelection(&b->SelectionList, item, 0, nullptr, 0, 0);
    if (r) r->flags |= kSelectionPrimary;
    b->EditMode = Mode_EditSelection;
    // The block origin the selection starts from, as a pick keeps it.
    if (!b->OriginalBlockOrigin) b->OriginalBlockOrigin = static_cast<pl3::Point*>(std::calloc(1, sizeof(pl3::Point)));
    return r;
  }
  // The attribute with the id among the page's own, or null.
  Tower* PageAttribute(std::uint32_t id) {
    // On a match the tower itself is returned, standing on the attribute, and the caller releases
    // it. When nothing matches it is released here.
    Tower* all = GetChildTower(b->design, Type_Attribute);
    while (all && FindNextEntity(all)) {
      AttributePayload a{};
      std::memcpy(&a, TowerPayload(all), sizeof a);
      if (a.id == id) return all;
    }
    ReleaseTower(&all);
    return nullptr;
  }
  std::string AttributeText(std::uint32_t id) {
    // PageAttribute may give null, which TextOf turns into "(none)".
    Tower* a = PageAttribute(id);
    std::string text = TextOf(a, Type_AttributeValue);
    ReleaseTower(&a);
    return text;
  }
  // The own texts of the page's kind-17 locators.
  std::vector<std::string> GlobalNetTexts() {
    std::vector<std::string> texts;
    Tower* all = GetChildTower(b->design, Type_AttributeLocator);
    while (all && FindNextEntity(all))
      if (reinterpret_cast<const LocatorPayload*>(TowerPayload(all))->kind == kKindGlobalNets)
        texts.push_back(TextOf(all, Type_GlobalNetListName));
    ReleaseTower(&all);
    return texts;
  }
};

TEST_F(ChangeNameTest, ASelectedNetNameTakesTheNewTextInOneUndoStep) {
  for (std::uint16_t kind : {kKindNetName, kKindGraphicNetName}) {
    // The id equals the kind, 3 and then 13, so the second round does not find the attribute left
    // by the first.
    const std::uint32_t id = kind;  // one attribute per case
    Tower* locator = NetName(kind, "CLK", id);
    Select(locator);
    // Made new in the loop so that the count of 1 holds for each kind.
    gAsked = Asked{};
    gAsked.answer = "DATA";
    // The command is sent to the window with a selection up, and by the time it returns the hook
    // has answered the dialog.
    SendMessageA(window, WM_COMMAND, 2355, 0);
    EXPECT_EQ(gAsked.count, 1) << kind;
    EXPECT_EQ(gAsked.caption, "Edit Net Name Text") << kind;
    EXPECT_EQ(gAsked.shown, "CLK") << "the dialog starts from the attribute's value, kind " << kind;
    EXPECT_EQ(AttributeText(id), "DATA") << kind;
    // Undo gives the old name back, Redo the new one, with the selection still up.
    UndoLastStep();
    EXPECT_EQ(AttributeText(id), "CLK") << kind;
    RedoNextStep();
    EXPECT_EQ(AttributeText(id), "DATA") << kind;
    CancelSelectionArray(window);
    EXPECT_EQ(AttributeText(id), "DATA") << "the attribute is not the selection's: cancelling keeps the name";
    ReleaseTower(&locator);
  }
}

TEST_F(ChangeNameTest, AGlobalNetsLocatorChangesItsOwnTextAndUndoTakesItBack) {
  Tower* locator = NetName(kKindGlobalNets, "VCC", 0);
  Select(locator);
  gAsked.answer = "VDD";
  SendMessageA(window, WM_COMMAND, 2355, 0);
  EXPECT_EQ(gAsked.count, 1);
  EXPECT_EQ(gAsked.shown, "VCC");
  // The working copy shows the new text until the selection is put down.
  EXPECT_EQ(TextOf(SelectionItem(*b->SelectionList), Type_GlobalNetListName), "VDD");
  // Accepting puts the copy's text on the page; only then do the stored locators read VDD, and one
  // undo gives VCC back.
  AcceptSelectionArray(window);
  EXPECT_EQ(GlobalNetTexts(), std::vector<std::string>{"VDD"});
  UndoLastStep();
  EXPECT_EQ(GlobalNetTexts(), std::vector<std::string>{"VCC"});
  ReleaseTower(&locator);
}

TEST_F(ChangeNameTest, CancelChangesNothingAndOpensNoUndoStep) {
  Tower* locator = NetName(kKindNetName, "CLK", 7);
  Select(locator);
  // Step number and change mark are both noted before the command, because an empty undo step or a
  // stray mark would be a change even though the name stays the same.
  const std::uint32_t step = b->UndoStep;
  Tower* s = Schematic(window);
  DeleteChildEntities(s, kRecordModifiedNote);
  SendMessageA(window, WM_COMMAND, 2355, 0);  // the hook cancels
  EXPECT_EQ(gAsked.count, 1);
  EXPECT_EQ(AttributeText(7), "CLK");
  EXPECT_EQ(b->UndoStep, step);
  EXPECT_EQ(GetEntityData(s, kRecordModifiedNote), nullptr) << "nothing changed";
  ReleaseTower(&s);
  ReleaseTower(&locator);
}

TEST_F(ChangeNameTest, ANetNameNotPlacedYetIsRefusedAndOtherSelectionsAskNothing) {
  // A net name still following the cursor.
  b->PendingRecord = new EntityRecord{};
  b->PendingRecord->header.recordType = Type_AttributeLocator;
  b->PendingRecord->as<LocatorPayload>().kind = kKindNetName;
  b->EditMode = kEditModePlacingLocator;
  pl3::ClearResponderRecords();
  SendMessageA(window, WM_COMMAND, 2355, 0);
  ASSERT_FALSE(pl3::ResponderRecords().empty());
  EXPECT_EQ(pl3::ResponderRecords().back().text, "You must place the net name before editing it's text");
  EXPECT_EQ(pl3::ResponderRecords().back().caption, "Edit Net Name Text");
  // The refusal comes before the dialog, so the hook was not run at all.
  EXPECT_EQ(gAsked.count, 0);
  // Another locator kind being placed: neither message nor question.
  b->PendingRecord->as<LocatorPayload>().kind = kKindDesignator;
  pl3::ClearResponderRecords();
  SendMessageA(window, WM_COMMAND, 2355, 0);
  EXPECT_TRUE(pl3::ResponderRecords().empty());
  // The record was made by the test as the tool would make it, so it is deleted and the mode reset
  // before the selection cases begin.
  delete b->PendingRecord;
  b->PendingRecord = nullptr;
  b->EditMode = Mode_Idle;

  // A designator locator, and two net names at once: no question, no change.
  gAsked.answer = "DATA";
  Tower* designator = NetName(kKindDesignator, "U1", 8);
  Select(designator);
  SendMessageA(window, WM_COMMAND, 2355, 0);
  EXPECT_EQ(gAsked.count, 0);
  CancelSelectionArray(window);
  Tower* one = NetName(kKindNetName, "A", 9);
  Tower* two = NetName(kKindNetName, "B", 10);
  Select(one);
  Select(two);
  // With two names selected it is not settled which one is meant, so the command does nothing and
  // both texts stay.
  SendMessageA(window, WM_COMMAND, 2355, 0);
  EXPECT_EQ(gAsked.count, 0);
  EXPECT_EQ(AttributeText(9), "A");
  EXPECT_EQ(AttributeText(10), "B");
  // In idle, nothing selected: nothing.
  CancelSelectionArray(window);
  // Idle mode with an empty selection is the last case that must pass without a question.
  b->EditMode = Mode_Idle;
  SendMessageA(window, WM_COMMAND, 2355, 0);
  EXPECT_EQ(gAsked.count, 0);
  for (Tower** t : {&designator, &one, &two}) ReleaseTower(t);
}

// ---- Dropped library items --------------------------------------------------------------

// A library item's stream: a schematic symbol definition (25) whose
// completion record passed or failed and whose record 242 holds a child, or
// a package definition (11006) with one pin.
std::vector<std::uint8_t> LibraryItemStream(std::uint16_t code, bool passed = true) {
  // Built in the store under a throwaway parent, written out as a record stream and then deleted,
  // so the library file is the only place where the tests find it.
  Tower* scratch = towertest::NewTopLevelEntity(790);
  Tower* item = InsertEmptyEntity(scratch, code);
  std::vector<Tower*> held;
  if (code == Type_SchematicSymbolDefinition) {
    // The second word is what differs: 0 for a symbol that passed its check and 1 for one that
    // failed.
    const CompletionInfoRecord completion{code, passed ? 0u : 0x1u, 0x1u, 0, 0};
    held.push_back(InsertEntity(item, sizeof completion, Type_CompletionInfo, &completion));
    Tower* group = InsertEmptyEntity(item, Type_DontReloadGroup);
    // Four bytes, the three letters and their terminator. This child is what the drop must have
    // removed before the insertion begins.
    held.push_back(InsertEntity(group, 4, 20000, "abc"));
    held.push_back(group);
    held.push_back(InsertEmptyEntity(item, Type_SymbolPin));
  } else {
    held.push_back(InsertEmptyEntity(item, Type_PackagePin));
  }
  const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(item));
  for (Tower*& t : held) ReleaseTower(&t);
  DeleteEntity(item);
  ReleaseTower(&item);
  ReleaseTower(&scratch);
  return stream;
}

class DropTest : public OpenSchematicTest {
 protected:
  void SetUp() override {
    OpenSchematicTest::SetUp();
    NetfsTreeNode tree = filingtest::StandardTree();
    filingtest::PutStream(tree, "\\Lib\\Amp?schematicsymbol\\data", LibraryItemStream(Type_SchematicSymbolDefinition));
    filingtest::PutStream(tree, "\\Lib\\Bad?schematicsymbol\\data",
                          LibraryItemStream(Type_SchematicSymbolDefinition, false));
    filingtest::PutStream(tree, "\\Lib\\SO8?package\\data", LibraryItemStream(Type_PackageDefinition));
    // The program names the library in its own form; the log shows the host's.
    hostLibrary = filingtest::WriteTree(dir + "/Parts.p3l", tree);
    library = pl3::ProgramPath(hostLibrary);
    // Not maximised: a maximised child's menu records outlive the bar's
    // rebuilds that the drop's cancel makes.
    SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(window), 0);
    schematic = Schematic(window);
    // Opening the schematic may have marked it, so the mark is cleared for Changed to speak of the
    // drop alone.
    DeleteChildEntities(schematic, kRecordModifiedNote);
    schematictest::DroppedSymbolCalls().clear();
    schematictest::DroppedSymbolAnswer() = 1;
  }
  void TearDown() override {
    // One test sets a flag here; left in place it would change how later drops and openings
    // behave.
    OpenRequestFlags = 0;
    ReleaseTower(&schematic);
    OpenSchematicTest::TearDown();
  }
  void Drop(const char* itemPath) {
    // The record lies on the stack and points into the library string. SendMessage returns only
    // after the window has dealt with it, so both last long enough.
    SchematicDrop drop{itemPath, library.c_str(), 40, 30};
    SendMessageA(window, kSchematicDropMessage, reinterpret_cast<WPARAM>(&drop), 0);
  }
  bool Changed() { return GetEntityData(schematic, kRecordModifiedNote) != nullptr; }

  std::string hostLibrary, library;
  Tower* schematic = nullptr;
};

TEST_F(DropTest, ADroppedSymbolIsLoadedIntoTheSchematicAndItsInsertionBegun) {
  // Cleared so that the next check shows the drop itself making the window current, and not the
  // setup having done so.
  ActiveWindowData = nullptr;
  Drop("\\Lib\\Amp?schematicsymbol");
  EXPECT_EQ(ActiveWindowData, b) << "the window the item fell on is made current";
  ASSERT_EQ(CountChildren(schematic, Type_SchematicSymbolDefinition), 1);
  Tower* definition = GetChildTower(schematic, Type_SchematicSymbolDefinition);
  ASSERT_NE(FindNextEntity(definition), nullptr);
  // A reference to the recorder's own list, so the second drop below shows up in it as a size of
  // 2.
  const auto& calls = schematictest::DroppedSymbolCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].window, window);
  EXPECT_EQ(calls[0].definition, NodeRefOf(TowerEntity(definition))) << "the loaded definition is the one placed";
  EXPECT_EQ(calls[0].dontReloadChildren, 0) << "its 242 children go before the insertion";
  EXPECT_EQ(CountChildren(definition, Type_SymbolPin), 1) << "the rest of the definition stays";
  ReleaseTower(&definition);
  EXPECT_TRUE(Changed());
  // An insertion that does not begin leaves the design unmarked.
  DeleteChildEntities(schematic, kRecordModifiedNote);
  schematictest::DroppedSymbolAnswer() = 0;
  Drop("\\Lib\\Amp?schematicsymbol");
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_FALSE(Changed());
}

TEST_F(DropTest, ASymbolThatFailedItsCheckIsRefusedAndDeletedUnlessAskedToKeepIt) {
  pl3::ClearResponderRecords();
  Drop("\\Lib\\Bad?schematicsymbol");
  ASSERT_FALSE(pl3::ResponderRecords().empty());
  EXPECT_EQ(pl3::ResponderRecords().back().text,
            "Schematic Symbol has not passed the Schematic Symbol DRC. Unable to continue with load");
  EXPECT_EQ(pl3::ResponderRecords().back().caption, "Load And Insert Schematic Symbol Definition");
  // The failed symbol had been loaded into the schematic to be checked, so refusing it also means
  // taking it out again.
  EXPECT_EQ(CountChildren(schematic, Type_SchematicSymbolDefinition), 0);
  EXPECT_TRUE(schematictest::DroppedSymbolCalls().empty());
  EXPECT_FALSE(Changed());
  // With this flag set the same drop keeps the definition, but it is still not handed on to be
  // placed.
  OpenRequestFlags = 0x2;
  Drop("\\Lib\\Bad?schematicsymbol");
  EXPECT_EQ(CountChildren(schematic, Type_SchematicSymbolDefinition), 1) << "kept, but not placed";
  EXPECT_TRUE(schematictest::DroppedSymbolCalls().empty());
}

TEST_F(DropTest, ADroppedPackageIsLoadedAndLoggedAMissingOneBeeps) {
  Drop("\\Lib\\SO8?package");
  ASSERT_EQ(CountChildren(schematic, Type_PackageDefinition), 1);
  Tower* package = GetChildTower(schematic, Type_PackageDefinition);
  ASSERT_NE(FindNextEntity(package), nullptr);
  EXPECT_EQ(CountChildren(package, Type_PackagePin), 1);
  ReleaseTower(&package);
  // The log names the item by the library's host path, with the backslashes of \\Lib\\SO8 turned
  // to slashes and the type after the question mark left off.
  EXPECT_EQ(LastLogLine(b), "Package definition \"" + hostLibrary + "/Lib/SO8\" loaded.");
  EXPECT_TRUE(Changed());
  EXPECT_TRUE(schematictest::DroppedSymbolCalls().empty());

  DeleteChildEntities(schematic, kRecordModifiedNote);
  const int beeps = pl3::BeepCount();
  // The library exists but has no such item. The drop must end with one beep and leave the earlier
  // package, the mark and the log as they were.
  Drop("\\Lib\\Gone?package");
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(CountChildren(schematic, Type_PackageDefinition), 1);
  EXPECT_FALSE(Changed());
  EXPECT_EQ(LastLogLine(b), "Package definition \"" + hostLibrary + "/Lib/SO8\" loaded.") << "no second line";
}

}  // namespace
