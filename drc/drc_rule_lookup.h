// The clearance rules of one check, compiled from the active design's newest
// rule set into a table sorted by Order, and the lookup that gives the
// clearance two copper items on a layer must keep. The table is module state:
// a check compiles it, looks up its pairs and frees it.
#pragma once
#include <cstdint>
#include <vector>

struct Tower;

// A copper item as the rules see it.
struct DRCRuleItem {
  std::uint32_t net;          // 0 when on no net
  std::uint32_t symbol;       // node reference of the placed symbol owning a pad, 0 for none
  std::uint32_t objectClass;  // DRCClass_...
};

// One side of a compiled rule: three ascending lists, each empty for "any".
struct DRCRuleSide {
  std::vector<std::uint32_t> nets;     // net numbers
  std::vector<std::uint32_t> symbols;  // placed symbol node references
  std::vector<std::uint32_t> classes;  // object class codes
};

struct CompiledDRCRule {
  const char* name;  // the rule's Name text in the design, null when it has none
  std::uint32_t order;
  std::uint32_t netMode;
  std::uint32_t clearance;
  std::vector<std::uint32_t> layers;  // ascending; empty: every layer
  DRCRuleSide sources;
  DRCRuleSide targets;
};

struct CompiledDRCRuleTable {
  std::vector<CompiledDRCRule> rules;  // ascending Order
  std::uint32_t largestClearance;      // of the active rules; the fallback clearance
  const char* currentRuleName;         // set by FindClearanceRule; null while no table is compiled
};

// The compiled table (module state).
extern CompiledDRCRuleTable CompiledDRCRules;

// The name FindClearanceRule gives when no rule matches two items on
// different nets.
extern const char kNoMatchingRuleName[];

// Compiles the active rules of the newest rule set of the active window's
// design and returns the largest clearance among them (0 when none). A design
// without a rule set gets the box "No DRC Rules!" (caption "Error"), an empty
// table and 0. An earlier table is freed first.
std::uint32_t CompileDRCRules();
// Frees the table; the current rule name, which pointed into it, becomes null.
void FreeCompiledDRCRules();

// The side lists of one rule side (7004 or 7005) of the design. Component
// and net names are looked up first as the names of the rule set's groups
// (sorted by name), otherwise as a designator or net name; names that
// resolve to nothing add nothing. Each list comes back ascending.
std::vector<std::uint32_t> BuildRuleComponentList(const Tower* design, const Tower* ruleSet, const Tower* side);
std::vector<std::uint32_t> BuildRuleNetList(const Tower* design, const Tower* ruleSet, const Tower* side);
std::vector<std::uint32_t> BuildRuleClassList(const Tower* side);

// 1 when the ascending list of count values holds value: a scan from the
// front below 7 values, a binary search from 7 on.
int IsInSortedList(const std::uint32_t* list, std::uint32_t value, std::uint32_t count);
// 1 when a satisfies sideA and b satisfies sideB: each non-empty list of a
// side holds the item's net, owning symbol or object class.
int MatchesRuleSides(const DRCRuleItem& a, const DRCRuleSide& sideA, const DRCRuleItem& b, const DRCRuleSide& sideB);
// The clearance the first matching compiled rule requires between a and b on
// the layer, its name left as the current rule name. With no match: 0 for
// two items of one net, else the largest clearance under "No matching rule".
std::uint32_t FindClearanceRule(std::uint32_t layer, const DRCRuleItem& a, const DRCRuleItem& b);
