// "Edit DRC Rules" and the General page of "Configure Rule": the rule list
// over a working copy, its buttons, its lines, and what OK and Cancel leave
// in the design.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "drc/drc_rules.h"
#include "drc/rule_editor.h"
#include "edit/status_seams.h"
#include "platform/gdi.h"
#include "tests/drc/rule_editor_fixture.h"

using namespace ruletest;

namespace {

// Starts each test from the default rules, listed as Drills Too Close, Board Outline, Default
// Rule. A test passes Edit the steps for the rule list and, in the order the sheets will open, the
// steps for each sheet; a click that opens a sheet returns once that sheet's step has closed it.
// Edit gives 1 after OK and 0 after Cancel.
class RuleList : public RuleEditorTest {
 protected:
  void SetUp() override {
    RuleEditorTest::SetUp();
    CreateDefaultDRCRules(design);
  }
};

TEST_F(RuleList, CancelAfterAnyChangeLeavesTheRulesByteIdentical) {
  Tower* set = RuleSet();
  AddGroup(set, Type_DRCNetGroup, Type_NetName, "Power", {"VCC"});
  ReleaseTower(&set);
  AddNetlist({"GND", "VCC"}, {"R1"});
  // Taken after the groups and the netlist are added, so that a difference can only come from the
  // editor.
  const std::string before = Dump(design);
  const auto renameTo = [](const char* name) {
    return [name](HWND sheet) {
      pl3::TypeDialogText(ShowPage(sheet, kGeneral), kRuleNameEdit, name);
      pl3::ClickDialogButton(sheet, IDOK);
    };
  };
  const INT_PTR result = Edit(
      [](HWND d) {
        pl3::ClickDialogButton(d, kRuleNewButton);
        SelectRule(d, "Default Rule");
        pl3::ClickDialogButton(d, kRuleEditButton);
        pl3::ClickDialogButton(d, kRuleMoveUpButton);
        SelectRule(d, "Board Outline");
        pl3::ClickDialogButton(d, kRuleDeleteButton);
        // Added went in after the selected first line; the renamed Default Rule then moved up past
        // Board Outline, which was deleted.
        EXPECT_EQ(RuleNames(d), (std::vector<std::string>{"Drills Too Close", "Added", "Renamed"}));
        pl3::ClickDialogButton(d, IDCANCEL);
      },
      {renameTo("Added"), [](HWND sheet) {
         // Net groups belong to the rule set rather than to one rule, so this checks that a
         // sheet's OK changes only the working copy of them.
         HWND groups = ShowPage(sheet, kNetGroups);
         pl3::ClickDialogButton(groups, kGroupDeleteButton);
         pl3::TypeDialogText(ShowPage(sheet, kGeneral), kRuleNameEdit, "Renamed");
         pl3::ClickDialogButton(sheet, IDOK);
       }});
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Dump(design), before);
}

TEST_F(RuleList, OkNumbersTheRulesInListOrder) {
  EXPECT_EQ(Edit([](HWND d) {
              EXPECT_EQ(RuleNames(d), (std::vector<std::string>{"Drills Too Close", "Board Outline", "Default Rule"}));
              SelectRule(d, "Default Rule");
              // Drills, Board, Default becomes Drills, Default, Board; moving Drills down then
              // gives Default, Drills, Board, numbered 1, 2, 3 by OK.
              pl3::ClickDialogButton(d, kRuleMoveUpButton);
              EXPECT_EQ(RuleNames(d)[1], "Default Rule");
              EXPECT_EQ(SendDlgItemMessageA(d, kRuleList, LB_GETCURSEL, 0, 0), 1) << "the selection follows the rule";
              SelectRule(d, "Drills Too Close");
              pl3::ClickDialogButton(d, kRuleMoveDownButton);
              pl3::ClickDialogButton(d, IDOK);
            }),
            1);
  for (const auto& [name, order] : std::vector<std::pair<std::string, std::uint32_t>>{
           {"Default Rule", 1}, {"Drills Too Close", 2}, {"Board Outline", 3}}) {
    Tower* rule = RuleNamed(name);
    ASSERT_NE(rule, nullptr) << name;
    EXPECT_EQ(Fields(rule).order, order) << name;
    ReleaseTower(&rule);
  }
  Tower* set = RuleSet();
  // Texts serves only to count the rule records: OK must replace the old three, not add three
  // more.
  EXPECT_EQ(drctest::Texts(set, Type_DRCRule).size(), 3u);
  ReleaseTower(&set);
  // Reopened, the list shows the order kept.
  Edit([](HWND d) {
    EXPECT_EQ(RuleNames(d), (std::vector<std::string>{"Default Rule", "Drills Too Close", "Board Outline"}));
    pl3::ClickDialogButton(d, IDCANCEL);
  });
}

TEST_F(RuleList, OrdersWhateverTheyWereBecomeOneToN) {
  Tower* set = RuleSet();
  Tower* rules = GetChildTower(set, Type_DRCRule);
  std::uint32_t order = 1000;
  // The tower gives the newest rule first. The orders are overwritten in the stored records with
  // gaps and starting far from 1; the last subtraction wraps below zero, but no rule receives that
  // value.
  while (FindNextEntity(rules)) {
    DRCRule r = Fields(rules);
    r.order = order;
    order -= 400;  // 1000, 600, 200 newest first
    std::memcpy(TowerPayload(rules), &r, sizeof r);
  }
  ReleaseTower(&rules);
  ReleaseTower(&set);
  Edit([](HWND d) { pl3::ClickDialogButton(d, IDOK); });
  set = RuleSet();
  std::vector<std::uint32_t> orders;
  Tower* t = GetChildTower(set, Type_DRCRule);
  while (FindNextEntity(t)) orders.push_back(Fields(t).order);
  ReleaseTower(&t);
  ReleaseTower(&set);
  // Storage order is not list order, so only the set of numbers is compared.
  std::sort(orders.begin(), orders.end());
  EXPECT_EQ(orders, (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST_F(RuleList, ButtonsFollowTheLinesAndTheSelection) {
  Edit([](HWND d) {
    EXPECT_TRUE(Enabled(d, kRuleDeleteButton));
    EXPECT_FALSE(Enabled(d, kRuleMoveUpButton)) << "the first line is selected";
    EXPECT_TRUE(Enabled(d, kRuleMoveDownButton));
    pl3::PickDialogListItem(d, kRuleList, 2);
    EXPECT_TRUE(Enabled(d, kRuleMoveUpButton));
    EXPECT_FALSE(Enabled(d, kRuleMoveDownButton)) << "the last line is selected";
    pl3::ClickDialogButton(d, kRuleDeleteButton);
    // With the last of three gone, two are left and the new last line, index 1, takes the
    // selection.
    EXPECT_EQ(SendDlgItemMessageA(d, kRuleList, LB_GETCURSEL, 0, 0), 1) << "the previous line after the last went";
    pl3::ClickDialogButton(d, kRuleDeleteButton);
    EXPECT_EQ(Count(d, kRuleList), 1);
    EXPECT_FALSE(Enabled(d, kRuleDeleteButton)) << "the last rule cannot be deleted";
    EXPECT_FALSE(Enabled(d, kRuleMoveUpButton));
    EXPECT_FALSE(Enabled(d, kRuleMoveDownButton));
    EXPECT_TRUE(Enabled(d, kRuleEditButton));
    // Delete sent anyway does nothing either.
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(kRuleDeleteButton, BN_CLICKED), 0);
    // A disabled button cannot be clicked, but a command message can still reach the dialog, so
    // its handler must guard the last rule too.
    EXPECT_EQ(Count(d, kRuleList), 1);
    pl3::ClickDialogButton(d, IDOK);
  });
  Tower* set = RuleSet();
  EXPECT_EQ(drctest::Texts(set, Type_DRCRule).size(), 1u);
  ReleaseTower(&set);
}

TEST_F(RuleList, WithoutASelectionEditDeleteAndMovesDoNothing) {
  const std::string before = Dump(design);
  int sheets = 0;
  Edit(
      [](HWND d) {
        // LB_SETCURSEL sends no LBN_SELCHANGE, so the dialog is not told and its buttons keep
        // their state; the command handlers have to notice the missing selection themselves.
        SendDlgItemMessageA(d, kRuleList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        for (int id : {kRuleEditButton, kRuleDeleteButton, kRuleMoveUpButton, kRuleMoveDownButton})
          SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        EXPECT_EQ(RuleNames(d), (std::vector<std::string>{"Drills Too Close", "Board Outline", "Default Rule"}));
        pl3::ClickDialogButton(d, IDOK);
      },
      {[&sheets](HWND sheet) {
        ++sheets;
        pl3::ClickDialogButton(sheet, IDCANCEL);
      }});
  EXPECT_EQ(sheets, 0) << "no sheet opened without a selection";
  EXPECT_EQ(Dump(design), before) << "the orders were 1 to 3 in list order already";
}

TEST_F(RuleList, NewGoesAfterTheSelectionAndCancelAddsNothing) {
  // A new rule takes its unit from this global, which the end of the test sets to 2 again.
  DisplayUnitsCode = 5;
  Edit(
      [](HWND d) {
        // The four New clicks use up the four sheet steps in order: cancelled, accepted as it
        // stands, First, Last.
        pl3::ClickDialogButton(d, kRuleNewButton);  // cancelled
        EXPECT_EQ(Count(d, kRuleList), 3);
        pl3::PickDialogListItem(d, kRuleList, 1);
        pl3::ClickDialogButton(d, kRuleNewButton);
        EXPECT_EQ(RuleNames(d),
                  (std::vector<std::string>{"Drills Too Close", "Board Outline", "New Rule", "Default Rule"}));
        EXPECT_EQ(SendDlgItemMessageA(d, kRuleList, LB_GETCURSEL, 0, 0), 2) << "the new line is selected";
        SendDlgItemMessageA(d, kRuleList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        pl3::ClickDialogButton(d, kRuleNewButton);
        EXPECT_EQ(RuleNames(d)[0], "First") << "without a selection the new rule is first";
        // First is now at the top, so index 4 is Default Rule, the last of five lines, and the
        // next rule lands at index 5.
        pl3::PickDialogListItem(d, kRuleList, 4);
        pl3::ClickDialogButton(d, kRuleNewButton);
        EXPECT_EQ(RuleNames(d)[5], "Last");
        pl3::ClickDialogButton(d, IDOK);
      },
      {[](HWND sheet) { pl3::ClickDialogButton(sheet, IDCANCEL); },
       [](HWND sheet) {
         HWND page = ShowPage(sheet, kGeneral);
         char text[64] = {};
         GetDlgItemTextA(page, kRuleNameEdit, text, sizeof text);
         EXPECT_STREQ(text, "New Rule");
         GetDlgItemTextA(page, kRuleClearanceEdit, text, sizeof text);
         EXPECT_STREQ(text, "0.20") << "8 thou in the program's metric unit";
         EXPECT_EQ(SendDlgItemMessageA(page, kRuleUnitCombo, CB_GETCURSEL, 0, 0), 0) << "mm";
         EXPECT_EQ(IsDlgButtonChecked(page, kRuleDifferentRadio), static_cast<UINT>(BST_CHECKED));
         EXPECT_EQ(IsDlgButtonChecked(page, kRuleActiveCheck), static_cast<UINT>(BST_CHECKED));
         pl3::ClickDialogButton(sheet, IDOK);
       },
       [](HWND sheet) {
         pl3::TypeDialogText(ShowPage(sheet, kGeneral), kRuleNameEdit, "First");
         pl3::ClickDialogButton(sheet, IDOK);
       },
       [](HWND sheet) {
         pl3::TypeDialogText(ShowPage(sheet, kGeneral), kRuleNameEdit, "Last");
         pl3::ClickDialogButton(sheet, IDOK);
       }});
  Tower* rule = RuleNamed("New Rule");
  ASSERT_NE(rule, nullptr);
  const DRCRule r = Fields(rule);
  // The final order is First, Drills Too Close, Board Outline, New Rule, Default Rule, Last.
  EXPECT_EQ(r.order, 4u);
  EXPECT_EQ(r.netMode, kRuleDifferentNets);
  EXPECT_EQ(r.active, 1u);
  EXPECT_EQ(r.unit, 5u) << "the program's display unit, the page left unchanged";
  // 8 thou at 36,576 units each. Reading the page's rounded 0.20 mm back would give 288,000, so a
  // page left alone must not be parsed into the rule.
  EXPECT_EQ(U32Child(rule, Type_DRCRuleClearance), 292'608u);
  for (std::uint16_t side : {Type_DRCRuleSources, Type_DRCRuleTargets}) {
    Tower* s = Side(rule, side);
    ASSERT_NE(s, nullptr) << "both sides are stored, empty";
    EXPECT_EQ(Dump(s), "");
    ReleaseTower(&s);
  }
  ReleaseTower(&rule);
  DisplayUnitsCode = 2;
}

TEST_F(RuleList, ADesignWithoutRulesGetsAnEmptySet) {
  DeleteChildEntities(design, Type_DRCRuleSet);
  EXPECT_EQ(Edit([](HWND d) {
              EXPECT_EQ(Count(d, kRuleList), 0);
              for (int id : {kRuleEditButton, kRuleDeleteButton, kRuleMoveUpButton, kRuleMoveDownButton})
                EXPECT_FALSE(Enabled(d, id)) << id;
              pl3::ClickDialogButton(d, IDCANCEL);
            }),
            0);
  EXPECT_EQ(RuleSet(), nullptr) << "Cancel stores nothing";
  // OK on an empty list stores a rule set with no children, where Cancel left no set at all.
  Edit([](HWND d) { pl3::ClickDialogButton(d, IDOK); });
  Tower* set = RuleSet();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(Dump(set), "");
  ReleaseTower(&set);
}

TEST_F(RuleList, EditCancelledChangesNothingGroupsIncluded) {
  Tower* set = RuleSet();
  AddGroup(set, Type_DRCNetGroup, Type_NetName, "Power", {"VCC"});
  AddGroup(set, Type_DRCComponentGroup, Type_ImportedDesignator, "Caps", {"C1"});
  ReleaseTower(&set);
  AddNetlist({"GND", "VCC"}, {"C1", "R1"});
  const std::string before = Dump(design);
  Edit(
      [](HWND d) {
        SelectRule(d, "Default Rule");
        pl3::ClickDialogButton(d, kRuleEditButton);
        EXPECT_EQ(RuleLines(d)[2]->clearanceText, "8.0 thou");
        // The list itself ends with OK, so whatever a cancelled sheet had let through to the
        // working copy, groups included, would reach the design.
        pl3::ClickDialogButton(d, IDOK);
      },
      {[](HWND sheet) {
        // Four pages are changed before Cancel: the clearance, a deleted net group, a component
        // group's member and a class box of the source.
        pl3::TypeDialogText(ShowPage(sheet, kGeneral), kRuleClearanceEdit, "12");
        HWND nets = ShowPage(sheet, kNetGroups);
        pl3::ClickDialogButton(nets, kGroupDeleteButton);
        HWND parts = ShowPage(sheet, kComponentGroups);
        ClickEntry(parts, kGroupMemberList, "R1");
        HWND source = ShowPage(sheet, kSource);
        pl3::SetDialogCheck(source, kSideClassBoxes[0], false);
        pl3::ClickDialogButton(sheet, IDCANCEL);
      }});
  EXPECT_EQ(Dump(design), before);
}

TEST_F(RuleList, EditOkReplacesTheRuleInItsPlace) {
  Edit(
      [](HWND d) {
        SelectRule(d, "Board Outline");
        pl3::ClickDialogButton(d, kRuleEditButton);
        EXPECT_EQ(RuleNames(d), (std::vector<std::string>{"Drills Too Close", "Outline 2", "Default Rule"}));
        const RuleListEntry* line = RuleLines(d)[1];
        EXPECT_EQ(line->clearanceText, "0.30 mm");
        EXPECT_EQ(line->active, 0u);
        pl3::ClickDialogButton(d, IDOK);
      },
      {[](HWND sheet) {
        HWND page = ShowPage(sheet, kGeneral);
        pl3::TypeDialogText(page, kRuleNameEdit, "Outline 2");
        pl3::TypeDialogText(page, kRuleClearanceEdit, "0.3");
        // Choosing mm after typing does not convert the text: 0.3 stays 0.3 mm, which is 432,000
        // units at 1,440,000 to the millimetre.
        pl3::PickDialogListItem(page, kRuleUnitCombo, 0);
        pl3::SetDialogCheck(page, kRuleActiveCheck, false);
        pl3::SetDialogCheck(page, kRuleSameRadio, true);
        pl3::ClickDialogButton(sheet, IDOK);
      }});
  // The old name is gone because the rule was replaced; its place in the list keeps it order 2.
  EXPECT_EQ(RuleNamed("Board Outline"), nullptr);
  Tower* rule = RuleNamed("Outline 2");
  ASSERT_NE(rule, nullptr);
  const DRCRule r = Fields(rule);
  EXPECT_EQ(r.order, 2u);
  EXPECT_EQ(r.active, 0u);
  EXPECT_EQ(r.netMode, kRuleSameNet);
  EXPECT_EQ(U32Child(rule, Type_DRCRuleClearance), 432'000u);
  // The sheet's step never showed the target page, so the eight classes must be carried over from
  // the old rule.
  Tower* targets = Side(rule, Type_DRCRuleTargets);
  EXPECT_EQ(U32Children(targets, Type_DRCObjectClass).size(), 8u) << "the sides came along";
  ReleaseTower(&targets);
  ReleaseTower(&rule);
}

// One rule edited through the General page with each entry.
struct ClearanceCase {
  const char* text;
  int unitItem;  // 0 mm, 1 thou
  // OK beeps once, leaves the sheet open and stores nothing.
  bool refused;
  // The clearance after the edit, in world units; a refused text leaves the 1,000 the rule began
  // with.
  std::uint32_t stored;
  std::uint32_t unit;
  const char* listText;
};

class GeneralPage : public RuleEditorTest, public testing::WithParamInterface<ClearanceCase> {};

TEST_P(GeneralPage, ClearanceTextsAreStoredInWorldUnits) {
  const ClearanceCase c = GetParam();
  Tower* set = NewRuleSet();
  // No accepted text stores 1,000, so finding it afterwards shows that the rule was left alone.
  AddRule(set, {"Only", {1, kRuleDifferentNets, 1, kRuleUnitThou}, 1000, {}, {}, {}});
  ReleaseTower(&set);
  // The steps reach these two as statics; they outlive one case, so each run has to reset them.
  static std::string listText;
  static bool closed;
  listText.clear();
  closed = false;
  const int beeps = pl3::BeepCount();
  Edit(
      [](HWND d) {
        pl3::ClickDialogButton(d, kRuleEditButton);
        listText = RuleLines(d)[0]->clearanceText;
        pl3::ClickDialogButton(d, IDOK);
      },
      {[c](HWND sheet) {
        HWND page = ShowPage(sheet, kGeneral);
        pl3::TypeDialogText(page, kRuleClearanceEdit, c.text);
        pl3::PickDialogListItem(page, kRuleUnitCombo, c.unitItem);
        pl3::ClickDialogButton(sheet, IDOK);
        closed = !IsWindowVisible(sheet);
        // A refused sheet would stay open and hold up the list's step, so it is cancelled here.
        if (!closed) pl3::ClickDialogButton(sheet, IDCANCEL);
      }});
  Tower* rule = RuleNamed("Only");
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(closed, !c.refused);
  EXPECT_EQ(pl3::BeepCount() - beeps, c.refused ? 1 : 0);
  EXPECT_EQ(U32Child(rule, Type_DRCRuleClearance), c.stored);
  EXPECT_EQ(Fields(rule).unit, c.unit);
  EXPECT_EQ(listText, c.listText);
  ReleaseTower(&rule);
}

// One thou is 36,576 units and one millimetre 1,440,000, so 8 stores 292,608 and 0.25 stores
// 360,000. Text that is not wholly a number, or is negative, becomes 0 and is accepted: 12abc
// gives 0, not 12. Only size is refused: 58,712 thou makes 2,147,450,112, just under the signed
// 32-bit limit of 2,147,483,647, while 58,713 would make 2,147,486,688. 1e30 is read as a number
// with an exponent, so it is refused as too large instead of becoming 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, GeneralPage,
    testing::Values(ClearanceCase{"8", 1, false, 292'608, kRuleUnitThou, "8.0 thou"},
                    ClearanceCase{"0.25", 0, false, 360'000, kRuleUnitMillimetre, "0.25 mm"},
                    ClearanceCase{"0.5", 0, false, 720'000, kRuleUnitMillimetre, "0.50 mm"},
                    ClearanceCase{"abc", 1, false, 0, kRuleUnitThou, "0.0 thou"},
                    ClearanceCase{"-1", 1, false, 0, kRuleUnitThou, "0.0 thou"},
                    ClearanceCase{"12abc", 0, false, 0, kRuleUnitMillimetre, "0.00 mm"},
                    ClearanceCase{"58712", 1, false, 2'147'450'112, kRuleUnitThou, "58712.0 thou"},
                    ClearanceCase{"58713", 1, true, 1000, kRuleUnitThou, "0.0 thou"},
                    ClearanceCase{"1e30", 0, true, 1000, kRuleUnitThou, "0.0 thou"}));

TEST_F(RuleEditorTest, UnitTwoShowsMillimetresOnThePageAndThouInTheListUntilWritten) {
  Tower* set = NewRuleSet();
  // 360,000 units are 0.25 mm or 9.84 thou. For unit 2 the page shows the first and the list the
  // second, until the page is written back with kRuleUnitMillimetre.
  AddRule(set, {"Metric", {1, kRuleAnyNets, 1, 2}, 360'000, {}, {}, {}});
  ReleaseTower(&set);
  static std::vector<std::string> texts;
  texts.clear();
  Edit(
      [](HWND d) {
        texts.push_back(RuleLines(d)[0]->clearanceText);
        pl3::ClickDialogButton(d, kRuleEditButton);  // looked at, left as it was
        texts.push_back(RuleLines(d)[0]->clearanceText);
        pl3::ClickDialogButton(d, kRuleEditButton);  // written back
        texts.push_back(RuleLines(d)[0]->clearanceText);
        pl3::ClickDialogButton(d, IDOK);
      },
      {[](HWND sheet) {
         HWND page = ShowPage(sheet, kGeneral);
         char text[32] = {};
         GetDlgItemTextA(page, kRuleClearanceEdit, text, sizeof text);
         EXPECT_STREQ(text, "0.25");
         EXPECT_EQ(SendDlgItemMessageA(page, kRuleUnitCombo, CB_GETCURSEL, 0, 0), 0) << "mm";
         pl3::ClickDialogButton(sheet, IDOK);
       },
       [](HWND sheet) {
         pl3::SetDialogCheck(ShowPage(sheet, kGeneral), kRuleActiveCheck, true);  // a click marks the page
         pl3::SetDialogCheck(ShowPage(sheet, kGeneral), kRuleActiveCheck, false);
         // The box ends as it began, so the page counts as changed by the clicks alone, not by
         // comparing values.
         pl3::SetDialogCheck(ShowPage(sheet, kGeneral), kRuleActiveCheck, true);
         pl3::ClickDialogButton(sheet, IDOK);
       }});
  EXPECT_EQ(texts, (std::vector<std::string>{"9.8 thou", "9.8 thou", "0.25 mm"}));
  Tower* rule = RuleNamed("Metric");
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(Fields(rule).unit, kRuleUnitMillimetre);
  EXPECT_EQ(U32Child(rule, Type_DRCRuleClearance), 360'000u);
  ReleaseTower(&rule);
}

TEST_F(RuleEditorTest, LayersAreStoredOnlyWhenChosenByHand) {
  Tower* set = NewRuleSet();
  AddRule(set, {"Layers", {1, kRuleAnyNets, 1, kRuleUnitThou}, 1000, {}, {}, {2, 32}});
  ReleaseTower(&set);
  // The cases run in turn on one design, so each starts from the layers the one before stored;
  // reordering them breaks the expectations.
  struct Case {
    const char* what;
    std::function<void(HWND)> act;
    std::vector<std::uint32_t> stored;  // oldest first
  } const cases[] = {
      {"the stored layers shown, left alone, a name typed",
       [](HWND page) {
         EXPECT_EQ(Selected(page, kRuleLayerList, 0), false);
         EXPECT_TRUE(Selected(page, kRuleLayerList, TextIndex(page, kRuleLayerList, "Inner 1")));
         EXPECT_TRUE(Selected(page, kRuleLayerList, TextIndex(page, kRuleLayerList, "Bottom Layer")));
         // Typing the same name touches the page but not the layer list, so layers 2 and 32 must
         // survive OK.
         pl3::TypeDialogText(page, kRuleNameEdit, "Layers");
       },
       {2, 32}},
      {"one more chosen",
       [](HWND page) { ClickLine(page, kRuleLayerList, TextIndex(page, kRuleLayerList, "Top Layer")); },
       {1, 2, 32}},
      {"All Layers clicked on",
       [](HWND page) {
         ClickLine(page, kRuleLayerList, 0);
         EXPECT_EQ(SendDlgItemMessageA(page, kRuleLayerList, LB_GETSELCOUNT, 0, 0), 1);
       },
       {}},
      {"All Layers clicked off selects every layer",
       [](HWND page) {
         EXPECT_TRUE(Selected(page, kRuleLayerList, 0)) << "no layer stored shows All Layers";
         // Turning All Layers off picks the four copper layers one by one, so they are stored by
         // number instead of as an empty list.
         ClickLine(page, kRuleLayerList, 0);
         EXPECT_FALSE(Selected(page, kRuleLayerList, 0));
         EXPECT_EQ(SendDlgItemMessageA(page, kRuleLayerList, LB_GETSELCOUNT, 0, 0), 4);
       },
       {1, 2, 3, 32}},
      {"the last layer clicked off, then on again",
       [](HWND page) {
         // The four layers are selected at the start and each click turns one off. After the
         // fourth, All Layers comes on by itself; the fifth click turns it off again and leaves
         // Inner 2, which is layer 3.
         const int inner = TextIndex(page, kRuleLayerList, "Inner 2");
         ClickLine(page, kRuleLayerList, inner);
         ClickLine(page, kRuleLayerList, TextIndex(page, kRuleLayerList, "Top Layer"));
         ClickLine(page, kRuleLayerList, TextIndex(page, kRuleLayerList, "Inner 1"));
         ClickLine(page, kRuleLayerList, TextIndex(page, kRuleLayerList, "Bottom Layer"));
         EXPECT_TRUE(Selected(page, kRuleLayerList, 0)) << "nothing left selected selects All Layers";
         ClickLine(page, kRuleLayerList, inner);
         EXPECT_FALSE(Selected(page, kRuleLayerList, 0));
       },
       {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Edit([](HWND d) {
      pl3::ClickDialogButton(d, kRuleEditButton);
      pl3::ClickDialogButton(d, IDOK);
    },
         {[&c](HWND sheet) {
           c.act(ShowPage(sheet, kGeneral));
           pl3::ClickDialogButton(sheet, IDOK);
         }});
    Tower* rule = RuleNamed("Layers");
    ASSERT_NE(rule, nullptr);
    // The tower gives the newest record first, so inserting at the front yields oldest first; a
    // layer's number is read from one byte.
    std::vector<std::uint32_t> layers;
    Tower* t = GetChildTower(rule, Type_DRCRuleLayer);
    while (FindNextEntity(t)) layers.insert(layers.begin(), TowerPayload(t)[0]);
    ReleaseTower(&t);
    EXPECT_EQ(layers, c.stored);
    ReleaseTower(&rule);
  }
}

TEST_F(RuleEditorTest, NamesAreTakenWholeAndCutAtTheFieldsLimit) {
  Tower* set = NewRuleSet();
  // Longer than the page's name field allows, so the list is seen not to share that limit.
  const std::string longName(3000, 'n');
  AddRule(set, {longName, {1, kRuleAnyNets, 1, kRuleUnitThou}, 1000, {}, {}, {}});
  ReleaseTower(&set);
  static std::string listed;
  Edit(
      [](HWND d) {
        listed = RuleLines(d)[0]->name;
        pl3::ClickDialogButton(d, kRuleEditButton);
        pl3::ClickDialogButton(d, IDOK);
      },
      {[](HWND sheet) {
        HWND page = ShowPage(sheet, kGeneral);
        pl3::TypeDialogText(page, kRuleNameEdit, std::string(5000, 'x').c_str());
        pl3::ClickDialogButton(sheet, IDOK);
      }});
  EXPECT_EQ(listed, longName) << "the list holds the whole name";
  // RuleNamed compares whole names, so a rule is found only if its name has exactly kRuleNameLimit
  // characters.
  Tower* rule = RuleNamed(std::string(kRuleNameLimit, 'x'));
  EXPECT_NE(rule, nullptr) << "the typed name cut at 1,023 characters";
  ReleaseTower(&rule);
}

TEST_F(RuleEditorTest, DamagedRulesOpenWithZerosAndAnEmptyName) {
  Tower* set = NewRuleSet();
  // The record ends after two of the fields of DRCRule; the rest must read as 0, which shows as
  // inactive and, with no clearance record, as 0.0 thou.
  const std::uint32_t head[2] = {7, kRuleSameNet};
  Tower* rule = InsertEntity(set, sizeof head, Type_DRCRule, head);  // Order and NetMode only
  ReleaseTower(&rule);
  ReleaseTower(&set);
  const std::string before = Dump(design);
  static std::vector<std::string> seen;
  seen.clear();
  Edit(
      [](HWND d) {
        ASSERT_EQ(Count(d, kRuleList), 1);
        const RuleListEntry* line = RuleLines(d)[0];
        seen = {line->name, line->clearanceText, std::to_string(line->active)};
        pl3::ClickDialogButton(d, kRuleEditButton);
        pl3::ClickDialogButton(d, IDCANCEL);
      },
      {[](HWND sheet) {
        HWND page = ShowPage(sheet, kGeneral);
        EXPECT_EQ(IsDlgButtonChecked(page, kRuleSameRadio), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(page, kRuleActiveCheck), static_cast<UINT>(BST_UNCHECKED));
        pl3::ClickDialogButton(sheet, IDOK);
      }});
  EXPECT_EQ(seen, (std::vector<std::string>{"", "0.0 thou", "0"}));
  EXPECT_EQ(Dump(design), before);
  // This time OK stores the rule: its order goes from 7 to 1, the same-net mode stays, and the
  // record grows to full size.
  Edit([](HWND d) { pl3::ClickDialogButton(d, IDOK); });
  rule = RuleNamed("");
  EXPECT_EQ(rule, nullptr) << "no Name record was made up";
  set = RuleSet();
  rule = OpenChildTower(set, Type_DRCRule);
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(TowerEntity(rule)->payloadSize, sizeof(DRCRule)) << "stored whole after OK";
  EXPECT_EQ(Fields(rule).order, 1u);
  EXPECT_EQ(Fields(rule).netMode, kRuleSameNet);
  ReleaseTower(&rule);
  ReleaseTower(&set);
}

// A line is drawn in the header's columns: the name as written, whatever
// "&"s it holds.
TEST_F(RuleEditorTest, AnAmpersandIsDrawnAsWritten) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 20);
  HBITMAP old = SelectObject(dc, bitmap);
  const RECT row{0, 0, 300, 20};
  // Reads the first 100 columns, where the name stands, so the other columns do not affect the
  // comparison.
  const auto pixels = [&] {
    std::vector<COLORREF> p;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 100; ++x) p.push_back(GetPixel(dc, x, y));
    return p;
  };
  const auto reference = [&](const char* text, UINT format) {
    FillRect(dc, &row, GetSysColorBrush(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);
    // The cell, from 2 to 100, and the colours have to match those of DrawRuleListItem, because
    // the pixels are compared exactly.
    RECT cell{2, 0, 100, 20};
    DrawTextA(dc, text, -1, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE | format);
    return pixels();
  };
  const std::vector<COLORREF> asWritten = reference("A&B", DT_NOPREFIX);
  const std::vector<COLORREF> asPrefix = reference("A&B", 0);
  // If both ways of drawing gave the same pixels, the final comparison would prove nothing.
  ASSERT_NE(asWritten, asPrefix);
  RuleListEntry entry;
  entry.name = "A&B";
  entry.clearanceText = "8.0 thou";
  entry.active = 1;
  // All members not set below stay zero, so the line is drawn as not selected, in the colours the
  // reference used.
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_LISTBOX;
  item.itemID = 0;
  item.itemAction = ODA_DRAWENTIRE;
  item.hDC = dc;
  item.rcItem = row;
  item.itemData = reinterpret_cast<ULONG_PTR>(&entry);
  // Wipes the reference text, which could otherwise show through the line drawn next.
  FillRect(dc, &row, GetSysColorBrush(COLOR_WINDOW));
  DrawRuleListItem(nullptr, &item);
  EXPECT_EQ(pixels(), asWritten);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

}  // namespace
