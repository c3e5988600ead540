// The program's stand-in for the insertion of a schematic symbol dropped on a
// schematic window (schematic/schematic_drop_seams.h) until the symbol
// insertion lands: it beeps and begins nothing.
#include "platform/user.h"
#include "schematic/schematic_drop_seams.h"

int InsertDroppedSchematicSymbol(HWND, CurrentWindowData&, Tower*) {
  MessageBeep(0);
  return 0;
}
