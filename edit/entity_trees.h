// Whether two entities hold the same: one code, equal payloads, and children
// that pair off with equal trees, in any order (a copy need not keep the
// order of its original's children). Entity state bits are not compared.
#pragma once
#include <vector>

#include "store/node_pool.h"

bool SameEntityTree(const Entity* a, const Entity* b);
// Lists of entities that pair off with equal trees, in any order.
bool SameEntityTrees(const std::vector<const Entity*>& a, std::vector<const Entity*> b);
// The entities under a node, every code, as the store keeps them.
std::vector<const Entity*> ChildEntities(const Entity* e);
