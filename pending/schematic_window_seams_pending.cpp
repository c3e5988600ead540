// The program's stand-ins for the parts of the schematic editor that the
// schematic window's commands reach (schematic/schematic_window_seams.h)
// until they land: each beeps and changes nothing.
#include "platform/user.h"
#include "schematic/schematic_window_seams.h"

void AutoPackageSchematicSymbols(const Tower*) {}
void ShowSchematicInformation(HWND, const Tower*) { MessageBeep(0); }
void ShowAttributeControlDialog(HWND, const Tower*) { MessageBeep(0); }
