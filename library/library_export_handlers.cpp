// The handler table of library/library_export_handlers.h, alone in its file:
// the frame's and the board's calls link it without the export itself.
#include "library/library_export_handlers.h"

LibraryExportHandlerTable LibraryExportHandlers{};
