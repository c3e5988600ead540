// The names undo steps give the items they insert or delete.
#pragma once
#include <cstdint>

// The type name of the code (GetTypeName), or for the keepouts, outlines and
// slots past the type-name table the name the program shows for them
// elsewhere ("Polygon Keepout", not "41").
const char* GetUndoTypeName(std::uint16_t code);
