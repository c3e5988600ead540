// The pre-route click (edit mode 106), passed to the schematic window's
// handler at the click's world point; without a schematic window class it
// beeps.
#include "edit/picking_tool_seams.h"
#include "edit/window_data.h"
#include "platform/user.h"
#include "schematic/schematic_frame_handlers.h"

void ModifyPreRoutes(HWND window, ButtonRecord* button) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!SchematicHandlers.modifyPreRoutes || (!button && !w)) {
    MessageBeep(0);
    return;
  }
  SchematicHandlers.modifyPreRoutes(window, button ? button->MouseWorld : w->Cursor);
}
