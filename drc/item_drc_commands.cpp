// "Perform DRC" of the shape, pad-stack and PCB-symbol editors as the frame
// runs it: the check's word recorded in the item's Completion Info and
// listed. A file of its own: the library window tests fake both.
#include <cstring>

#include "app/command_seams.h"
#include "drc/item_check_results.h"
#include "edit/engine_seams.h"
#include "edit/library_check.h"
#include "edit/window_data.h"
#include "objects/design_walks.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "store/tower.h"

namespace {

// The item's Completion Info brought up to date by a new check.
CompletionInfoRecord RecheckItem(const Tower* design) {
  Tower* info = RecordCompletionInfo(design, 0);
  const std::uint8_t* p = info ? PayloadOfAtLeast(TowerEntity(info), sizeof(CompletionInfoRecord)) : nullptr;
  CompletionInfoRecord record{};
  if (p) std::memcpy(&record, p, sizeof record);
  ReleaseTower(&info);
  return record;
}

}  // namespace

int ShowDocumentDRCFailures(HWND window, const Tower* design) {
  CancelCurrentOperation(window, ActiveWindowData);
  const CompletionInfoRecord record = RecheckItem(design);
  return ShowItemCheckResults(record, kItemCheckFailedText, nullptr);
}

int PerformSymbolDRC(HWND window, const Tower* design) {
  CancelCurrentOperation(window, ActiveWindowData);
  ClearHighlightFlags(design);
  const CompletionInfoRecord record = RecheckItem(design);
  if (!(record.failureBits & (record.errorMask | record.warningMask | kItemCheckAlwaysErrors))) return 1;
  ShowItemCheckResults(record, kItemCheckFailedText, nullptr);
  return 0;
}

