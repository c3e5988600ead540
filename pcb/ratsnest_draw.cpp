// Drawing a net's stored ratsnest lines, with the crosses at their ends,
// while the view renders.
#include <algorithm>
#include <cstring>

#include "draw/display_list_seams.h"
#include "edit/window_data.h"
#include "geometry/box_margins.h"
#include "geometry/raster_state.h"
#include "geometry/rasterise.h"
#include "geometry/view_mapping.h"
#include "objects/layer_table.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/ratsnest.h"
#include "store/tower.h"

namespace {

// World units: one thou is 36576, so four are 146304 and eleven are 402336.
constexpr std::int32_t kFourThou = 146304;
constexpr std::int32_t kEightThou = 292608;
constexpr std::int32_t kElevenThou = 402336;
constexpr std::uint32_t kAllLayers = 0xFFFF;

struct CrossStyle {
  std::uint32_t colour;
  // Half the width of the cross, as hy is half its height: the strokes run this far to each side
  // of the end point.
  std::int32_t hx;
  std::int32_t hy;
  std::int32_t thickness;  // pixels
};

// The cross of an end by its side bits and the window's settings.
CrossStyle CrossOf(const CurrentWindowData& w, std::uint8_t side) {
  CrossStyle c{kAllLayers, kEightThou, kEightThou, 0};
  // A top end gets a tall, narrow cross and a bottom end a wide, flat one, so both stay readable
  // on the same spot. Other side values keep the square default.
  if (side == 1) c = {w.layerTable.layers[Layer_Top].planeBit, kFourThou, kElevenThou, 2};
  if (side == 2) c = {w.layerTable.layers[Layer_Bottom].planeBit, kElevenThou, kFourThou, 2};
  const std::uint32_t flags = w.RatsnestDisplay[kRatsFlags];
  if (!(flags & kRatsColouredCrosses)) {
    c.colour = kAllLayers;
    // Thickness 0 selects the plain world line in Stroke, so thick strokes go with coloured
    // crosses only. The layer shapes are a separate choice: a top end can be tall and narrow
    // without its colour.
    c.thickness = 0;
  }
  if (!(flags & kRatsLayerCrossStyles)) c.hx = c.hy = kEightThou;
  return c;
}

// World coordinates wrap as the unsigned values they are.
std::int32_t Offset(std::int32_t v, std::int32_t d) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) + static_cast<std::uint32_t>(d));
}

// Thickness counts in pixels, so a thick stroke is first mapped to view coordinates, in place, and
// drawn there. It then keeps its width at each zoom. A thickness of 2 passes 1 to the drawing
// call.
void Stroke(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t thickness) {
  if (thickness <= 0) {
    pl3::DrawWorldLine(x1, y1, x2, y2);
    return;
  }
  pl3::WorldToViewCurrent(x1, y1);
  pl3::WorldToViewCurrent(x2, y2);
  pl3::DrawThickViewLine(x1, y1, x2, y2, thickness / 2);
}

// Leaves the raster's fill value changed; DrawNetRatsnest puts the old one back after the last
// line.
void DrawCross(const CurrentWindowData& w, const RatsNestEnd& end) {
  const CrossStyle c = CrossOf(w, end.side);
  pl3::g_raster.fillValue = c.colour;
  Stroke(Offset(end.x, -c.hx), Offset(end.y, -c.hy), Offset(end.x, c.hx), Offset(end.y, c.hy), c.thickness);
  Stroke(Offset(end.x, -c.hx), Offset(end.y, c.hy), Offset(end.x, c.hx), Offset(end.y, -c.hy), c.thickness);
}

// Calls `visit` with each stored line of the net, in store order.
template <typename Visit>
void ForEachStoredLine(const Tower* net, Visit visit) {
  Tower* lines = GetChildTower(net, Type_RatsNestInfo);
  while (lines && FindNextEntity(lines)) {
    const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(lines), sizeof(RatsNestInfo));
    if (!p) continue;
    RatsNestInfo line;
    // Visitors get a copy, so nothing they do to the line reaches the store.
    std::memcpy(&line, p, sizeof line);
    visit(line);
  }
  ReleaseTower(&lines);
}

}  // namespace

pl3::Box RatsnestLineArea(const CurrentWindowData& w, const RatsNestInfo& line) {
  pl3::Box area{std::min(line.a.x, line.b.x), std::min(line.a.y, line.b.y), std::max(line.a.x, line.b.x),
                std::max(line.a.y, line.b.y)};
  // The cap keeps the margin within a signed 32-bit value: twice 0x10000000 is 536870912, and the
  // eleven thou added to it still fit.
  const auto pixel = static_cast<std::int32_t>(std::min<std::uint32_t>(w.Zoom, 0x10000000));
  // Eleven thou is the longest cross arm, and the zoom term leaves room for the width of the
  // strokes.
  pl3::InflateBox(&area, kElevenThou + 2 * pixel);
  return area;
}

void UniteNetLineBoxes(const CurrentWindowData& w, const Tower* net, pl3::Box* area) {
  if (!net || !area) return;
  ForEachStoredLine(net, [&](const RatsNestInfo& line) {
    const pl3::Box drawn = RatsnestLineArea(w, line);
    // A box with its minimum above its maximum is empty and is replaced, not united. The test is
    // taken before the first assignment, which would change its outcome. Hidden lines enlarge the
    // box as well.
    const bool empty = area->xmin > area->xmax || area->ymin > area->ymax;
    area->xmin = empty ? drawn.xmin : std::min(area->xmin, drawn.xmin);
    area->ymin = empty ? drawn.ymin : std::min(area->ymin, drawn.ymin);
    area->xmax = empty ? drawn.xmax : std::max(area->xmax, drawn.xmax);
    area->ymax = empty ? drawn.ymax : std::max(area->ymax, drawn.ymax);
  });
}

void DrawNetRatsnest(const Tower* net) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || !net) return;
  const std::uint32_t savedColour = pl3::g_raster.fillValue;
  const bool crosses = (w->RatsnestDisplay[kRatsFlags] & kRatsShowCrosses) != 0;
  ForEachStoredLine(net, [&](const RatsNestInfo& line) {
    // Hiding end a drops the line and both crosses.
    if (line.a.flags & kRatsEndHidden) return;
    // Set again for each line, since the crosses of the line before may have left a layer colour.
    pl3::g_raster.fillValue = kAllLayers;
    pl3::DrawWorldLine(line.a.x, line.a.y, line.b.x, line.b.y);
    if (crosses) {
      DrawCross(*w, line.a);
      DrawCross(*w, line.b);
    }
  });
  pl3::g_raster.fillValue = savedColour;
}
