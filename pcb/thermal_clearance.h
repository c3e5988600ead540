// The clearances Auto Thermal Break keeps: the check the run makes before it
// places anything (connectivity from copper, the connection check and the
// rule checker's clearance check with every rule of the board), and the
// board's clearance rules (7000 to 7024) compiled for the test of one prong
// against the copper index.
//
// For the prongs the rules are matched by net mode, layers and object
// classes; a rule whose sides name nets or components takes no part there.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DisplayItem;
struct Tower;

struct ThermalClearanceRule {
  std::string name;
  std::uint32_t order = 0;
  std::uint32_t netMode = 0;  // 1 same net only, 2 different nets only, else either
  std::uint32_t clearance = 0;
  std::vector<std::uint32_t> layers;   // empty: every layer
  std::vector<std::uint32_t> sources;  // object classes; empty: any
  std::vector<std::uint32_t> targets;
};

struct ThermalClearanceRules {
  std::vector<ThermalClearanceRule> rules;  // active rules by order
  std::uint32_t largest = 0;                // of every active rule: the search margin and fallback
};

// The active rules of the design's newest rule set, in ascending order.
ThermalClearanceRules CompileThermalClearanceRules(const Tower* design);

// The rule checker's object class of an item (1 copper ... 7 board outline).
std::uint32_t ItemObjectClass(const DisplayItem* item);

// The clearance two items on the layer must keep: the first rule (by order)
// that passes its net test, holds the layer and whose sides take the items'
// classes either way round; none: 0 on one net, else the largest clearance
// ("No matching rule"). *name (when asked) names the rule.
std::uint32_t RequiredClearance(const ThermalClearanceRules& rules, std::uint8_t layer, const DisplayItem* a,
                                std::uint32_t netA, const DisplayItem* b, std::uint32_t netB,
                                const char** name = nullptr);

// 1 when the item (a prong of the net, not in the index) keeps its clearance
// from every member of the copper index on its layer; 0 at the first that is
// too close.
int KeepsClearanceInBins(const ThermalClearanceRules& rules, const DisplayItem* item, std::uint32_t net);

// Node groups of one net as the check left them: the root of each node
// (0 to count) and its flags (bit 0: reached through a thermal break, bit 1:
// done by this run).
struct ThermalNetGroups {
  std::vector<std::uint32_t> root;
  std::vector<std::uint8_t> flags;
};

// The check before a run, on the active PCB window: each net's connection
// groups recomputed from copper, the check markers removed, the copper index
// built (left built for the run), the connection check over every pad with a
// net, then the design rule check's clearance check over every pair on each
// layer with all the board's rules. 1 when nothing is wrong; 0 at a
// violation, with a marker where it lies ("Too close (rule)" and a console
// line for a clearance). The groups of every net are copied into `groups`
// (indexed by net id) before the node table goes.
int CheckBoardForThermals(const Tower* design, std::vector<ThermalNetGroups>* groups);
