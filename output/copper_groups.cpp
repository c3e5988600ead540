/*
 * Turns the copper of one board layer into a list of groups, each the merged outline of shapes
 * that connect. BuildCopperGroups walks the layer's DRC bins, and each member not yet visited
 * starts a flood in CollectConnectedCopper. The flood calls EnterMember for the members it
 * reaches, whose shapes AddCopperShape turns into contours and Union gathers in GatheredShapes, to
 * be merged in one clipping step at the end. DRCBins must be filled, with the visited marks clear,
 * before a layer is built.
 */
#include "output/copper_groups.h"

#include <cmath>
#include <cstdint>

#include "app/consoles.h"
#include "draw/display_list.h"
#include "draw/entity_geometry.h"
#include "drc/copper_flood.h"
#include "drc/drc_bins.h"
#include "drc/drc_markers.h"
#include "geometry/box_margins.h"
#include "objects/console_seams.h"
#include "objects/type_codes.h"
#include "platform/long_work.h"
#include "platform/session_end.h"

namespace {

constexpr int kCircleVertices = 20;
constexpr double kRadiansPerDegree = 0.017453292519943295;

// World coordinates are unsigned 32-bit values.
double U(std::int32_t v) { return static_cast<double>(static_cast<std::uint32_t>(v)); }

// The vertices lie on the circle 18 degrees apart, so the edges run slightly inside it: for a
// radius of 1000, by about 12 units at their middle. The first point is not repeated at the end.
pl3::ClipContour CircleContour(double cx, double cy, double r) {
  pl3::ClipContour c;
  c.points.reserve(kCircleVertices);
  for (int k = 0; k < kCircleVertices; ++k) {
    const double a = k * (360.0 / kCircleVertices) * kRadiansPerDegree;
    c.points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return c;
}

// The clipper refuses a union with nothing in it, so a shape that covers no
// area once on whole world units (a track of width 0, a via without copper)
// is left out before it is asked.
bool CoversNothing(const pl3::ClipContour& shape) {
  pl3::ClipContour whole;
  whole.points.reserve(shape.points.size());
  for (const pl3::ClipVertex& v : shape.points) whole.points.push_back({std::trunc(v.x), std::trunc(v.y)});
  return pl3::ContourArea(whole) == 0;
}

// While a group is collected its shapes are gathered here, in the order met,
// and merged by one union at the end: one union of n shapes instead of n
// unions of a growing outline, the same copper either way.
ClipPolygon* GatheredShapes = nullptr;

// While shapes are gathered, the polygon argument is left alone and the result is Done; a clipping
// failure then shows only in the final union. Without gathering, the shape is merged into the
// polygon at once.
pl3::ClipResult Union(pl3::ClipContour shape, ClipPolygon* polygon) {
  if (CoversNothing(shape)) return pl3::ClipResult::Done;
  if (GatheredShapes) {
    GatheredShapes->contours.push_back(std::move(shape));
    return pl3::ClipResult::Done;
  }
  ClipPolygon clip;
  clip.contours.push_back(std::move(shape));
  return pl3::ClipPolygons(pl3::ClipOperation::Union, *polygon, clip, polygon);
}

// A track is two round ends and a band between them. The record's width is used as the radius of
// the ends and as the distance from the centre line to each edge, so it acts as half the drawn
// width.
pl3::ClipResult AddTrack(const pl3::TrackLayout& t, ClipPolygon* polygon) {
  const double half = t.width;
  for (pl3::ClipResult r : {Union(CircleContour(U(t.x1), U(t.y1), half), polygon),
                            Union(CircleContour(U(t.x2), U(t.y2), half), polygon)})
    if (r != pl3::ClipResult::Done) return r;
  // The track's direction turned by 90 degrees. From (100, 100) to (300, 100) with width 10 it is
  // (0, 200), scaled to (0, 10), and the band's corners are (100, 110), (300, 110), (300, 90) and
  // (100, 90).
  pl3::Point v = {pl3::WrappedSub(t.y1, t.y2), pl3::WrappedSub(t.x2, t.x1)};
  ScalePointVectorToLength(t.width, &v);
  pl3::ClipContour band;
  band.points = {{U(t.x1) + v.x, U(t.y1) + v.y},
                 {U(t.x2) + v.x, U(t.y2) + v.y},
                 {U(t.x2) - v.x, U(t.y2) - v.y},
                 {U(t.x1) - v.x, U(t.y1) - v.y}};
  return Union(std::move(band), polygon);
}

pl3::ClipResult AddPolygon(const PolygonItem* item, ClipPolygon* polygon) {
  const pl3::PolygonLayout* record = PolygonItemRecord(item);
  // The size is checked before count is read, which also keeps the subtraction below from
  // wrapping. A record too short for its points adds nothing and is not an error.
  if (item->recordSize < sizeof(pl3::PolygonLayout)) return pl3::ClipResult::Done;
  const std::size_t count = record->count;
  if (count * sizeof(pl3::Point) > item->recordSize - sizeof(pl3::PolygonLayout)) return pl3::ClipResult::Done;
  pl3::ClipContour outline;
  outline.points.reserve(count);
  const pl3::Point* p = pl3::PolygonPoints(record);
  for (std::size_t k = 0; k < count; ++k) outline.points.push_back({U(p[k].x), U(p[k].y)});
  return Union(std::move(outline), polygon);
}

pl3::ClipResult AddRectangle(const RectangleItem* r, ClipPolygon* polygon) {
  const double cx = U(r->centre.x), cy = U(r->centre.y);
  pl3::ClipContour c;
  // u and v lead from the centre to two neighbouring corners, and their negatives to the opposite
  // ones: centre (100, 100), u (20, 10) and v (-20, 10) give (120, 110), (80, 110), (80, 90) and
  // (120, 90).
  c.points = {{cx + r->u.x, cy + r->u.y}, {cx + r->v.x, cy + r->v.y}, {cx - r->u.x, cy - r->u.y},
              {cx - r->v.x, cy - r->v.y}};
  return Union(std::move(c), polygon);
}

bool TakesPart(const DisplayItem* item) {
  switch (item->kind) {
    case Type_Track:
    case Type_Circle:
    case Type_Polygon:
    case Type_Rectangle:
    case Type_Via: return true;
    default: return false;
  }
}

struct Collect {
  ClipPolygon* polygon;
  pl3::ClipResult result;
};

// Each member entered is a unit of long work: once the session ends the walk
// spreads no further and adds nothing more (the build is dropped).
bool EnterMember(DRCMember* member, void* context) {
  auto* c = static_cast<Collect*>(context);
  if (!pl3::LongWorkTick() || pl3::SessionEndRequested()) return false;
  if (!TakesPart(member->item)) return false;
  if (c->result == pl3::ClipResult::Done) c->result = AddCopperShape(member->item, c->polygon);
  return true;
}

// Goes through 64 bits so that coordinates above 2^31 keep their bit pattern: 3000000000 becomes
// -1294967296, which U reads back as 3000000000.
std::int32_t Truncated(double v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(v)));
}

// Adds the groups of the layer at the head of *groups.
void CollectGroups(int layer, pl3::Box* box, CopperGroup** groups) {
  for (DRCCell* cell = DRCBins.layers[layer]; cell; cell = cell->next) {
    for (DRCMember* member = cell->first; member; member = member->next) {
      // Copper already reached by an earlier flood belongs to that group and must not start a
      // second one.
      if (member->visited) continue;
      ClipPolygon polygon;
      const pl3::ClipResult merged = CollectConnectedCopper(member, &polygon);
      // Tested before the result, because a walk cut short also reports Done, with an empty
      // polygon.
      if (pl3::SessionEndRequested()) return;
      if (merged != pl3::ClipResult::Done) {
        AddContourConsoleLine(kConsoleIconError | kConsoleHasPoint, member->item->box.xmin, member->item->box.ymin,
                              layer == 1 ? "Top copper near this point could not be merged; it is left out of the contour"
                                         : "Bottom copper near this point could not be merged; it is left out of the contour");
        continue;
      }
      // Items of other kinds and shapes without area leave nothing to merge, so they make no
      // group.
      if (polygon.contours.empty()) continue;
      pl3::Box groupBox = pl3::kEmptyBox;
      for (const pl3::ClipContour& contour : polygon.contours)
        for (const pl3::ClipVertex& v : contour.points) {
          // The vertex widens both the group's own box and the caller's, which grows over all
          // groups and so must be initialised by the caller.
          pl3::ExtendBoxByPoint(&groupBox, Truncated(v.x), Truncated(v.y));
          pl3::ExtendBoxByPoint(box, Truncated(v.x), Truncated(v.y));
        }
      *groups = new CopperGroup{std::move(polygon), ClipPolygon{}, groupBox, *groups};
    }
  }
}

}  // namespace

void AddContourConsoleLine(std::uint32_t flags, std::int32_t x, std::int32_t y, const char* text) {
  ConsolePane* pane = ActiveConsolePane();
  // The text goes through "%s" so that a percent sign in it is not read as a format.
  AddConsoleMessage(pane ? pane : ProgramLogPane, kConsoleGeneral, x, y, 0, flags, "%s", text);
}

pl3::ClipResult AddCopperShape(const DisplayItem* item, ClipPolygon* polygon) {
  switch (item->kind) {
    case Type_Track: return AddTrack(ItemAs<LineItem>(item)->record, polygon);
    case Type_Circle: {
      const pl3::CircleLayout& c = ItemAs<CircleItem>(item)->record;
      // The size field serves as the radius, as size2 does for the via below.
      return Union(CircleContour(U(c.centreX), U(c.centreY), c.size), polygon);
    }
    case Type_Polygon: return AddPolygon(ItemAs<PolygonItem>(item), polygon);
    case Type_Rectangle: return AddRectangle(ItemAs<RectangleItem>(item), polygon);
    case Type_Via: {
      const pl3::HoleLayout& h = ItemAs<HoleItem>(item)->record.hole;
      return Union(CircleContour(U(h.centreX), U(h.centreY), h.size2), polygon);
    }
    default: return pl3::ClipResult::Done;
  }
}

pl3::ClipResult CollectConnectedCopper(DRCMember* member, ClipPolygon* polygon) {
  Collect collect{polygon, pl3::ClipResult::Done};
  CopperFloodHooks hooks;
  hooks.enter = EnterMember;
  hooks.context = &collect;
  hooks.followRings = false;
  ClipPolygon shapes;
  // Points at a local, so it must be cleared on both ways out; otherwise a later Union would write
  // into a destroyed polygon.
  GatheredShapes = &shapes;
  try {
    FloodCopper(member, hooks);
  } catch (...) {
    GatheredShapes = nullptr;
    throw;
  }
  GatheredShapes = nullptr;
  // A walk the session's end cut short is not merged: the build is dropped.
  if (shapes.contours.empty() || pl3::SessionEndRequested()) return pl3::ClipResult::Done;
  return pl3::ClipPolygons(pl3::ClipOperation::Union, *polygon, shapes, polygon);
}

// The caller owns the returned list. Null stands for a layer number out of range as well as for a
// layer without copper, and if an exception passes through, the groups made so far are freed
// first.
CopperGroup* BuildCopperGroups(int layer, pl3::Box* box) {
  CopperGroup* groups = nullptr;
  if (layer < 1 || layer >= kDRCLayerHeads) return nullptr;
  try {
    CollectGroups(layer, box, &groups);
  } catch (...) {
    FreeCopperGroupList(groups);
    throw;
  }
  return groups;
}
