// What the editing engine tells the Component Bin pane, sent through the
// pane's client (nothing happens while the pane does not exist): placed marks
// and symbols added on a board. A file of its own: the engine's tests answer
// these calls themselves. The other senders are component_bin_additions.cpp
// and ui/component_bin_removal.cpp, for the same reason.
#include "edit/status_seams.h"
#include "objects/designators.h"
#include "objects/symbol_instances.h"
#include "edit/component_bin_messages.h"

namespace {

// A placed symbol marked as a non-electrical symbol has no component.
void SendPlacedState(const Tower* instance, LPARAM placed) {
  if (!instance || (GetInstanceDefinitionFlag(instance) & 1)) return;
  const char* designator = GetInstanceDesignatorText(instance);
  if (!designator) return;
  Docking_SendToPaneClient(Pane_ComponentBin, kBinSetPlaced, reinterpret_cast<WPARAM>(designator), placed);
}

}  // namespace

void ComponentBinMarkPlaced(const Tower* instance) { SendPlacedState(instance, 1); }

void ComponentBinMarkUnplaced(const Tower* instance) { SendPlacedState(instance, 0); }

// A symbol placed on a board under a designator the netlist did not know:
// its new Imported Symbol joins the bin, placed.
void ComponentBinAddSymbol(const Tower*, const Tower* importedSymbol, const char* designator) {
  if (importedSymbol) {
    ComponentBinAddComponent(importedSymbol);
  } else if (designator) {
    ComponentBinAddEntry(designator, "", "");
  }
}
