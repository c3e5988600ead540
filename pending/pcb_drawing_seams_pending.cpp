// The program's stand-ins for what the drawing walks ask of the PCB editor
// (draw/display_list_seams.h) until it lands: every layer's tracks are drawn
// and no net overlay is drawn.
#include "draw/display_list_seams.h"

int TestLineLayer(std::uint8_t) { return 0; }
void DrawNetInBox(const Tower*, const pl3::Box*) {}
