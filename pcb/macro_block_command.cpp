// The frame's macro block commands (app/frame_operation_seams.h): 2545 Create
// Macro Block from the selection, 2546 Macro Block... (the hub has ended the
// current operation: the macro block tool, then the insertion dialog). Kept
// in a file of its own: the frame's tests answer it with a fake.
#include "app/frame_operation_seams.h"
#include "edit/window_data.h"
#include "pcb/macro_blocks.h"
#include "platform/user.h"

namespace {
constexpr UINT kCreateMacroBlock = 2545;
constexpr UINT kInsertMacroBlock = 2546;
}  // namespace

int RunMacroBlockCommand(UINT id, HWND child) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design || w->editorKind != kEditorPcb) {
    MessageBeep(0);
    return 0;
  }
  switch (id) {
    case kCreateMacroBlock:
      CreateMacroBlock(child);
      return 1;
    case kInsertMacroBlock:
      SelectMacroBlockTool();
      return InsertMacroBlock(child);
    default:
      return 0;
  }
}
