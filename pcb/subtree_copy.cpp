// Sub-tree copies within the store whose references are re-pointed to the
// copies: a placed symbol with its definition, a macro block with the
// definitions its symbols use.
#include <vector>

#include "pcb/symbol_definitions.h"
#include "store/item_stream.h"
#include "store/tower.h"

namespace {

// A Tower standing on the entity a search has just found.
Tower* PositionedCopy(const Tower* search) {
  Tower* copy = DuplicateTower(search);
  LastLevel(copy).flags = kLevelLast | kLevelPositioned;
  MarkTowerPathPositioned(copy);
  return copy;
}

// The children of t's entity in store order (codes ascending, newest first).
std::vector<Tower*> Children(const Tower* t) {
  std::vector<Tower*> children;
  Tower* search = GetAllChildrenTower(t);
  while (search && FindNextEntity(search)) children.push_back(PositionedCopy(search));
  ReleaseTower(&search);
  return children;
}

}  // namespace

std::uint32_t CountSubtree(const Tower* t) {
  if (!TowerEntity(t)) return 0;
  std::uint32_t count = 1;
  for (Tower* child : Children(t)) {
    count += CountSubtree(child);
    ReleaseTower(&child);
  }
  return count;
}

Tower* CopySubtree(const Tower* target, const Tower* source, RepointTable* table) {
  const Entity* e = TowerEntity(source);
  if (!target || !e) return nullptr;
  Tower* copy = InsertEntity(target, e->payloadSize, e->typeCode, EntityPayload(e));
  if (!copy) return nullptr;
  if (table) AddRepointEntry(table, NodeRefOf(e), NodeRefOf(TowerEntity(copy)));
  // A new child goes to the head of its code's list: copying the oldest
  // first keeps the source's order.
  std::vector<Tower*> children = Children(source);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    Tower* child = CopySubtree(copy, *it, table);
    ReleaseTower(&child);
  }
  for (Tower*& child : children) ReleaseTower(&child);
  return copy;
}

void RepointSubtree(const Tower* t, RepointTable* table) {
  Entity* e = TowerEntity(t);
  if (!e || !table) return;
  RepointNodeReferences(table, e, false);
  for (Tower* child : Children(t)) {
    RepointSubtree(child, table);
    ReleaseTower(&child);
  }
}
