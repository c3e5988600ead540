// Where the insertion array's ghost stands (edit/insertion_array.h), apart
// from the array's code: the mode ghosts read it without the rest.
#include "edit/insertion_array.h"
#include "platform/reset_hooks.h"

pl3::Point InsertionGhostPoint{};

namespace {
void ResetInsertionGhostPoint() { InsertionGhostPoint = {}; }
const bool gRegistered = pl3::RegisterGlobalReset(&ResetInsertionGhostPoint);
}  // namespace
