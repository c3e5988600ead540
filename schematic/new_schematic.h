// A new schematic: the Schematic record (103) and the records it starts with,
// which the schematic window's first page and the New Schematic command build on.
#pragma once
#include <cstdint>

struct Tower;

// Records of a schematic that the window and its commands read.
constexpr std::uint16_t kRecordSymbolSerialCounter = 11004;  // u32, -1 in a new schematic
constexpr std::uint16_t kRecordGlobalNetList = 11017;        // holds one 11018 per global net
constexpr std::uint16_t kRecordGlobalNetName = 11018;        // the net's name, with its 11019 value
constexpr std::uint16_t kRecordGlobalNetValue = 11019;       // u32
constexpr std::uint16_t kRecordInheritName = 12056;          // a name of an inheritance list
constexpr std::uint16_t kRecordFootprintExclusions = 12057;  // the names items other than symbols keep
constexpr std::uint16_t kRecordSymbolExclusions = 12058;     // the names placed symbols keep

// Inserts a Schematic under the parent (a new document root when the parent
// is null) with, in this order: the modified note, 11004 = -1, the page
// counter 11001 = 1, the attribute-id counter 11024 = 0, an empty 242, the
// global nets "VCC" and "GND" (each 11019 = 1), 10002 = 17 and the two
// attribute-control lists; returns its Tower, which the caller releases.
Tower* CreateSchematicRecord(const Tower* parent);
