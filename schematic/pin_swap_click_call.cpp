// The Swap Pins tool's click in a schematic (edit mode 97), passed to the
// schematic window's handler at the click's world point; without a
// schematic window class it beeps.
#include "edit/picking_tool_seams.h"
#include "edit/window_data.h"
#include "platform/user.h"
#include "schematic/schematic_frame_handlers.h"

void SchematicPinSwapAtCursor(HWND window, ButtonRecord* button) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!SchematicHandlers.pinSwapAtClick || (!button && !w)) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  SchematicHandlers.pinSwapAtClick(window, button ? button->MouseWorld : w->Cursor);
}
