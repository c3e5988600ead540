// The program's stand-ins for what the drawing walks ask of the PCB editor
// (draw/display_list_seams.h) until it lands: every layer's tracks are drawn
// (the nets' ratsnest is the PCB editor's, pcb/ratsnest_draw.cpp).
#include "draw/display_list_seams.h"

int TestLineLayer(std::uint8_t) { return 0; }
