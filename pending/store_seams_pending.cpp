// The program's definitions of the store's calls into the schematic and PCB
// editors, which are not built yet. Each refuses: no marker found, nothing
// computed. (The net's Net Info record is the PCB editor's, pcb/net_info.cpp.)
#include "platform/user.h"
#include "store/seams.h"

void ComputeNetRatsnest(const Tower*, void*) { MessageBeep(0); }
