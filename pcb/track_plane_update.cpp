// The planes after a committed track segment. Planes are drawn with their
// voids cut around the copper of their layer as the view renders them, so
// following the new copper is a matter of redrawing enough: the void around
// the segment reaches a plane clearance beyond the segment's own box. Kept
// in a file of its own so that tests answering for it link their own.
#include "edit/plane_update_seams.h"
#include "edit/window_data.h"
#include "geometry/box_margins.h"
#include "objects/plane_clearances.h"
#include "pcb/layer_counts.h"

namespace {

// Plane extents compare as unsigned world units.
bool Meets(const pl3::Box& a, const pl3::Box& b) {
  const auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
  return u(a.xmin) <= u(b.xmax) && u(b.xmin) <= u(a.xmax) && u(a.ymin) <= u(b.ymax) && u(b.ymin) <= u(a.ymax);
}

}  // namespace

void UpdatePlanesAfterTrack(std::uint8_t layer, pl3::Box* box) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || !box || !w->design || w->editorKind != kEditorPcb) return;
  static PlaneExtents extents;  // 4 KB, one operation at a time
  BuildPlaneExtents(w->design, extents);
  const pl3::Box& plane = extents[layer];
  const bool none = plane.xmin == kEmptyPlaneExtent.xmin && plane.ymin == kEmptyPlaneExtent.ymin &&
                    plane.xmax == kEmptyPlaneExtent.xmax && plane.ymax == kEmptyPlaneExtent.ymax;
  if (none || !Meets(plane, *box)) return;
  pl3::InflateBox(box, GetPlaneClearance(w->design, layer));
}
