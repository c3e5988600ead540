// The program's stand-ins for the board information and board set-up
// dialogs (pcb/pcb_command_seams.h) until their owners land: the dialogs beep
// and end as cancelled.
#include "pcb/pcb_command_seams.h"
#include "platform/responder.h"
#include "platform/user.h"

std::intptr_t GetPCBInfoDlg(HWND, const Tower*, std::uint32_t) {
  MessageBeep(0);
  return 0;
}
std::intptr_t PCBDimensionsDlg(HWND, BoardSetupBlock*) {
  MessageBeep(0);
  return IDCANCEL;
}
