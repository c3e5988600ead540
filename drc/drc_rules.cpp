/*
 * Writes the starting rule set from a small table and gives object classes their labels.
 * CreateDefaultDRCRules makes the set and hands each row to AddRule, which inserts the rule record
 * and then hangs its name, clearance and two sides below it. The rule import also calls it when no
 * net class yields a rule.
 */
#include "drc/drc_rules.h"

#include <cstring>
#include <initializer_list>

#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

// Both constants share one unit, 36,576 to the thou: 8 x 36,576 = 292,608, and 0.5 mm at 1,440,000
// to the millimetre is 720,000.
constexpr std::uint32_t kEightThou = 292'608;
constexpr std::uint32_t kHalfMillimetre = 720'000;

struct DefaultRule {
  const char* name;
  DRCRule rule;
  std::uint32_t clearance;
  // An initializer_list only refers to its elements, so a row must not be kept beyond the table it
  // stands in.
  std::initializer_list<std::uint32_t> sources;  // object classes; empty: any
  std::initializer_list<std::uint32_t> targets;
};

void AddSide(const Tower* rule, std::uint16_t side, std::initializer_list<std::uint32_t> classes) {
  Tower* t = InsertEmptyEntity(rule, side);
  for (std::uint32_t c : classes) {
    Tower* entry = t ? InsertEntity(t, sizeof c, Type_DRCObjectClass, &c) : nullptr;
    ReleaseTower(&entry);
  }
  ReleaseTower(&t);
}

void AddRule(const Tower* set, const DefaultRule& r) {
  Tower* rule = InsertEntity(set, sizeof r.rule, Type_DRCRule, &r.rule);
  if (!rule) return;
  Tower* name = InsertEntity(rule, static_cast<std::uint32_t>(std::strlen(r.name) + 1), Type_Name, r.name);
  ReleaseTower(&name);
  Tower* clearance = InsertEntity(rule, sizeof r.clearance, Type_DRCRuleClearance, &r.clearance);
  ReleaseTower(&clearance);
  AddSide(rule, Type_DRCRuleSources, r.sources);
  AddSide(rule, Type_DRCRuleTargets, r.targets);
  ReleaseTower(&rule);
}

}  // namespace

void CreateDefaultDRCRules(const Tower* design) {
  if (!design) return;
  Tower* set = InsertEmptyEntity(design, Type_DRCRuleSet);
  if (!set) return;
  // The Order values, not the row order, decide precedence: two plated holes on different nets fit
  // both "Drills Too Close" (1) and "Default Rule" (3), and get 720,000 from the former.
  const DefaultRule rules[] = {
      {"Default Rule", {3, kRuleDifferentNets, 1, kRuleUnitThou}, kEightThou, {}, {}},
      {"Board Outline",
       {2, kRuleAnyNets, 1, kRuleUnitThou},
       kEightThou,
       {DRCClass_BoardOutline},
       {DRCClass_Copper, DRCClass_Via, DRCClass_PlatedPad, DRCClass_SurfaceMountPad, DRCClass_PlatedHole,
        DRCClass_NonPlatedHole, DRCClass_PlatedSlot, DRCClass_NonPlatedSlot}},
      {"Drills Too Close",
       {1, kRuleAnyNets, 1, kRuleUnitMillimetre},
       kHalfMillimetre,
       {DRCClass_NonPlatedHole, DRCClass_PlatedHole},
       {DRCClass_NonPlatedHole, DRCClass_PlatedHole}},
  };
  for (const DefaultRule& r : rules) AddRule(set, r);
  ReleaseTower(&set);
}

const char* DRCObjectClassLabel(std::uint32_t objectClass) {
  static const char* const kLabels[kDRCClassCount] = {
      "Copper",          "Via (Copper)",  "Plated through pad (Copper)", "Surface mount pad", "Plated through hole",
      "Non-plated through hole", "Board Outline", "Plated Slot", "Non Plated Slot",
  };
  // Codes start at 1, so code 7 reads kLabels[6], "Board Outline"; the lower bound keeps 0 from
  // wrapping round in the subtraction.
  return objectClass >= 1 && objectClass <= kDRCClassCount ? kLabels[objectClass - 1] : nullptr;
}
