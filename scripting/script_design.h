// The parts of the active design that scripts reach: the design of the
// active document window, its Schematic, and the ancestors of an entity.
#pragma once
#include <cstdint>

struct Tower;

// The schematic's last chosen BOM file (11038): the full path, NUL-terminated.
inline constexpr std::uint16_t Type_LastBomFile = 11038;

// A new Tower on the nearest entity of the code on t's path (t's own entity
// included), or null when the path holds none. The caller releases it.
Tower* AncestorOfType(const Tower* t, std::uint16_t code);
// The Schematic (103) of the active window's design, or null. The caller
// releases it.
Tower* ActiveSchematic();
