// The symbols the PCB command handler places: Get Symbol (Shift + K), where
// the placed symbol of a designator is selected and brought under the
// cursor, or an unplaced one of the netlist hangs on the cursor; and a
// chosen mechanical symbol, which hangs on the cursor without a designator.
// A file of its own, since the command handler's tests answer these calls.
#include "edit/object_select.h"
#include "edit/symbol_by_name.h"
#include "edit/window_data.h"
#include "objects/walker.h"
#include "pcb/imported_netlist.h"
#include "pcb/pcb_command_seams.h"
#include "pcb/symbol_mapping.h"
#include "store/tower.h"

int GetSymbolByDesignator(HWND window, const Tower* design, const char* designator) {
  if (!ActiveWindowData || !design || !designator || !*designator) return 0;
  if (Tower* placed = FindPlacedSymbol(design, designator)) {
    ClearSelection();
    SelectObject(placed, 0);
    ShowPlacedSymbol(window, placed);
    ReleaseTower(&placed);
    return 1;
  }
  return PlaceMappedSymbol(window, designator);
}

void BeginPlaceMechanicalSymbol(HWND window, const Tower* definition) {
  if (!ActiveWindowData || !StartSymbolPlacement(window, definition, nullptr)) return;
  EnterSymbolPlacingMode(*ActiveWindowData);
}
