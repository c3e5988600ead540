// Swap Single Pins (2444) in a board: whatever runs ends and the tool waits
// for a click on a pad (edit mode 97).
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "pcb/pcb_command_seams.h"

void BeginPinSwap(HWND window) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || w->editorKind != kEditorPcb) return;
  CancelCurrentOperation(window, w);
  w->EditMode = Mode_PinSwap;
}
