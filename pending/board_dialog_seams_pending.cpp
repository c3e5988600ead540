// The program's stand-in for the board set-up
// dialog (pcb/pcb_command_seams.h) until their owners land: the dialog beeps
// and ends as cancelled.
#include "pcb/pcb_command_seams.h"
#include "platform/responder.h"
#include "platform/user.h"

std::intptr_t PCBDimensionsDlg(HWND, BoardSetupBlock*) {
  MessageBeep(0);
  return IDCANCEL;
}
