// The display list's put and remove (objects/display_list_seams.h), in a
// file of their own: tests of the design objects that record these calls
// still link the dispatcher that the drawing code needs.
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "draw/display_list.h"
#include "edit/window_data.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {


bool IsPcbWindow() { return ActiveWindowData && ActiveWindowData->editorKind == kEditorPcb; }

}  // namespace

void PutEntityOnDisplayList(void* displayList, const Tower* entity) {
  auto* list = static_cast<DisplayList*>(displayList);
  if (!list || !IsPcbWindow()) return;
  const Entity* e = TowerEntity(entity);
  if (!e) return;
  DisplayList* const savedList = CurrentDisplayList;
  const Tower* const savedEntity = CurrentDisplayEntity;
  CurrentDisplayList = list;
  CurrentDisplayEntity = entity;
  const pl3::Transform placement = ActiveWindowData->BaseTransform;
  AddEntityToDisplayList(EntityPayload(e), e->payloadSize, e->typeCode, &placement, kDisplayListAction);
  CurrentDisplayList = savedList;
  CurrentDisplayEntity = savedEntity;
}

// ---- Removal -----------------------------------------------------------------------------------

namespace {

// The entity of the deepest level of the Tower with the code, or of its root
// level when no level has it: what the Tower cut back to that level reaches,
// read without making the cut copy.
const Entity* AncestorEntity(const Tower* t, std::uint16_t code) {
  for (int k = t->lastLevel; k >= 1; --k) {
    if (t->levels[k].typeCode == code) return LevelEntity(t->levels[k]);
  }
  return LevelEntity(t->levels[0]);
}

// The entities whose items one list is searched for, by type code: an item
// is theirs when its owner reaches one of them, or its entity Tower cut back
// to that code's level does.
struct ListTargets {
  std::unordered_set<const Entity*> all;
  std::unordered_map<std::uint16_t, std::unordered_set<const Entity*>> byCode;
};

bool ItemBelongsTo(const DisplayItem* item, const ListTargets& targets) {
  if (item->owner && targets.all.count(TowerEntity(item->owner))) return true;
  if (!item->entity) return false;
  for (const auto& [code, entities] : targets.byCode) {
    if (entities.count(AncestorEntity(item->entity, code))) return true;
  }
  return false;
}

void RemoveFromList(DisplayList* list, DisplayNode** head, const ListTargets& targets) {
  for (DisplayNode** link = head; *link;) {
    DisplayNode* node = *link;
    if (node->item && ItemBelongsTo(node->item, targets)) {
      *link = node->next;
      FreeDisplayNode(list, node);
    } else {
      link = &node->next;
    }
  }
}

// The lists searched for the items of an entity of the type code.
std::vector<DisplayListIndex> ListsOfCode(std::uint16_t code) {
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

}  // namespace

void* RemoveEntitiesFromDisplayList(void* displayList, const Tower* const* entities, std::size_t count) {
  auto* list = static_cast<DisplayList*>(displayList);
  if (DisplayListHold) return list;
  if (!IsPcbWindow()) return nullptr;
  if (!list) return list;
  // One pass over each list that any of the entities is searched in.
  std::map<DisplayListIndex, ListTargets> byList;
  for (std::size_t i = 0; i < count; ++i) {
    const Entity* target = TowerEntity(entities[i]);
    if (!target) continue;
    for (DisplayListIndex index : ListsOfCode(target->typeCode)) {
      ListTargets& targets = byList[index];
      targets.all.insert(target);
      targets.byCode[target->typeCode].insert(target);
    }
  }
  for (const auto& [index, targets] : byList) RemoveFromList(list, &list->lists[index], targets);
  return list;
}

void* RemoveFromDisplayList(void* displayList, const Tower* entity) {
  return RemoveEntitiesFromDisplayList(displayList, &entity, 1);
}
