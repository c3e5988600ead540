// The removal of an entity's display items, at once or gathered while held
// (draw/display_list.h), in a file of its own beside the put and remove
// calls, which tests replace by recording fakes.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "draw/display_list.h"
#include "edit/window_data.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

// The removals noted while held: the list and the entities, in order.
struct HeldRemovals {
  int depth = 0;
  DisplayList* list = nullptr;
  std::vector<const Entity*> targets;
};
HeldRemovals gHeld;

// The entity of the Tower's nearest level of the code (the Tower's own
// last level counts), else of its root level: what GetAncestorTower would
// stand on, found without making a Tower.
const Entity* AncestorEntity(const Tower* t, std::uint16_t code) {
  for (int k = t->lastLevel; k >= 1; --k)
    if (t->levels[k].typeCode == code) return LevelEntity(t->levels[k]);
  return LevelEntity(t->levels[0]);
}

bool ReachesEntity(const Tower* t, const Entity* target) { return t && TowerEntity(t) == target; }

bool ItemBelongsTo(const DisplayItem* item, const Entity* target, std::uint16_t code) {
  if (ReachesEntity(item->owner, target)) return true;
  return item->entity && AncestorEntity(item->entity, code) == target;
}

// Unlinks and frees every node of the kind list whose item `belongs`.
template <class Belongs>
void RemoveWhere(DisplayList* list, DisplayNode** head, Belongs belongs) {
  for (DisplayNode** link = head; *link;) {
    DisplayNode* node = *link;
    if (node->item && belongs(node->item)) {
      *link = node->next;
      FreeDisplayNode(list, node);
    } else {
      link = &node->next;
    }
  }
}

// The kind lists that hold the items of an entity of the code.
std::vector<DisplayListIndex> ListsOfCode(std::uint16_t code) {
  switch (code) {
    case 7: return {DisplayList_Holes};
    case 8: return {DisplayList_Planes};
    case 9: case 35: return {DisplayList_Cutouts};
    case 34: return {DisplayList_Datums};
    case 46: case 47: return {DisplayList_Slots};
    case Type_InfoBoxHier: return {DisplayList_Markers};
    case Type_SymbolInstance: case Type_Pl2Symbol:
      return {DisplayList_Holes, DisplayList_General, DisplayList_PinLabels, DisplayList_PreRoutes,
              DisplayList_Slots};
    default: return {DisplayList_General};
  }
}

// The noted entities whose items a kind list may hold, and their codes.
struct ListTargets {
  std::unordered_set<const Entity*> entities;
  std::vector<std::uint16_t> codes;
};

// An item belongs to a noted entity E of code c when its owner is E or its
// entity's nearest level of code c is E, as for a removal of E alone; E has
// code c, so looking the level's entity up among all the list's noted
// entities finds only entities of that code.
bool BelongsToAny(const DisplayItem* item, const ListTargets& t) {
  if (item->owner && t.entities.count(TowerEntity(item->owner))) return true;
  if (!item->entity) return false;
  for (std::uint16_t code : t.codes)
    if (t.entities.count(AncestorEntity(item->entity, code))) return true;
  return false;
}

// Takes off the items of every target in one pass over each kind list.
void RemoveItemsOfAll(DisplayList* list, const std::vector<const Entity*>& targets) {
  ListTargets byList[kDisplayListCount];
  for (const Entity* target : targets) {
    for (DisplayListIndex index : ListsOfCode(target->typeCode)) {
      ListTargets& t = byList[index];
      t.entities.insert(target);
      if (std::find(t.codes.begin(), t.codes.end(), target->typeCode) == t.codes.end())
        t.codes.push_back(target->typeCode);
    }
  }
  for (int index = 0; index < kDisplayListCount; ++index) {
    const ListTargets& t = byList[index];
    if (t.entities.empty()) continue;
    RemoveWhere(list, &list->lists[index], [&t](const DisplayItem* item) { return BelongsToAny(item, t); });
  }
}

}  // namespace

void HoldDisplayListRemovals() { ++gHeld.depth; }

void ApplyHeldDisplayListRemovals() {
  if (gHeld.targets.empty()) return;
  std::vector<const Entity*> targets;
  targets.swap(gHeld.targets);
  DisplayList* list = gHeld.list;
  gHeld.list = nullptr;
  // A list the window no longer shows was rebuilt or freed in between: its
  // items went with it.
  if (!ActiveWindowData || ActiveWindowData->Display != list) return;
  RemoveItemsOfAll(list, targets);
}

void RemoveEntitiesItems(DisplayList* list, const std::vector<const Entity*>& targets) {
  ApplyHeldDisplayListRemovals();
  RemoveItemsOfAll(list, targets);
}

void EndDisplayListRemovalHold() {
  ApplyHeldDisplayListRemovals();
  if (gHeld.depth > 0) --gHeld.depth;
}

void RemoveEntityItems(DisplayList* list, const Entity* target) {
  if (gHeld.depth > 0) {
    if (gHeld.list != list) ApplyHeldDisplayListRemovals();
    gHeld.list = list;
    gHeld.targets.push_back(target);
    return;
  }
  ApplyHeldDisplayListRemovals();
  const std::uint16_t code = target->typeCode;
  for (DisplayListIndex index : ListsOfCode(code))
    RemoveWhere(list, &list->lists[index], [&](const DisplayItem* item) { return ItemBelongsTo(item, target, code); });
}
