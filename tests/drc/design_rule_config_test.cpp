// "Configure Design Rules" and "Plane Clearances" driven as a user would:
// the check switches and the resolution slider written as option records,
// the plane list's values typed in thou or millimetres, refused, applied by
// Enter, and stored with each layer's unit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drc/design_rule_config.h"
#include "drc/drc_options.h"
#include "draw/display_list.h"
#include "drc/rule_editor.h"
#include "objects/layer_table.h"
#include "objects/plane_clearances.h"
#include "pcb/pcb_command_seams.h"
#include "tests/drc/rule_editor_fixture.h"

using namespace ruletest;

namespace {

// Fixture that drives both dialogs through hooks. A test hands its actions to Configure or Planes,
// which store them in `steps` and open the dialog; the hook then runs them against the dialog's
// window. The design and window come from the base fixture, so what one dialog stores is still
// there when a test opens the next one.
class PlaneDialogs : public RuleEditorTest {
 protected:
  void SetUp() override {
    RuleEditorTest::SetUp();
    // Inner 1 and Inner 2 are plane layers.
    for (int layer : {2, 3}) window.layerTable.layers[layer].flags |= kPlaneLayerFlags;
    // Both hooks look up `steps` when the dialog opens, not when they are installed, so one
    // installation serves any number of openings within a test.
    pl3::SetDialogHook(kConfigureDesignRulesDialog, [this](HWND d) { steps(d); });
    pl3::SetDialogHook(kPlaneClearancesDialog, [this](HWND d) { steps(d); });
  }
  // Gives 1 for OK and 0 for Cancel, unlike Planes, which hands back the button's id.
  INT_PTR Configure(Steps s) {
    steps = std::move(s);
    return ConfigureDesignRules(nullptr);
  }
  std::intptr_t Planes(Steps s) {
    steps = std::move(s);
    return ShowPlaneClearancesDialog(nullptr);
  }
  // The list box keeps a pointer to each line's record as item data, so this reads the value the
  // dialog is working with, before anything is stored. Call it only from within the steps, while
  // the list box exists.
  static const PlaneListItem* Item(HWND d, int line) {
    return reinterpret_cast<const PlaneListItem*>(SendDlgItemMessageA(d, kPlaneList, LB_GETITEMDATA, line, 0));
  }
  static std::string EditText(HWND d) {
    char text[64] = {};
    GetDlgItemTextA(d, kPlaneClearanceEdit, text, sizeof text);
    return text;
  }
  std::vector<std::uint32_t> Records(std::uint16_t code) { return U32Children(design, code); }
  // Copies out the stored units of each layer, or gives an empty vector when the design has no
  // unit hierarchy.
  std::vector<PlaneUnitEntry> UnitEntries() {
    std::vector<PlaneUnitEntry> entries;
    Tower* hier = OpenChildTower(design, Type_PlaneUnitHier);
    Tower* t = hier ? GetChildTower(hier, Type_PlaneUnitEntry) : nullptr;
    while (t && FindNextEntity(t)) {
      PlaneUnitEntry e{};
      std::memcpy(&e, TowerPayload(t), sizeof e);
      entries.insert(entries.begin(), e);
    }
    ReleaseTower(&t);
    ReleaseTower(&hier);
    return entries;
  }
  // The list built by an OK in Configure Design Rules is freed here, and the pointer cleared so
  // that the base teardown cannot meet a freed list.
  void TearDown() override {
    FreeDisplayList(static_cast<DisplayList*>(window.Display));
    window.Display = nullptr;
    RuleEditorTest::TearDown();
  }
  Steps steps;
};

// All four layers are listed although only 2 and 3 are planes. One thou is 36,576 units, so 10
// thou is 365,760.
TEST_F(PlaneDialogs, ANewDesignListsEveryLayerAtTenThou) {
  EXPECT_EQ(Planes([](HWND d) {
              ASSERT_EQ(Count(d, kPlaneList), 4);
              const std::uint32_t layers[] = {1, 2, 3, 32};
              for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(Item(d, i)->layer, layers[i]);
                EXPECT_EQ(Item(d, i)->clearance, 365'760u);
                EXPECT_EQ(Item(d, i)->unit, kPlaneUnitThou);
              }
              EXPECT_EQ(SendDlgItemMessageA(d, kPlaneList, LB_GETCURSEL, 0, 0), 0);
              EXPECT_EQ(EditText(d), "10.0");
              EXPECT_EQ(IsDlgButtonChecked(d, kPlaneThouRadio), static_cast<UINT>(BST_CHECKED));
              pl3::ClickDialogButton(d, IDCANCEL);
            }),
            IDCANCEL);
  std::uint32_t size = 0;
  EXPECT_EQ(FindPlaneClearanceTable(design, &size), nullptr) << "Cancel stores nothing";
}

TEST_F(PlaneDialogs, MillimetresReReadTheTextAndOkStoresTableAndUnits) {
  EXPECT_EQ(Planes([](HWND d) {
              pl3::PickDialogListItem(d, kPlaneList, 1);  // Inner 1
              pl3::TypeDialogText(d, kPlaneClearanceEdit, "0.5");
              // Changing the unit keeps the typed text and reads it again: 0.5 mm at 1,440,000
              // units per millimetre is 720,000.
              pl3::ClickDialogButton(d, kPlaneMillimetreRadio);
              EXPECT_EQ(Item(d, 1)->clearance, 720'000u);
              EXPECT_EQ(Item(d, 1)->unit, kPlaneUnitMillimetre);
              pl3::PickDialogListItem(d, kPlaneList, 2);  // Inner 2: the edit text goes to Inner 1 first
              EXPECT_EQ(EditText(d), "10.0");
              pl3::TypeDialogText(d, kPlaneClearanceEdit, "12");
              // The 12 was never applied by Enter or by a change of line, so OK itself has to take
              // the pending text.
              pl3::ClickDialogButton(d, kPlaneOkButton);
            }),
            IDOK);
  EXPECT_EQ(GetPlaneClearance(design, 2), 720'000);
  EXPECT_EQ(GetPlaneClearance(design, 3), 12 * 36'576);
  std::uint32_t size = 0;
  const PlaneClearanceTable* table = FindPlaneClearanceTable(design, &size);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->count, 2u) << "one entry per plane layer";
  const std::vector<PlaneUnitEntry> units = UnitEntries();
  ASSERT_EQ(units.size(), 4u) << "one unit per listed layer";
  EXPECT_EQ(units[1].layer, 2u);
  EXPECT_EQ(units[1].unit, kPlaneUnitMillimetre);
  EXPECT_EQ(units[2].unit, kPlaneUnitThou);
  // Reopened, the layer shows its value in its unit.
  Planes([](HWND d) {
    pl3::PickDialogListItem(d, kPlaneList, 1);
    // Millimetres are shown with two decimals, thou with one, as in "10.0".
    EXPECT_EQ(EditText(d), "0.50");
    EXPECT_EQ(IsDlgButtonChecked(d, kPlaneMillimetreRadio), static_cast<UINT>(BST_CHECKED));
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(UnitEntries().size(), 4u);
}

TEST_F(PlaneDialogs, BadValuesBeepAndKeep) {
  // Accepted values lie above 0 and below 500 thou. The product is cut, not rounded: 0.01 * 36,576
  // = 365.76 gives 365, and 499.9 * 36,576 = 18,284,342.4 gives 18,284,342.
  struct Case {
    const char* text;
    std::uint32_t taken;  // the clearance it gives, 0 for a refusal
  } const cases[] = {{"500", 0}, {"0", 0}, {"x", 0}, {"-3", 0}, {"", 0}, {"1e3", 0},
                     {"499.9", 18'284'342}, {"0.01", 365}};
  Planes([&cases](HWND d) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      const std::uint32_t before = Item(d, 0)->clearance;
      const int beeps = pl3::BeepCount();
      pl3::TypeDialogText(d, kPlaneClearanceEdit, c.text);
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(kPlaneSetHidden, BN_CLICKED), 0);
      EXPECT_EQ(pl3::BeepCount() - beeps, c.taken ? 0 : 1);
      EXPECT_EQ(Item(d, 0)->clearance, c.taken ? c.taken : before);
      // Applies the same text a second time to check the return value. It comes after the beep
      // count is compared, and the next pass takes a new starting count, so a beep here cannot
      // upset the result.
      EXPECT_EQ(ApplyPlaneClearanceText(d, 0), c.taken ? 1 : 0);
    }
    pl3::ClickDialogButton(d, IDCANCEL);
  });
}

TEST_F(PlaneDialogs, EnterInTheEditAppliesWithoutClosing) {
  // Static so that the lambda can set it without a capture, and reset because a static outlives a
  // single run of the test.
  static bool applied;
  applied = false;
  EXPECT_EQ(Planes([](HWND d) {
              HWND edit = GetDlgItem(d, kPlaneClearanceEdit);
              pl3::TypeDialogText(d, kPlaneClearanceEdit, "20");
              SendMessageA(edit, WM_KEYUP, VK_RETURN, 1);
              applied = Item(d, 0)->clearance == 20u * 36'576u && IsWindowVisible(d);
              // Enter through the dialog's own loop: taken by the edit, not by OK.
              SetFocus(edit);
              // The steps close nothing themselves. Had this key reached OK, Planes would have
              // returned IDOK instead of IDCANCEL.
              pl3::InjectKeyStroke(VK_RETURN);
            }),
            IDCANCEL)
      << "left open, the dialog was cancelled at last";
  EXPECT_TRUE(applied);
}

TEST_F(PlaneDialogs, ConfigureWritesEachBoxAndTheSliderOnce) {
  // Two records of one code, and none of the slider's.
  const std::uint32_t on = 2;
  // Duplicates are planted so that OK must leave a single 1007 record, not merely change one of
  // the two.
  for (int k = 0; k < 2; ++k) drctest::AddU32(design, 1007, on);
  EXPECT_EQ(Configure([](HWND d) {
              EXPECT_EQ(SendDlgItemMessageA(d, kResolutionSlider, TBM_GETPOS, 0, 0), 1) << "no record shows 1";
              EXPECT_EQ(SendDlgItemMessageA(d, kResolutionSlider, TBM_GETRANGEMIN, 0, 0), 1);
              EXPECT_EQ(SendDlgItemMessageA(d, kResolutionSlider, TBM_GETRANGEMAX, 0, 0), 6);
              EXPECT_EQ(IsDlgButtonChecked(d, kCheckClearancesBox), static_cast<UINT>(BST_CHECKED));
              EXPECT_EQ(IsDlgButtonChecked(d, kAllowUnnamedPinsBox), static_cast<UINT>(BST_UNCHECKED))
                  << "its default is off";
              pl3::SetDialogCheck(d, kCheckClearancesBox, false);
              pl3::SetDialogCheck(d, kAllowUnnamedPinsBox, true);
              SendDlgItemMessageA(d, kResolutionSlider, TBM_SETPOS, TRUE, 4);
              pl3::ClickDialogButton(d, kPlaneOkButton);
            }),
            1);
  // A box is stored as 2 when checked and 1 when cleared, so 1007 goes from 2 to 1. Code 1010
  // holds the slider position itself.
  struct Expect {
    std::uint16_t code;
    std::uint32_t value;
  } const expected[] = {{1007, 1}, {1008, 2}, {1016, 2}, {1017, 2}, {1018, 2}, {1019, 2}, {1010, 4}};
  // Comparing whole vectors checks the number of records as well as the value, so a leftover
  // duplicate fails.
  for (const Expect& e : expected) EXPECT_EQ(Records(e.code), std::vector<std::uint32_t>{e.value}) << e.code;
  EXPECT_NE(window.Display, nullptr) << "the display list was rebuilt";
  EXPECT_EQ(GetPlaneClearance(design, 2), 365'760);
  // Taken before reopening. The steps below clear a box first, so that Cancel has a change to
  // discard.
  EXPECT_EQ(UnitEntries().size(), 4u);
  // Reopened, the slider shows the stored position and Cancel changes nothing.
  const std::string before = Dump(design);
  EXPECT_EQ(Configure([](HWND d) {
              EXPECT_EQ(SendDlgItemMessageA(d, kResolutionSlider, TBM_GETPOS, 0, 0), 4);
              EXPECT_EQ(IsDlgButtonChecked(d, kCheckClearancesBox), static_cast<UINT>(BST_UNCHECKED));
              pl3::SetDialogCheck(d, kCheckPlanesBox, false);
              pl3::ClickDialogButton(d, IDCANCEL);
            }),
            0);
  EXPECT_EQ(Dump(design), before);
}

TEST_F(PlaneDialogs, EditRulesOpensTheRuleEditorWhoseOkMarksTheDesignChanged) {
  CreateDefaultDRCRules(design);
  static int listed;
  // Cancel has to come first: its deletion must be dropped for the second pass to list three rules
  // again. After the OK pass only two remain.
  for (const int button : {IDCANCEL, IDOK}) {
    listed = 0;
    // Queued before Configure runs, because the rule editor opens from inside Configure's own
    // steps and needs its actions ready by then.
    Queue(kListQueue).push_back([button](HWND d) {
      listed = Count(d, kRuleList);
      SelectRule(d, "Default Rule");
      pl3::ClickDialogButton(d, kRuleDeleteButton);
      pl3::ClickDialogButton(d, button);
    });
    Configure([](HWND d) {
      pl3::ClickDialogButton(d, kConfigureEditRulesButton);
      pl3::ClickDialogButton(d, IDCANCEL);
    });
    EXPECT_EQ(listed, 3);
    EXPECT_EQ(U32Children(design, Type_ModifiedNote).size(), button == IDOK ? 1u : 0u) << button;
  }
  Edit([](HWND d) {
    EXPECT_EQ(RuleNames(d), (std::vector<std::string>{"Drills Too Close", "Board Outline"}))
        << "kept though Configure Design Rules was cancelled";
    pl3::ClickDialogButton(d, IDCANCEL);
  });
}

}  // namespace
