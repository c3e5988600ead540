// Gaps between the graphic records of copper items: the distance between the
// shapes' outlines less their half widths or radii, floored at 0, in world
// units. Arcs, polygons and triangles are measured here; points, segments and
// boxes in drc/clearance_geometry.h. A pair that cannot be measured gives
// NoGap, farther than any clearance.
#pragma once
#include <cstdint>

#include "drc/clearance_geometry.h"
#include "geometry/graphic_layouts.h"

// A stored polygon record and the number of bytes stored for it. Records come
// from design files, so the walks measure only the triangles that lie whole
// within those bytes and name points the record holds; a polygon left
// without such a triangle is not measured (NoGap).
struct PolygonRecord {
  const pl3::PolygonLayout* layout;
  std::uint32_t size;
};

// ---- Boxes ----------------------------------------------------------------------------

// Swaps the x values and the y values of corners 0 and 2 where needed, so
// that corner 0 holds the smaller x and y and corner 2 the larger ones.
void OrderRectangleCorners(pl3::RectangleLayout* rectangle);
// 1 when the boxes overlap or touch (inclusive bounds, unsigned), else 0.
int BoxesTouch(const pl3::Box& a, const pl3::Box& b);
// 0 when the boxes overlap (strict bounds); else the distance between the
// right triangles of each box's corner nearest the other and that corner's
// two neighbours.
std::uint32_t BoxToBoxDistance(const pl3::Box& a, const pl3::Box& b);

// ---- Distances ------------------------------------------------------------------------

// The distance of two triangles: 0 when b's first vertex lies in a, else the
// least distance between b and the edges of a.
std::uint32_t TriangleToTriangleDistance(const DrcTriangle& a, const DrcTriangle& b);
// The same on two six-value arrays.
std::uint32_t TrianglePairDistance(const std::int32_t* a, const std::int32_t* b);
// 0 when the boxes overlap or touch, else the least separation along an axis
// on which they are apart (unsigned comparisons).
std::uint32_t BoxAxisGap(const pl3::Box& a, const pl3::Box& b);
// The box of a triangle's three vertices.
pl3::Box TriangleBox(const DrcTriangle& triangle);

// Arc distances; the arc is prepared (its lattice ends computed) first.
std::uint32_t PointToArcDistance(std::int32_t px, std::int32_t py, const pl3::ArcLayout& arc);
std::uint32_t ArcToSegmentDistance(const pl3::ArcLayout& arc, const DrcSegment& segment);
std::uint32_t ArcToArcDistance(const pl3::ArcLayout& a, const pl3::ArcLayout& b);
std::uint32_t TriangleToArcDistance(const DrcTriangle& triangle, const pl3::ArcLayout& arc);

// Polygon distances over the polygon's stored triangles (NoGap for a polygon
// without a whole, valid triangle). Each walk skips a triangle whose box is
// already farther (BoxAxisGap) than the best value so far and stops at 0.
std::uint32_t PolygonToTrianglePairDistance(PolygonRecord polygon, const DrcTriangle& a, const DrcTriangle& b);
// The rectangle of the four corners c0 to c3 as the triangles (c0, c1, c2)
// and (c0, c3, c2).
std::uint32_t PolygonToRectangleDistance(PolygonRecord polygon, const pl3::Point corners[4]);
// Every triangle of a against every triangle of b: 0 when they meet.
std::uint32_t PolygonToPolygonDistance(PolygonRecord a, PolygonRecord b);
// 1 when the point lies inside one of the polygon's stored triangles or on
// its edges.
int PointInPolygon(PolygonRecord polygon, std::int32_t px, std::int32_t py);

// ---- Gaps (all floored at 0) -------------------------------------------------------------

// Centre distance less both radii.
std::uint32_t CircleToCircleGap(std::int32_t ax, std::int32_t ay, std::uint32_t ar, std::int32_t bx, std::int32_t by,
                                std::uint32_t br);
// A round (centre and radius) to a track-like record.
std::uint32_t PointToTrackGap(std::int32_t cx, std::int32_t cy, std::uint32_t radius, const pl3::TrackLayout& track);
std::uint32_t PointToArcGap(std::int32_t cx, std::int32_t cy, std::uint32_t radius, const pl3::ArcLayout& arc);
std::uint32_t PointToTriangleGap(const DrcTriangle& triangle, std::int32_t cx, std::int32_t cy, std::uint32_t radius);
std::uint32_t TrackToTrackGap(const pl3::TrackLayout& a, const pl3::TrackLayout& b);
std::uint32_t ArcToArcGap(const pl3::ArcLayout& a, const pl3::ArcLayout& b);
std::uint32_t ArcToTrackGap(const pl3::ArcLayout& arc, const pl3::TrackLayout& track);
std::uint32_t TriangleToTrackGap(const DrcTriangle& triangle, const pl3::TrackLayout& track);
std::uint32_t TriangleToArcGap(const DrcTriangle& triangle, const pl3::ArcLayout& arc);
std::uint32_t PolygonToRoundGap(PolygonRecord polygon, std::int32_t cx, std::int32_t cy, std::uint32_t radius);
// The gap between a polygon and a record of `recordSize` bytes of the given
// type: 4 another polygon; 6 a rectangle, its corners under the active
// window's placement transform; 1, 10, 37, 46, 47 a track; 2 an arc; 3 a
// circle; 7 a hole or via (its radius the second size when flag bit 3 is
// set, else the first). Other types, and records too short for their type,
// give NoGap.
std::uint32_t PolygonToEntityGap(PolygonRecord polygon, const void* record, std::uint32_t recordSize,
                                 std::uint16_t type);
