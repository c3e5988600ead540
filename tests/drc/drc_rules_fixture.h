// A PCB design in the tower with a netlist, placed symbols and rule records
// built by hand, active in a PCB window block, for the rule tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "drc/drc_rules.h"
#include "edit/window_data.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "platform/responder.h"
#include "store/node_pool.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"

namespace drctest {

inline void Release(Tower* t) { ReleaseTower(&t); }

inline void AddText(const Tower* parent, std::uint16_t code, const std::string& text) {
  Release(InsertEntity(parent, static_cast<std::uint32_t>(text.size() + 1), code, text.c_str()));
}
inline void AddU32(const Tower* parent, std::uint16_t code, std::uint32_t value) {
  Release(InsertEntity(parent, sizeof value, code, &value));
}

// A record as a file may hold it: `claimed` (at most 12) bytes of payload,
// though the bytes up to 12 are there in memory. The entity takes the
// smallest chunk, which a payload of up to 12 bytes needs too, so freeing it
// by its claimed size returns the chunk it has.
inline void InsertClaimed(const Tower* parent, std::uint16_t code, const void* bytes, std::uint32_t size,
                          std::uint32_t claimed) {
  Tower* t = InsertEmptyEntity(parent, code);
  Entity* e = TowerEntity(t);
  std::memcpy(EntityPayload(e), bytes, size);
  e->payloadSize = claimed;
  ReleaseTower(&t);
}

// The names a side gives: object classes, net or net-group names, and
// designators or component-group names.
struct Side {
  std::vector<std::uint32_t> classes;
  std::vector<std::string> nets;
  std::vector<std::string> components;
};

struct RuleSpec {
  std::string name;
  DRCRule rule;
  std::uint32_t clearance;
  Side sources, targets;
  std::vector<std::uint8_t> layers;
};

inline std::vector<std::string> Texts(const Tower* parent, std::uint16_t code) {
  std::vector<std::string> texts;
  Tower* t = parent ? GetChildTower(parent, code) : nullptr;
  while (t && FindNextEntity(t)) texts.insert(texts.begin(), reinterpret_cast<const char*>(TowerPayload(t)));
  ReleaseTower(&t);
  return texts;  // oldest first
}

class RuleDesign : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTowerStore();
    design = towertest::NewTopLevelEntity(Type_PCB);
    window.design = design;
    ActiveWindowData = &window;
    pl3::ClearResponderRecords();
  }
  void TearDown() override {
    ActiveWindowData = nullptr;
    ReleaseTower(&netlist);
    DeleteEntity(design);
    ReleaseTower(&design);
  }

  Tower* Netlist() {
    if (!netlist) netlist = InsertEmptyEntity(design, Type_NetHierGroup);
    return netlist;
  }
  // A net of the netlist with its Net Info number (0: none) and name.
  Tower* AddNet(std::uint32_t number, const std::string& name) {
    Tower* net = InsertEmptyEntity(Netlist(), Type_Net);
    if (number) {
      const std::uint32_t info[2] = {number, 0};
      Release(InsertEntity(net, sizeof info, Type_NetInfo, info));
    }
    AddText(net, Type_NetName, name);
    return net;
  }
  // A placed symbol with its designator; returns its node reference.
  std::uint32_t PlaceSymbol(const std::string& designator) {
    Tower* symbol = InsertEmptyEntity(design, Type_SymbolInstance);
    Tower* group = InsertEmptyEntity(symbol, Type_Designator);
    AddText(group, Type_DesignatorString, designator);
    Release(group);
    const std::uint32_t ref = LastLevel(symbol).entity;
    Release(symbol);
    return ref;
  }

  Tower* NewRuleSet() { return InsertEmptyEntity(design, Type_DRCRuleSet); }
  static void AddGroup(const Tower* set, std::uint16_t code, std::uint16_t memberCode, const std::string& name,
                       std::initializer_list<const char*> members) {
    Tower* g = InsertEntity(set, static_cast<std::uint32_t>(name.size() + 1), code, name.c_str());
    for (const char* m : members) AddText(g, memberCode, m);
    Release(g);
  }
  static void AddSide(const Tower* rule, std::uint16_t code, const Side& side) {
    Tower* s = InsertEmptyEntity(rule, code);
    for (std::uint32_t c : side.classes) AddU32(s, Type_DRCObjectClass, c);
    for (const std::string& n : side.nets) AddText(s, Type_DRCRuleNet, n);
    for (const std::string& c : side.components) AddText(s, Type_DRCRuleComponent, c);
    Release(s);
  }
  static void AddRule(const Tower* set, const RuleSpec& r) {
    Tower* rule = InsertEntity(set, sizeof r.rule, Type_DRCRule, &r.rule);
    AddText(rule, Type_Name, r.name);
    AddU32(rule, Type_DRCRuleClearance, r.clearance);
    for (std::uint8_t layer : r.layers) Release(InsertEntity(rule, 1, Type_DRCRuleLayer, &layer));
    AddSide(rule, Type_DRCRuleSources, r.sources);
    AddSide(rule, Type_DRCRuleTargets, r.targets);
    Release(rule);
  }

  Tower* design = nullptr;
  Tower* netlist = nullptr;
  CurrentWindowData window{kEditorPcb};
};

}  // namespace drctest
