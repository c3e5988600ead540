// The marker tests of schematic symbols (declared in store/seams.h). Kept
// apart from the IO port code so that a program that fakes these tests can
// still link the port code.
#include "objects/io_ports.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "store/seams.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kTypeSchematicSymbolDefinition = 25;
constexpr std::uint16_t kTypeSchematicSymbolGroup = 30;

int SymbolCarries(const Tower* t, std::uint16_t marker) {
  const Entity* e = TowerEntity(t);
  if (!e) return 0;
  if (e->typeCode == kTypeSchematicSymbolDefinition) return GetEntityData(t, marker) ? 1 : 0;
  if (e->typeCode != kTypeSchematicSymbolGroup && e->typeCode != Type_SchematicSymbol) return 0;
  Tower* definition = ReferencedSymbolDefinition(t);
  const int carries = definition && GetEntityData(definition, marker) ? 1 : 0;
  ReleaseTower(&definition);
  return carries;
}

}  // namespace

int IsSpecialFunctionSymbol(const Tower* t) { return SymbolCarries(t, kTypeSpecialFunctionMarker); }
int IsNetNameGraphicSymbol(const Tower* t) { return SymbolCarries(t, kTypeNetNameGraphicMarker); }
