// The highlight and report tools of a board window given the click: Highlight
// Net (62), Highlight Destination (63), Highlight Copper (103) and Trace
// Length (114). A file of its own, since the engine's tests answer this call
// themselves.
#include "app/command_seams.h"
#include "app/frame_hub_seams.h"
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "pcb/trace_length.h"
#include "platform/user.h"

void RunHighlightTool(std::uint8_t mode, HWND window, ButtonRecord*) {
  switch (mode) {
    case Mode_HighlightNet:
      HighlightNetAtCursor(window, 1);
      return;
    case Mode_HighlightDestination:
      HighlightNetAtCursor(window, 0);
      return;
    case Mode_HighlightCopper:
      HighlightCopperAtCursor(window);
      return;
    case Mode_TraceLength:
      ReportTraceLengths();
      return;
    default:
      MessageBeep(0);
      return;
  }
}
