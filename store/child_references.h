// Finding a child of an entity by its node reference: what a stored
// reference (a placed symbol naming its definition, a pad naming its stack)
// is checked and followed by. A reference is followed only to a child of the
// parent it is meant for, so that a stale one, or one from another design or
// another level, is refused.
//
// The answers are those of a search of the parent's children (any code, or
// one code) stopped at the child with that reference, without the search:
// the children met are kept in an index of child -> (parent, group), each
// parent's walk resumed where it stopped, and the whole index dropped when
// the store's link count (StoreLinkGeneration) moves on. A look-up never
// walks further than the search did, and a later one of the same parent
// walks nothing it has walked.
#pragma once
#include <cstdint>

#include "store/tower.h"

// A count that moves on with every change to the links of the tree (an
// entity inserted or deleted, a loaded tree spliced in, the store started or
// released), never with a payload write or a Tower's chunk: whatever is
// worked out from the tree's shape holds while the count stands still.
std::uint64_t StoreLinkGeneration();
// Moves the count on; every store operation that links or unlinks nodes of
// the tree calls it.
void NoteStoreLinksChanged();

// A new Tower one level below `parent`, standing on its child entity
// `reference` and positioned as a search of every child that found it leaves
// it (the last level's code is the code of the child's group); null when
// the reference is 0, the parent's path does not resolve to an entity, or
// the entity is not a child of the parent.
Tower* ChildTowerByReference(const Tower* parent, NodeRef reference);
// The same for a search of one code: null too when the child lies in the
// group of another code.
Tower* ChildTowerByReference(const Tower* parent, std::uint16_t code, NodeRef reference);
