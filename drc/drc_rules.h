// The clearance rules a board carries in its tower: a rule set (7000) of
// rules (7001), each with its name, clearance, layers and the two sides it
// holds apart, and the net and component groups the sides may name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

struct Tower;

constexpr std::uint16_t Type_DRCRuleSet = 7000;
constexpr std::uint16_t Type_DRCRule = 7001;
constexpr std::uint16_t Type_DRCNetGroup = 7002;
constexpr std::uint16_t Type_DRCComponentGroup = 7003;
constexpr std::uint16_t Type_DRCRuleSources = 7004;
constexpr std::uint16_t Type_DRCRuleTargets = 7005;
constexpr std::uint16_t Type_DRCRuleLayer = 7020;
constexpr std::uint16_t Type_DRCRuleComponent = 7021;
constexpr std::uint16_t Type_DRCRuleNet = 7022;
constexpr std::uint16_t Type_DRCRuleClearance = 7023;
constexpr std::uint16_t Type_DRCObjectClass = 7024;

// NetMode: the rule holds only items on one net, only items on different
// nets, or any two items.
constexpr std::uint32_t kRuleSameNet = 1;
constexpr std::uint32_t kRuleDifferentNets = 2;
constexpr std::uint32_t kRuleAnyNets = 3;
// The clearance's display unit in the rule editor.
constexpr std::uint32_t kRuleUnitThou = 4;
constexpr std::uint32_t kRuleUnitMillimetre = 5;

// Object classes a side may name.
enum DRCObjectClass : std::uint32_t {
  DRCClass_Copper = 1,
  DRCClass_Via = 2,
  DRCClass_PlatedPad = 3,
  DRCClass_SurfaceMountPad = 4,
  DRCClass_PlatedHole = 5,
  DRCClass_NonPlatedHole = 6,
  DRCClass_BoardOutline = 7,
  DRCClass_PlatedSlot = 8,
  DRCClass_NonPlatedSlot = 9,
};
constexpr std::uint32_t kDRCClassCount = 9;

// The label of an object class as the rule editor shows it, or null for a
// code outside 1 to 9.
const char* DRCObjectClassLabel(std::uint32_t objectClass);

#pragma pack(push, 1)
// The payload of a rule (7001).
struct DRCRule {
  std::uint32_t order;    // rules are tried in ascending order
  std::uint32_t netMode;  // kRule...Net(s)
  std::uint32_t active;   // non-zero: the rule takes part in checking
  std::uint32_t unit;     // kRuleUnit...
};
static_assert(sizeof(DRCRule) == 16);
static_assert(offsetof(DRCRule, active) == 8);

// The payload of a rule's clearance (7023) and of an object class (7024) a
// side names.
struct DRCRuleClearance {
  std::uint32_t clearance;
};
struct DRCRuleObjectClass {
  std::uint32_t objectClass;
};
// The payload of a layer the rule is limited to (7020): an index into the
// layer table.
struct DRCRuleLayer {
  std::uint8_t layer;
};
// Records without a payload: the rule set (7000, children its rules and
// groups) and a rule's two sides, sources (7004) and targets (7005).
struct DRCRuleSet {};
struct DRCRuleSources {};
struct DRCRuleTargets {};
// Records whose payload is a NUL-terminated name, running past the first
// byte: a side's net (7022, a net group or a net) and component (7021, a
// component group or a designator), and the name of a net group (7002,
// children Net Name texts, 131) or a component group (7003, children
// Imported Designator texts, 244).
struct DRCRuleNet {
  char name[1];
};
struct DRCRuleComponent {
  char name[1];
};
struct DRCNetGroup {
  char name[1];
};
struct DRCComponentGroup {
  char name[1];
};
#pragma pack(pop)
static_assert(sizeof(DRCRuleClearance) == 4 && sizeof(DRCRuleObjectClass) == 4 && sizeof(DRCRuleLayer) == 1);
static_assert(std::is_empty_v<DRCRuleSet> && std::is_empty_v<DRCRuleSources> && std::is_empty_v<DRCRuleTargets>);
static_assert(sizeof(DRCRuleNet) == 1 && sizeof(DRCRuleComponent) == 1 && sizeof(DRCNetGroup) == 1 &&
              sizeof(DRCComponentGroup) == 1);

// A new rule set under the design with the three rules every new board
// starts with: "Default Rule" (8 thou between different nets), "Board
// Outline" (8 thou from the board outline to everything else) and "Drills
// Too Close" (0.5 mm between holes).
void CreateDefaultDRCRules(const Tower* design);
