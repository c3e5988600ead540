// What the store holds, taken before an operation that must leave it as it
// was (a refused load) and compared after it: every node of the tree in walk
// order with its place, header and payload, the nodes by size class, the
// bytes the pool has lent out, and the tower file reader's repoint table.
// Two snapshots are equal only when no node was added, kept, freed, moved or
// changed, no group was left behind and no chunk was taken and not given back.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "store/tower_file.h"

namespace storetest {

struct StoreSnapshot {
  // Per node: its reference, flags and code, next, previous, payload size,
  // first child and a hash of its payload.
  std::vector<std::uint64_t> tree;
  std::array<std::uint32_t, kPoolClassCount + 1> nodesPerClass{};  // by the class of header + payload
  std::vector<std::uint16_t> topLevelCodes;
  // Bytes lent out: the usable bytes of every block less the free ones, so
  // that a block the pool grew by does not count as a change.
  std::uint64_t bytesInUse = 0;
  const FileRepointTable* repointTable = nullptr;
  std::uint32_t repointCount = 0;

  bool operator==(const StoreSnapshot&) const = default;

  static std::uint64_t PayloadHash(const TowerNode* node) {
    std::uint64_t h = 1469598103934665603ull;
    const std::uint8_t* p = EntityPayload(node);
    for (std::uint32_t i = 0; i < node->payloadSize; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
  }

  void AddNode(NodeRef ref) {
    const TowerNode* n = NodeAt(ref);
    tree.insert(tree.end(), {ref, n->flags | std::uint64_t{n->typeCode} << 16, n->next, n->previous, n->payloadSize,
                             n->firstChild, PayloadHash(n)});
    ++nodesPerClass[static_cast<std::size_t>(PoolClassOfSize(kTowerNodeHeaderSize + n->payloadSize))];
  }

  // A list of groups and everything below it, depth first.
  void AddGroups(NodeRef first) {
    for (NodeRef g = first; g; g = NodeAt(g)->next) {
      AddNode(g);
      for (NodeRef e = NodeAt(g)->firstChild; e; e = NodeAt(e)->next) {
        AddNode(e);
        AddGroups(NodeAt(e)->firstChild);
      }
    }
  }

  static StoreSnapshot Take() {
    StoreSnapshot s;
    const NodeRef root = NodeRefOf(RootGroup());
    for (NodeRef g = root; g; g = NodeAt(g)->next) s.topLevelCodes.push_back(NodeAt(g)->typeCode);
    s.AddGroups(root);
    std::uint64_t usable = 0, free = 0;
    for (NodeRef b = PoolBlockList(); b; b = NodeAt<PoolBlock>(b)->next) usable += kPoolBlockUsable;
    for (int k = 1; k <= kPoolClassCount; ++k)
      for (NodeRef r = PoolClass(k).freeList; r; r = NodeAt<FreeChunk>(r)->next) free += NodeAt<FreeChunk>(r)->size;
    s.bytesInUse = usable - free;
    s.repointTable = CurrentFileRepointTable();
    s.repointCount = s.repointTable ? s.repointTable->count : 0;
    return s;
  }
};

// What differs between two snapshots, in words; empty when nothing does.
inline std::string SnapshotDifference(const StoreSnapshot& before, const StoreSnapshot& after) {
  std::string text;
  const auto note = [&text](bool differs, const std::string& what) {
    if (differs) text += (text.empty() ? "" : "; ") + what;
  };
  std::string codes;
  for (std::uint16_t c : after.topLevelCodes) codes += " " + std::to_string(c);
  note(before.topLevelCodes != after.topLevelCodes, "top-level groups now" + codes);
  note(before.tree.size() != after.tree.size(), std::to_string(before.tree.size() / 7) + " nodes became " +
                                                     std::to_string(after.tree.size() / 7));
  note(before.tree.size() == after.tree.size() && before.tree != after.tree, "a node was changed or moved");
  for (std::size_t k = 1; k < before.nodesPerClass.size(); ++k)
    note(before.nodesPerClass[k] != after.nodesPerClass[k],
         "class " + std::to_string(k) + ": " + std::to_string(before.nodesPerClass[k]) + " nodes became " +
             std::to_string(after.nodesPerClass[k]));
  note(before.bytesInUse != after.bytesInUse, "pool bytes in use " + std::to_string(before.bytesInUse) + " became " +
                                                  std::to_string(after.bytesInUse));
  note(before.repointTable != after.repointTable || before.repointCount != after.repointCount,
       "the repoint table was replaced or changed");
  return text;
}

}  // namespace storetest
