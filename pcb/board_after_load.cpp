// The PCB window's step once the frame has loaded a board item into it and
// prepared its connectivity: the definitions nothing uses are dropped. A
// file of its own: the frame's tests answer it.
#include "app/frame_hub_seams.h"
#include "pcb/symbol_definitions.h"

void PcbWindowAfterLoad(HWND, Tower* design) { PurgeUnusedSymbolDefinitions(design); }
