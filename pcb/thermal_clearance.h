// The clearances Auto Thermal Break keeps: the check the run makes before it
// places anything (connectivity from copper, the connection check and the
// rule checker's clearance check with every rule of the board), and the test
// of one prong against the copper index with the same rules, compiled and
// looked up by the rule checker itself (drc/drc_rule_lookup.h): a rule whose
// sides name nets, groups or components holds a prong back as it holds back
// any other copper.
#pragma once
#include <cstdint>
#include <vector>

struct DisplayItem;
struct Tower;

// The board's rules compiled for the prongs of one run, freed with the
// holder. Built after the check (whose clearance check frees its own table):
// every item of the display list is given the net, owner and class the rules
// read. A board without a rule set, which the check has already reported,
// keeps an empty table.
class ThermalRulesHeld {
 public:
  explicit ThermalRulesHeld(const Tower* design);
  ~ThermalRulesHeld();
  ThermalRulesHeld(const ThermalRulesHeld&) = delete;
  ThermalRulesHeld& operator=(const ThermalRulesHeld&) = delete;
};

// 1 when the item (a prong of the net, not in the index) keeps from every
// member of the copper index on its layer the clearance the first matching
// rule asks (FindClearanceRule); 0 at the first that is too close. The rules
// must be held and the index's items prepared (PrepareDRCItems).
int KeepsClearanceInBins(const DisplayItem* item, std::uint32_t net);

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
