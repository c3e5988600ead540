#include "drc/drc_rule_import.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "drc/drc_rules.h"
#include "objects/designators.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

// The six clearances of a net class.
struct ClassClearances {
  std::uint32_t tt, tv, tp, pp, pv, vv;
};

// A rule to make: its suffix and the clearance it stands for.
struct RuleShape {
  const char* suffix;
  std::uint32_t clearance;
};

// The clearance of a class's record; a missing or short one reads 8 thou.
std::uint32_t ReadClassClearance(const Tower* netClass, std::uint16_t code) {
  const std::uint8_t* p = ChildPayloadOfAtLeast(netClass, code, 8);
  return p ? ReadU32(p, 4) : kImportedDefaultClearance;
}

// Three clearances x, y, z after a row of equal ones: one rule when all
// three agree, two when the first two or the last two do, else three.
struct TripleNames {
  const char* all;                  // (x)
  const char* firstTwo[2];          // (x), (z)
  const char* lastTwo[2];           // (y), (x)
  const char* none[3];              // (x), (y), (z)
};
void AddTriple(std::vector<RuleShape>& out, std::uint32_t x, std::uint32_t y, std::uint32_t z, const TripleNames& n) {
  if (x == y && y == z) {
    out.push_back({n.all, x});
  } else if (x == y) {
    out.insert(out.end(), {{n.firstTwo[0], x}, {n.firstTwo[1], z}});
  } else if (y == z) {
    out.insert(out.end(), {{n.lastTwo[0], y}, {n.lastTwo[1], x}});
  } else {
    out.insert(out.end(), {{n.none[0], x}, {n.none[1], y}, {n.none[2], z}});
  }
}

// The rules of one class, by the first of the four cases that applies.
std::vector<RuleShape> ShapeClassRules(const ClassClearances& c) {
  std::vector<RuleShape> out;
  if (c.tt == c.tv && c.tv == c.tp) {
    const std::uint32_t t = c.tt;
    if (c.pp == t && c.pv == t) {
      if (c.vv == t) return {{"", t}};
      return {{" (Tracks & Pads)", t}, {" (Via To Via)", c.vv}};
    }
    if (c.pv == t && c.vv == t) return {{" (Tracks & Vias)", t}, {" (Pad To Pad)", c.pp}};
    out.push_back({" (Tracks)", t});
    AddTriple(out, c.pp, c.pv, c.vv,
              {" (Pads & Vias To Pads & Vias)",
               {" (Pad To Pads & Vias)", " (Vias To Vias)"},
               {" (Vias To Pads & Vias)", " (Pad To Pad)"},
               {" (Pad To Pad)", " (Pad To Via)", " (Via To Via)"}});
    return out;
  }
  if (c.tp == c.pp && c.pp == c.pv) {
    const std::uint32_t p = c.tp;
    if (c.tv == c.pv && c.pv == c.vv) return {{" (Pads & Vias)", p}, {" (Track To Track)", c.tt}};
    out.push_back({" (Pads)", p});
    AddTriple(out, c.tt, c.tv, c.vv,
              {" (Tracks & Vias To Tracks & Vias)",
               {" (Tracks To Tracks & Vias)", " (Via To Via)"},
               {" (Via To Tracks & Vias)", " (Track To Track)"},
               {" (Track To Track)", " (Track To Via)", " (Via To Via)"}});
    return out;
  }
  if (c.tv == c.pv && c.pv == c.vv) {
    out.push_back({" (Vias)", c.tv});
    AddTriple(out, c.tt, c.tp, c.pp,
              {" (Tracks & Pads To Tracks & Pads)",
               {" (Tracks To Tracks & Pads)", " (Pad To Pad)"},
               {" (Pad To Tracks & Pads)", " (Track To Track)"},
               {" (Track To Track)", " (Track To Pads)", " (Pad To Pad)"}});
    return out;
  }
  return {{" (Track To Track)", c.tt}, {" (Track To Via)", c.tv}, {" (Track To Pad)", c.tp},
          {" (Pad To Pad)", c.pp},     {" (Pad To Via)", c.pv},   {" (Via To Via)", c.vv}};
}

// The object classes the words of one half of a suffix name: "Track" copper,
// "Pad" the plated and surface pads and plated holes, "Via" vias and plated
// holes; each class once, in the order the words give them.
std::vector<std::uint32_t> ClassesOfWords(const std::string& words) {
  std::vector<std::uint32_t> classes;
  const auto add = [&](std::initializer_list<std::uint32_t> codes) {
    for (std::uint32_t c : codes)
      if (std::find(classes.begin(), classes.end(), c) == classes.end()) classes.push_back(c);
  };
  if (words.find("Track") != std::string::npos) add({DRCClass_Copper});
  if (words.find("Pad") != std::string::npos)
    add({DRCClass_PlatedPad, DRCClass_SurfaceMountPad, DRCClass_PlatedHole});
  if (words.find("Via") != std::string::npos) add({DRCClass_Via, DRCClass_PlatedHole});
  return classes;
}

void AddClasses(const Tower* rule, std::uint16_t side, const std::vector<std::uint32_t>& classes) {
  Tower* t = NewestChildTower(rule, side);
  for (std::uint32_t c : classes) {
    Tower* entry = t ? InsertEntity(t, sizeof c, Type_DRCObjectClass, &c) : nullptr;
    ReleaseTower(&entry);
  }
  ReleaseTower(&t);
}

// A suffix without " To " names the sources alone; "X To Y" names both sides.
void FillSides(const Tower* rule, const char* suffix) {
  const std::string s(suffix);
  const std::size_t to = s.find(" To ");
  AddClasses(rule, Type_DRCRuleSources, ClassesOfWords(s.substr(0, to)));
  if (to != std::string::npos) AddClasses(rule, Type_DRCRuleTargets, ClassesOfWords(s.substr(to)));
}

void MakeClassRules(const Tower* ruleSet, const Tower* netClass, std::vector<ImportedRuleEntry>& entries) {
  const char* name = GetNewestChildText(netClass, Type_Name);
  const std::uint8_t* xref = ChildPayloadOfAtLeast(netClass, Type_Xref, 4);
  const std::uint32_t number = xref ? ReadU32(xref, 0) : 0;
  const ClassClearances c{ReadClassClearance(netClass, Type_TrackToTrack), ReadClassClearance(netClass, Type_TrackToVia),
                          ReadClassClearance(netClass, Type_TrackToPad),   ReadClassClearance(netClass, Type_PadToPad),
                          ReadClassClearance(netClass, Type_PadToVia),     ReadClassClearance(netClass, Type_ViaToVia)};
  for (const RuleShape& shape : ShapeClassRules(c)) {
    Tower* rule = AddImportedRule(ruleSet, name ? name : "", shape.suffix, shape.clearance);
    if (!rule) continue;
    FillSides(rule, shape.suffix);
    entries.push_back({rule, number, 0, shape.clearance, 0});
  }
}

// The class a net names in its track-to-track record; a net without a whole
// record is of class 0.
std::uint32_t NetClassOf(const Tower* net) {
  const std::uint8_t* p = ChildPayloadOfAtLeast(net, Type_TrackToTrack, sizeof(ClassClearanceRecord));
  return p ? ReadU32(p, offsetof(ClassClearanceRecord, netClass)) : 0;
}

// Gives every rule of the net's class the net, then removes the net's
// clearance records.
void AssignNet(const Tower* net, std::vector<ImportedRuleEntry>& entries) {
  const std::uint32_t number = NetClassOf(net);
  const char* name = GetNewestChildText(net, Type_NetName);
  auto it = std::lower_bound(entries.begin(), entries.end(), number,
                             [](const ImportedRuleEntry& e, std::uint32_t n) { return e.netClass < n; });
  for (; it != entries.end() && it->netClass == number; ++it) {
    it->used = 1;
    ++it->netCount;
    Tower* sources = name ? NewestChildTower(it->rule, Type_DRCRuleSources) : nullptr;
    Tower* entry = sources ? InsertEntity(sources, static_cast<std::uint32_t>(std::strlen(name) + 1), Type_DRCRuleNet, name)
                           : nullptr;
    ReleaseTower(&entry);
    ReleaseTower(&sources);
  }
  for (std::uint16_t code : {std::uint16_t{Type_TrackToTrack}, Type_TrackToPad, std::uint16_t{Type_TrackToVia},
                             Type_PadToPad, Type_PadToVia, std::uint16_t{Type_ViaToVia}})
    DeleteChildEntities(net, code);
}

void ReleaseEntries(std::vector<ImportedRuleEntry>& entries) {
  for (ImportedRuleEntry& e : entries) ReleaseTower(&e.rule);
  entries.clear();
}

}  // namespace

bool CompareImportedByClearance(const ImportedRuleEntry& a, const ImportedRuleEntry& b) {
  return a.clearance < b.clearance;
}

Tower* AddImportedRule(const Tower* ruleSet, const char* className, const char* suffix, std::uint32_t clearance) {
  if (!ruleSet) return nullptr;
  const DRCRule stored{0, kRuleDifferentNets, 1, kRuleUnitThou};
  Tower* rule = InsertEntity(ruleSet, sizeof stored, Type_DRCRule, &stored);
  if (!rule) return nullptr;
  const std::string name = std::string(className ? className : "") + (suffix ? suffix : "") + " (Imported Rule)";
  Tower* t = InsertEntity(rule, static_cast<std::uint32_t>(name.size() + 1), Type_Name, name.c_str());
  ReleaseTower(&t);
  const DRCRuleClearance value{clearance};
  t = InsertEntity(rule, sizeof value, Type_DRCRuleClearance, &value);
  ReleaseTower(&t);
  for (std::uint16_t side : {Type_DRCRuleSources, Type_DRCRuleTargets}) {
    t = InsertEmptyEntity(rule, side);
    ReleaseTower(&t);
  }
  return rule;
}

void ImportEarlierDRCRules(const Tower* design) {
  Tower* netlist = design ? OpenChildTower(design, Type_NetHierGroup) : nullptr;
  if (!netlist) return;
  std::vector<ImportedRuleEntry> entries;
  Tower* ruleSet = InsertEmptyEntity(design, Type_DRCRuleSet);
  Tower* classes = GetChildTower(netlist, Type_DRCRulesInfoHier);
  while (ruleSet && classes && FindNextEntity(classes)) MakeClassRules(ruleSet, classes, entries);
  ReleaseTower(&classes);

  if (entries.empty()) {
    // The empty set would be the newest and so the one in force.
    if (ruleSet) DeleteEntity(ruleSet);
    CreateDefaultDRCRules(design);
  } else {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ImportedRuleEntry& a, const ImportedRuleEntry& b) { return a.netClass < b.netClass; });
    std::uint32_t netCount = 0;
    Tower* nets = GetChildTower(netlist, Type_Net);
    while (nets && FindNextEntity(nets)) {
      AssignNet(nets, entries);
      ++netCount;
    }
    ReleaseTower(&nets);
    for (ImportedRuleEntry& e : entries)
      if (!e.used) DeleteEntity(e.rule);
    std::erase_if(entries, [](ImportedRuleEntry& e) {
      if (e.used) return false;
      ReleaseTower(&e.rule);
      return true;
    });
    std::stable_sort(entries.begin(), entries.end(), CompareImportedByClearance);
    for (const ImportedRuleEntry& e : entries) {
      if (e.netCount != netCount) continue;
      Tower* sources = NewestChildTower(e.rule, Type_DRCRuleSources);
      if (sources) DeleteChildEntities(sources, Type_DRCRuleNet);
      ReleaseTower(&sources);
    }
  }
  ReleaseEntries(entries);
  ReleaseTower(&ruleSet);
  DeleteChildEntities(netlist, Type_DRCRuleSet);
  ReleaseTower(&netlist);
}
