// How a placed schematic symbol (30) shows its definition when it is
// mirrored (bit 0 of its symbol record, 32): turned over about the vertical
// line through the middle of its pins, then placed by its Transform (208).
// A point x of the definition stands at S - x, S the sum of the smallest and
// the largest x of the definition's pins (of its Bounding Box when it has no
// pins, twice its origin's x when it has neither): a symbol mirrored in place
// keeps its body where it was and its pins on the grid they stood on, each
// pin on the place of its mirror image. The drawing, the boxes, the pin ends,
// the texts' points and the ghosts all take the mirror from here.
#pragma once
#include <cstdint>

#include "geometry/types.h"

struct Tower;

// Whether the placed symbol (30), or its record (32), is mirrored.
bool IsSymbolMirrored(const Tower* symbolOrRecord);
// S of a schematic symbol definition (25); 0 for none.
std::int32_t SymbolMirrorSum(const Tower* definition);
// The mirror as a transform that goes before the symbol's own: x -> S - x;
// the identity when the symbol is not mirrored.
pl3::Transform SymbolMirrorTransform(const Tower* symbolOrRecord);
// The x a definition's point stands at in the symbol before its Transform.
std::int32_t MirroredSymbolX(const Tower* symbolOrRecord, std::int32_t x);
// The world point the placed symbol shows a point of its definition at.
pl3::Point PlacedSymbolPoint(const Tower* symbol, pl3::Point definitionPoint);
// The placed symbol (30) an item of it stands in (a text, a placed pin, the
// record itself), or null. The caller releases it.
Tower* EnclosingPlacedSymbol(const Tower* item);
