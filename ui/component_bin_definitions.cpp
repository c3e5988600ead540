// A schematic symbol definition loaded into the schematic (1125) or deleted
// from it (1126), as the definition loading and the Component Bin dialog
// tell the pane (schematic/component_bin_seams.h). A file of its own: the
// schematic's tests answer these calls themselves.
#include "edit/status_seams.h"
#include "schematic/component_bin_seams.h"
#include "ui/component_bin.h"

void ComponentBinAddDefinition(const Tower* definition) { ComponentBinAddComponent(definition); }

void ComponentBinRemoveDefinition(const Tower* definition) {
  if (definition)
    Docking_SendToPaneClient(Pane_ComponentBin, kBinRemove, reinterpret_cast<WPARAM>(definition), kBinRemoveByDefinition);
}
