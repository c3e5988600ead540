// Look-ups between net numbers and net names over a design's netlist. Nets
// without a Net Info or a Net Name are passed over by the look-ups by number.
#pragma once
#include <cstdint>

struct Tower;

// The Net Name text of the first net of the active design's netlist whose
// number is netNumber; null when none or when there is no netlist.
const char* GetNetNameFromId(std::uint32_t netNumber);
// The same, "Unknown net" when no net has the number.
const char* GetNetNameOrUnknown(std::uint32_t netNumber);
// The same search over the Net children of a given Tower (a Net Hier Group).
const char* GetNetNameFromIdInTower(std::uint32_t netNumber, const Tower* nets);
// The number of the first Net child of the Tower whose name equals the text
// exactly (case-sensitive); a net without Net Info gets a new number. 0 when
// no net has the name.
std::uint32_t GetNetIdFromName(const char* name, const Tower* nets);

// IsDesignatorImported (edit/placing_seams.h, drc/designator_lookup.cpp): 1
// when the text equals an Imported Designator of the active design's
// netlist, byte for byte.
