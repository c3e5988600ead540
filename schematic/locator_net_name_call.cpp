// The net name at a point (objects/attribute_services.h), asked of the
// schematic window's handler; "None" while no schematic window class is
// registered.
#include <cstdlib>
#include <cstring>

#include "objects/attribute_services.h"
#include "schematic/schematic_frame_handlers.h"

char* GetLocatorNetName(const Tower* design, std::int32_t x, std::int32_t y) {
  if (SchematicHandlers.locatorNetName) return SchematicHandlers.locatorNetName(design, x, y);
  char* none = static_cast<char*>(std::malloc(sizeof "None"));
  if (none) std::memcpy(none, "None", sizeof "None");
  return none;
}
