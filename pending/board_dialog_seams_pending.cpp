// The program's stand-in for the board information dialog
// (pcb/pcb_command_seams.h) until its owner lands: it beeps and ends as
// cancelled.
#include "pcb/pcb_command_seams.h"
#include "platform/responder.h"
#include "platform/user.h"

std::intptr_t GetPCBInfoDlg(HWND, const Tower*, std::uint32_t) {
  MessageBeep(0);
  return 0;
}
