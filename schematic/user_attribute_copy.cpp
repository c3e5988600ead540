// The inheritance of user attributes from one item by another, in a file of
// its own: the frame's tests fake it.
#include "app/frame_operation_seams.h"
#include "objects/attribute_services.h"
#include "schematic/package_attributes.h"
#include "store/tower.h"

void CopyUserAttributes(const Tower* target, const Tower* source) {
  if (!TowerEntity(target) || !TowerEntity(source)) return;
  for (const auto& [name, value] : ReadUserAttributes(source)) {
    if (!IsAttributeInheritable(source, name.c_str())) continue;
    Tower* set = SetUserAttribute(target, name.c_str(), value.c_str());
    ReleaseTower(&set);
  }
}
