// Reads of an entity's children in place, without a Tower: for walks over
// many records, where a Tower per look-up costs more than the look-up.
#pragma once
#include <cstdint>
#include <cstring>

#include "store/node_pool.h"

// The newest child of the code under an entity: what a search of that code
// below it finds first (the group list is ascending by code, so the walk
// stops at a larger one). Null when there is none.
inline Entity* NewestChildOf(const Entity* parent, std::uint16_t code) {
  for (NodeRef g = parent ? parent->firstChild : 0; g;) {
    const TypeGroup* group = NodeAt<TypeGroup>(g);
    if (group->typeCode == code) return NodeAt<Entity>(group->firstChild);
    if (group->typeCode > code) return nullptr;
    g = group->next;
  }
  return nullptr;
}

// The next older sibling of the same code, or null.
inline Entity* OlderSibling(const Entity* e) { return NodeAt<Entity>(e->next); }

// The newest child of the code as a NUL-terminated text, or null when there
// is none or its payload holds no terminator.
inline const char* NewestChildText(const Entity* parent, std::uint16_t code) {
  const Entity* e = NewestChildOf(parent, code);
  if (!e || e->payloadSize == 0) return nullptr;
  const auto* p = reinterpret_cast<const char*>(EntityPayload(e));
  return std::memchr(p, 0, e->payloadSize) ? p : nullptr;
}
