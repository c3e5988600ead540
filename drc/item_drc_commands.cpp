// "Perform DRC" of the shape, pad-stack and PCB-symbol editors as the frame
// runs it, and the check a schematic symbol is saved with: the check's word
// recorded in the item's Completion Info and listed. A file of its own: the
// library window tests fake these.
#include <cstring>

#include "app/command_seams.h"
#include "drc/item_check_results.h"
#include "edit/engine_seams.h"
#include "edit/library_check.h"
#include "edit/window_data.h"
#include "objects/design_walks.h"
#include "objects/info_boxes.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "store/tower.h"

namespace {

bool ReadCompletionInfo(const Tower* design, CompletionInfoRecord* record) {
  const std::uint8_t* p = ChildPayloadOfAtLeast(design, Type_CompletionInfo, sizeof(CompletionInfoRecord));
  if (p) std::memcpy(record, p, sizeof *record);
  return p != nullptr;
}

CompletionInfoRecord RecordCheck(const Tower* design) {
  Tower* info = RecordCompletionInfo(design, 0);
  const std::uint8_t* p = info ? PayloadOfAtLeast(TowerEntity(info), sizeof(CompletionInfoRecord)) : nullptr;
  CompletionInfoRecord record{};
  if (p) std::memcpy(&record, p, sizeof record);
  ReleaseTower(&info);
  return record;
}

// The item's Completion Info brought up to date by a new check. The record
// is part of the item: one that differs from the stored one marks the item
// changed, so that closing the window offers to keep it (an item placed
// from the library is taken only with a passing record).
CompletionInfoRecord RecheckItem(const Tower* design) {
  CompletionInfoRecord before{};
  const bool had = ReadCompletionInfo(design, &before);
  const CompletionInfoRecord record = RecordCheck(design);
  if (!had || std::memcmp(&before, &record, sizeof record) != 0) RecordDesignChange();
  return record;
}

bool Fails(const CompletionInfoRecord& record) {
  return (record.failureBits & (record.errorMask | record.warningMask | kItemCheckAlwaysErrors)) != 0;
}

}  // namespace

int ShowDocumentDRCFailures(HWND window, const Tower* design) {
  CancelCurrentOperation(window, ActiveWindowData);
  const CompletionInfoRecord record = RecheckItem(design);
  return ShowItemCheckResults(record, ItemCheckHeading(record), nullptr);
}

int PerformSymbolDRC(HWND window, const Tower* design) {
  CancelCurrentOperation(window, ActiveWindowData);
  ClearHighlightFlags(design);
  const CompletionInfoRecord record = RecheckItem(design);
  if (!Fails(record)) return 1;
  ShowItemCheckResults(record, ItemCheckHeading(record), nullptr);
  return 0;
}

int RecordSchematicSymbolCheck(HWND window, CurrentWindowData& block) {
  if (!block.design) return 0;
  // The check reads the active window's design: a Save All from another
  // window checks this one's symbol all the same.
  CurrentWindowData* active = ActiveWindowData;
  ActiveWindowData = &block;
  // The markers of an earlier run are stale once the symbol is checked again.
  RemoveInfoBoxes(block.design, 0, 0);
  const CompletionInfoRecord record = RecordCheck(block.design);
  ActiveWindowData = active;
  if (window) RedrawView(window);
  return Fails(record) ? 0 : 1;
}

int ShowRecordedCheckFailures(const Tower* design) {
  CompletionInfoRecord record{};
  if (!design || !ReadCompletionInfo(design, &record) || !Fails(record)) return 1;
  return ShowItemCheckResults(record, ItemCheckHeading(record), nullptr);
}
