/*
 * Compares stored entity trees by code, payload size, payload bytes and children, with
 * SameEntityTree and SameEntityTrees calling each other down the levels.
 */
#include "edit/entity_trees.h"

#include <algorithm>
#include <cstring>

std::vector<const Entity*> ChildEntities(const Entity* e) {
  std::vector<const Entity*> children;
  for (NodeRef g = e ? e->firstChild : 0; g; g = NodeAt<TypeGroup>(g)->next)
    for (NodeRef c = NodeAt<TypeGroup>(g)->firstChild; c; c = NodeAt<Entity>(c)->next)
      children.push_back(NodeAt<Entity>(c));
  return children;
}

bool SameEntityTrees(const std::vector<const Entity*>& a, std::vector<const Entity*> b) {
  if (a.size() != b.size()) return false;
  for (const Entity* e : a) {
    auto match = std::find_if(b.begin(), b.end(), [e](const Entity* other) { return SameEntityTree(e, other); });
    if (match == b.end()) return false;
    // A matched entity leaves the by-value copy, so duplicates must pair one to one: children {A,
    // A} do not equal {A, B}, because the second A finds no partner.
    b.erase(match);
  }
  return true;
}

bool SameEntityTree(const Entity* a, const Entity* b) {
  if (!a || !b) return a == b;
  return a->typeCode == b->typeCode && a->payloadSize == b->payloadSize &&
         std::memcmp(EntityPayload(a), EntityPayload(b), a->payloadSize) == 0 &&
         SameEntityTrees(ChildEntities(a), ChildEntities(b));
}
