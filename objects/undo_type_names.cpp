/*
 * Puts names for eight codes between 41 and 49 in front of GetTypeName, which would give only
 * their numbers.
 */
#include "objects/undo_type_names.h"

#include "objects/type_codes.h"

// Alone in its file: tests that fake GetTypeName link this one beside it.
const char* GetUndoTypeName(std::uint16_t code) {
  switch (code) {
    case Type_PolygonKeepout: return "Polygon Keepout";
    case Type_PolygonViaKeepout: return "Polygon Via Keepout";
    case Type_PolygonPlacementKeepout: return "Polygon Placement Keepout";
    case Type_ComponentPlacementOutline: return "Component Placement Outline";
    case Type_ComponentBodyOutline: return "Component Body Outline";
    case Type_PlatedSlot: return "Plated Slot";
    case Type_NonPlatedSlot: return "Non Plated Slot";
    case Type_PolygonWiringKeepout: return "Polygon Wiring Keepout";
    // Codes 40 and 48 also land here and read "40" and "48"; such built texts last only until
    // GetTypeName builds another.
    default: return GetTypeName(code);
  }
}
