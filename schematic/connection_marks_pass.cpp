// The schematic's pass after the box walk draws a page's items: the junction
// dots and hot-spot squares of the points inside the box.
#include "edit/box_walk_seams.h"
#include "schematic/connection_points.h"

void DrawSchematicExtraItems(const pl3::Box* box, const Tower* design, const pl3::Transform*, std::uint8_t action) {
  if (design) DrawConnectionMarks(box, design, action);
}
