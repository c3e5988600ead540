#include "pcb/thermal_clearance.h"

#include <algorithm>

#include "draw/display_list.h"
#include "drc/clearance_check.h"
#include "drc/connection_check.h"
#include "drc/design_rule_check.h"
#include "drc/drc_bins.h"
#include "drc/drc_rule_lookup.h"
#include "drc/drc_rules.h"
#include "drc/net_connectivity.h"
#include "drc/primitive_gap.h"
#include "edit/window_data.h"
#include "objects/info_boxes.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

bool HasChildOfCode(const Tower* parent, std::uint16_t code) {
  Tower* t = parent ? OpenChildTower(parent, code) : nullptr;
  const bool has = t != nullptr;
  ReleaseTower(&t);
  return has;
}

std::int32_t AsMargin(std::uint32_t clearance) {
  return static_cast<std::int32_t>(std::min<std::uint32_t>(clearance, 0x7FFFFFFF));
}

// The connection check over every pad of layers 1 and 32 that has a net,
// with one node table for all: nets given to the copper reached, groups
// joined, conflicts marked. The groups are copied out before the table goes.
int CheckConnections(std::vector<ThermalNetGroups>* groups) {
  BuildNetNodeTable();
  const int result = FloodPadConnections(0, 1);
  PropagateNodeFlags();
  FlattenAllSubNets();
  if (groups) {
    for (std::uint32_t net = 1; net < groups->size(); ++net) {
      const NetNodeEntry* entry = FindNetNodeEntry(net);
      if (!entry) continue;
      ThermalNetGroups& g = (*groups)[net];
      g.root.assign(entry->list.parent, entry->list.parent + entry->list.count + 1);
      g.flags.assign(entry->nodeFlags.begin(), entry->nodeFlags.end());
      g.flags.resize(g.root.size(), 0);
      for (std::uint8_t& f : g.flags) f &= 1;
    }
  }
  FreeNetNodeTable();
  ClearDRCVisitedMarks();
  return result;
}

}  // namespace

ThermalRulesHeld::ThermalRulesHeld(const Tower* design) {
  if (HasChildOfCode(design, Type_DRCRuleSet))
    CompileDRCRules();
  else
    FreeCompiledDRCRules();
  PrepareDRCItems();
}

ThermalRulesHeld::~ThermalRulesHeld() { FreeCompiledDRCRules(); }

int KeepsClearanceInBins(const DisplayItem* item, std::uint32_t net) {
  if (item->layer < 1 || item->layer > 32) return 1;
  const DRCRuleItem prong{net, 0, item->checkClass};
  const std::int32_t reach = AsMargin(CompiledDRCRules.largestClearance);
  for (DRCCell* cell = DRCBins.layers[item->layer]; cell; cell = cell->next) {
    if (!BoxesOverlapWithMargin(cell->box, item->box, reach)) continue;
    for (DRCMember* m = cell->first; m; m = m->next) {
      const DisplayItem* other = m->item;
      const std::uint32_t required = FindClearanceRule(item->layer, prong, DRCRuleItemOf(other));
      if (!required || !BoxesOverlapWithMargin(item->box, other->box, AsMargin(required))) continue;
      if (GetPrimitiveGap(item, other) < required) return 0;
    }
  }
  return 1;
}

int CheckBoardForThermals(const Tower* design, std::vector<ThermalNetGroups>* groups) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !design || !w->Display) return 0;
  InitNetConnectivity(design);
  UpdateNetConnectivity(0, nullptr);
  RemoveCheckInfoBoxes(design);
  FreeDRCBins();
  ClearDRCBins();
  BuildDRCBins(static_cast<const DisplayList*>(w->Display), &w->layerTable);
  if (!CheckConnections(groups)) return 0;
  // The rule checker's own clearance check, every rule of the board with it
  // (those naming nets, groups or components too): a board it passes keeps
  // passing once the prongs are in. Its markers and console lines say where.
  ResetViolationMarkers();
  return CheckClearances(nullptr, nullptr);
}
