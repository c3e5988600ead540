// Packaging the pasted symbols of the active schematic page after an accept
// (edit/selection_services.h). In a file of its own, as the engine's tests
// record the call instead.
#include "edit/selection_services.h"
#include "edit/window_data.h"
#include "schematic/auto_package.h"

void AutoPackageSymbols() {
  const CurrentWindowData* w = ActiveWindowData;
  if (w && w->editorKind == kEditorSchematic && w->design) AutoPackagePage(w->design);
}
