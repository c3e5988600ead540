// Turning the net classes of an earlier-generation netlist into rules.
#include "drc/drc_rule_import.h"

#include <algorithm>
#include <map>
#include <string>

#include "drc/drc_rule_lookup.h"
#include "tests/drc/drc_rules_fixture.h"

namespace {

using drctest::Texts;

constexpr std::uint32_t T = 36'576;  // one thou

// The six clearances in the order track-track, track-via, track-pad,
// pad-pad, pad-via, via-via.
struct Six {
  std::uint32_t tt, tv, tp, pp, pv, vv;
};

// A class whose six clearances are all v.
Six All(std::uint32_t v) { return {v, v, v, v, v, v}; }

// What a made rule holds, read back from the tower.
struct MadeRule {
  std::string name;
  DRCRule rule;
  std::uint32_t clearance;
  std::vector<std::uint32_t> sourceClasses, targetClasses;
  std::vector<std::string> nets;
};

std::vector<std::uint32_t> Classes(const Tower* rule, std::uint16_t side) {
  std::vector<std::uint32_t> found;
  Tower* s = NewestChildTower(rule, side);
  Tower* t = s ? GetChildTower(s, Type_DRCObjectClass) : nullptr;
  while (t && FindNextEntity(t)) found.push_back(ReadU32(TowerPayload(t), 0));
  ReleaseTower(&t);
  ReleaseTower(&s);
  std::sort(found.begin(), found.end());
  return found;
}

class RuleImport : public drctest::RuleDesign {
 protected:
  // A net class with its name, number and the six clearances (0: no record).
  void AddClass(const std::string& name, std::uint32_t number, const Six& six) {
    Tower* c = InsertEmptyEntity(Netlist(), Type_DRCRulesInfoHier);
    drctest::AddText(c, Type_Name, name);
    drctest::AddU32(c, Type_Xref, number);
    const std::pair<std::uint16_t, std::uint32_t> records[] = {
        {Type_TrackToTrack, six.tt}, {Type_TrackToVia, six.tv}, {Type_TrackToPad, six.tp},
        {Type_PadToPad, six.pp},     {Type_PadToVia, six.pv},   {Type_ViaToVia, six.vv}};
    for (const auto& [code, value] : records) {
      if (!value) continue;
      const ClassClearanceRecord r{0, value, 0};
      drctest::Release(InsertEntity(c, 8, code, &r));
    }
    drctest::Release(c);
  }
  // A net of the class. Its track-to-track record holds `recordSize` bytes
  // (0: no record), as a record read from a file may, though all 12 are
  // there in memory.
  void AddClassNet(const std::string& name, std::uint32_t netClass, std::uint32_t recordSize = 12) {
    Tower* net = AddNet(0, name);
    const ClassClearanceRecord r{0, 10 * T, netClass};
    if (recordSize) drctest::InsertClaimed(net, Type_TrackToTrack, &r, sizeof r, recordSize);
    for (std::uint16_t code : {Type_TrackToPad, Type_PadToPad}) drctest::AddU32(net, code, 1);
    drctest::Release(net);
  }
  std::vector<MadeRule> Rules() {
    std::vector<MadeRule> made;
    Tower* set = NewestChildTower(design, Type_DRCRuleSet);
    Tower* rules = set ? GetChildTower(set, Type_DRCRule) : nullptr;
    while (rules && FindNextEntity(rules)) {
      MadeRule m{};
      m.name = reinterpret_cast<const char*>(GetEntityData(rules, Type_Name));
      std::memcpy(&m.rule, TowerPayload(rules), sizeof m.rule);
      m.clearance = ReadU32(ChildPayloadOfAtLeast(rules, Type_DRCRuleClearance, 4), 0);
      m.sourceClasses = Classes(rules, Type_DRCRuleSources);
      m.targetClasses = Classes(rules, Type_DRCRuleTargets);
      Tower* sources = NewestChildTower(rules, Type_DRCRuleSources);
      m.nets = Texts(sources, Type_DRCRuleNet);
      std::sort(m.nets.begin(), m.nets.end());
      ReleaseTower(&sources);
      made.insert(made.begin(), m);
    }
    ReleaseTower(&rules);
    ReleaseTower(&set);
    return made;  // oldest first
  }
  // The made rules by name (the classes are walked newest first).
  std::map<std::string, MadeRule> RulesByName() {
    std::map<std::string, MadeRule> byName;
    for (const MadeRule& m : Rules()) byName[m.name] = m;
    return byName;
  }
  std::map<std::string, std::uint32_t> ClearancesByName() {
    std::map<std::string, std::uint32_t> byName;
    for (const MadeRule& m : Rules()) byName[m.name] = m.clearance;
    return byName;
  }
  int CountUnder(const Tower* parent, std::uint16_t code) {
    int n = 0;
    Tower* t = GetChildTower(parent, code);
    while (t && FindNextEntity(t)) ++n;
    ReleaseTower(&t);
    return n;
  }
};

// Which rules a class gives, by which of its clearances agree: every branch
// of the four cases, with the clearance each rule carries.
TEST_F(RuleImport, ClassClearancesChooseTheRules) {
  struct Case {
    Six six;
    std::map<std::string, std::uint32_t> rules;
  };
  const std::uint32_t a = 10 * T, b = 12 * T, c = 15 * T, d = 20 * T, e = 25 * T, f = 30 * T;
  const std::string K = "K";
  const std::string I = " (Imported Rule)";
  const Case cases[] = {
      {{a, a, a, a, a, a}, {{K + I, a}}},
      {{a, a, a, a, a, b}, {{K + " (Tracks & Pads)" + I, a}, {K + " (Via To Via)" + I, b}}},
      {{a, a, a, b, a, a}, {{K + " (Tracks & Vias)" + I, a}, {K + " (Pad To Pad)" + I, b}}},
      {{a, a, a, b, b, b}, {{K + " (Tracks)" + I, a}, {K + " (Pads & Vias To Pads & Vias)" + I, b}}},
      {{a, a, a, b, b, c},
       {{K + " (Tracks)" + I, a}, {K + " (Pad To Pads & Vias)" + I, b}, {K + " (Vias To Vias)" + I, c}}},
      {{a, a, a, b, c, c},
       {{K + " (Tracks)" + I, a}, {K + " (Vias To Pads & Vias)" + I, c}, {K + " (Pad To Pad)" + I, b}}},
      {{a, a, a, b, c, d},
       {{K + " (Tracks)" + I, a}, {K + " (Pad To Pad)" + I, b}, {K + " (Pad To Via)" + I, c}, {K + " (Via To Via)" + I, d}}},
      {{a, b, b, b, b, b}, {{K + " (Pads & Vias)" + I, b}, {K + " (Track To Track)" + I, a}}},
      {{c, c, b, b, b, c}, {{K + " (Pads)" + I, b}, {K + " (Tracks & Vias To Tracks & Vias)" + I, c}}},
      {{a, a, b, b, b, d}, {{K + " (Pads)" + I, b}, {K + " (Tracks To Tracks & Vias)" + I, a}, {K + " (Via To Via)" + I, d}}},
      {{a, c, b, b, b, c}, {{K + " (Pads)" + I, b}, {K + " (Via To Tracks & Vias)" + I, c}, {K + " (Track To Track)" + I, a}}},
      {{a, c, b, b, b, d},
       {{K + " (Pads)" + I, b}, {K + " (Track To Track)" + I, a}, {K + " (Track To Via)" + I, c}, {K + " (Via To Via)" + I, d}}},
      {{a, c, a, a, c, c}, {{K + " (Vias)" + I, c}, {K + " (Tracks & Pads To Tracks & Pads)" + I, a}}},
      {{a, c, a, b, c, c}, {{K + " (Vias)" + I, c}, {K + " (Tracks To Tracks & Pads)" + I, a}, {K + " (Pad To Pad)" + I, b}}},
      {{a, c, b, b, c, c}, {{K + " (Vias)" + I, c}, {K + " (Pad To Tracks & Pads)" + I, b}, {K + " (Track To Track)" + I, a}}},
      {{a, c, b, d, c, c},
       {{K + " (Vias)" + I, c}, {K + " (Track To Track)" + I, a}, {K + " (Track To Pads)" + I, b}, {K + " (Pad To Pad)" + I, d}}},
      {{a, b, c, d, e, f},
       {{K + " (Track To Track)" + I, a}, {K + " (Track To Via)" + I, b}, {K + " (Track To Pad)" + I, c},
        {K + " (Pad To Pad)" + I, d}, {K + " (Pad To Via)" + I, e}, {K + " (Via To Via)" + I, f}}},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    AddClass(K, 1, c.six);
    AddClassNet("N1", 1);
    ImportEarlierDRCRules(design);
    EXPECT_EQ(ClearancesByName(), c.rules) << c.six.tt << " " << c.six.tv << " " << c.six.tp << " " << c.six.pp << " "
                                            << c.six.pv << " " << c.six.vv;
  }
}

// Six equal clearances give one rule with empty class lists, limited to
// the class's nets, taking any two items of different nets; the rules
// compile and apply to their nets.
TEST_F(RuleImport, EqualClearancesGiveOneRuleForTheClassNets) {
  AddClass("Signal", 1, All(10 * T));
  AddClass("Power", 2, All(20 * T));
  AddClassNet("A", 1);
  AddClassNet("B", 1);
  AddClassNet("VCC", 2);
  ImportEarlierDRCRules(design);
  std::map<std::string, MadeRule> rules = RulesByName();
  ASSERT_EQ(rules.size(), 2u);
  const MadeRule& signal = rules["Signal (Imported Rule)"];
  EXPECT_EQ(signal.rule.order, 0u);
  EXPECT_EQ(signal.rule.netMode, kRuleDifferentNets);
  EXPECT_EQ(signal.rule.active, 1u);
  EXPECT_EQ(signal.rule.unit, kRuleUnitThou);
  EXPECT_EQ(signal.clearance, 10 * T);
  EXPECT_TRUE(signal.sourceClasses.empty());
  EXPECT_TRUE(signal.targetClasses.empty());
  EXPECT_EQ(signal.nets, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(rules["Power (Imported Rule)"].nets, (std::vector<std::string>{"VCC"}));

  // The rules compile (the nets get numbers from the lookup by name), and a
  // net of a class is held to its class's rule.
  EXPECT_EQ(CompileDRCRules(), 20 * T);
  ASSERT_EQ(CompiledDRCRules.rules.size(), 2u);
  std::vector<std::uint32_t> power, inSignal;
  for (const CompiledDRCRule& r : CompiledDRCRules.rules)
    (std::string(r.name).starts_with("Power") ? power : inSignal) = r.sources.nets;
  ASSERT_EQ(power.size(), 1u);
  ASSERT_EQ(inSignal.size(), 2u);
  EXPECT_EQ(FindClearanceRule(1, {inSignal[0], 0, DRCClass_Copper}, {inSignal[1], 0, DRCClass_Via}), 10 * T);
  EXPECT_EQ(std::string(CompiledDRCRules.currentRuleName), "Signal (Imported Rule)");
  EXPECT_EQ(FindClearanceRule(1, {999, 0, DRCClass_Copper}, {power[0], 0, DRCClass_PlatedPad}), 20 * T);
  EXPECT_EQ(std::string(CompiledDRCRules.currentRuleName), "Power (Imported Rule)");
  FreeCompiledDRCRules();
}

// The words of a suffix give the object classes: sources alone without
// "To", both sides with it.
TEST_F(RuleImport, SuffixWordsGiveTheObjectClasses) {
  AddClass("K", 1, {10 * T, 10 * T, 10 * T, 10 * T, 10 * T, 12 * T});
  AddClassNet("A", 1);
  ImportEarlierDRCRules(design);
  const std::vector<MadeRule> rules = Rules();
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].name, "K (Tracks & Pads) (Imported Rule)");
  EXPECT_EQ(rules[0].sourceClasses, (std::vector<std::uint32_t>{1, 3, 4, 5}));
  EXPECT_TRUE(rules[0].targetClasses.empty());
  EXPECT_EQ(rules[1].name, "K (Via To Via) (Imported Rule)");
  EXPECT_EQ(rules[1].clearance, 12 * T);
  EXPECT_EQ(rules[1].sourceClasses, (std::vector<std::uint32_t>{2, 5}));
  EXPECT_EQ(rules[1].targetClasses, (std::vector<std::uint32_t>{2, 5}));
}

// A class without nets leaves no rule; a rule that covers every net names
// none; the nets lose their six clearance records, and rule sets under the
// netlist group go.
TEST_F(RuleImport, UnusedClassesGoAndRulesOfEveryNetNameNone) {
  AddClass("Used", 1, All(10 * T));
  AddClass("Empty", 2, All(20 * T));
  AddClassNet("A", 1);
  AddClassNet("B", 1);
  drctest::Release(InsertEmptyEntity(Netlist(), Type_DRCRuleSet));
  ImportEarlierDRCRules(design);
  const std::vector<MadeRule> rules = Rules();
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].name, "Used (Imported Rule)");
  EXPECT_TRUE(rules[0].nets.empty());
  EXPECT_EQ(CountUnder(Netlist(), Type_DRCRuleSet), 0);
  Tower* nets = GetChildTower(Netlist(), Type_Net);
  while (nets && FindNextEntity(nets))
    for (std::uint16_t code : {std::uint16_t{Type_TrackToTrack}, std::uint16_t{Type_TrackToVia}, Type_TrackToPad,
                               Type_PadToPad, Type_PadToVia, std::uint16_t{Type_ViaToVia}})
      EXPECT_EQ(CountUnder(nets, code), 0) << code;
  ReleaseTower(&nets);
}

// A net without a whole track-to-track record is of class 0; missing class
// clearances read 8 thou.
TEST_F(RuleImport, ShortNetRecordsAndMissingClearances) {
  AddClass("Zero", 0, {0, 0, 0, 0, 0, 0});
  AddClass("One", 1, All(10 * T));
  AddClassNet("Short", 1, 8);
  AddClassNet("None", 1, 0);
  AddClassNet("Whole", 1);
  ImportEarlierDRCRules(design);
  std::map<std::string, MadeRule> rules = RulesByName();
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules["Zero (Imported Rule)"].clearance, kImportedDefaultClearance);
  EXPECT_EQ(rules["Zero (Imported Rule)"].nets, (std::vector<std::string>{"None", "Short"}));
  EXPECT_EQ(rules["One (Imported Rule)"].nets, (std::vector<std::string>{"Whole"}));
}

// A netlist without classes gives the default rules, and no empty rule set
// stands in front of them; without a netlist nothing changes.
TEST_F(RuleImport, NoClassesGiveTheDefaultsNoNetlistNothing) {
  ImportEarlierDRCRules(design);
  EXPECT_EQ(CountUnder(design, Type_DRCRuleSet), 0);
  AddClassNet("A", 1);
  ImportEarlierDRCRules(design);
  EXPECT_EQ(CountUnder(design, Type_DRCRuleSet), 1);
  std::vector<std::string> names;
  for (const MadeRule& m : Rules()) names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Default Rule", "Board Outline", "Drills Too Close"}));
}

}  // namespace
