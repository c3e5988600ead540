// What the editors tell the Component Bin pane, sent through the pane's
// client (nothing happens while the pane does not exist). A file of its own:
// the editors' tests answer these calls themselves.
#include "edit/status_seams.h"
#include "objects/designators.h"
#include "objects/symbol_instances.h"
#include "pcb/net_editing_seams.h"
#include "ui/component_bin.h"

namespace {

// A placed symbol marked as a non-electrical symbol has no component.
void SendPlacedState(const Tower* instance, LPARAM placed) {
  if (!instance || (GetInstanceDefinitionFlag(instance) & 1)) return;
  const char* designator = GetInstanceDesignatorText(instance);
  if (!designator) return;
  Docking_SendToPaneClient(Pane_ComponentBin, kBinSetPlaced, reinterpret_cast<WPARAM>(designator), placed);
}

void SendAddition(const ComponentBinAddition& addition) {
  Docking_SendToPaneClient(Pane_ComponentBin, kBinAdd, reinterpret_cast<WPARAM>(&addition), 0);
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

void ComponentBinAddComponent(const Tower* component) {
  if (component) SendAddition({component, nullptr, nullptr, nullptr});
}

void ComponentBinAddEntry(const char* designator, const char* value, const char* name) {
  if (designator) SendAddition({nullptr, designator, value, name});
}

void ComponentBinRemoveComponent(const char* designator) {
  if (designator)
    Docking_SendToPaneClient(Pane_ComponentBin, kBinRemove, reinterpret_cast<WPARAM>(designator), kBinRemoveByDesignator);
}

void ComponentBinRemoveDefinition(const Tower* definition) {
  if (definition)
    Docking_SendToPaneClient(Pane_ComponentBin, kBinRemove, reinterpret_cast<WPARAM>(definition), kBinRemoveByDefinition);
}
