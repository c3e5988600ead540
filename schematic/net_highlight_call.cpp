// "Highlight Net" outside PCB windows, passed to the schematic window's
// handler (a beep without one).
#include "edit/engine_seams.h"
#include "platform/user.h"
#include "schematic/schematic_frame_handlers.h"

void ShowSchematicNetAtCursor() {
  if (SchematicHandlers.showNetAtCursor) return SchematicHandlers.showNetAtCursor();
  MessageBeep(0);
}
