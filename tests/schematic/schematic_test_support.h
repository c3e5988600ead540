// Small helpers the schematic tests share.
#pragma once
#include <cstdlib>
#include <string>

#include "store/tower.h"

namespace schematictest {

// The heap text as a string ("(null)" for none), freed.
inline std::string Take(char* text) {
  std::string out = text ? text : "(null)";
  std::free(text);
  return out;
}

// The node reference a stored pointer to t's entity holds.
inline std::uint32_t Ref(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

}  // namespace schematictest
