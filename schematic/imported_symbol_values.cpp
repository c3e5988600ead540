// The value of a named attribute of a netlist component, as the status bar,
// symbol placing and the symbol dialogs read it. A file of its own: the
// engine's tests answer this call themselves.
#include <cstring>

#include "edit/status_seams.h"
#include "objects/designators.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {
// A component's attribute list (289), its entries (290), their names (291)
// and values (292).
constexpr std::uint16_t kTypeImportedAttributeList = 289;
constexpr std::uint16_t kTypeImportedAttribute = 290;
constexpr std::uint16_t kTypeImportedAttributeName = 291;
constexpr std::uint16_t kTypeImportedAttributeValue = 292;
}  // namespace

const char* GetImportedSymbolValue(const Tower* importedSymbol, const char* name) {
  if (!TowerEntity(importedSymbol) || !name) return nullptr;
  if (std::strcmp(name, "Designator") == 0) return GetNewestChildText(importedSymbol, Type_ImportedDesignator);
  const char* value = nullptr;
  Tower* lists = GetChildTower(importedSymbol, kTypeImportedAttributeList);
  while (!value && lists && FindNextEntity(lists)) {
    LastLevel(lists).flags |= kLevelPositioned;
    Tower* entries = GetChildTower(lists, kTypeImportedAttribute);
    while (!value && entries && FindNextEntity(entries)) {
      LastLevel(entries).flags |= kLevelPositioned;
      const char* entryName = GetNewestChildText(entries, kTypeImportedAttributeName);
      if (entryName && std::strcmp(entryName, name) == 0)
        value = GetNewestChildText(entries, kTypeImportedAttributeValue);
    }
    ReleaseTower(&entries);
  }
  ReleaseTower(&lists);
  return value;
}
