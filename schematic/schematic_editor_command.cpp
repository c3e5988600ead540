// The frame's schematic-editor rows, passed to the schematic window's handler.
#include "app/frame_operation_seams.h"
#include "platform/user.h"
#include "schematic/schematic_frame_handlers.h"

int RunSchematicEditorCommand(UINT id, HWND child) {
  if (SchematicHandlers.editorCommand) return SchematicHandlers.editorCommand(id, child);
  MessageBeep(0);
  return 0;
}
