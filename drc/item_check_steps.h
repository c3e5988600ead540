// The steps the library item checks share, over the DRC object list of the
// active window's design (drc/drc_objects.h), which the calling check builds
// right before and frees right after.
#pragma once
#include "store/node_pool.h"

struct Tower;

// True when the item's copper forms one connected body (an empty list
// counts as connected). Unreached objects get the highlight flag when the
// error mask holds bit 0 or bit 23.
bool AreAllObjectsConnected(const Tower* design);
// True when no two pads touch; each touching pair is shown at once
// ("Pads %s and %s touch") and both pads get the highlight flag.
bool CheckPadContacts(const Tower* design);
// Marks reached and visited every object joined to `from` through touching
// objects, depth first, in the order a recursive walk visits them.
void FloodConnectedObjects(const Tower* design, Entity* from);
