// The program's stand-ins for the rats nest dialog that the PCB command
// handler calls (pcb/pcb_command_seams.h), and for what the net-editing tool
// asks of the ratsnest and the component bin (pcb/net_editing_seams.h), until
// their owners land: the dialog beeps and changes nothing; no ratsnest is
// rebuilt and the bin is left alone.
#include "pcb/net_editing_seams.h"
#include "pcb/pcb_command_seams.h"
#include "platform/user.h"

void RatsNestConfig(HWND) { MessageBeep(0); }
void RebuildNetRatsnest(std::uint32_t) {}
void ShowNetRatsnest(std::uint32_t, int) {}
void ComponentBinRemoveComponent(const char*) {}
