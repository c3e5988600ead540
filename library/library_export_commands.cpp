// The library export's commands that the handler table hands the frame and
// the board editor, and the step that installs them.
#include "edit/window_data.h"
#include "library/library_export.h"
#include "library/library_export_handlers.h"
#include "schematic/package_manager_seams.h"
#include "store/tower.h"

namespace {

constexpr UINT kExportObject = 2382;
constexpr UINT kExportPackage = 2383;
constexpr UINT kUpdatePackage = 2674;

// The board of the window's block (the active block when it is the window's).
void ExportBoardSymbols(HWND window) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design || w->editorKind != kEditorPcb || (window && w->Window && w->Window != window)) return;
  ExportSymbolsToLibrary(w->design);
}

}  // namespace

int LibraryEditorCommand(UINT id, HWND child) {
  switch (id) {
    case kExportObject: return ExportSelectedObject(child);
    case kExportPackage: return OpenPackageOfSymbol(child);
    case kUpdatePackage:
      UpdatePackageCommand(child);
      return 1;
    default: return 0;
  }
}

void InstallLibraryExportHandlers() { LibraryExportHandlers = {&LibraryEditorCommand, &ExportBoardSymbols}; }
