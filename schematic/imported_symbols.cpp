/*
 * Walks the Imported Symbol records under a Net Hier Group and stops at the first whose designator
 * matches byte for byte.
 */
#include "objects/attribute_services.h"

#include <cstring>

#include "objects/designators.h"
#include "objects/type_codes.h"
#include "store/tower.h"

Tower* FindImportedSymbol(const Tower* netHierGroup, const char* designator) {
  if (!netHierGroup || !designator) return nullptr;
  Tower* symbols = GetChildTower(netHierGroup, Type_ImportedSymbol);
  while (symbols && FindNextEntity(symbols)) {
    // The netlist's designators differ by case ("u1" is not "U1").
    const char* stored = GetNewestChildText(symbols, Type_ImportedDesignator);
    if (stored && std::strcmp(stored, designator) == 0) {
      LastLevel(symbols).flags = kLevelLast | kLevelPositioned;
      // Ownership passes to the caller here; only a walk without a match releases the Tower.
      return symbols;
    }
  }
  ReleaseTower(&symbols);
  return nullptr;
}
