#include "app/command_refusals.h"

#include "edit/status_seams.h"
#include "platform/commctrl.h"
#include "platform/user.h"

void RefuseCommand(const char* reason) {
  MessageBeep(0);
  if (HWND bar = FrameStatusBar()) SendMessageA(bar, SB_SETTEXT, 0, reinterpret_cast<LPARAM>(reason));
}

void RefuseLinkUpdateCommand(HWND) { RefuseCommand(kNoLinkUpdateText); }
