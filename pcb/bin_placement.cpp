// A netlist component dropped from the Component Bin on a board: its mapped
// definition follows the cursor under the component's designator, as a
// choice of Insert Symbol does. A file of its own, since the bin's tests
// answer this call themselves.
#include "pcb/symbol_mapping.h"
#include "platform/user.h"
#include "ui/bin_editor_seams.h"

int PlaceComponentFromBin(HWND window, const BinPlacement* placement) {
  // A component without a footprint cannot be placed from the bin.
  if (!placement || !placement->definition) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
  }
  const ChosenSymbol choice{placement->designator, placement->definition};
  return BeginPlaceChosenSymbol(window, &choice);
}
