// Whether a PCB symbol is mechanical: bit 0 of its options word (10318),
// which the symbol editor's type switch sets; its pads carry no names then.
#include "objects/options_menu_seams.h"
#include "objects/symbol_instances.h"

int IsNonElectricalSymbol(const Tower* design) { return (GetSymbolOptions(design) & 1) ? 1 : 0; }
