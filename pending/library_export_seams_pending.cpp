// The program's stand-in for the library editors' export of a board's
// symbols (pcb/library_export_seams.h) until they land: a beep, and nothing
// is written.
#include "pcb/library_export_seams.h"
#include "platform/user.h"

void ExportAllSymbols(HWND) { MessageBeep(0); }
