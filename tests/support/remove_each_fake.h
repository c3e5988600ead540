// For a fake of the display list that records single removals: a removal of
// many entities at once is recorded as each entity's removal in turn.
// Included by exactly one file of a test program, after its fake
// RemoveFromDisplayList.
#pragma once
#include <cstddef>

#include "objects/display_list_seams.h"

void* RemoveEntitiesFromDisplayList(void* list, const Tower* const* entities, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) RemoveFromDisplayList(list, entities[i]);
  return list;
}
