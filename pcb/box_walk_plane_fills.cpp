// The plane fills of a board prepared before the box search walks its
// planes: the searched window's plane-extent table is brought up to date
// from the design's planes, so that the clearance drawing of the copper
// that follows (GetLayerPlaneBox, which reads the active window's table)
// cuts its voids into the planes that are there now and into no others.
// Kept in a file of its own so that tests answering for it link their own.
#include "edit/box_walk_seams.h"
#include "edit/window_data.h"
#include "pcb/layer_counts.h"

void PrepareBoxWalkPlaneFills(const Tower* design) {
  if (ActiveWindowData && design) BuildPlaneExtents(design, ActiveWindowData->Pcb.LayerExtents);
}
