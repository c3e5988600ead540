// What loading and deleting schematic symbol definitions tell the Component
// Bin pane, which lists the definitions of the active schematic: a
// definition loaded into the schematic (message 1125) or deleted from it
// (1126). The pane defines them (ui/component_bin_definitions.cpp).
#pragma once

struct Tower;

void ComponentBinAddDefinition(const Tower* definition);
void ComponentBinRemoveDefinition(const Tower* definition);
