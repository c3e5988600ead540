// Placing a schematic symbol's pin and the check for pins standing on each
// other.
#include <cstdint>

#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "library/function_table.h"
#include "library/pin_dialogs.h"
#include "objects/editor_modes.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "store/node_pool.h"
#include "store/tower.h"

int BeginPinPlacement(HWND window, const pl3::Point* point, const Tower* pin) {
  CurrentWindowData* w = ActiveWindowData;
  std::int32_t x = 0, y = 0;
  if (!w || !point || !TowerEntity(pin) || GetPinOrigin(pin, &x, &y)) return 0;
  x = point->x;
  y = point->y;
  SnapXYFine(&x, &y);
  SetTowerOrigin(pin, x, y);
  ReleaseTower(&w->TemporaryEntity);
  w->TemporaryEntity = DuplicateTower(pin);
  w->EditMode = Mode_NewPin;
  GhostCurrentMode(window);
  return 1;
}

bool PinSharesPosition(const Tower* pin) {
  const Entity* own = TowerEntity(pin);
  std::int32_t x = 0, y = 0;
  if (!own || pin->lastLevel == 0 || !GetPinOrigin(pin, &x, &y)) return false;
  Tower* design = DuplicateTowerToLevel(pin, static_cast<std::uint8_t>(pin->lastLevel - 1));
  Tower* pins = design ? GetChildTower(design, Type_SymbolPin) : nullptr;
  bool shared = false;
  while (!shared && pins && FindNextEntity(pins)) {
    const Entity* other = TowerEntity(pins);
    std::int32_t ox = 0, oy = 0;
    shared = other != own && !(other->flags & kEntitySelected) && GetPinOrigin(pins, &ox, &oy) && ox == x && oy == y;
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
