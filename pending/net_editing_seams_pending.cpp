// The program's stand-in for what the net-editing tool asks of the component
// bin (pcb/net_editing_seams.h) until the bin lands: the bin is left alone.
#include "pcb/net_editing_seams.h"

void ComponentBinRemoveComponent(const char*) {}
