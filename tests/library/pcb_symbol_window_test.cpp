// The PCB symbol editor window: a new symbol, the mechanical/electrical
// switch, Perform DRC and its options dialog, a dropped pad stack, saving into
// a library and reopening, the question on closing a changed symbol, and the
// attribute editor, the attribute locator and the automatic centroid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/attribute_dialogs.h"
#include "app/cell_box_seams.h"
#include "app/command_seams.h"
#include "app/configuration_options.h"
#include "app/consoles.h"
#include "app/document_information.h"
#include "app/frame_menus.h"
#include "app/open_requests.h"
#include "app/options_menus.h"
#include "app/settings_block.h"
#include "app/small_dialogs.h"
#include "edit/attribute_choice.h"
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/library_check_seams.h"
#include "edit/window_data.h"
#include "library/library_item_save.h"
#include "library/library_window.h"
#include "library/pcb_symbol_window.h"
#include "edit/selection.h"
#include "objects/view_seams.h"
#include "objects/attribute_services.h"
#include "objects/designators.h"
#include "objects/graphic_records.h"
#include "objects/item_helpers.h"
#include "objects/new_documents.h"
#include "objects/options_menu_seams.h"
#include "objects/pad_names.h"
#include "objects/placed_item_records.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/window_state.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/mdi.h"
#include "platform/responder.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/item_stream.h"
#include "store/node_pool.h"
#include "store/tower.h"
#include "tests/library/library_frame.h"
#include "ui/cell_box.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_windows.h"

// ---- The check and its report, answered by the test ----------------------------------

namespace {
// What the check of a PCB symbol returns, set by the tests; 0 means no failure.
std::uint32_t gSymbolFailures = 0;
// One entry per report, as {bits, error mask, warning mask}, so a test can see both that a report
// came and what it was given.
std::vector<std::vector<std::uint32_t>> gReports;
}  // namespace

// These functions stand outside the unnamed namespace because the editor code calls them by name
// and has to link to them. The PCB symbol check is the one that matters here; the others report no
// failure.
std::uint32_t CheckSchematicSymbolItem() { return 0; }
std::uint32_t CheckPCBSymbolItem() { return gSymbolFailures; }
std::uint32_t CheckShapeItem() { return 0; }
std::uint32_t CheckPadStackItem() { return 0; }
int ShowDRCFailures(std::uint32_t bits, std::uint32_t errorMask, std::uint32_t warningMask) {
  gReports.push_back({bits, errorMask, warningMask});
  return 1;
}

// The attribute chooser of the attribute locator, answered by the test (empty: cancelled).
namespace {
std::string gChosenAttribute;
int gAttributeChoices = 0;
}  // namespace
// Gives back a copy from malloc with its terminating zero, as the caller takes a C string that it
// then owns: nothing here frees it. Null is the sign that the chooser was cancelled.
char* ChooseAttributeName() {
  ++gAttributeChoices;
  if (gChosenAttribute.empty()) return nullptr;
  char* name = static_cast<char*>(std::malloc(gChosenAttribute.size() + 1));
  std::memcpy(name, gChosenAttribute.c_str(), gChosenAttribute.size() + 1);
  return name;
}
const char* GetImportedValueByDesignator(const char*, const char*) { return nullptr; }

namespace {

// A new symbol has no options record, which reads as 0, the electrical type; 1 is the mechanical
// one. memcpy avoids reading a 32-bit value through a payload pointer whose alignment is not
// known.
std::uint32_t Options(const Tower* design) {
  const void* p = GetEntityData(design, Type_SymbolOptions);
  std::uint32_t v = 0;
  if (p) std::memcpy(&v, p, 4);
  return v;
}

// FindNextEntity moves the walk on and gives null at the end, so the loop counts the children of
// one type. The handle is released whatever the count.
std::size_t CountChildren(const Tower* t, std::uint16_t code) {
  std::size_t n = 0;
  Tower* c = GetChildTower(t, code);
  while (c && FindNextEntity(c)) ++n;
  ReleaseTower(&c);
  return n;
}

// Runs symbol windows inside a library frame and drives them mostly by WM_COMMAND. The tests look
// at the window's block, at the records under its design and at the boxes the responder noted. The
// helpers put a symbol into the state a command is to meet.
class PcbSymbolWindowTest : public testing::Test {
 public:
  void SetUp() override {
    frame = librarytest::OpenLibraryFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(RegisterSymbolWindowClass(nullptr), 0);
    dir = pl3test::MakeTempDir("pcb_symbol");
    gSymbolFailures = 0;
    gReports.clear();
    // The masks are global settings that some tests change, so they are kept here and put back in
    // TearDown.
    savedMasks[0] = ItemCheckErrorMask;
    savedMasks[1] = ItemCheckWarningMask;
  }
  void TearDown() override {
    ItemCheckErrorMask = savedMasks[0];
    ItemCheckWarningMask = savedMasks[1];
    // The frame, and with it the symbol windows, goes before the class is unregistered, since
    // Windows refuses to unregister a class that still has windows.
    librarytest::CloseLibraryFrame(frame);
    UnregisterClassA("SYMBOL_CHILD", nullptr);
  }

  // A new symbol through New Symbol, the dialog answered with a description.
  HWND NewSymbol(const char* description = "Quad flat pack") {
    // The hook runs while NewPCBSymbolWindow is inside its dialog and takes no captures, so the
    // text goes through a static string. Hooks are cleared before returning, so a test that sets
    // its own has to do so after this call.
    static std::string typed;
    typed = description;
    pl3::SetDialogHook(kNewObjectInfoDialogId, [](HWND dialog) {
      pl3::TypeDialogText(dialog, kDescriptionEdit, typed.c_str());
      pl3::ClickDialogButton(dialog, IDOK);
    });
    HWND w = NewPCBSymbolWindow(nullptr);
    pl3::ClearDialogHooks();
    return w;
  }
  CurrentWindowData* Block(HWND w) { return SymbolWindowData(w); }
  // The window's own handle: callers read through it and must not release it.
  Tower* Design(HWND w) { return Block(w)->design; }
  // Adds a record of the given type filled with zeros, for tests that look at whether it exists
  // and not at what it holds.
  void Put(const Tower* parent, std::uint16_t code, std::uint32_t size = 4) {
    std::vector<std::uint8_t> bytes(size, 0);
    Tower* t = InsertEntity(parent, size, code, bytes.data());
    ReleaseTower(&t);
  }
  // A pad-stack instance of the symbol, named when a name is given.
  void AddPad(const Tower* symbol, const char* name) {
    Tower* pad = InsertEmptyEntity(symbol, Type_PadStackInstanceHier);
    Put(pad, Type_PadStackInfo, sizeof(PadStackInfoRecord));
    if (name) SetPadLabel(pad, name);
    ReleaseTower(&pad);
  }
  // A Designator group with its text, and a placed copy when asked.
  void AddDesignator(const Tower* symbol, bool placed) {
    Tower* group = InsertEmptyEntity(symbol, Type_Designator);
    SetDesignatorText(group, "U?");
    if (placed) {
      Tower* copy = InsertEmptyEntity(group, Type_DesignatorData);
      ReleaseTower(&copy);
    }
    ReleaseTower(&group);
  }
  void SetOptions(const Tower* symbol, std::uint32_t options) {
    // Deleting first keeps it to one options record, since InsertEntity adds a child beside those
    // already there.
    DeleteChildEntities(symbol, Type_SymbolOptions);
    Tower* t = InsertEntity(symbol, sizeof options, Type_SymbolOptions, &options);
    ReleaseTower(&t);
  }
  std::string LastMessage() const {
    // Searched from the newest back, and boxes only. The result is empty when no box came, so
    // tests clear the records before the command they check.
    for (auto it = pl3::ResponderRecords().rbegin(); it != pl3::ResponderRecords().rend(); ++it)
      if (it->kind == pl3::ResponderKind::MessageBox) return it->caption + ": " + it->text;
    return "";
  }
  // The records as written, without those of this run and the log, to which
  // each opening adds its line.
  static std::vector<std::uint8_t> Records(const Tower* design) {
    std::vector<std::uint16_t> skipped = RecordsOfTheRun();
    skipped.push_back(Type_ConsoleLines);
    return WriteRecordStream(TowerEntity(design), skipped);
  }
  // Save As into the library under the item name, the dialogs answered.
  int SaveAs(HWND w, const std::string& file, const char* name) {
    librarytest::AnswerSaveAs(file, name);
    const int saved = SavePCBSymbolWindow(w, 1);
    pl3::ClearDialogHooks();
    return saved;
  }
  // The stored item opened in a new window as the open command does.
  HWND Reopen(const std::string& file, const char* itemPath) {
    return librarytest::OpenStoredItem(file, itemPath, &NewPCBSymbolWindow);
  }
  std::size_t Children() const {
    std::size_t n = 0;
    // Counts the windows directly under the MDI client, to show that a cancelled New Symbol left
    // none behind.
    for (HWND c = GetWindow(MDIClientWindow, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++n;
    return n;
  }

  HWND frame = nullptr;
  std::string dir;
  std::uint32_t savedMasks[2] = {};
};

TEST_F(PcbSymbolWindowTest, NewSymbolMakesASymbolDefinitionWithItsRecordsAndCancelMakesNothing) {
  HWND w = NewSymbol("Quad flat pack");
  ASSERT_NE(w, nullptr);
  char name[32] = {};
  GetClassNameA(w, name, sizeof name);
  EXPECT_STREQ(name, "SYMBOL_CHILD");
  CurrentWindowData* b = Block(w);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->editorKind, kEditorPcbSymbol);
  EXPECT_EQ(LastLevel(b->design).typeCode, Type_SymbolDefinition);
  HWND stored = nullptr;
  ASSERT_NE(GetEntityData(b->design, kRecordDocumentWindow), nullptr);
  // The record holds the window handle as raw bytes, so it is copied out and compared with the
  // window itself.
  std::memcpy(&stored, GetEntityData(b->design, kRecordDocumentWindow), sizeof stored);
  EXPECT_EQ(stored, w);
  EXPECT_STREQ(static_cast<const char*>(GetEntityData(b->design, Type_Description)), "Quad flat pack");
  std::uint32_t version = 0;
  std::memcpy(&version, GetEntityData(b->design, Type_DesignVersion), 4);
  EXPECT_EQ(version, kPcbSymbolDesignVersion);
  EXPECT_EQ(ActiveWindowData, b);

  // NewSymbol has cleared its hook, so a new one answers Cancel. The creation must then give null
  // and leave no half-made window under the MDI client.
  pl3::SetDialogHook(kNewObjectInfoDialogId, [](HWND dialog) { pl3::ClickDialogButton(dialog, IDCANCEL); });
  const std::size_t before = Children();
  EXPECT_EQ(NewPCBSymbolWindow(nullptr), nullptr);
  EXPECT_EQ(Children(), before);
}

TEST_F(PcbSymbolWindowTest, TheTypeSwitchIsRefusedWhileTheSymbolHoldsWhatTheOtherTypeCannot) {
  struct Case {
    const char* what;
    std::uint32_t options;  // before
    // A plain function pointer, so each lambda is handed the fixture in order to reach its
    // helpers.
    void (*setUp)(PcbSymbolWindowTest&, const Tower*);
    UINT command;
    const char* message;  // "caption: text", or "" when none
    std::uint32_t after;
  };
  const char* kMechanicalCaption = "Change to mechanical symbol: ";
  // The messages live in named strings because the table keeps bare pointers from c_str(), which
  // must stay valid through the loop.
  const std::string namedPad = std::string(kMechanicalCaption) +
                               "Electrical pads have already been defined - cannot change to mechanical symbol.";
  const std::string designator =
      std::string(kMechanicalCaption) + "Designator has already been defined - cannot change to mechanical symbol.";
  const std::string outline = "Change to electrical symbol: Board Outline objects already been defined - cannot "
                              "change to electrical symbol.";
  // Command 2011 asks for the mechanical type, options 1, and 2047 for the electrical type,
  // options 0. What blocks the first is a named pad or a placed designator; what blocks the second
  // is a board outline. These do not matter to a switch that is already made: an electrical symbol
  // with an outline answers 2047 in silence.
  const Case cases[] = {
      {"a named pad", 0, [](PcbSymbolWindowTest& t, const Tower* s) {
         // An unnamed pad beside the named one shows that a single name among the pads is enough
         // to refuse.
         t.AddPad(s, nullptr);
         t.AddPad(s, "a1");
       },
       2011, namedPad.c_str(), 0},
      {"unnamed pads only", 0, [](PcbSymbolWindowTest& t, const Tower* s) { t.AddPad(s, nullptr); }, 2011, "", 1},
      {"a designator", 0, [](PcbSymbolWindowTest& t, const Tower* s) { t.AddDesignator(s, true); }, 2011,
       designator.c_str(), 0},
      // What a cancelled first Designator Locator leaves: the group, no copy.
      {"a designator group without a placed copy", 0,
       [](PcbSymbolWindowTest& t, const Tower* s) { t.AddDesignator(s, false); }, 2011, "", 1},
      {"already mechanical", 1, [](PcbSymbolWindowTest&, const Tower*) {}, 2011, "", 1},
      {"a board outline arc", 1, [](PcbSymbolWindowTest& t, const Tower* s) { t.Put(s, Type_BoardOutlineArc, 116); },
       2047, outline.c_str(), 1},
      {"a board outline line", 1, [](PcbSymbolWindowTest& t, const Tower* s) { t.Put(s, Type_BoardOutlineLine, 68); },
       2047, outline.c_str(), 1},
      {"nothing in the way", 1, [](PcbSymbolWindowTest&, const Tower*) {}, 2047, "", 0},
      // A symbol from a file may hold both: each way is refused.
      {"named pads and an outline, to mechanical", 0,
       [](PcbSymbolWindowTest& t, const Tower* s) {
         t.AddPad(s, "1");
         t.Put(s, Type_BoardOutlineLine, 68);
       },
       2011, namedPad.c_str(), 0},
      {"named pads and an outline, to electrical", 1,
       [](PcbSymbolWindowTest& t, const Tower* s) {
         t.AddPad(s, "1");
         t.Put(s, Type_BoardOutlineLine, 68);
       },
       2047, outline.c_str(), 1},
      {"already electrical", 0, [](PcbSymbolWindowTest& t, const Tower* s) { t.Put(s, Type_BoardOutlineLine, 68); },
       2047, "", 0},
  };
  for (const Case& c : cases) {
    HWND w = NewSymbol();
    ASSERT_NE(w, nullptr) << c.what;
    Tower* s = Design(w);
    if (c.options) SetOptions(s, c.options);
    c.setUp(*this, s);
    // Setting up may itself note a change, so the note is removed just before the command; one
    // found afterwards is the command's own.
    DeleteChildEntities(s, kRecordModifiedNote);
    pl3::ClearResponderRecords();
    SendMessageA(w, WM_COMMAND, c.command, 0);
    EXPECT_EQ(LastMessage(), c.message) << c.what;
    EXPECT_EQ(Options(s), c.after) << c.what;
    // No record is made when nothing changes: an electrical symbol that stays so has 0, one
    // switched from 0 to 1 gets 1, and one that had a record keeps exactly 1.
    EXPECT_EQ(CountChildren(s, Type_SymbolOptions), c.options || c.after != c.options ? 1u : 0u) << c.what;
    EXPECT_EQ(GetEntityData(s, kRecordModifiedNote) != nullptr, c.after != c.options) << c.what;
    EXPECT_EQ(IsNonElectricalSymbol(s), static_cast<int>(c.after)) << c.what;
    // The frame's menus follow the type: the checks, "&Pad..." on an electrical
    // symbol and "Mechanical &Pad..." on a mechanical one, "Pad &Matrix..." only
    // on an electrical one.
    HMENU bar = GetMenu(frame);
    ASSERT_NE(bar, nullptr) << c.what;
    EXPECT_EQ((GetMenuState(bar, 2011, MF_BYCOMMAND) & MF_CHECKED) != 0, c.after == 1) << c.what;
    EXPECT_EQ((GetMenuState(bar, 2047, MF_BYCOMMAND) & MF_CHECKED) != 0, c.after == 0) << c.what;
    char pad[64] = {};
    GetMenuStringA(bar, 200, pad, sizeof pad, MF_BYCOMMAND);
    const std::string padText(pad);
    // The text is cut at the tab, which separates the label from the shortcut key.
    EXPECT_EQ(padText.substr(0, padText.find('\t')), c.after == 0 ? "&Pad..." : "Mechanical &Pad...") << c.what;
    // GetMenuState gives -1 for a command the menu does not hold, so this tells whether Pad Matrix
    // is there at all, not whether it is greyed.
    EXPECT_EQ(GetMenuState(bar, 2492, MF_BYCOMMAND) != static_cast<UINT>(-1), c.after == 0) << c.what;
    SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);
  }
}

TEST_F(PcbSymbolWindowTest, PadNamingAndTheDesignatorLocatorEnterTheirModes) {
  HWND w = NewSymbol();
  ASSERT_NE(w, nullptr);
  CurrentWindowData* b = Block(w);
  // Each tool is cancelled before the next command, so that the mode seen is the one this command
  // entered.
  for (auto [command, mode] : {std::pair{214u, 31}, {232u, 41}}) {
    SendMessageA(w, WM_COMMAND, command, 0);
    EXPECT_EQ(b->EditMode, mode) << command;
    CancelCurrentOperation(w, b);
  }
  // Editing a designator copy needs one to edit.
  pl3::ClearResponderRecords();
  SendMessageA(w, WM_COMMAND, 227, 0);
  EXPECT_EQ(LastMessage(), "Edit Designator: No designators have been placed");
  EXPECT_EQ(b->EditMode, 0);
  // The first designator locator follows the cursor (mode 33) as a new copy.
  pl3::ClearResponderRecords();
  SendMessageA(w, WM_COMMAND, 206, 0);
  EXPECT_EQ(b->EditMode, 33);
  ASSERT_NE(b->TemporaryEntity, nullptr);
  // It starts on the grid point under the cross-hair, not on the raw cursor.
  pl3::Point grid = b->Cursor;
  // SnapXY changes the copy in place, so the block's raw cursor stays as it was and the anchor can
  // be compared with the snapped point.
  SnapXY(&grid.x, &grid.y, 0);
  EXPECT_EQ(b->AnchorPoint.x, grid.x);
  EXPECT_EQ(b->AnchorPoint.y, grid.y);
  const auto* start = static_cast<const pl3::Transform*>(GetEntityData(b->TemporaryEntity, Type_Transform));
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->tx, grid.x);
  EXPECT_EQ(start->ty, grid.y);
  EXPECT_EQ(LastMessage(), "");
  // Cancelled, it may be placed again: the group it leaves holds no copy.
  CancelCurrentOperation(w, b);
  // The group made for the cancelled locator is still under the symbol. The second 206 must not
  // take it for a placed designator, which it would if it looked for the group alone.
  ASSERT_NE(GetEntityData(Design(w), Type_Designator), nullptr);
  SendMessageA(w, WM_COMMAND, 206, 0);
  EXPECT_EQ(b->EditMode, 33);
  EXPECT_EQ(LastMessage(), "");
  CancelCurrentOperation(w, b);
  SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);

  // A symbol that has its Designator refuses another and stays idle.
  HWND other = NewSymbol();
  ASSERT_NE(other, nullptr);
  // This symbol does have a placed copy in its group, the difference that makes 206 refuse.
  AddDesignator(Design(other), true);
  pl3::ClearResponderRecords();
  SendMessageA(other, WM_COMMAND, 206, 0);
  EXPECT_EQ(LastMessage(),
            "Insert Designator Locator: A designator locator has already been placed on this symbol.");
  EXPECT_EQ(Block(other)->EditMode, 0);
  EXPECT_EQ(Block(other)->TemporaryEntity, nullptr);
}

TEST_F(PcbSymbolWindowTest, EditTextRefusesSeveralSelectedTextsUnderTheSymbolCaption) {
  HWND w = NewSymbol();
  ASSERT_NE(w, nullptr);
  CurrentWindowData* b = Block(w);
  b->EditMode = 39;
  for (const char* text : {"one", "two"}) {
    std::vector<std::uint8_t> payload(TextStoredSize(3), 0);
    std::memcpy(payload.data() + offsetof(TextPayload, text), text, 3);
    // Both texts are entered in the selection as primary with a working copy, as two selected
    // texts would be. They must stop the command before its dialog: the hook counts openings, and
    // the count has to stay at 0.
    SelectionInfo* r = NewSelectionInfo(&b->SelectionList);
    ASSERT_NE(r, nullptr);
    r->flags = kSelectionPrimary;
    r->workingCopy = InsertEntity(Design(w), static_cast<std::uint32_t>(payload.size()), Type_Text, payload.data());
  }
  static int dialogs;
  dialogs = 0;
  pl3::SetDialogHook("StringDialogEx", [](HWND dialog) {
    ++dialogs;
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  pl3::ClearResponderRecords();
  SendMessageA(w, WM_COMMAND, 432, 0);
  EXPECT_EQ(LastMessage(), "Symbol Edit Text: You cannot edit multiple text objects");
  EXPECT_EQ(dialogs, 0);
}

TEST_F(PcbSymbolWindowTest, AnInactiveWindowResizedRedrawsWithItsOwnBlockAndGivesTheActiveOneBack) {
  HWND first = NewSymbol();
  ASSERT_NE(first, nullptr);
  SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(first), 0);
  HWND second = NewSymbol();
  ASSERT_NE(second, nullptr);
  // Confirms that the second window is the active one before anything is measured; otherwise a
  // message to the first window would prove nothing.
  ASSERT_EQ(reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0)), second);
  ASSERT_EQ(ActiveWindowData, Block(second));
  // The inactive window resized redraws itself (481) with its own block for
  // the while; editing goes on in the active window's design afterwards.
  SendMessageA(first, WM_SIZE, 0, MAKELPARAM(320, 240));
  EXPECT_EQ(ActiveWindowData, Block(second)) << "the active window keeps its block";
  // The redraw command is also sent on its own, without a resize, as it too borrows the block of
  // the window it goes to.
  SendMessageA(first, WM_COMMAND, 481, 0);
  EXPECT_EQ(ActiveWindowData, Block(second));
  SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(second), 0);
}

TEST_F(PcbSymbolWindowTest, InformationShowsACopyOfTheSymbolOnlyWhileIdle) {
  HWND w = NewSymbol();
  ASSERT_NE(w, nullptr);
  static int shown;
  static std::uint32_t kindShown;
  static bool sameEntity;
  static const Tower* design;
  shown = 0;
  design = Design(w);
  pl3::SetDialogHook("LIBRARYINFODLG", [](HWND dialog) {
    ++shown;
    kindShown = InformationKind;
    // Two different Tower handles may stand on one entity. The dialog must have its own handle on
    // the same symbol, so that the window's handle is not the one given up when the dialog ends.
    sameEntity = InformationTower && InformationTower != design &&
                 TowerEntity(InformationTower) == TowerEntity(design);
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  // The mode is set by hand to make the window look busy, with no tool behind it. The command must
  // neither open the dialog nor reset the mode.
  Block(w)->EditMode = 33;
  SendMessageA(w, WM_COMMAND, 2009, 0);
  EXPECT_EQ(shown, 0) << "not while a tool runs";
  EXPECT_EQ(Block(w)->EditMode, 33);
  Block(w)->EditMode = 0;
  SendMessageA(w, WM_COMMAND, 2009, 0);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(kindShown, static_cast<std::uint32_t>(kInfoSymbol));
  EXPECT_TRUE(sameEntity) << "a duplicate Tower on the symbol";
  EXPECT_EQ(InformationTower, nullptr);
}

TEST_F(PcbSymbolWindowTest, PerformDrcReportsFailuresByTheMasksAndAPassRemovesEveryMarker) {
  HWND w = NewSymbol();
  ASSERT_NE(w, nullptr);
  Tower* s = Design(w);
  struct Case {
    const char* what;
    std::uint32_t failures, errorMask, warningMask;
    bool passes;
  };
  // A failure counts when it is in the error mask, in the warning mask or in a fixed set that no
  // mask can switch off. So 0x4 with masks 0x8 and 0x20 passes, as 0x4 & 0x28 is 0, while the same
  // 0x4 with warning mask 0x4 is reported. 0x1 and 0x400000 are reported with both masks 0.
  const Case cases[] = {
      {"no failure", 0, 0xFFFFFFFF, 0xFFFFFFFF, true},
      {"a failure neither mask nor the fixed set holds", 0x4, 0x8, 0x20, true},
      {"a failure the warning mask holds", 0x4, 0, 0x4, false},
      {"a failure the error mask holds", 0x40, 0x40, 0, false},
      {"a failure that always counts", 0x1, 0, 0, false},
      {"the last bit that always counts", 0x400000, 0, 0, false},
  };
  for (const Case& c : cases) {
    // Three markers, so that a pass that deletes just the first one found would be noticed.
    for (int k = 0; k < 3; ++k) Put(s, kSymbolCheckMarker, 8);
    gSymbolFailures = c.failures;
    ItemCheckErrorMask = c.errorMask;
    ItemCheckWarningMask = c.warningMask;
    gReports.clear();
    pl3::ClearResponderRecords();
    SendMessageA(w, WM_COMMAND, 235, 0);
    if (c.passes) {
      EXPECT_EQ(LastMessage(), "Perform DRC: Symbol passed DRC") << c.what;
      EXPECT_TRUE(gReports.empty()) << c.what;
      EXPECT_EQ(CountChildren(s, kSymbolCheckMarker), 0u) << c.what;
    } else {
      EXPECT_EQ(LastMessage(), "") << c.what;
      ASSERT_EQ(gReports.size(), 1u) << c.what;
      // The report gets the failure bits as the check returned them, together with both masks;
      // telling errors from warnings is left to the report.
      EXPECT_EQ(gReports[0], (std::vector<std::uint32_t>{c.failures, c.errorMask, c.warningMask})) << c.what;
      EXPECT_EQ(CountChildren(s, kSymbolCheckMarker), 3u) << c.what << ": the markers stay";
    }
    // The failing cases leave their three markers; without this the next case would count six.
    DeleteChildEntities(s, kSymbolCheckMarker);
  }
}

TEST_F(PcbSymbolWindowTest, TheOptionsDialogShowsAndStoresEachRowInTheTwoMasks) {
  HWND w = NewSymbol();
  ASSERT_NE(w, nullptr);
  // Surface mount and through hole: an error; both sides: a warning; origin: ignored.
  ItemCheckErrorMask = 0x40 | 0x1000000;
  ItemCheckWarningMask = 0x20 | 0x2000000;
  static std::vector<int> checked;
  static int modeInside;
  checked.clear();
  modeInside = -1;
  static HWND symbolWindow;
  symbolWindow = w;
  pl3::SetDialogHook(kSymbolDRCOptionsDialogId, [](HWND dialog) {
    // Each row has three buttons in the order ignore, warning, error: 600 to 602 for through hole,
    // bit 0x40; 603 to 605 for both sides, 0x20; 609 to 611 for origin, 0x8. The masks set above
    // therefore show as 602, 604 and 609.
    for (int id : {600, 601, 602, 603, 604, 605, 609, 610, 611})
      if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) checked.push_back(id);
    modeInside = SymbolWindowData(symbolWindow)->EditMode;
    // Through hole: ignore; both sides: error; origin: warning.
    SendMessageA(GetDlgItem(dialog, 600), BM_CLICK, 0, 0);
    SendMessageA(GetDlgItem(dialog, 605), BM_CLICK, 0, 0);
    SendMessageA(GetDlgItem(dialog, 610), BM_CLICK, 0, 0);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  DeleteChildEntities(Design(w), kRecordModifiedNote);
  SendMessageA(w, WM_COMMAND, 516, 0);
  EXPECT_EQ(checked, (std::vector<int>{602, 604, 609}));
  EXPECT_EQ(modeInside, Mode_ModalLibraryDialog);
  EXPECT_EQ(Block(w)->EditMode, 0);
  // Ignore took 0x40 out of the error mask, error moved 0x20 from the warning mask to the error
  // mask, and warning put 0x8 into the warning mask. The bits 0x1000000 and 0x2000000 belong to
  // none of these rows and must come through unchanged.
  EXPECT_EQ(ItemCheckErrorMask, 0x20u | 0x1000000u) << "the other bits are kept";
  EXPECT_EQ(ItemCheckWarningMask, 0x8u | 0x2000000u);
  EXPECT_NE(GetEntityData(Design(w), kRecordModifiedNote), nullptr);

  pl3::SetDialogHook(kSymbolDRCOptionsDialogId, [](HWND dialog) {
    // This click would set bit 0x40 again if it were stored; Cancel has to throw it away.
    SendMessageA(GetDlgItem(dialog, 602), BM_CLICK, 0, 0);
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  SendMessageA(w, WM_COMMAND, 516, 0);
  EXPECT_EQ(ItemCheckErrorMask, 0x20u | 0x1000000u) << "Cancel stores nothing";
}

TEST_F(PcbSymbolWindowTest, ADroppedPadStackIsPlacedAtTheDropPointAndOtherKindsBeep) {
  // A checked pad stack and a shape of the same name saved into a library.
  HWND w = NewSymbol();
  ASSERT_NE(w, nullptr);
  const std::string file = dir + "/Pads.p3l";
  static std::string typed;
  typed = "Round60";
  pl3::SetDialogHook("EnterTextDlg", [](HWND dialog) {
    pl3::TypeDialogText(dialog, 72, typed.c_str());
    pl3::ClickDialogButton(dialog, IDOK);
  });
  const LibraryItemKind padKind{kItemPadStack, "Save Pad Stack As", "Enter pad stack name", "Pad"};
  const LibraryItemKind shapeKind{kItemShape, "Save Shape As", "Enter shape name", "Shape"};
  // Both items are saved under the one name Round60 in the one file, so a drop has to go by the
  // type after the question mark. Each gets a completion record without failure bits.
  for (const LibraryItemKind* kind : {&padKind, &shapeKind}) {
    CurrentWindowData* item =
        kind == &padKind ? CreatePadStackData(w, nullptr) : CreateShapeData(w, nullptr);
    ASSERT_NE(item, nullptr);
    const CompletionInfoRecord passed{LastLevel(item->design).typeCode, 0, 0, 0, 0};
    Tower* info = InsertEntity(item->design, sizeof passed, Type_CompletionInfo, &passed);
    ReleaseTower(&info);
    pl3::PushPathAnswer(file);
    EXPECT_EQ(SaveLibraryItemWindowAs(w, *item, *kind), 1);
    // The item blocks have no window to clean up after them, so the design, its handle, the
    // block's contents and the block itself are given up here in that order.
    DeleteEntity(item->design);
    ReleaseTower(&item->design);
    FreeWindowData(*item);
    delete item;
  }
  pl3::ClearDialogHooks();
  // The item blocks are gone, so the active block has to be the symbol window's again before a
  // drop is handled.
  ActiveWindowData = Block(w);

  Tower* s = Design(w);
  const int beeps = pl3::BeepCount();
  pl3::ClearResponderRecords();
  // The drop carries the item path, the container and the point in pixels. It lives on the stack,
  // which is enough because SendMessage returns after the window has handled it.
  const LibraryItemDrop shape{"\\Round60?shape", file.c_str(), 10, 20};
  SendMessageA(w, kLibraryDropMessage, reinterpret_cast<WPARAM>(&shape), 0);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_TRUE(pl3::ResponderRecords().empty()) << "the shape is not even read";
  EXPECT_EQ(CountChildren(s, Type_ShapeDefinition), 0u);
  EXPECT_EQ(CountChildren(s, Type_PadStackInstanceHier), 0u);
  EXPECT_EQ(CountChildren(s, Type_PadStackDefinition), 0u);

  CurrentWindowData* b = Block(w);
  // With these values the drop at pixel (10, 20) lands at (10 + 100) * 1000 = 110000 and (20 +
  // 200) * 1000 = 220000, the numbers snapped below.
  b->ViewOriginX = 100;
  b->ViewOriginY = 200;
  b->Zoom = 1000;
  const LibraryItemDrop pad{"\\Round60?PadStack", file.c_str(), 10, 20};
  SendMessageA(w, kLibraryDropMessage, reinterpret_cast<WPARAM>(&pad), 0);
  ASSERT_EQ(CountChildren(s, Type_PadStackDefinition), 1u);
  // The pad, held on the cursor as the selection, refers to the loaded stack
  // and puts the stack's origin on the grid point at the drop point, (pixel +
  // origin) x zoom, as a pad from "Pad..." is put on the cross-hair's grid.
  Tower* stack = GetChildTower(s, Type_PadStackDefinition);
  ASSERT_TRUE(stack && FindNextEntity(stack));
  LastLevel(stack).flags |= kLevelPositioned;
  const NodeRef stackRef = NodeRefOf(TowerEntity(stack));
  // Used when the stack has no origin record of its own.
  std::int32_t origin[2] = {1005840000, 1005840000};
  if (const void* o = GetEntityData(stack, Type_Origin)) std::memcpy(origin, o, sizeof origin);
  ReleaseTower(&stack);
  std::vector<std::pair<std::int32_t, std::int32_t>> placed;
  Tower* pads = GetChildTower(s, Type_PadStackInstanceHier);
  while (pads && FindNextEntity(pads)) {
    LastLevel(pads).flags |= kLevelPositioned;
    const auto* p = static_cast<const PadStackInfoRecord*>(GetEntityData(pads, Type_PadStackInfo));
    if (p && p->definition == stackRef) placed.emplace_back(p->transform.tx, p->transform.ty);
  }
  ReleaseTower(&pads);
  ASSERT_EQ(placed.size(), 1u);
  std::int32_t dropX = 110000, dropY = 220000;
  SnapXY(&dropX, &dropY, 0);
  // The pad's translation is the snapped point minus the stack's origin. The subtraction is done
  // on unsigned values because these wrap by definition, while a signed overflow would be
  // undefined.
  EXPECT_EQ(placed[0].first, static_cast<std::int32_t>(static_cast<std::uint32_t>(dropX) - static_cast<std::uint32_t>(origin[0])));
  EXPECT_EQ(placed[0].second, static_cast<std::int32_t>(static_cast<std::uint32_t>(dropY) - static_cast<std::uint32_t>(origin[1])));
  EXPECT_NE(GetEntityData(s, kRecordModifiedNote), nullptr);
}

TEST_F(PcbSymbolWindowTest, ASavedSymbolReopensWithTheSameRecordsAndClosingAChangedOneAsks) {
  HWND w = NewSymbol("Gull wing");
  ASSERT_NE(w, nullptr);
  Tower* s = Design(w);
  AddPad(s, "1");
  AddPad(s, "2");
  SetOptions(s, 1);
  const std::string file = dir + "/Footprints.p3l";
  ASSERT_EQ(SaveAs(w, file, "SO8"), 1);
  EXPECT_FALSE(LibraryItemChanged(*Block(w)));
  // Taken after saving and before closing, since the design goes with its window. The records read
  // back from the file are measured against it.
  const std::vector<std::uint8_t> saved = Records(s);
  // An unchanged symbol closes without a question.
  pl3::ClearResponderRecords();
  SendMessageA(w, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_TRUE(pl3::ResponderRecords().empty());

  HWND again = Reopen(file, "\\SO8?pcbsymbol");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Block(again)->editorKind, kEditorPcbSymbol);
  EXPECT_EQ(Records(Design(again)), saved);
  EXPECT_EQ(CountChildren(Design(again), Type_PadStackInstanceHier), 2u);
  EXPECT_EQ(IsNonElectricalSymbol(Design(again)), 1) << "the type survives saving";

  // A changed symbol asks; Cancel keeps the window, No lets it go.
  Tower* note = InsertEmptyEntity(Design(again), kRecordModifiedNote);
  ReleaseTower(&note);
  pl3::ClearResponderRecords();
  // The answer is pushed before WM_CLOSE because the box is answered while the message is being
  // handled. Cancel must keep the window, so that the second close, answered No, still has
  // something to close.
  pl3::PushButtonAnswer(IDCANCEL);
  SendMessageA(again, WM_CLOSE, 0, 0);
  ASSERT_TRUE(IsWindow(again));
  ASSERT_FALSE(pl3::ResponderRecords().empty());
  EXPECT_EQ(pl3::ResponderRecords().back().text.rfind("Save changes to ", 0), 0u);
  pl3::PushButtonAnswer(IDNO);
  SendMessageA(again, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(again));
}

// ---- Attributes, the attribute locator and the centroid ------------------------------

// "name=value" of each attribute of the item, sorted.
std::vector<std::string> UserAttributes(const Tower* item) {
  // Each attribute keeps its name and value together in one child record, which SplitNameValuePair
  // takes apart. The strings are built before the value's handle is released, and sorted at the
  // end so that comparisons do not depend on the order in the store.
  std::vector<std::string> found;
  Tower* attributes = GetChildTower(item, Type_Attribute);
  while (attributes && FindNextEntity(attributes)) {
    LastLevel(attributes).flags |= kLevelPositioned;
    Tower* value = GetChildTower(attributes, Type_AttributeValue);
    if (const Entity* e = value ? FindNextEntity(value) : nullptr) {
      const char* name = nullptr;
      const char* text = nullptr;
      SplitNameValuePair(reinterpret_cast<const char*>(EntityPayload(e)), e->payloadSize, &name, &text);
      found.push_back(std::string(name ? name : "") + "=" + (text ? text : ""));
    }
    ReleaseTower(&value);
  }
  ReleaseTower(&attributes);
  std::sort(found.begin(), found.end());
  return found;
}

TEST_F(PcbSymbolWindowTest, EditSymbolAttributesShowsTheSymbolsAttributesAndOnlyOkChangesIt) {
  RegisterCellBoxClass(nullptr);  // the dialog's attribute grid
  HWND w = NewSymbol();
  ASSERT_NE(w, nullptr);
  CurrentWindowData* b = Block(w);
  Tower* s = Design(w);
  Tower* height = SetUserAttribute(s, "Height", "1.2mm");
  ReleaseTower(&height);
  ASSERT_EQ(UserAttributes(s), (std::vector<std::string>{"Height=1.2mm"}));

  struct Seen {
    int dialogs = 0;
    std::string caption;
    std::vector<std::string> rows;  // "name=value" of the grid's rows
    int modeInside = -1;
  };
  static Seen seen;
  static UINT closeWith;
  static HWND symbolWindow;
  symbolWindow = w;
  // Two hooks are needed: pressing the New button in the attribute dialog opens a second dialog,
  // which this one fills in and accepts while the first waits.
  pl3::SetDialogHook(kEnterNewAttributeDialogId, [](HWND dialog) {
    pl3::TypeDialogText(dialog, kNewAttributeName, "Supplier");
    pl3::TypeDialogText(dialog, kNewAttributeValue, "Acme");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  pl3::SetDialogHook(kEditAttributesDialogId, [](HWND dialog) {
    ++seen.dialogs;
    char caption[64] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    seen.caption = caption;
    HWND grid = GetDlgItem(dialog, kAttributeGrid);
    // The size packs the number of rows in its upper 16 bits.
    const int rows = static_cast<int>(CellBoxGetSize(grid) >> 16);
    for (int row = 0; row < rows; ++row) {
      const char* name = CellBoxGetCellText(grid, 0, row);
      const char* value = CellBoxGetCellText(grid, 1, row);
      seen.rows.push_back(std::string(name ? name : "") + "=" + (value ? value : ""));
    }
    seen.modeInside = SymbolWindowData(symbolWindow)->EditMode;
    // A new attribute typed in, then the dialog closed with the case's button.
    pl3::ClickDialogButton(dialog, kNewAttributeButton);
    pl3::ClickDialogButton(dialog, static_cast<int>(closeWith));
  });

  // Cancel goes first, since its round must leave the symbol as it was: the OK round expects the
  // one row Height=1.2mm again when its dialog opens.
  for (UINT button : {static_cast<UINT>(IDCANCEL), static_cast<UINT>(IDOK)}) {
    const bool ok = button == IDOK;
    seen = Seen{};
    closeWith = button;
    // Pads are being named when the command comes.
    SendMessageA(w, WM_COMMAND, 214, 0);
    ASSERT_EQ(b->EditMode, Mode_NamePad) << button;
    // The naming command has run by now, so a note found later comes from the attribute dialog.
    DeleteChildEntities(s, kRecordModifiedNote);
    SendMessageA(w, WM_COMMAND, 2340, 0);
    EXPECT_EQ(seen.dialogs, 1) << button;
    EXPECT_EQ(seen.caption, "Edit Symbol Attributes") << button;
    EXPECT_EQ(seen.rows, (std::vector<std::string>{"Height=1.2mm"})) << button << ": the symbol's own attributes";
    EXPECT_EQ(seen.modeInside, Mode_Idle) << button << ": the naming was cancelled first";
    EXPECT_EQ(b->EditMode, Mode_Idle) << button;
    if (ok) {
      EXPECT_EQ(UserAttributes(s), (std::vector<std::string>{"Height=1.2mm", "Supplier=Acme"}));
      EXPECT_NE(GetEntityData(s, kRecordModifiedNote), nullptr) << "OK records a design change";
    } else {
      EXPECT_EQ(UserAttributes(s), (std::vector<std::string>{"Height=1.2mm"})) << "Cancel keeps the attributes";
      EXPECT_EQ(GetEntityData(s, kRecordModifiedNote), nullptr) << "Cancel changes nothing";
    }
  }
}

TEST_F(PcbSymbolWindowTest, AttributeLocatorHangsTheChosenAttributeOnTheCursorInItsMode) {
  HWND w = NewSymbol();
  ASSERT_NE(w, nullptr);
  CurrentWindowData* b = Block(w);
  Tower* s = Design(w);
  b->Cursor = {500000000, 600000000};

  // The chooser cancelled: no tool, and no attribute group left behind.
  gChosenAttribute.clear();
  gAttributeChoices = 0;
  SendMessageA(w, WM_COMMAND, 2504, 0);
  EXPECT_EQ(gAttributeChoices, 1);
  EXPECT_EQ(b->EditMode, Mode_Idle);
  EXPECT_EQ(b->TemporaryEntity, nullptr);
  EXPECT_EQ(CountChildren(s, kTypeAttributeGroup), 0u);

  // A designator locator being placed is cancelled first; the chosen name
  // hangs on the cursor as a new attribute locator.
  SendMessageA(w, WM_COMMAND, 206, 0);
  ASSERT_EQ(b->EditMode, Mode_PlaceDesignator);
  // Copied now, because the next command cancels the tool behind TemporaryEntity and puts another
  // entity there.
  const std::uint16_t designatorCode = LastLevel(b->TemporaryEntity).typeCode;
  gChosenAttribute = "Value";
  // Set to 0 so that the 42 found afterwards must have been written by the command.
  SelectionMenuKind = 0;
  SendMessageA(w, WM_COMMAND, 2504, 0);
  EXPECT_EQ(b->EditMode, Mode_PlaceAttributeLocator);
  EXPECT_EQ(b->EditMode, 110);
  EXPECT_EQ(SelectionMenuKind, 42u);
  ASSERT_NE(b->TemporaryEntity, nullptr);
  EXPECT_EQ(LastLevel(b->TemporaryEntity).typeCode, kTypeAttributeLocatorGroup);
  EXPECT_NE(designatorCode, kTypeAttributeLocatorGroup);
  EXPECT_EQ(b->AnchorPoint.x, b->Cursor.x);
  EXPECT_EQ(b->AnchorPoint.y, b->Cursor.y);
  const auto* t = static_cast<const pl3::Transform*>(GetEntityData(b->TemporaryEntity, Type_Transform));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->tx, b->Cursor.x);
  EXPECT_EQ(t->ty, b->Cursor.y);
  // It belongs to an attribute group of the symbol under the chosen name.
  Tower* group = GetEnclosingTower(b->TemporaryEntity, kTypeAttributeGroup);
  // GetEnclosingTower climbs from the locator to its group and gives a new handle, released below.
  // The name is compared before that, as it may lie inside the group's records.
  ASSERT_NE(group, nullptr);
  const char* name = GetNewestChildText(group, kTypeAttributeName);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "Value");
  ReleaseTower(&group);
  EXPECT_EQ(CountChildren(s, kTypeAttributeGroup), 1u);
  CancelCurrentOperation(w, b);
}

TEST_F(PcbSymbolWindowTest, AutoPlaceCentroidStoresOneCentroidAtThePadsMeanAfterCancellingTheTool) {
  HWND w = NewSymbol();
  ASSERT_NE(w, nullptr);
  CurrentWindowData* b = Block(w);
  Tower* s = Design(w);

  // No pads: said, and nothing stored.
  pl3::ClearResponderRecords();
  SendMessageA(w, WM_COMMAND, 2262, 0);
  EXPECT_EQ(LastMessage(),
            "Auto Place Centroid: No pads have placed for this symbol - centroid position cannot be calculated.");
  EXPECT_EQ(CountChildren(s, Type_Centroid), 0u);

  // A pad stack whose origin is (1000, -2000) placed three times.
  Tower* stack = InsertEntity(s, 4, Type_PadStackDefinition, "PAD");
  const std::int32_t origin[3] = {1000, -2000, 0};
  Tower* o = InsertEntity(stack, sizeof origin, Type_Origin, origin);
  ReleaseTower(&o);
  // Taken before the handle is released; each instance names its stack by this reference.
  const std::uint32_t stackRef = NodeRefOf(TowerEntity(stack));
  ReleaseTower(&stack);
  // The offsets from the first pad are 0, 300 and 601 in x and 0, 1 and 3 in y. Their means, 901 /
  // 3 = 300.33 and 4 / 3 = 1.33, are no whole numbers, which shows how the result is truncated.
  const pl3::Point at[] = {{500000000, 600000000}, {500000300, 600000001}, {500000601, 600000003}};
  for (const pl3::Point& p : at) {
    Tower* pad = InsertEmptyEntity(s, Type_PadStackInstanceHier);
    PadStackInfoRecord info{};
    info.definition = stackRef;
    info.transform = pl3::kIdentityTransform;
    info.transform.tx = p.x;
    info.transform.ty = p.y;
    Tower* i = InsertEntity(pad, sizeof info, Type_PadStackInfo, &info);
    ReleaseTower(&i);
    ReleaseTower(&pad);
  }

  // The designator locator being placed is cancelled first, so the centroid goes in.
  SendMessageA(w, WM_COMMAND, 206, 0);
  ASSERT_EQ(b->EditMode, Mode_PlaceDesignator);
  DeleteChildEntities(s, kRecordModifiedNote);
  pl3::ClearResponderRecords();
  SendMessageA(w, WM_COMMAND, 2262, 0);
  EXPECT_EQ(LastMessage(), "");
  EXPECT_EQ(b->EditMode, Mode_Idle);
  ASSERT_EQ(CountChildren(s, Type_Centroid), 1u);
  Tower* centroids = GetChildTower(s, Type_Centroid);
  const Entity* stored = FindNextEntity(centroids);
  ASSERT_NE(stored, nullptr);
  ASSERT_GE(stored->payloadSize, sizeof(CentroidPayload));
  CentroidPayload c{};
  std::memcpy(&c, EntityPayload(stored), sizeof c);
  // The mean of the pad-stack origins mapped through each pad, truncated.
  EXPECT_EQ(c.position.x, 500000300 + 1000);
  EXPECT_EQ(c.position.y, 600000001 - 2000);
  EXPECT_EQ(c.direction.x, 0);
  EXPECT_EQ(c.direction.y, -2 * 585216) << "pointing up by twice the centroid's size";
  EXPECT_EQ(stored->flags & 0x4000, 0x4000) << "flagged as placed from the pads";
  ReleaseTower(&centroids);
  EXPECT_NE(GetEntityData(s, kRecordModifiedNote), nullptr);

  // A second one is refused and the first stays as it is.
  DeleteChildEntities(s, kRecordModifiedNote);
  pl3::ClearResponderRecords();
  SendMessageA(w, WM_COMMAND, 2262, 0);
  EXPECT_EQ(LastMessage(), "Auto Place Centroid: A centroid has already been placed for this symbol.");
  EXPECT_EQ(CountChildren(s, Type_Centroid), 1u);
  EXPECT_EQ(GetEntityData(s, kRecordModifiedNote), nullptr);
}

}  // namespace
