// The program's stand-in for the plane update after a committed track
// (edit/plane_update_seams.h) until the PCB editor's planes land: the planes
// are left as they are and nothing is reported (the track itself is stored).
#include "edit/plane_update_seams.h"

void UpdatePlanesAfterTrack(std::uint8_t, const pl3::Box*) {}
