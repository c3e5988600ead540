// The program's stand-in for the layer stack-up's measure between two copper
// layers (pcb/pcb_command_seams.h) until the stack-up control lands: without
// its stack-up no separation is known, so every layer change counts 0.
#include "pcb/pcb_command_seams.h"

double LayerSeparation(const void*, std::uint32_t, std::uint32_t) { return 0.0; }
