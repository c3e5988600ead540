// The schematic's pass after the box walk draws a page's items: the junction
// dots and hot-spot squares of the points inside the box.
#include "schematic/connection_points.h"
#include "schematic/schematic_frame_handlers.h"

void DrawConnectionMarksPass(const pl3::Box* box, const Tower* design, const pl3::Transform*, std::uint8_t action) {
  if (design) DrawConnectionMarks(box, design, action);
}
