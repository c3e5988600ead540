// The highlight and report tools of a board window given the click: Highlight
// Net (62), Highlight Destination (63), Highlight Copper (103) and Trace
// Length (114). A file of its own, since the engine's tests answer this call
// themselves.
#include "app/command_seams.h"
#include "app/frame_hub_seams.h"
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "objects/design_walks.h"
#include "pcb/net_highlight.h"
#include "pcb/trace_length.h"
#include "platform/user.h"

void RunHighlightTool(std::uint8_t mode, HWND window, ButtonRecord*) {
  switch (mode) {
    // The armed tool's click picks the copper under the cursor; the tool
    // stays in hand for the next net. A highlight changed is a change of
    // the design, as when the command highlights at once.
    case Mode_HighlightNet:
    case Mode_HighlightDestination:
      if (HighlightNetUnderCursor(window, mode == Mode_HighlightNet ? 1 : 0)) RecordDesignChange();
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
