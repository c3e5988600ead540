// The program's stand-ins for the library item checks (edit/library_check_seams.h)
// until the design rule checker lands: nothing is checked, so every item
// reports the failures that always count and none is taken as complete.
#include "edit/library_check_seams.h"
#include "objects/item_helpers.h"

std::uint32_t CheckSchematicSymbol() { return kCompletionAlwaysChecked; }
std::uint32_t CheckPcbSymbol() { return kCompletionAlwaysChecked; }
std::uint32_t CheckShape() { return kCompletionAlwaysChecked; }
std::uint32_t CheckPadStack() { return kCompletionAlwaysChecked; }
