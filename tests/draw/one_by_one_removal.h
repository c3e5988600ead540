// The display list's removal as it was, one entity at a time, each walking
// the lists searched for it and cutting every item's Tower back to the
// entity's level: the reference that removing many entities at once must
// match. Non-destructive: it returns what would be left.
#pragma once
#include <algorithm>
#include <array>
#include <vector>

#include "draw/display_list.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace onebyone {

using Lists = std::array<std::vector<const DisplayItem*>, kDisplayListCount>;

inline bool ItemBelongsTo(const DisplayItem* item, const Tower* entity) {
  const Entity* target = TowerEntity(entity);
  if (item->owner && TowerEntity(item->owner) == target) return true;
  if (!item->entity) return false;
  Tower* cut = GetAncestorTower(item->entity, target->typeCode);
  const bool hit = TowerEntity(cut) == target;
  ReleaseTower(&cut);
  return hit;
}

inline std::vector<DisplayListIndex> ListsOf(std::uint16_t code) {
  switch (code) {
    case 7: return {DisplayList_Holes};
    case 8: return {DisplayList_Planes};
    case 9: case 35: return {DisplayList_Cutouts};
    case 34: return {DisplayList_Datums};
    case 46: case 47: return {DisplayList_Slots};
    case Type_InfoBoxHier: return {DisplayList_Markers};
    case Type_SymbolInstance: case Type_Pl2Symbol:
      return {DisplayList_Holes, DisplayList_General, DisplayList_PinLabels, DisplayList_PreRoutes, DisplayList_Slots};
    default: return {DisplayList_General};
  }
}

inline Lists Snapshot(const DisplayList* list) {
  Lists lists;
  for (int k = 0; k < kDisplayListCount; ++k)
    for (const DisplayNode* n = list->lists[k]; n; n = n->next) lists[k].push_back(n->item);
  return lists;
}

inline Lists Removal(const DisplayList* list, const std::vector<const Tower*>& entities) {
  Lists left = Snapshot(list);
  for (const Tower* e : entities)
    for (DisplayListIndex index : ListsOf(TowerEntity(e)->typeCode))
      std::erase_if(left[index], [&](const DisplayItem* item) { return ItemBelongsTo(item, e); });
  return left;
}

}  // namespace onebyone
