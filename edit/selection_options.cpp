// The program's selection option word and selection count, in a file of
// their own: the select steps read the word, and tests that fake the Select
// click still link them.
#include "edit/object_select.h"
#include "platform/reset_hooks.h"

std::uint32_t SelectionOptionWord = 0;
std::uint32_t SelectionCount = 0;

namespace {

void ResetSelectionOptions() {
  SelectionOptionWord = 0;
  SelectionCount = 0;
}
const bool gRegistered = pl3::RegisterGlobalReset(&ResetSelectionOptions);

}  // namespace
