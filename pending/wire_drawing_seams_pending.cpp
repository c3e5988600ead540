// The program's stand-in for the schematic editor's wire and bus drawer of
// draw/draw_seams.h until it lands: wires and buses are not drawn yet.
#include "draw/draw_seams.h"

void DrawWireEntity(const void*, std::uint16_t, const pl3::Transform*, int) {}
