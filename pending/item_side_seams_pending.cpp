// The program's stand-in for the drawing code's box of a bare payload under
// a transform (objects/item_sides.h) until its owner lands: an empty box.
#include "objects/item_sides.h"

void GetEntityDataBox(const void*, std::uint16_t, pl3::Box* box, const pl3::Transform*) { *box = {-1, -1, 0, 0}; }
