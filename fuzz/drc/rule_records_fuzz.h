// Building a board's rule records from fuzz bytes, shared by the fuzzers of
// the rules and of the rule editor. Records of up to 12 bytes keep their
// exact size, as a file may hold them, so every reader must stop at the
// payload's end.
#pragma once
#include <cstdint>

#include "drc/drc_rules.h"
#include "fuzz/drc/fuzz_records.h"
#include "objects/type_codes.h"
#include "store/tower.h"

// Inserts a record of the given payload, its size kept exact when short.
inline Tower* Insert(const Tower* parent, std::uint16_t code, const std::uint8_t* bytes, std::uint32_t length) {
  return InsertFuzzRecord(parent, code, bytes, length);
}

inline void Keep(Tower** slot, Tower* t) {
  if (!t) return;
  ReleaseTower(slot);
  *slot = t;
}

// Where rule records go, each the newest of its kind.
struct RulePlaces {
  Tower* ruleSet = nullptr;
  Tower* rule = nullptr;
  Tower* side = nullptr;
  Tower* group = nullptr;
  ~RulePlaces() {
    for (Tower** t : {&ruleSet, &rule, &side, &group}) ReleaseTower(t);
  }
};

// Selectors 0 to 7 (of selector % 16): a rule set under the design, a rule,
// its name or clearance, a layer, a side, a side's class, net or component,
// a net or component group, a group's member. False for other selectors.
inline bool AddRuleRecord(const Tower* design, RulePlaces& p, std::uint8_t selector, const std::uint8_t* bytes,
                          std::uint32_t length) {
  Tower* t = nullptr;
  switch (selector % 16) {
    case 0: Keep(&p.ruleSet, InsertEmptyEntity(design, Type_DRCRuleSet)); return true;
    case 1: Keep(&p.rule, Insert(p.ruleSet, Type_DRCRule, bytes, length)); return true;
    case 2: t = Insert(p.rule, selector & 0x80 ? std::uint16_t{Type_Name} : Type_DRCRuleClearance, bytes, length); break;
    case 3: t = Insert(p.rule, Type_DRCRuleLayer, bytes, length); break;
    case 4: Keep(&p.side, p.rule ? InsertEmptyEntity(p.rule, selector & 0x80 ? Type_DRCRuleTargets : Type_DRCRuleSources) : nullptr); return true;
    case 5: {
      const std::uint16_t codes[] = {Type_DRCObjectClass, Type_DRCRuleNet, Type_DRCRuleComponent, Type_DRCObjectClass};
      t = Insert(p.side, codes[(selector >> 6) & 3], bytes, length);
      break;
    }
    case 6: Keep(&p.group, Insert(p.ruleSet, selector & 0x80 ? Type_DRCComponentGroup : Type_DRCNetGroup, bytes, length)); return true;
    case 7: t = Insert(p.group, selector & 0x80 ? std::uint16_t{Type_ImportedDesignator} : std::uint16_t{Type_NetName}, bytes, length); break;
    default: return false;
  }
  ReleaseTower(&t);
  return true;
}
