// The program's stand-in for the net mapping of a placed symbol
// (edit/placing_seams.h) until the PCB editor's netlist mapping lands: the
// pads keep the nets they have.
#include "edit/placing_seams.h"

void AddSymbolNetMapping(const Tower*, const Tower*) {}
