// The program's stand-in for the PCB editor's answer to the selection
// (edit/selection_services.h) until it lands: the window never places
// symbols by hand.
#include "edit/selection_services.h"

int IsManualPlacementState() { return 0; }
