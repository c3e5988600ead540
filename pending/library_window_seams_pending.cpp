// The program's stand-ins for Save All's library windows (app/library_window_seams.h)
// until each library editor lands: no window of its class can exist yet, so
// there is nothing to save.
#include "app/library_window_seams.h"

int SaveChangedPCBSymbolWindow(HWND) { return 1; }
