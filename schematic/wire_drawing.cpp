// Wires (28) and buses (29) in the immediate drawing path: a copy of the
// record drawn as a track through the transform (draw/draw_seams.h). The
// junction dots and hot-spot squares where items meet are drawn apart.
#include <cstring>

#include "draw/draw_seams.h"
#include "geometry/graphic_layouts.h"
#include "geometry/raster_state.h"
#include "geometry/rasterise.h"
#include "objects/item_sides.h"
#include "schematic/schematic_window.h"

void DrawWireRecord(const void* record, std::uint16_t type, const pl3::Transform* transform) {
  if (!record) return;
  pl3::TrackLayout line{};
  std::memcpy(&line, record, sizeof line);
  pl3::Box box{};
  GetEntityDataBox(&line, type, &box, transform);
  const std::uint32_t fill = pl3::g_raster.fillValue;
  pl3::TransformAndDrawLine(&line, transform);
  pl3::g_raster.fillValue = fill;
}

void DrawWireEntity(const void* payload, std::uint16_t type, const pl3::Transform* transform, int) {
  DrawWireRecord(payload, type, transform);
}
