// The automatic labels of placed pins: the Pin Name and Pin Number locators
// that a pin put down in a schematic symbol gets at its origin.
#include <cstring>

#include "app/option_dialogs.h"
#include "edit/window_data.h"
#include "library/schematic_symbol_window.h"
#include "objects/attribute_locators.h"
#include "objects/attribute_services.h"
#include "objects/colours.h"
#include "objects/entity_record.h"
#include "objects/selection_menus.h"
#include "objects/standard_sizes.h"
#include "objects/type_codes.h"
#include "platform/reset_hooks.h"
#include "store/tower.h"

namespace {

AutoLabelSettings gAutoLabels;

void ResetAutoLabels() { gAutoLabels = AutoLabelSettings{}; }
const bool gAutoLabelReset = pl3::RegisterGlobalReset(&ResetAutoLabels);

}  // namespace

AutoLabelSettings& SymbolAutoLabels() { return gAutoLabels; }
// The flag word is the one "Configure Auto Label Options" edits and the
// configuration file keeps.
std::uint32_t& SymbolAutoLabelFlags() { return AutoLabelOptions(); }

void ResetAutoLabelPlacements() {
  const pl3::Transform transform = ActiveWindowData ? ActiveWindowData->PlacementTransform : pl3::R0;
  constexpr std::int32_t kFiftyThou = 1828800;
  gAutoLabels.name = AutoLabelPlacement{-kFiftyThou, 0, 8, transform};
  gAutoLabels.number = AutoLabelPlacement{kFiftyThou, 0, 4, transform};
}

namespace {

bool LocatorStandsAt(const Tower* design, std::uint16_t kind, pl3::Point at) {
  bool found = false;
  Tower* locators = GetChildTower(design, Type_AttributeLocator);
  while (!found && locators && FindNextEntity(locators)) {
    const Entity* e = TowerEntity(locators);
    if (e->payloadSize < sizeof(LocatorPayload)) continue;
    const auto* l = reinterpret_cast<const LocatorPayload*>(EntityPayload(e));
    found = l->kind == kind && l->x == at.x && l->y == at.y;
  }
  ReleaseTower(&locators);
  return found;
}

void AddPinLabel(const Tower* design, std::uint16_t kind, pl3::Point at, const AutoLabelPlacement& placement) {
  if (LocatorStandsAt(design, kind, at)) return;
  LocatorPayload l{};
  l.head.layer = static_cast<std::uint8_t>(GetTypeColour(Type_AttributeLocator));
  l.head.sizeFlags = kSizeByIndex;
  l.head.sizeIndex = GetCurrentSizeIndex(Type_AttributeLocator, kind);
  // The size the index gives is kept beside it: a schematic that takes the
  // symbol in keeps the sizes and drops the index.
  if (ActiveWindowData && ActiveWindowData->sizeTable) ResolveEntitySizes(&l, Type_AttributeLocator);
  l.head.transform = placement.transform;
  l.kind = kind;
  l.x = at.x;
  l.y = at.y;
  l.textX = at.x + placement.dx;
  l.textY = at.y + placement.dy;
  l.style1 = placement.alignment & 0x30u;
  l.style2 = placement.alignment & 0x0Cu;
  SetInsertionType(Type_AttributeLocator);
  Tower* stored = InsertLocatorWithUndo(l);
  ReleaseTower(&stored);
}

}  // namespace

void AutoLabelPin(const Tower* pin) {
  const void* data = pin ? GetEntityData(pin, Type_Origin) : nullptr;
  Tower* design = pin ? GetAncestorTower(pin, kTypeSchematicSymbolItem) : nullptr;
  if (!data || !design) {
    ReleaseTower(&design);
    return;
  }
  pl3::Point at{};
  std::memcpy(&at, data, sizeof at);
  if (SymbolAutoLabelFlags() & kAutoLabelPinName) AddPinLabel(design, kLocatorPinName, at, gAutoLabels.name);
  if (SymbolAutoLabelFlags() & kAutoLabelPinNumber) AddPinLabel(design, kLocatorPinNumber, at, gAutoLabels.number);
  ReleaseTower(&design);
}
