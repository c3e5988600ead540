// An imported symbol of a netlist made record by record for the tests: its
// designator and its attribute list of {name, value} entries.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "objects/type_codes.h"
#include "store/tower.h"

namespace importedtest {

inline void InsertText(const Tower* parent, std::uint16_t code, const char* text) {
  Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(std::strlen(text) + 1), code, text);
  ReleaseTower(&t);
}

// The imported symbol under the Net Hier Group; returns its attribute list
// (289), which the caller releases.
inline Tower* InsertImportedSymbol(const Tower* group, const char* designator,
                                   std::initializer_list<std::pair<const char*, const char*>> entries) {
  Tower* symbol = InsertEmptyEntity(group, Type_ImportedSymbol);
  InsertText(symbol, Type_ImportedDesignator, designator);
  Tower* list = InsertEmptyEntity(symbol, 289);
  ReleaseTower(&symbol);
  for (auto [name, value] : entries) {
    Tower* e = InsertEmptyEntity(list, 290);
    InsertText(e, 291, name);
    InsertText(e, 292, value);
    ReleaseTower(&e);
  }
  return list;
}

}  // namespace importedtest
