// A digest of what a tower-file load put in the store: every node of the
// loaded sub-tree in walk order with its flags, code, links and payload, so
// that a change to the loader that gives a different tree shows as a
// different number. Links and stored references are hashed as the walk
// position of the node they name (a reference outside the sub-tree as its
// raw value), so the digest does not depend on where the pool put the
// nodes; `withPlaces` adds every node's own reference as well, for tests that
// start from a fresh store and expect the very same chunks.
#pragma once
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "store/tower.h"
#include "store/tower_file.h"

namespace storetest {

inline void CollectWalk(NodeRef node, std::vector<NodeRef>& order) {
  order.push_back(node);
  for (NodeRef g = NodeAt<Entity>(node)->firstChild; g; g = NodeAt<TypeGroup>(g)->next) {
    order.push_back(g);
    for (NodeRef e = NodeAt<TypeGroup>(g)->firstChild; e; e = NodeAt<Entity>(e)->next) CollectWalk(e, order);
  }
}

inline std::uint64_t LoadedTreeDigest(const Entity* top, bool withPlaces = false) {
  std::vector<NodeRef> order;
  CollectWalk(NodeRefOf(top), order);
  std::unordered_map<NodeRef, std::uint32_t> position;
  for (std::size_t i = 0; i < order.size(); ++i) position[order[i]] = static_cast<std::uint32_t>(i + 1);
  const auto placeOf = [&position](NodeRef ref) -> std::uint64_t {
    if (!ref) return 0;
    auto it = position.find(ref);
    return it == position.end() ? 0xF00000000ull | ref : it->second;
  };
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](std::uint64_t v) {
    for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
  };
  for (std::size_t i = 0; i < order.size(); ++i) {
    const TowerNode* n = NodeAt(order[i]);
    if (withPlaces) mix(order[i]);
    mix(n->flags | std::uint64_t{n->typeCode} << 16 | std::uint64_t{n->payloadSize} << 32);
    mix(i == 0 ? 0 : placeOf(n->next));
    mix(i == 0 ? 0 : placeOf(n->previous));
    mix(placeOf(n->firstChild));
    std::vector<std::uint8_t> payload(EntityPayload(n), EntityPayload(n) + n->payloadSize);
    const int field = (n->flags & kNodeIsTypeGroup) ? -1 : RepointFieldOffset(n->typeCode);
    if (field >= 0 && n->payloadSize >= static_cast<std::uint32_t>(field) + 4) {
      std::uint32_t value;
      std::memcpy(&value, payload.data() + field, 4);
      if (position.count(value)) {
        mix(0xABCD0000ull | placeOf(value));
        std::memset(payload.data() + field, 0, 4);
      }
    }
    for (std::uint8_t b : payload) h = (h ^ b) * 1099511628211ull;
  }
  return h ^ order.size();
}

}  // namespace storetest
