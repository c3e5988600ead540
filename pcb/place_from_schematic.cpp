// Place From Schematic at the cursor: the pin, pad or schematic symbol under
// it leads to the PCB symbol the netlist maps its designator to. A file of
// its own, since the engine's tests answer this call themselves.
#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "objects/item_picking.h"
#include "objects/type_codes.h"
#include "pcb/imported_netlist.h"
#include "platform/user.h"
#include "store/tower.h"

void PlaceFromSchematic(HWND window, ButtonRecord* button) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || !button) return;
  // The candidates of a probe: a symbol pin, a schematic symbol's drawing, a placed pad.
  Tower* hit = FindClosestOfCodes(button->Cursor.x, button->Cursor.y, 1,
                                  {Type_SymbolPin, Type_SchematicSymbol, Type_PadStackInstanceInfo});
  if (!hit) {
    MessageBeep(0);
    return;
  }
  PlaceFromSchematicHit(window, hit);
  ReleaseTower(&hit);
}
