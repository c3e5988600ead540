// The program's stand-in for net highlighting from the frame until it
// lands: a beep, nothing highlighted.
#include "app/frame_hub_seams.h"
#include "platform/user.h"

int HighlightNetAtCursor(HWND, int) {
  MessageBeep(0);
  return 0;
}
