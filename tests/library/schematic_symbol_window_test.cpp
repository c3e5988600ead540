// The schematic symbol editor window in a frame of the test's own: a new
// symbol's records, the symbol type and pin-number commands, the inactive
// repaint, the symbol origin, the automatic pin labels, and saving the symbol
// into a library and opening it again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "app/command_operations.h"
#include "app/consoles.h"
#include "app/core_utilities.h"
#include "app/frame_editing_commands.h"
#include "app/frame_menus.h"
#include "app/library_window_seams.h"
#include "app/open_requests.h"
#include "app/settings_block.h"
#include "app/small_dialogs.h"
#include "edit/edit_modes.h"
#include "edit/mouse_road.h"
#include "edit/window_data.h"
#include "library/function_table.h"
#include "library/pin_dialogs.h"
#include "edit/insert_pin_seams.h"
#include "objects/attribute_services.h"
#include "platform/controls.h"
#include "ui/cell_box.h"
#include "library/schematic_symbol_window.h"
#include "objects/graphic_records.h"
#include "objects/locator_dispatch.h"
#include "objects/real_size.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/dialog_hooks.h"
#include "platform/mdi.h"
#include "platform/responder.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/item_stream.h"
#include "store/node_pool.h"
#include "store/tower.h"
#include "tests/support/test_paths.h"
#include "tests/library/library_frame.h"

namespace {

// Lists the type codes of the tower's children in the order the walk meets them, with repeats
// kept, so callers can count a code or compare whole lists. A null cursor gives an empty list, and
// the cursor is released on both paths.
std::vector<std::uint16_t> ChildCodes(const Tower* t) {
  std::vector<std::uint16_t> codes;
  Tower* c = GetAllChildrenTower(t);
  while (c && FindNextEntity(c)) codes.push_back(TowerEntity(c)->typeCode);
  ReleaseTower(&c);
  return codes;
}

// Each comparison adds 0 or 1, so a code that isn't among the children gives 0. Tests for absence
// use the same call as tests for an exact count.
int CountOf(const Tower* t, std::uint16_t code) {
  int n = 0;
  for (std::uint16_t c : ChildCodes(t)) n += c == code;
  return n;
}

// Reads the record as a zero-terminated string. A missing record and an empty string both come
// back as "", so a test that must tell them apart also checks CountOf.
std::string Text(const Tower* t, std::uint16_t code) {
  const char* text = static_cast<const char*>(GetEntityData(t, code));
  return text ? text : "";
}

// Copies four bytes out instead of casting, so the alignment of the record's data doesn't matter.
// A missing record reads as 0, the same as a stored 0, and a test that cares about the difference
// asserts the count first.
std::uint32_t Word(const Tower* t, std::uint16_t code) {
  std::uint32_t v = 0;
  if (const void* data = GetEntityData(t, code)) std::memcpy(&v, data, sizeof v);
  return v;
}

class SchematicSymbolWindowTest : public testing::Test {
 protected:
  // The frame has to exist before anything is opened in it. The setting is put at 1 so that the
  // new-object dialog appears, because NewSymbol answers through that dialog. A failed ASSERT here
  // keeps the test body from running, but TearDown still runs.
  void SetUp() override {
    frame = librarytest::OpenLibraryFrame();
    ASSERT_NE(frame, nullptr);
    SaveShowInitialiseWindowValue(1);
    ASSERT_NE(RegisterSchematicSymbolWindowClass(nullptr), 0);
    dir = pl3test::MakeTempDir("symbol");
  }
  // Windows does not unregister a class while a window of it still exists, so the frame is closed
  // first.
  void TearDown() override {
    librarytest::CloseLibraryFrame(frame);
    UnregisterClassA("LIBRARY_CHILD", nullptr);
  }

  // WM_MDIGETACTIVE returns the handle of the active child as the message result, or null when
  // there is none.
  HWND ActiveChild() { return reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0)); }

  // A new symbol through "Create New Schematic Symbol" answered with the text.
  HWND NewSymbol(const char* description = "", bool cancel = false) {
    // The hook lambda captures nothing, so it can reach the description and the choice of button
    // only through statics. They are filled again on each call, before the dialog can open.
    static std::string text;
    static bool cancelIt;
    text = description;
    cancelIt = cancel;
    pl3::SetDialogHook(kNewObjectInfoDialogId, [](HWND dialog) {
      pl3::TypeDialogText(dialog, kDescriptionEdit, text.c_str());
      pl3::ClickDialogButton(dialog, cancelIt ? IDCANCEL : IDOK);
    });
    // This is a global shared with other opening code. It is cleared so that a value left by an
    // earlier step doesn't carry over into this window.
    OpenRequestFlags = 0;
    HWND window = NewSchematicSymbolWindow(nullptr);
    pl3::ClearDialogHooks();
    // A maximized child is brought back to its normal size. After a cancel the handle is null and
    // the message is not sent.
    if (window) SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(window), 0);
    return window;
  }
  // The pointer belongs to the window's block. The tests read and insert through it but don't
  // release it, and it must not be used once the window is destroyed.
  const Tower* Design(HWND w) { return SchematicSymbolWindowData(w)->design; }
  // SendMessage returns after the window has handled the command, so the records can be checked on
  // the very next line.
  void Command(HWND w, UINT id) { SendMessageA(w, WM_COMMAND, id, 0); }
  // Puts a pin record straight into the design, past the window's own commands. The tower that
  // comes back is just a handle on it: releasing the handle leaves the pin in the design.
  void AddPin(HWND w) {
    Tower* pin = InsertEmptyEntity(Design(w), Type_SymbolPin);
    ReleaseTower(&pin);
  }
  // The mark of a changed symbol is the presence of this record. Its contents are not looked at.
  bool Modified(HWND w) { return GetEntityData(Design(w), kRecordModifiedNote) != nullptr; }
  // Saves the symbol into a new library under the name.
  void SaveIntoLibrary(HWND w, const std::string& file, const char* name) {
    // The answers must be in place before the command goes out, because the dialogs are answered
    // while SendMessage is still running. The hooks are cleared afterwards so they don't answer a
    // later dialog.
    librarytest::AnswerSaveAs(file, name);
    Command(w, 334);
    pl3::ClearDialogHooks();
  }
  HWND OpenFromLibrary(const std::string& file, const char* itemPath) {
    return librarytest::OpenStoredItem(file, itemPath, &NewSchematicSymbolWindow);
  }
  // Takes the changed mark away without saving, so that a later Modified speaks for the steps
  // after this point alone.
  void ClearModified(HWND w) { DeleteChildEntities(Design(w), kRecordModifiedNote); }

  HWND frame = nullptr;
  std::string dir;
};

TEST_F(SchematicSymbolWindowTest, ANewSymbolHoldsItsCreationRecordsOnly) {
  struct Case {
    const char* description;
    int descriptions;
  };
  // A typed description makes one description record. An empty one makes none at all, not a record
  // with an empty string.
  for (const Case c : {Case{"Dual op amp", 1}, Case{"", 0}}) {
    HWND w = NewSymbol(c.description);
    ASSERT_NE(w, nullptr);
    const Tower* d = Design(w);
    EXPECT_EQ(TowerEntity(d)->typeCode, kTypeSchematicSymbolItem);
    EXPECT_EQ(SchematicSymbolWindowData(w)->editorKind, kEditorSchematicSymbol);
    EXPECT_EQ(CountOf(d, Type_Date), 1);
    EXPECT_EQ(CountOf(d, Type_DesignVersion), 1);
    EXPECT_EQ(Word(d, Type_DesignVersion), 8u);
    EXPECT_EQ(CountOf(d, Type_Description), c.descriptions) << c.description;
    if (c.descriptions) {
      EXPECT_EQ(Text(d, Type_Description), c.description);
    }
    HWND stored = nullptr;
    // The design carries the handle of its own window as a record, so the bytes are copied into an
    // HWND and compared with the window just made.
    ASSERT_NE(GetEntityData(d, kRecordDocumentWindow), nullptr);
    std::memcpy(&stored, GetEntityData(d, kRecordDocumentWindow), sizeof stored);
    EXPECT_EQ(stored, w);
    ASSERT_EQ(CountOf(d, kTypeSymbolOrigin), 1);
    SymbolOriginRecord origin{};
    std::memcpy(&origin, GetEntityData(d, kTypeSymbolOrigin), sizeof origin);
    EXPECT_EQ(origin.x, 1005840000);
    EXPECT_EQ(origin.y, 1005840000);
    EXPECT_EQ(origin.flags, 0);
    // The braces turn each code into the same 16-bit type. Without that the list would mix types
    // and the loop could not deduce one.
    for (std::uint16_t absent : {std::uint16_t{Type_SymbolPin}, std::uint16_t{5000}, kTypeSpecialFunctionSymbol,
                                 kTypeNetNameGraphicSymbol})
      EXPECT_EQ(CountOf(d, absent), 0) << absent;
  }
}

TEST_F(SchematicSymbolWindowTest, CancellingTheNewObjectDialogMakesNoWindow) {
  // The cancel is checked twice: no handle comes back, and the MDI client has no child left
  // behind.
  EXPECT_EQ(NewSymbol("x", true), nullptr);
  EXPECT_EQ(GetWindow(MDIClientWindow, GW_CHILD), nullptr);
  // With the dialog switched off the symbol is made without asking.
  SaveShowInitialiseWindowValue(0);
  pl3::ClearResponderRecords();
  // NewSymbol has already cleared its hook, so nothing is set up to answer a dialog here. The
  // symbol has to come out without one, and without a description record.
  HWND w = NewSchematicSymbolWindow(nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(CountOf(Design(w), Type_Description), 0);
}

TEST_F(SchematicSymbolWindowTest, TheDialogsShowAgainChoiceIsKeptForTheNextSymbol) {
  // This hook clears the check box before pressing OK, and the choice must reach the stored
  // setting, which reads 0 afterwards. NewSymbol is not used because its hook would leave the box
  // alone.
  pl3::SetDialogHook(kNewObjectInfoDialogId, [](HWND dialog) {
    pl3::SetDialogCheck(dialog, kShowDescriptionCheck, false);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  ASSERT_NE(NewSchematicSymbolWindow(nullptr), nullptr);
  pl3::ClearDialogHooks();
  EXPECT_EQ(LoadShowInitialiseWindow(), 0);
  // The next symbol is made without the dialog.
  int asked = 0;
  // The lambda captures nothing, so the local counter is reached through a static pointer, set
  // again on each run. The counter staying at 0 proves that the dialog was skipped and not merely
  // answered.
  static int* count;
  count = &asked;
  pl3::SetDialogHook(kNewObjectInfoDialogId, [](HWND dialog) {
    ++*count;
    pl3::ClickDialogButton(dialog, IDOK);
  });
  EXPECT_NE(NewSchematicSymbolWindow(nullptr), nullptr);
  EXPECT_EQ(asked, 0);
}

TEST_F(SchematicSymbolWindowTest, ADroppedLibraryItemOnlyBeeps) {
  HWND w = NewSymbol();
  ASSERT_NE(w, nullptr);
  const std::vector<std::uint16_t> before = ChildCodes(Design(w));
  // The counter is read beforehand and compared as a difference, so beeps made earlier don't
  // matter.
  const int beeps = pl3::BeepCount();
  SendMessageA(w, WM_USER + 3, 0, 0);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  // Comparing the whole list of codes catches a record added, removed or moved, whatever its type.
  EXPECT_EQ(ChildCodes(Design(w)), before);
}

TEST_F(SchematicSymbolWindowTest, SpecialFunctionTwiceAddsOneMarkerAndTheTypesExcludeEachOther) {
  HWND w = NewSymbol();
  ASSERT_NE(w, nullptr);
  // The commands run as one chain on one window. 2328 twice leaves one special function marker,
  // 2449 swaps it for the net name marker, 2328 swaps it back, and 2347 from there leaves neither.
  Command(w, 2328);
  Command(w, 2328);
  EXPECT_EQ(CountOf(Design(w), kTypeSpecialFunctionSymbol), 1);
  EXPECT_TRUE(Modified(w));
  Command(w, 2449);
  EXPECT_EQ(CountOf(Design(w), kTypeSpecialFunctionSymbol), 0);
  EXPECT_EQ(CountOf(Design(w), kTypeNetNameGraphicSymbol), 1);
  Command(w, 2328);
  EXPECT_EQ(CountOf(Design(w), kTypeSpecialFunctionSymbol), 1);
  EXPECT_EQ(CountOf(Design(w), kTypeNetNameGraphicSymbol), 0);
  Command(w, 2347);
  EXPECT_EQ(CountOf(Design(w), kTypeSpecialFunctionSymbol), 0);
  EXPECT_EQ(CountOf(Design(w), kTypeNetNameGraphicSymbol), 0);
}

// "Electrical component" takes back only the special function marker: a net
// name graphic stays one (it becomes a component by way of "Special function
// symbol"), and a component is left as it is.
TEST_F(SchematicSymbolWindowTest, ElectricalComponentTurnsBackOnlyASpecialFunctionSymbol) {
  const struct {
    const char* what;
    UINT typeCommand;  // 0: none, a new symbol is a component
    int special, netName;  // the markers after 2347
    bool changed;
  } cases[] = {
      {"special function symbol", 2328, 0, 0, true},
      {"net name graphic", 2449, 0, 1, false},
      {"electrical component", 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HWND w = NewSymbol();
    ASSERT_NE(w, nullptr);
    if (c.typeCommand) Command(w, c.typeCommand);
    // The type command has just marked the symbol as changed. Clearing the mark here makes the
    // check below speak for 2347 alone.
    ClearModified(w);
    pl3::ClearResponderRecords();
    Command(w, 2347);
    EXPECT_EQ(CountOf(Design(w), kTypeSpecialFunctionSymbol), c.special);
    EXPECT_EQ(CountOf(Design(w), kTypeNetNameGraphicSymbol), c.netName);
    EXPECT_EQ(Modified(w), c.changed);
    EXPECT_TRUE(pl3::ResponderRecords().empty());
    // WM_MDIDESTROY removes the child without the save question that WM_CLOSE brings up for a
    // changed symbol, so no answer has to be queued.
    SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);
  }
}

TEST_F(SchematicSymbolWindowTest, TypeChangesAreRefusedWithTheirReasons) {
  struct Case {
    UINT id;
    std::uint16_t locatorKind;  // 0: a pin instead
    const char* message;
  };
  // Each row names a command, what stands in its way and the message expected. A row with kind 0
  // gets a pin, the others a locator of the given kind. Every row starts from a new symbol, so one
  // obstacle cannot hide another.
  const Case cases[] = {
      {2328, 0, "Pins have already been defined."},
      {2449, 0, "Pins have already been defined."},
      {2328, kLocatorDisplayGlobalNets, "Global Nets can only be displayed on electrical symbols."},
      {2449, kLocatorDisplayGlobalNets, "Global Nets can only be displayed on electrical symbols."},
      {2328, kLocatorDisplayNetName, "Net name attributes can only be displayed on net name graphic symbols."},
  };
  for (const Case& c : cases) {
    HWND w = NewSymbol();
    ASSERT_NE(w, nullptr);
    if (c.locatorKind) {
      // All fields but the kind stay zero, so the refusal can rest on nothing in the locator but
      // its kind.
      LocatorPayload l{};
      l.kind = c.locatorKind;
      Tower* t = InsertEntity(Design(w), sizeof l, Type_AttributeLocator, &l);
      ReleaseTower(&t);
    } else {
      AddPin(w);
    }
    ClearModified(w);
    pl3::ClearResponderRecords();
    Command(w, c.id);
    ASSERT_EQ(pl3::ResponderRecords().size(), 1u) << c.id;
    EXPECT_EQ(pl3::ResponderRecords()[0].text, c.message);
    EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Error");
    // Both counts are non-negative, so a sum of 0 shows that neither marker was added. A refused
    // command must also leave the symbol unmarked as changed.
    EXPECT_EQ(CountOf(Design(w), kTypeSpecialFunctionSymbol) + CountOf(Design(w), kTypeNetNameGraphicSymbol), 0);
    EXPECT_FALSE(Modified(w));
    SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);
  ASSERT_FALSE(IsWindow(w));
  }
  // Back to electrical is refused while a net name locator is shown.
  HWND w = NewSymbol();
  // The type has to change before the locator goes in. With a net name locator already there, 2328
  // would itself be refused, as the last row of the table shows.
  Command(w, 2328);
  LocatorPayload l{};
  l.kind = kLocatorDisplayNetName;
  Tower* t = InsertEntity(Design(w), sizeof l, Type_AttributeLocator, &l);
  ReleaseTower(&t);
  pl3::ClearResponderRecords();
  Command(w, 2347);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Net name locators are only valid types as part of special function symbols.");
  EXPECT_EQ(CountOf(Design(w), kTypeSpecialFunctionSymbol), 1);
}

TEST_F(SchematicSymbolWindowTest, PinNumberCommandsMakeAndStepTheVisibilityWord) {
  HWND w = NewSymbol();
  ASSERT_NE(w, nullptr);
  // A new symbol has no visibility word. The first of the two commands to run makes it, whichever
  // one that is.
  EXPECT_EQ(GetEntityData(Design(w), kTypePinNumberVisibility), nullptr);
  Command(w, 2509);
  ASSERT_EQ(CountOf(Design(w), kTypePinNumberVisibility), 1);
  EXPECT_EQ(Word(Design(w), kTypePinNumberVisibility), 1u);
  EXPECT_TRUE(Modified(w));
  // Other bits of the word are kept.
  *static_cast<std::uint32_t*>(GetEntityData(Design(w), kTypePinNumberVisibility)) = 0x41;
  Command(w, 2508);
  EXPECT_EQ(Word(Design(w), kTypePinNumberVisibility), 0x40u);
  Command(w, 2509);
  EXPECT_EQ(Word(Design(w), kTypePinNumberVisibility), 0x41u);
  EXPECT_EQ(CountOf(Design(w), kTypePinNumberVisibility), 1);

  HWND other = NewSymbol();
  Command(other, 2508);
  // Word also gives 0 for a missing record, so the count has to be asserted first to show that
  // 2508 really made a word holding 0.
  ASSERT_EQ(CountOf(Design(other), kTypePinNumberVisibility), 1);
  EXPECT_EQ(Word(Design(other), kTypePinNumberVisibility), 0u);
}

// The stand-in sentinel painted over a surface to see whether it is drawn again.
constexpr std::uint32_t kStale = 0x00123456;

TEST_F(SchematicSymbolWindowTest, ResizingAnInactiveWindowRepaintsItAndLeavesTheActiveBlockCurrent) {
  // The window made last becomes the active one, so the first serves as the inactive one. The
  // assertion on ActiveChild confirms this before anything is painted.
  HWND inactive = NewSymbol();
  HWND active = NewSymbol();
  ASSERT_NE(inactive, nullptr);
  ASSERT_NE(active, nullptr);
  ASSERT_EQ(ActiveChild(), active);
  CurrentWindowData* a = SchematicSymbolWindowData(active);
  CurrentWindowData* b = SchematicSymbolWindowData(inactive);
  ASSERT_EQ(ActiveWindowData, a);
  // This refers to the Surface member in the block, not to a copy. The checks after the resize
  // read buffer, width and height from the block again, since a resize may replace them.
  pl3::PlaneBitmap& surface = b->Surface;
  ASSERT_NE(surface.colourBuffer, nullptr);
  std::fill(surface.colourBuffer, surface.colourBuffer + std::size_t{surface.width} * surface.height, kStale);
  // SWP_NOACTIVATE keeps the other window active, and SWP_NOMOVE makes the zero position count for
  // nothing. The 300 by 200 is the outer size, which is why the client area is asked for
  // separately below.
  SetWindowPos(inactive, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(ActiveChild(), active);
  EXPECT_EQ(ActiveWindowData, a) << "the active window keeps its block";
  ASSERT_NE(b->Surface.colourBuffer, nullptr);
  RECT client{};
  GetClientRect(inactive, &client);
  EXPECT_GE(b->Surface.width, static_cast<std::uint32_t>(client.right));
  const std::size_t pixels = std::size_t{b->Surface.width} * b->Surface.height;
  std::size_t stale = 0;
  for (std::size_t k = 0; k < pixels; ++k) stale += b->Surface.colourBuffer[k] == kStale;
  // A few pixels may still hold the sentinel, so the bar is set at half. On a surface of 400 by
  // 200, for instance, fewer than 40000 of the 80000 pixels may be stale.
  EXPECT_LT(stale, pixels / 2) << "the inactive view was drawn again";
}

TEST_F(SchematicSymbolWindowTest, TheOriginToolMovesTheOriginToTheFineGrid) {
  HWND w = NewSymbol();
  ASSERT_NE(w, nullptr);
  CurrentWindowData* b = SchematicSymbolWindowData(w);
  // The odd 7 and 5 put the click slightly off round offsets from the starting origin, so storing
  // the click unchanged would not do. The checks allow 1828800 either way and then ask that the
  // result lie on the grid.
  SetSchematicSymbolOriginAt(w, {1005840000 + 3657600 + 7, 1005840000 - 1828800 - 5});
  SymbolOriginRecord origin{};
  std::memcpy(&origin, GetEntityData(b->design, kTypeSymbolOrigin), sizeof origin);
  // On a fine grid point near the click, not on the click itself.
  EXPECT_NEAR(origin.x, 1005840000 + 3657600, 1828800);
  EXPECT_NEAR(origin.y, 1005840000 - 1828800, 1828800);
  std::int32_t x = origin.x, y = origin.y;
  // Snapping a point that is already on the fine grid leaves it where it is, so unchanged
  // coordinates prove that the stored origin was snapped.
  SnapXYFine(&x, &y);
  EXPECT_EQ(x, origin.x);
  EXPECT_EQ(y, origin.y);
  EXPECT_TRUE(Modified(w));
  // The origin tool (mode 85) ends at the cursor, setting the origin there,
  // on the button's release, on Enter ("edit.accept") and on Accept (425).
  struct Road {
    const char* name;
    void (*accept)(HWND w, CurrentWindowData* b);
  };
  const Road roads[] = {
      {"click", [](HWND w, CurrentWindowData*) {
         // The global is set as if the button were held, in place of sending a WM_LBUTTONDOWN
         // first. The release then ends the tool.
         ButtonDownFlag = 1;
         SendMessageA(w, WM_LBUTTONUP, 0, 0);
       }},
      {"Enter", [](HWND w, CurrentWindowData* b) { FindCommandOperation("edit.accept")(w, *b, 0); }},
      {"Accept", [](HWND w, CurrentWindowData* b) { RunFrameEditingCommand(FrameWindow, w, b, 425); }},
  };
  std::int32_t step = 0;
  for (const Road& road : roads) {
    // The offset grows on each pass, 3657600, then 7315200, then 10972800. A road that did nothing
    // would leave the previous origin in place and fail. x goes down while y goes up, so swapped
    // axes would show as well.
    step += 3657600;
    ClearModified(w);
    // Mode and cursor are written straight into the block, so the three roads start from the same
    // state and differ in nothing but how the edit is accepted.
    b->EditMode = 85;
    b->Cursor = {1005840000 - step, 1005840000 + step};
    road.accept(w, b);
    std::memcpy(&origin, GetEntityData(b->design, kTypeSymbolOrigin), sizeof origin);
    EXPECT_EQ(origin.x, 1005840000 - step) << road.name;
    EXPECT_EQ(origin.y, 1005840000 + step) << road.name;
    EXPECT_EQ(b->EditMode, 0) << road.name;
    EXPECT_TRUE(Modified(w)) << road.name;
  }
  // Without an origin record nothing happens; the tool's accept beeps.
  DeleteChildEntities(b->design, kTypeSymbolOrigin);
  ClearModified(w);
  // The origin is moved, never created: with no record to move, the call returns 0. The checks at
  // the end confirm that no record appeared and that the symbol isn't marked as changed.
  EXPECT_EQ(SetSchematicSymbolOriginAt(w, {0, 0}), 0);
  b->EditMode = 85;
  const int beeps = pl3::BeepCount();
  AcceptCurrentEdit(w, &b->Button, &b->PendingRecord);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(GetEntityData(b->design, kTypeSymbolOrigin), nullptr);
  EXPECT_FALSE(Modified(w));
}

TEST_F(SchematicSymbolWindowTest, APlacedPinIsLabelledOnceWithTheSettingsOffsetsAndAlignments) {
  HWND w = NewSymbol();
  ASSERT_NE(w, nullptr);
  // The pin's tower is kept open until the end because every pass labels this same pin. Its origin
  // is a child of the pin and gives the labels their place.
  Tower* pin = InsertEmptyEntity(Design(w), Type_SymbolPin);
  const pl3::Point at{1000000000, 990000000};
  Tower* origin = InsertEntity(pin, sizeof at, Type_Origin, &at);
  ReleaseTower(&origin);
  struct Case {
    std::uint32_t flags;
    int names, numbers;
  };
  // The passes build on each other. Flags 0 add nothing, 2 adds the number, 3 then adds just the
  // missing name, and the repeated 3 adds nothing more. The counts are therefore totals in the
  // design, not labels added per pass.
  for (const Case c : {Case{0, 0, 0}, Case{2, 0, 1}, Case{3, 1, 1}, Case{3, 1, 1}}) {
    SymbolAutoLabelFlags() = c.flags;
    AutoLabelPin(pin);
    int names = 0, numbers = 0;
    // The labels are children of the design, not of the pin, so the link between them is checked
    // by the locator's x and y matching the pin's origin.
    Tower* locators = GetChildTower(Design(w), Type_AttributeLocator);
    while (locators && FindNextEntity(locators)) {
      const auto* l = reinterpret_cast<const LocatorPayload*>(TowerPayload(locators));
      EXPECT_EQ(l->x, at.x);
      EXPECT_EQ(l->y, at.y);
      // The size its index gives is stored beside it: a schematic keeps the
      // size when it drops the index.
      EXPECT_EQ(l->head.sizeFlags & kSizeByIndex, kSizeByIndex);
      EXPECT_GT(l->textSize, 0);
      EXPECT_EQ(l->textSize, ReturnRealSize(Type_Text, l->head.sizeIndex));
      if (l->kind == kLocatorPinName) {
        ++names;
        // The name's text lies to the left of the pin and the number's to the right, both at the
        // pin's height. With x at 1000000000 that gives 998171200 for the name and 1001828800 for
        // the number.
        EXPECT_EQ(l->textX, at.x - 1828800);
        EXPECT_EQ(l->style2, 8u);
        EXPECT_EQ(l->style1, 0u);
      } else if (l->kind == kLocatorPinNumber) {
        ++numbers;
        EXPECT_EQ(l->textX, at.x + 1828800);
        EXPECT_EQ(l->style2, 4u);
      }
      EXPECT_EQ(l->textY, at.y);
    }
    ReleaseTower(&locators);
    EXPECT_EQ(names, c.names) << c.flags;
    EXPECT_EQ(numbers, c.numbers) << c.flags;
  }
  ReleaseTower(&pin);
  // The function hands out a reference to a setting shared across the process, so the value is put
  // at 3 for whatever runs after this test.
  SymbolAutoLabelFlags() = 3;
}

// A pin taken from the Insert Pin dialog rides on the mouse: its origin
// follows the cursor, and the click puts it down there, labelled once.
TEST_F(SchematicSymbolWindowTest, APinPutDownWithTheMouseLandsAtTheCursorAndIsLabelled) {
  HWND w = NewSymbol();
  ASSERT_NE(w, nullptr);
  CurrentWindowData* b = SchematicSymbolWindowData(w);
  Tower* pin = InsertEmptyEntity(Design(w), Type_SymbolPin);
  SymbolAutoLabelFlags() = 3;
  ClearModified(w);
  const pl3::Point start = b->Cursor;
  // From here the pin belongs to an edit in progress. The test keeps its own tower on it to read
  // the origin while it moves, and releases that at the end.
  ASSERT_EQ(BeginPinPlacement(w, &start, pin), 1);
  EXPECT_EQ(b->EditMode, Mode_NewPin);
  // Two moves are needed: with one alone, an origin added anew on every move would still count as
  // 1.
  SendMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(40, 40));
  SendMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(160, 130));
  // The cursor is read after the moves and snapped here, because the pin is expected on the fine
  // grid point for the cursor and not on the raw position.
  pl3::Point expected = b->Cursor;
  SnapXYFine(&expected.x, &expected.y);
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(GetPinOrigin(pin, &x, &y));
  EXPECT_EQ(x, expected.x);
  EXPECT_EQ(y, expected.y);
  EXPECT_EQ(CountOf(pin, Type_Origin), 1) << "the origin moves, it is not added again";
  EXPECT_FALSE(Modified(w)) << "nothing is kept before the click";

  ButtonDownFlag = 1;
  SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(160, 130));
  EXPECT_EQ(b->EditMode, Mode_Idle);
  // The click must also let go of the temporary entity. If the edit still held the pin, the later
  // mouse move could drag it along.
  EXPECT_EQ(b->TemporaryEntity, nullptr);
  EXPECT_TRUE(Modified(w));
  ASSERT_TRUE(GetPinOrigin(pin, &x, &y));
  EXPECT_EQ(x, expected.x);
  EXPECT_EQ(y, expected.y);
  std::vector<std::uint16_t> kinds;
  Tower* locators = GetChildTower(Design(w), Type_AttributeLocator);
  while (locators && FindNextEntity(locators)) {
    const auto* l = reinterpret_cast<const LocatorPayload*>(TowerPayload(locators));
    EXPECT_EQ(l->x, expected.x);
    EXPECT_EQ(l->y, expected.y);
    kinds.push_back(l->kind);
  }
  ReleaseTower(&locators);
  // The order in which the labels were added isn't under test, so the kinds are sorted. The
  // expected list is in ascending order of value, with the number's kind before the name's.
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<std::uint16_t>{kLocatorPinNumber, kLocatorPinName}));

  // Once down, the pin stays where it is when the mouse moves on.
  SendMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(300, 200));
  ASSERT_TRUE(GetPinOrigin(pin, &x, &y));
  EXPECT_EQ(x, expected.x);
  EXPECT_EQ(y, expected.y);
  ReleaseTower(&pin);
}

TEST_F(SchematicSymbolWindowTest, ASymbolSavedIntoALibraryOpensAgainWithTheSameRecords) {
  HWND w = NewSymbol("Comparator");
  ASSERT_NE(w, nullptr);
  Command(w, 2328);
  Command(w, 2509);
  const std::string file = dir + "/Symbols.p3l";
  SaveIntoLibrary(w, file, "Comp");
  ASSERT_FALSE(Modified(w));
  // The records compared leave out the log, which the reopened window writes to.
  std::vector<std::uint16_t> skip = RecordsOfTheRun();
  skip.push_back(Type_ConsoleLines);
  // The bytes have to be taken while the window lives, since Design reads through its block. The
  // same skip list is used for the reopened symbol, otherwise the two streams could not match.
  const std::vector<std::uint8_t> saved = WriteRecordStream(TowerEntity(Design(w)), skip);
  SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);
  ASSERT_FALSE(IsWindow(w));

  HWND again = OpenFromLibrary(file, "\\Comp?schematicsymbol");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(PendingItemTower, nullptr) << "the window took the item";
  EXPECT_EQ(WriteRecordStream(TowerEntity(Design(again)), skip), saved);
  // The byte comparison says only that something differs. These three checks name the record that
  // went missing.
  EXPECT_EQ(CountOf(Design(again), kTypeSpecialFunctionSymbol), 1);
  EXPECT_EQ(Word(Design(again), kTypePinNumberVisibility), 1u);
  EXPECT_EQ(Text(Design(again), Type_Description), "Comparator");
}

// A library symbol written by another hand: a pin without its number and a
// function table naming one function twice. It opens and paints; the Pin
// Editor lists the numbered pin only, the Function Table Editor each name it
// holds, and the Insert Pin tool finds the unplaced numbered pin.
TEST_F(SchematicSymbolWindowTest, ASymbolWithAnUnnumberedPinAndATwiceNamedFunctionOpensAndItsDialogsWork) {
  HWND w = NewSymbol("Odd");
  ASSERT_NE(w, nullptr);
  // The two pins are opposites: this one has an origin but no Xref record, the next has an Xref of
  // 1 but no origin. That is why one pin alone gets a row in the editor and the other remains to
  // be placed.
  Tower* loose = InsertEmptyEntity(Design(w), Type_SymbolPin);
  const pl3::Point at{1000000000, 1000000000};
  Tower* origin = InsertEntity(loose, sizeof at, Type_Origin, &at);
  ReleaseTower(&origin);
  ReleaseTower(&loose);
  Tower* numbered = InsertEmptyEntity(Design(w), Type_SymbolPin);
  const std::uint32_t one = 1;
  Tower* xref = InsertEntity(numbered, sizeof one, Type_Xref, &one);
  ReleaseTower(&xref);
  ReleaseTower(&numbered);
  Tower* table = InsertEmptyEntity(Design(w), Type_FunctionTable);
  for (const char* name : {"CLK", "CLK", "D"}) {
    Tower* attribute = InsertAttributeWithId(table, kFunctionNameKind, name, 0, 0);
    ReleaseTower(&attribute);
  }
  ReleaseTower(&table);
  const std::string file = dir + "/Odd.p3l";
  SaveIntoLibrary(w, file, "Odd");
  SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);

  HWND again = OpenFromLibrary(file, "\\Odd?schematicsymbol");
  ASSERT_NE(again, nullptr);
  // The pin grid is a cell box, and Windows can't create a dialog with a control whose class isn't
  // registered, so this comes before the command that opens it.
  RegisterCellBoxClass(nullptr);
  // RDW_UPDATENOW makes the window paint before the call returns, so the odd records go through
  // the drawing code here and not at some later message.
  RedrawWindow(again, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // The starting value of -1 tells a dialog that never opened from one that opened with an empty
  // list.
  static int pinRows = -1;
  pl3::SetDialogHook(kPinEditorDialogId, [](HWND dialog) {
    // The row count sits in the upper 16 bits of the size, so a value of 0x00010004 would mean 1
    // row.
    pinRows = static_cast<int>(CellBoxGetSize(GetDlgItem(dialog, kPinEditorGrid)) >> 16);
    pl3::ClickDialogButton(dialog, kPinEditorCancel);
  });
  static int functions = -1;
  pl3::SetDialogHook(kFunctionTableDialogId, [](HWND dialog) {
    functions = static_cast<int>(SendDlgItemMessageA(dialog, kFunctionList, LB_GETCOUNT, 0, 0));
    pl3::ClickDialogButton(dialog, kFunctionClose);
  });
  Command(again, 2026);
  Command(again, 470);
  pl3::ClearDialogHooks();
  EXPECT_EQ(pinRows, 1) << "the pin without a number has no row";
  EXPECT_EQ(functions, 3) << "the table's names are listed as they are";
  EXPECT_EQ(HasUnplacedPins(Design(again)), 1);
  EXPECT_EQ(SchematicSymbolWindowData(again)->EditMode, Mode_Idle);
}

TEST_F(SchematicSymbolWindowTest, ClosingAChangedSymbolAsksAndCancelKeepsTheWindow) {
  HWND w = NewSymbol();
  ASSERT_NE(w, nullptr);
  Command(w, 2509);
  ASSERT_TRUE(Modified(w));
  pl3::ClearResponderRecords();
  // The question is asked while WM_CLOSE is being handled, so the answer has to be queued before
  // the message is sent.
  pl3::PushButtonAnswer(IDCANCEL);
  SendMessageA(w, WM_CLOSE, 0, 0);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the text, which follows the document, open.
  EXPECT_EQ(pl3::ResponderRecords()[0].text.rfind("Save changes to ", 0), 0u) << pl3::ResponderRecords()[0].text;
  EXPECT_TRUE(IsWindow(w));
  EXPECT_TRUE(Modified(w));
  pl3::PushButtonAnswer(IDNO);
  SendMessageA(w, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(SchematicSymbolWindowTest, SaveAllSavesEveryChangedSymbolWindow) {
  HWND first = NewSymbol();
  HWND second = NewSymbol();
  const std::string file = dir + "/All.p3l";
  int n = 0;
  // Both windows are first saved into the same library, as S0 and S1. That gives each a place to
  // be saved to, so the later saves have no need of a path or a name.
  for (HWND w : {first, second}) {
    static std::string name;
    name = "S" + std::to_string(n++);
    pl3::PushPathAnswer(file);
    pl3::SetDialogHook("EnterTextDlg", [](HWND dialog) {
      pl3::TypeDialogText(dialog, 72, name.c_str());
      pl3::ClickDialogButton(dialog, IDOK);
    });
    Command(w, 334);
    ASSERT_FALSE(Modified(w));
  }
  pl3::ClearDialogHooks();
  // Commands reach the active window.
  SendMessageA(MDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(first), 0);
  Command(first, 2509);
  SendMessageA(MDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(second), 0);
  Command(second, 2328);
  ASSERT_TRUE(Modified(first) && Modified(second));
  pl3::ClearResponderRecords();
  // The direct call saves the window it is given and no other, so the second one must still be
  // marked as changed.
  EXPECT_EQ(SaveLibraryWindowIfChanged(first), 1);
  EXPECT_FALSE(Modified(first));
  EXPECT_TRUE(Modified(second));
  // The command goes to the first window, which is already saved, yet it must clear the mark on
  // the second. That shows it works across the open windows and not just on the one that receives
  // it.
  Command(first, 4004);
  EXPECT_FALSE(Modified(second));
  EXPECT_TRUE(pl3::ResponderRecords().empty()) << "items with a library save without asking";
}

}  // namespace
