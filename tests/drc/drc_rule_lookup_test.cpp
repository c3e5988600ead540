// Compiling a design's rule records and asking which clearance two copper
// items must keep.
#include "drc/drc_rule_lookup.h"

#include <algorithm>
#include <string>

#include "tests/drc/drc_rules_fixture.h"

namespace {

using drctest::RuleDesign;
using drctest::RuleSpec;

constexpr std::uint32_t kEightThou = 292'608;
constexpr std::uint32_t kHalfMm = 720'000;

std::string Name(const char* name) { return name ? name : "(null)"; }

class RuleLookup : public RuleDesign {
 protected:
  void TearDown() override {
    FreeCompiledDRCRules();
    RuleDesign::TearDown();
  }
  std::uint32_t Find(std::uint32_t layer, DRCRuleItem a, DRCRuleItem b) {
    CompiledDRCRules.currentRuleName = "(before)";
    return FindClearanceRule(layer, a, b);
  }
  std::string Current() const { return Name(CompiledDRCRules.currentRuleName); }
};

// The default rules compile lowest Order first, the largest clearance is the
// drills' half millimetre, and each pair finds the rule a user expects.
TEST_F(RuleLookup, DefaultRulesHoldDrillsOutlineAndNets) {
  CreateDefaultDRCRules(design);
  EXPECT_EQ(CompileDRCRules(), kHalfMm);
  std::vector<std::string> names;
  for (const CompiledDRCRule& r : CompiledDRCRules.rules) names.push_back(Name(r.name));
  EXPECT_EQ(names, (std::vector<std::string>{"Drills Too Close", "Board Outline", "Default Rule"}));
  EXPECT_TRUE(pl3::ResponderRecords().empty());

  struct Case {
    DRCRuleItem a, b;
    std::uint32_t clearance;
    const char* rule;
  };
  const Case cases[] = {
      {{1, 0, DRCClass_NonPlatedHole}, {1, 0, DRCClass_NonPlatedHole}, kHalfMm, "Drills Too Close"},
      {{1, 0, DRCClass_PlatedHole}, {2, 0, DRCClass_NonPlatedHole}, kHalfMm, "Drills Too Close"},
      {{1, 0, DRCClass_Copper}, {1, 0, DRCClass_BoardOutline}, kEightThou, "Board Outline"},
      {{0, 0, DRCClass_BoardOutline}, {3, 0, DRCClass_Via}, kEightThou, "Board Outline"},
      {{1, 0, DRCClass_Copper}, {2, 0, DRCClass_Copper}, kEightThou, "Default Rule"},
      {{1, 0, DRCClass_NonPlatedHole}, {2, 0, DRCClass_Copper}, kEightThou, "Default Rule"},
      {{4, 0, DRCClass_Copper}, {4, 0, DRCClass_Copper}, 0, "(before)"},
      {{4, 0, DRCClass_BoardOutline}, {4, 0, DRCClass_BoardOutline}, 0, "(before)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(1, c.a, c.b), c.clearance) << c.rule;
    EXPECT_EQ(Current(), c.rule);
    EXPECT_EQ(Find(1, c.b, c.a), c.clearance) << c.rule << " (sides swapped)";
  }
}

// Net modes, layers and the fallback: a rule for one net applies only within
// a net, a layer list limits the rule, a disabled rule is neither tried nor
// counted, and a pair no rule matches needs 0 on one net and the largest
// clearance under "No matching rule" across nets.
TEST_F(RuleLookup, NetModesLayersDisabledRulesAndTheFallback) {
  Tower* set = NewRuleSet();
  AddRule(set, {"Same net", {1, kRuleSameNet, 1, kRuleUnitThou}, 100, {}, {}, {}});
  AddRule(set, {"Inner", {2, kRuleDifferentNets, 1, kRuleUnitThou}, 300, {{DRCClass_Copper}, {}, {}}, {{DRCClass_Copper}, {}, {}}, {5, 3}});
  AddRule(set, {"Vias", {3, kRuleAnyNets, 1, kRuleUnitThou}, 500, {{DRCClass_Via}, {}, {}}, {}, {}});
  AddRule(set, {"Off", {0, 0, 0, kRuleUnitThou}, 9000, {}, {}, {}});
  drctest::Release(set);
  EXPECT_EQ(CompileDRCRules(), 500u);
  ASSERT_EQ(CompiledDRCRules.rules.size(), 3u);
  EXPECT_EQ(CompiledDRCRules.rules[1].layers, (std::vector<std::uint32_t>{3, 5}));

  struct Case {
    std::uint32_t layer;
    DRCRuleItem a, b;
    std::uint32_t clearance;
    const char* rule;
  };
  const Case cases[] = {
      {1, {7, 0, DRCClass_Copper}, {7, 0, DRCClass_Copper}, 100, "Same net"},
      {3, {7, 0, DRCClass_Copper}, {8, 0, DRCClass_Copper}, 300, "Inner"},
      {5, {7, 0, DRCClass_Copper}, {8, 0, DRCClass_Copper}, 300, "Inner"},
      {4, {7, 0, DRCClass_Copper}, {8, 0, DRCClass_Copper}, 500, kNoMatchingRuleName},
      {1, {7, 0, DRCClass_Copper}, {8, 0, DRCClass_Via}, 500, "Vias"},
      {1, {7, 0, DRCClass_PlatedPad}, {8, 0, DRCClass_Copper}, 500, kNoMatchingRuleName},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(c.layer, c.a, c.b), c.clearance) << c.rule << " on " << c.layer;
    EXPECT_EQ(Current(), c.rule) << c.layer;
  }
}

// Sides name nets through net groups or by name, components through
// component groups, by designator or (for a group member) by imported
// designator; names that resolve to nothing leave the list empty, so "any".
TEST_F(RuleLookup, SidesSelectNetsAndComponentsByGroupOrName) {
  drctest::Release(AddNet(11, "VCC"));
  drctest::Release(AddNet(12, "GND"));
  drctest::Release(AddNet(13, "SIG"));
  const std::uint32_t u1 = PlaceSymbol("U1"), c1 = PlaceSymbol("C1"), c2 = PlaceSymbol("C2"), r1 = PlaceSymbol("R1");
  Tower* set = NewRuleSet();
  AddGroup(set, Type_DRCNetGroup, Type_NetName, "Power", {"VCC", "GND", "MISSING"});
  AddGroup(set, Type_DRCComponentGroup, Type_ImportedDesignator, "Caps", {"C1", "C2", "C9"});
  AddRule(set, {"Power to U1", {1, kRuleDifferentNets, 1, kRuleUnitThou}, 400, {{}, {"Power"}, {}}, {{}, {}, {"U1"}}, {}});
  AddRule(set, {"Caps", {2, kRuleDifferentNets, 1, kRuleUnitThou}, 350, {{}, {}, {"Caps"}}, {{}, {"SIG"}, {}}, {}});
  AddRule(set, {"Nothing named", {3, kRuleDifferentNets, 1, kRuleUnitThou}, 200, {{}, {"NOPE"}, {"X7"}}, {}, {}});
  drctest::Release(set);
  CompileDRCRules();
  ASSERT_EQ(CompiledDRCRules.rules.size(), 3u);
  EXPECT_EQ(CompiledDRCRules.rules[0].sources.nets, (std::vector<std::uint32_t>{11, 12}));
  std::vector<std::uint32_t> caps{c1, c2};
  std::sort(caps.begin(), caps.end());
  EXPECT_EQ(CompiledDRCRules.rules[1].sources.symbols, caps);
  EXPECT_TRUE(CompiledDRCRules.rules[2].sources.nets.empty());
  EXPECT_TRUE(CompiledDRCRules.rules[2].sources.symbols.empty());

  struct Case {
    DRCRuleItem a, b;
    std::uint32_t clearance;
    const char* rule;
  };
  const Case cases[] = {
      {{11, 0, DRCClass_Copper}, {13, u1, DRCClass_PlatedPad}, 400, "Power to U1"},
      {{13, u1, DRCClass_PlatedPad}, {12, 0, DRCClass_Copper}, 400, "Power to U1"},
      {{13, 0, DRCClass_Copper}, {11, u1, DRCClass_PlatedPad}, 200, "Nothing named"},
      {{11, 0, DRCClass_Copper}, {13, r1, DRCClass_PlatedPad}, 200, "Nothing named"},
      {{12, c2, DRCClass_SurfaceMountPad}, {13, 0, DRCClass_Copper}, 350, "Caps"},
      {{12, c1, DRCClass_SurfaceMountPad}, {13, 0, DRCClass_Copper}, 350, "Caps"},
      {{12, r1, DRCClass_SurfaceMountPad}, {13, 0, DRCClass_Copper}, 200, "Nothing named"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(1, c.a, c.b), c.clearance) << c.rule;
    EXPECT_EQ(Current(), c.rule);
  }
}

// Without a rule set the user is told, nothing compiles and every pair on
// different nets needs the fallback, 0.
TEST_F(RuleLookup, NoRuleSetShowsTheBoxAndNeedsNothing) {
  EXPECT_EQ(CompileDRCRules(), 0u);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "No DRC Rules!");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Error");
  EXPECT_TRUE(CompiledDRCRules.rules.empty());
  EXPECT_EQ(Find(1, {1, 0, DRCClass_Copper}, {2, 0, DRCClass_Copper}), 0u);
  EXPECT_EQ(Current(), kNoMatchingRuleName);
}

// Freeing the table forgets the rule name taken from it, and a compile
// starts from an empty table.
TEST_F(RuleLookup, FreeingForgetsTheCurrentRuleName) {
  CreateDefaultDRCRules(design);
  CompileDRCRules();
  CompileDRCRules();
  EXPECT_EQ(CompiledDRCRules.rules.size(), 3u);
  FindClearanceRule(1, {1, 0, DRCClass_Copper}, {2, 0, DRCClass_Copper});
  EXPECT_EQ(Current(), "Default Rule");
  FreeCompiledDRCRules();
  EXPECT_EQ(CompiledDRCRules.currentRuleName, nullptr);
  EXPECT_TRUE(CompiledDRCRules.rules.empty());
  EXPECT_EQ(CompiledDRCRules.largestClearance, 0u);
}

// Records with empty payloads read 0 for what they lack: a rule whose payload
// is empty is inactive; an empty clearance is 0; an empty layer record is
// layer 0; an empty class record is class 0.
TEST_F(RuleLookup, EmptyPayloadsReadZero) {
  Tower* set = NewRuleSet();
  Tower* empty = InsertEmptyEntity(set, Type_DRCRule);
  drctest::AddU32(empty, Type_DRCRuleClearance, 5000);
  drctest::Release(empty);
  const DRCRule active{1, kRuleAnyNets, 1, kRuleUnitThou};
  Tower* rule = InsertEntity(set, sizeof active, Type_DRCRule, &active);
  drctest::Release(InsertEmptyEntity(rule, Type_DRCRuleClearance));
  drctest::Release(InsertEmptyEntity(rule, Type_DRCRuleLayer));
  Tower* sources = InsertEmptyEntity(rule, Type_DRCRuleSources);
  drctest::Release(InsertEmptyEntity(sources, Type_DRCObjectClass));
  drctest::Release(sources);
  drctest::Release(rule);
  // A rule record of 8 bytes: its Active field lies past the payload and
  // reads 0, whatever the memory after it holds.
  drctest::InsertClaimed(set, Type_DRCRule, &active, 12, 8);
  drctest::Release(set);
  EXPECT_EQ(CompileDRCRules(), 0u);
  ASSERT_EQ(CompiledDRCRules.rules.size(), 1u);
  const CompiledDRCRule& r = CompiledDRCRules.rules[0];
  EXPECT_EQ(r.name, nullptr);
  EXPECT_EQ(r.layers, (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(r.sources.classes, (std::vector<std::uint32_t>{0}));
  EXPECT_TRUE(r.targets.classes.empty());
}

// Membership: lists below seven values are scanned, from seven on searched;
// both answer as a plain search does, for every value around the list.
TEST(RuleLists, ScanAndBinarySearchAgree) {
  const std::vector<std::vector<std::uint32_t>> lists = {
      {}, {4}, {1, 3, 5, 7, 9, 11}, {1, 3, 5, 7, 9, 11, 13}, {2, 2, 4, 8, 16, 32, 64, 128}, {0, 0xFFFFFFFFu}};
  for (const auto& list : lists) {
    for (std::uint32_t v : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 11u, 12u, 13u, 14u, 64u, 128u, 200u, 0xFFFFFFFFu}) {
      const int expected = std::find(list.begin(), list.end(), v) != list.end() ? 1 : 0;
      EXPECT_EQ(IsInSortedList(list.data(), v, static_cast<std::uint32_t>(list.size())), expected)
          << v << " in a list of " << list.size();
    }
  }
}

// Sides: each non-empty list must hold the item's value; empty lists take
// anything; a is tested against the first side, b the second.
TEST(RuleLists, MatchesRuleSidesNeedsEveryNonEmptyList) {
  const DRCRuleSide any{};
  const DRCRuleSide net5{{5}, {}, {}};
  const DRCRuleSide symbol9Copper{{}, {9}, {DRCClass_Copper}};
  const DRCRuleItem copperOn5{5, 0, DRCClass_Copper}, padOf9{6, 9, DRCClass_Copper}, viaOf9{6, 9, DRCClass_Via};
  EXPECT_EQ(MatchesRuleSides(copperOn5, any, viaOf9, any), 1);
  EXPECT_EQ(MatchesRuleSides(copperOn5, net5, padOf9, symbol9Copper), 1);
  EXPECT_EQ(MatchesRuleSides(padOf9, net5, copperOn5, symbol9Copper), 0);
  EXPECT_EQ(MatchesRuleSides(copperOn5, net5, viaOf9, symbol9Copper), 0);
  EXPECT_EQ(MatchesRuleSides(copperOn5, symbol9Copper, padOf9, any), 0);
}

}  // namespace
