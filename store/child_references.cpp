// The index behind ChildTowerByReference: children by reference, filled as
// each parent's children are walked and dropped whole when the tree's links
// change.
#include "store/child_references.h"

#include <unordered_map>

namespace {

struct ChildPlace {
  NodeRef parent;
  NodeRef group;
};

struct ChildIndex {
  std::uint64_t generation = 0;
  std::unordered_map<NodeRef, ChildPlace> children;
  // Where the walk of each group begun stopped: the next entity to look at,
  // 0 once the whole group has been met.
  std::unordered_map<NodeRef, NodeRef> groupWalks;
};

ChildIndex& CurrentIndex() {
  static ChildIndex index;
  const std::uint64_t now = StoreLinkGeneration();
  if (index.generation != now) {
    // Fresh tables, not clear(): the bucket arrays of a large design would
    // otherwise be swept again after every edit that is followed by a look-up.
    if (!index.children.empty()) index.children = {};
    if (!index.groupWalks.empty()) index.groupWalks = {};
    index.generation = now;
  }
  return index;
}

// Walks the group's entities, newest first as a search meets them, from
// where the last walk of it stopped, putting each in the index, until the
// reference is met (true) or the group ends (false).
bool WalkGroupTo(ChildIndex& index, NodeRef parent, NodeRef group, NodeRef reference) {
  auto [walk, fresh] = index.groupWalks.try_emplace(group, NodeRef{0});
  NodeRef& next = walk->second;
  if (fresh) next = NodeAt<TypeGroup>(group)->firstChild;
  while (next) {
    const NodeRef child = next;
    index.children.emplace(child, ChildPlace{parent, group});
    next = NodeAt<Entity>(child)->next;
    if (child == reference) return true;
  }
  return false;
}

// The group holding the parent's child `reference` (of that code when
// `anyCode` is false), 0 when it has none.
NodeRef GroupOfChild(const Entity* parent, bool anyCode, std::uint16_t code, NodeRef reference) {
  ChildIndex& index = CurrentIndex();
  const NodeRef parentRef = NodeRefOf(parent);
  if (auto met = index.children.find(reference); met != index.children.end()) {
    const ChildPlace place = met->second;
    const bool fits = place.parent == parentRef && (anyCode || NodeAt<TypeGroup>(place.group)->typeCode == code);
    return fits ? place.group : 0;
  }
  // Groups run by ascending code, one for each code.
  for (NodeRef g = parent->firstChild; g; g = NodeAt<TypeGroup>(g)->next) {
    const std::uint16_t groupCode = NodeAt<TypeGroup>(g)->typeCode;
    if (!anyCode && groupCode > code) break;
    if (!anyCode && groupCode != code) continue;
    if (WalkGroupTo(index, parentRef, g, reference)) return g;
  }
  return 0;
}

// The parent's entity when every level of its path stands on an entity with
// children, as a search below it needs; null otherwise.
const Entity* ParentWithChildren(const Tower* parent) {
  if (!parent || parent->lastLevel + 1 >= kTowerMaxLevels) return nullptr;
  for (int k = 0; k <= parent->lastLevel; ++k) {
    const Entity* e = LevelEntity(parent->levels[k]);
    if (!e || !e->firstChild) return nullptr;
  }
  return TowerEntity(parent);
}

// A Tower as a search that found the child leaves it: the parent's levels
// fixed and positioned, the last level positioned on the child.
Tower* PositionedChildTower(const Tower* parent, std::uint16_t code, NodeRef group, NodeRef child) {
  const int n = parent->lastLevel;
  Tower* t = NewTower(static_cast<std::uint8_t>(n + 1));
  for (int k = 0; k <= n; ++k) {
    const TowerLevel& from = parent->levels[k];
    t->levels[k] = TowerLevel{kLevelPositioned, from.typeCode, from.group, from.entity};
  }
  t->levels[n + 1] = TowerLevel{kLevelLast | kLevelPositioned, code, group, child};
  return t;
}

}  // namespace

Tower* ChildTowerByReference(const Tower* parent, NodeRef reference) {
  const Entity* e = reference ? ParentWithChildren(parent) : nullptr;
  const NodeRef group = e ? GroupOfChild(e, true, 0, reference) : 0;
  return group ? PositionedChildTower(parent, NodeAt<TypeGroup>(group)->typeCode, group, reference) : nullptr;
}

Tower* ChildTowerByReference(const Tower* parent, std::uint16_t code, NodeRef reference) {
  const Entity* e = reference ? ParentWithChildren(parent) : nullptr;
  const NodeRef group = e ? GroupOfChild(e, false, code, reference) : 0;
  if (!group) return nullptr;
  return PositionedChildTower(parent, code, group, reference);
}
