// The search that store/child_references.h replaces, kept as the reference
// its index is held to: every child of the parent (or every child of one
// code), in search order, until the one with the reference.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/tower.h"

namespace childscan {

inline Tower* ScanChild(const Tower* parent, std::uint32_t reference) {
  if (!parent || !reference || !TowerEntity(parent)) return nullptr;
  Tower* search = GetAllChildrenTower(parent);
  while (search && FindNextEntity(search)) {
    if (NodeRefOf(TowerEntity(search)) == reference) {
      LastLevel(search).flags = kLevelLast | kLevelPositioned;
      return search;
    }
  }
  ReleaseTower(&search);
  return nullptr;
}

inline Tower* ScanChildOfCode(const Tower* parent, std::uint16_t code, std::uint32_t reference) {
  Tower* children = parent && reference ? GetChildTower(parent, code) : nullptr;
  while (children && FindNextEntity(children)) {
    if (NodeRefOf(TowerEntity(children)) == reference) {
      LastLevel(children).flags = kLevelLast | kLevelPositioned;
      return children;
    }
  }
  ReleaseTower(&children);
  return nullptr;
}

// The Tower as bytes (its head and its levels), released; "null" for none.
inline std::string Bytes(Tower* t) {
  if (!t) return "null";
  std::string s(reinterpret_cast<const char*>(t), offsetof(Tower, levels) + sizeof(TowerLevel) * (t->lastLevel + 1u));
  ReleaseTower(&t);
  return s;
}

// The node references of every child of the parent, in walk order.
inline std::vector<std::uint32_t> ChildRefs(const Tower* parent) {
  std::vector<std::uint32_t> refs;
  Tower* t = GetAllChildrenTower(parent);
  while (t && FindNextEntity(t)) refs.push_back(NodeRefOf(TowerEntity(t)));
  ReleaseTower(&t);
  return refs;
}

}  // namespace childscan
