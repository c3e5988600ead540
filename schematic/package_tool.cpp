// The Package Symbol tools' click: the first item near the cursor decides.
// In a file of its own, as the engine's tests record the call instead.
#include "schematic/package_tool.h"

#include <cstddef>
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
#include "store/tower.h"

namespace {

constexpr std::uint32_t kPackageClickState = 4;

std::uint16_t CodeOf(const Tower* t) { return TowerEntity(t) ? LastLevel(t).typeCode : 0; }

bool PathHasCode(const Tower* t, std::uint16_t code) {
  for (int k = 0; k <= t->lastLevel; ++k)
    if (t->levels[k].typeCode == code) return true;
  return false;
}

// The symbol record (32) of the placed symbol of the page for which the
// definition's item `drawn` was drawn under the point: among the symbols of
// that definition, the first whose placed copy of the item's box lies within
// the pick aperture of the point. Null when none.
Tower* SymbolRecordAtPoint(const Tower* page, const Tower* drawn, pl3::Point at) {
  pl3::Box own{};
  Tower* definition = SelfOrAncestor(drawn, Type_SchematicSymbolDefinition);
  const std::uint32_t ref = definition ? NodeRefOf(TowerEntity(definition)) : 0;
  ReleaseTower(&definition);
  if (!ref || !GetItemBox(drawn, &own)) return nullptr;
  const std::int32_t reach = static_cast<std::int32_t>(PickDistance * (ActiveWindowData ? ActiveWindowData->Zoom : 1));
  const std::vector<Tower*> symbols = ChildTowersOfCode(page, Type_PlacedSchematicSymbol);
  Tower* record = nullptr;
  for (const Tower* symbol : symbols) {
    const std::uint8_t* link = ChildPayloadOfAtLeast(symbol, Type_SchematicSymbol, 8);
    if (record || !link || ReadU32(link, offsetof(SchematicSymbolRecord, definition)) != ref) continue;
    pl3::Transform t{};
    pl3::Box placed = own;
    GetRectangleBox(&placed, GetTransform(&t, symbol, &pl3::kIdentityTransform));
    if (at.x < placed.xmin - reach || at.x > placed.xmax + reach || at.y < placed.ymin - reach ||
        at.y > placed.ymax + reach)
      continue;
    record = GetChildTower(symbol, Type_SchematicSymbol);
    if (!FindNextEntity(record)) ReleaseTower(&record);
  }
  for (Tower* t : symbols) FreeTower(t);
  return record;
}

// The symbol record (32) of the placed symbol nearest the point within the
// pick aperture, or null.
Tower* SymbolRecordNear(pl3::Point at) {
  Tower* found = FindClosestSymbol(at.x, at.y, 1);
  Tower* symbol = found ? SelfOrAncestor(found, Type_PlacedSchematicSymbol) : nullptr;
  ReleaseTower(&found);
  Tower* record = symbol ? GetChildTower(symbol, Type_SchematicSymbol) : nullptr;
  ReleaseTower(&symbol);
  if (record && !FindNextEntity(record)) ReleaseTower(&record);
  return record;
}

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
  Tower* hit = FindItemsNearPoint(button->Cursor.x, button->Cursor.y, 1, 1);
  if (hit && PathHasCode(hit, Type_SchematicSymbolDefinition)) {
    // The search reports the drawing of the definition inside the symbol;
    // the symbol it was drawn for is the one the click is on.
    Tower* drawn = hit;
    hit = SymbolRecordAtPoint(w->design, drawn, button->Cursor);
    ReleaseTower(&drawn);
  }
  int plainBeep = 0;
  Tower* record = hit ? PackageTargetOfHit(hit, &plainBeep) : nullptr;
  ReleaseTower(&hit);
  // A wire or a net name ending on a pin's end is nearer than the symbol
  // whose pin it is: the symbol at the point is the one meant.
  if (!record && !plainBeep) record = SymbolRecordNear(button->Cursor);
  if (!record) {
    MessageBeep(plainBeep ? 0 : MB_ICONEXCLAMATION);
    return;
  }
  w->ClickState = kPackageClickState;
  Tower* symbol = SelfOrAncestor(record, Type_PlacedSchematicSymbol);
  ReleaseTower(&record);
  if (symbol) PackageOrUnpackageSymbol(window, symbol, w->EditMode == Mode_PackageSchematicSymbolInGate);
  ReleaseTower(&symbol);
}
