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

namespace {

// A part held stands in the design twice, as picked and as held: both name
// the same gates in use. Unpackaged through one, the other is unpackaged
// too, so that neither names a gate its instance no longer holds when the
// part is put down or let go.
void UnpackageHeldVersions(const Tower* symbol) {
  const CurrentWindowData* w = ActiveWindowData;
  const Entity* e = TowerEntity(symbol);
  for (const SelectionInfo* s = w ? w->SelectionList : nullptr; s && e; s = s->next) {
    const Tower* other = TowerEntity(s->original) == e ? s->workingCopy
                         : TowerEntity(s->workingCopy) == e ? s->original
                                                            : nullptr;
    if (TowerEntity(other) && IsSymbolPackaged(other)) UnpackageSymbol(other);
  }
}

}  // namespace

void PackageOrUnpackageSymbol(void* window, const Tower* symbol, bool inGate) {
  if (IsSymbolPackaged(symbol)) {
    NoteInstanceLeftBy(symbol);
    UnpackageSymbol(symbol);
    UnpackageHeldVersions(symbol);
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
