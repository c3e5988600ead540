// A display list drawn small with GDI: the previews of macro blocks (pcb/)
// and of the Component Bin's entries (ui/) fit the items of a list into a
// frame and draw them in their current colours.
#pragma once
#include "draw/display_list.h"
#include "geometry/types.h"
#include "platform/win_types.h"

// Where a preview is drawn: world point `origin` lands at `offset` pixels
// from the frame's top left, scaled by `scale` pixels per world unit.
struct BlockPreviewFit {
  pl3::Point origin{};
  pl3::Point offset{};
  double scale = 0;
};
// Widens the box by the box of every item of one list of a display list.
void GetPreviewExtent(const DisplayNode* list, pl3::Box* box);
// The extent of the four item lists (holes, planes, cut-outs, the rest) fitted
// into the frame: scale min((w - 10) / ew, (h - 10) / eh), centred.
BlockPreviewFit FitBlockPreview(const DisplayList* list, const RECT& frame);
// Draws the items of the four lists, each in its current colour: tracks,
// thermal breaks and linked cuts as lines of their scaled width, arcs as
// arcs, circles, holes and vias as filled circles, polygons, cut-outs and
// rectangles as filled polygons.
void DrawBlockPreview(HDC dc, pl3::Point origin, const RECT& rect, pl3::Point offset, double scale,
                      const DisplayList* list);
// The frame painted black with a sunken edge and the preview drawn into it.
void PaintBlockPreview(HDC dc, const RECT& frame, const DisplayList* list, const BlockPreviewFit& fit);
