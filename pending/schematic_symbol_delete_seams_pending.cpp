// The program's stand-in for the schematic editor's symbol delete
// (edit/picked_delete_seams.h) until it lands: the symbol stays as it is.
#include "edit/picked_delete_seams.h"

int DeleteSchematicSymbolWithUndo(const Tower*) { return 0; }
