/*
 * Finds a component's netlist record by designator. The search tries the design's own Net Hier
 * Group first and then that of its schematic; the attribute look-up builds on it and steps down to
 * the newest attribute group. The Towers passed through on the way are released, and the caller
 * owns the one returned.
 */
#include "schematic/imported_values.h"

#include <cstring>

#include "edit/status_seams.h"
#include "objects/attribute_services.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kTypeImportedAttributeGroup = 289;

Tower* ImportedSymbolUnder(const Tower* owner, const char* designator) {
  Tower* group = owner ? NewestChildTower(owner, Type_NetHierGroup) : nullptr;
  Tower* found = group ? FindImportedSymbol(group, designator) : nullptr;
  ReleaseTower(&group);
  return found;
}

}  // namespace

Tower* FindDesignImportedSymbol(const Tower* design, const char* designator) {
  if (!TowerEntity(design) || !designator) return nullptr;
  if (Tower* found = ImportedSymbolUnder(design, designator)) return found;
  // A schematic window's design is its page: the netlist hangs off the schematic.
  Tower* schematic = SchematicOf(design);
  // When the design is the schematic itself, a second search would only repeat the first, so it is
  // skipped.
  Tower* found = schematic && TowerEntity(schematic) != TowerEntity(design) ? ImportedSymbolUnder(schematic, designator)
                                                                             : nullptr;
  ReleaseTower(&schematic);
  return found;
}

Tower* FindImportedSymbolAttributes(const Tower* design, const char* designator) {
  Tower* symbol = FindDesignImportedSymbol(design, designator);
  Tower* attributes = symbol ? NewestChildTower(symbol, kTypeImportedAttributeGroup) : nullptr;
  ReleaseTower(&symbol);
  return attributes;
}
