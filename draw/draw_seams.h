// What the immediate drawing calls in the editors above it: the schematic
// editor's wire and bus drawer, the PCB editor's plane boxes and its net at
// a point. Declared here, defined by their owners: the program links
// schematic/wire_drawing.cpp, pcb/layer_plane_box.cpp and
// pcb/net_at_point.cpp, and tests link fakes.
#pragma once
#include <cstdint>

#include "geometry/types.h"

// Draws a wire (28) or bus (29) payload into the plane under the transform
// in the draw pass.
void DrawWireEntity(const void* payload, std::uint16_t type, const pl3::Transform* transform, int pass);

// The world box of the planes on a layer of the active window's board: 1
// with the box filled, 0 when the layer has no plane.
int GetLayerPlaneBox(std::uint8_t layer, pl3::Box* box);

// The net at a world point of the active window's board: the first copper
// item of its display list that the point lies on (within the item's own
// outline, not merely its box) and that carries a net id, pads and tracks
// before vias and holes; 0 when none does, and in a window without a list.
std::uint32_t GetNetAtPoint(pl3::Point point);
