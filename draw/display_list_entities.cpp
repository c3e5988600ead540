// The display list's put and remove (objects/display_list_seams.h), in a
// file of their own: tests of the design objects that record these calls
// still link the dispatcher that the drawing code needs.
#include <cstdlib>
#include <initializer_list>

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

void* RemoveFromDisplayList(void* displayList, const Tower* entity) {
  auto* list = static_cast<DisplayList*>(displayList);
  if (DisplayListHold) return list;
  if (!IsPcbWindow()) return nullptr;
  const Entity* target = TowerEntity(entity);
  if (!list || !target) return list;
  RemoveEntityItems(list, target);
  return list;
}
