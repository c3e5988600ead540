/*
 * Runs the settings dialogs from start to end with a hook in the user's place. A test registers a
 * hook under the dialog's template name before opening it; the hook reads the controls, clicks and
 * types, and closes the dialog with OK or Cancel. The outcome is then read from the return value
 * (1 for OK, 0 for Cancel), from the caller's block or the program's globals, and from the
 * recorded message boxes. The hook lambdas capture nothing, so they share data with their test
 * through static variables.
 */
#include "app/settings_dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/configuration_options.h"
#include "app/new_grid_dialog.h"
#include "app/frame_operation_seams.h"
#include "edit/mouse_road.h"
#include "edit/window_data.h"
#include "objects/size_table.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/dialogs.h"
#include "platform/responder.h"
#include "platform/user_constants.h"

// The size chooser of "Change via...": answers with the scripted index.
namespace {
// A negative answer plays Cancel. The stub does not check the range, so a case can also return an
// index outside the list.
int gChooserAnswer = -1;
// The index the via dialog passed in, kept so that a test can check which entry the chooser would
// open on.
std::uint32_t gChooserStart = 0;
}  // namespace
// Stands outside the unnamed namespace because the dialog code has to link to it. On Cancel it
// leaves the index untouched.
int ShowSelectSizeDialog(HWND, std::uint32_t kind, std::uint32_t* index) {
  EXPECT_EQ(kind, SizeKind_Vias);
  gChooserStart = *index;
  if (gChooserAnswer < 0) return 0;
  *index = static_cast<std::uint32_t>(gChooserAnswer);
  return 1;
}

namespace {

// The buffer starts zeroed, so a control without text gives an empty string.
std::string ItemText(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Gives each recorded box as "caption: text" in order, so one comparison checks both the wording
// and the number of boxes.
std::vector<std::string> Boxes() {
  std::vector<std::string> boxes;
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) boxes.push_back(r.caption + ": " + r.text);
  return boxes;
}

class SettingsDialogs : public testing::Test {
 protected:
  // The tests overwrite global options such as MouseButtonWords, so each one starts again from the
  // built-in values and an empty message record.
  void SetUp() override {
    SetBuiltInConfigurationOptions();
    gChooserAnswer = -1;
    pl3::ClearResponderRecords();
  }
  // ActiveWindowData may point at this fixture's own window, which is about to be destroyed. The
  // size table was released from its smart pointer, so it has to be freed by hand.
  void TearDown() override {
    pl3::ClearDialogHooks();
    ActiveWindowData = nullptr;
    window.sizeTable = FreeSizeTable(window.sizeTable);
  }
  // A board window whose "Vias" list holds a named thou via and an unnamed mm via.
  void UseBoardWindow() {
    window.sizeTable = NewSizeTable().release();
    SizeEntry named{};
    named.flags = kSizeEntryOn;
    named.unit = 0;
    named.value1 = 10 * 36576;  // halves: a 20 thou hole
    named.value2 = 20 * 36576;
    std::strcpy(named.name, "Standard");
    SizeEntry unnamed{};
    unnamed.flags = kSizeEntryOn;
    unnamed.unit = 2;
    // Sizes are stored as halves. One thou is 36576 units, which makes a millimetre 1440000, so
    // 216000 is 0.15 mm, half of the 0.3 mm hole.
    unnamed.value1 = 216000;  // 0.3 mm hole
    unnamed.value2 = 432000;  // 0.6 mm land
    (*window.sizeTable)[SizeKind_Vias].entries = {named, unnamed};
    ActiveWindowData = &window;
  }
  CurrentWindowData window{kEditorPcb};
};

// A zero parameter stands for the forgotten block. The procedure must report it once and end the
// dialog itself, since no hook is there to close it.
TEST_F(SettingsDialogs, AProcedureWithoutItsBlockSaysSoAndEndsWithZero) {
  struct Case {
    const char* templateName;
    DLGPROC procedure;
    const char* text;
  } cases[] = {
      {kConfigureViaDialogName, &ConfigureViaDlgProc, "ConfigureViaDlg called without LParam"},
      {kConfigureMouseDialogName, &ConfigureMouseDlgProc, "ConfigureMouseDlg called without LParam"},
      {kStatusBarUnitsDialogName, &StatusBarUnitsDlgProc, "StatusBarUnitsDlg called without LParam"},
  };
  for (const Case& c : cases) {
    pl3::ClearResponderRecords();
    EXPECT_EQ(DialogBoxParam(nullptr, c.templateName, nullptr, c.procedure, 0), 0) << c.text;
    EXPECT_EQ(Boxes(), std::vector<std::string>{std::string("Error: ") + c.text});
  }
}

// Code 4 opens as imperial and any other code in the table as metric, so a plain OK turns 0 or 2
// into 5. Cancel leaves the caller's code as it was.
TEST_F(SettingsDialogs, StatusBarUnitsOpensOnTheCodeAndStoresFourOrFive) {
  struct Case {
    std::uint32_t code;
    int click;  // 0: OK as opened; -1: Cancel
    bool imperialShown;
    int result;
    std::uint32_t stored;
  } cases[] = {
      {4, 0, true, 1, 4},   {5, 0, false, 1, 5},  {2, 0, false, 1, 5},  {0, 0, false, 1, 5},
      {77, kUnitsImperial, false, 1, 4}, {4, kUnitsMetric, true, 1, 5}, {4, -1, true, 0, 4},
  };
  for (const Case& c : cases) {
    // Declared static because the hook cannot capture the loop variable; the pointer is set anew
    // before each dialog.
    static const Case* current = nullptr;
    static bool imperial = false, focused = false;
    current = &c;
    pl3::SetDialogHook(kStatusBarUnitsDialogName, [](HWND dialog) {
      // True just when imperial is checked and metric is not, so a dialog that opened with both
      // checked would read as metric.
      imperial = Checked(dialog, kUnitsImperial) && !Checked(dialog, kUnitsMetric);
      focused = GetFocus() == GetDlgItem(dialog, imperial ? kUnitsImperial : kUnitsMetric);
      if (current->click > 0) pl3::ClickDialogButton(dialog, current->click);
      pl3::ClickDialogButton(dialog, current->click < 0 ? IDCANCEL : IDOK);
    });
    std::uint32_t code = c.code;
    EXPECT_EQ(StatusBarUnitsDlg(nullptr, &code), c.result) << c.code;
    EXPECT_EQ(imperial, c.imperialShown) << c.code;
    EXPECT_TRUE(focused) << c.code;
    EXPECT_EQ(code, c.stored) << c.code;
  }
}

// Starting from 2, a 4 can only come from the click on imperial. This command runs without a
// window, unlike 304 further down.
TEST_F(SettingsDialogs, TheUnitsCommandEditsTheProgramsDisplayUnits) {
  DisplayUnitsCode = 2;
  pl3::SetDialogHook(kStatusBarUnitsDialogName, [](HWND dialog) {
    pl3::ClickDialogButton(dialog, kUnitsImperial);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  EXPECT_EQ(RunSettingsDialogCommand(340, nullptr), 1);
  EXPECT_EQ(DisplayUnitsCode, 4u);
}

// What the mouse dialog showed when it opened.
struct MouseView {
  std::string title, switchText, hold;
  bool holdEnabled = false;
  std::vector<int> checked;
};
MouseView ReadMouseView(HWND dialog) {
  MouseView v{ItemText(dialog, kMouseTitle), ItemText(dialog, kMouseSwitch), ItemText(dialog, kMouseHoldField),
              IsWindowEnabled(GetDlgItem(dialog, kMouseHoldField)) != FALSE, {}};
  // Not each id in this range has a control, so the lookup comes before the check test. The list
  // ends up holding the chosen action of each group in id order.
  for (int id = 3010; id <= 3039; ++id)
    if (GetDlgItem(dialog, id) && Checked(dialog, id)) v.checked.push_back(id);
  return v;
}

// An action's word is its control id less the base of its group, 3010, 3020 or 3030: 3011 is
// stored as 1, 3024 as 4 and 3038 as 8.
TEST_F(SettingsDialogs, MouseShowsOneButtonAtATimeAndSwitchingKeepsWhatWasSet) {
  static MouseView left, right;
  pl3::SetDialogHook(kConfigureMouseDialogName, [](HWND dialog) {
    left = ReadMouseView(dialog);
    pl3::ClickDialogButton(dialog, 3011);  // left: Pan when nothing is selected
    // Switching has to take over the click on 3011 before the controls are refilled for the other
    // button; otherwise the left button's change would be lost.
    pl3::ClickDialogButton(dialog, kMouseSwitch);
    right = ReadMouseView(dialog);
    pl3::ClickDialogButton(dialog, 3038);  // right: Accept Vertex in polygons
    pl3::TypeDialogText(dialog, kMouseHoldField, "600");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  ASSERT_EQ(ConfigureMouse(), 1);
  EXPECT_EQ(left.title, "Left Button");
  EXPECT_EQ(left.switchText, "Right Button...");
  EXPECT_EQ(left.hold, "250");
  EXPECT_FALSE(left.holdEnabled) << "the left button's options lack the hold timer";
  EXPECT_EQ(left.checked, (std::vector<int>{3015, 3024, 3038}));
  EXPECT_EQ(right.title, "Right Button");
  EXPECT_EQ(right.switchText, "Left Button...");
  EXPECT_TRUE(right.holdEnabled);
  EXPECT_EQ(right.checked, (std::vector<int>{3011, 3022, 3039}));

  // Left was shown with 3015, 3024 and 3038, and the click on 3011 turns its 5 into 1. Right goes
  // from 3039 to 3038, so 9 becomes 8, and its hold time from 250 to 600.
  const std::uint32_t wantLeft[6] = {1, 1, 4, 8, 250, 10}, wantRight[6] = {2, 1, 2, 8, 600, 10};
  EXPECT_EQ(std::memcmp(MouseButtonWords[0], wantLeft, sizeof wantLeft), 0);
  EXPECT_EQ(std::memcmp(MouseButtonWords[1], wantRight, sizeof wantRight), 0);
  EXPECT_EQ(RightButtonActions.polygonModes, 8u) << "the editors take the new actions";
  EXPECT_EQ(RightButtonActions.holdTime, 600u);
  EXPECT_EQ(LeftButtonActions.idle, 1u);
}

// The message does not keep the dialog open: OK still returns 1 and 2000 is stored. The switch
// comes first because the hold field is disabled for the left button.
TEST_F(SettingsDialogs, AHoldTimeAbove2000IsCappedAfterTheMessage) {
  pl3::SetDialogHook(kConfigureMouseDialogName, [](HWND dialog) {
    pl3::ClickDialogButton(dialog, kMouseSwitch);
    pl3::TypeDialogText(dialog, kMouseHoldField, "5000");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  ASSERT_EQ(ConfigureMouse(), 1);
  EXPECT_EQ(MouseButtonWords[1][kMouseHoldTime], 2000u);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Edit Mouse Button: Maximum of 2000 msec for button timer"});

  // 2000 itself and text that is no number pass without a word; the latter keeps the time.
  for (const char* typed : {"2000", "fast"}) {
    static const char* text = nullptr;
    text = typed;
    pl3::ClearResponderRecords();
    pl3::SetDialogHook(kConfigureMouseDialogName, [](HWND dialog) {
      // No switch is needed here: the dialog reopens on the right button, where the run before
      // left it.
      pl3::TypeDialogText(dialog, kMouseHoldField, text);
      pl3::ClickDialogButton(dialog, IDOK);
    });
    ASSERT_EQ(ConfigureMouse(), 1);
    EXPECT_TRUE(Boxes().empty()) << typed;
    EXPECT_EQ(MouseButtonWords[1][kMouseHoldTime], 2000u) << typed;
  }
}

// Cancel throws away the edits but not the choice of button, so the second run opens on the right
// one.
TEST_F(SettingsDialogs, TheShownButtonIsRememberedForTheRun) {
  static std::string title;
  pl3::SetDialogHook(kConfigureMouseDialogName, [](HWND dialog) {
    title = ItemText(dialog, kMouseTitle);
    pl3::ClickDialogButton(dialog, kMouseSwitch);
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  EXPECT_EQ(ConfigureMouse(), 0);
  EXPECT_EQ(title, "Left Button");
  EXPECT_EQ(RememberedMouseButton(), 1u);
  EXPECT_EQ(ConfigureMouse(), 0);
  EXPECT_EQ(title, "Right Button") << "a Cancel keeps the button shown last";
  EXPECT_EQ(MouseButtonWords[0][1], 5u) << "Cancel changes nothing";
}

TEST_F(SettingsDialogs, ActionsOutsideTheReadRangesFallBack) {
  // "New" (6) and "Accept Polygon" (9) lie past the buttons read back, as does
  // an action the group does not offer.
  MouseButtonWords[0][kMouseIdleAction] = 6;
  MouseButtonWords[0][kMouseEditingAction] = 77;
  MouseButtonWords[0][kMousePolygonAction] = 9;
  static MouseView view;
  pl3::SetDialogHook(kConfigureMouseDialogName, [](HWND dialog) {
    view = ReadMouseView(dialog);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  ASSERT_EQ(ConfigureMouse(), 1);
  EXPECT_EQ(view.checked, (std::vector<int>{3016, 3039}));
  // The groups fall back to 6, 6 and 9. Idle and polygon therefore come out as they went in, while
  // the editing action 77, for which no button was checked, becomes 6.
  const std::uint32_t want[6] = {1, 6, 6, 9, 250, 10};
  EXPECT_EQ(std::memcmp(MouseButtonWords[0], want, sizeof want), 0);
}

// The check is bit 0 of the options and the other bits are kept, so checking turns 0x6 into 0x7.
// Change updates the shown text at once, but the block is written on OK alone: the Cancel row
// shows the new via and still keeps its old index.
TEST_F(SettingsDialogs, AutoViaShowsTheChosenViaAndOkStoresIndexAndCheck) {
  UseBoardWindow();
  struct Case {
    AutoViaBlock block;
    int choose;  // the chooser's answer, -1 for Cancel
    bool check;
    int button;
    std::string shown, after;
    AutoViaBlock stored;
    std::uint32_t chooserStart;
  } cases[] = {
      {{0x1, 0}, 1, false, IDOK, "Standard (20 Thou hole 40 Thou land)", "0.3 mm hole 0.6 mm land", {0x0, 1}, 0},
      {{0x6, 1}, -1, true, IDOK, "0.3 mm hole 0.6 mm land", "0.3 mm hole 0.6 mm land", {0x7, 1}, 1},
      // An index past the list starts at entry 0.
      {{0x0, 2}, -1, false, IDOK, "Standard (20 Thou hole 40 Thou land)", "Standard (20 Thou hole 40 Thou land)",
       {0x0, 0}, 0},
      {{0x0, 0xFFFFFFFF}, 1, true, IDCANCEL, "Standard (20 Thou hole 40 Thou land)", "0.3 mm hole 0.6 mm land",
       {0x0, 0xFFFFFFFF}, 0},
      // A chooser answer outside the list is not taken.
      {{0x1, 1}, 5, true, IDOK, "0.3 mm hole 0.6 mm land", "0.3 mm hole 0.6 mm land", {0x1, 1}, 1},
  };
  for (const Case& c : cases) {
    static const Case* current = nullptr;
    static std::string shown, after;
    current = &c;
    gChooserAnswer = c.choose;
    pl3::SetDialogHook(kConfigureViaDialogName, [](HWND dialog) {
      shown = ItemText(dialog, kAutoViaSizeText);
      pl3::ClickDialogButton(dialog, kAutoViaChange);
      after = ItemText(dialog, kAutoViaSizeText);
      pl3::SetDialogCheck(dialog, kAutoViaCheck, current->check);
      pl3::ClickDialogButton(dialog, current->button);
    });
    AutoViaBlock block = c.block;
    EXPECT_EQ(ConfigureViaDlg(nullptr, &block), c.button == IDOK ? 1 : 0);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(gChooserStart, c.chooserStart);
    // The unary plus hands the macro a promoted copy, so it binds no reference to the member and
    // prints it as a number.
    EXPECT_EQ(+block.options, +c.stored.options);
    EXPECT_EQ(block.sizeIndex, c.stored.sizeIndex);
  }
}

// Without a size table the text stays empty, and OK stores index 0 in place of the window's 3. The
// "?" set beforehand proves that the empty text was really read from the dialog.
TEST_F(SettingsDialogs, AutoViaWithoutViasShowsNothingAndTheCommandStoresTheWindowsSettings) {
  ActiveWindowData = &window;  // no size table
  static std::string shown = "?";
  pl3::SetDialogHook(kConfigureViaDialogName, [](HWND dialog) {
    shown = ItemText(dialog, kAutoViaSizeText);
    pl3::SetDialogCheck(dialog, kAutoViaCheck, false);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  window.AutoVia = 1;
  window.CurrentViaSize = 3;
  HWND child = reinterpret_cast<HWND>(1);  // the command needs an active window only
  EXPECT_EQ(RunSettingsDialogCommand(304, child), 1);
  EXPECT_EQ(shown, "");
  EXPECT_EQ(+window.AutoVia, 0);
  EXPECT_EQ(window.CurrentViaSize, 0u);
  EXPECT_EQ(RunSettingsDialogCommand(304, nullptr), 0) << "no window, no dialog";
}

// A grid file's grid with a unit index outside the table: no unit is shown
// and OK is refused until one is chosen.
TEST_F(SettingsDialogs, ANewGridWithAnUnknownUnitWaitsForOne) {
  static int shownUnit = 0;
  static bool stayed = false;
  pl3::SetDialogHook(kNewGridDialogName, [](HWND dialog) {
    shownUnit = static_cast<int>(SendDlgItemMessage(dialog, 124, CB_GETCURSEL, 0, 0));
    pl3::ClickDialogButton(dialog, IDOK);
    // The first OK must leave the window alive; without this check, a dialog that had closed at
    // once could go unnoticed.
    stayed = IsWindow(dialog) != FALSE;
    pl3::PickDialogListItem(dialog, 124, 2);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  NewGridBlock block{0, "Edit Cartesian Grid", {}};
  block.grid.unit = 9;
  block.grid.kind = kGridCartesian;
  block.grid.x = {1, 10, 1, 10, 10};
  block.grid.y = block.grid.x;
  ASSERT_EQ(NewGridDlg(nullptr, &block), 1);
  EXPECT_EQ(shownUnit, CB_ERR);
  EXPECT_TRUE(stayed);
  // The missing unit is refused with the size message. A single box also shows that the second OK,
  // after entry 2 was picked, passed without one.
  EXPECT_EQ(Boxes(), std::vector<std::string>{"New Grid: Error - grid size cannot be set to less than 1 micron"});
  EXPECT_EQ(+block.grid.unit, kGridUnitMm);
}

}  // namespace
