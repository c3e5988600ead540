// What the track tool asks of the PCB editor's planes after a segment is
// committed: the planes of the track's layer follow the new copper within
// the changed box. Defined by the PCB editor (pcb/track_plane_update.cpp).
// Tests link recording fakes.
#pragma once
#include <cstdint>

#include "geometry/types.h"

// A plane of the layer that meets the changed box opens a void around the
// new copper, a plane clearance wider than the copper: the box grows by
// the layer's plane clearance so that the redraw of the box takes the void
// in. The box is left as it is when no plane of the layer meets it.
void UpdatePlanesAfterTrack(std::uint8_t layer, pl3::Box* box);
