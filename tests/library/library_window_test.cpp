// The rows the library editor windows share, across their kinds (schematic
// symbols, shapes, pad stacks, PCB symbols): the classes they register, the
// inactive redraw with the block active before kept active, the opened item
// taken from the open request, and dropped items.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/core_utilities.h"
#include "app/open_requests.h"
#include "app/settings_block.h"
#include "edit/window_data.h"
#include "library/library_window.h"
#include "library/pad_stack_window.h"
#include "library/pcb_symbol_window.h"
#include "library/schematic_symbol_window.h"
#include "library/shape_window.h"
#include "platform/dialog_hooks.h"
#include "platform/gdi.h"
#include "platform/mdi.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/item_stream.h"
#include "store/tower.h"
#include "tests/library/library_frame.h"
#include "tests/support/test_paths.h"

namespace {

struct KindCase {
  const char* className;
  ATOM (*registerClass)(HINSTANCE);
  HWND (*make)(HINSTANCE);
  const char* itemType;  // the type after the '?' of a saved item
  UINT style;            // of the class
  int brush;             // the class's background brush, 0 for none
};

const KindCase kKinds[] = {
    {"LIBRARY_CHILD", &RegisterSchematicSymbolWindowClass, &NewSchematicSymbolWindow, "schematicsymbol",
     CS_BYTEALIGNCLIENT, COLOR_WINDOWTEXT + 1},
    {"SHAPE_CHILD", &RegisterShapeWindowClass, &NewShapeWindow, "shape", CS_BYTEALIGNCLIENT, 0},
    {"PAD_STACK_CHILD", &RegisterPadStackWindowClass, &NewPadStackWindow, "padstack", CS_OWNDC, 0},
    {"SYMBOL_CHILD", &RegisterSymbolWindowClass, &NewPCBSymbolWindow, "pcbsymbol", CS_OWNDC, 0},
};

class LibraryWindowKindsTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = pl3test::MakeTempDir("library_kinds");
    frame = librarytest::OpenLibraryFrame();
    ASSERT_NE(frame, nullptr);
    for (const KindCase& k : kKinds) ASSERT_NE(k.registerClass(nullptr), 0) << k.className;
    // No description dialog: the windows are made at once.
    SaveShowInitialiseWindowValue(0);
    OpenRequestFlags = 0;
  }
  void TearDown() override {
    pl3::ClearDialogHooks();
    librarytest::CloseLibraryFrame(frame);
    for (const KindCase& k : kKinds) UnregisterClassA(k.className, nullptr);
    OpenRequestFlags = 0;
    PendingItemTower = nullptr;
  }

  // A new window, restored so that the menu bar holds no maximised child's menu.
  static HWND Make(HWND (*make)(HINSTANCE)) {
    HWND window = make(nullptr);
    if (window) SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(window), 0);
    return window;
  }
  static HWND ActiveChild() { return reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0)); }
  // A pixel of the view's surface scribbled on, which a redraw paints anew.
  static void Scribble(const CurrentWindowData& block) {
    SetPixel(static_cast<HDC>(block.Surface.memoryDC), 5, 5, kScribble);
  }
  static bool Redrawn(const CurrentWindowData& block) {
    return GetPixel(static_cast<HDC>(block.Surface.memoryDC), 5, 5) != kScribble;
  }

  static std::vector<std::uint8_t> Records(HWND window) {
    return WriteRecordStream(TowerEntity(LibraryWindowData(window)->design), RecordsOfTheRun());
  }

  static constexpr COLORREF kScribble = RGB(1, 2, 3);
  HWND frame = nullptr;
  std::string dir;
};

TEST_F(LibraryWindowKindsTest, EachKindRegistersItsClassWithTheSharedShape) {
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.className);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(GetClassInfoExA(nullptr, k.className, &wc));
    EXPECT_EQ(wc.style, k.style);
    EXPECT_EQ(wc.cbWndExtra, 4);
    EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(k.brush)));
    EXPECT_EQ(wc.hCursor, nullptr);
    EXPECT_EQ(wc.lpszMenuName, nullptr);
  }
}

// An inactive window of any kind is redrawn with its own block; afterwards the
// block that was active before is active again, also when it is not the
// active child's (a window being made is active before the MDI client
// activates it).
TEST_F(LibraryWindowKindsTest, AnInactiveRedrawKeepsTheBlockThatWasActive) {
  for (const KindCase& inactiveKind : kKinds) {
    for (const KindCase& activeKind : kKinds) {
      SCOPED_TRACE(std::string(inactiveKind.className) + " redrawn under " + activeKind.className);
      HWND inactive = Make(inactiveKind.make);
      HWND other = Make(activeKind.make);
      HWND active = Make(activeKind.make);
      ASSERT_TRUE(inactive && other && active);
      ASSERT_EQ(ActiveChild(), active);
      CurrentWindowData* a = LibraryWindowData(active);
      CurrentWindowData* b = LibraryWindowData(inactive);
      ASSERT_EQ(ActiveWindowData, a);

      ASSERT_NE(b->Surface.memoryDC, nullptr);
      Scribble(*b);
      ASSERT_FALSE(Redrawn(*b));
      SendMessageA(inactive, WM_COMMAND, kLibraryRedrawInactiveCommand, 0);
      EXPECT_EQ(ActiveWindowData, a) << "the active child keeps its block";
      EXPECT_TRUE(Redrawn(*b));

      CurrentWindowData* making = LibraryWindowData(other);
      ActiveWindowData = making;
      Scribble(*b);
      SendMessageA(inactive, WM_COMMAND, kLibraryRedrawInactiveCommand, 0);
      EXPECT_EQ(ActiveWindowData, making) << "the block active before the redraw";
      EXPECT_TRUE(Redrawn(*b));
      EXPECT_EQ(ActiveChild(), active);
      ActiveWindowData = a;

      // 483 on its own: the window's block is active again.
      SendMessageA(inactive, WM_COMMAND, kLibraryTakeGlobalsCommand, 0);
      EXPECT_EQ(ActiveWindowData, b);
      SendMessageA(active, WM_COMMAND, kLibraryTakeGlobalsCommand, 0);
      EXPECT_EQ(ActiveWindowData, a);

      for (HWND w : {active, other, inactive}) SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);
      ASSERT_EQ(GetWindow(MDIClientWindow, GW_CHILD), nullptr);
    }
  }
}

// The frame's open road hands the window the item in PendingItemTower; the
// window's block holds it as its design from then on, so the request no
// longer names it.
TEST_F(LibraryWindowKindsTest, AnOpenedItemIsTakenFromTheOpenRequest) {
  const std::string file = dir + "/Kinds.p3l";
  int n = 0;
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.className);
    HWND made = Make(k.make);
    ASSERT_NE(made, nullptr);
    static std::string name;
    name = "Item" + std::to_string(n++);
    pl3::PushPathAnswer(file);
    pl3::SetDialogHook("EnterTextDlg", [](HWND dialog) {
      pl3::TypeDialogText(dialog, 72, name.c_str());
      pl3::ClickDialogButton(dialog, IDOK);
    });
    SendMessageA(made, WM_COMMAND, 334, 0);
    pl3::ClearDialogHooks();
    SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(made), 0);

    ContainerRecord* record = FilingSystem_OpenContainer(file.c_str(), "Administrator", "");
    ASSERT_NE(record, nullptr);
    Tower* parent = NewTower(0);
    LastLevel(parent).typeCode = 800;
    InsertAtLastLevel(parent, 0);
    const std::string path = "\\" + name + "?" + k.itemType;
    Tower* item = FilingSystem_OpenDocument(record, path.c_str(), parent);
    ReleaseTower(&parent);
    ASSERT_NE(item, nullptr) << path;
    PendingItemTower = item;
    OpenRequestFlags = kOpenTakePendingItem;
    HWND again = k.make(nullptr);
    OpenRequestFlags = 0;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(PendingItemTower, nullptr) << "the window took the item";
    EXPECT_EQ(LibraryWindowData(again)->design, item);
    SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(again), 0);
    SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(again), 0);
    PendingItemTower = nullptr;
  }
}

// Only the pad-stack and PCB symbol editors take items from the project tree;
// a drop on a schematic symbol or a shape beeps and changes nothing.
TEST_F(LibraryWindowKindsTest, AWindowThatTakesNoItemsBeepsAtADrop) {
  for (HWND (*make)(HINSTANCE) : {&NewSchematicSymbolWindow, &NewShapeWindow}) {
    HWND w = Make(make);
    ASSERT_NE(w, nullptr);
    const std::vector<std::uint8_t> before = Records(w);
    const std::string container = dir + "/none.p3l";
    const LibraryItemDrop drop{"\\Pad?padstack", container.c_str(), 10, 10};
    const int beeps = pl3::BeepCount();
    EXPECT_EQ(SendMessageA(w, kLibraryDropMessage, reinterpret_cast<WPARAM>(&drop), 0), 0);
    EXPECT_EQ(pl3::BeepCount(), beeps + 1);
    EXPECT_EQ(Records(w), before);
    SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);
  }
}

}  // namespace
