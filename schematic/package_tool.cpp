// The Package Symbol tools' click: the first item near the cursor decides.
// In a file of its own, as the engine's tests record the call instead.
#include "schematic/package_tool.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "edit/clipboard_seams.h"
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "objects/dimensioner_seams.h"
#include "objects/frame_seams.h"
#include "objects/item_picking.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/user.h"
#include "schematic/active_view.h"
#include "schematic/auto_package.h"
#include "schematic/package_menu.h"
#include "schematic/schematic_records.h"
#include "schematic/symbol_under_pointer.h"
#include "store/tower.h"

namespace {

constexpr std::uint32_t kPackageClickState = 4;

std::uint16_t CodeOf(const Tower* t) { return TowerEntity(t) ? LastLevel(t).typeCode : 0; }

}  // namespace

Tower* PackageTargetOfHit(const Tower* hit, int* plainBeep) {
  *plainBeep = 0;
  if (!TowerEntity(hit)) return nullptr;
  if (CodeOf(hit) == Type_AttributeLocator) {
    Tower* symbol = SelfOrAncestor(hit, Type_PlacedSchematicSymbol);
    if (symbol) {
      Tower* record = GetChildTower(symbol, Type_SchematicSymbol);
      ReleaseTower(&symbol);
      if (record && FindNextEntity(record)) return record;
      ReleaseTower(&record);
      *plainBeep = 1;
      return nullptr;
    }
  }
  if (CodeOf(hit) != Type_SchematicSymbol) return nullptr;
  return DuplicateTower(hit);
}

void PackageOrUnpackageSymbol(void* window, const Tower* symbol, bool inGate) {
  if (IsSymbolPackaged(symbol)) {
    NoteInstanceLeftBy(symbol);
    UnpackageSymbol(symbol);
  } else if (inGate)
    PackageSymbolInGateMenu(static_cast<HWND>(window), symbol);
  else
    PackageSymbolMenu(static_cast<HWND>(window), symbol);
  ClearSchematicUndoHistory();
  RedrawActiveWindowView();
}

void PackageSymbolAtCursor(HWND window, ButtonRecord* button, EntityRecord**) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !button) return;
  const SymbolUnderPointerResult found = FindSymbolUnderPointer(button->MouseWorld, button->Cursor);
  if (!found.symbol) {
    MessageBeep(found.plainBeep ? 0 : MB_ICONEXCLAMATION);
    return;
  }
  // The package state lasts as long as this packaging: left behind, every
  // later click with nothing in hand would package or unpackage the part
  // under it instead of taking it.
  const std::uint32_t clickState = std::exchange(w->ClickState, kPackageClickState);
  Tower* symbol = found.symbol;
  PackageOrUnpackageSymbol(window, symbol, w->EditMode == Mode_PackageSchematicSymbolInGate);
  ReleaseTower(&symbol);
  if (ActiveWindowData == w) w->ClickState = clickState;
}
