// Freehand Rotation of the block being pasted, in a file of its own: the
// frame's tests bring a recording one.
#include "edit/edit_modes.h"
#include "edit/macro_block_seams.h"
#include "edit/rotate_commands.h"
#include "edit/window_data.h"
#include "geometry/transform.h"
#include "platform/user.h"

void RotateCurrentItemSelection(HWND view) {
  CurrentWindowData* w = ActiveWindowData;
  EntityRecord* block = w && w->EditMode == Mode_PlaceMacroBlock ? w->PendingRecord : nullptr;
  if (!block || !MacroBlockPaste.rotate) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  pl3::Transform turn{};
  if (!AskTurnByTypedAngle(view, &turn)) return;
  MacroBlockPaste.rotate(view, block, &turn);
}
