// The box search's hold on the marker list (edit/box_walk_seams.h): a file
// of its own, so that tests of the search can stand in for it.
#include "draw/marker_list.h"
#include "edit/box_walk_seams.h"

void OpenBoxWalkMarkers() { OpenMarkerList(); }
void DrawBoxWalkMarkers(int drawMode) { DrawAndEmptyMarkerList(drawMode); }
