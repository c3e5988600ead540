/*
 * Drives real board windows through the New PCB dialog, creation, window messages, closing and
 * symbol drops, and checks what each leaves behind. Boards come from NewBoard, messages go
 * straight to the window procedure, and results are read from the window's block, the records in
 * its design or the Seams log. Dialogs and popup menus are modal, so a hook that answers them must
 * be set before the call that opens them; these hooks pass values in and out through static
 * variables. ActiveWindowData and OpenRequestFlags are shared by all boards, so some tests check
 * or restore them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/open_requests.h"
#include "app/start_values.h"
#include "edit/mouse_road.h"
#include "edit/window_data.h"
#include "objects/layer_table.h"
#include "objects/datums.h"
#include "objects/graphic_records.h"
#include "objects/type_codes.h"
#include "pcb/new_pcb_dialog.h"
#include "pcb/pcb_window.h"
#include "objects/pl2_ghost_records.h"
#include "pcb/symbol_drop.h"
#include "edit/view_scrolling.h"
#include "platform/dialog_hooks.h"
#include "platform/mdi.h"
#include "platform/menus.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/node_pool.h"
#include "store/filing_seams.h"
#include "store/tower.h"
#include "tests/pcb/pcb_window_fixture.h"

namespace {

using pcbtest::PcbWindowTest;
using pcbtest::Seams;

HWND StoredWindowRecord(const Tower* design) {
  HWND window = nullptr;
  // The handle is copied out bytewise, so the alignment of the payload does not matter; a design
  // without the record gives null.
  if (const void* p = GetEntityData(design, kRecordDocumentWindow)) std::memcpy(&window, p, sizeof window);
  return window;
}

int CountOfCode(const Tower* design, std::uint16_t code) {
  // The child tower starts before the first match, so each successful step counts one entity, and
  // a null tower counts as none.
  Tower* t = GetChildTower(design, code);
  int n = 0;
  while (t && FindNextEntity(t)) ++n;
  ReleaseTower(&t);
  return n;
}

bool Maximised(HWND window) {
  WINDOWPLACEMENT p{};
  p.length = sizeof p;
  return GetWindowPlacement(window, &p) && p.showCmd == SW_SHOWMAXIMIZED;
}

// ---- New PCB dialog -----------------------------------------------------------------------

TEST_F(PcbWindowTest, TheNewPcbDialogTakesACountFrom1To32AndBeepsAtAnythingElse) {
  struct Case {
    const char* text;
    bool accepted;
  };
  // The edges are 1 and 32, with 0 and 33 just outside; 4x is refused whole instead of being read
  // as 4, while the leading zero of 06 is accepted as 6.
  const Case cases[] = {{"", false},  {"abc", false}, {"0", false},  {"33", false}, {"-2", false},
                        {"4x", false}, {"1", true},    {"32", true},  {"06", true}};
  for (const Case& c : cases) {
    static std::string text;
    static int beepsWhileOpen = 0;
    text = c.text;
    pl3::SetDialogHook(kNewPcbDialogId, [](HWND dialog) {
      pl3::TypeDialogText(dialog, kNewPcbLayersId, text.c_str());
      // BeepCount is a running total, so only the difference across the OK click belongs to this
      // case.
      const int before = pl3::BeepCount();
      pl3::ClickDialogButton(dialog, IDOK);
      beepsWhileOpen = pl3::BeepCount() - before;
      // A refused count leaves the dialog open: Cancel ends it.
      if (beepsWhileOpen) pl3::ClickDialogButton(dialog, IDCANCEL);
    });
    NewPcbSettings* s = AskNewPcbSettings(frame);
    if (c.accepted) {
      ASSERT_NE(s, nullptr) << c.text;
      EXPECT_EQ(s->layerCount, static_cast<std::uint32_t>(std::atoi(c.text))) << c.text;
      EXPECT_EQ(beepsWhileOpen, 0) << c.text;
    } else {
      // The null comes from the hook's Cancel, so the single beep is what proves OK was refused.
      EXPECT_EQ(s, nullptr) << c.text;
      EXPECT_EQ(beepsWhileOpen, 1) << "the dialog stays open after one beep: " << c.text;
    }
    FreeNewObjectInfo(s);
  }
}

TEST_F(PcbWindowTest, TheNewPcbDialogStartsFromTheDefaultAndKeepsDescriptionAndTick) {
  // Differs from the fixture's 2, and the hook types no count, so both the shown text and the
  // resulting 6 must come from this default.
  DefaultPCBLayers = 6;
  static std::string shown;
  pl3::SetDialogHook(kNewPcbDialogId, [](HWND dialog) {
    char text[16] = {};
    GetDlgItemTextA(dialog, kNewPcbLayersId, text, sizeof text);
    shown = text;
    pl3::TypeDialogText(dialog, kNewPcbDescriptionId, "Amplifier");
    pl3::SetDialogCheck(dialog, kNewPcbNetEditingId, true);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  NewPcbSettings* s = AskNewPcbSettings(frame);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(shown, "6");
  EXPECT_EQ(s->layerCount, 6u);
  ASSERT_NE(s->description, nullptr);
  EXPECT_STREQ(s->description, "Amplifier");
  EXPECT_EQ(s->allowNetEditing, 1u);
  FreeNewObjectInfo(s);

  // An empty description gives none.
  pl3::SetDialogHook(kNewPcbDialogId, [](HWND dialog) { pl3::ClickDialogButton(dialog, IDOK); });
  s = AskNewPcbSettings(frame);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->description, nullptr);
  EXPECT_EQ(s->allowNetEditing, 0u);
  FreeNewObjectInfo(s);
}

// ---- Creation ------------------------------------------------------------------------------

TEST_F(PcbWindowTest, CancellingNewPcbMakesNoWindow) {
  EXPECT_EQ(NewBoard("4", nullptr, false, true), nullptr);
  EXPECT_EQ(ChildCount(), 0);
}

TEST_F(PcbWindowTest, ANewBoardHasItsWindowRecordMasterDatumAndTheEnteredOptions) {
  HWND window = NewBoard("6", "Amp", true);
  ASSERT_NE(window, nullptr);
  CurrentWindowData* b = Block(window);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->design, nullptr);
  EXPECT_EQ(ActiveWindowData, b);
  EXPECT_EQ(StoredWindowRecord(b->design), window);
  EXPECT_EQ(CountOfCode(b->design, kRecordDocumentWindow), 1);
  const DatumPayload* master = FindDatumByName(b->design, "MASTER");
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->x, 256032000);
  EXPECT_EQ(master->y, 402336000);
  EXPECT_EQ(b->NetEditingEnabled, 1u);
  EXPECT_EQ(b->CopperLayerCount, 6u);
  EXPECT_EQ(DefaultPCBLayers, 6u) << "creation keeps the count as the next default";
  EXPECT_EQ(DocumentText(b->design, Type_Description), "Amp");
  EXPECT_NE(b->Display, nullptr);
  EXPECT_TRUE(Maximised(window)) << "the first document window is maximised";
  EXPECT_EQ(b->RoutingLayer, Layer_Top) << "a new board draws its tracks on its top copper layer";
}

TEST_F(PcbWindowTest, ABoardOpenedOverAMaximisedOneIsMaximisedAndARestoredOneIsNot) {
  HWND first = NewBoard();
  ASSERT_TRUE(Maximised(first));
  HWND second = NewBoard();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(Maximised(second));
  EXPECT_EQ(ActiveChild(), second);
  // A new window follows the state of the active one, so restoring the second board is what makes
  // the third open unmaximised.
  SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(second), 0);
  ASSERT_FALSE(Maximised(second));
  HWND third = NewBoard();
  ASSERT_NE(third, nullptr);
  EXPECT_FALSE(Maximised(third));
}

TEST_F(PcbWindowTest, WithoutABlockCreationFailsAndThePreviousBoardStaysActive) {
  HWND first = NewBoard();
  ASSERT_NE(first, nullptr);
  CurrentWindowData* before = ActiveWindowData;
  // The flag makes creation take PendingItemTower in place of asking the dialog; null there leaves
  // it no block to open a window on.
  OpenRequestFlags = kOpenTakePendingItem;  // but no pending item
  PendingItemTower = nullptr;
  EXPECT_EQ(CreatePCBWindow(nullptr), nullptr);
  OpenRequestFlags = 0;
  EXPECT_EQ(ChildCount(), 1);
  EXPECT_EQ(ActiveChild(), first);
  EXPECT_EQ(ActiveWindowData, before);
}

TEST_F(PcbWindowTest, UnreferencedEarlierGenerationDefinitionsGoAtCreation) {
  HWND window = NewBoard();
  CurrentWindowData* b = Block(window);
  Tower* kept = InsertEmptyEntity(b->design, 162);
  Tower* dropped = InsertEmptyEntity(b->design, 162);
  Tower* symbol = InsertEmptyEntity(b->design, 163);
  const NodeRef keptRef = NodeRefOf(TowerEntity(kept));
  // A 162 stays only while a 164 inside a 163 holds its node reference. Here the link names kept,
  // so dropped is the one deletion expected.
  Tower* link = InsertEntity(symbol, sizeof keptRef, 164, &keptRef);
  // A 163 whose link names nothing that exists keeps nothing alive.
  Tower* dangling = InsertEmptyEntity(b->design, 163);
  EXPECT_EQ(DeleteUnreferencedPl2Symbols(b->design), 1);
  EXPECT_EQ(CountOfCode(b->design, 162), 1);
  Tower* left = GetChildTower(b->design, 162);
  ASSERT_NE(FindNextEntity(left), nullptr);
  EXPECT_EQ(NodeRefOf(TowerEntity(left)), keptRef);
  EXPECT_EQ(DeleteUnreferencedPl2Symbols(b->design), 0);
  for (Tower** t : {&kept, &dropped, &symbol, &link, &dangling, &left}) ReleaseTower(t);
}

// ---- The window procedure ---------------------------------------------------------------

TEST_F(PcbWindowTest, AClickIntoAnUnfocusedBoardIsEatenAndAPressBehindTheMarkerIgnored) {
  HWND window = NewBoard();
  SetFocus(frame);
  // The low word of lParam is the hit-test code and the high word the mouse message;
  // MA_ACTIVATEANDEAT tells Windows to activate the window and discard that click.
  EXPECT_EQ(SendMessageA(window, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
            MA_ACTIVATEANDEAT);
  EXPECT_EQ(GetFocus(), window) << "WM_USER+8 took the focus";
  // Focused: no eating.
  EXPECT_NE(SendMessageA(window, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
            MA_ACTIVATEANDEAT);

  pl3::PumpMessages();
  ButtonDownFlag = 0;
  // Posted so that it waits in the queue, while the press that follows is sent and reaches the
  // window procedure ahead of it. Pumping afterwards removes the marker, and the same press then
  // counts.
  PostMessageA(window, kPcbActivationMarker, 0, 0);
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  EXPECT_EQ(ButtonDownFlag, 0) << "a press while the marker waits is ignored";
  pl3::PumpMessages();
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  EXPECT_EQ(ButtonDownFlag, 1);
  SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(ButtonDownFlag, 0);
}

TEST_F(PcbWindowTest, F10IsTheWindowsOwnAndCtrlTabHighlightsCopper) {
  HWND window = NewBoard();
  EXPECT_EQ(SendMessageA(window, WM_SYSKEYDOWN, VK_F10, 0), 0);
  EXPECT_EQ(SendMessageA(window, WM_SYSKEYUP, VK_F10, 0), 0);
  // The key in lParam marks this as Ctrl+Tab, which the board answers itself by highlighting
  // copper instead of switching windows.
  EXPECT_EQ(SendMessageA(window, WM_SYSCOMMAND, SC_NEXTWINDOW, VK_TAB), 0);
  EXPECT_EQ(Seams().highlightCopper, 1);
  HWND second = NewBoard();
  ASSERT_EQ(ActiveChild(), second);
  SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(second), 0);
  // A switch without a key is a real window switch.
  SendMessageA(second, WM_SYSCOMMAND, SC_NEXTWINDOW, 0);
  EXPECT_EQ(Seams().highlightCopper, 1);
  EXPECT_EQ(ActiveChild(), window);
}

TEST_F(PcbWindowTest, MenuCommandsReachTheCommandHandler) {
  HWND window = NewBoard();
  SendMessageA(window, WM_COMMAND, 2515, 0);
  ASSERT_FALSE(Seams().commands.empty());
  EXPECT_EQ(Seams().commands.back(), 2515u);
}

TEST_F(PcbWindowTest, OverAnInactiveBoardTheCursorSaysNoWhileAToolRuns) {
  HWND inactive = NewBoard();
  HWND active = NewBoard();
  SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(active), 0);
  ASSERT_EQ(ActiveChild(), active);
  SetActiveWindow(frame);
  SetFocus(active);
  // The tool is set on the active board while the move goes to the other one, so the window under
  // the mouse must look at the active block to choose its cursor.
  Block(active)->EditMode = 5;
  SendMessageA(inactive, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(pl3::CurrentCursorShape(), static_cast<int>(reinterpret_cast<std::uintptr_t>(IDC_NO)));
  Block(active)->EditMode = 0;
  SendMessageA(inactive, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(pl3::CurrentCursorShape(), static_cast<int>(reinterpret_cast<std::uintptr_t>(IDC_ARROW)));
}

TEST_F(PcbWindowTest, ClosingAnInactiveBoardLeavesTheActiveBlockAndItsTemporaryEntityAlone) {
  HWND inactive = NewBoard();
  HWND active = NewBoard();
  CurrentWindowData* b = Block(active);
  Tower* temporary = InsertEmptyEntity(b->design, 1);
  b->TemporaryEntity = temporary;
  ASSERT_EQ(ActiveWindowData, b);
  SendMessageA(inactive, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(inactive));
  EXPECT_EQ(ActiveWindowData, b);
  EXPECT_EQ(b->TemporaryEntity, temporary);
  // The pointer alone could outlive its entity, so the entity is looked up and its type code read
  // to show that closing the other board did not delete it.
  ASSERT_NE(TowerEntity(temporary), nullptr);
  EXPECT_EQ(TowerEntity(temporary)->typeCode, 1);
  // Closing the active one points the current block at the empty block.
  SendMessageA(active, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(active));
  // With no board left the pointer still leads to a block, but one whose design is null, so design
  // is the field to test.
  ASSERT_NE(ActiveWindowData, nullptr);
  EXPECT_EQ(ActiveWindowData->design, nullptr);
}

// ---- Symbol drop ---------------------------------------------------------------------------

TEST_F(PcbWindowTest, TheDropPointIsPixelPlusOriginTimesZoomRounded) {
  CurrentWindowData b;
  b.ViewOriginX = 100;
  b.ViewOriginY = -20;
  b.Zoom = 3;
  // x is (7 + 100) * 3 = 321 and y is (5 - 20) * 3 = -45, so the negative origin keeps its sign.
  const pl3::Point p = DropPointToWorld(b, 7, 5);
  EXPECT_EQ(p.x, 321);
  EXPECT_EQ(p.y, -45);
}

TEST_F(PcbWindowTest, ADropOfAnythingButAPcbSymbolOnlyBeeps) {
  HWND window = NewBoard();
  // The kind follows the question mark in the name; pcbsymbol is the one accepted in the next
  // test.
  const PcbSymbolDrop drop{"R1?schematicsymbol", "x.p3p", 10, 10};
  const int beeps = pl3::BeepCount();
  EXPECT_EQ(SendMessageA(window, kPcbSymbolDropMessage, reinterpret_cast<WPARAM>(&drop), 0), 0);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(Seams().placed, 0);
  EXPECT_EQ(Seams().droppedOnInstance, 0);
}

TEST_F(PcbWindowTest, ADropOnOverlappingSymbolsAsksByDesignator) {
  HWND window = NewBoard();
  CurrentWindowData* b = Block(window);
  // Hits: a track, R1, R2 (menu ids 11 and 12).
  Tower* track = InsertEmptyEntity(b->design, 1);
  // The log owns these towers from here, so the test does not release them; CollectHitsAtPoint
  // hands the window its own copies.
  Seams().hits.push_back(track);
  for (const char* name : {"R1", "R2"}) {
    Tower* instance = InsertEmptyEntity(b->design, Type_SymbolInstance);
    Tower* designator = InsertEmptyEntity(instance, Type_Designator);
    // The size counts the terminator, so R1 takes 3 bytes and can be read back as a C string.
    Tower* text = InsertEntity(designator, static_cast<std::uint32_t>(std::strlen(name) + 1), Type_DesignatorString, name);
    ReleaseTower(&text);
    ReleaseTower(&designator);
    Seams().hits.push_back(instance);
  }
  static std::vector<std::string> offered;
  offered.clear();
  pl3::SetMenuHook([](HMENU menu, HWND owner) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      char text[32] = {};
      GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      offered.push_back(std::to_string(GetMenuItemID(menu, i)) + " " + text);
    }
    RECT r{};
    // Position 1 is the second item, R2. The rectangle is in screen coordinates, and a press and
    // release at its centre picks the item as a user would.
    ASSERT_TRUE(GetMenuItemRect(owner, menu, 1, &r));
    const POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    pl3::InjectMouseMove(p);
    pl3::InjectMouseButton(pl3::MouseButton::Left, true, p);
    pl3::InjectMouseButton(pl3::MouseButton::Left, false, p);
  });
  const PcbSymbolDrop drop{"Lib\\R0805?pcbsymbol", "lib.p3l", 10, 10};
  SendMessageA(window, kPcbSymbolDropMessage, reinterpret_cast<WPARAM>(&drop), 0);
  // The track holds the first place in the hit list but gives no item, which fits the ids starting
  // at 11 instead of 10.
  EXPECT_EQ(offered, (std::vector<std::string>{"11 R1", "12 R2"}));
  EXPECT_EQ(Seams().droppedOnInstance, 1);
  EXPECT_EQ(Seams().droppedDesignator, "R2");
  EXPECT_EQ(Seams().placed, 0);
}

}  // namespace
