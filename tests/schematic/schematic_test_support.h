// Small helpers the schematic tests share.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "store/tower.h"

namespace schematictest {

// The heap text as a string ("(null)" for none), freed.
inline std::string Take(char* text) {
  std::string out = text ? text : "(null)";
  std::free(text);
  return out;
}

// The codes of a node's children in the tower's order.
inline std::vector<std::uint16_t> ChildCodes(const Tower* t) {
  std::vector<std::uint16_t> codes;
  Tower* c = GetAllChildrenTower(t);
  while (c && FindNextEntity(c)) codes.push_back(TowerEntity(c)->typeCode);
  ReleaseTower(&c);
  return codes;
}

// How many children of the code t has.
inline int CountChildren(const Tower* t, std::uint16_t code) {
  int n = 0;
  Tower* c = GetChildTower(t, code);
  while (c && FindNextEntity(c)) ++n;
  ReleaseTower(&c);
  return n;
}

// The node reference a stored pointer to t's entity holds.
inline std::uint32_t Ref(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

}  // namespace schematictest
