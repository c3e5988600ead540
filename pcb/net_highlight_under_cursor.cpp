// Highlight Net and Highlight Destination on the copper under the cursor:
// the idle road of the command and the click of the armed tool. A file of
// its own, apart from the command's other roads, since the frame's tests
// answer that command themselves while the armed tool's click is real.
#include <vector>

#include "edit/window_data.h"
#include "pcb/net_highlight.h"
#include "platform/user.h"

int HighlightNetUnderCursor(HWND window, int wholeNet) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return 0;
  const std::vector<DisplayItem*> hits = CopperHitsAtCursor();
  if (hits.empty()) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
  }
  const int changed = HighlightNetFromItem(window, {hits.front()}, wholeNet);
  RedrawActiveView();
  return changed;
}
