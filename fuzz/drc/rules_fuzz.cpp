// A board's rules, options, plane clearance table and netlist come from its
// file. The input builds a design from records: a selector byte, a length
// byte and that many payload bytes each. Records of up to 12 bytes are stored
// with exactly that payload size, as a file may hold them, so every reader
// must stop at the payload's end. Then the rules are compiled and looked up
// for item pairs taken from the bytes, every option is read, the plane
// table's largest clearance taken, the earlier-generation classes imported
// and compiled again, and the polygon records of the input (whatever their
// counts say) measured against each other and against a track, an arc, a
// hole and a round.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "drc/drc_options.h"
#include "drc/drc_rule_import.h"
#include "drc/drc_rule_lookup.h"
#include "drc/drc_rules.h"
#include "drc/object_gaps.h"
#include "edit/window_data.h"
#include "fuzz/drc/fuzz_records.h"
#include "fuzz/fuzz_input.h"
#include "geometry/graphic_layouts.h"
#include "objects/plane_clearances.h"
#include "objects/type_codes.h"
#include "store/node_pool.h"
#include "store/tower.h"

namespace {

Tower* Insert(const Tower* parent, std::uint16_t code, const std::uint8_t* bytes, std::uint32_t length) {
  return InsertFuzzRecord(parent, code, bytes, length);
}

void Keep(Tower** slot, Tower* t) {
  if (!t) return;
  ReleaseTower(slot);
  *slot = t;
}

// The places records go, each the newest of its kind.
struct Places {
  Tower* design = nullptr;
  Tower* netlist = nullptr;
  Tower* ruleSet = nullptr;
  Tower* rule = nullptr;
  Tower* side = nullptr;
  Tower* group = nullptr;
  Tower* netClass = nullptr;
  Tower* net = nullptr;
  ~Places() {
    for (Tower** t : {&netlist, &ruleSet, &rule, &side, &group, &netClass, &net}) ReleaseTower(t);
  }
};

constexpr std::uint16_t kClassRecords[] = {Type_Name,     Type_Xref,         Type_TrackToTrack, Type_TrackToVia,
                                           Type_TrackToPad, Type_PadToPad,   Type_PadToVia,     Type_ViaToVia};

void AddRecord(Places& p, std::uint8_t selector, const std::uint8_t* bytes, std::uint32_t length,
               std::vector<std::vector<std::uint8_t>>& polygons) {
  Tower* t = nullptr;
  switch (selector % 16) {
    case 0: Keep(&p.ruleSet, InsertEmptyEntity(p.design, Type_DRCRuleSet)); return;
    case 1: Keep(&p.rule, Insert(p.ruleSet, Type_DRCRule, bytes, length)); return;
    case 2: t = Insert(p.rule, selector & 0x80 ? Type_Name : Type_DRCRuleClearance, bytes, length); break;
    case 3: t = Insert(p.rule, Type_DRCRuleLayer, bytes, length); break;
    case 4: Keep(&p.side, p.rule ? InsertEmptyEntity(p.rule, selector & 0x80 ? Type_DRCRuleTargets : Type_DRCRuleSources) : nullptr); return;
    case 5: {
      const std::uint16_t codes[] = {Type_DRCObjectClass, Type_DRCRuleNet, Type_DRCRuleComponent, Type_DRCObjectClass};
      t = Insert(p.side, codes[(selector >> 6) & 3], bytes, length);
      break;
    }
    case 6: Keep(&p.group, Insert(p.ruleSet, selector & 0x80 ? Type_DRCComponentGroup : Type_DRCNetGroup, bytes, length)); return;
    case 7: t = Insert(p.group, selector & 0x80 ? Type_ImportedDesignator : Type_NetName, bytes, length); break;
    case 8: {
      // Option codes 1000 to 1023: the table's fifteen and some outside it.
      t = Insert(p.design, static_cast<std::uint16_t>(1000 + ((selector >> 4) & 0x0F) + (selector & 0x80 ? 8 : 0)), bytes, length);
      break;
    }
    case 9: t = Insert(p.design, kTypePlaneClearanceTable, bytes, length); break;
    case 10: Keep(&p.netClass, p.netlist ? InsertEmptyEntity(p.netlist, Type_DRCRulesInfoHier) : nullptr); return;
    case 11: t = Insert(p.netClass, kClassRecords[(selector >> 4) & 7], bytes, length); break;
    case 12: Keep(&p.net, p.netlist ? InsertEmptyEntity(p.netlist, Type_Net) : nullptr); return;
    case 13: {
      const std::uint16_t codes[] = {Type_NetName, Type_NetInfo, Type_TrackToTrack, Type_PadToVia};
      t = Insert(p.net, codes[(selector >> 6) & 3], bytes, length);
      break;
    }
    case 14: {
      // A placed symbol with the bytes as its designator text.
      Tower* symbol = InsertEmptyEntity(p.design, Type_SymbolInstance);
      Tower* designator = InsertEmptyEntity(symbol, Type_Designator);
      t = Insert(designator, Type_DesignatorString, bytes, length);
      ReleaseTower(&designator);
      ReleaseTower(&symbol);
      break;
    }
    default: {
      // A polygon record whose bytes from its count on come from the input:
      // the count may name more points and triangles than the record holds,
      // and triangle indices may lie outside the points.
      std::vector<std::uint8_t> record(offsetof(pl3::PolygonLayout, count) + length);
      if (length) std::memcpy(record.data() + offsetof(pl3::PolygonLayout, count), bytes, length);
      polygons.push_back(std::move(record));
      return;
    }
  }
  ReleaseTower(&t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!RootGroup()) InitTowerStore();
  FuzzInput in{data, size};
  Places p;
  p.design = NewTower(0);
  LastLevel(p.design).typeCode = Type_PCB;
  InsertAtLastLevel(p.design, 0);
  if (in.Byte() & 1) p.netlist = InsertEmptyEntity(p.design, Type_NetHierGroup);
  std::vector<std::vector<std::uint8_t>> polygons;
  std::vector<DRCRuleItem> items;
  while (in.size >= 2) {
    const std::uint8_t selector = in.Byte();
    std::uint32_t length = in.Byte();
    if (length > in.size) length = static_cast<std::uint32_t>(in.size);
    AddRecord(p, selector, in.data, length, polygons);
    // Every record also names an item for the lookups.
    items.push_back({selector % 5u, length % 3u ? 0u : LastLevel(p.design).entity, length % 11u});
    in.data += length;
    in.size -= length;
  }

  CurrentWindowData block;
  block.design = p.design;
  ActiveWindowData = &block;
  for (int round = 0; round < 2; ++round) {
    const std::uint32_t largest = CompileDRCRules();
    for (std::size_t k = 0; k + 1 < items.size() && k < 64; ++k) {
      const std::uint32_t required = FindClearanceRule(k % 34, items[k], items[k + 1]);
      const char* name = CompiledDRCRules.currentRuleName;
      if (required > largest || (name && std::strlen(name) > 4096)) std::abort();
    }
    FreeCompiledDRCRules();
    if (CompiledDRCRules.currentRuleName) std::abort();
    // The second round compiles what the import leaves: with a net class to
    // import no net keeps a clearance record, and no rule set stays under
    // the netlist.
    const bool classes = p.netlist && GetEntityData(p.netlist, Type_DRCRulesInfoHier);
    ImportEarlierDRCRules(p.design);
    Tower* nets = classes ? GetChildTower(p.netlist, Type_Net) : nullptr;
    while (nets && FindNextEntity(nets))
      for (std::uint16_t code : kClassRecords)
        if (code != Type_Name && code != Type_Xref && GetEntityData(nets, code)) std::abort();
    ReleaseTower(&nets);
    if (p.netlist && GetEntityData(p.netlist, Type_DRCRuleSet)) std::abort();
  }
  for (std::uint16_t code = 1000; code < 1024; ++code)
    if (IsDRCOptionOn(p.design, code) > 1) std::abort();
  if (GetMaxPlaneClearance(p.design) < 0) std::abort();

  pl3::TrackLayout track{};
  track.width = 1000;
  track.x2 = track.y2 = 50'000;
  pl3::ArcLayout arc{};
  arc.width = 500;
  arc.radius = 20'000;
  arc.startX = 20'000;
  arc.endY = 20'000;
  pl3::HoleLayout hole{};
  hole.size1 = hole.size2 = 3000;
  const auto record = [&](std::size_t k) {
    const std::vector<std::uint8_t>& bytes = polygons[k % polygons.size()];
    return PolygonRecord{reinterpret_cast<const pl3::PolygonLayout*>(bytes.data()), static_cast<std::uint32_t>(bytes.size())};
  };
  for (std::size_t k = 0; k < polygons.size() && k < 16; ++k) {
    const PolygonRecord a = record(k), b = record(k + 1);
    const std::uint32_t gap = PolygonToPolygonDistance(a, b);
    if (PolygonToEntityGap(a, b.layout, b.size, 4) != gap) std::abort();
    PolygonToEntityGap(a, &track, sizeof track, 1);
    PolygonToEntityGap(a, &arc, sizeof arc, 2);
    PolygonToEntityGap(a, &hole, sizeof hole, 7);
    PolygonToEntityGap(a, &track, sizeof track - 1, 1);
    if (PolygonToEntityGap(a, &track, sizeof track, 11) != NoGap) std::abort();
    PolygonToRoundGap(a, 25'000, 25'000, 1000);
  }

  ActiveWindowData = nullptr;
  DeleteEntity(p.design);
  ReleaseTower(&p.design);
  return 0;
}
