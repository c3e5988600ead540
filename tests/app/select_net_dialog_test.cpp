/*
 * Checks the dialog that lets the user choose a net of the active board. The fixture builds a
 * board in the store and makes its window the active one, and tests that need a netlist add it
 * before the dialog opens. The dialog call returns only once it is answered, so a hook set
 * beforehand reads the rows and presses the buttons from inside. The results are the call's return
 * value and the id written through the caller's pointer. Row painting is tested apart, on a memory
 * bitmap.
 */
#include "app/select_net_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/gdi.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"

namespace {

// A board whose netlist holds the nets given as {name, id}; an id of 0 gives
// a net without Net Info.
class SelectNet : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    pl3::ClearResponderRecords();
    design = towertest::NewTopLevelEntity(Type_PCB);
    window = std::make_unique<CurrentWindowData>(kEditorPcb, design);
    // The next free id lies well above the ids the tests give, so an id handed out by the dialog
    // stands out as 40.
    window->NextNetId = 40;
    ActiveWindowData = window.get();
  }
  void TearDown() override {
    pl3::ClearDialogHooks();
    // The active window is cleared before its design is deleted, so the global never points at a
    // window whose board is gone.
    ActiveWindowData = nullptr;
    DeleteEntity(design);
    ReleaseTower(&design);
  }
  // Builds one group with a net per pair. The name is stored with its closing zero, hence the
  // length plus one, and each reference is released once its entity is in place.
  void AddNets(std::initializer_list<std::pair<const char*, std::uint32_t>> nets) {
    Tower* group = InsertEmptyEntity(design, Type_NetHierGroup);
    for (const auto& [name, id] : nets) {
      Tower* net = InsertEmptyEntity(group, Type_Net);
      Tower* t = InsertEntity(net, static_cast<std::uint32_t>(std::strlen(name) + 1), Type_NetName, name);
      ReleaseTower(&t);
      if (id) {
        const std::uint32_t info[2] = {id, 0};
        t = InsertEntity(net, sizeof info, Type_NetInfo, info);
        ReleaseTower(&t);
      }
      ReleaseTower(&net);
    }
    ReleaseTower(&group);
  }
  // Copies each row as name#id, such as N1#1, while the dialog is open, because the items are read
  // through pointers held by the combo. A row without data shows as "?".
  static std::vector<std::string> Rows(HWND dialog) {
    std::vector<std::string> rows;
    const auto n = static_cast<int>(SendDlgItemMessage(dialog, kSelectNetCombo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      const auto* item = reinterpret_cast<const SelectNetItem*>(
          SendDlgItemMessage(dialog, kSelectNetCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
      rows.push_back(item ? std::string(item->name) + "#" + std::to_string(item->netId) : "?");
    }
    return rows;
  }

  Tower* design = nullptr;
  std::unique_ptr<CurrentWindowData> window;
};

TEST_F(SelectNet, NetsAreListedInNaturalOrderAndOkHandsBackTheChosenId) {
  // The order is mixed on purpose: a plain text sort would put N10 before N2, while the natural
  // one compares 2 with 10.
  AddNets({{"N10", 3}, {"N1", 1}, {"VCC", 7}, {"N2", 2}, {"GND", 0}});
  static std::vector<std::string> rows;
  static int selected = -1;
  pl3::SetDialogHook(kSelectNetDialogId, [](HWND d) {
    rows = Rows(d);
    selected = static_cast<int>(SendDlgItemMessage(d, kSelectNetCombo, CB_GETCURSEL, 0, 0));
    // Row 2, counted from 0, is N2, so the call must hand back id 2.
    pl3::PickDialogListItem(d, kSelectNetCombo, 2);
    pl3::ClickDialogButton(d, IDOK);
  });
  std::uint32_t netId = 0;
  EXPECT_EQ(ShowSelectNetDialog(nullptr, &netId), 1);
  EXPECT_EQ(rows, (std::vector<std::string>{"GND#40", "N1#1", "N2#2", "N10#3", "VCC#7"}))
      << "a net without Net Info gets a fresh id";
  EXPECT_EQ(selected, 0) << "the first row starts selected";
  EXPECT_EQ(netId, 2u);
}

TEST_F(SelectNet, CancelHandsBackNothingAndAnEmptyListKeepsOkWaiting) {
  static bool openAfterOk = false;
  pl3::SetDialogHook(kSelectNetDialogId, [](HWND d) {
    EXPECT_EQ(SendDlgItemMessage(d, kSelectNetCombo, CB_GETCOUNT, 0, 0), 0) << "no netlist";
    pl3::ClickDialogButton(d, IDOK);
    // OK with no row to choose must leave the dialog standing. The hook then has to cancel, or the
    // call would never return.
    openAfterOk = IsWindow(d) != FALSE;
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  // Starts at 5, a value no net here has, so any write on cancel would show.
  std::uint32_t netId = 5;
  EXPECT_EQ(ShowSelectNetDialog(nullptr, &netId), 0);
  EXPECT_TRUE(openAfterOk);
  EXPECT_EQ(netId, 5u);
  AddNets({{"A", 1}});
  pl3::SetDialogHook(kSelectNetDialogId, [](HWND d) { pl3::ClickDialogButton(d, IDCANCEL); });
  EXPECT_EQ(ShowSelectNetDialog(nullptr, &netId), 0);
  EXPECT_EQ(netId, 5u);
  pl3::ClearDialogHooks();
  // Without a place for the id the call returns 0 and leaves a record. SetUp cleared the records,
  // so the last one comes from this test.
  EXPECT_EQ(ShowSelectNetDialog(nullptr, nullptr), 0);
  ASSERT_FALSE(pl3::ResponderRecords().empty());
  EXPECT_EQ(pl3::ResponderRecords().back().text, "SelectNetDlg called without LParam");
}

TEST_F(SelectNet, RowsArePaintedInTheHighlightWhenSelectedWithTheNameTwoPixelsIn) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 200, 16);
  HBITMAP old = SelectObject(dc, bitmap);
  char name[] = "NET";
  SelectNetItem item{name, 4};
  DRAWITEMSTRUCT draw{};
  draw.hDC = dc;
  draw.rcItem = {0, 0, 200, 16};
  draw.itemID = 0;
  draw.itemData = reinterpret_cast<ULONG_PTR>(&item);
  DrawSelectNetItem(nullptr, &draw, true, false);
  EXPECT_EQ(GetPixel(dc, 199, 8), GetSysColor(COLOR_HIGHLIGHT));
  // The name's ink starts at x = 2 or later, never in the first two columns.
  bool inkNearEdge = false, inkInside = false;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 40; ++x) {
      // Only pixels of exactly the selected text colour count as ink: one at x = 1 sets
      // inkNearEdge, one at x = 2 sets inkInside.
      if (GetPixel(dc, x, y) != GetSysColor(COLOR_HIGHLIGHTTEXT)) continue;
      (x < 2 ? inkNearEdge : inkInside) = true;
    }
  }
  EXPECT_FALSE(inkNearEdge);
  EXPECT_TRUE(inkInside);
  // An item id of -1 is how Windows asks for the empty field to be drawn. The item data still
  // points at "NET", so the id alone must keep the text away.
  draw.itemID = static_cast<UINT>(-1);
  DrawSelectNetItem(nullptr, &draw, false, false);
  EXPECT_EQ(GetPixel(dc, 10, 8), GetSysColor(COLOR_WINDOW)) << "no text for the empty field";
  // The old bitmap goes back first, since a bitmap should not be deleted while it is selected into
  // a device context.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
