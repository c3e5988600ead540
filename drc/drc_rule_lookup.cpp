/*
 * Turns the design's rule records into sorted lists of numbers and answers clearance queries from
 * them. CompileDRCRules has CompileRule gather the layers, sides and clearance of each active
 * rule, and names are resolved at that point, so a lookup compares integers only.
 * FindClearanceRule then walks the table in ascending Order and stops at the first rule that fits.
 * The table keeps pointers to rule names in the design, so it must be freed or compiled again
 * before those records go away.
 */
#include "drc/drc_rule_lookup.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "drc/drc_rules.h"
#include "drc/net_names.h"
#include "edit/symbol_by_name.h"
#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "store/tower.h"

CompiledDRCRuleTable CompiledDRCRules{};
const char kNoMatchingRuleName[] = "No matching rule";

namespace {

void ResetCompiledRules() { FreeCompiledDRCRules(); }
// The initializer does the work: it registers the reset during static initialisation, so a global
// reset also drops the table and its pointers into the design.
const bool kResetRegistered = pl3::RegisterGlobalReset(&ResetCompiledRules);

// Rule records come from files: a payload shorter than its layout reads 0
// for the bytes it lacks, never past its end.
void ReadPadded(const Entity* e, void* out, std::uint32_t size) {
  // Clearing first supplies the missing tail. An 8-byte rule payload, for example, fills order and
  // netMode but leaves active 0, so CompileDRCRules skips that rule.
  std::memset(out, 0, size);
  if (e) std::memcpy(out, EntityPayload(e), std::min(e->payloadSize, size));
}

// The entity's payload as text when a NUL ends it inside the payload.
const char* EntityText(const Entity* e) {
  if (!e || e->payloadSize == 0) return nullptr;
  const auto* p = reinterpret_cast<const char*>(EntityPayload(e));
  return std::memchr(p, 0, e->payloadSize) ? p : nullptr;
}

// Calls visit with each child entity of the code under t, newest first.
template <typename Visit>
void ForEachChild(const Tower* t, std::uint16_t code, Visit visit) {
  Tower* children = t ? GetChildTower(t, code) : nullptr;
  while (children && FindNextEntity(children)) visit(children, TowerEntity(children));
  ReleaseTower(&children);
}

// A net or component group of the rule set: its name and its members' texts.
struct RuleGroup {
  // Name and members point into the payloads and are used after the towers that found them are
  // released, so the records must stay in place until BuildNamedList returns.
  std::string_view name;
  std::vector<const char*> members;
};

std::vector<RuleGroup> GatherGroups(const Tower* ruleSet, std::uint16_t groupCode, std::uint16_t memberCode) {
  std::vector<RuleGroup> groups;
  ForEachChild(ruleSet, groupCode, [&](Tower* group, const Entity* e) {
    const char* name = EntityText(e);
    if (!name) return;
    RuleGroup g{name, {}};
    ForEachChild(group, memberCode, [&](Tower*, const Entity* m) {
      if (const char* text = EntityText(m)) g.members.push_back(text);
    });
    groups.push_back(std::move(g));
  });
  // Groups of equal name keep their newest-first order, so the lower_bound in FindGroup lands on
  // the newest one.
  std::stable_sort(groups.begin(), groups.end(), [](const RuleGroup& a, const RuleGroup& b) { return a.name < b.name; });
  return groups;
}

const RuleGroup* FindGroup(const std::vector<RuleGroup>& groups, std::string_view name) {
  auto it = std::lower_bound(groups.begin(), groups.end(), name,
                             [](const RuleGroup& g, std::string_view n) { return g.name < n; });
  return it != groups.end() && it->name == name ? &*it : nullptr;
}

// Each name of the side's entries of entryCode, or each member of the group
// it names, turned into a value by resolve (0: nothing); ascending.
template <typename Resolve>
std::vector<std::uint32_t> BuildNamedList(const Tower* ruleSet, const Tower* side, std::uint16_t entryCode,
                                          std::uint16_t groupCode, std::uint16_t memberCode, Resolve resolve) {
  std::vector<std::uint32_t> list;
  std::vector<RuleGroup> groups;
  bool gathered = false;
  ForEachChild(side, entryCode, [&](Tower*, const Entity* e) {
    const char* text = EntityText(e);
    if (!text) return;
    // Groups are gathered at the first entry with a readable name, so a side without named entries
    // costs no walk over the rule set.
    if (!gathered) {
      groups = GatherGroups(ruleSet, groupCode, memberCode);
      gathered = true;
    }
    const auto add = [&](const char* name) {
      if (const std::uint32_t value = resolve(name)) list.push_back(value);
    };
    // A group hides a net or designator of the same name, even when the group has no members.
    if (const RuleGroup* group = FindGroup(groups, text))
      for (const char* member : group->members) add(member);
    else
      add(text);
  });
  // IsInSortedList needs ascending order. Duplicates, such as a net named directly and again
  // through its group, may stay, as they don't change the answer.
  std::sort(list.begin(), list.end());
  return list;
}

bool Contains(const std::vector<std::uint32_t>& list, std::uint32_t value) {
  // The empty test has to come first: IsInSortedList answers 0 for an empty list, while here an
  // empty list sets no limit.
  return list.empty() || IsInSortedList(list.data(), value, static_cast<std::uint32_t>(list.size()));
}

// The three lists limit the item together. With nets {5} and classes {2}, a via on net 5 passes,
// but a plated pad (class 3) on net 5 does not.
bool Satisfies(const DRCRuleItem& item, const DRCRuleSide& side) {
  return Contains(side.nets, item.net) && Contains(side.symbols, item.symbol) &&
         Contains(side.classes, item.objectClass);
}

DRCRuleSide BuildSide(const Tower* design, const Tower* ruleSet, const Tower* rule, std::uint16_t sideCode) {
  DRCRuleSide side;
  Tower* t = NewestChildTower(rule, sideCode);
  // A rule without this side record gets three empty lists, so the side accepts any item.
  if (!t) return side;
  side.symbols = BuildRuleComponentList(design, ruleSet, t);
  side.nets = BuildRuleNetList(design, ruleSet, t);
  side.classes = BuildRuleClassList(t);
  ReleaseTower(&t);
  return side;
}

CompiledDRCRule CompileRule(const Tower* design, const Tower* ruleSet, const Tower* rule, const DRCRule& stored) {
  CompiledDRCRule compiled{GetNewestChildText(rule, Type_Name), stored.order, stored.netMode, 0, {}, {}, {}};
  ForEachChild(rule, Type_DRCRuleLayer, [&](Tower*, const Entity* e) {
    DRCRuleLayer layer{};
    ReadPadded(e, &layer, sizeof layer);
    compiled.layers.push_back(layer.layer);
  });
  std::sort(compiled.layers.begin(), compiled.layers.end());
  compiled.sources = BuildSide(design, ruleSet, rule, Type_DRCRuleSources);
  compiled.targets = BuildSide(design, ruleSet, rule, Type_DRCRuleTargets);
  Tower* clearance = NewestChildTower(rule, Type_DRCRuleClearance);
  DRCRuleClearance value{};
  ReadPadded(TowerEntity(clearance), &value, sizeof value);
  ReleaseTower(&clearance);
  compiled.clearance = value.clearance;
  return compiled;
}

}  // namespace

std::vector<std::uint32_t> BuildRuleComponentList(const Tower* design, const Tower* ruleSet, const Tower* side) {
  return BuildNamedList(ruleSet, side, Type_DRCRuleComponent, Type_DRCComponentGroup, Type_ImportedDesignator,
                        [&](const char* designator) -> std::uint32_t {
                          Tower* placed = FindPlacedSymbol(design, designator);
                          // The last level of the found path gives the reference that is compared
                          // with DRCRuleItem::symbol; it is read before the tower is released.
                          const std::uint32_t ref = placed ? LastLevel(placed).entity : 0;
                          ReleaseTower(&placed);
                          return ref;
                        });
}

std::vector<std::uint32_t> BuildRuleNetList(const Tower* design, const Tower* ruleSet, const Tower* side) {
  Tower* netlist = design ? OpenChildTower(design, Type_NetHierGroup) : nullptr;
  std::vector<std::uint32_t> list =
      BuildNamedList(ruleSet, side, Type_DRCRuleNet, Type_DRCNetGroup, Type_NetName,
                     [&](const char* name) { return netlist ? GetNetIdFromName(name, netlist) : 0u; });
  ReleaseTower(&netlist);
  return list;
}

std::vector<std::uint32_t> BuildRuleClassList(const Tower* side) {
  std::vector<std::uint32_t> list;
  ForEachChild(side, Type_DRCObjectClass, [&](Tower*, const Entity* e) {
    DRCRuleObjectClass c{};
    ReadPadded(e, &c, sizeof c);
    list.push_back(c.objectClass);
  });
  std::sort(list.begin(), list.end());
  return list;
}

std::uint32_t CompileDRCRules() {
  FreeCompiledDRCRules();
  const CurrentWindowData* w = ActiveWindowData;
  Tower* ruleSet = w && w->design ? NewestChildTower(w->design, Type_DRCRuleSet) : nullptr;
  if (!ruleSet) {
    MessageBox(nullptr, "No DRC Rules!", "Error", MB_OK);
    return 0;
  }
  std::vector<CompiledDRCRule>& rules = CompiledDRCRules.rules;
  std::uint32_t largest = 0;
  ForEachChild(ruleSet, Type_DRCRule, [&](Tower* rule, const Entity* e) {
    DRCRule stored{};
    ReadPadded(e, &stored, sizeof stored);
    if (!stored.active) return;
    rules.push_back(CompileRule(w->design, ruleSet, rule, stored));
    largest = std::max(largest, rules.back().clearance);
  });
  ReleaseTower(&ruleSet);
  // Stable, so rules of equal Order stay newest first and the newest is tried first.
  // AddImportedRule gives each rule Order 0, so among imported rules this tie alone decides.
  std::stable_sort(rules.begin(), rules.end(),
                   [](const CompiledDRCRule& a, const CompiledDRCRule& b) { return a.order < b.order; });
  CompiledDRCRules.largestClearance = largest;
  return largest;
}

void FreeCompiledDRCRules() {
  // Swapping with a temporary gives the memory back, which clear() would not promise.
  std::vector<CompiledDRCRule>().swap(CompiledDRCRules.rules);
  CompiledDRCRules.largestClearance = 0;
  CompiledDRCRules.currentRuleName = nullptr;
}

int IsInSortedList(const std::uint32_t* list, std::uint32_t value, std::uint32_t count) {
  if (!list || count == 0) return 0;
  if (count < 7) {
    // Ascending order lets the scan stop early: looking for 4 in {2, 5, 9} ends at 5.
    for (std::uint32_t i = 0; i < count && list[i] <= value; ++i)
      if (list[i] == value) return 1;
    return 0;
  }
  return std::binary_search(list, list + count, value) ? 1 : 0;
}

int MatchesRuleSides(const DRCRuleItem& a, const DRCRuleSide& sideA, const DRCRuleItem& b, const DRCRuleSide& sideB) {
  return Satisfies(a, sideA) && Satisfies(b, sideB) ? 1 : 0;
}

std::uint32_t FindClearanceRule(std::uint32_t layer, const DRCRuleItem& a, const DRCRuleItem& b) {
  // Items on no net carry net 0, so two of them count as being on the same net.
  const bool sameNet = a.net == b.net;
  for (const CompiledDRCRule& rule : CompiledDRCRules.rules) {
    // Only the same-net and different-nets modes exclude a pair; kRuleAnyNets passes both tests.
    if ((rule.netMode == kRuleSameNet && !sameNet) || (rule.netMode == kRuleDifferentNets && sameNet)) continue;
    if (!rule.layers.empty() &&
        !IsInSortedList(rule.layers.data(), layer, static_cast<std::uint32_t>(rule.layers.size())))
      continue;
    // The pair comes in no fixed order, so the rule is tried both ways round. For a via as a and
    // the board outline as b, the default "Board Outline" rule fails the first test, as its
    // sources want class 7, and matches on the second.
    if (MatchesRuleSides(a, rule.sources, b, rule.targets) || MatchesRuleSides(a, rule.targets, b, rule.sources)) {
      CompiledDRCRules.currentRuleName = rule.name;
      return rule.clearance;
    }
  }
  // This return leaves the current rule name from an earlier lookup, so the name describes this
  // pair only if a rule matched or the nets differ.
  if (sameNet) return 0;
  CompiledDRCRules.currentRuleName = kNoMatchingRuleName;
  // With active rules of 292,608 and 720,000, an unmatched pair on different nets must keep
  // 720,000; with an empty table this is 0.
  return CompiledDRCRules.largestClearance;
}
