// The frame's library-editor rows, passed to the library export's handler.
#include "app/frame_operation_seams.h"
#include "library/library_export_handlers.h"
#include "platform/user.h"

int RunLibraryEditorCommand(UINT id, HWND child) {
  if (LibraryExportHandlers.editorCommand) return LibraryExportHandlers.editorCommand(id, child);
  MessageBeep(0);
  return 0;
}
