// "Package All" (2404) of a schematic window: the current operation ends,
// then every unpackaged symbol whose "DEFAULT_PACKAGE" attribute names a
// library package is packaged. In a file of its own, as the frame's tests
// record the call instead.
#include "app/frame_operation_seams.h"
#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "platform/user.h"
#include "schematic/auto_package.h"
#include "schematic/schematic_window.h"
#include "store/tower.h"

int RunPackageAllCommand(UINT, HWND child) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || w->editorKind != kEditorSchematic || !w->design) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
  }
  CancelCurrentOperation(child, w);
  Tower* schematic = SchematicOfBlock(*w);
  const int done = schematic ? PackageSymbolsFromAttribute(schematic, kDefaultPackageAttribute) : 0;
  ReleaseTower(&schematic);
  return done;
}
