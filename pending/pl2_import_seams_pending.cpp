// The program's stand-in for the import of earlier-generation boards until
// it lands: the import beeps and reads nothing.
#include "app/frame_hub_seams.h"
#include "platform/user.h"

void ImportPl2Pcb(const char*, UINT) { MessageBeep(0); }
