// The clean-up of a board's symbol definitions when it is opened: those no
// placed symbol and no netlist mapping names go, and so do the mappings that
// name nothing.
#include "pcb/symbol_definitions.h"

void PurgeUnusedSymbolDefinitions(const Tower* design) {
  // A board just loaded has an empty undo history, so what keeps a
  // definition here is a placed symbol or a mapping; a history entry would
  // keep one too, for Undo to put its symbol back.
  DeleteUnusedSymbolDefinitions(design);
  DropInvalidDefinitionLinks(design);
}
