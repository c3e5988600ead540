/*
 * Runs the board setup dialog with scripted input and checks what it writes back into its
 * BoardSetupBlock. A dialog hook acts as the user while the modal call is running; the hooks
 * capture nothing, so they pass their findings out through static variables that the test checks
 * once the call returns. Adding or editing a drill pair opens the Edit Via dialog, whose own hook
 * takes the next entry from a shared queue of answers. The stack-up control is replaced by a small
 * window class, which must be registered before the dialog is created.
 */
#include "pcb/board_setup_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/edit_via_dialog.h"
#include "edit/window_data.h"
#include "objects/layer_sets.h"
#include "objects/layer_table.h"
#include "pcb/pcb_command_seams.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/dialogs.h"
#include "platform/responder.h"
#include "platform/user_constants.h"
#include "ui/layer_stackup.h"

namespace {

// A stand-in for the stack-up control: it keeps the value it was given and
// hands back a new three-entry stack-up when asked; a test message makes it
// report validity to its parent as the control does after an edit.
constexpr UINT kFakeReportValidity = WM_USER + 50;
// Only compared with the block's pointer, never read through, so it may outlive the stack-up it
// names.
const void* gStackupShown = nullptr;

LRESULT CALLBACK FakeStackupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kStackupSetMessage:
      gStackupShown = reinterpret_cast<const void*>(lParam);
      return 0;
    case kStackupGetMessage:
      // Each request builds a new stack-up that the caller takes over. It is built with 3 where
      // SetUp uses 4, so a test can tell the control's stack-up from the original.
      return reinterpret_cast<LRESULT>(BuildDefaultLayerStackup(nullptr, 3));
    case kFakeReportValidity:
      // The notice goes to the control's direct parent, the stack-up page, and not to the dialog
      // that holds the OK button.
      SendMessage(GetParent(window), kStackupValidityNotice, wParam, 0);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

std::string ItemText(HWND dialog, int id) {
  char text[256] = {};
  // The buffer starts zeroed, so a control without text gives an empty string.
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// Reads the drill pair list as the user sees it, one string per row with both columns joined, such
// as "Top Layer / Bottom Layer".
std::vector<std::string> Rows(HWND page) {
  std::vector<std::string> rows;
  HWND list = GetDlgItem(page, kDrillPairsList);
  const int count = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    std::string line;
    for (int column = 0; column < 2; ++column) {
      char text[128] = {};
      LVITEM item{};
      item.iSubItem = column;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
      line += (column ? " / " : "") + std::string(text);
    }
    rows.push_back(line);
  }
  return rows;
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// Packs a pair as the block stores it, with the from layer in the first byte in memory. On a
// little-endian machine Pair(1, 32) is 0x2001.
std::uint16_t Pair(std::uint8_t from, std::uint8_t to) {
  const std::uint8_t bytes[2] = {from, to};
  std::uint16_t bits;
  std::memcpy(&bits, bytes, sizeof bits);
  return bits;
}

// Edit Via answers: the From and To entries to pick (4 layers: 1, 2, 3, 32), or Cancel.
struct ViaAnswer {
  // Positions in the combo boxes, not layer numbers: {1, 3} picks layers 2 and 32.
  int from, to;
};
// Used from the front, one answer for each opening of the dialog. Once it is empty the hook
// cancels, so an opening the test did not plan for does not wait for input.
std::vector<ViaAnswer> gViaAnswers;

class BoardSetup : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &FakeStackupProc;
    wc.lpszClassName = "LAYERSTACKUP";
    // The class outlives a single test, so later tests find the name already registered with the
    // same procedure; the result is therefore not checked.
    RegisterClassA(&wc);
    BuildDefaultLayerTable(window.layerTable, kEditorPcb);
    SetCopperLayerCount(window.layerTable, 4, kEditorPcb, 1);
    ActiveWindowData = &window;
    gStackupShown = nullptr;
    gViaAnswers.clear();
    pl3::SetDialogHook(kEditViaDialogId, [](HWND dialog) {
      if (gViaAnswers.empty()) {
        pl3::ClickDialogButton(dialog, IDCANCEL);
        return;
      }
      const ViaAnswer a = gViaAnswers.front();
      gViaAnswers.erase(gViaAnswers.begin());
      pl3::PickDialogListItem(dialog, kEditViaFromCombo, a.from);
      pl3::PickDialogListItem(dialog, kEditViaToCombo, a.to);
      pl3::ClickDialogButton(dialog, IDOK);
    });
    // TearDown passes whatever the block holds by then to free, including an array the dialog may
    // have put there, so this first one has to come from malloc too.
    block.entries = static_cast<std::uint16_t*>(std::malloc(2 * sizeof(std::uint16_t)));
    block.entries[0] = Pair(1, 32);
    block.entries[1] = Pair(2, 3);
    block.stackup = BuildDefaultLayerStackup(nullptr, 4);
    // Tests look at record 0, which must be the first message of their own run.
    pl3::ClearResponderRecords();
  }
  void TearDown() override {
    // The hooks are global and would otherwise answer dialogs in later tests.
    pl3::ClearDialogHooks();
    ActiveWindowData = nullptr;
    // Either pointer may have been replaced by the dialog, and entries may be null after an
    // emptied list, which free accepts.
    std::free(block.entries);
    std::free(block.stackup);
  }
  CurrentWindowData window{kEditorPcb};
  // The count already says two pairs while the pointers are null; SetUp has to fill them before a
  // dialog sees the block.
  BoardSetupBlock block{4, {1.6, 2, 0}, 2, nullptr, nullptr};
};

TEST_F(BoardSetup, OkWritesTheCountTheThicknessThePairsAndTheStackupIntoTheBlock) {
  static std::string layers, thickness, tab0, tab1;
  static std::vector<std::string> opened, edited;
  static std::vector<bool> buttons;
  static const void* stackupShown = nullptr;
  static BoardSetupBlock* seen = nullptr;
  seen = &block;
  // The first answer serves Add and the second serves Edit, so their order must match the clicks
  // in the hook.
  gViaAnswers = {{1, 3}, {0, 2}};
  pl3::SetDialogHook(kBoardSetupDialogName, [](HWND dialog) {
    layers = ItemText(dialog, kBoardCopperLayersField);
    thickness = ItemText(dialog, kBoardThicknessField);
    HWND tabs = GetDlgItem(dialog, kBoardSetupTabs);
    char text[64] = {};
    TCITEM tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = text;
    tab.cchTextMax = sizeof text;
    SendMessage(tabs, TCM_GETITEM, 0, reinterpret_cast<LPARAM>(&tab));
    // Copied out at once, because the next request reuses the same buffer.
    tab0 = text;
    SendMessage(tabs, TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&tab));
    tab1 = text;
    stackupShown = gStackupShown;
    HWND page = GetDlgItem(dialog, kDrillPairsPageId);
    opened = Rows(page);
    // No row is selected yet, so both buttons are expected off; the third value, taken after a row
    // is picked, is expected on.
    buttons = {Enabled(page, kDrillPairsEdit), Enabled(page, kDrillPairsDelete)};
    pl3::ClickDialogButton(page, kDrillPairsAdd);  // Inner Layer 1 to Bottom Layer
    pl3::PickDialogListViewItem(page, kDrillPairsList, 0);
    buttons.push_back(Enabled(page, kDrillPairsEdit));
    pl3::ClickDialogButton(page, kDrillPairsEdit);  // row 0 becomes Top Layer to Inner Layer 2
    // The pairs began as 1-32 and 2-3. Add appended 2-32 and Edit turned row 0 into 1-3, so row 1
    // is still 2-3; deleting it leaves 1-3 and 2-32.
    pl3::PickDialogListViewItem(page, kDrillPairsList, 1);
    pl3::ClickDialogButton(page, kDrillPairsDelete);
    edited = Rows(page);
    pl3::TypeDialogText(dialog, kBoardCopperLayersField, "6");
    pl3::TypeDialogText(dialog, kBoardThicknessField, "62 thou");
    EXPECT_EQ(seen->entryCount, 2u) << "nothing is written before OK";
    pl3::ClickDialogButton(dialog, IDOK);
  });
  // Saved beforehand because OK puts another stack-up into the block. Afterwards it serves only
  // for comparing addresses.
  void* oldStackup = block.stackup;
  ASSERT_EQ(PCBDimensionsDlg(nullptr, &block), IDOK);
  EXPECT_EQ(layers, "4");
  EXPECT_EQ(thickness, "1.6 mm");
  EXPECT_EQ(tab0, "Drill Pairs");
  EXPECT_EQ(tab1, "Layer Stackup");
  EXPECT_EQ(stackupShown, oldStackup);
  EXPECT_EQ(opened, (std::vector<std::string>{"Top Layer / Bottom Layer", "Inner Layer 1 / Inner Layer 2"}));
  EXPECT_EQ(buttons, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(edited, (std::vector<std::string>{"Top Layer / Inner Layer 2", "Inner Layer 1 / Bottom Layer"}));

  EXPECT_EQ(block.copperLayers, 6u);
  EXPECT_DOUBLE_EQ(block.board.thickness, 62.0);
  EXPECT_EQ(block.board.word1, 0u) << "thou";
  ASSERT_EQ(block.entryCount, 2u);
  EXPECT_EQ(block.entries[0], Pair(1, 3));
  EXPECT_EQ(block.entries[1], Pair(2, 32));
  ASSERT_NE(block.stackup, nullptr);
  // The count is 3 although 6 layers were typed: the block takes what the control returns.
  EXPECT_EQ(static_cast<const LayerStackup*>(block.stackup)->count, 3u) << "the control's stack-up";
}

TEST_F(BoardSetup, BadFieldsAreRefusedAndCancelChangesNothing) {
  struct Case {
    const char* layers;
    const char* thickness;
    const char* message;
    int focus;
  } cases[] = {
      {"0", "1.6 mm", "The number of copper layers must be from 1 to 32", kBoardCopperLayersField},
      {"33", "1.6 mm", "The number of copper layers must be from 1 to 32", kBoardCopperLayersField},
      {"four", "1.6 mm", "The number of copper layers must be from 1 to 32", kBoardCopperLayersField},
      {"2", "thick", "The board thickness must be a number followed by thou, inch, mm or cm", kBoardThicknessField},
      {"2", "1.6 furlongs", "The board thickness must be a number followed by thou, inch, mm or cm",
       kBoardThicknessField},
  };
  for (const Case& c : cases) {
    static const Case* current = nullptr;
    static bool stayed = false, focused = false;
    // The hook captures nothing and reaches the case through this pointer, which is set anew for
    // each dialog.
    current = &c;
    pl3::ClearResponderRecords();
    // Lets the hook really add a third pair, so that finding two entries after Cancel proves the
    // edit was dropped.
    gViaAnswers = {{0, 1}};
    pl3::SetDialogHook(kBoardSetupDialogName, [](HWND dialog) {
      pl3::ClickDialogButton(GetDlgItem(dialog, kDrillPairsPageId), kDrillPairsAdd);
      pl3::TypeDialogText(dialog, kBoardCopperLayersField, current->layers);
      pl3::TypeDialogText(dialog, kBoardThicknessField, current->thickness);
      pl3::ClickDialogButton(dialog, IDOK);
      // A refused OK must leave the dialog open with the focus on the faulty field. Both are read
      // before Cancel closes it.
      stayed = IsWindow(dialog) != FALSE;
      focused = GetFocus() == GetDlgItem(dialog, current->focus);
      pl3::ClickDialogButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(PCBDimensionsDlg(nullptr, &block), IDCANCEL) << c.layers << " " << c.thickness;
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(focused) << c.message;
    // Fatal, because the next lines index the first record.
    ASSERT_FALSE(pl3::ResponderRecords().empty());
    EXPECT_EQ(pl3::ResponderRecords()[0].text, c.message);
    EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Board Setup");
    EXPECT_EQ(block.copperLayers, 4u);
    EXPECT_EQ(block.entryCount, 2u);
    EXPECT_DOUBLE_EQ(block.board.thickness, 1.6);
  }
}

TEST_F(BoardSetup, TheStackupsValidityEnablesOkAndTabsSwitchPages) {
  static std::vector<bool> ok, pages;
  pl3::SetDialogHook(kBoardSetupDialogName, [](HWND dialog) {
    HWND drill = GetDlgItem(dialog, kDrillPairsPageId), stackup = GetDlgItem(dialog, kLayerStackupPageId);
    pages = {IsWindowVisible(drill) != FALSE, IsWindowVisible(stackup) != FALSE};
    SendMessage(GetDlgItem(dialog, kBoardSetupTabs), TCM_SETCURSEL, 1, 0);
    // TCM_SETCURSEL changes the tab without sending TCN_SELCHANGE, so the notification a user's
    // click would cause is sent by hand.
    NMHDR change{GetDlgItem(dialog, kBoardSetupTabs), static_cast<UINT_PTR>(kBoardSetupTabs), TCN_SELCHANGE};
    SendMessage(dialog, WM_NOTIFY, kBoardSetupTabs, reinterpret_cast<LPARAM>(&change));
    pages.push_back(IsWindowVisible(drill) != FALSE);
    pages.push_back(IsWindowVisible(stackup) != FALSE);
    HWND control = GetDlgItem(stackup, kLayerStackupControl);
    ok = {Enabled(dialog, IDOK)};
    // OK starts enabled, goes off on a report of 0 and comes back on a report of 1. The report
    // reaches the dialog's button by way of the page.
    SendMessage(control, kFakeReportValidity, 0, 0);
    ok.push_back(Enabled(dialog, IDOK));
    SendMessage(control, kFakeReportValidity, 1, 0);
    ok.push_back(Enabled(dialog, IDOK));
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  EXPECT_EQ(PCBDimensionsDlg(nullptr, &block), IDCANCEL);
  EXPECT_EQ(pages, (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(ok, (std::vector<bool>{true, false, true}));
}

TEST_F(BoardSetup, AnEmptyListStartsWithEditAndDeleteOffAndOkClearsTheList) {
  // Only the count is cleared; the array from SetUp is still there, so the null pointer expected
  // at the end must come from OK.
  block.entryCount = 0;
  static std::vector<bool> buttons;
  pl3::SetDialogHook(kBoardSetupDialogName, [](HWND dialog) {
    HWND page = GetDlgItem(dialog, kDrillPairsPageId);
    buttons = {Enabled(page, kDrillPairsEdit), Enabled(page, kDrillPairsDelete)};
    pl3::ClickDialogButton(page, kDrillPairsDelete);  // nothing selected: nothing happens
    pl3::ClickDialogButton(dialog, IDOK);
  });
  ASSERT_EQ(PCBDimensionsDlg(nullptr, &block), IDOK);
  EXPECT_EQ(buttons, (std::vector<bool>{false, false}));
  EXPECT_EQ(block.entryCount, 0u);
  EXPECT_EQ(block.entries, nullptr);
}

TEST_F(BoardSetup, WithoutItsBlockItSaysSo) {
  // Goes around PCBDimensionsDlg to start the dialog with a zero parameter. No hook is set for it
  // here, so the dialog has to end by itself.
  EXPECT_EQ(DialogBoxParam(nullptr, kBoardSetupDialogName, nullptr, &PCBDimensionsDlgProc, 0), 0);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "PCBDimensionsDlg called without LParam");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Error");
}

}  // namespace
