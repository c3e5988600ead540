/*
 * Runs the check that fits an item's type code and can store the outcome as a child record of the
 * item. Old records are deleted before the check runs, so just the new result remains.
 */
#include "edit/library_check.h"

#include "edit/engine_seams.h"
#include "edit/library_check_seams.h"
#include "edit/window_data.h"
#include "objects/item_helpers.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kTypeSchematicSymbolDefinition = 25;

}  // namespace

std::uint32_t PerformLibraryItemDRC(const Tower* item, int cancelFirst) {
  if (cancelFirst) {
    // The cancel comes before the item is looked at, so it happens here even for a null item.
    if (CurrentWindowData* w = ActiveWindowData)
      CancelCurrentOperation(static_cast<HWND>(w->Window), w);
  }
  const Entity* e = item ? TowerEntity(item) : nullptr;
  if (!e) return 0;
  // The item only selects the check; the check functions take no argument and work on the edited
  // item.
  switch (e->typeCode) {
    case kTypeSchematicSymbolDefinition: return CheckSchematicSymbolItem();
    case Type_SymbolDefinition: return CheckPCBSymbolItem();
    case Type_ShapeDefinition: return CheckShapeItem();
    case Type_PadStackDefinition: return CheckPadStackItem();
    default: return 0;
  }
}

Tower* RecordCompletionInfo(const Tower* item, int cancelFirst) {
  const Entity* e = item ? TowerEntity(item) : nullptr;
  if (!e) return nullptr;
  DeleteChildEntities(item, Type_CompletionInfo);
  CompletionInfoRecord record{};
  record.itemType = e->typeCode;
  record.failureBits = PerformLibraryItemDRC(item, cancelFirst);
  record.errorMask = CompletionErrorMask();
  record.warningMask = CompletionWarningMask();
  return InsertEntity(item, sizeof record, Type_CompletionInfo, &record);
}
