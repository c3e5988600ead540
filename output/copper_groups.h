#pragma once
// The copper of one side merged into connected groups: each group is the
// union of the outlines of copper items that touch one another, found by a
// flood through the rule checker's copper index (drc/drc_bins.h), which the
// caller has built.
#include <cstdint>

#include "geometry/polygon_clip.h"
#include "geometry/types.h"
#include "output/contour_state.h"

struct DisplayItem;
struct DRCMember;

// Unions one display item's copper outline into the polygon: a track as its
// two round ends and the band between them, a circle and a via (its copper
// radius) as 20-gons, a polygon by its points, a rectangle by its corners.
// Other kinds, and a polygon whose points pass its record, add nothing (Done).
pl3::ClipResult AddCopperShape(const DisplayItem* item, ClipPolygon* polygon);

// Floods from the member (not yet visited) over the touching members of its
// layer, depth first, adding each track, circle, polygon, rectangle and via
// to the polygon in the order met. Other kinds are marked visited but neither
// added nor spread from. A failed union stops the adding (the flood still
// marks the whole group) and is returned. Each member entered counts as long
// work (platform/long_work.h); once the session is ending the walk stops
// spreading and nothing is merged.
pl3::ClipResult CollectConnectedCopper(DRCMember* member, ClipPolygon* polygon);

// A general line in the active window's log pane, or the program log when it
// has none (a contour view builds before its pane exists).
void AddContourConsoleLine(std::uint32_t flags, std::int32_t x, std::int32_t y, const char* text);

// The groups of one copper layer (1 to 32), the newest first; box grows by
// every group's vertices. A group whose union failed is left out with one
// console line. The session's end stops it where it is, the groups made so
// far returned.
CopperGroup* BuildCopperGroups(int layer, pl3::Box* box);
