// A netlist component taken out of the Component Bin pane by designator (the
// net-editing tool's call, pcb/net_editing_seams.h). A file of its own: the
// net-editing tests answer it themselves.
#include "edit/status_seams.h"
#include "pcb/net_editing_seams.h"
#include "ui/component_bin.h"

void ComponentBinRemoveComponent(const char* designator) {
  if (designator)
    Docking_SendToPaneClient(Pane_ComponentBin, kBinRemove, reinterpret_cast<WPARAM>(designator), kBinRemoveByDesignator);
}
