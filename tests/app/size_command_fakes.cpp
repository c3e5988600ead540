/*
 * Stands in for the dialogs and selection actions that size commands call, noting the calls in one
 * shared Calls record and answering from values a test sets there beforehand.
 */
#include "tests/app/size_command_fakes.h"

#include "app/size_dialog_seams.h"
#include "edit/selection_actions.h"
#include "platform/reset_hooks.h"

namespace sizefakes {

Calls& Recorded() {
  static Calls calls;
  return calls;
}

namespace {
// Hooks the record into the global reset, which puts back the defaults, so selectionValid is 1
// again.
const bool registered = pl3::RegisterGlobalReset([] { Recorded() = Calls{}; });
}  // namespace

}  // namespace sizefakes

using sizefakes::Recorded;

int ShowConfigureSizesDialog(HWND) {
  ++Recorded().configureSizes;
  return 1;
}

// The auto via's size chooser: nothing chosen.
int ShowSelectSizeDialog(HWND, std::uint32_t, std::uint32_t*) { return 0; }

int ValidateSelectionForAction(std::uint32_t action, std::uint32_t argument) {
  // Action 3 with argument 2 is noted as 32; an argument of 10 or more would run into the action's
  // digits.
  Recorded().validated.push_back(action * 10 + argument);
  return Recorded().selectionValid;
}

int PerformSelectionArrayAction(std::uint32_t action, std::uint32_t argument) {
  Recorded().performed.push_back(action * 10 + argument);
  auto& results = Recorded().selectionResults;
  // Answers are used up from the front: {1, 0} gives 1, then 0, then 0 for each later call.
  if (results.empty()) return 0;
  const int result = results.front();
  results.erase(results.begin());
  return result;
}

void SetCurrentItemSize(HWND, void*, CurrentWindowData*) { ++Recorded().itemSizeChoices; }
