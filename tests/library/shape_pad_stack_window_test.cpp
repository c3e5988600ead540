// The shape and pad-stack editor windows in a frame of the test's own: new
// windows through the description dialog, the inactive redraw, the
// information command, the pad stack's kind switch and layer commands,
// another shape loaded while one is placed, dropped items, and each kind
// saved into a library and opened again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/consoles.h"
#include "app/core_utilities.h"
#include "app/document_information.h"
#include "app/frame_menus.h"
#include "app/open_requests.h"
#include "app/settings_block.h"
#include "app/small_dialogs.h"
#include "edit/edit_modes.h"
#include "edit/window_data.h"
#include "library/file_explorer.h"
#include "library/library_window.h"
#include "library/pad_stack_window.h"
#include "library/shape_loading.h"
#include "library/shape_window.h"
#include "objects/item_helpers.h"
#include "objects/placed_item_records.h"
#include "objects/type_codes.h"
#include "objects/window_state.h"
#include "platform/dialog_hooks.h"
#include "platform/mdi.h"
#include "platform/menus.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/item_stream.h"
#include "store/node_pool.h"
#include "store/tower.h"
#include "tests/library/library_frame.h"
#include "tests/library/library_window_fakes.h"
#include "tests/support/test_paths.h"

namespace {

using librarytest::Fakes;

// Fixture that gives each test its own MDI frame, registered child classes, an empty fake log and
// a temporary directory. The tests drive the windows through the messages a user's action would
// send, and hooks or queued answers stand in for the user in the modal dialogs those messages
// open. An answer therefore has to be in place before the message is sent, because SendMessage
// does not return until the dialog has closed.
class LibraryWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // The log outlives a test, so it is emptied here. Checks such as "exactly one report was
    // shown" count from zero.
    Fakes() = librarytest::FakeLog{};
    frame = librarytest::OpenLibraryFrame();
    ASSERT_NE(frame, nullptr);
    // Registration has to come before any window is made. It gives 0 when Windows still knows the
    // class name, which is why TearDown unregisters both classes.
    ASSERT_NE(RegisterShapeWindowClass(nullptr), 0);
    ASSERT_NE(RegisterPadStackWindowClass(nullptr), 0);
    SaveShowInitialiseWindowValue(1);
    OpenRequestFlags = 0;
    dir = pl3test::MakeTempDir("library_windows");
  }
  void TearDown() override {
    pl3::ClearMenuHook();
    librarytest::CloseLibraryFrame(frame);
    // Windows refuses to unregister a class while a window of it exists, so the frame and its
    // children are closed first.
    UnregisterClassA("SHAPE_CHILD", nullptr);
    UnregisterClassA("PAD_STACK_CHILD", nullptr);
    OpenRequestFlags = 0;
  }

  // Installs a hook that types the text and presses OK when the description dialog opens. The hook
  // is a lambda without captures, so the text has to sit in a static. The hook stays installed for
  // later windows, and a later call replaces its text.
  static void AnswerDescription(const char* text) {
    static std::string typed;
    typed = text;
    pl3::SetDialogHook(kNewObjectInfoDialogId, [](HWND dialog) {
      pl3::TypeDialogText(dialog, kDescriptionEdit, typed.c_str());
      pl3::ClickDialogButton(dialog, IDOK);
    });
  }
  HWND NewShape(const char* description = "") {
    AnswerDescription(description);
    return NewShapeWindow(nullptr);
  }
  HWND NewPadStack(const char* description = "") {
    AnswerDescription(description);
    return NewPadStackWindow(nullptr);
  }
  // Asks the MDI client which child is active, independently of the program's own
  // ActiveWindowData, so that a test can compare the two.
  HWND Active() { return reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0)); }
  // A window destroyed as the frame does, restored first so that the menu
  // bar's records of a maximised child go with the bar's rebuild.
  void Destroy(HWND window) {
    SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(window), 0);
    SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
  }
  // The window must have its data block, since the pointer is dereferenced unchecked. Use the
  // reference only while the window lives.
  static CurrentWindowData& Block(HWND window) { return *LibraryWindowData(window); }
  // A zero high word in wParam and a zero lParam make this look like a menu choice. The command
  // has been carried out when the call returns, so its results can be checked on the next line.
  static void Command(HWND window, UINT id) { SendMessageA(window, WM_COMMAND, id, 0); }
  // Adds a record straight to the design, without the editor's commands and their checks.
  // InsertEntity takes the size before the code, the other way round from this helper. Only the
  // returned Tower is released; the record stays in the design.
  static void Insert(const Tower* design, std::uint16_t code, const void* data, std::uint32_t size) {
    Tower* t = InsertEntity(design, size, code, data);
    ReleaseTower(&t);
  }
  // Adds a layer entry without choosing a shape. The fields not set here stay zero from the
  // initialiser.
  static void AddLayerEntry(const Tower* design, std::uint8_t layer) {
    PadStackLayerRecord entry{};
    entry.word = 1;
    entry.layer = layer;
    entry.padKind = kPadKindPlain;
    entry.transform = pl3::kIdentityTransform;
    Insert(design, Type_PadStackLayerInfo, &entry, sizeof entry);
  }
  // The note is a record without data whose presence alone counts. The check first keeps a second
  // one from being added to a design that is already marked.
  static void MarkChanged(const Tower* design) {
    if (!GetEntityData(design, kRecordModifiedNote)) {
      Tower* t = InsertEmptyEntity(design, kRecordModifiedNote);
      ReleaseTower(&t);
    }
  }
  // Gives the design some content to save and compare. An x of 5000 stores 5000, 0, 1005000,
  // 2000000, 7, which is 20 bytes.
  static void AddLine(const Tower* design, std::int32_t x) {
    const std::int32_t line[5] = {x, 0, x + 1000000, 2000000, 7};
    Insert(design, Type_ThinLine, line, sizeof line);
  }
  // Text and caption must both match exactly and in the same message box. The search covers all
  // records kept since the last clear, so tests clear them before the command they examine.
  static bool Shown(const std::string& text, const std::string& caption) {
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
      if (r.kind == pl3::ResponderKind::MessageBox && r.text == text && r.caption == caption) return true;
    return false;
  }
  // Counts the file choosers by adding each comparison as 0 or 1. Message boxes in the same
  // records do not count.
  static int OpenDialogs() {
    int n = 0;
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) n += r.kind == pl3::ResponderKind::OpenFile;
    return n;
  }
  // Turns the design into bytes, so that one comparison covers its whole content. The second
  // argument lists the record codes to leave out, here those that belong to the run rather than to
  // the item.
  static std::vector<std::uint8_t> Records(const Tower* design) {
    return WriteRecordStream(TowerEntity(design), RecordsOfTheRun());
  }
  // The same without the log lines, which gain a line each time a window opens the item.
  static std::vector<std::uint8_t> RecordsWithoutLog(const Tower* design) {
    std::vector<std::uint16_t> left = RecordsOfTheRun();
    left.push_back(kRecordConsoleLog);
    return WriteRecordStream(TowerEntity(design), left);
  }
  // Lists the direct children as "code:size " for a failure message, since two unequal byte
  // streams say little by themselves. A 20-byte record of code 12 would read "12:20 ". A design
  // without children gives an empty string.
  static std::string Codes(const Tower* design) {
    std::string out;
    Tower* t = GetAllChildrenTower(design);
    while (t) {
      Entity* e = FindNextEntity(t);
      if (!e) break;
      out += std::to_string(e->typeCode) + ":" + std::to_string(e->payloadSize) + " ";
    }
    ReleaseTower(&t);
    return out;
  }
  // Save As into a library file under the item name.
  static void SaveAs(HWND window, const std::string& file, const char* name) {
    // The answers are queued first because the command opens its dialogs before it returns.
    librarytest::AnswerSaveAs(file, name);
    Command(window, 334);
  }
  // The item opened from the library in a window of its kind, as the frame's
  // open command does.
  HWND Reopen(const std::string& file, const std::string& itemPath, HWND (*make)(HINSTANCE)) {
    // Loads the item into a Tower and hands it to the window maker through PendingItemTower and
    // OpenRequestFlags. A null result means that the library did not open, the item did not load
    // or the window was not made.
    ContainerRecord* record = FilingSystem_OpenContainer(file.c_str(), "Administrator", "");
    if (!record) return nullptr;
    // The loader needs a parent to put the item under, so a one-level Tower with an empty entity
    // is made for it. The parent Tower is released right after the load, and the item is reached
    // through its own Tower from then on.
    Tower* parent = NewTower(0);
    LastLevel(parent).typeCode = 800;
    InsertAtLastLevel(parent, 0);
    Tower* design = FilingSystem_LoadItem(record, itemPath.c_str(), parent);
    ReleaseTower(&parent);
    FilingSystem_CloseContainer(record);
    if (!design) return nullptr;
    PendingItemTower = design;
    OpenRequestFlags = kOpenTakePendingItem;
    HWND window = make(nullptr);
    // Both globals are reset whether or not a window was made. A flag left set would make the next
    // new window look for a pending item.
    OpenRequestFlags = 0;
    PendingItemTower = nullptr;
    // Without a window nobody has taken the item over, so it is still owned here. The entity is
    // deleted first, because the Tower is what leads to it. With a window, the item belongs to the
    // window and must not be touched.
    if (!window) {
      DeleteEntity(design);
      ReleaseTower(&design);
    }
    return window;
  }

  HWND frame = nullptr;
  std::string dir;
};

// ---- New windows ---------------------------------------------------------------------------

TEST_F(LibraryWindowTest, NewWindowsHoldTheirKindDescriptionAndWindowRecord) {
  struct Case {
    HWND (*make)(HINSTANCE);
    const char* className;
    std::uint32_t kind;
    std::uint16_t design;
  };
  // Static because the hook cannot capture. Each pass overwrites it, so the loop copies it into
  // captions before the next window is made.
  static std::string caption;
  const Case cases[] = {{&NewShapeWindow, "SHAPE_CHILD", kEditorShape, Type_ShapeDefinition},
                        {&NewPadStackWindow, "PAD_STACK_CHILD", kEditorPadStack, Type_PadStackDefinition}};
  std::vector<std::string> captions;
  for (const Case& c : cases) {
    pl3::SetDialogHook(kNewObjectInfoDialogId, [](HWND dialog) {
      char text[64] = {};
      GetWindowTextA(dialog, text, sizeof text);
      caption = text;
      pl3::TypeDialogText(dialog, kDescriptionEdit, "Round 60");
      pl3::ClickDialogButton(dialog, IDOK);
    });
    HWND window = c.make(nullptr);
    ASSERT_NE(window, nullptr) << c.className;
    captions.push_back(caption);
    // Restored, so that the next window is not made maximised.
    SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(window), 0);
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    EXPECT_STREQ(name, c.className);
    CurrentWindowData& b = Block(window);
    EXPECT_EQ(b.editorKind, c.kind);
    EXPECT_EQ(TowerEntity(b.design)->typeCode, c.design);
    // Making a window also makes its block the active one.
    EXPECT_EQ(ActiveWindowData, &b);
    HWND stored = nullptr;
    // The record holds the window handle as raw bytes. It is copied out with memcpy, so nothing
    // depends on how the stored data is aligned.
    const void* record = GetEntityData(b.design, kRecordDocumentWindow);
    ASSERT_NE(record, nullptr);
    std::memcpy(&stored, record, sizeof stored);
    EXPECT_EQ(stored, window);
    const char* description = static_cast<const char*>(GetEntityData(b.design, Type_Description));
    ASSERT_NE(description, nullptr);
    EXPECT_STREQ(description, "Round 60");
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"Create New Shape", "Create New Padstack"}));
  // Cancel makes none.
  pl3::SetDialogHook(kNewObjectInfoDialogId, [](HWND dialog) { pl3::ClickDialogButton(dialog, IDCANCEL); });
  // The hook now presses Cancel for either kind. A cancelled dialog has to end in a null window
  // and not in one without a description.
  EXPECT_EQ(NewShapeWindow(nullptr), nullptr);
  EXPECT_EQ(NewPadStackWindow(nullptr), nullptr);
}

// ---- The shape window ------------------------------------------------------------------------

TEST_F(LibraryWindowTest, ShapeInformationOnlyWhileIdle) {
  HWND window = NewShape();
  ASSERT_NE(window, nullptr);
  // Statics keep their values when the test is repeated in one process, so the count is set to
  // zero again below.
  static int shown = 0;
  static std::uint32_t kindShown = 0;
  shown = 0;
  pl3::SetDialogHook("LIBRARYINFODLG", [](HWND dialog) {
    ++shown;
    // Read while the dialog is open, because the kind is a global that describes the information
    // dialog currently shown.
    kindShown = InformationKind;
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  // The mode is set directly, without loading a shape, since the command only has to see that the
  // window is busy. The shape window ignores the command then, whereas the pad-stack window ends
  // its tool and shows the dialog.
  Block(window).EditMode = 27;  // a shape being placed
  Command(window, 2008);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(Block(window).EditMode, 27) << "the insertion goes on";
  Block(window).EditMode = 0;
  Command(window, 2008);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(kindShown, static_cast<std::uint32_t>(kInfoShape));
}

// Command 207 has to pass on the design of the window that received it. The check report is faked
// and only notes which design it was given.
TEST_F(LibraryWindowTest, ShapeChecksGoToTheCheckReport) {
  HWND window = NewShape();
  ASSERT_NE(window, nullptr);
  Command(window, 207);
  ASSERT_EQ(Fakes().drcShown.size(), 1u);
  EXPECT_EQ(Fakes().drcShown[0], Block(window).design);
}

// Counts the save (482) and restore (483) commands a window hears.
std::vector<UINT> gHeard;
// The procedure that HearingProc replaces. It must be set while the hook is in place, as every
// message is passed on to it.
WNDPROC gOriginalProc = nullptr;
// Notes the two commands and then passes every message on, so the window still acts on them. Only
// the low word of wParam is compared, because the high word can carry a notification code.
LRESULT CALLBACK HearingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && (LOWORD(wParam) == 482 || LOWORD(wParam) == 483)) gHeard.push_back(LOWORD(wParam));
  return CallWindowProcA(gOriginalProc, window, message, wParam, lParam);
}

// The window being resized is of each kind in turn, while the active one is a shape window both
// times. The resize has to work on the inactive block for a while and then give the active one
// back.
TEST_F(LibraryWindowTest, AnInactiveWindowsResizeRedrawsItAndLeavesTheActiveBlockActive) {
  for (HWND (*make)(HINSTANCE) : {&NewShapeWindow, &NewPadStackWindow}) {
    AnswerDescription("");
    HWND inactive = make(nullptr);
    ASSERT_NE(inactive, nullptr);
    SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(inactive), 0);
    HWND active = NewShape();
    ASSERT_NE(active, nullptr);
    ASSERT_EQ(Active(), active);
    CurrentWindowData& activeBlock = Block(active);
    ASSERT_EQ(ActiveWindowData, &activeBlock);
    // The inactive view's surface is scribbled on: the redraw paints it anew.
    CurrentWindowData& inactiveBlock = Block(inactive);
    ASSERT_NE(inactiveBlock.Surface.memoryDC, nullptr);
    const COLORREF scribble = RGB(1, 2, 3);
    SetPixel(static_cast<HDC>(inactiveBlock.Surface.memoryDC), 5, 5, scribble);
    // Confirms that the pixel really took the colour. Otherwise the final check for a different
    // colour could pass without any redraw.
    ASSERT_EQ(GetPixel(static_cast<HDC>(inactiveBlock.Surface.memoryDC), 5, 5), scribble);

    gHeard.clear();
    // The procedure is swapped only after both windows exist, so gHeard holds nothing from their
    // creation, only what the resize causes.
    gOriginalProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(active, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HearingProc)));
    // The new client size is 300 wide and 200 high. It is sent straight to the inactive window,
    // which does not activate it.
    SendMessageA(inactive, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
    SetWindowLongPtrA(active, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gOriginalProc));

    // The active window must hear exactly one save and then one restore. A missing restore, a
    // second pair or the reverse order fails here.
    EXPECT_EQ(gHeard, (std::vector<UINT>{482, 483}));
    EXPECT_EQ(ActiveWindowData, &activeBlock) << "the inactive window's block must not stay active";
    EXPECT_NE(GetPixel(static_cast<HDC>(inactiveBlock.Surface.memoryDC), 5, 5), scribble);
    Destroy(active);
    Destroy(inactive);
  }
}

// ---- The pad-stack window: its kind -------------------------------------------------------

TEST_F(LibraryWindowTest, LayerCommandsFollowThePadStacksKind) {
  // The layer each command stands for under either kind, with 0 where the kind does not offer the
  // command. Command 222 gives 2 for plated through and 0 for surface mount, 244 gives 0 and 36,
  // and 245 gives 34 for both.
  struct Case {
    UINT id;
    std::uint8_t platedThrough;
    std::uint8_t surfaceMount;
  };
  // The last two rows are commands that choose no layer under either kind. One of them, 2045, is
  // the switch to surface mount itself.
  const Case cases[] = {{216, 1, 1},   {222, 2, 0},  {239, 32, 0}, {244, 0, 36}, {245, 34, 34},
                        {246, 35, 0},  {499, 37, 37}, {229, 0, 0},  {2045, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(PadStackCommandLayer(c.id, false), c.platedThrough) << c.id;
    EXPECT_EQ(PadStackCommandLayer(c.id, true), c.surfaceMount) << c.id;
  }
}

TEST_F(LibraryWindowTest, RefusedLayerCommandsOpenNoChooser) {
  HWND window = NewPadStack();
  ASSERT_NE(window, nullptr);
  CurrentWindowData& b = Block(window);
  Command(window, 2045);
  ASSERT_EQ(b.SurfaceMount & 1, 1);
  // These commands have layer 0 for a surface-mount pad stack. They must stop before the chooser
  // and leave the window idle.
  for (UINT id : {222u, 239u, 246u}) {
    pl3::ClearResponderRecords();
    Command(window, id);
    EXPECT_EQ(OpenDialogs(), 0) << id;
    EXPECT_EQ(b.EditMode, 0) << id;
  }
  // The surface-mount layers ask for a shape (cancelled here).
  pl3::ClearResponderRecords();
  Command(window, 244);
  EXPECT_EQ(OpenDialogs(), 1);

  // Switching back to plated through turns the answers round: 244, accepted a moment ago, is now
  // refused, and 239, refused before, opens the chooser.
  Command(window, 2046);
  ASSERT_EQ(b.SurfaceMount & 1, 0);
  pl3::ClearResponderRecords();
  Command(window, 244);
  EXPECT_EQ(OpenDialogs(), 0);
  EXPECT_EQ(b.EditMode, 0);
  pl3::ClearResponderRecords();
  Command(window, 239);
  EXPECT_EQ(OpenDialogs(), 1);
}

TEST_F(LibraryWindowTest, SurfaceMountIsRefusedWithAHoleOrCopperBelowTheTop) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> layers;
    std::uint16_t hole;  // 0 for none
    const char* refusal;  // null: accepted
  };
  // A hole or slot refuses the switch whatever the layers are, and so does bottom or inner copper.
  // The first row includes top copper, which is accepted further down, so its refusal can only
  // come from the hole.
  const Case cases[] = {
      {"hole", {kPadLayerTopCopper}, Type_Hole, "Unable to reset surface mount - holes exist"},
      {"plated slot", {}, Type_PlatedSlot, "Unable to reset surface mount - holes exist"},
      {"bottom copper", {kPadLayerTopCopper, kPadLayerBottomCopper}, 0,
       "Unable to reset surface mount - other layers exist"},
      {"inner copper", {kPadLayerInnerCopper}, 0, "Unable to reset surface mount - other layers exist"},
      {"top copper and resists", {kPadLayerTopCopper, kPadLayerTopResist, kPadLayerBottomResist}, 0, nullptr},
      {"empty", {}, 0, nullptr},
  };
  for (const Case& c : cases) {
    HWND window = NewPadStack();
    ASSERT_NE(window, nullptr) << c.name;
    CurrentWindowData& b = Block(window);
    // The content is put in directly, so that neither the layer commands nor their choosers take
    // part in the case.
    for (std::uint8_t layer : c.layers) AddLayerEntry(b.design, layer);
    if (c.hole) {
      const std::int32_t hole[4] = {0, 0, 100000, 0};
      Insert(b.design, c.hole, hole, sizeof hole);
    }
    pl3::ClearResponderRecords();
    Command(window, 2045);
    if (c.refusal) {
      EXPECT_TRUE(Shown(c.refusal, "Surface Mount")) << c.name;
      // A refusal must leave the kind alone wherever it is kept: the bit in the window's block,
      // the record in the design and the check mark in the menu. The design has no kind record
      // until a switch is accepted, hence the null.
      EXPECT_EQ(b.SurfaceMount & 1, 0) << c.name;
      EXPECT_EQ(GetEntityData(b.design, Type_PadStackDefinitionInfo), nullptr) << c.name;
      EXPECT_EQ(GetMenuState(GetMenu(frame), 2046, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED))
          << c.name << ": the menus keep plated through";
    } else {
      EXPECT_TRUE(pl3::ResponderRecords().empty()) << c.name;
      EXPECT_EQ(b.SurfaceMount & 1, 1) << c.name;
      const auto* kind = static_cast<const std::uint8_t*>(GetEntityData(b.design, Type_PadStackDefinitionInfo));
      ASSERT_NE(kind, nullptr) << c.name;
      EXPECT_EQ(kind[0] & 1, 1) << c.name;
      EXPECT_EQ(GetMenuState(GetMenu(frame), 2045, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED))
          << c.name;
      // Plated Through takes it back.
      Command(window, 2046);
      // The kind record is read again through the pointer fetched before the command, so this also
      // relies on 2046 changing the record where it lies.
      EXPECT_EQ(b.SurfaceMount & 1, 0) << c.name;
      EXPECT_EQ(kind[0] & 1, 0) << c.name;
    }
    // Every case starts with a new pad stack, since a hole or layer left from one case would
    // decide the next.
    Destroy(window);
  }
}

TEST_F(LibraryWindowTest, ExtraClearanceRecordsAChangeOnlyWhenTheDialogChangedIt) {
  HWND window = NewPadStack();
  ASSERT_NE(window, nullptr);
  CurrentWindowData& b = Block(window);
  // Any note already there is removed, so one found later can only come from the command.
  DeleteChildEntities(b.design, kRecordModifiedNote);
  // The answer 0 stands for a dialog that changed nothing and 1 for one that did. The dialog is
  // asked for both times, but only the second answer may mark the design.
  Fakes().clearanceAnswer = 0;
  Command(window, 2373);
  ASSERT_EQ(Fakes().clearanceAsked.size(), 1u);
  EXPECT_EQ(Fakes().clearanceAsked[0], b.design);
  EXPECT_EQ(GetEntityData(b.design, kRecordModifiedNote), nullptr);
  Fakes().clearanceAnswer = 1;
  Command(window, 2373);
  EXPECT_NE(GetEntityData(b.design, kRecordModifiedNote), nullptr);
}

// ---- Drops ------------------------------------------------------------------------------------

TEST_F(LibraryWindowTest, ADroppedItemOtherThanAShapeOnlyBeeps) {
  // The first two items name another kind after the question mark. The third is the bare word
  // "shape" without a name or question mark, which must not pass for a shape either.
  HWND window = NewPadStack();
  ASSERT_NE(window, nullptr);
  CurrentWindowData& b = Block(window);
  const std::vector<std::uint8_t> before = Records(b.design);
  for (const char* item : {"R0805?pcbsymbol", "Pad?padstack", "shape"}) {
    // The message carries the address of this local. That works because SendMessage returns only
    // after the window has dealt with the drop.
    const LibraryItemDrop drop{item, "lib.p3l", 10, 10};
    pl3::ClearResponderRecords();
    // The beep count keeps running through the test, so only its increase by one is compared.
    const int beeps = pl3::BeepCount();
    SendMessageA(window, kLibraryDropMessage, reinterpret_cast<WPARAM>(&drop), 0);
    EXPECT_EQ(pl3::BeepCount(), beeps + 1) << item;
    EXPECT_TRUE(pl3::ResponderRecords().empty()) << item;
    EXPECT_EQ(Records(b.design), before) << item;
  }
}

TEST_F(LibraryWindowTest, ADroppedShapeAsksItsLayerAndTheChosenEntryPlacesItThere) {
  // A checked shape saved into a library.
  HWND shapeWindow = NewShape();
  ASSERT_NE(shapeWindow, nullptr);
  CurrentWindowData& shape = Block(shapeWindow);
  AddLine(shape.design, 0);
  // A shape whose check passed: its completion record shows no failure.
  const CompletionInfoRecord passed{Type_ShapeDefinition, 0, 0, 0, 0};
  Insert(shape.design, Type_CompletionInfo, &passed, sizeof passed);
  // Checked here because an incomplete shape would be turned away with a message box, and the
  // layer menu would never appear.
  ASSERT_TRUE(IsItemComplete(shape.design));
  const std::string file = dir + "/Pads.p3l";
  SaveAs(shapeWindow, file, "Round");
  Destroy(shapeWindow);

  struct Case {
    bool surfaceMount;
    const char* pick;
    std::vector<std::string> entries;
    std::uint8_t layer;
  };
  // The layer menu differs by kind: five layers for plated through and three for surface mount.
  // Picking an entry must run the command for that layer.
  const Case cases[] = {
      {false, "Bottom Copper", {"Top Copper", "Inner Copper", "Bottom Copper", "Top Resist", "Bottom Resist"},
       kPadLayerBottomCopper},
      {true, "Paste Mask", {"Copper", "Solder Resist", "Paste Mask"}, kPadLayerPasteMask},
  };
  static std::vector<std::string> entries;
  static std::string pick;
  for (const Case& c : cases) {
    HWND window = NewPadStack();
    ASSERT_NE(window, nullptr);
    CurrentWindowData& b = Block(window);
    if (c.surfaceMount) Command(window, 2045);
    ASSERT_EQ(b.SurfaceMount & 1, c.surfaceMount ? 1 : 0);
    entries.clear();
    pick = c.pick;
    // The user picks the case's entry.
    pl3::SetMenuHook([](HMENU menu, HWND) {
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[64] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        entries.push_back(text);
      }
      for (const std::string& entry : entries) {
        if (entry == pick) break;
        pl3::InjectKeyStroke(VK_DOWN);
      }
      // The popup opens with nothing selected, so the first Down only reaches the first entry.
      // "Bottom Copper" is third: the loop sends two Downs, this line sends the third, and Return
      // chooses it.
      pl3::InjectKeyStroke(VK_DOWN);
      pl3::InjectKeyStroke(VK_RETURN);
    });
    DeleteChildEntities(b.design, kRecordModifiedNote);
    pl3::ClearResponderRecords();
    // The item path gives the name and, after the question mark, the kind. The drop points into
    // the strings of the test, which must outlive the message.
    const LibraryItemDrop drop{"\\Round?shape", file.c_str(), 40, 30};
    SendMessageA(window, kLibraryDropMessage, reinterpret_cast<WPARAM>(&drop), 0);
    EXPECT_EQ(entries, c.entries);
    EXPECT_EQ(b.RoutingLayer, c.layer) << c.pick << ": its layer command ran";
    EXPECT_EQ(b.EditMode, 26) << c.pick << ": the dropped shape is being added";
    EXPECT_NE(b.RememberedShape, nullptr) << c.pick;
    EXPECT_NE(GetEntityData(b.design, kRecordModifiedNote), nullptr) << c.pick;
    EXPECT_EQ(OpenDialogs(), 0) << c.pick << ": the dropped shape is placed without a chooser";
    Destroy(window);
  }
}

TEST_F(LibraryWindowTest, AnUncheckedOrRefusedDiscontinuousShapeIsNotPlaced) {
  struct Case {
    const char* name;
    bool completion;
    std::uint32_t failureBits;
    const char* shown;
    const char* caption;
  };
  // A shape without a completion record and one with a failure bit set get the same refusal. A
  // discontinuous shape gets a question instead, and the test answers No to it. All three must end
  // with nothing placed.
  const Case cases[] = {
      {"Unchecked", false, 0, "Shape has not passed the Shape DRC. Unable to continue with load",
       "Load And Insert Shape Definition"},
      {"Failed", true, 1, "Shape has not passed the Shape DRC. Unable to continue with load",
       "Load And Insert Shape Definition"},
      {"Broken", true, kShapeDiscontinuous,
       "Warning: You are attempting to load a discontinuous shape, do you wish to continue?", "Warning"},
  };
  const std::string file = dir + "/Odd.p3l";
  for (const Case& c : cases) {
    HWND shapeWindow = NewShape();
    ASSERT_NE(shapeWindow, nullptr) << c.name;
    AddLine(Block(shapeWindow).design, 0);
    if (c.completion) {
      // A discontinuous shape passes when the check options leave that bit unchecked.
      const CompletionInfoRecord record{Type_ShapeDefinition, c.failureBits, 0, 0, 0};
      Insert(Block(shapeWindow).design, Type_CompletionInfo, &record, sizeof record);
    }
    SaveAs(shapeWindow, file, c.name);
    Destroy(shapeWindow);
  }
  HWND window = NewPadStack();
  ASSERT_NE(window, nullptr);
  CurrentWindowData& b = Block(window);
  static int popups = 0;
  popups = 0;
  pl3::SetMenuHook([](HMENU, HWND) { ++popups; });
  const std::vector<std::uint8_t> before = RecordsWithoutLog(b.design);
  for (const Case& c : cases) {
    // Held in a named string because the drop only borrows its characters. A temporary would be
    // gone before the message is sent.
    const std::string item = std::string("\\") + c.name + "?shape";
    const LibraryItemDrop drop{item.c_str(), file.c_str(), 40, 30};
    pl3::ClearResponderRecords();
    pl3::PushButtonAnswer(IDNO);
    SendMessageA(window, kLibraryDropMessage, reinterpret_cast<WPARAM>(&drop), 0);
    // Exactly one box may appear, and the layer menu must not come up after it, as the popup count
    // checks.
    ASSERT_EQ(pl3::ResponderRecords().size(), 1u) << c.name;
    EXPECT_EQ(pl3::ResponderRecords()[0].text, c.shown) << c.name;
    EXPECT_EQ(pl3::ResponderRecords()[0].caption, c.caption) << c.name;
    EXPECT_EQ(popups, 0) << c.name;
    EXPECT_EQ(RecordsWithoutLog(b.design), before) << c.name << ": the loaded copy goes again";
  }
}

// ---- Saving and closing ------------------------------------------------------------------------

TEST_F(LibraryWindowTest, EachKindSavedIntoALibraryOpensAgainWithTheSameRecords) {
  struct Case {
    HWND (*make)(HINSTANCE);
    const char* name;
    const char* item;
  };
  const Case cases[] = {{&NewShapeWindow, "Round", "\\Round?shape\\data"},
                        {&NewPadStackWindow, "Via", "\\Via?padstack\\data"}};
  for (const Case& c : cases) {
    AnswerDescription("kept");
    HWND window = c.make(nullptr);
    ASSERT_NE(window, nullptr) << c.name;
    CurrentWindowData& b = Block(window);
    AddLine(b.design, 5000);
    if (b.editorKind == kEditorPadStack) {
      AddLayerEntry(b.design, kPadLayerTopCopper);
      // The switch is accepted because top copper is the only layer so far. It gives the pad stack
      // a kind that differs from that of a new one, so the check after reopening proves something.
      Command(window, 2045);
    }
    // Marked on purpose, so that the missing note below shows that saving removed it.
    MarkChanged(b.design);
    const std::string file = dir + "/" + c.name + ".p3l";
    SaveAs(window, file, c.name);
    EXPECT_EQ(GetEntityData(b.design, kRecordModifiedNote), nullptr) << c.name;
    // Taken after the save, when the note is gone, so both streams describe the item as it was
    // filed. The window is then destroyed, and the second stream has to come from the library.
    const std::vector<std::uint8_t> saved = RecordsWithoutLog(b.design);
    Destroy(window);

    HWND reopened = Reopen(file, c.item, c.make);
    ASSERT_NE(reopened, nullptr) << c.name;
    CurrentWindowData& again = Block(reopened);
    EXPECT_EQ(RecordsWithoutLog(again.design), saved) << c.name << " " << Codes(again.design);
    if (again.editorKind == kEditorPadStack) {
      // The block of the reopened window is new, so this bit can only have been set from the
      // loaded record.
      EXPECT_EQ(again.SurfaceMount & 1, 1) << "the kind comes back";
    }
    Destroy(reopened);
  }
}

TEST_F(LibraryWindowTest, ClosingAChangedItemAsksAndCancelKeepsTheWindow) {
  for (HWND (*make)(HINSTANCE) : {&NewShapeWindow, &NewPadStackWindow}) {
    AnswerDescription("");
    HWND window = make(nullptr);
    ASSERT_NE(window, nullptr);
    MarkChanged(Block(window).design);
    pl3::ClearResponderRecords();
    pl3::PushButtonAnswer(IDCANCEL);
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window));
    ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // beginning of the text. What follows the prefix is left open.
    EXPECT_EQ(pl3::ResponderRecords()[0].text.rfind("Save changes to ", 0), 0u);
    // Cancel has left the window and its change in place, so the same window can be closed again.
    // With No it goes.
    pl3::PushButtonAnswer(IDNO);
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
  }
}

TEST_F(LibraryWindowTest, SavingOnCloseKeepsTheKindTheEngineLeft) {
  HWND window = NewPadStack();
  ASSERT_NE(window, nullptr);
  CurrentWindowData& b = Block(window);
  Command(window, 2045);
  ASSERT_EQ(b.SurfaceMount & 1, 1);
  // A stored hole makes the pad stack plated through through the option record.
  ASSERT_EQ(b.KindOptions, &b.SurfaceMount);
  // KindOptions points at SurfaceMount, so this clears bit 0 of that byte and leaves the others.
  // The record in the design still has the bit that command 2045 set, and closing has to carry the
  // byte over into the record before it saves.
  b.KindOptions[0] &= static_cast<std::uint8_t>(~1u);
  MarkChanged(b.design);
  const std::string file = dir + "/Kinds.p3l";
  // Closing asks three things in turn: whether to save, which file and which item name. Each has
  // its own queue or hook, and all must be ready before WM_CLOSE is sent.
  pl3::PushButtonAnswer(IDYES);
  static std::string typed = "Plated";
  pl3::PushPathAnswer(file);
  pl3::SetDialogHook("EnterTextDlg", [](HWND dialog) {
    pl3::TypeDialogText(dialog, 72, typed.c_str());
    pl3::ClickDialogButton(dialog, IDOK);
  });
  SendMessageA(window, WM_CLOSE, 0, 0);
  ASSERT_FALSE(IsWindow(window));
  HWND reopened = Reopen(file, "\\Plated?padstack\\data", &NewPadStackWindow);
  ASSERT_NE(reopened, nullptr);
  const auto* kind = static_cast<const std::uint8_t*>(GetEntityData(Block(reopened).design, Type_PadStackDefinitionInfo));
  ASSERT_NE(kind, nullptr);
  // The bit must be clear in the stored record and in the block that the reopened window made from
  // it.
  EXPECT_EQ(kind[0] & 1, 0);
  EXPECT_EQ(Block(reopened).SurfaceMount & 1, 0);
}

TEST_F(LibraryWindowTest, TheMouseMovesTheCursorByWhereItIs) {
  for (HWND (*make)(HINSTANCE) : {&NewShapeWindow, &NewPadStackWindow}) {
    AnswerDescription("");
    HWND window = make(nullptr);
    ASSERT_NE(window, nullptr);
    CurrentWindowData& b = Block(window);
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(100, 120));
    // A copy and not a reference, because the next move overwrites MouseWorld. Comparing two
    // positions also keeps the scroll position of the view out of the test.
    const pl3::Point first = b.MouseWorld;
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(150, 120));
    // The mouse moves 50 pixels to the right, so the world position must grow by 50 times Zoom:
    // 50000 at a zoom of 1000. Both sides are computed in 64 bits to avoid overflow.
    EXPECT_EQ(static_cast<std::int64_t>(b.MouseWorld.x) - first.x, 50LL * b.Zoom);
    EXPECT_EQ(b.MouseWorld.y, first.y);
    Destroy(window);
  }
}

// ---- The pad-stack window: information and another shape ---------------------------------------

TEST_F(LibraryWindowTest, PadStackInformationCancelsTheToolAndEditsTheDescriptionOnlyOnOk) {
  HWND window = NewPadStack("Round 60");
  ASSERT_NE(window, nullptr);
  CurrentWindowData& b = Block(window);
  // What the hook sees while the dialog is open, kept for checking after it has closed. The mode
  // starts at -1, so a hook that never ran cannot be taken for an idle window.
  struct Seen {
    int shown = 0;
    std::string caption, description;
    std::uint32_t kind = 0;
    bool sameEntity = false;
    int modeInside = -1;
  };
  static Seen seen;
  static const Tower* design;
  static HWND padWindow;
  static int closeWith;
  static std::string typed;
  design = b.design;
  padWindow = window;
  pl3::SetDialogHook("LIBRARYINFODLG", [](HWND dialog) {
    ++seen.shown;
    char text[128] = {};
    GetWindowTextA(dialog, text, sizeof text);
    seen.caption = text;
    GetDlgItemTextA(dialog, kInfoDescriptionField, text, sizeof text);
    seen.description = text;
    seen.kind = InformationKind;
    // The dialog must work through a second Tower that stands on the same entity. The pointers
    // therefore have to differ while the entities are equal.
    seen.sameEntity = InformationTower && InformationTower != design &&
                      TowerEntity(InformationTower) == TowerEntity(design);
    // Read inside the dialog, which shows that the tool ended before the dialog opened and not
    // when it closed.
    seen.modeInside = Block(padWindow).EditMode;
    SetDlgItemTextA(dialog, kInfoDescriptionField, typed.c_str());
    pl3::ClickDialogButton(dialog, closeWith);
  });
  struct Case {
    int button;
    const char* typed;
    const char* shown;  // the description the dialog opens with
    const char* after;
    bool changed;  // the pad stack marked changed
  };
  // One window goes through all the cases, so their order matters. The last case opens with "Round
  // 60" only because Cancel and the unchanged OK left the text alone.
  const Case cases[] = {
      {IDCANCEL, "Round 62", "Round 60", "Round 60", false},
      {IDOK, "Round 60", "Round 60", "Round 60", false},  // OK on the same text
      {IDOK, "Round 62", "Round 60", "Round 62", true},
  };
  for (const Case& c : cases) {
    seen = Seen{};
    closeWith = c.button;
    typed = c.typed;
    DeleteChildEntities(b.design, kRecordModifiedNote);
    Block(window).EditMode = Mode_AddNewShape;  // a shape being placed: the command ends it and goes on
    Command(window, 2007);
    const std::string what = std::to_string(c.button) + " " + c.typed;
    EXPECT_EQ(seen.shown, 1) << what;
    EXPECT_EQ(seen.caption, "Pad Stack Information") << what;
    EXPECT_EQ(seen.kind, static_cast<std::uint32_t>(kInfoPadStack)) << what;
    EXPECT_TRUE(seen.sameEntity) << what << ": a duplicate Tower on the pad stack";
    EXPECT_EQ(seen.description, c.shown) << what;
    EXPECT_EQ(seen.modeInside, Mode_Idle) << what;
    EXPECT_EQ(InformationTower, nullptr) << what << ": the duplicate is released";
    // Fetched again in every case, because an edit may replace the record and leave an older
    // pointer behind.
    const char* description = static_cast<const char*>(GetEntityData(b.design, Type_Description));
    ASSERT_NE(description, nullptr) << what;
    EXPECT_STREQ(description, c.after) << what;
    EXPECT_EQ(GetEntityData(b.design, kRecordModifiedNote) != nullptr, c.changed)
        << what << ": an edited description makes closing ask to save";
  }
}

TEST_F(LibraryWindowTest, LoadNewShapeSwapsTheShapeBeingPlacedForTheChosenOne) {
  // Two checked shapes whose origins differ, saved into one library.
  const std::string file = dir + "/Shapes.p3l";
  struct Made {
    const char* name;
    std::int32_t origin[3];
  };
  const Made shapes[] = {{"Round", {1000, 2000, 0}}, {"Square", {-3000, 4000, 0}}};
  for (const Made& m : shapes) {
    // The name also becomes the description, which is how the test later tells which shape is on
    // the cursor.
    HWND shapeWindow = NewShape(m.name);
    ASSERT_NE(shapeWindow, nullptr);
    CurrentWindowData& shape = Block(shapeWindow);
    AddLine(shape.design, 0);
    // The origin a new shape may already have is removed first, so that the one inserted here is
    // the only one.
    DeleteChildEntities(shape.design, Type_Origin);
    Insert(shape.design, Type_Origin, m.origin, sizeof m.origin);
    const CompletionInfoRecord passed{Type_ShapeDefinition, 0, 0, 0, 0};
    Insert(shape.design, Type_CompletionInfo, &passed, sizeof passed);
    SaveAs(shapeWindow, file, m.name);
    Destroy(shapeWindow);
  }
  static std::string pick;
  // Plays the user in the library explorer: it selects the entry named by pick and presses OK,
  // which is a button of the tool row and not of the explorer itself. The pick must be set before
  // each command that opens the explorer.
  SetExplorerIdleHook([](HWND explorer) {
    pl3::PickDialogListViewText(explorer, kExplorerListId, pick.c_str());
    pl3::ClickDialogButton(ExplorerStateOf(explorer)->request->toolRow, kExplorerOkId);
  });
  // A null Tower and a missing description both give an empty string, so a failed comparison
  // prints text and does not crash.
  const auto description = [](const Tower* t) {
    const char* text = t ? static_cast<const char*>(GetEntityData(t, Type_Description)) : nullptr;
    return std::string(text ? text : "");
  };

  HWND window = NewPadStack();
  ASSERT_NE(window, nullptr);
  CurrentWindowData& b = Block(window);
  // Nothing being placed: nothing to replace, no chooser.
  pl3::ClearResponderRecords();
  Command(window, 241);
  EXPECT_EQ(OpenDialogs(), 0);
  EXPECT_EQ(b.EditMode, Mode_Idle);

  // "Top Copper" with "Round" chosen: Round hangs on the cursor by its origin.
  pick = "Round";
  pl3::PushPathAnswer(file);
  Command(window, 216);
  ASSERT_EQ(b.EditMode, Mode_AddNewShape);
  ASSERT_NE(b.Selection, nullptr);
  ASSERT_EQ(description(b.Selection), "Round");
  // The offset is the origin of the shape, 1000 for Round. Square must later change it to -3000
  // and 4000, which shows that the offset was worked out again and not kept.
  EXPECT_EQ(b.CursorOffset.x, 1000);

  // Load New Shape with "Square" chosen: Square takes Round's place, the
  // placing goes on and its origin is what hangs on the cursor now.
  pick = "Square";
  pl3::PushPathAnswer(file);
  pl3::ClearResponderRecords();
  Command(window, 241);
  EXPECT_EQ(OpenDialogs(), 1);
  EXPECT_EQ(b.EditMode, Mode_AddNewShape);
  ASSERT_NE(b.Selection, nullptr);
  EXPECT_EQ(description(b.Selection), "Square");
  ASSERT_NE(b.RememberedShape, nullptr);
  EXPECT_EQ(TowerEntity(b.RememberedShape), TowerEntity(b.Selection)) << "the next layer command places Square too";
  EXPECT_EQ(b.CursorOffset.x, -3000);
  EXPECT_EQ(b.CursorOffset.y, 4000);
  // Taken before the click, since placing the shape may change the selection. The layer entry is
  // compared with it afterwards.
  const NodeRef square = NodeRefOf(TowerEntity(b.Selection));

  // A click puts Square on the top copper layer.
  SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(120, 100));
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(120, 100));
  SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(120, 100));
  std::vector<std::pair<int, NodeRef>> layers;
  Tower* entries = GetChildTower(b.design, Type_PadStackLayerInfo);
  // The loop also ends at once when there are no entries at all. An entry too short for the record
  // stays zero and fails the comparison below instead of being read past its end.
  while (const Entity* e = entries ? FindNextEntity(entries) : nullptr) {
    PadStackLayerRecord r{};
    if (e->payloadSize >= sizeof r) std::memcpy(&r, EntityPayload(e), sizeof r);
    layers.emplace_back(r.layer, r.shape);
  }
  ReleaseTower(&entries);
  // One entry only: Square on top copper. A second entry would mean that Round had been left in
  // the pad stack when it was replaced.
  EXPECT_EQ(layers, (std::vector<std::pair<int, NodeRef>>{{kPadLayerTopCopper, square}}));

  // Placing again (the remembered Square, no chooser), then Load New Shape
  // with the chooser cancelled: the pad stack is left as it was, and the
  // placing ends (a shape load that loads nothing cancels).
  pl3::ClearResponderRecords();
  Command(window, 216);
  ASSERT_NE(b.EditMode, Mode_Idle);
  ASSERT_NE(b.Selection, nullptr);
  EXPECT_EQ(description(b.Selection), "Square");
  EXPECT_EQ(OpenDialogs(), 0);
  // Taken while the remembered Square is being placed, so the comparison shows that cancelling the
  // chooser neither adds nor removes a record.
  const std::vector<std::uint8_t> before = RecordsWithoutLog(b.design);
  pl3::PushCancelAnswer();
  Command(window, 241);
  EXPECT_EQ(OpenDialogs(), 1);
  EXPECT_EQ(RecordsWithoutLog(b.design), before);
  EXPECT_EQ(b.EditMode, Mode_Idle);
  // TearDown has no line for the explorer hook, so the test takes it out itself before another
  // test can open the explorer.
  SetExplorerIdleHook(nullptr);
}

}  // namespace
