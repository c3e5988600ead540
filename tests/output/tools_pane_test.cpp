// The Tools pane over a hand-made contour state: its three groups and their
// entries, the tool descriptions, the two tool dialogs driven as a user
// would, the gap typed into the grid, and Escape handed to the parent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core_utilities.h"
#include "app/pane_clients.h"
#include "output/tools_pane.h"
#include "platform/dialog_hooks.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "platform/user_constants.h"
#include "tests/output/contour_test_support.h"
#include "ui/property_grid.h"

namespace {

using namespace contourtest;

// A new contour view's isolation bit as the pane describes it.
constexpr const char* kBit = "V Bit 60 Degrees 3 mm (FR:100 mm/min, PR:50 mm/min)";

// Messages the parent window received, oldest first. It stands outside the fixture because a
// window procedure is given no fixture pointer, so SetUp empties it before each test.
std::vector<std::pair<UINT, WPARAM>> parentHeard;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Keeping just the hundred codes from WM_USER on leaves out the system's creation, sizing and
  // painting messages, which would upset the exact count the Escape test expects. What is kept
  // still goes on to the default procedure.
  if (message >= WM_USER && message < WM_USER + 100) parentHeard.emplace_back(message, wParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

class ToolsPane : public testing::Test {
 protected:
  // Both class registrations come before the windows: the pane's grid is expected to exist as soon
  // as the pane does. The parent is created without WS_VISIBLE, so no window comes up on the
  // screen.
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
    // Hole sizes are stored as radii at 1,440,000 units to the millimetre: 571,500 / 1,440,000 =
    // 0.396875 mm, twice which is the 0.79375 mm given as the tool's diameter.
    AddDrillGroup(state, Drills({{5, 5}}, 571500), 0.79375);
  }
  // The hooks go first because they hold references to a test's locals. Destroying the parent
  // takes the child pane with it, and a class can be unregistered once no window of it is left.
  void TearDown() override {
    pl3::ClearDialogHooks();
    DestroyWindow(parent);
    UnregisterClassA("TOOLSPANECLASS", nullptr);
    UnregisterClassA("ToolsPaneTestParent", nullptr);
  }
  // The grid's entry with that key, or null.
  PropertyItem* Entry(const char* key) {
    HWND grid = ToolsPaneGrid(pane);
    // Rows count from 0 and the first null item ends the search, so an unknown key costs one pass
    // over the grid and returns null.
    for (int row = 0; PropertyItem* item = PropertyGridRowItem(grid, row); ++row)
      if (std::string(item->fullName) == key) return item;
    return nullptr;
  }
  // Sends the pane the message of a pressed entry button, with the entry's pointer in wParam.
  // SendMessageA returns after the dialog has closed, so a test must set its dialog hook before it
  // presses.
  void Press(const char* key) { SendMessageA(pane, kToolsPaneButton, reinterpret_cast<WPARAM>(Entry(key)), 0); }
  HWND parent = nullptr;
  HWND pane = nullptr;
  ContourState state;
};

// The number beside each value is its unit; the expected texts show 0 as thou, 1 as inch and 2 as
// mm. The angle appears in the V bit's text alone, and a drill's text leaves out the feed rate.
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
    // The starting text makes the last case meaningful: kind 7 is none of the three tools, and its
    // description must leave the string as it was, which an empty start could not tell from a
    // cleared one.
    std::string text = "unchanged";
    DescribeMillingTool(&text, c.tool);
    EXPECT_EQ(text, c.text);
  }
}

// Fixed entries have fixed identifiers, while a drill's is 10000 plus its group's index, so the
// second group is 10001. The keys are the group's name, a dot and the entry's name; a drill's name
// is its diameter.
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
    // The group rows carry a null here, which means that their value is not compared, not that it
    // must be null.
    if (rows[i].value) {
      EXPECT_STREQ(item->value, rows[i].value);
    }
  }
  // None: the grid is emptied.
  FillToolsPane(pane, nullptr);
  EXPECT_EQ(PropertyGridItemCount(grid), 0);
  EXPECT_EQ(ToolsPaneContour(pane), nullptr);
}

// The size the pane asks for before it first floats: at that size every row
// is in view and every value's text ends inside its row, before any view
// (room for one) and with a view's settings; a long list scrolls instead.
TEST_F(ToolsPane, TheFitSizeShowsEveryRowAndValueUncut) {
  HWND grid = ToolsPaneGrid(pane);
  HWND list = GetDlgItem(grid, kPropertyListId);
  ASSERT_NE(list, nullptr);
  // The value column starts at the column line (the fold glyphs' 14 pixels
  // and the first names' 100) and its text 2 pixels right of it.
  constexpr int kValueText = kPropertyGlyphWidth + 100 + 2;
  auto textWidth = [&](const char* text) {
    HDC dc = GetDC(list);
    // Text is measured in the list's own font, since the device context's default font would give
    // other widths. The old font is selected back before the context is released.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &extent);
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    return static_cast<int>(extent.cx);
  };
  // Floats at the size asked for: how many rows the list has room for, and
  // the widest value it shows (0 when one is cut).
  struct Shown {
    int rows;
    int widest;
  };
  // Asks the pane for its size, gives it that size and then measures the list inside it, so each
  // call tests the pane as it stands after the latest fill.
  auto floatAtFit = [&] {
    SIZE fit{};
    EXPECT_EQ(SendMessageA(pane, kPaneFitSizeMessage, 0, reinterpret_cast<LPARAM>(&fit)), 1);
    MoveWindow(pane, 0, 0, fit.cx, fit.cy, TRUE);
    RECT client{};
    // The client area leaves out a visible vertical scroll bar, so values hidden behind the bar
    // count as cut below.
    GetClientRect(list, &client);
    // The integer division counts whole rows; a row that is partly in view does not count.
    Shown shown{client.bottom / kPropertyRowHeight, 0};
    for (int row = 0; const PropertyItem* item = PropertyGridRowItem(grid, row); ++row) {
      if (!item->value) continue;
      const int width = textWidth(item->value);
      // One value that runs past the right edge ends the measuring with a widest value of 0, which
      // fails the callers' checks on that number.
      if (kValueText + width > client.right) return Shown{shown.rows, 0};
      shown.widest = std::max(shown.widest, width);
    }
    // The upper bound allows 24 pixels beyond the widest text. The new view's bit text is the
    // least width reckoned with, because the pane keeps room for it even while the grid is empty.
    EXPECT_LE(client.right, kValueText + std::max(shown.widest, textWidth(kBit)) + 24) << "no wider than needed";
    return shown;
  };
  Shown shown = floatAtFit();
  // Three group rows, three machine values, one drill and the two isolation entries make 9. With
  // the fixture's two drill groups the count below becomes 10.
  EXPECT_EQ(shown.rows, 9) << "before any view: the three groups with one drill";
  RECT empty{};
  GetClientRect(list, &empty);
  EXPECT_GE(empty.right, kValueText + textWidth(kBit)) << "and a new view's isolation bit";
  EXPECT_GE(textWidth(kBit), 100) << "the bit's text is measured";
  FillToolsPane(pane, &state);
  const int isolationBitWidth = textWidth(kBit);
  shown = floatAtFit();
  EXPECT_EQ(shown.rows, 10);
  EXPECT_EQ(shown.widest, isolationBitWidth);
  // A bit with a longer description widens it.
  state.isolationBit = {MillingTool_VBit, {3.175, 2}, 37.5, {1234.5, 2}, {678.25, 2}};
  // The grid shows the texts it was last filled with, so the changed bit has to be filled in again
  // before the size is asked for.
  FillToolsPane(pane, &state);
  shown = floatAtFit();
  EXPECT_GT(shown.widest, isolationBitWidth);
  // Forty drill sizes: 24 rows, and the scroll bar does not cover the values.
  for (int i = 0; i < 40; ++i) AddDrillGroup(state, Drills({{i, i}}, 400000 + 1000 * i), 0.5 + 0.001 * i);
  // The fixture's two groups and these forty make 42 drill rows, 50 with the eight others, so the
  // 24 expected below is a limit on the size and not the length of the list.
  FillToolsPane(pane, &state);
  shown = floatAtFit();
  EXPECT_EQ(shown.rows, 24);
  EXPECT_GT(shown.widest, 0);
  EXPECT_EQ(SendMessageA(pane, kPaneFitSizeMessage, 0, 0), 0) << "no size to fill";
}

// The cases share one state and run in order, so each expects what the earlier ones left: "abc"
// keeps the first 8 thou, "0.25 mm" is taken, the empty text and the text typed at Safe Z keep
// 0.25 mm, and the last sets 12 thou.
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
    // The entry owns its text on the C heap, so the old one is freed and a fresh duplicate put in
    // its place. This comes before the message, which carries the entry's pointer and not the
    // text.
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
  // Any other value is the control that must hold the focus after OK was refused.
  int focusOnFailure;  // 0: OK is accepted
  const char* description;
};

// The refused cases give the order of the checks. With every field bad the diameter is reported,
// then a V bit's angle of 0, then the plunge rate ahead of the feed rate. The same angle of 0
// passes for an end mill.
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
    // Each case starts from a new state's bit, so a tool accepted by one case cannot make the next
    // one's comparison pass or fail.
    state.isolationBit = ContourState{}.isolationBit;
    FillToolsPane(pane, &state);
    // A copy of the text, not the entry's pointer, so that the later comparison is not the text
    // against itself.
    const std::string before = Entry("Isolation.Bit")->value;
    bool stillOpen = false;
    int focused = -1;
    bool angleEnabled = true;
    // The hook runs inside Press while the dialog is open. It works on this iteration's locals by
    // reference, so it is set anew for each case.
    pl3::SetDialogHook(kMillingToolDialog, [&](HWND dialog) {
      pl3::TypeDialogText(dialog, kToolDiameterField, c.diameter);
      pl3::TypeDialogText(dialog, kToolAngleField, c.angle);
      pl3::TypeDialogText(dialog, kToolFeedRateField, c.feed);
      pl3::TypeDialogText(dialog, kToolPlungeRateField, c.plunge);
      pl3::PickDialogListItem(dialog, kToolKindCombo, c.kindIndex);
      // Read after the kind is picked, which switches the angle field on or off, and before OK,
      // which may take the dialog away.
      angleEnabled = IsWindowEnabled(GetDlgItem(dialog, kToolAngleField));
      pl3::ClickDialogButton(dialog, IDOK);
      // An accepted dialog may be destroyed or merely hidden by now; either counts as closed.
      stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
      if (!stillOpen) return;
      // The focus has to be read before Cancel closes the dialog. Without that Cancel a refused
      // dialog would stay open and Press would not return.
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
    // The last case stores a new tool, so both values are put back before the grid is filled for
    // each case.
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
    // The entry is still found as 0.8 mm after its tool has become 1.2 mm: the dialog changes the
    // entry's value and not its name.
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
  // Escape is sent before the pane has been given any state, so passing it on does not depend on
  // one. The parent must hear it once, with the key code in wParam.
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
