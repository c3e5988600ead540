// Plane polygons of the plane layers, the fit of the view to the imported
// design, and the netlist refresh that closes an import.
#include <algorithm>
#include <cstdint>

#include "draw/display_paint.h"
#include "drc/net_connectivity.h"
#include "edit/window_data.h"
#include "legacy/pl2_conversion.h"
#include "objects/cursor_zoom.h"
#include "objects/entity_record.h"
#include "objects/polygon_entry_seams.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "pcb/imported_netlist.h"
#include "pcb/netlist_fields.h"
#include "pcb/symbol_definitions.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

// Finishes an import on the active window in two separate steps. The first rebuilds the display
// list, takes its box once, lays a rectangle of that size on each flagged plane layer and fits the
// view to the same box. The second maps symbols to nets, drops unused definitions and brings the
// display list and connectivity up to date. The plane-layer flags in the context must be set
// before the first step, and both steps do nothing without a window and a design.
constexpr std::uint32_t kMaxZoom = 1024000;

// Coordinates are compared as unsigned values, and the extents below are subtracted the same way.
// A box of one point is not empty, but one with xmin 5 and xmax 3 is.
bool EmptyBox(const pl3::Box& b) {
  return static_cast<std::uint32_t>(b.xmin) > static_cast<std::uint32_t>(b.xmax) ||
         static_cast<std::uint32_t>(b.ymin) > static_cast<std::uint32_t>(b.ymax);
}

// Zooms and centres the window on the box; false (the view untouched) for an
// empty box or a window without client area.
bool FitViewToBox(CurrentWindowData& w, const pl3::Box& box) {
  // The zoom is a divisor below, so zero has to be turned away here.
  if (EmptyBox(box) || w.Zoom == 0) return false;
  RECT client{};
  if (!w.Window || !GetClientRect(static_cast<HWND>(w.Window), &client)) return false;
  const double cw = client.right - client.left, ch = client.bottom - client.top;
  if (cw <= 0 || ch <= 0) return false;
  const double width = static_cast<double>(static_cast<std::uint32_t>(box.xmax) - static_cast<std::uint32_t>(box.xmin));
  const double height = static_cast<double>(static_cast<std::uint32_t>(box.ymax) - static_cast<std::uint32_t>(box.ymin));
  // Each ratio compares the box with what the window shows now, and the larger one wins so that
  // both directions fit. At zoom 1000 an 800-pixel width shows 800,000 units; a box 1,600,000 wide
  // gives 2 and a zoom of 2000. The lower clamp keeps the zoom from reaching zero.
  const double rw = width / (w.Zoom * cw), rh = height / (w.Zoom * ch);
  const double zoom = std::clamp(w.Zoom * std::max(rw, rh), 1.0, static_cast<double>(kMaxZoom));
  w.Zoom = static_cast<std::uint32_t>(zoom);
  // The view globals are refreshed after the zoom changes and before the view is centred.
  UpdateViewGlobals();
  // The sum is taken in 64 bits because two large coordinates could overflow 32.
  const pl3::Point centre{
      static_cast<std::int32_t>((static_cast<std::int64_t>(box.xmin) + box.xmax) / 2),
      static_cast<std::int32_t>((static_cast<std::int64_t>(box.ymin) + box.ymax) / 2)};
  CentreViewOnPoint(w.Window, centre);
  MoveCursorToPoint(w.Window, centre);  // the pointer goes there too
  return true;
}

}  // namespace

void AddPlanePolygon(const pl3::Box& box, std::uint8_t layer) {
  const Tower* design = ActiveWindowData ? ActiveWindowData->design : nullptr;
  if (!design) return;
  auto record = NewEntityRecord();
  const pl3::Transform placement = ActiveWindowData->PlacementTransform;
  InitialiseEntityRecord(record.get(), Type_Polygon, &placement, layer);
  // The plane state is set after the record has been initialised.
  record->header.state = kStatePlane;
  auto& polygon = record->as<PolygonHead>();
  polygon.count = 4;
  pl3::Point* points = pl3::PolygonPoints(&polygon);
  points[0] = {box.xmin, box.ymin};
  points[1] = {box.xmax, box.ymin};
  points[2] = {box.xmax, box.ymax};
  points[3] = {box.xmin, box.ymax};
  // Beside the four corners, listed in order round the rectangle, the record carries the lowest
  // and highest corner as its bounds.
  polygon.extra[0] = {box.xmin, box.ymin};
  polygon.extra[1] = {box.xmax, box.ymax};
  Tower* stored = InsertPolygonRecord(record.get(), design);
  ReleaseTower(&stored);
}

void AddPlaneLayersAndFitView(Pl2ImportContext* context) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return;
  auto* list = RebuildDisplayList(w->design, static_cast<DisplayList*>(w->Display));
  w->Display = list;
  pl3::Box box{};
  GetDisplayListBox(list, &box);
  for (std::uint32_t i = 0; i < 8; ++i) {
    if (!context->planeLayers[i] || EmptyBox(box)) continue;
    // Plane codes map like pad layers: 0 to 6 give layers 1 to 7, and 7 gives the bottom, 32.
    AddPlanePolygon(box, i == 7 ? 32 : static_cast<std::uint8_t>(i + 1));
  }
  FitViewToBox(*w, box);
}

void RefreshImportedNetlist() {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return;
  Tower* group = OpenChildTower(w->design, Type_NetHierGroup);
  AddAllSymbolNetMappings(w->design);
  DeleteUnusedSymbolDefinitions(w->design);
  RefreshSymbolsFromNetlist(w->design, group);
  // The rebuild follows the deletions and the symbol refresh so that the list reflects the design
  // as they leave it.
  w->Display = RebuildDisplayList(w->design, static_cast<DisplayList*>(w->Display));
  InitNetConnectivity(w->design);
  ReleaseTower(&group);
}
