// The PCB window's manual-placement state: a board whose nets are edited by
// hand ("Allow net editing/Manual PCB") is one whose symbols are placed,
// copied and edited as free parts. Kept in a file of its own so that tests
// answering for it link their own.
#include "edit/window_data.h"
#include "objects/options_menu_seams.h"

int IsManualPlacementState(const CurrentWindowData* window) {
  return window && window->editorKind == kEditorPcb && window->NetEditingEnabled ? 1 : 0;
}
