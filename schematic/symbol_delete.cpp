// Deleting a placed schematic symbol (30) picked for deletion: a packaged
// symbol is unpackaged first, so that its package instance frees the gate,
// and both changes are recorded in the active window's undo step. A file of
// its own, since the picking tests answer this call themselves.
#include "edit/picked_delete_seams.h"
#include "edit/window_data.h"
#include "schematic/schematic_records.h"
#include "objects/undo_seams.h"
#include "schematic/active_view.h"
#include "schematic/packaging.h"
#include "store/tower.h"

int DeleteSchematicSymbolWithUndo(const Tower* symbol) {
  CurrentWindowData* w = ActiveWindowData;
  const Entity* e = TowerEntity(symbol);
  if (!w || !e || e->typeCode != Type_PlacedSchematicSymbol) return 0;
  UnpackageSymbolWithUndo(symbol);
  Tower* entry = RecordUndoRemove(symbol, w->UndoStep);
  ReleaseTower(&entry);
  DeleteEntity(const_cast<Tower*>(symbol));
  RedrawActiveWindowView();
  return 1;
}
