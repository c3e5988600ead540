// Dialogs and controls: a modal dialog's own loop ending with EndDialog and
// returning its result, dialogs driven by hooks as a user would, the dialog
// keys, and the notifications of the basic controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "tests/support/scoped_env.h"

namespace {

// Runs modal and modeless dialogs and single controls through the platform layer and checks
// results, notifications, focus and cleanup. Most dialog tests share one registered template and
// TestDlgProc, which fills the controls from a Params record and writes the answers back when OK
// is accepted. A modal test sets its hook before DialogBoxParamA. The hook acts on the dialog
// while the modal loop is on the stack, and the checks on Params follow once the loop returns.
// Hooks live outside any one test, so leftovers are dropped with ClearDialogHooks where they would
// matter. The control tests instead use parent procedures that log into globals, which are reset
// at the start of each such test.
constexpr int kPrompt = 100, kName = 101, kCheck = 102, kRadioA = 103, kRadioB = 104, kList = 105, kCombo = 106;

// Positions and sizes are in dialog units, not pixels. The order of the rows is the tab order that
// ModelessDialogItemsAndTabOrder checks. WS_GROUP on radio A opens the radio group and WS_GROUP on
// the list box closes it, so A and B exclude each other and nothing else. Radio B has no
// WS_TABSTOP and is reached within the group.
const DialogControl kControls[] = {
    {"STATIC", kPrompt, "Name:", 7, 7, 40, 10, SS_LEFT},
    {"EDIT", kName, "", 50, 7, 100, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", kCheck, "&Check", 7, 24, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", kRadioA, "A", 7, 38, 30, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {"BUTTON", kRadioB, "B", 40, 38, 30, 10, BS_AUTORADIOBUTTON},
    {"LISTBOX", kList, "", 7, 52, 80, 40, LBS_NOTIFY | LBS_SORT | WS_BORDER | WS_TABSTOP | WS_GROUP},
    {"COMBOBOX", kCombo, "", 90, 52, 80, 60, CBS_DROPDOWNLIST | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 40, 100, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 100, 100, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
// The tests find this template by its name, by the number 1004 or by its caption. WS_VISIBLE is
// left out, so a modeless dialog made from it stays hidden until ShowWindow.
const DialogTemplate kTestDlg{"TestEnterDlg", 1004, "Enter Things", 0, 0, 180, 120,
                              DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER, kControls};
// Runs during static initialisation, after the two constants above it in this file are set up. The
// result is kept so that a test can assert it before relying on the name.
const bool kRegistered = pl3::RegisterDialogTemplate(&kTestDlg);

// Travels to the dialog as the LPARAM of its creation call and is reached by pointer from then on,
// so it must outlive the dialog. The name goes both ways; the other fields are written by the
// dialog procedure.
struct Params {
  std::string name;
  bool checked = false;
  // Stays 0 until OK is accepted, then 1 for radio A or 2 for radio B.
  int radio = 0;
  std::string listPick;
  std::string comboPick;
  std::vector<WORD> notifications;  // codes heard from the controls, in order
  bool initialised = false;
};

// Ends with 42 on an accepted OK and with IDCANCEL on Cancel. As 42 is neither button's id, a test
// that gets it knows the OK branch ran through to EndDialog.
INT_PTR CALLBACK TestDlgProc(HWND dlg, UINT m, WPARAM w, LPARAM l) {
  // Null until WM_INITDIALOG has stored the pointer, so code that can run earlier has to check it.
  auto* p = reinterpret_cast<Params*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (m) {
    case WM_INITDIALOG:
      p = reinterpret_cast<Params*>(l);
      // Stored before the controls are filled, so that a notification sent back during the filling
      // already finds its Params.
      SetWindowLongPtrA(dlg, DWLP_USER, l);
      p->initialised = true;
      SetDlgItemTextA(dlg, kName, p->name.c_str());
      // The list box sorts, so the entries end up as Apple, fig, pear whatever the order here. No
      // entry is selected at this point.
      for (const char* s : {"pear", "Apple", "fig"}) SendDlgItemMessageA(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
      // The combo box has no CBS_SORT and keeps this order: 0 is Thou, 1 is Inch, 2 is Millimetre.
      // Tests pick by these indexes.
      for (const char* s : {"Thou", "Inch", "Millimetre"}) SendDlgItemMessageA(dlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
      SendDlgItemMessageA(dlg, kCombo, CB_SETCURSEL, 0, 0);
      CheckRadioButton(dlg, kRadioA, kRadioB, kRadioA);
      // TRUE leaves the initial focus to the dialog manager, which gives it to the first tab stop,
      // the name field.
      return TRUE;
    case WM_COMMAND: {
      WORD id = LOWORD(w), code = HIWORD(w);
      // Just the code is kept, not the control it came from. OK and Cancel are left out so that
      // the list holds what the input controls reported.
      if (id != IDOK && id != IDCANCEL && p) p->notifications.push_back(code);
      if (id == IDOK) {
        char text[64];
        // Reads at most 63 characters and the terminator; a longer name is cut.
        GetDlgItemTextA(dlg, kName, text, sizeof text);
        if (!text[0]) return TRUE;  // the dialog stays open
        p->name = text;
        p->checked = IsDlgButtonChecked(dlg, kCheck) == BST_CHECKED;
        // Any state but a checked B counts as A, which is checked when the dialog opens.
        p->radio = IsDlgButtonChecked(dlg, kRadioB) ? 2 : 1;
        LRESULT i = SendDlgItemMessageA(dlg, kList, LB_GETCURSEL, 0, 0);
        // LB_GETCURSEL gives LB_ERR, which is -1, when nothing is selected; listPick then keeps
        // its old value.
        if (i >= 0) {
          // LB_GETTEXT is told no buffer size. The shared 64-byte buffer is enough because the
          // longest entry has five letters.
          SendDlgItemMessageA(dlg, kList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
          p->listPick = text;
        }
        // The window text of a drop-down list combo box is the entry it shows, so no index is
        // needed.
        GetDlgItemTextA(dlg, kCombo, text, sizeof text);
        p->comboPick = text;
        // EndDialog sets the result and asks the modal loop to finish; this procedure still runs
        // on to its return.
        EndDialog(dlg, 42);
      } else if (id == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
      }
      return TRUE;
    }
    // FALSE hands the message to the default dialog handling, which also covers keys and closing.
    default: return FALSE;
  }
}

TEST(Dialogs, AHookDrivesTheRealDialogProcedureInsideItsModalLoop) {
  ASSERT_TRUE(kRegistered);
  Params p;
  // The hook's name is in lower case while the template's is not, so this also checks that names
  // match regardless of case.
  pl3::SetDialogHook("testenterdlg", [](HWND dlg) {
    pl3::TypeDialogText(dlg, kName, "U1");
    pl3::SetDialogCheck(dlg, kCheck, true);
    pl3::ClickDialogButton(dlg, kRadioB);
    // Picks by text because the list is sorted, while the combo box below it can be picked by its
    // fixed index.
    EXPECT_TRUE(pl3::PickDialogListText(dlg, kList, "fig"));
    EXPECT_TRUE(pl3::PickDialogListItem(dlg, kCombo, 2));
    pl3::ClickDialogButton(dlg, IDOK);
  });
  // The call returns after the loop has ended, so Params can be read right away. The hook's OK
  // click is what ends it.
  EXPECT_EQ(DialogBoxParamA(nullptr, "TestEnterDlg", nullptr, &TestDlgProc, reinterpret_cast<LPARAM>(&p)), 42);
  EXPECT_TRUE(p.initialised);
  EXPECT_EQ(p.name, "U1");
  EXPECT_TRUE(p.checked);
  EXPECT_EQ(p.radio, 2);
  EXPECT_EQ(p.listPick, "fig");
  EXPECT_EQ(p.comboPick, "Millimetre");
  // The controls told their dialog what the user did.
  auto has = [&](WORD code) { return std::find(p.notifications.begin(), p.notifications.end(), code) != p.notifications.end(); };
  // EN_CHANGE comes from the typing, BN_CLICKED from the check box and the radio button, and the
  // two selection codes from the list and the combo box.
  EXPECT_TRUE(has(EN_CHANGE));
  EXPECT_TRUE(has(BN_CLICKED));
  EXPECT_TRUE(has(LBN_SELCHANGE));
  EXPECT_TRUE(has(CBN_SELCHANGE));
  EXPECT_EQ(FindWindowA(WC_DIALOG, nullptr), nullptr);  // destroyed after the loop
}

// Each helper must report failure and leave the control's state alone when a user could not reach
// the control. Enabling the controls again shows that the refusal came from their state and not
// from the helpers' arguments.
TEST(Dialogs, HelpersFailOnADisabledOrHiddenControlAndSendNothing) {
  Params p;
  pl3::SetDialogHook("testenterdlg", [&p](HWND dlg) {
    // Typed while the field is still enabled. The later OK needs a name that is not empty, and
    // "kept" at the end proves that "lost" never got in.
    pl3::TypeDialogText(dlg, kName, "kept");
    for (int id : {kName, kCheck, kRadioB, kList, kCombo, IDOK}) EnableWindow(GetDlgItem(dlg, id), FALSE);
    // Cancel is hidden rather than disabled, which covers the other way a control is out of the
    // user's reach.
    ShowWindow(GetDlgItem(dlg, IDCANCEL), SW_HIDE);
    // Drops the codes of the typing above, so that an empty list below means the refused helpers
    // sent nothing.
    p.notifications.clear();
    EXPECT_FALSE(pl3::TypeDialogText(dlg, kName, "lost"));
    EXPECT_FALSE(pl3::SetDialogCheck(dlg, kCheck, true));
    EXPECT_FALSE(pl3::ClickDialogButton(dlg, kRadioB));
    EXPECT_FALSE(pl3::PickDialogListText(dlg, kList, "fig"));
    EXPECT_FALSE(pl3::PickDialogListItem(dlg, kCombo, 2));
    EXPECT_FALSE(pl3::ClickDialogButton(dlg, IDOK));
    EXPECT_FALSE(pl3::ClickDialogButton(dlg, IDCANCEL));
    EXPECT_TRUE(p.notifications.empty());
    EXPECT_FALSE(IsDlgButtonChecked(dlg, kCheck));
    // Enabled again, the same clicks act.
    for (int id : {kName, kCheck, kRadioB, kList, kCombo, IDOK}) EnableWindow(GetDlgItem(dlg, id), TRUE);
    EXPECT_TRUE(pl3::SetDialogCheck(dlg, kCheck, true));
    EXPECT_TRUE(pl3::ClickDialogButton(dlg, IDOK));
  });
  EXPECT_EQ(DialogBoxParamA(nullptr, "TestEnterDlg", nullptr, &TestDlgProc, reinterpret_cast<LPARAM>(&p)), 42);
  EXPECT_EQ(p.name, "kept");
  EXPECT_TRUE(p.checked);
  // The click on radio B was refused, so A is still checked from WM_INITDIALOG and the answer is
  // 1. The empty list pick and "Thou" are likewise the opening state.
  EXPECT_EQ(p.radio, 1);
  EXPECT_EQ(p.listPick, "");
  EXPECT_EQ(p.comboPick, "Thou");
  pl3::ClearDialogHooks();
}

// Handles nothing beyond accepting the initial focus, so the placement seen in the test is the
// dialog manager's own.
INT_PTR CALLBACK PlainDlgProc(HWND, UINT m, WPARAM, LPARAM) { return m == WM_INITDIALOG; }

// Where a dialog opens: at its template's position in its owner's client
// area, centred on the owner (or the screen) with DS_CENTER, always on screen.
TEST(Dialogs, ADialogOpensWhereItsTemplateAsksAndStaysOnScreen) {
  const RECT screen = pl3::ScreenRect();
  const int sw = screen.right - screen.left, sh = screen.bottom - screen.top;
  struct Case {
    const char* what;
    RECT owner;  // empty: no owner
    bool centre;
  };
  // The last two owners lie partly or wholly off the screen. At 60 pixels from the right edge and
  // 40 from the bottom, the template position would push the dialog past both edges, so it has to
  // be moved back.
  const Case cases[] = {
      {"template position in the owner's client area", {100, 80, 500, 380}, false},
      {"centred on the owner", {100, 80, 500, 380}, true},
      {"centred on the screen without an owner", {}, true},
      {"pushed back from the right and bottom edges", {sw - 60, sh - 40, sw + 340, sh + 260}, false},
      {"pushed back from the left and top edges", {-700, -500, -300, -200}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND owner = nullptr;
    // The value-initialised rectangle is empty and means no owner. The owner at negative
    // coordinates is not empty: from -700 to -300 it is 400 wide.
    if (!IsRectEmpty(&c.owner))
      owner = CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, c.owner.left, c.owner.top,
                              c.owner.right - c.owner.left, c.owner.bottom - c.owner.top, nullptr, nullptr, nullptr,
                              nullptr);
    // An unregistered template with no name, number or controls, handed over by pointer. It stays
    // in scope until the dialog is destroyed at the end of the pass.
    const DialogTemplate tpl{nullptr, 0, "Placed", 20, 12, 120, 60,
                             WS_POPUP | WS_CAPTION | (c.centre ? static_cast<DWORD>(DS_CENTER) : 0u), {}};
    HWND dlg = CreateDialogIndirectParamA(nullptr, &tpl, owner, &PlainDlgProc, 0);
    ASSERT_NE(dlg, nullptr);
    RECT r;
    GetWindowRect(dlg, &r);
    // Staying on the screen is required in each case; the exact position is checked below where
    // the template or centring decides it.
    EXPECT_GE(r.left, screen.left);
    EXPECT_GE(r.top, screen.top);
    EXPECT_LE(r.right, screen.right);
    EXPECT_LE(r.bottom, screen.bottom);
    if (c.centre) {
      RECT around = owner ? c.owner : screen;
      // Halving whole pixels can round either way, so a difference of 1 is allowed. For the owner
      // at 100, 80, 500, 380 the expected centre is 300, 230.
      EXPECT_NEAR((r.left + r.right) / 2, (around.left + around.right) / 2, 1);
      EXPECT_NEAR((r.top + r.bottom) / 2, (around.top + around.bottom) / 2, 1);
    } else if (c.owner.left == 100) {
      // Reached by the first case alone: the owners near the edges have another left side, as
      // their dialogs are moved. MapDialogRect turns 20, 12 from dialog units into pixels with
      // this dialog's own base units.
      RECT at{20, 12, 0, 0};
      MapDialogRect(dlg, &at);
      // The template position counts from the owner's client area, so the client origin is taken
      // and not the window corner, which lies outside the frame and caption.
      POINT origin{0, 0};
      ClientToScreen(owner, &origin);
      EXPECT_EQ(r.left, origin.x + at.left);
      EXPECT_EQ(r.top, origin.y + at.top);
    }
    // The dialog goes before its owner, since destroying an owner takes its owned windows along.
    DestroyWindow(dlg);
    if (owner) DestroyWindow(owner);
  }
}

// The hook and the dialog call both use the number 1004 instead of the name. The keys go through
// the real keyboard path, so the focus, the selected text and the default button all have to be
// right for "xy" to come back.
TEST(Dialogs, KeyedByNumberAndDrivenByKeysEnterPressesTheDefaultButton) {
  Params p;
  p.name = "start";
  pl3::SetDialogHook(1004, [](HWND dlg) {
    // The first tab stop (the name field) has the focus with its text selected.
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kName));
    pl3::InjectText("xy");
    // Focus is in the edit field, not on a button, so Enter has to be turned into a press of the
    // default button, OK.
    pl3::InjectKeyStroke(VK_RETURN);
  });
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(1004), nullptr, &TestDlgProc, reinterpret_cast<LPARAM>(&p)), 42);
  EXPECT_EQ(p.name, "xy");  // typing replaced the selected text
}

TEST(Dialogs, EscapeCancelsAndAnUnhookedDialogIsCancelledHeadless) {
  Params p;
  // The caption here differs from the template's in the case of one letter and must still match.
  pl3::SetDialogHookByCaption("Enter things", [](HWND) { pl3::InjectKeyStroke(VK_ESCAPE); });
  EXPECT_EQ(DialogBoxParamA(nullptr, "TestEnterDlg", nullptr, &TestDlgProc, reinterpret_cast<LPARAM>(&p)), IDCANCEL);
  pl3::ClearDialogHooks();
  // With no hook left, nobody would answer the dialog. The headless backend cancels it, and the
  // call returns instead of waiting for ever.
  EXPECT_EQ(DialogBoxParamA(nullptr, "TestEnterDlg", nullptr, &TestDlgProc, reinterpret_cast<LPARAM>(&p)), IDCANCEL);
  // An unknown template gives -1 without a dialog being made. The parameter may be 0 because
  // TestDlgProc is not reached and never follows it.
  EXPECT_EQ(DialogBoxParamA(nullptr, "NoSuchDlg", nullptr, &TestDlgProc, 0), -1);
}

// A dropped list closed by Escape leaves the box on the entry it showed when
// it dropped, whatever the keys or the mouse highlighted since: Escape
// closes the list alone, and Enter then presses OK, which reads "Thou".
// Enter in the list takes the highlighted entry instead.
TEST(Dialogs, EscapeOnADroppedListKeepsTheEntryTheBoxShowed) {
  struct Case {
    const char* what;
    std::vector<int> keys;  // after the list dropped; Enter for OK follows
    bool mouseOnLast;       // the mouse over the list's last entry first
    const char* picked;
  };
  const std::vector<Case> cases = {
      {"Down, Escape", {VK_DOWN, VK_ESCAPE}, false, "Thou"},
      {"End, Up, Escape", {VK_END, VK_UP, VK_ESCAPE}, false, "Thou"},
      {"the mouse on Millimetre, Escape", {VK_ESCAPE}, true, "Thou"},
      {"Down, Enter", {VK_DOWN, VK_RETURN}, false, "Inch"},
  };
  // The hook lambda captures nothing, so the running case reaches it through this static pointer,
  // set anew on each pass.
  static const Case* current;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    current = &c;
    Params p;
    p.name = "U1";
    pl3::SetDialogHook("testenterdlg", [](HWND dlg) {
      HWND combo = GetDlgItem(dlg, kCombo);
      // Keys go to the window with the focus, which on opening is the name field, so the combo box
      // must take it first.
      SetFocus(combo);
      SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
      HWND popup = FindWindowA("ComboLBox", nullptr);
      ASSERT_NE(popup, nullptr);
      if (current->mouseOnLast) {
        RECT list{};
        GetClientRect(popup, &list);
        // Four pixels above the bottom of the list's client area is inside its last entry,
        // Millimetre. The point is then turned into screen coordinates for the mouse.
        POINT last{list.right / 2, list.bottom - 4};
        ClientToScreen(popup, &last);
        pl3::InjectMouseMove(last);
      }
      // For "End, Up, Escape" the highlight goes from Thou to Millimetre, then to Inch, and Escape
      // puts the box back on Thou.
      for (int key : current->keys) pl3::InjectKeyStroke(key);
      // The list is closed by now, so this Enter reaches the dialog and presses OK. In the "Down,
      // Enter" case the first Enter has taken Inch and this is the second one.
      pl3::InjectKeyStroke(VK_RETURN);
    });
    // An Escape that got through to the dialog would give IDCANCEL instead of 42.
    EXPECT_EQ(DialogBoxParamA(nullptr, "TestEnterDlg", nullptr, &TestDlgProc, reinterpret_cast<LPARAM>(&p)), 42)
        << "the keys closed the dialog, not the list";
    EXPECT_EQ(p.comboPick, c.picked);
    EXPECT_EQ(FindWindowA("ComboLBox", nullptr), nullptr);
    pl3::ClearDialogHooks();
  }
}

// The fallback hook sees the dialogs no named hook takes, and goes with the
// other hooks.
TEST(Dialogs, TheFallbackHookTakesOnlyDialogsNoOtherHookNames) {
  Params p;
  static std::vector<std::string> seen;
  // The vector is static so that the hook can reach it, and so keeps its content if the test runs
  // again in the same process.
  seen.clear();
  pl3::SetFallbackDialogHook([](HWND dlg) {
    // The caption is noted on each call of the fallback, which makes the list a record of the
    // dialogs it was given.
    char caption[64] = "";
    GetWindowTextA(dlg, caption, sizeof caption);
    seen.emplace_back(caption);
    pl3::TypeDialogText(dlg, kName, "any");
    pl3::ClickDialogButton(dlg, IDOK);
  });
  EXPECT_EQ(DialogBoxParamA(nullptr, "TestEnterDlg", nullptr, &TestDlgProc, reinterpret_cast<LPARAM>(&p)), 42);
  EXPECT_EQ(p.name, "any");
  // The fallback is still set. The caption hook has to win over it, which shows both in the
  // IDCANCEL result and in the single entry in the list.
  pl3::SetDialogHookByCaption("Enter things", [](HWND dlg) { pl3::ClickDialogButton(dlg, IDCANCEL); });
  EXPECT_EQ(DialogBoxParamA(nullptr, "TestEnterDlg", nullptr, &TestDlgProc, reinterpret_cast<LPARAM>(&p)), IDCANCEL);
  EXPECT_EQ(seen, std::vector<std::string>{"Enter Things"});
  pl3::ClearDialogHooks();
  // Clearing must drop the fallback as well, or this lookup would still find a hook.
  EXPECT_FALSE(pl3::FindDialogHook("TestEnterDlg", 0, "Enter things"));
}

// TestDlgProc returns without EndDialog on an empty name, so one hook call can be refused, fill in
// the name and succeed with a second click in the same loop.
TEST(Dialogs, OkWithAnEmptyNameKeepsTheDialogOpenUntilItIsFilled) {
  Params p;
  pl3::SetDialogHook("TestEnterDlg", [](HWND dlg) {
    pl3::ClickDialogButton(dlg, IDOK);  // refused: the name is empty
    EXPECT_TRUE(IsWindowVisible(dlg));
    pl3::TypeDialogText(dlg, kName, "later");
    pl3::ClickDialogButton(dlg, IDOK);
  });
  EXPECT_EQ(DialogBoxParamA(nullptr, "TestEnterDlg", nullptr, &TestDlgProc, reinterpret_cast<LPARAM>(&p)), 42);
  EXPECT_EQ(p.name, "later");
}

// Adds nothing to the default handling; it gives the owner windows a class of their own.
LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// A visible top-level window of a class of its own, to own dialogs.
HWND MakeOwner(const char* className, WNDPROC proc) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  // The result is ignored because several tests use the same class name, and registering a name
  // twice fails. A name must therefore go with the same procedure each time, or the later window
  // would get the earlier one.
  RegisterClassA(&wc);
  return CreateWindowExA(0, className, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr, nullptr,
                         nullptr);
}

// The outer hook opens a second dialog and waits for it, so the inner loop has to end first and
// leave the outer one running. Each dialog has its own Params, which shows that neither answer
// lands in the other.
TEST(Dialogs, ModalDialogDisablesItsOwnerAndNestedLoopsUnwind) {
  HWND owner = MakeOwner("Owner", &OwnerProc);
  // The hook lambdas have no captures, so the owner, the inner result and the inner Params reach
  // them through statics.
  static HWND s_owner;
  s_owner = owner;
  static INT_PTR s_inner;
  Params outer, inner;
  static Params* s_innerParams;
  s_innerParams = &inner;
  pl3::SetDialogHook("TestEnterDlg", [](HWND dlg) {
    EXPECT_FALSE(IsWindowEnabled(s_owner));
    static int depth = 0;
    // The nested dialog is opened just on the first call of this hook; a further call would do no
    // more than check the owner.
    if (depth++ == 0) {
      // A dialog opened from inside a dialog runs its own loop inside this one.
      pl3::ClearDialogHooks();
      // Takes the place of the outer hook for the inner dialog, which has the same template name
      // and would otherwise get the same hook.
      pl3::SetDialogHook("TestEnterDlg", [](HWND d2) {
        pl3::TypeDialogText(d2, kName, "inner");
        pl3::ClickDialogButton(d2, IDOK);
      });
      // The outer dialog is the owner here. The call returns after the inner loop has finished,
      // and the outer dialog can then be filled and confirmed.
      s_inner = DialogBoxParamA(nullptr, "TestEnterDlg", dlg, &TestDlgProc, reinterpret_cast<LPARAM>(s_innerParams));
      EXPECT_TRUE(IsWindowVisible(dlg));
      pl3::TypeDialogText(dlg, kName, "outer");
      pl3::ClickDialogButton(dlg, IDOK);
    }
  });
  EXPECT_EQ(DialogBoxParamA(nullptr, "TestEnterDlg", owner, &TestDlgProc, reinterpret_cast<LPARAM>(&outer)), 42);
  EXPECT_EQ(s_inner, 42);
  EXPECT_EQ(inner.name, "inner");
  EXPECT_EQ(outer.name, "outer");
  // The owner was disabled for the whole time the outer dialog ran and must be enabled again when
  // the call returns.
  EXPECT_TRUE(IsWindowEnabled(owner));
}

// A modal dialog stands in front of every window, those kept on top too
// (a splash, a floating tool bar), so that the user can always reach it.
TEST(Dialogs, AModalDialogStandsInFrontOfWindowsKeptOnTop) {
  HWND owner = MakeOwner("Owner", &OwnerProc);
  // Large enough to cover the dialog's centre and kept on top, so a dialog in the ordinary window
  // order would be hidden at the point tested below.
  HWND onTop = CreateWindowExA(WS_EX_TOPMOST, "Owner", "Kept on top", WS_POPUP | WS_VISIBLE, 0, 0, 2000, 2000,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(onTop, nullptr);
  static bool s_inFront;
  // Reset before the dialog opens, so the test fails if the hook does not run.
  s_inFront = false;
  pl3::SetDialogHook("TestEnterDlg", [](HWND dlg) {
    RECT r{};
    GetWindowRect(dlg, &r);
    // Tests both the topmost style and what is really in front at the dialog's centre. That point
    // may fall on a child control, so GA_ROOT climbs to the top-level window before the
    // comparison.
    s_inFront = (GetWindowLongPtrA(dlg, GWL_EXSTYLE) & WS_EX_TOPMOST) &&
                GetAncestor(WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}), GA_ROOT) == dlg;
    pl3::ClickDialogButton(dlg, IDCANCEL);
  });
  Params params;
  DialogBoxParamA(nullptr, "TestEnterDlg", owner, &TestDlgProc, reinterpret_cast<LPARAM>(&params));
  EXPECT_TRUE(s_inFront);
  DestroyWindow(onTop);
  DestroyWindow(owner);
}

// A dialog without an owner gives the keyboard back where it was, not to a
// window kept on top that stands next in line.
TEST(Dialogs, ADialogWithoutAnOwnerGivesTheKeyboardBackWhereItWas) {
  HWND main = MakeOwner("Owner", &OwnerProc);
  HWND field = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, main, nullptr, nullptr, nullptr);
  // A visible topmost window that could be chosen next when the dialog goes away. The keyboard
  // must not end up here.
  HWND onTop = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "Owner", "Tool bar", WS_POPUP | WS_VISIBLE, 0, 0, 50,
                               50, nullptr, nullptr, nullptr, nullptr);
  SetActiveWindow(main);
  SetFocus(field);
  // Without this starting point the checks at the end would say nothing about the focus being
  // given back.
  ASSERT_EQ(GetFocus(), field);
  pl3::SetDialogHook("TestEnterDlg", [](HWND dlg) { pl3::ClickDialogButton(dlg, IDCANCEL); });
  Params params;
  DialogBoxParamA(nullptr, "TestEnterDlg", nullptr, &TestDlgProc, reinterpret_cast<LPARAM>(&params));
  EXPECT_EQ(GetActiveWindow(), main);
  // Activating the main window is not enough: the focus has to return to the very child that had
  // it.
  EXPECT_EQ(GetFocus(), field);
  DestroyWindow(onTop);
  DestroyWindow(main);
}

// A box of pictures and texts only, no control that takes the focus. Each
// answer notes whether it came while Escape or Enter was held, that is from
// the key itself and not from the headless backend's closing of a box left open.
const DialogControl kPicturesOnly[] = {
    {"STATIC", -1, "", 8, 8, 32, 32, SS_LEFT},
    {"STATIC", kPrompt, "3.00", 8, 46, 100, 10, SS_CENTER},
};
// Registered by name alone, with 0 for its number. The caption and system menu do not count as
// controls that take the focus.
const DialogTemplate kPicturesOnlyDlg{"PicturesOnlyDlg", 0, "Pictures Only", 0, 0, 120, 60,
                                      DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kPicturesOnly};
const bool kPicturesOnlyRegistered = pl3::RegisterDialogTemplate(&kPicturesOnlyDlg);

// Answers with the button's id, plus 100 if the matching key was down: 102 for Escape held, 101
// for Enter held, and a plain 2 or 1 if the command came some other way.
INT_PTR CALLBACK PicturesOnlyProc(HWND dlg, UINT m, WPARAM w, LPARAM) {
  if (m == WM_INITDIALOG) return TRUE;
  if (m != WM_COMMAND || (LOWORD(w) != IDOK && LOWORD(w) != IDCANCEL)) return FALSE;
  // GetKeyState sets the high bit of its short result while a key is down, so a held key reads as
  // negative.
  const bool byKey = GetKeyState(LOWORD(w) == IDOK ? VK_RETURN : VK_ESCAPE) < 0;
  EndDialog(dlg, LOWORD(w) + (byKey ? 100 : 0));
  return TRUE;
}

TEST(Dialogs, ADialogWithoutAFocusableControlTakesTheKeysItselfEscapeAndEnterCloseIt) {
  ASSERT_TRUE(kPicturesOnlyRegistered);
  HWND owner = MakeOwner("KeysOwner", &OwnerProc);
  for (const auto& [key, answer] : {std::pair{VK_ESCAPE, IDCANCEL}, std::pair{VK_RETURN, IDOK}}) {
    // The owner had the keyboard, as the frame has it when a menu opens the box.
    SetFocus(owner);
    // Carries the key of this pass into the hook, which captures nothing.
    static int s_key;
    s_key = key;
    pl3::SetDialogHook("PicturesOnlyDlg", [](HWND dlg) {
      // A static text cannot take the focus, so the dialog window must hold it, or the key would
      // go to the owner.
      EXPECT_EQ(GetFocus(), dlg);
      pl3::InjectKeyStroke(s_key);
    });
    EXPECT_EQ(DialogBoxParamA(nullptr, "PicturesOnlyDlg", owner, &PicturesOnlyProc, 0), answer + 100) << "key " << key;
    pl3::ClearDialogHooks();
  }
  DestroyWindow(owner);
}

// A modeless dialog has no loop of its own, so the item and navigation functions can be called on
// it directly, with no hook. Even though it is hidden, its controls must count as tab stops.
TEST(Dialogs, ModelessDialogItemsAndTabOrder) {
  Params p;
  HWND dlg = CreateDialogParamA(nullptr, "TestEnterDlg", nullptr, &TestDlgProc, reinterpret_cast<LPARAM>(&p));
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(IsWindowVisible(dlg));  // the template has no WS_VISIBLE
  // The value is passed as unsigned. The TRUE flag has it written with its sign, as "-25", and
  // read back the same way.
  EXPECT_TRUE(SetDlgItemInt(dlg, kName, static_cast<UINT>(-25), TRUE));
  BOOL ok = FALSE;
  EXPECT_EQ(static_cast<int>(GetDlgItemInt(dlg, kName, &ok, TRUE)), -25);
  EXPECT_TRUE(ok);
  SetDlgItemTextA(dlg, kName, "12x");
  // Letters after the digits make the text no number, which is reported through ok and not through
  // the return value.
  GetDlgItemInt(dlg, kName, &ok, FALSE);
  EXPECT_FALSE(ok);
  // Tab order follows the template; the radio group is one stop, at its checked button.
  HWND name = GetDlgItem(dlg, kName);
  EXPECT_EQ(GetNextDlgTabItem(dlg, name, FALSE), GetDlgItem(dlg, kCheck));
  EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, kCheck), FALSE), GetDlgItem(dlg, kRadioA));
  // From radio A the next stop is the list box. Radio B is passed over, as it has no tab stop and
  // belongs to the same group.
  EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, kRadioA), FALSE), GetDlgItem(dlg, kList));
  // Going backwards from the first stop wraps round to the last one in the template, Cancel.
  EXPECT_EQ(GetNextDlgTabItem(dlg, name, TRUE), GetDlgItem(dlg, IDCANCEL));
  // The arrow keys' order, unlike the tab order, does reach radio B.
  EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, kRadioA), FALSE), GetDlgItem(dlg, kRadioB));
  // A control's own child, as the edit field of a combo box that holds the
  // keyboard, stands for the control.
  HWND inner = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, name, nullptr, nullptr, nullptr);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(GetNextDlgTabItem(dlg, inner, FALSE), GetDlgItem(dlg, kCheck));
  EXPECT_EQ(GetNextDlgTabItem(dlg, inner, TRUE), GetDlgItem(dlg, IDCANCEL));
  // The low word holds the id of the default button; the high word carries a flag and is cut off.
  EXPECT_EQ(LOWORD(static_cast<DWORD_PTR>(SendMessageA(dlg, DM_GETDEFID, 0, 0))), IDOK);
  DestroyWindow(dlg);
}

// A path field shows the program's path as a person writes it and reads back
// the program's form, whichever form was typed; a text left as shown gives
// the stored path back unchanged.
TEST(Dialogs, PathFieldsShowTheHostsFormAndReadEitherFormBack) {
  Params p;
  HWND dlg = CreateDialogParamA(nullptr, "TestEnterDlg", nullptr, &TestDlgProc, reinterpret_cast<LPARAM>(&p));
  ASSERT_NE(dlg, nullptr);
  // Reads the plain text of the field, as the user sees it, past the path conversion under test.
  auto shown = [dlg] {
    char text[256] = {};
    GetDlgItemTextA(dlg, kName, text, sizeof text);
    return std::string(text);
  };
  // One round trip: the path put into the field, the text it must show, what the user types over
  // it, and the path read back.
  struct Case {
    const char* stored;
    const char* shown;
    const char* typed;  // null: left as shown
    const char* read;
  };
  // The second row shows why an untouched text must give back the stored path: "/Old/Output/" no
  // longer tells of the small drive letter or the doubled backslash, so converting it again could
  // not restore them.
  const Case cases[] = {
      {"C:\\home\\ann\\a.p3s", "/home/ann/a.p3s", nullptr, "C:\\home\\ann\\a.p3s"},
      {"c:\\Old\\\\Output\\", "/Old/Output/", nullptr, "c:\\Old\\\\Output\\"},  // kept byte for byte
      {"C:\\home\\ann\\a.p3s", "/home/ann/a.p3s", "/home/bob/b.p3s", "C:\\home\\bob\\b.p3s"},
      {"", "", "D:\\x/y.p3s", "D:\\x\\y.p3s"},  // the program's form, its drive kept
      {"", "", "\\srv\\a.p3s", "C:\\srv\\a.p3s"},  // absolute without a drive: the host's root
      {"", "", "sub/a.pdf", "sub\\a.pdf"},          // relative stays relative
      {"C:\\x", "/x", "", ""},
      {"", "", nullptr, ""},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(pl3::SetDlgItemPath(dlg, kName, c.stored));
    EXPECT_EQ(shown(), c.shown) << c.stored;
    if (c.typed) SetDlgItemTextA(dlg, kName, c.typed);
    // The stored path is handed in again, as the field's text alone could not tell an untouched
    // path from a typed one.
    EXPECT_EQ(pl3::GetDlgItemPath(dlg, kName, c.stored), c.read)
        << c.stored << " / " << (c.typed ? c.typed : "as shown");
  }
  EXPECT_EQ(pl3::GetDlgItemPath(dlg, 999, "C:\\x"), "") << "no such item reads empty";
  DestroyWindow(dlg);
}

// "~" typed at the start of a path field is the home folder, kept in the
// program's form like any other typed path.
TEST(Dialogs, PathFieldsReadALeadingTildeAsTheHomeFolder) {
  // The expected paths rest on this value: "~" stands for /home/ann, which in the program's form
  // is C:\home\ann.
  pl3test::ScopedEnv home("HOME", "/home/ann");
  Params p;
  HWND dlg = CreateDialogParamA(nullptr, "TestEnterDlg", nullptr, &TestDlgProc, reinterpret_cast<LPARAM>(&p));
  ASSERT_NE(dlg, nullptr);
  // The last row has the tilde inside the path, where it is an ordinary folder name and just the
  // separators change.
  const std::pair<const char*, const char*> cases[] = {
      {"~/Boards/a.p3s", "C:\\home\\ann\\Boards\\a.p3s"},
      {"~", "C:\\home\\ann"},
      {"sub/~/a.pdf", "sub\\~\\a.pdf"},
  };
  for (const auto& [typed, read] : cases) {
    SetDlgItemTextA(dlg, kName, typed);
    // The stored path matches none of the typed texts, so each result must come from the text and
    // not from the stored path.
    EXPECT_EQ(pl3::GetDlgItemPath(dlg, kName, "C:\\old\\a.p3s"), read) << typed;
  }
  DestroyWindow(dlg);
}

// A modeless dialog that destroys itself on hearing one notification code
// from one control, while that control is still handling the input.
struct Doom {
  int id;
  WORD code;
};
// Read by the dialog procedure on each WM_COMMAND, so both globals are set before the dialog is
// created.
Doom g_doom;
bool g_doomHeard = false;

INT_PTR CALLBACK SelfDestroyingDlgProc(HWND dlg, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_INITDIALOG) {
    for (const char* s : {"pear", "Apple", "fig"}) SendDlgItemMessageA(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    for (const char* s : {"Thou", "Inch"}) SendDlgItemMessageA(dlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    return TRUE;
  }
  // Both the id and the code must match, so earlier notifications of the same control pass by. The
  // list box, for one, reports a selection before the double click.
  if (m == WM_COMMAND && LOWORD(w) == g_doom.id && HIWORD(w) == g_doom.code) {
    g_doomHeard = true;
    // Destroys the dialog and its controls while the control that sent the notification is still
    // in its own input handler. That handler must not use its window or its state after the call
    // returns.
    DestroyWindow(dlg);
    return TRUE;
  }
  return FALSE;
}

TEST(Dialogs, ADialogDestroyedByAControlsNotificationLeavesTheControlHarmless) {
  struct Case {
    int id;
    WORD code;
    // A plain function pointer, which the lambdas in the table convert to because they capture
    // nothing.
    void (*input)(HWND control);
  };
  // Mouse and keyboard input are both covered. In the double-click row the first click gives
  // LBN_SELCHANGE and the dialog survives it; the second, with no time passed on the test clock,
  // gives LBN_DBLCLK and ends it.
  const Case cases[] = {
      {IDOK, BN_CLICKED, [](HWND c) { pl3::InjectClick(c, POINT{3, 3}); }},
      {kCheck, BN_CLICKED, [](HWND c) { pl3::InjectClick(c, POINT{3, 3}); }},
      {kRadioB, BN_CLICKED, [](HWND c) {
         SetFocus(c);
         pl3::InjectKeyStroke(VK_SPACE);
       }},
      {kName, EN_CHANGE, [](HWND c) {
         SetFocus(c);
         pl3::InjectText("ab");
       }},
      {kList, LBN_SELCHANGE, [](HWND c) { pl3::InjectClick(c, POINT{5, 3}); }},
      {kList, LBN_DBLCLK, [](HWND c) {
         pl3::InjectClick(c, POINT{5, 3});
         pl3::InjectClick(c, POINT{5, 3});
       }},
      {kCombo, CBN_SELCHANGE, [](HWND c) {
         SetFocus(c);
         pl3::InjectKeyStroke(VK_DOWN);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "control " << c.id << " code " << c.code);
    g_doom = Doom{c.id, c.code};
    g_doomHeard = false;
    HWND dlg = CreateDialogParamA(nullptr, "TestEnterDlg", nullptr, &SelfDestroyingDlgProc, 0);
    ASSERT_NE(dlg, nullptr);
    // The template does not make the dialog visible, and the injected mouse input needs windows
    // that are on the screen.
    ShowWindow(dlg, SW_SHOW);
    pl3::PumpMessages();
    HWND control = GetDlgItem(dlg, c.id);
    ASSERT_NE(control, nullptr);
    c.input(control);
    pl3::PumpMessages();
    // Shows that the awaited notification really came; the window checks below could otherwise
    // pass for another reason.
    EXPECT_TRUE(g_doomHeard);
    EXPECT_FALSE(IsWindow(dlg));
    EXPECT_FALSE(IsWindow(control));
    // The focus may have been on the destroyed control and must not be left pointing at it.
    EXPECT_EQ(GetFocus(), nullptr);
    pl3::AdvanceTestClock(1000);  // past any double click
  }
}

// ---- Owner-drawn, sorted combo box and list box notifications ----------------------------

struct OwnerLog {
  int measures = 0;
  int compares = 0;
  int draws = 0;
  int deletes = 0;
  std::vector<WORD> codes;
};
// Shared by the tests whose parent uses OwnerDrawParent; each of them replaces it with a fresh log
// first.
OwnerLog g_owner;

LRESULT CALLBACK OwnerDrawParent(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      ++g_owner.measures;
      // An item id of -1 asks about the combo box's selection field, which gets 20 pixels; a row
      // of the list gets 18.
      mis->itemHeight = mis->itemID == static_cast<UINT>(-1) ? 20 : 18;
      return TRUE;
    }
    case WM_COMPAREITEM: {
      auto* cis = reinterpret_cast<COMPAREITEMSTRUCT*>(l);
      ++g_owner.compares;
      // The items have no strings, so their data values are compared as numbers: 10 against 30
      // gives -1 and puts 10 first.
      return cis->itemData1 < cis->itemData2 ? -1 : (cis->itemData1 > cis->itemData2 ? 1 : 0);
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      ++g_owner.draws;
      EXPECT_EQ(dis->CtlType, ODT_COMBOBOX);
      return TRUE;
    }
    case WM_DELETEITEM: ++g_owner.deletes; return TRUE;
    // Keeps the codes in order of arrival, so a test can check the sequence and not just the
    // presence of a code.
    case WM_COMMAND: g_owner.codes.push_back(HIWORD(w)); return 0;
    default: return DefWindowProcA(h, m, w, l);
  }
}

TEST(Controls, OwnerDrawnSortedComboMeasuresComparesDrawsAndNotifies) {
  g_owner = OwnerLog{};
  WNDCLASSA wc{};
  wc.lpfnWndProc = &OwnerDrawParent;
  wc.lpszClassName = "OwnerParent";
  RegisterClassA(&wc);
  HWND parent = CreateWindowExA(0, "OwnerParent", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300, nullptr,
                                nullptr, nullptr, nullptr);
  HWND combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT,
                               10, 10, 120, 200, parent, reinterpret_cast<HMENU>(9), nullptr, nullptr);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(g_owner.measures, 2);  // the selection field and the items
  RECT r;
  GetWindowRect(combo, &r);
  EXPECT_EQ(r.bottom - r.top, 26);  // the field's height, not the dropped list's
  // Without CBS_HASSTRINGS the last argument is stored as the item's data and not read as a
  // string. Added as 30, 10, 20, the items are sorted to 10, 20, 30.
  for (ULONG_PTR v : {30u, 10u, 20u}) SendMessageA(combo, CB_ADDSTRING, 0, static_cast<LPARAM>(v));
  EXPECT_GT(g_owner.compares, 0);
  EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 0, 0), 10);
  EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 2, 0), 30);
  SendMessageA(combo, CB_SETCURSEL, 1, 0);
  pl3::PumpMessages();
  EXPECT_GT(g_owner.draws, 0);
  EXPECT_TRUE(g_owner.codes.empty());  // setting the selection from code is silent
  // The user picks with the keyboard: CBN_SELCHANGE.
  SetFocus(combo);
  // Taking the focus may itself notify the parent, so the log is emptied before the key that is
  // under test.
  g_owner.codes.clear();
  pl3::InjectKeyStroke(VK_DOWN);
  pl3::PumpMessages();
  // Down moves the selection from index 1, set above, to index 2.
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(g_owner.codes, std::vector<WORD>{CBN_SELCHANGE});
  // Drop the list with a click and pick the first item.
  g_owner.codes.clear();
  pl3::InjectClick(combo, POINT{5, 5});
  pl3::PumpMessages();
  EXPECT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  // The dropped list is a top-level window of its own, so it is found by class and not among the
  // combo box's children.
  HWND popup = FindWindowA("ComboLBox", nullptr);
  ASSERT_NE(popup, nullptr);
  // Five pixels down lies within the first row, which is 18 high.
  pl3::InjectClick(popup, POINT{5, 5});
  pl3::PumpMessages();
  EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
  // The order matters as well as the codes: the selection is reported and confirmed before the
  // list says that it has closed.
  EXPECT_EQ(g_owner.codes, (std::vector<WORD>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  // Owner-drawn items are announced when deleted.
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  // One WM_DELETEITEM for each of the three items, so that an owner could free what their data
  // refers to.
  EXPECT_EQ(g_owner.deletes, 3);
}

// A box whose WM_DESTROY a subclass keeps from it leaves its dropped list
// behind with the mouse: the list takes itself away at the next press, or
// when told to cancel (as EndDialog tells a dialog's pop-up that holds the
// mouse), and the mouse is free again.
LRESULT CALLBACK SwallowDestroy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The message goes to the default procedure instead of the combo box's own, so the box misses
  // its chance to close the dropped list.
  if (message == WM_DESTROY) return DefWindowProcA(hwnd, message, wParam, lParam);
  auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  return CallWindowProcA(original, hwnd, message, wParam, lParam);
}

TEST(Controls, ADroppedListWhoseBoxIsGoneLetsGoOfTheMouse) {
  // Runs the same setup twice, once for each way out: a mouse press, and WM_CANCELMODE.
  for (const bool byPress : {true, false}) {
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_VISIBLE | WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr,
                                  nullptr);
    HWND combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 120, 200, parent,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    HWND popup = FindWindowA("ComboLBox", nullptr);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(GetCapture(), popup);
    // The old procedure must be in the user data before the new one is installed, because
    // SwallowDestroy looks it up there for each message it passes on.
    SetWindowLongPtrA(combo, GWLP_USERDATA, GetWindowLongPtrA(combo, GWLP_WNDPROC));
    SetWindowLongPtrA(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SwallowDestroy));
    DestroyWindow(combo);
    ASSERT_TRUE(IsWindow(popup)) << "the subclass kept the box from closing its list";
    if (byPress) {
      // The point is far outside the list. The press still reaches it because the list holds the
      // mouse capture.
      pl3::InjectClick(popup, POINT{500, 500});
      pl3::PumpMessages();
    } else {
      SendMessageA(popup, WM_CANCELMODE, 0, 0);
    }
    EXPECT_FALSE(IsWindow(popup)) << byPress;
    EXPECT_EQ(GetCapture(), nullptr) << byPress;
    DestroyWindow(parent);
  }
}

TEST(Controls, SortedListBoxTakesANullStringAsAnEmptyOne) {
  HWND list = CreateWindowExA(0, "LISTBOX", "", WS_VISIBLE | LBS_SORT, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  for (const char* s : {"pear", "Apple"}) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // The last argument is a null string pointer. It is taken as "", sorts ahead of Apple and pear,
  // and so returns index 0.
  EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, 0), 0);
  EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, 0, 0), 0);
  // Starting from -1 searches from the top. The exact search ignores case and finds Apple at 1;
  // the prefix search below finds pear at 2.
  EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("APPLE")), 1);
  EXPECT_EQ(SendMessageA(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("PE")), 2);
  DestroyWindow(list);
}

TEST(Controls, ListBoxSelectionsAndNotifications) {
  g_owner = OwnerLog{};
  WNDCLASSA wc{};
  wc.lpfnWndProc = &OwnerDrawParent;
  wc.lpszClassName = "ListParent";
  RegisterClassA(&wc);
  HWND parent = CreateWindowExA(0, "ListParent", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr,
                                nullptr, nullptr);
  HWND list = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_EXTENDEDSEL, 0, 0, 100, 100,
                              parent, reinterpret_cast<HMENU>(3), nullptr, nullptr);
  for (const char* s : {"a", "b", "c", "d"}) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessageA(list, LB_SETITEMDATA, 2, 777);
  EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 2, 0), 777);
  RECT item;
  // The row's rectangle is asked for instead of assumed, since its height depends on the font. One
  // pixel below its top is safely inside the row.
  SendMessageA(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  pl3::InjectClick(list, POINT{5, item.top + 1});
  pl3::PumpMessages();
  // Shift-click extends the selection from the anchor.
  SendMessageA(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&item));
  // Shift is held down across the click and then released, so that it does not affect the input
  // that follows.
  pl3::InjectKey(VK_SHIFT, true);
  pl3::InjectClick(list, POINT{5, item.top + 1});
  pl3::InjectKey(VK_SHIFT, false);
  pl3::PumpMessages();
  int sel[4] = {};
  // Returns how many indexes were copied: rows 1, 2 and 3, from the anchor at 1 to the click at 3.
  ASSERT_EQ(SendMessageA(list, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(sel)), 3);
  EXPECT_EQ(sel[0], 1);
  EXPECT_EQ(sel[2], 3);
  // The first click also brings the focus, reported once and before the selection; the second
  // click adds just its selection change.
  EXPECT_EQ(g_owner.codes, (std::vector<WORD>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_SELCHANGE}));
  // Double click.
  g_owner.codes.clear();
  // Moves the clock on so that the next click does not pair with the Shift-click before it.
  pl3::AdvanceTestClock(1000);
  pl3::InjectClick(list, POINT{5, 1});
  pl3::InjectClick(list, POINT{5, 1});
  pl3::PumpMessages();
  EXPECT_EQ(g_owner.codes.back(), LBN_DBLCLK);
  // Deleting an item with data tells the parent.
  SendMessageA(list, LB_DELETESTRING, 2, 0);
  // The row deleted is the one whose data was set to 777 above; one row gone leaves three of the
  // four.
  EXPECT_EQ(g_owner.deletes, 1);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
}

TEST(Controls, EditFieldEditingSelectionLimitAndChangeNotification) {
  g_owner = OwnerLog{};
  WNDCLASSA wc{};
  wc.lpfnWndProc = &OwnerDrawParent;
  wc.lpszClassName = "EditParent";
  RegisterClassA(&wc);
  HWND parent = CreateWindowExA(0, "EditParent", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr,
                                nullptr, nullptr);
  HWND edit = CreateWindowExA(0, "Edit", "hello", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 150, 20, parent,
                              reinterpret_cast<HMENU>(4), nullptr, nullptr);
  SendMessageA(edit, EM_LIMITTEXT, 7, 0);
  SetFocus(edit);
  // Selects from position 1 up to but not including 3, which is "el".
  SendMessageA(edit, EM_SETSEL, 1, 3);
  DWORD a = 0, b = 0;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 3u);
  g_owner.codes.clear();
  pl3::InjectText("XYZW");  // replaces "el", then the limit of 7 stops the last letter
  pl3::PumpMessages();
  char text[32];
  GetWindowTextA(edit, text, sizeof text);
  // "hello" loses two letters and gains four, 5 - 2 + 4 = 7, which just meets the limit. Each
  // letter typed changes the text, hence four EN_CHANGE codes.
  EXPECT_STREQ(text, "hXYZWlo");
  EXPECT_EQ(std::count(g_owner.codes.begin(), g_owner.codes.end(), EN_CHANGE), 4);
  // The caret stands after the W, so Backspace gives "hXYZlo". Home and Delete then remove the h
  // and leave "XYZlo".
  pl3::InjectKeyStroke(VK_BACK);
  pl3::InjectKeyStroke(VK_HOME);
  pl3::InjectKeyStroke(VK_DELETE);
  pl3::PumpMessages();
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "XYZlo");
  EXPECT_TRUE(SendMessageA(edit, EM_GETMODIFY, 0, 0));
  // A multi-line field keeps its line breaks.
  HWND multi = CreateWindowExA(0, "EDIT", "one\r\ntwo", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 30, 150, 60, parent,
                               reinterpret_cast<HMENU>(5), nullptr, nullptr);
  EXPECT_EQ(SendMessageA(multi, EM_GETLINECOUNT, 0, 0), 2);
  // The line break counts as two characters, so the second line starts at 3 + 2 = 5. The
  // line-length query takes such a character position too, not a line number.
  EXPECT_EQ(SendMessageA(multi, EM_LINEINDEX, 1, 0), 5);
  EXPECT_EQ(SendMessageA(multi, EM_LINELENGTH, 5, 0), 3);
}

TEST(Controls, CheckBoxesCycleAndRadioButtonsClearTheirGroup) {
  // WS_GROUP splits the radio buttons in two groups: 2, 3 and 4 together, and 5 by itself.
  const DialogControl controls[] = {
      {"BUTTON", 1, "3", 0, 0, 40, 10, BS_AUTO3STATE | WS_TABSTOP},
      {"BUTTON", 2, "r1", 0, 12, 40, 10, BS_AUTORADIOBUTTON | WS_GROUP},
      {"BUTTON", 3, "r2", 0, 24, 40, 10, BS_AUTORADIOBUTTON},
      {"BUTTON", 4, "r3", 0, 36, 40, 10, BS_AUTORADIOBUTTON},
      {"BUTTON", 5, "other", 0, 48, 40, 10, BS_AUTORADIOBUTTON | WS_GROUP},
  };
  const DialogTemplate tpl{nullptr, 0, "Buttons", 0, 0, 100, 80, WS_POPUP, controls};
  HWND dlg = CreateDialogIndirectParamA(nullptr, &tpl, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_NE(dlg, nullptr);
  std::vector<UINT> cycle;
  for (int i = 0; i < 3; ++i) {
    pl3::ClickDialogButton(dlg, 1);
    cycle.push_back(IsDlgButtonChecked(dlg, 1));
  }
  // The box starts unchecked, so three clicks pass through each state once and end where they
  // began.
  EXPECT_EQ(cycle, (std::vector<UINT>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}));
  CheckDlgButton(dlg, 5, BST_CHECKED);
  pl3::ClickDialogButton(dlg, 2);
  // The second radio click has to clear button 2, which the first one checked, and leave button 5
  // in the next group alone.
  pl3::ClickDialogButton(dlg, 4);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 2), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 4), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 5), BST_CHECKED);  // another group
  DestroyWindow(dlg);
}

struct DrawLog {
  std::vector<UINT> measuredIds;
  std::vector<std::pair<UINT, UINT>> drawn;  // control type, item
};
DrawLog g_draw;

LRESULT CALLBACK VariableParent(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_MEASUREITEM) {
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
    g_draw.measuredIds.push_back(mis->itemID);
    // Data 0, 2 and 1 give rows 10, 20 and 15 high, so a mix-up of rows shows in the positions.
    mis->itemHeight = 10 + 5 * static_cast<UINT>(mis->itemData);  // each row its own height
    return TRUE;
  }
  if (m == WM_DRAWITEM) {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
    g_draw.drawn.emplace_back(dis->CtlType, dis->itemID);
    return TRUE;
  }
  return DefWindowProcA(h, m, w, l);
}

TEST(Controls, OwnerDrawnVariableListAndOwnerDrawnButton) {
  g_draw = DrawLog{};
  WNDCLASSA wc{};
  wc.lpfnWndProc = &VariableParent;
  wc.lpszClassName = "VariableParent";
  RegisterClassA(&wc);
  HWND parent = CreateWindowExA(0, "VariableParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                                nullptr, nullptr);
  HWND list = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_NOTIFY, 0, 0, 100,
                              150, parent, reinterpret_cast<HMENU>(8), nullptr, nullptr);
  for (LPARAM data : {0, 2, 1}) SendMessageA(list, LB_ADDSTRING, 0, data);  // no strings: the data is the item
  // Each row is measured once, as it is added. A list box has no selection field, so no id of -1
  // appears.
  EXPECT_EQ(g_draw.measuredIds, (std::vector<UINT>{0, 1, 2}));
  EXPECT_EQ(SendMessageA(list, LB_GETITEMHEIGHT, 1, 0), 20);
  RECT r2;
  SendMessageA(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r2));
  // The third row starts below the first two, at 10 + 20 = 30, and ends at 45. The click at 35
  // further down therefore falls into it.
  EXPECT_EQ(r2.top, 10 + 20);
  EXPECT_EQ(r2.bottom, 10 + 20 + 15);
  // A click in the third row's band selects it.
  pl3::InjectClick(list, POINT{5, 35});
  pl3::PumpMessages();
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
  HWND button = CreateWindowExA(0, "BUTTON", "x", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 110, 0, 50, 20, parent,
                                reinterpret_cast<HMENU>(9), nullptr, nullptr);
  // Drops the list's drawing so far; the button has not been painted yet and must appear in the
  // next pump.
  g_draw.drawn.clear();
  pl3::PumpMessages();
  EXPECT_NE(std::find(g_draw.drawn.begin(), g_draw.drawn.end(), std::make_pair(ODT_BUTTON, 0u)), g_draw.drawn.end());
  (void)button;
}

TEST(Dialogs, AModalDialogPaintedAndDrivenLeavesNoDrawingObjectOrContextBehind) {
  // Finishes pending painting first, so that it does not shift the count taken as the baseline.
  pl3::PumpMessages();
  const std::size_t before = pl3::LiveGdiObjectCount();
  Params p;
  // The baseline is captured by value; the check inside shows that the dialog does hold drawing
  // objects, without which equal counts at the end would prove little.
  pl3::SetDialogHook("TestEnterDlg", [before](HWND dlg) {
    pl3::PumpMessages();  // every control paints itself
    UpdateWindow(dlg);
    EXPECT_GT(pl3::LiveGdiObjectCount(), before);  // the dialog's font at least
    pl3::TypeDialogText(dlg, kName, "leak check");
    pl3::SetDialogCheck(dlg, kCheck, true);
    EXPECT_TRUE(pl3::PickDialogListText(dlg, kList, "pear"));
    EXPECT_TRUE(pl3::PickDialogListItem(dlg, kCombo, 1));
    pl3::PumpMessages();
    pl3::ClickDialogButton(dlg, IDOK);
  });
  EXPECT_EQ(DialogBoxParamA(nullptr, "TestEnterDlg", nullptr, &TestDlgProc, reinterpret_cast<LPARAM>(&p)), 42);
  // Lets messages left over from the closing run before the final count.
  pl3::PumpMessages();
  EXPECT_EQ(pl3::LiveGdiObjectCount(), before);
}

INT_PTR g_modalResult = 0;
LRESULT CALLBACK DoomedOwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 1) {
    // Static, so it stays valid for the dialog procedure however the owner and its dialog come to
    // an end.
    static Params p;
    g_modalResult = DialogBoxParamA(nullptr, "TestEnterDlg", h, &TestDlgProc, reinterpret_cast<LPARAM>(&p));
    // The handle is dead by now. The call has to do nothing harmful, as code after a modal dialog
    // often goes on using its window.
    SetWindowTextA(h, "still here?");  // the owner went away while the dialog ran
    return 0;
  }
  if (m == WM_USER + 2) {
    DestroyWindow(h);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

TEST(Dialogs, AnOwnerDestroyedWhileItsModalDialogRunsEndsTheDialogAndItsLoop) {
  static HWND s_owner;
  s_owner = MakeOwner("DoomedOwner", &DoomedOwnerProc);
  static HWND s_dialog;
  pl3::SetDialogHook("TestEnterDlg", [](HWND dlg) {
    s_dialog = dlg;
    // Posted and not sent, so the hook returns first and the owner is destroyed from within the
    // dialog's loop, several calls deep.
    PostMessageA(s_owner, WM_USER + 2, 0, 0);  // handled inside the dialog's own loop
  });
  g_modalResult = 0;
  PostMessageA(s_owner, WM_USER + 1, 0, 0);
  // A further message to the owner, with no branch of its own in DoomedOwnerProc. The empty queue
  // at the end shows that it was not left behind.
  PostMessageA(s_owner, WM_USER + 3, 0, 0);
  pl3::PumpMessages();
  // No EndDialog was called, so the loop ends because the dialog is gone, and the result is -1 and
  // not a button's id.
  EXPECT_EQ(g_modalResult, -1);
  EXPECT_FALSE(IsWindow(s_owner));
  EXPECT_FALSE(IsWindow(s_dialog));
  EXPECT_EQ(FindWindowA(WC_DIALOG, nullptr), nullptr);
  MSG m;
  // Nothing may remain in the queue, neither a message for a destroyed window nor one the ended
  // loop put there.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace

#include "platform/commctrl.h"

namespace {

LRESULT CALLBACK NotifyParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NOTIFY) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
    // Packs the control id and the negated code into one number, so that a single return value
    // shows that both arrived. The code is unsigned and is cast to int before its sign is turned.
    return static_cast<LRESULT>(wp * 1000 + static_cast<WPARAM>(-static_cast<int>(hdr->code)));
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

TEST(CommonControls, InitChecksItsRecordAndNotifyReachesTheParent) {
  INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&init));
  // The size field must match the record; 4 covers no more than the field itself and is refused.
  init.dwSize = 4;
  EXPECT_FALSE(InitCommonControlsEx(&init));
  EXPECT_FALSE(InitCommonControlsEx(nullptr));

  WNDCLASS wc{};
  wc.lpfnWndProc = NotifyParentProc;
  wc.lpszClassName = "NotifyParent";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND parent = CreateWindowEx(0, "NotifyParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  HWND child = CreateWindowEx(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, parent, reinterpret_cast<HMENU>(7),
                              nullptr, nullptr);
  // Starts zeroed, so the sender, id and code found in it afterwards were filled in by SendNotify.
  NMHDR hdr{};
  // NM_DBLCLK is -3, so the parent returns 7 * 1000 + 3 = 7003, and SendNotify has to hand that
  // result back.
  EXPECT_EQ(SendNotify(child, NM_DBLCLK, &hdr), 7 * 1000 + 3);
  EXPECT_EQ(hdr.hwndFrom, child);
  EXPECT_EQ(hdr.idFrom, 7u);
  EXPECT_EQ(hdr.code, NM_DBLCLK);
  DestroyWindow(parent);
}

}  // namespace
