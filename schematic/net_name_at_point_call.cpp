// The name an IO port placed at a point takes, passed to the schematic
// window's handler; without one no net lies anywhere and the name is empty.
#include <cstdlib>

#include "objects/attribute_services.h"
#include "schematic/schematic_frame_handlers.h"

char* GetNetNameAtPoint(const Tower* design, std::int32_t x, std::int32_t y) {
  if (SchematicHandlers.netNameAtPoint) return SchematicHandlers.netNameAtPoint(design, x, y);
  return static_cast<char*>(std::calloc(1, 1));
}
