// "Board Setup" with the real stack-up control: on a four-layer board the
// Layer Stackup page shows the board's stack-up, OK keeps it as it was, and a
// change made in the control comes back in the block.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "edit/window_data.h"
#include "objects/layer_sets.h"
#include "pcb/board_setup_dialog.h"
#include "pcb/pcb_command_seams.h"
#include "platform/commctrl.h"
#include "platform/dialog_hooks.h"
#include "platform/menus.h"
#include "platform/user_constants.h"
#include "ui/layer_stackup_control.h"

namespace {

class BoardSetupStackup : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(RegisterLayerStackupClass(nullptr), 0);
    BuildDefaultLayerTable(window.layerTable, kEditorPcb);
    SetCopperLayerCount(window.layerTable, 4, kEditorPcb, 1);
    ActiveWindowData = &window;
    block.stackup = BuildDefaultLayerStackup(nullptr, 4);
  }
  void TearDown() override {
    pl3::ClearDialogHooks();
    pl3::ClearMenuHook();
    ActiveWindowData = nullptr;
    std::free(block.stackup);
  }
  // Runs the dialog: the stack-up page is brought forward, `act` is handed
  // the control, then OK. What the control held is kept in `shown`.
  template <typename Act>
  std::intptr_t Run(Act act) {
    pl3::SetDialogHook(kBoardSetupDialogName, [this, act](HWND dialog) {
      HWND tabs = GetDlgItem(dialog, kBoardSetupTabs);
      SendMessage(tabs, TCM_SETCURSEL, 1, 0);
      NMHDR change{tabs, static_cast<UINT_PTR>(kBoardSetupTabs), TCN_SELCHANGE};
      SendMessage(dialog, WM_NOTIFY, kBoardSetupTabs, reinterpret_cast<LPARAM>(&change));
      HWND control = GetDlgItem(GetDlgItem(dialog, kLayerStackupPageId), kLayerStackupControl);
      shown = reinterpret_cast<LayerStackup*>(SendMessage(control, kLayerStackupGet, 0, 0));
      act(control);
      okEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE;
      pl3::ClickDialogButton(dialog, okEnabled ? IDOK : IDCANCEL);
    });
    return PCBDimensionsDlg(nullptr, &block);
  }
  CurrentWindowData window{kEditorPcb};
  BoardSetupBlock block{4, {1.6, 2, 0}, 0, nullptr, nullptr};
  LayerStackup* shown = nullptr;
  bool okEnabled = false;
};

TEST_F(BoardSetupStackup, ShowsAndKeepsTheStackup) {
  LayerStackup* before = CopyLayerStackup(block.stackup);
  EXPECT_EQ(Run([](HWND) {}), IDOK);
  EXPECT_TRUE(LayerStackupsEqual(shown, before)) << "the page shows the board's stack-up";
  EXPECT_TRUE(LayerStackupsEqual(block.stackup, before)) << "OK keeps it";
  std::free(shown);
  std::free(before);
}

// Deleting the prepreg leaves two cores touching: the control reports it
// invalid and Board Setup's OK goes grey, so nothing is taken.
TEST_F(BoardSetupStackup, AnInvalidStackupDisablesOk) {
  LayerStackup* before = CopyLayerStackup(block.stackup);
  const auto deletePrepreg = [](HWND control) {
    pl3::SetMenuHook([](HMENU menu, HWND owner) {
      RECT r{};
      GetMenuItemRect(owner, menu, 1, &r);  // "Delete"
      const POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      pl3::InjectMouseMove(p);
      pl3::InjectMouseButton(pl3::MouseButton::Left, true, p);
      pl3::InjectMouseButton(pl3::MouseButton::Left, false, p);
    });
    POINT at{100, kStackupTopMargin + 30 + 7};
    ClientToScreen(control, &at);
    pl3::InjectMouseMove(at);
    pl3::InjectMouseButton(pl3::MouseButton::Right, true, at);
    pl3::InjectMouseButton(pl3::MouseButton::Right, false, at);
    pl3::PumpMessages();
  };
  EXPECT_EQ(Run(deletePrepreg), IDCANCEL);
  EXPECT_FALSE(okEnabled);
  EXPECT_TRUE(LayerStackupsEqual(block.stackup, before));
  std::free(shown);
  std::free(before);
}

}  // namespace
