// Where the pins of a placed schematic symbol (30) stand on the page: each
// pin (26) of the symbol's definition at its Origin, mirrored when the
// symbol's link record says so (objects/symbol_mirror.h), then placed by the
// symbol's Transform.
#include "edit/window_data.h"
#include "edit/schematic_pins.h"
#include "objects/io_ports.h"
#include "objects/payload_access.h"
#include "objects/symbol_mirror.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

// The Origin of the definition's pin `index` (from 0).
bool DefinitionPinOrigin(const Tower* definition, int index, pl3::Point* at) {
  Tower* pins = GetChildTower(definition, Type_SymbolPin);
  bool found = false;
  for (int i = 0; pins && FindNextEntity(pins); ++i) {
    if (i != index) continue;
    if (const std::uint8_t* origin = ChildPayloadOfAtLeast(pins, Type_Origin, 8)) {
      *at = {ReadI32(origin, 0), ReadI32(origin, 4)};
      found = true;
    }
    break;
  }
  ReleaseTower(&pins);
  return found;
}

}  // namespace

int GetSchematicSymbolPinPoint(const Tower* symbol, int index, pl3::Point* point) {
  const std::uint8_t* link = ChildPayloadOfAtLeast(symbol, Type_SchematicSymbol, 8);
  if (index < 0 || !point || !link) return 0;
  Tower* definition = ReferencedSymbolDefinition(symbol);
  pl3::Point at{};
  const bool found = definition && DefinitionPinOrigin(definition, index, &at);
  ReleaseTower(&definition);
  if (!found) return 0;
  *point = PlacedSymbolPoint(symbol, at);
  return 1;
}
