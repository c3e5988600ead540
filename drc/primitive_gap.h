// The clearance gap between two copper items of the display list, chosen by
// the kinds of both: segments, arcs, circles, polygons, rectangles and rounds
// (holes and vias). 0 when they touch or overlap; NoGap (all bits set) for a
// pair of kinds that is not measured, such as a track against a text.
#pragma once
#include <cstdint>

struct DisplayItem;

std::uint32_t GetPrimitiveGap(const DisplayItem* a, const DisplayItem* b);

// The round of a hole or via item: its centre and radius (a via's second
// size, a hole's first). 0 for other kinds.
int GetItemRound(const DisplayItem* item, std::int32_t* x, std::int32_t* y, std::uint32_t* radius);
