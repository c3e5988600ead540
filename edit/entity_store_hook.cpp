// The engine's hook for an item a command has just stored (NotifyEntityStored,
// objects/item_sides.h), in a file of its own: tests of the design objects
// record the notices instead.
#include "edit/window_data.h"
#include "objects/display_list_seams.h"
#include "objects/item_sides.h"
#include "store/tower.h"

// A PCB window shows what is stored in its design at once: the item goes on
// the window's display list (PutEntityOnDisplayList leaves the other kinds).
void NotifyEntityStored(const Tower* entity) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->Display || !w->design || !entity) return;
  // Only items of the window's own design; a store into another tower (a
  // copy being built, another design) is not on this window's list.
  if (entity->levels[0].entity != w->design->levels[0].entity) return;
  PutEntityOnDisplayList(w->Display, entity);
}
