// The program's stand-ins for the plane tools and the rules' configuration that
// the PCB command handler calls (pcb/pcb_command_seams.h) until their owners
// land: each beeps and changes nothing.
#include "pcb/pcb_command_seams.h"
#include "platform/responder.h"
#include "platform/user.h"

std::intptr_t ShowPlaneClearancesDialog(HWND) {
  MessageBeep(0);
  return 0;
}
void ConfigureDRC(HWND) { MessageBeep(0); }
