/*
 * Makes temporary copies of a placed schematic symbol, shifted to a given point or taken from a
 * selection's grab point; a drag marks the symbol selected, then copies it.
 */
#include "edit/insertion_array.h"
#include "edit/schematic_copy_seams.h"
#include "edit/window_data.h"
#include "schematic/symbol_drag.h"
#include "store/tower.h"

namespace {
constexpr std::uint16_t kPlacedSchematicSymbol = 30;
}  // namespace

Tower* CopySymbolToInsertionAt(const Tower* symbol, pl3::Point point) {
  CurrentWindowData* w = ActiveWindowData;
  pl3::Transform copy{};
  if (!w || !PlacedItemCopyTransform(symbol, &copy)) {
    ReportMissingTransform();
    return nullptr;
  }
  // The symbol's own translation moves by the point less the cursor offset: point.x 500 with an
  // offset of 200 adds 300 to tx.
  copy.tx += point.x - w->CursorOffset.x;
  copy.ty += point.y - w->CursorOffset.y;
  return CopyPlacedItemToTemporary(symbol, copy, nullptr);
}

// A selected schematic symbol copies as a placed PCB symbol does.
Tower* CopySelectedSymbolToInsertion(const Tower* symbol, const SelectionInfo* selection) {
  const CurrentWindowData* w = ActiveWindowData;
  // Without a selection record the window's cursor serves as grab point, and without a window the
  // zero point.
  const pl3::Point grab = selection ? selection->grabPoint : w ? w->Cursor : pl3::Point{};
  return CopySymbolToInsertion(symbol, grab);
}

Tower* BeginSymbolDrag(const Tower* symbol, pl3::Point point) {
  CurrentWindowData* w = ActiveWindowData;
  Entity* e = TowerEntity(symbol);
  if (!w || !e) return nullptr;
  if (w->InsertionTypeCode == 0) w->InsertionTypeCode = kPlacedSchematicSymbol;
  // Set before the copy, so the symbol stays marked even when the copy fails and null is returned.
  e->flags |= kEntitySelected;
  return CopySymbolToInsertionAt(symbol, point);
}
