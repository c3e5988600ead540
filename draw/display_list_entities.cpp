// The display list's put and remove (objects/display_list_seams.h), in a
// file of their own: tests of the design objects that record these calls
// still link the dispatcher that the drawing code needs.
#include <cstdlib>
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
  ApplyHeldDisplayListRemovals();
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

// ---- Removal: draw/display_list_removals.cpp ------------------------------------------------

void* RemoveEntitiesFromDisplayList(void* displayList, const Tower* const* entities, std::size_t count) {
  auto* list = static_cast<DisplayList*>(displayList);
  if (DisplayListHold) return list;
  if (!IsPcbWindow()) return nullptr;
  if (!list) return list;
  std::vector<const Entity*> targets;
  targets.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    if (const Entity* target = TowerEntity(entities[i])) targets.push_back(target);
  if (targets.size() == 1) {
    RemoveEntityItems(list, targets[0]);  // noted while removals are held
  } else if (!targets.empty()) {
    RemoveEntitiesItems(list, targets);
  }
  return list;
}

void* RemoveFromDisplayList(void* displayList, const Tower* entity) {
  return RemoveEntitiesFromDisplayList(displayList, &entity, 1);
}
