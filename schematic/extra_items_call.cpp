// The pass after the box walk draws a page, passed to the schematic window's
// handler (nothing is drawn without one).
#include "edit/box_walk_seams.h"
#include "schematic/schematic_frame_handlers.h"

void DrawSchematicExtraItems(const pl3::Box* box, const Tower* design, const pl3::Transform* transform,
                             std::uint8_t action) {
  if (SchematicHandlers.drawExtraItems) SchematicHandlers.drawExtraItems(box, design, transform, action);
}
