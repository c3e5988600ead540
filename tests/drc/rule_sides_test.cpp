// The Source, Target, Net Groups and Component Groups pages of "Configure
// Rule": what a side matches, the "All" lines, the Target's mirror of the
// Source's nets, and groups made, filled and deleted within one sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drc/drc_rules.h"
#include "drc/rule_editor.h"
#include "tests/drc/rule_editor_fixture.h"

using namespace ruletest;

namespace {

class RuleSides : public RuleEditorTest {
 protected:
  void SetUp() override {
    RuleEditorTest::SetUp();
    Tower* set = NewRuleSet();
    AddGroup(set, Type_DRCNetGroup, Type_NetName, "Power", {"VCC", "V5"});
    AddGroup(set, Type_DRCComponentGroup, Type_ImportedDesignator, "Caps", {"C1", "C2"});
    AddRule(set, {"Rule", {1, kRuleDifferentNets, 1, kRuleUnitThou}, 1000, sources, targets, {}});
    ReleaseTower(&set);
    AddNetlist({"GND", "VCC", "V5", "N10", "N9"}, {"R1", "C2", "C1"});
  }
  // Edits the one rule: `act` works on the sheet, then OK (or Cancel).
  void EditRule(const std::function<void(HWND sheet)>& act, bool ok = true) {
    Edit(
        [ok](HWND d) {
          pl3::ClickDialogButton(d, kRuleEditButton);
          pl3::ClickDialogButton(d, ok ? IDOK : IDCANCEL);
        },
        {[act](HWND sheet) {
          act(sheet);
          if (IsWindowVisible(sheet)) pl3::ClickDialogButton(sheet, IDOK);
        }});
  }
  Tower* StoredSide(std::uint16_t code) {
    Tower* rule = RuleNamed("Rule");
    Tower* side = rule ? Side(rule, code) : nullptr;
    ReleaseTower(&rule);
    return side;
  }
  std::vector<std::string> GroupNames(std::uint16_t code) {
    Tower* set = RuleSet();
    std::vector<std::string> names = drctest::Texts(set, code);
    ReleaseTower(&set);
    return names;
  }
  std::vector<std::string> GroupMembers(std::uint16_t code, const std::string& name, std::uint16_t memberCode) {
    Tower* set = RuleSet();
    Tower* groups = GetChildTower(set, code);
    std::vector<std::string> members;
    while (groups && FindNextEntity(groups)) {
      if (reinterpret_cast<const char*>(TowerPayload(groups)) == name) members = drctest::Texts(groups, memberCode);
    }
    ReleaseTower(&groups);
    ReleaseTower(&set);
    return members;
  }
  drctest::Side sources{{}, {"GND"}, {"Caps", "R1"}};
  drctest::Side targets{{}, {}, {}};
};

TEST_F(RuleSides, ListsHoldAllLineGroupsThenNamesInNaturalOrder) {
  EditRule([](HWND sheet) {
    HWND page = ShowPage(sheet, kSource);
    EXPECT_EQ(EntryTexts(page, kSideNetList),
              (std::vector<std::string>{"All Nets", "Power", "GND", "N9", "N10", "V5", "VCC"}));
    EXPECT_EQ(EntryTexts(page, kSideComponentList), (std::vector<std::string>{"All Components", "Caps", "C1", "C2", "R1"}));
    EXPECT_EQ(SelectedEntryTextsOf(page, kSideNetList), (std::vector<std::string>{"GND"}));
    EXPECT_EQ(SelectedEntryTextsOf(page, kSideComponentList), (std::vector<std::string>{"Caps", "R1"}));
    HWND target = ShowPage(sheet, kTarget);
    EXPECT_EQ(SelectedEntryTextsOf(target, kSideNetList), (std::vector<std::string>{"All Nets"}));
    EXPECT_EQ(SelectedEntryTextsOf(target, kSideComponentList), (std::vector<std::string>{"All Components"}));
  });
}

TEST_F(RuleSides, NoClassRecordsShowsNineBoxesAndStoresNoneAgain) {
  EditRule([](HWND sheet) {
    HWND page = ShowPage(sheet, kSource);
    for (int box : kSideClassBoxes) EXPECT_EQ(IsDlgButtonChecked(page, box), static_cast<UINT>(BST_CHECKED)) << box;
    pl3::SetDialogCheck(page, kSideClassBoxes[4], false);  // changed, then back
    pl3::SetDialogCheck(page, kSideClassBoxes[4], true);
  });
  Tower* side = StoredSide(Type_DRCRuleSources);
  ASSERT_NE(side, nullptr);
  EXPECT_TRUE(U32Children(side, Type_DRCObjectClass).empty());
  EXPECT_EQ(drctest::Texts(side, Type_DRCRuleNet), (std::vector<std::string>{"GND"})) << "written back as shown";
  EXPECT_EQ(drctest::Texts(side, Type_DRCRuleComponent), (std::vector<std::string>{"Caps", "R1"}));
  ReleaseTower(&side);
}

TEST_F(RuleSides, ClassesAreStoredInThePagesOrder) {
  struct Case {
    std::vector<std::uint32_t> unchecked;
    std::vector<std::uint32_t> stored;
  } const cases[] = {
      {{1}, {4, 3, 2, 6, 5, 7, 8, 9}},
      {{1, 2, 3, 4, 5, 6, 7, 8}, {9}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {}},  // no box checked stores none
      {{7, 9}, {4, 3, 1, 2, 6, 5, 8}},
  };
  for (const Case& c : cases) {
    EditRule([&c](HWND sheet) {
      HWND page = ShowPage(sheet, kTarget);
      for (int box : kSideClassBoxes) pl3::SetDialogCheck(page, box, true);
      for (std::uint32_t cls : c.unchecked) pl3::SetDialogCheck(page, kSideClassBoxes[cls - 1], false);
    });
    Tower* side = StoredSide(Type_DRCRuleTargets);
    EXPECT_EQ(U32Children(side, Type_DRCObjectClass), c.stored);
    ReleaseTower(&side);
  }
  // Reopened, the stored classes are the ones checked.
  EditRule([](HWND sheet) {
    HWND page = ShowPage(sheet, kTarget);
    for (std::uint32_t cls = 1; cls <= 9; ++cls)
      EXPECT_EQ(IsDlgButtonChecked(page, kSideClassBoxes[cls - 1]) == BST_CHECKED, cls != 7 && cls != 9) << cls;
  });
}

TEST_F(RuleSides, AllNetsClickedOffSelectsEveryNetButNoGroup) {
  EditRule([](HWND sheet) {
    HWND page = ShowPage(sheet, kTarget);
    ASSERT_TRUE(Selected(page, kSideNetList, 0));
    ClickLine(page, kSideNetList, 0);
    EXPECT_EQ(SelectedEntryTextsOf(page, kSideNetList), (std::vector<std::string>{"GND", "N9", "N10", "V5", "VCC"}));
    ClickEntry(page, kSideComponentList, "Caps");
    EXPECT_EQ(SelectedEntryTextsOf(page, kSideComponentList), (std::vector<std::string>{"Caps"}))
        << "a line clicked on deselects All Components";
    ClickEntry(page, kSideComponentList, "Caps");
    EXPECT_EQ(SelectedEntryTextsOf(page, kSideComponentList), (std::vector<std::string>{"All Components"}))
        << "nothing left selected selects it again";
  });
  Tower* side = StoredSide(Type_DRCRuleTargets);
  EXPECT_EQ(drctest::Texts(side, Type_DRCRuleNet), (std::vector<std::string>{"GND", "N9", "N10", "V5", "VCC"}));
  EXPECT_TRUE(drctest::Texts(side, Type_DRCRuleComponent).empty());
  ReleaseTower(&side);
}

TEST_F(RuleSides, SameNetModeMirrorsTheSourcesNetsIntoADisabledTargetList) {
  for (const bool sourceShown : {false, true}) {
    SCOPED_TRACE(sourceShown);
    EditRule([sourceShown](HWND sheet) {
      pl3::SetDialogCheck(ShowPage(sheet, kGeneral), kRuleSameRadio, true);
      if (sourceShown) {
        HWND source = ShowPage(sheet, kSource);
        ClickEntry(source, kSideNetList, "VCC");
      }
      HWND target = ShowPage(sheet, kTarget);
      EXPECT_FALSE(Enabled(target, kSideNetList));
      EXPECT_EQ(SelectedEntryTextsOf(target, kSideNetList),
                sourceShown ? (std::vector<std::string>{"GND", "VCC"}) : (std::vector<std::string>{"GND"}));
      pl3::SetDialogCheck(ShowPage(sheet, kGeneral), kRuleEitherRadio, true);
      target = ShowPage(sheet, kTarget);
      EXPECT_TRUE(Enabled(target, kSideNetList)) << "another net mode enables it again";
    });
    Tower* side = StoredSide(Type_DRCRuleTargets);
    EXPECT_EQ(drctest::Texts(side, Type_DRCRuleNet),
              sourceShown ? (std::vector<std::string>{"GND", "VCC"}) : (std::vector<std::string>{"GND"}));
    ReleaseTower(&side);
  }
}

TEST_F(RuleSides, VanishedNamesSelectNothingAndAllVanishedShowsTheFirstLine) {
  sources = {{}, {"Gone", "GND"}, {"Nobody"}};
  Tower* set = RuleSet();
  AddRule(set, {"Vanished", {2, kRuleAnyNets, 1, kRuleUnitThou}, 1000, sources, {}, {}});
  ReleaseTower(&set);
  Edit(
      [](HWND d) {
        SelectRule(d, "Vanished");
        pl3::ClickDialogButton(d, kRuleEditButton);
        pl3::ClickDialogButton(d, IDCANCEL);
      },
      {[](HWND sheet) {
        HWND page = ShowPage(sheet, kSource);
        EXPECT_EQ(SelectedEntryTextsOf(page, kSideNetList), (std::vector<std::string>{"GND"}));
        EXPECT_EQ(SelectedEntryTextsOf(page, kSideComponentList), (std::vector<std::string>{"All Components"}));
        pl3::ClickDialogButton(sheet, IDCANCEL);
      }});
}

TEST_F(RuleSides, WithoutANetlistTheSidesEntriesAreKept) {
  DeleteChildEntities(design, Type_NetHierGroup);
  ReleaseTower(&netlist);
  EditRule([](HWND sheet) {
    HWND page = ShowPage(sheet, kSource);
    EXPECT_EQ(Count(page, kSideNetList), 0);
    EXPECT_EQ(Count(page, kSideComponentList), 0);
    pl3::SetDialogCheck(page, kSideClassBoxes[0], false);
    HWND groups = ShowPage(sheet, kNetGroups);
    EXPECT_EQ(Count(groups, kGroupMemberList), 0);
  });
  Tower* side = StoredSide(Type_DRCRuleSources);
  EXPECT_EQ(U32Children(side, Type_DRCObjectClass).size(), 8u) << "the side was written";
  EXPECT_EQ(drctest::Texts(side, Type_DRCRuleNet), (std::vector<std::string>{"GND"}));
  EXPECT_EQ(drctest::Texts(side, Type_DRCRuleComponent), (std::vector<std::string>{"Caps", "R1"}));
  ReleaseTower(&side);
  EXPECT_EQ(GroupMembers(Type_DRCNetGroup, "Power", Type_NetName), (std::vector<std::string>{"VCC", "V5"}));
}

TEST_F(RuleSides, AGroupMadeAndFilledReachesTheSidesAndTheSet) {
  Queue(kNewGroupQueue).push_back([](HWND d) {
    pl3::TypeDialogText(d, kGroupNameEdit, "Signals");
    pl3::ClickDialogButton(d, IDOK);
  });
  EditRule(
      [](HWND sheet) {
        HWND source = ShowPage(sheet, kSource);
        HWND groups = ShowPage(sheet, kNetGroups);
        pl3::ClickDialogButton(groups, kGroupNewButton);
        EXPECT_EQ(SendDlgItemMessageA(groups, kGroupList, LB_GETCURSEL, 0, 0),
                  TextIndex(groups, kGroupList, "Signals"));
        EXPECT_EQ(SelectedEntryTextsOf(groups, kGroupMemberList), (std::vector<std::string>{"All Nets"}));
        ClickEntry(groups, kGroupMemberList, "N9");
        ClickEntry(groups, kGroupMemberList, "N10");
        EXPECT_EQ(EntryIndex(source, kSideNetList, "Signals"), 2) << "the side pages refilled their lists";
        source = ShowPage(sheet, kSource);
        ClickEntry(source, kSideNetList, "Signals");
      },
      true);
  EXPECT_EQ(GroupNames(Type_DRCNetGroup), (std::vector<std::string>{"Power", "Signals"}));
  EXPECT_EQ(GroupMembers(Type_DRCNetGroup, "Signals", Type_NetName), (std::vector<std::string>{"N9", "N10"}));
  Tower* side = StoredSide(Type_DRCRuleSources);
  EXPECT_EQ(drctest::Texts(side, Type_DRCRuleNet), (std::vector<std::string>{"Signals", "GND"}));
  ReleaseTower(&side);
  // Reopened, the group shows its members.
  EditRule([](HWND sheet) {
    HWND groups = ShowPage(sheet, kNetGroups);
    pl3::PickDialogListText(groups, kGroupList, "Signals");
    EXPECT_EQ(SelectedEntryTextsOf(groups, kGroupMemberList), (std::vector<std::string>{"N9", "N10"}));
    pl3::PickDialogListText(groups, kGroupList, "Power");
    EXPECT_EQ(SelectedEntryTextsOf(groups, kGroupMemberList), (std::vector<std::string>{"V5", "VCC"}));
  });
}

TEST_F(RuleSides, AGroupMadeThenDeletedLeavesNoTraceAndMadeThenCancelledIsLost) {
  const std::string before = Dump(design);
  const auto makeGroup = [](HWND sheet) {
    HWND groups = ShowPage(sheet, kComponentGroups);
    pl3::ClickDialogButton(groups, kGroupNewButton);
    ClickEntry(groups, kGroupMemberList, "R1");
    return groups;
  };
  Queue(kNewGroupQueue).push_back([](HWND d) {
    pl3::TypeDialogText(d, kGroupNameEdit, "Resistors");
    pl3::ClickDialogButton(d, IDOK);
  });
  EditRule([&](HWND sheet) {
    HWND groups = makeGroup(sheet);
    pl3::ClickDialogButton(groups, kGroupDeleteButton);
    EXPECT_EQ(SendDlgItemMessageA(groups, kGroupList, LB_GETCOUNT, 0, 0), 1);
  });
  Tower* rule = RuleNamed("Rule");
  ASSERT_NE(rule, nullptr);
  ReleaseTower(&rule);
  EXPECT_EQ(GroupNames(Type_DRCComponentGroup), (std::vector<std::string>{"Caps"}));
  EXPECT_EQ(GroupMembers(Type_DRCComponentGroup, "Caps", Type_ImportedDesignator), (std::vector<std::string>{"C1", "C2"}));
  Queue(kNewGroupQueue).push_back([](HWND d) {
    pl3::TypeDialogText(d, kGroupNameEdit, "Resistors");
    pl3::ClickDialogButton(d, IDOK);
  });
  const std::string afterOk = Dump(design);
  EditRule([&](HWND sheet) {
    makeGroup(sheet);
    pl3::ClickDialogButton(sheet, IDCANCEL);
  });
  EXPECT_EQ(Dump(design), afterOk);
  EXPECT_EQ(GroupNames(Type_DRCComponentGroup), (std::vector<std::string>{"Caps"}));
  (void)before;
}

TEST_F(RuleSides, DeletingTheLastGroupDisablesDeleteAndTheMembers) {
  EditRule([](HWND sheet) {
    HWND groups = ShowPage(sheet, kNetGroups);
    EXPECT_TRUE(Enabled(groups, kGroupDeleteButton));
    pl3::ClickDialogButton(groups, kGroupDeleteButton);
    EXPECT_FALSE(Enabled(groups, kGroupDeleteButton));
    EXPECT_FALSE(Enabled(groups, kGroupMemberList));
    HWND source = ShowPage(sheet, kSource);
    EXPECT_EQ(EntryIndex(source, kSideNetList, "Power"), -1) << "the side pages refilled without it";
  });
  EXPECT_TRUE(GroupNames(Type_DRCNetGroup).empty());
}

TEST_F(RuleSides, MembersThatNoLongerExistShowUnselected) {
  Tower* set = RuleSet();
  AddGroup(set, Type_DRCNetGroup, Type_NetName, "Old", {"X1", "X2"});
  ReleaseTower(&set);
  EditRule([](HWND sheet) {
    HWND groups = ShowPage(sheet, kNetGroups);
    pl3::PickDialogListText(groups, kGroupList, "Old");
    EXPECT_TRUE(SelectedEntryTextsOf(groups, kGroupMemberList).empty());
  });
}

TEST_F(RuleSides, NewGroupRefusesAnEmptyOrTakenName) {
  static std::vector<bool> stillOpen;
  stillOpen.clear();
  Queue(kNewGroupQueue).push_back([](HWND d) {
    const int beeps = pl3::BeepCount();
    for (const char* name : {"", "Power"}) {
      pl3::TypeDialogText(d, kGroupNameEdit, name);
      pl3::ClickDialogButton(d, IDOK);
      stillOpen.push_back(IsWindowVisible(d) != FALSE);
    }
    EXPECT_EQ(pl3::BeepCount() - beeps, 2);
    pl3::TypeDialogText(d, kGroupNameEdit, "Caps");  // a component group's name is free for nets
    pl3::ClickDialogButton(d, IDOK);
  });
  EditRule([](HWND sheet) { pl3::ClickDialogButton(ShowPage(sheet, kNetGroups), kGroupNewButton); });
  EXPECT_EQ(stillOpen, (std::vector<bool>{true, true}));
  EXPECT_EQ(GroupNames(Type_DRCNetGroup), (std::vector<std::string>{"Power", "Caps"}));
}

}  // namespace
