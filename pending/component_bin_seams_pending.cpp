// The program's stand-ins for what the schematic's definition loading tells
// the Component Bin pane (schematic/component_bin_seams.h) until the pane
// lands: the pane is told nothing.
#include "schematic/component_bin_seams.h"

void ComponentBinAddDefinition(const Tower*) {}
void ComponentBinRemoveDefinition(const Tower*) {}
