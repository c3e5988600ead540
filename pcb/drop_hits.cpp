// What lies under a symbol dropped on a board: what a click at the drop point
// would find. A file of its own, since the PCB window's tests answer this
// call themselves.
#include "edit/picking.h"
#include "pcb/symbol_drop.h"

int CollectHitsAtPoint(HWND, pl3::Point world, Tower** hits, int capacity) {
  return CollectHitsAtWorldPoint(world, hits, capacity);
}
