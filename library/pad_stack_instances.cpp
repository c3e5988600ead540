/*
 * Builds the instance in two steps, an empty entity and then the info record inside it, and takes
 * the first back if the second is refused.
 */
#include "library/pad_stack_instances.h"

#include "objects/entity_copy.h"
#include "objects/placed_item_records.h"
#include "objects/type_codes.h"
#include "store/tower.h"

Tower* AddPadStackInstance(const Tower* design, const Tower* definition, const pl3::Transform& transform) {
  if (!design || !TowerEntity(design) || !definition || !TowerEntity(definition)) return nullptr;
  Tower* instance = InsertEmptyEntity(design, Type_PadStackInstanceHier);
  if (!instance) return nullptr;
  // Zeroing the record first leaves its flags, and whatever is not set below, at 0.
  PadStackInfoRecord info{};
  info.xref = NextXrefNumber(design);
  info.definition = NodeRefOf(TowerEntity(definition));
  info.transform = transform;
  Tower* stored = InsertEntity(instance, sizeof info, Type_PadStackInfo, &info);
  if (!stored) {
    DeleteEntity(instance);
    ReleaseTower(&instance);
    return nullptr;
  }
  ReleaseTower(&stored);
  return instance;
}
