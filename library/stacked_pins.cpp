// Pins standing on each other: the check the editing engine makes before it
// accepts a moved selection in a schematic symbol. It reads the store alone,
// so that the engine's programs link it without the dialogs.
#include "edit/stacked_pin_seams.h"

#include <cstdint>

#include "edit/window_data.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "store/node_pool.h"
#include "store/tower.h"

namespace {

bool OriginOf(const Tower* pin, std::int32_t* x, std::int32_t* y) {
  const std::uint8_t* origin = ChildPayloadOfAtLeast(pin, Type_Origin, 8);
  if (!origin) return false;
  *x = static_cast<std::int32_t>(ReadU32(origin, 0));
  *y = static_cast<std::int32_t>(ReadU32(origin, 4));
  return true;
}

}  // namespace

bool PinSharesPosition(const Tower* pin) {
  const Entity* own = TowerEntity(pin);
  std::int32_t x = 0, y = 0;
  if (!own || pin->lastLevel == 0 || !OriginOf(pin, &x, &y)) return false;
  Tower* design = DuplicateTowerToLevel(pin, static_cast<std::uint8_t>(pin->lastLevel - 1));
  Tower* pins = design ? GetChildTower(design, Type_SymbolPin) : nullptr;
  bool shared = false;
  while (!shared && pins && FindNextEntity(pins)) {
    const Entity* other = TowerEntity(pins);
    std::int32_t ox = 0, oy = 0;
    shared = other != own && !(other->flags & kEntitySelected) && OriginOf(pins, &ox, &oy) && ox == x && oy == y;
  }
  ReleaseTower(&pins);
  ReleaseTower(&design);
  return shared;
}

bool SelectionHasStackedPin(const SelectionInfo* list) {
  for (const SelectionInfo* s = list; s; s = s->next) {
    const Entity* e = TowerEntity(s->workingCopy);
    if (e && e->typeCode == Type_SymbolPin && PinSharesPosition(s->workingCopy)) return true;
  }
  return false;
}
