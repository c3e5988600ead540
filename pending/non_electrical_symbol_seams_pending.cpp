// The program's stand-in for the symbol editor's non-electrical test
// (objects/options_menu_seams.h) until it lands: every symbol is electrical.
#include "objects/options_menu_seams.h"

int IsNonElectricalSymbol(const Tower*) { return 0; }
