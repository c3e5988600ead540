// Placing a schematic symbol's pin.
#include <cstdint>

#include "edit/engine_seams.h"
#include "draw/symbol_drawing.h"
#include "edit/insert_pin_seams.h"
#include "edit/window_data.h"
#include "library/function_table.h"
#include "library/pin_dialogs.h"
#include "library/schematic_symbol_window.h"
#include "objects/design_walks.h"
#include "edit/edit_modes.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "store/tower.h"

namespace {

// Starts and finishes putting an unplaced pin at the cursor. BeginPinPlacement gives the pin a
// snapped origin, leaves a duplicate in TemporaryEntity and enters Mode_NewPin. Ghosting, dragging
// and accepting go through the PinPlacement table, which InstallPinPlacementHandlers must have
// filled before.
void GhostPinOrigin(HDC dc, const Tower* pin) { DrawOriginSquare(dc, pin); }

void DragPinOrigin(HDC dc, const Tower* pin, pl3::Point cursor) {
  OriginDrag drag{{0, 0}, cursor, cursor};
  DragOrigin(dc, pin, &drag);
}

}  // namespace

int BeginPinPlacement(HWND window, const pl3::Point* point, const Tower* pin) {
  CurrentWindowData* w = ActiveWindowData;
  std::int32_t x = 0, y = 0;
  // A pin that already has an origin is refused. On 0, neither the pin nor the window data has
  // been changed.
  if (!w || !point || !TowerEntity(pin) || GetPinOrigin(pin, &x, &y)) return 0;
  x = point->x;
  y = point->y;
  SnapXYFine(&x, &y);
  SetTowerOrigin(pin, x, y);
  // The earlier temporary entity is released before its pointer is overwritten, or its hold would
  // be lost.
  ReleaseTower(&w->TemporaryEntity);
  w->TemporaryEntity = DuplicateTower(pin);
  w->EditMode = Mode_NewPin;
  GhostCurrentMode(window);
  return 1;
}

void AcceptPinPlacement(HWND window, const Tower* pin) {
  if (!TowerEntity(pin)) return;
  RecordDesignChange();
  AutoLabelPin(pin);
  // Drawn once its labels are added: the pin shows with them at once.
  RedrawView(window);
}

void InstallPinPlacementHandlers() { PinPlacement = {&GhostPinOrigin, &DragPinOrigin, &AcceptPinPlacement}; }
