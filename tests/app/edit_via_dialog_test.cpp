/*
 * Runs the modal via-layer dialog with a hook that reads its two layer lists, picks entries and
 * presses a button. The fixture supplies the layer table through the global ActiveWindowData, so
 * that is set before a dialog opens. Each hook leaves what it saw in static variables, and the
 * checks run after the dialog call has returned. The last test starts the dialog procedure
 * directly, with no layer pair.
 */
#include "app/edit_via_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "objects/layer_sets.h"
#include "objects/layer_table.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/dialogs.h"
#include "platform/responder.h"
#include "platform/user_constants.h"

namespace {

// CB_GETLBTEXT takes no buffer length, so an entry must fit in 128 bytes with its terminating
// zero.
std::vector<std::string> ComboTexts(HWND dialog, int id) {
  std::vector<std::string> texts;
  const LRESULT count = SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char text[128] = {};
    SendDlgItemMessage(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    texts.push_back(text);
  }
  return texts;
}

int Selected(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0)); }

// Picks an entry as the user does, so that the dialog hears CBN_SELCHANGE.
void Pick(HWND dialog, int id, int index) { pl3::PickDialogListItem(dialog, id, index); }

bool OkEnabled(HWND dialog) { return IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE; }

class EditVia : public testing::Test {
 protected:
  void SetUp() override {
    // Four copper layers in use: 1, 2, 3 and 32; layer 2 named to its field's end.
    BuildDefaultLayerTable(window.layerTable, kEditorPcb);
    SetCopperLayerCount(window.layerTable, 4, kEditorPcb, 1);
    // Fills the whole field and leaves no terminating zero; the first test expects the list to
    // show kLayerNameSize - 1 letters.
    std::memset(window.layerTable.layers[2].name, 'N', kLayerNameSize);
    ActiveWindowData = &window;
  }
  void TearDown() override {
    pl3::ClearDialogHooks();
    // The window dies with the fixture, so the global must not keep pointing at it.
    ActiveWindowData = nullptr;
  }
  CurrentWindowData window{kEditorPcb};
};

TEST_F(EditVia, ListsTheCopperLayersInUseAndOkNeedsFromAboveTo) {
  // Static because the hook lambda captures nothing and can still reach these.
  static std::vector<std::string> from, to;
  static int fromAt = -9, toAt = -9;
  static std::vector<bool> okStates;
  pl3::SetDialogHook(kEditViaDialogId, [](HWND dialog) {
    from = ComboTexts(dialog, kEditViaFromCombo);
    to = ComboTexts(dialog, kEditViaToCombo);
    fromAt = Selected(dialog, kEditViaFromCombo);
    toAt = Selected(dialog, kEditViaToCombo);
    okStates = {OkEnabled(dialog)};
    // Picks go by list position from 0: positions 0 to 3 are layers 1, 2, 3 and 32.
    Pick(dialog, kEditViaToCombo, 1);  // layer 2 = From: OK off
    okStates.push_back(OkEnabled(dialog));
    pl3::ClickDialogButton(dialog, IDOK);  // refused while off
    okStates.push_back(IsWindow(dialog) != FALSE);
    Pick(dialog, kEditViaFromCombo, 2);  // layer 3 below layer 2: off
    okStates.push_back(OkEnabled(dialog));
    Pick(dialog, kEditViaToCombo, 3);  // 3 to 32
    okStates.push_back(OkEnabled(dialog));
    pl3::ClickDialogButton(dialog, IDOK);
  });
  ViaLayerPair pair{2, 32};
  ASSERT_EQ(ShowEditViaDlg(nullptr, &pair), 1);
  // Stops the test here on a wrong count, since from[1] is read below.
  ASSERT_EQ(from.size(), 4u);
  EXPECT_EQ(from, to);
  EXPECT_EQ(from[1], std::string(kLayerNameSize - 1, 'N')) << "a name filling its field is cut, not overrun";
  EXPECT_EQ(fromAt, 1);
  EXPECT_EQ(toAt, 3);
  // In order: 2 to 32 on, 2 to 2 off, dialog still open after the refused click, 3 to 2 off, 3 to
  // 32 on.
  EXPECT_EQ(okStates, (std::vector<bool>{true, false, true, false, true}));
  EXPECT_EQ(+pair.from, 3);
  EXPECT_EQ(+pair.to, 32);
}

TEST_F(EditVia, LayersNotListedFallBackAndCancelKeepsThePair) {
  struct Case {
    ViaLayerPair pair;
    int fromAt, toAt;
    bool ok;
  } cases[] = {
      {{7, 40}, 0, 3, true},   // neither listed: layer 1 and layer 32
      {{32, 1}, 3, 0, false},  // From at or below To keeps OK off
      {{3, 3}, 2, 2, false},
  };
  for (const Case& c : cases) {
    static int fromAt, toAt;
    static bool ok;
    pl3::SetDialogHook(kEditViaDialogId, [](HWND dialog) {
      fromAt = Selected(dialog, kEditViaFromCombo);
      toAt = Selected(dialog, kEditViaToCombo);
      ok = OkEnabled(dialog);
      pl3::ClickDialogButton(dialog, IDCANCEL);
    });
    // The dialog gets a copy, so the case stays intact for the byte comparison after Cancel.
    ViaLayerPair pair = c.pair;
    EXPECT_EQ(ShowEditViaDlg(nullptr, &pair), 0);
    EXPECT_EQ(fromAt, c.fromAt) << +c.pair.from;
    EXPECT_EQ(toAt, c.toAt) << +c.pair.to;
    EXPECT_EQ(ok, c.ok) << +c.pair.from << " " << +c.pair.to;
    EXPECT_EQ(std::memcmp(&pair, &c.pair, sizeof pair), 0);
  }
}

TEST_F(EditVia, WithoutItsBlockItSaysSo) {
  pl3::ClearResponderRecords();
  // The final 0 is the LPARAM, where the pair would be passed.
  EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(kEditViaDialogId), nullptr, &EditViaLayersDlgProc, 0), 0);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "EditViaLayersDlg called without LParam");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Error");
}

}  // namespace
