// Dialog 1153 driven as a user drives it: what it shows, how the angle
// groups enable each other, and what Run stores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls.h"
#include "tests/pcb/thermal_fixture.h"

namespace {

using namespace thermaltest;

// Control ids of dialog 1153. The dialog shows angles in degrees, while the settings record counts
// steps of 15 degrees, so the 45 button stands for a stored 3 and the 75 button for a stored 5.
enum : int {
  kAcceptable15 = 3326, kAcceptable45 = 3327, kAcceptable90 = 3328,
  kPreferred15 = 3329, kPreferred45 = 3330, kPreferred90 = 3331,
  kMinimum45 = 3332, kMinimum60 = 3333, kMinimum75 = 3334, kMinimum90 = 3335,
  kProngs2 = 3336, kProngs3 = 3337, kProngs4 = 3338,
  kWidths = 3342, kNets = 281,
};

bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
bool Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) != FALSE; }

// Net 2 gets no plane, so it must be missing from the dialog's net list. The pad at the middle is
// on net 1, the same net as the top plane around it, while the bottom plane is on net 3.
class ThermalDialog : public ThermalTest {
 protected:
  void SetUp() override {
    ThermalTest::SetUp();
    Net(1, "GND", 1);
    Net(2, "SIG", 1);
    Net(3, "VCC", 1);
    Pad(1, 1, C, C);
    PlaneAbout(Layer_Top, 400 * T, 1);
    PlaneAbout(Layer_Bottom, 400 * T, 3);
  }
};

TEST_F(ThermalDialog, OpensOnTheSettingsTheLineSizesAndTheNetsWithPlanes) {
  // The order is preferred step, acceptable step, minimum angle, prongs, width index: 3 is 45
  // degrees, 1 is 15 degrees, 5 is 75 degrees, then two prongs and the second line size.
  Settings() = {3, 1, 5, 2, 1};
  Run([](HWND d) {
    EXPECT_TRUE(Checked(d, kAcceptable15));
    EXPECT_TRUE(Checked(d, kPreferred45));
    EXPECT_TRUE(Checked(d, kMinimum75));
    EXPECT_TRUE(Checked(d, kProngs2));
    // The size table holds half widths, so the entry of 4 thou is listed as 8. The second entry
    // has no name and shows its size alone.
    EXPECT_EQ(ControlTexts(d, kWidths, CB_GETCOUNT, CB_GETLBTEXT, CB_GETLBTEXTLEN),
              (std::vector<std::string>{"Thin (8 Thou)", "10 Thou"}));
    EXPECT_EQ(SendMessageA(GetDlgItem(d, kWidths), CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(ControlTexts(d, kNets, LB_GETCOUNT, LB_GETTEXT, LB_GETTEXTLEN), (std::vector<std::string>{"GND", "VCC"}));
    EXPECT_EQ(SendMessageA(GetDlgItem(d, kNets), LB_GETSELCOUNT, 0, 0), 2);
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  // The expectations above sit in the hook. Without this check the test would pass even if the
  // dialog never opened.
  EXPECT_TRUE(dialogShown);
}

TEST_F(ThermalDialog, TheAcceptableAnglesEnableAndForceThePreferredAndMinimumOnes) {
  Run([](HWND d) {
    // 15: everything open.
    pl3::SetDialogCheck(d, kAcceptable15, true);
    // These two ticks are the starting state for the next step: preferred 15 has to move when 45
    // closes it, and minimum 60 has to survive.
    pl3::SetDialogCheck(d, kPreferred15, true);
    pl3::SetDialogCheck(d, kMinimum60, true);
    for (int id : {kPreferred15, kPreferred45, kPreferred90, kMinimum45, kMinimum60, kMinimum75, kMinimum90})
      EXPECT_TRUE(Enabled(d, id)) << id;
    // 45: preferred 15 closed, its tick moved to 45.
    pl3::SetDialogCheck(d, kAcceptable45, true);
    EXPECT_FALSE(Enabled(d, kPreferred15));
    EXPECT_TRUE(Checked(d, kPreferred45));
    EXPECT_FALSE(Checked(d, kPreferred15));
    for (int id : {kPreferred45, kPreferred90, kMinimum45, kMinimum60, kMinimum75, kMinimum90})
      EXPECT_TRUE(Enabled(d, id)) << id;
    // The switch to 45 closes only preferred 15, so the minimum group keeps its earlier choice.
    EXPECT_TRUE(Checked(d, kMinimum60));
    // 90: both groups forced to 90, the rest closed.
    pl3::SetDialogCheck(d, kAcceptable90, true);
    EXPECT_TRUE(Checked(d, kPreferred90));
    EXPECT_TRUE(Checked(d, kMinimum90));
    for (int id : {kPreferred15, kPreferred45, kMinimum45, kMinimum60, kMinimum75}) EXPECT_FALSE(Enabled(d, id)) << id;
    EXPECT_TRUE(Enabled(d, kPreferred90));
    EXPECT_TRUE(Enabled(d, kMinimum90));
    // Back to 15: open again.
    pl3::SetDialogCheck(d, kAcceptable15, true);
    for (int id : {kPreferred15, kPreferred45, kMinimum45, kMinimum60, kMinimum75}) EXPECT_TRUE(Enabled(d, id)) << id;
    pl3::ClickDialogButton(d, IDCANCEL);
  });
}

TEST_F(ThermalDialog, RunStoresTheButtonsTheWidthAndTheChosenNets) {
  Run([](HWND d) {
    // The acceptable angle goes first because it decides which other buttons are open. The default
    // is 45, which keeps preferred 15 closed until this tick.
    pl3::SetDialogCheck(d, kAcceptable15, true);
    pl3::SetDialogCheck(d, kPreferred15, true);
    pl3::SetDialogCheck(d, kMinimum75, true);
    pl3::SetDialogCheck(d, kProngs2, true);
    pl3::PickDialogListItem(d, kWidths, 1);
    pl3::ClickDialogButton(d, 3343);
  });
  const ThermalSettings& s = Settings();
  EXPECT_EQ(std::vector<std::uint32_t>({s.preferredStep, s.acceptableStep, s.minimumAngle, s.minimumProngs, s.widthIndex}),
            std::vector<std::uint32_t>({1, 1, 5, 2, 1}));
}

TEST_F(ThermalDialog, CancelAndClosingChangeNothing) {
  // 0 is no button id here; it selects the pass that closes the window by WM_CLOSE instead of
  // pressing Cancel.
  for (int way : {IDCANCEL, 0}) {
    Run([way](HWND d) {
      pl3::SetDialogCheck(d, kAcceptable90, true);
      pl3::SetDialogCheck(d, kProngs2, true);
      pl3::PickDialogListItem(d, kWidths, 1);
      if (way) {
        pl3::ClickDialogButton(d, way);
      } else {
        SendMessageA(d, WM_CLOSE, 0, 0);
      }
    });
    const ThermalSettings& s = Settings();
    // These are the defaults: preferred 90, acceptable 45, minimum 45, four prongs, first width.
    // Had the hook's choices been stored, the acceptable step would be 6, the prongs 2 and the
    // width index 1.
    EXPECT_EQ(std::vector<std::uint32_t>({s.preferredStep, s.acceptableStep, s.minimumAngle, s.minimumProngs, s.widthIndex}),
              std::vector<std::uint32_t>({6, 3, 3, 4, 0}));
    EXPECT_TRUE(Breaks().empty());
  }
}

}  // namespace
