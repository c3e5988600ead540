/*
 * Decides whether a plane shows copper in a few view pixels by painting that spot again in
 * private: the plane's net and layer go through the clearance render into a zeroed buffer the size
 * of the area, and a word left nonzero means copper. The window's own view turns the area into
 * world units before the binding replaces that view. A separate count tracks the live
 * PlanesLeftOut scopes.
 */
#include "draw/plane_copper.h"

#include <algorithm>
#include <vector>

#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "draw/private_raster.h"
#include "edit/window_data.h"
#include "geometry/box_margins.h"
#include "geometry/view_mapping.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

int gPlanesLeftOut = 0;

// The largest area tested, in pixels a side: a click's square is a few.
constexpr std::int32_t kLargestSide = 256;

const DisplayItem* PlaneItemOf(const DisplayList& list, const Entity* plane) {
  for (const DisplayNode* n = list.lists[DisplayList_Planes]; n; n = n->next) {
    const DisplayItem* item = n->item;
    if (item && item->kind == Type_Plane && TowerEntity(item->entity) == plane) return item;
  }
  return nullptr;
}

}  // namespace

int IsPlaneCutAwayAt(const Tower* plane, const pl3::Box& area) {
  CurrentWindowData* w = ActiveWindowData;
  const Entity* entity = TowerEntity(plane);
  if (!w || w->editorKind != kEditorPcb || !w->Display || w->Zoom == 0 || !entity || entity->typeCode != Type_Plane)
    return 0;
  // Both corners are inside the area, so 0 to 255 is 256 pixels and passes, while 0 to 256 is
  // refused.
  if (area.xmin > area.xmax || area.ymin > area.ymax || area.xmax - area.xmin >= kLargestSide ||
      area.ymax - area.ymin >= kLargestSide)
    return 0;
  auto* list = static_cast<DisplayList*>(w->Display);
  const DisplayItem* item = PlaneItemOf(*list, entity);
  if (!item) return 0;
  UpdateViewGlobals();
  pl3::Box world = area;
  pl3::ViewBoxToWorld(&world);
  // A pixel's worth round it: what reaches into the edge pixels is drawn.
  pl3::InflateBox(&world, static_cast<std::int32_t>(std::min<std::uint32_t>(w->Zoom, 0x10000000)));
  const auto width = static_cast<std::uint32_t>(area.xmax - area.xmin + 1);
  const auto height = static_cast<std::uint32_t>(area.ymax - area.ymin + 1);
  std::vector<std::uint32_t> words(static_cast<std::size_t>(width) * height, 0);
  {
    // Shifting the origin by the area's corner puts its first pixel at word 0 of the buffer.
    const PrivateRasterBinding binding(*w, words.data(), width, height,
                                       {w->ViewOriginX + area.xmin, w->ViewOriginY + area.ymin, w->Zoom},
                                       pl3::ViewFactorForZoom(w->Zoom));
    // Set only after the binding has saved the old value, which its destructor puts back.
    w->SingleLayer = item->layer;
    RenderPlaneClearances(&world, list, PolygonItemRecord(ItemAs<PolygonItem>(item))->head.netIds[0]);
  }
  return std::all_of(words.begin(), words.end(), [](std::uint32_t word) { return word == 0; }) ? 1 : 0;
}

PlanesLeftOut::PlanesLeftOut() { ++gPlanesLeftOut; }
PlanesLeftOut::~PlanesLeftOut() { --gPlanesLeftOut; }
int ArePlanesLeftOut() { return gPlanesLeftOut > 0 ? 1 : 0; }
