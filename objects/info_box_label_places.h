// Where a check's marker puts its label: the boxes of the labels already
// shown under a container, kept between one marker and the next so that a
// check leaving thousands of markers measures each label once.
#pragma once
#include <cstdint>

#include "geometry/types.h"

struct Tower;

// How far a label whose box is `box` must move from its place so that it
// covers no label of another info box under the container: (0, 0) when it
// covers none; else `above` down the y axis (the caller's mirror of the
// place, on the other side of the marked points: their leaders then run
// the other way and cross no label); else along the x axis just past the
// label it covers, left or right, whichever is nearer (on past the next
// ones that way), at its place or at the mirrored one. A place with no
// clear spot within a few labels keeps the label where it was. The box
// finally taken joins the container's labels.
pl3::Point ClearLabelShift(const Tower* container, const Tower* infoBox, const pl3::Box& box, std::int32_t above);

// The labels kept are measured afresh at the next marker: info boxes were
// removed or moved.
void ForgetLabelPlaces();
