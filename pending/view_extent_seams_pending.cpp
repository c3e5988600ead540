// The program's stand-in for the extent of a whole design until the editing
// engine's lands: no extent, so Fit To Window leaves the view of the editors
// without a display list as it is.
#include "app/frame_hub_seams.h"

int GetDesignExtent(const Tower*, void*, int, pl3::Box*) { return 0; }
