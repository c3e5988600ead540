// Starting to place a symbol definition on a board: Insert Symbol, the
// component bin, the symbol drop and Place From Schematic all hold the
// definition the same way.
#include <cstring>

#include "edit/edit_modes.h"
#include "edit/insertion_array.h"
#include "edit/symbol_by_name.h"
#include "edit/window_data.h"
#include "objects/editor_seams.h"
#include "objects/item_helpers.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "pcb/ratsnest.h"
#include "pcb/symbol_mapping.h"
#include "platform/mdi.h"
#include "store/filing_seams.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

constexpr std::uint32_t kCursorNewSymbol = 6;
constexpr std::uint8_t kInsertSymbol = 4;
constexpr std::uint32_t kMenusPlacingSymbol = 16;

// Redraws the active MDI child when there is one, otherwise the fallback; with neither, nothing is
// redrawn.
void RedrawActiveDocumentWindow(HWND fallback) {
  HWND active = MDIClientWindow ? reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0)) : nullptr;
  if (active || fallback) RedrawView(active ? active : fallback);
}

}  // namespace

int StartSymbolPlacement(HWND window, const Tower* definition, const char* designator) {
  CurrentWindowData* w = ActiveWindowData;
  // These checks come before the first change, so a 0 from here leaves the definition and the
  // window as they were.
  if (!w || !w->design || !TowerEntity(definition)) return 0;
  // Both removals edit the definition itself before it is held, and they stay done even if
  // BeginPlacingItem then fails and 0 is returned.
  DeleteChildEntities(definition, Type_DontReloadGroup);
  PurgeUnusedPadStackDefs(definition);
  // The definition itself becomes what the next click places.
  if (!BeginPlacingItem(window, &w->PendingRecord, definition)) return 0;
  w->ViewFlags &= ~kViewDrawOtherSide;
  if (designator && *designator) {
    // The old handle and the earlier pending designators go before the new one is inserted, so
    // names from successive placements do not pile up under the design.
    ReleaseTower(&w->TemporaryEntity);
    DeleteChildEntities(w->design, kTypePendingDesignator);
    // The size counts the terminating zero: "R12" is stored as 4 bytes.
    w->TemporaryEntity = InsertEntity(w->design, static_cast<std::uint32_t>(std::strlen(designator) + 1),
                                      kTypePendingDesignator, designator);
    AddInsertionMovingPoints();
  }
  RedrawActiveDocumentWindow(window);
  return 1;
}

void EnterSymbolPlacingMode(CurrentWindowData& w) {
  SetEditCursor(kCursorNewSymbol);
  w.EditMode = Mode_NewSymbol;
  w.InsertType = kInsertSymbol;
  SetSelectionAndOptionsMenus(kMenusPlacingSymbol);
}

int BeginPlaceChosenSymbol(HWND window, const ChosenSymbol* choice) {
  if (!choice || !StartSymbolPlacement(window, choice->definition, choice->designator)) return 0;
  // StartSymbolPlacement returns 0 without an active window, so this dereference relies on its
  // success.
  EnterSymbolPlacingMode(*ActiveWindowData);
  return 1;
}
