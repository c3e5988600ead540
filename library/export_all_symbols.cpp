// A board window's "Export All Symbols...", passed to the library export's handler.
#include "library/library_export_handlers.h"
#include "pcb/library_export_seams.h"
#include "platform/user.h"

void ExportAllSymbols(HWND window) {
  if (LibraryExportHandlers.exportAllSymbols) return LibraryExportHandlers.exportAllSymbols(window);
  MessageBeep(0);
}
