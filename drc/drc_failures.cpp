// The failure list of a check word as the editors show it ("DRC Results").
// A file of its own: the library editor tests record the call with a fake.
#include "app/command_seams.h"
#include "drc/item_check_results.h"
#include "objects/item_helpers.h"

int ShowDRCFailures(std::uint32_t failureBits, std::uint32_t errorMask, std::uint32_t warningMask) {
  CompletionInfoRecord record{};
  record.failureBits = failureBits;
  record.errorMask = errorMask;
  record.warningMask = warningMask;
  return ShowItemCheckResults(record, ItemCheckHeading(record), nullptr);
}

