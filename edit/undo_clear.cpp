// Emptying a design's undo history. A file of its own: document filing calls
// it on every design it loads (store/filing_seams.h), and tests that fake the
// record operations still link it.
#include "edit/undo_history.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "store/tower.h"

void ClearUndoHistory(const Tower* design) {
  if (!design || !TowerEntity(design)) return;
  OwnedTower history(NewestChildTower(design, Type_UndoHistory));
  if (!history) return;
  DeleteChildEntities(history.get(), Type_UndoEntry);
  // Nothing is left to undo: the menu offers no step, not the caption of one
  // whose entries went.
  if (std::uint8_t* position = ChildPayloadOfAtLeast(history.get(), Type_UndoPosition, 4))
    WriteU32(position, 0, kUndoNothingDone);
  UpdateUndoMenu();
}
