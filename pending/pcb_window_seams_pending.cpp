// The program's stand-ins for what the PCB window asks of the PCB editor's
// other features (pcb/pcb_window_seams.h, pcb/symbol_drop.h) until they
// land: nothing is found under a dropped symbol.
#include "app/pcb_window_seams.h"
#include "geometry/types.h"
#include "platform/user.h"
#include "store/tower.h"

int CollectHitsAtPoint(HWND, pl3::Point, Tower**, int) { return 0; }
