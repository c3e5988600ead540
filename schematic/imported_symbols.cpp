#include "objects/attribute_services.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "platform/text_case.h"
#include "schematic/attribute_records.h"
#include "store/tower.h"

Tower* FindImportedSymbol(const Tower* netHierGroup, const char* designator) {
  if (!netHierGroup || !designator) return nullptr;
  Tower* symbols = GetChildTower(netHierGroup, Type_ImportedSymbol);
  while (symbols && FindNextEntity(symbols)) {
    std::uint32_t size = 0;
    const char* stored = NewestChildBytes(symbols, Type_ImportedDesignator, &size);
    if (stored && std::memchr(stored, 0, size) && pl3::EqualsNoCase(stored, designator)) {
      LastLevel(symbols).flags = kLevelLast | kLevelPositioned;
      return symbols;
    }
  }
  ReleaseTower(&symbols);
  return nullptr;
}
