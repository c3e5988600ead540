#include "pcb/thermal_clearance.h"

#include <algorithm>
#include <cstdio>

#include "draw/display_list.h"
#include "drc/clearance_check.h"
#include "drc/connection_check.h"
#include "drc/design_rule_check.h"
#include "drc/drc_bins.h"
#include "drc/drc_rules.h"
#include "drc/net_connectivity.h"
#include "drc/primitive_gap.h"
#include "edit/window_data.h"
#include "objects/info_boxes.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

constexpr std::uint32_t kClassBoardOutline = 7;

// The u32 of every child of the code (each payload at least 4 bytes), sorted.
std::vector<std::uint32_t> ChildWords(const Tower* parent, std::uint16_t code, std::uint32_t size) {
  std::vector<std::uint32_t> words;
  Tower* all = parent ? GetChildTower(parent, code) : nullptr;
  while (Entity* e = all ? FindNextEntity(all) : nullptr) {
    const std::uint8_t* p = PayloadOfAtLeast(e, size);
    if (p) words.push_back(size >= 4 ? ReadU32(p, 0) : p[0]);
  }
  ReleaseTower(&all);
  std::sort(words.begin(), words.end());
  return words;
}

bool HasChildOfCode(const Tower* parent, std::uint16_t code) {
  Tower* t = parent ? OpenChildTower(parent, code) : nullptr;
  const bool has = t != nullptr;
  ReleaseTower(&t);
  return has;
}

// A side's classes; false when the side names nets or components.
bool ReadSide(const Tower* rule, std::uint16_t code, std::vector<std::uint32_t>* classes) {
  Tower* side = OpenChildTower(rule, code);
  const bool byName = side && (HasChildOfCode(side, Type_DRCRuleNet) || HasChildOfCode(side, Type_DRCRuleComponent));
  if (side && !byName) *classes = ChildWords(side, Type_DRCObjectClass, 4);
  ReleaseTower(&side);
  return !byName;
}

std::string RuleName(const Tower* rule) {
  Tower* name = OpenChildTower(rule, Type_Name);
  const Entity* e = TowerEntity(name);
  std::string text;
  if (e && e->payloadSize) {
    const auto* p = reinterpret_cast<const char*>(EntityPayload(e));
    text.assign(p, std::find(p, p + e->payloadSize, '\0'));
  }
  ReleaseTower(&name);
  return text;
}

bool Takes(const std::vector<std::uint32_t>& list, std::uint32_t value) {
  return list.empty() || std::binary_search(list.begin(), list.end(), value);
}

bool SameEntity(const DisplayItem* a, const DisplayItem* b) {
  return a->entity && b->entity && TowerEntity(a->entity) == TowerEntity(b->entity);
}

std::uint32_t NetOf(const DisplayItem* item) {
  std::uint32_t net = 0, node = 0;
  GetItemNetNode(item, &net, &node);
  return net;
}

// 1 when the two items keep their clearance; the rule's name when not.
bool PairKeepsClearance(const ThermalClearanceRules& rules, std::uint8_t layer, const DisplayItem* a, std::uint32_t netA,
                        const DisplayItem* b, std::uint32_t netB, const char** name) {
  if (SameEntity(a, b)) return true;
  const std::uint32_t required = RequiredClearance(rules, layer, a, netA, b, netB, name);
  if (!required || !BoxesOverlapWithMargin(a->box, b->box, static_cast<std::int32_t>(std::min<std::uint32_t>(required, 0x7FFFFFFF))))
    return true;
  return GetPrimitiveGap(a, b) >= required;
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

ThermalClearanceRules CompileThermalClearanceRules(const Tower* design) {
  ThermalClearanceRules compiled;
  Tower* set = design ? OpenChildTower(design, Type_DRCRuleSet) : nullptr;
  Tower* rules = set ? GetChildTower(set, Type_DRCRule) : nullptr;
  while (Entity* e = rules ? FindNextEntity(rules) : nullptr) {
    const std::uint8_t* p = PayloadOfAtLeast(e, sizeof(DRCRule));
    if (!p || !ReadU32(p, offsetof(DRCRule, active))) continue;
    ThermalClearanceRule rule;
    rule.order = ReadU32(p, offsetof(DRCRule, order));
    rule.netMode = ReadU32(p, offsetof(DRCRule, netMode));
    const std::uint8_t* clearance = ChildPayloadOfAtLeast(rules, Type_DRCRuleClearance, 4);
    rule.clearance = clearance ? ReadU32(clearance, 0) : 0;
    compiled.largest = std::max(compiled.largest, rule.clearance);
    rule.name = RuleName(rules);
    rule.layers = ChildWords(rules, Type_DRCRuleLayer, 1);
    if (!ReadSide(rules, Type_DRCRuleSources, &rule.sources) || !ReadSide(rules, Type_DRCRuleTargets, &rule.targets))
      continue;
    compiled.rules.push_back(std::move(rule));
  }
  ReleaseTower(&rules);
  ReleaseTower(&set);
  std::stable_sort(compiled.rules.begin(), compiled.rules.end(),
                   [](const ThermalClearanceRule& a, const ThermalClearanceRule& b) { return a.order < b.order; });
  return compiled;
}

std::uint32_t ItemObjectClass(const DisplayItem* item) {
  if (item->kind == Type_BoardOutlineArc || item->kind == Type_BoardOutlineLine) return kClassBoardOutline;
  return item->checkClass ? item->checkClass : GetCheckClass(item);
}

std::uint32_t RequiredClearance(const ThermalClearanceRules& rules, std::uint8_t layer, const DisplayItem* a,
                                std::uint32_t netA, const DisplayItem* b, std::uint32_t netB, const char** name) {
  const std::uint32_t classA = ItemObjectClass(a), classB = ItemObjectClass(b);
  for (const ThermalClearanceRule& rule : rules.rules) {
    if (rule.netMode == kRuleSameNet && netA != netB) continue;
    if (rule.netMode == kRuleDifferentNets && netA == netB) continue;
    if (!Takes(rule.layers, layer)) continue;
    const bool forward = Takes(rule.sources, classA) && Takes(rule.targets, classB);
    const bool backward = Takes(rule.sources, classB) && Takes(rule.targets, classA);
    if (!forward && !backward) continue;
    if (name) *name = rule.name.c_str();
    return rule.clearance;
  }
  if (netA == netB) return 0;
  if (name) *name = "No matching rule";
  return rules.largest;
}

int KeepsClearanceInBins(const ThermalClearanceRules& rules, const DisplayItem* item, std::uint32_t net) {
  if (item->layer < 1 || item->layer > 32) return 1;
  const auto margin = static_cast<std::int32_t>(std::min<std::uint32_t>(rules.largest, 0x7FFFFFFF));
  for (DRCCell* cell = DRCBins.layers[item->layer]; cell; cell = cell->next) {
    if (!BoxesOverlapWithMargin(cell->box, item->box, margin)) continue;
    for (DRCMember* m = cell->first; m; m = m->next) {
      if (!PairKeepsClearance(rules, item->layer, item, net, m->item, NetOf(m->item), nullptr)) return 0;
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
