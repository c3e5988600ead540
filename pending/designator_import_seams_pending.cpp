// The program's stand-in for the attribute copy of symbol placement
// (edit/placing_seams.h) until the netlist code lands: no attributes are
// copied.
#include "edit/placing_seams.h"

void CopyImportedAttributes(const Tower*, const Tower*) {}
