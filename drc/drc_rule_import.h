// Clearance rules of designs from the earlier generation: each net class of
// the netlist held six clearances and each net named its class. The import
// turns every class into rules limited to the class's nets, whose object
// classes follow from which of the six clearances are equal.
#pragma once
#include <cstdint>

struct Tower;

// The clearance records of a net class (273, all six) and of a net (132
// only): the second word is the clearance; in a net's track-to-track record
// the third word is the number of the net's class.
constexpr std::uint16_t Type_TrackToPad = 153;
constexpr std::uint16_t Type_PadToPad = 154;
constexpr std::uint16_t Type_PadToVia = 155;
// The clearance a missing record stands for: 8 thou.
constexpr std::uint32_t kImportedDefaultClearance = 292'608;

#pragma pack(push, 1)
struct ClassClearanceRecord {
  std::uint32_t reserved;
  std::uint32_t clearance;
  std::uint32_t netClass;  // read from a net's track-to-track record only
};
#pragma pack(pop)
static_assert(sizeof(ClassClearanceRecord) == 12);

// One rule the import made.
struct ImportedRuleEntry {
  Tower* rule;             // owned
  std::uint32_t netClass;
  std::uint32_t used;      // a net of the class was found
  std::uint32_t clearance;
  std::uint32_t netCount;  // nets of the class
};

// Orders entries by ascending clearance.
bool CompareImportedByClearance(const ImportedRuleEntry& a, const ImportedRuleEntry& b);

// A rule under the rule set named "<className><suffix> (Imported Rule)":
// Order 0, different nets, active, unit thou, the clearance and empty
// source and target sides. The caller owns the returned Tower.
Tower* AddImportedRule(const Tower* ruleSet, const char* className, const char* suffix, std::uint32_t clearance);

// Replaces the net classes of the design's netlist by a new rule set: the
// rules of each class name its nets on their source side (no nets when the
// rule covers every net); rules of classes without nets are dropped. The
// nets lose their clearance records, and rule sets under the netlist group
// are deleted. With no class at all the design gets the default rules; with
// no netlist nothing happens.
void ImportEarlierDRCRules(const Tower* design);
