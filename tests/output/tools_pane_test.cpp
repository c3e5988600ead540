// The Tools pane over a hand-made contour state: its three groups and their
// entries, the tool descriptions, the two tool dialogs driven as a user
// would, the gap typed into the grid, and Escape handed to the parent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/core_utilities.h"
#include "output/tools_pane.h"
#include "platform/dialog_hooks.h"
#include "platform/user.h"
#include "platform/user_constants.h"
#include "tests/output/contour_test_support.h"
#include "ui/property_grid.h"

namespace {

using namespace contourtest;

std::vector<std::pair<UINT, WPARAM>> parentHeard;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER && message < WM_USER + 100) parentHeard.emplace_back(message, wParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

class ToolsPane : public testing::Test {
 protected:
  void SetUp() override {
    parentHeard.clear();
    ASSERT_TRUE(RegisterPropertyGridClasses(nullptr));
    ASSERT_NE(RegisterToolsPaneClass(nullptr), 0);
    WNDCLASSA wc{};
    wc.lpfnWndProc = &ParentProc;
    wc.lpszClassName = "ToolsPaneTestParent";
    RegisterClassA(&wc);
    parent = CreateWindowExA(0, "ToolsPaneTestParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 500, nullptr, nullptr,
                             nullptr, nullptr);
    pane = CreateWindowExA(0, "TOOLSPANECLASS", "", WS_CHILD | WS_VISIBLE, 0, 0, 380, 460, parent, nullptr, nullptr,
                           nullptr);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(ToolsPaneGrid(pane), nullptr);
    // One drill group of 0.8 mm holes (radius 576,000) and one of 1/32 inch.
    AddDrillGroup(state, Drills({{0, 0}, {100, 100}}, 576000), 0.8);
    AddDrillGroup(state, Drills({{5, 5}}, 571500), 0.79375);
  }
  void TearDown() override {
    pl3::ClearDialogHooks();
    DestroyWindow(parent);
    UnregisterClassA("TOOLSPANECLASS", nullptr);
    UnregisterClassA("ToolsPaneTestParent", nullptr);
  }
  // The grid's entry with that key, or null.
  PropertyItem* Entry(const char* key) {
    HWND grid = ToolsPaneGrid(pane);
    for (int row = 0; PropertyItem* item = PropertyGridRowItem(grid, row); ++row)
      if (std::string(item->fullName) == key) return item;
    return nullptr;
  }
  void Press(const char* key) { SendMessageA(pane, kToolsPaneButton, reinterpret_cast<WPARAM>(Entry(key)), 0); }
  HWND parent = nullptr;
  HWND pane = nullptr;
  ContourState state;
};

TEST(MillingToolDescription, EachKindHasItsOwnText) {
  struct Case {
    MillingTool tool;
    const char* text;
  } cases[] = {
      {{MillingTool_VBit, {3, 2}, 60, {100, 2}, {50, 2}}, "V Bit 60 Degrees 3 mm (FR:100 mm/min, PR:50 mm/min)"},
      {{MillingTool_EndMill, {0.125, 1}, 0, {20, 1}, {5.5, 0}}, "End Mill 0.125 inch (FR:20 inch/min, PR:5.5 thou/min)"},
      {{MillingTool_Drill, {0.8, 2}, 0, {100, 2}, {100, 2}}, "Drill 0.8 mm (PR:100 mm/min)"},
      {{7, {0.8, 2}, 0, {100, 2}, {100, 2}}, "unchanged"},
  };
  for (const Case& c : cases) {
    std::string text = "unchanged";
    DescribeMillingTool(&text, c.tool);
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(ToolsPane, ShowsTheMachineValuesTheDrillsAndTheIsolationInThatOrder) {
  FillToolsPane(pane, &state);
  EXPECT_EQ(ToolsPaneContour(pane), &state);
  struct Row {
    const char* key;
    std::uint32_t id;
    std::uint32_t kind;
    const char* value;
  } rows[] = {
      {"Misc", 1, kPropertyCategory, nullptr},
      {"Misc.Safe Z", 1000, kPropertyText, "10 mm"},
      {"Misc.Safe Feedrate (units/min)", 1001, kPropertyText, "1000 mm"},
      {"Misc.Drill Depth", 1002, kPropertyText, "5 mm"},
      {"Drills", 2, kPropertyCategory, nullptr},
      {"Drills.0.8 mm", 10000, kPropertyAction, "Drill 0.8 mm (PR:100 mm/min)"},
      {"Drills.0.79375 mm", 10001, kPropertyAction, "Drill 0.79375 mm (PR:100 mm/min)"},
      {"Isolation", 3, kPropertyCategory, nullptr},
      {"Isolation.Gap", 4, kPropertyText, "8 thou"},
      {"Isolation.Bit", 5, kPropertyAction, "V Bit 60 Degrees 3 mm (FR:100 mm/min, PR:50 mm/min)"},
  };
  HWND grid = ToolsPaneGrid(pane);
  ASSERT_EQ(PropertyGridRowCount(grid), static_cast<int>(std::size(rows)));
  for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
    const PropertyItem* item = PropertyGridRowItem(grid, i);
    SCOPED_TRACE(rows[i].key);
    EXPECT_STREQ(item->fullName, rows[i].key);
    EXPECT_EQ(item->identifier, rows[i].id);
    EXPECT_EQ(item->kind, rows[i].kind);
    if (rows[i].value) {
      EXPECT_STREQ(item->value, rows[i].value);
    }
  }
  // None: the grid is emptied.
  FillToolsPane(pane, nullptr);
  EXPECT_EQ(PropertyGridItemCount(grid), 0);
  EXPECT_EQ(ToolsPaneContour(pane), nullptr);
}

TEST_F(ToolsPane, AGapThatReadsBecomesTheIsolationGapAndAnyOtherTextLeavesIt) {
  FillToolsPane(pane, &state);
  struct Case {
    const char* key;
    const char* text;
    pl3::LengthValue gap;
  } cases[] = {
      {"Isolation.Gap", "abc", {8, pl3::Unit_Thou}},
      {"Isolation.Gap", "0.25 mm", {0.25, pl3::Unit_Millimetre}},
      {"Isolation.Gap", "", {0.25, pl3::Unit_Millimetre}},
      {"Misc.Safe Z", "12 thou", {0.25, pl3::Unit_Millimetre}},
      {"Isolation.Gap", "12 thou", {12, pl3::Unit_Thou}},
  };
  for (const Case& c : cases) {
    PropertyItem* item = Entry(c.key);
    ASSERT_NE(item, nullptr);
    std::free(item->value);
    item->value = DuplicateText(c.text);
    SendMessageA(pane, kToolsPaneValueChanged, reinterpret_cast<WPARAM>(item), 0);
    EXPECT_EQ(state.isolationGap.value, c.gap.value) << c.key << " " << c.text;
    EXPECT_EQ(state.isolationGap.unit, c.gap.unit) << c.key << " " << c.text;
  }
  EXPECT_EQ(state.safeZ.value, 10.0);  // the machine values are shown, not taken back
}

// What a hook does in the "Edit Milling Tool" dialog, and how it should end.
struct MillingCase {
  const char* diameter;
  const char* angle;
  int kindIndex;  // 0 V Bit, 1 End Mill
  const char* feed;
  const char* plunge;
  int focusOnFailure;  // 0: OK is accepted
  const char* description;
};

TEST_F(ToolsPane, TheMillingDialogChecksItsFieldsInOrderAndStoresOnlyOnOk) {
  const MillingCase cases[] = {
      {"2 mm", "0", 1, "50 mm", "20 mm", 0, "End Mill 2 mm (FR:50 mm/min, PR:20 mm/min)"},
      {"2 mm", "0", 0, "50 mm", "20 mm", kToolAngleField, nullptr},
      {"abc", "0", 0, "x", "x", kToolDiameterField, nullptr},
      {"1 mm", "30", 0, "x", "y", kToolPlungeRateField, nullptr},
      {"1 mm", "30", 0, "x", "5 mm", kToolFeedRateField, nullptr},
      {"0.5 inch", "90", 0, "40 inch", "10 thou", 0, "V Bit 90 Degrees 0.5 inch (FR:40 inch/min, PR:10 thou/min)"},
  };
  for (const MillingCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.diameter << " " << c.angle << " " << c.kindIndex);
    state.isolationBit = ContourState{}.isolationBit;
    FillToolsPane(pane, &state);
    const std::string before = Entry("Isolation.Bit")->value;
    bool stillOpen = false;
    int focused = -1;
    bool angleEnabled = true;
    pl3::SetDialogHook(kMillingToolDialog, [&](HWND dialog) {
      pl3::TypeDialogText(dialog, kToolDiameterField, c.diameter);
      pl3::TypeDialogText(dialog, kToolAngleField, c.angle);
      pl3::TypeDialogText(dialog, kToolFeedRateField, c.feed);
      pl3::TypeDialogText(dialog, kToolPlungeRateField, c.plunge);
      pl3::PickDialogListItem(dialog, kToolKindCombo, c.kindIndex);
      angleEnabled = IsWindowEnabled(GetDlgItem(dialog, kToolAngleField));
      pl3::ClickDialogButton(dialog, IDOK);
      stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
      if (!stillOpen) return;
      focused = GetDlgCtrlID(GetFocus());
      pl3::ClickDialogButton(dialog, IDCANCEL);
    });
    Press("Isolation.Bit");
    EXPECT_EQ(angleEnabled, c.kindIndex == 0);
    if (c.focusOnFailure) {
      EXPECT_TRUE(stillOpen);
      EXPECT_EQ(focused, c.focusOnFailure);
      EXPECT_EQ(Entry("Isolation.Bit")->value, before);
      EXPECT_EQ(state.isolationBit.kind, MillingTool_VBit);
      EXPECT_EQ(state.isolationBit.diameter.value, 3.0);
    } else {
      EXPECT_STREQ(Entry("Isolation.Bit")->value, c.description);
      std::string text;
      DescribeMillingTool(&text, state.isolationBit);
      EXPECT_EQ(text, c.description);
      if (c.kindIndex == 1) {
        EXPECT_EQ(state.isolationBit.angle, 0.0);
      }
    }
  }
}

TEST_F(ToolsPane, TheDrillingDialogRefusesAFieldThatDoesNotReadAndCancelChangesNothing) {
  struct Case {
    const char* diameter;
    const char* plunge;
    bool cancel;
    int focus;  // 0: accepted
    const char* description;
  } cases[] = {
      {"x", "10 mm", false, kToolDiameterField, "Drill 0.8 mm (PR:100 mm/min)"},
      {"1 mm", "fast", false, kToolPlungeRateField, "Drill 0.8 mm (PR:100 mm/min)"},
      {"1 mm", "10 mm", true, 0, "Drill 0.8 mm (PR:100 mm/min)"},
      {"1.2 mm", "10 mm", false, 0, "Drill 1.2 mm (PR:10 mm/min)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.diameter << " " << c.plunge);
    state.drillTools[0].diameter = {0.8, pl3::Unit_Millimetre};
    state.drillTools[0].plungeRate = {100, pl3::Unit_Millimetre};
    FillToolsPane(pane, &state);
    int focused = 0;
    pl3::SetDialogHook(kDrillingToolDialog, [&](HWND dialog) {
      pl3::TypeDialogText(dialog, kToolDiameterField, c.diameter);
      pl3::TypeDialogText(dialog, kToolPlungeRateField, c.plunge);
      if (!c.cancel) {
        pl3::ClickDialogButton(dialog, IDOK);
        if (!IsWindow(dialog) || !IsWindowVisible(dialog)) return;
        focused = GetDlgCtrlID(GetFocus());
      }
      pl3::ClickDialogButton(dialog, IDCANCEL);
    });
    Press("Drills.0.8 mm");
    EXPECT_EQ(focused, c.focus);
    EXPECT_STREQ(Entry("Drills.0.8 mm")->value, c.description);
    std::string text;
    DescribeMillingTool(&text, state.drillTools[0]);
    EXPECT_EQ(text, c.description);
    // The other group's tool is not touched.
    EXPECT_EQ(state.drillTools[1].diameter.value, 0.79375);
  }
}

TEST_F(ToolsPane, EscapeGoesToTheParentAndWithoutAStateNothingIsEdited) {
  SendMessageA(pane, WM_KEYDOWN, VK_ESCAPE, 0);
  ASSERT_EQ(parentHeard.size(), 1u);
  EXPECT_EQ(parentHeard[0].first, kToolsPaneEscape);
  EXPECT_EQ(parentHeard[0].second, static_cast<WPARAM>(VK_ESCAPE));
  // Without a state a pressed button or a changed value does nothing.
  FillToolsPane(pane, nullptr);
  SendMessageA(pane, kToolsPaneButton, 0, 0);
  SendMessageA(pane, kToolsPaneValueChanged, 0, 0);
  EXPECT_EQ(PropertyGridItemCount(ToolsPaneGrid(pane)), 0);
}

}  // namespace
