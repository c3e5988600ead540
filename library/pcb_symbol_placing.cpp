// Placing pads and the designator locator in a PCB symbol, reached by the
// editor's commands and by the command table's keys; apart from the rest of
// the commands so that the keys link without the editor window.
#include "app/command_seams.h"
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/object_select.h"
#include "edit/window_data.h"
#include "library/pcb_symbol_window.h"
#include "objects/designators.h"
#include "objects/editor_seams.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/user.h"
#include "store/seams.h"
#include "store/tower.h"

void BeginSymbolCopyPlacing(HWND window, CurrentWindowData& b, Tower* copy, pl3::Point anchor, std::uint8_t mode,
                            std::uint32_t menuKind) {
  ReleaseTower(&b.TemporaryEntity);
  b.TemporaryEntity = copy;
  b.Button.CursorOffset = {0, 0};
  b.AnchorPoint = anchor;
  b.EditMode = mode;
  b.LayerBeforeCopy = b.RoutingLayer;
  SetSelectionAndOptionsMenus(menuKind);
  RedrawView(window);
}

bool HasDesignatorLocator(const Tower* symbol) {
  bool found = false;
  Tower* groups = GetChildTower(symbol, Type_Designator);
  while (!found && groups && FindNextEntity(groups)) {
    LastLevel(groups).flags |= kLevelPositioned;
    Tower* copies = GetChildTower(groups, Type_DesignatorData);
    found = copies && FindNextEntity(copies);
    ReleaseTower(&copies);
  }
  ReleaseTower(&groups);
  return found;
}

void InsertSymbolDesignatorLocator(HWND window, CurrentWindowData& b) {
  CancelCurrentOperation(window, &b);
  if (HasDesignatorLocator(b.design)) {
    ShowMessage(window, "A designator locator has already been placed on this symbol.", "Insert Designator Locator");
    return;
  }
  Tower* copy = AddDesignatorData(b.design, nullptr, 1);
  if (!copy) return;
  // The locator starts on the grid point under the cross-hair, as a pad
  // does, so that the mouse's grid steps keep it on the grid.
  pl3::Point at = b.Cursor;
  SnapXY(&at.x, &at.y, 0);
  if (auto* t = static_cast<pl3::Transform*>(GetEntityData(copy, Type_Transform))) {
    t->tx = at.x;
    t->ty = at.y;
  }
  BeginSymbolCopyPlacing(window, b, copy, at, Mode_PlaceDesignator, 13);
}

// The command table's "Insert Pad" and "Designator Locator" keys.
void BeginPadInsertion(HWND window) {
  CurrentWindowData* b = ActiveWindowData;
  if (!b || !b->design) return;
  CancelCurrentOperation(window, b);
  LoadAndInsertPadDefinition(window, nullptr);
}

void BeginDesignatorLocatorPlacement(HWND window) {
  if (CurrentWindowData* b = ActiveWindowData; b && b->design) InsertSymbolDesignatorLocator(window, *b);
}
