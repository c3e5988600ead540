// The new library item road: the description dialog, the MDI child of the
// item's class, and the answer the window's WM_CREATE takes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/core_utilities.h"
#include "app/open_requests.h"
#include "app/small_dialogs.h"
#include "library/new_item_window.h"
#include "objects/new_documents.h"
#include "platform/dialog_hooks.h"
#include "platform/mdi.h"
#include "platform/user.h"
#include "store/filing_seams.h"
#include "tests/support/test_windows.h"

namespace {

// What the test class's WM_CREATE saw.
struct CreateSeen {
  // Counts the windows that reached WM_CREATE, whether they took the answer or not, so a test can
  // tell a cancelled dialog (0) from windows made without one.
  int creates = 0;
  bool hadInfo = false;
  std::string description;
  // The default 0 equals an unticked answer, so a check for 0 proves something only together with
  // hadInfo.
  std::uint32_t showAgain = 0;
  bool take = true;  // false: leaves the answer for the road to free
};
// The window procedure and the dialog hook have no route to the fixture, so their results pass
// through these globals. SetUp resets gSeen and gDialogs; gDialogCaption keeps the last caption
// shown.
CreateSeen gSeen;
int gDialogs = 0;
std::string gDialogCaption;

LRESULT CALLBACK ItemProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    ++gSeen.creates;
    // Returns before anything is taken, so the answer is still in the request when the create call
    // comes back.
    if (!gSeen.take) return DefMDIChildProc(window, message, wParam, lParam);
    NewObjectInfo* info = TakeNewItemInfo(lParam);
    gSeen.hadInfo = info != nullptr;
    // The text is copied while info is alive; its pointer must not be used after the free below.
    if (info && info->description) gSeen.description = info->description;
    if (info) gSeen.showAgain = info->showAgain;
    // Taking the answer makes this window its owner. The call also runs with null, when no dialog
    // was shown.
    FreeNewObjectInfo(info);
    // Taken once: a second look finds nothing.
    EXPECT_EQ(TakeNewItemInfo(lParam), nullptr);
  }
  return DefMDIChildProc(window, message, wParam, lParam);
}

class NewItemWindow : public testing::Test {
 protected:
  void SetUp() override {
    gSeen = CreateSeen{};
    gDialogs = 0;
    OpenRequestFlags = 0;
    frame = MakeTestParentWindow("NewItemTestFrame");
    ASSERT_NE(frame, nullptr);
    // FrameWindow and MDIClientWindow are shared by the whole program, so TearDown sets both back
    // to null.
    FrameWindow = frame;
    // No window menu, and child identifiers that count up from 2455.
    CLIENTCREATESTRUCT ccs{nullptr, 2455};
    MDIClientWindow = CreateWindowExA(0, "mdiclient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, frame, nullptr,
                                      nullptr, &ccs);
    ASSERT_NE(MDIClientWindow, nullptr);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &ItemProc;
    wc.lpszClassName = "TEST_ITEM_CHILD";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    SaveShowInitialiseWindowValue(1);
  }
  void TearDown() override {
    pl3::ClearDialogHooks();
    // Each pass destroys the first remaining child, so the loop ends when none is left. It has to
    // come before UnregisterClassA, which fails while a window of the class exists.
    while (HWND child = GetWindow(MDIClientWindow, GW_CHILD))
      SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
    DestroyWindow(frame);
    UnregisterClassA("TEST_ITEM_CHILD", nullptr);
    MDIClientWindow = nullptr;
    FrameWindow = nullptr;
    OpenRequestFlags = 0;
    SaveShowInitialiseWindowValue(1);
  }
  static void Answer(const char* text, bool show, bool ok) {
    // The hook captures nothing and runs after this function has returned, so the answer waits in
    // statics. A later call overwrites them.
    static std::string typed;
    static bool tick, confirm;
    typed = text;
    tick = show;
    confirm = ok;
    pl3::SetDialogHook(kNewObjectInfoDialogId, [](HWND dialog) {
      ++gDialogs;
      char caption[64] = {};
      GetWindowTextA(dialog, caption, sizeof caption);
      gDialogCaption = caption;
      pl3::TypeDialogText(dialog, kDescriptionEdit, typed.c_str());
      pl3::SetDialogCheck(dialog, kShowDescriptionCheck, tick);
      pl3::ClickDialogButton(dialog, confirm ? IDOK : IDCANCEL);
    });
  }
  int Children() {
    int n = 0;
    for (HWND c = GetWindow(MDIClientWindow, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++n;
    return n;
  }
  HWND frame = nullptr;
};

TEST_F(NewItemWindow, TheDialogsAnswerReachesTheNewWindowUnderItsTitle) {
  Answer("Quad op-amp", false, true);
  HWND window = NewLibraryItemWindow(nullptr, "TEST_ITEM_CHILD", "Create New Shape", "New Shape");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(gDialogs, 1);
  EXPECT_EQ(gDialogCaption, "Create New Shape");
  EXPECT_TRUE(gSeen.hadInfo);
  EXPECT_EQ(gSeen.description, "Quad op-amp");
  EXPECT_EQ(gSeen.showAgain, 0u);
  char title[32] = {};
  GetWindowTextA(window, title, sizeof title);
  // The third argument went to the dialog as its caption and the fourth to the window as its
  // title; the two must not be swapped.
  EXPECT_STREQ(title, "New Shape");
  EXPECT_EQ(Children(), 1);
}

TEST_F(NewItemWindow, CancelMakesNoWindow) {
  // Text and tick are filled in before Cancel, so even a completed dialog must create nothing.
  Answer("kept?", true, false);
  EXPECT_EQ(NewLibraryItemWindow(nullptr, "TEST_ITEM_CHILD", "Create New Padstack", "New Pad Stack"), nullptr);
  EXPECT_EQ(gDialogs, 1);
  EXPECT_EQ(gSeen.creates, 0);
  EXPECT_EQ(Children(), 0);
}

TEST_F(NewItemWindow, NoDialogWhileOpeningAStoredItemOrWhenTheSettingIsOff) {
  Answer("unseen", true, true);
  OpenRequestFlags = kOpenTakePendingItem;
  ASSERT_NE(NewLibraryItemWindow(nullptr, "TEST_ITEM_CHILD", "Create New Shape", "New Shape"), nullptr);
  // The flag alone held back the first dialog, as the setting was still 1. With the flag cleared,
  // the setting alone decides the second.
  OpenRequestFlags = 0;
  SaveShowInitialiseWindowValue(0);
  ASSERT_NE(NewLibraryItemWindow(nullptr, "TEST_ITEM_CHILD", "Create New Shape", "New Shape"), nullptr);
  EXPECT_EQ(gDialogs, 0);
  EXPECT_EQ(gSeen.creates, 2);
  // Each create overwrites hadInfo, so this speaks for the second window; the dialog count covers
  // both.
  EXPECT_FALSE(gSeen.hadInfo);
}

TEST_F(NewItemWindow, AnAnswerTheWindowDoesNotTakeIsFreedAndTheNextWindowFollowsAMaximisedOne) {
  // Leak-checked: the answer left in the request must not outlive the call.
  gSeen.take = false;
  Answer("left behind", true, true);
  HWND first = NewLibraryItemWindow(nullptr, "TEST_ITEM_CHILD", "Create New Shape", "New Shape");
  ASSERT_NE(first, nullptr);
  SendMessageA(MDIClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(first), 0);
  gSeen.take = true;
  // Nothing here asks for a maximised window; the state has to come from the first one.
  HWND second = NewLibraryItemWindow(nullptr, "TEST_ITEM_CHILD", "Create New Shape", "New Shape");
  ASSERT_NE(second, nullptr);
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  ASSERT_TRUE(GetWindowPlacement(second, &placement));
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(second), 0);
}

TEST_F(NewItemWindow, TheShowAgainChoiceIsWrittenToTheSetting) {
  NewObjectInfo info{nullptr, 0, 0};
  SaveShowInitialiseWindow(&info);
  // SetUp left the setting at 1, so reading 0 shows that the write took place.
  EXPECT_EQ(LoadShowInitialiseWindow(), 0);
  info.showAgain = 1;
  SaveShowInitialiseWindow(&info);
  EXPECT_EQ(LoadShowInitialiseWindow(), 1);
  SaveShowInitialiseWindow(nullptr);  // nothing to write, nothing changes
  EXPECT_EQ(LoadShowInitialiseWindow(), 1);
}

}  // namespace
