// Where a plane's copper is drawn. A plane is filled whole in the paint
// that picks, but the view shows it cut back, by its layer's plane
// clearance, round every other piece of copper on its layer: a click in that
// clearance beside a track lands where the view shows the track's void, not
// the plane, and picks the track.
#pragma once
#include "geometry/types.h"

struct Tower;

// 1 when the plane is on the active PCB window's display list and the view
// draws none of its copper in the area of view pixels: the planes of its net
// on its layer, every other item cut out of them as plane cutting paints
// them. 0 when its copper shows there, and when that cannot be told (no PCB
// window, no display list, the item no plane on the list, an empty area).
int IsPlaneCutAwayAt(const Tower* plane, const pl3::Box& pixelArea);

// While one lives, PaintDisplayList leaves the planes list out (a pick's
// nearest search for the item a click in a plane's clearance was meant
// for). Scopes nest.
class PlanesLeftOut {
 public:
  PlanesLeftOut();
  ~PlanesLeftOut();
  PlanesLeftOut(const PlanesLeftOut&) = delete;
  PlanesLeftOut& operator=(const PlanesLeftOut&) = delete;
};
// 1 while a PlanesLeftOut lives.
int ArePlanesLeftOut();
