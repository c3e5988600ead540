// What the track tool asks of the PCB editor's planes after a segment is
// committed: the planes of the track's layer follow the new copper within
// the changed box. Defined by the PCB editor's plane code; until it lands
// the program links the stand-in of pending/plane_update_seams_pending.cpp,
// which changes nothing. Tests link recording fakes.
#pragma once
#include <cstdint>

#include "geometry/types.h"

void UpdatePlanesAfterTrack(std::uint8_t layer, const pl3::Box* box);
