// Gaps between the graphic records of copper items: the distance between the
// shapes' outlines less their half widths or radii, floored at 0, in world
// units. Arcs, polygons and triangles are measured here; points, segments and
// boxes in drc/clearance_geometry.h. A pair that cannot be measured gives
// NoGap, farther than any clearance.
#pragma once
#include <cstdint>

#include "drc/clearance_geometry.h"
#include "geometry/graphic_layouts.h"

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
// of fewer than three points).
std::uint32_t PolygonToTrianglePairDistance(const pl3::PolygonLayout* polygon, const DrcTriangle& a,
                                            const DrcTriangle& b);
std::uint32_t PolygonToPolygonDistance(const pl3::PolygonLayout* a, const pl3::PolygonLayout* b);
// The least distance between two triangulated polygon records: 0 when they
// meet, NoGap when either has fewer than three points.
std::uint32_t PolygonGap(const pl3::PolygonLayout* a, const pl3::PolygonLayout* b);
// 1 when the point lies inside one of the polygon's stored triangles or on
// its edges.
int PointInPolygon(const pl3::PolygonLayout* polygon, std::int32_t px, std::int32_t py);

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
std::uint32_t PolygonToRoundGap(const pl3::PolygonLayout* polygon, std::int32_t cx, std::int32_t cy,
                                std::uint32_t radius);
// The gap between a polygon and a record of the given type: 4 another
// polygon; 1, 10, 37, 46, 47 a track; 2 an arc; 3 a circle; 7 a hole or via.
// Other types give NoGap.
std::uint32_t PolygonToEntityGap(const pl3::PolygonLayout* polygon, const void* record, std::uint16_t type);
