#include "scripting/script_design.h"

#include "edit/window_data.h"
#include "objects/type_codes.h"
#include "store/tower.h"

Tower* AncestorOfType(const Tower* t, std::uint16_t code) {
  if (!t) return nullptr;
  // By the entities the levels stand on: a walk's levels match any code.
  for (int k = t->lastLevel; k >= 0; --k) {
    const Entity* e = LevelEntity(t->levels[k]);
    if (e && e->typeCode == code) return DuplicateTowerToLevel(t, static_cast<std::uint8_t>(k));
  }
  return nullptr;
}

Tower* ActiveSchematic() {
  return ActiveWindowData ? AncestorOfType(ActiveWindowData->design, Type_Schematic) : nullptr;
}
