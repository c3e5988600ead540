// A new schematic: the Schematic record (103) and the records it starts with,
// which the schematic window's first page and the New Schematic command build on.
#pragma once
#include <cstdint>

struct Tower;

// Inserts a Schematic under the parent (a new document root when the parent
// is null) with, in this order: the modified note, 11004 = -1, the page
// counter 11001 = 1, the attribute-id counter 11024 = 0, an empty 242, the
// global nets "VCC" and "GND" (each 11019 = 1), 10002 = 17 and the two
// attribute-control lists; returns its Tower, which the caller releases.
Tower* CreateSchematicRecord(const Tower* parent);
// Inserts a list record of the code (12057 or 12058) under the schematic
// holding two inherit-name texts (12056, with their NUL), first then second.
void AddNameList(const Tower* schematic, std::uint16_t code, const char* first, const char* second);
