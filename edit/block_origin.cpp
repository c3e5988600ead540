// The accept of Set Block Origin (mode 40): the selection's block origin, the
// point it is moved by, goes where the user clicked.
#include "edit/carried_snap.h"
#include "edit/edit_modes.h"
#include "edit/selection.h"
#include "edit/window_data.h"
#include "objects/editor_input.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "store/tower.h"

namespace {

std::int32_t Wrapped(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

}  // namespace

int ShiftDesignatorOffsets(SelectionInfo* list, pl3::Point delta) {
  int moved = 0;
  for (SelectionInfo* s = list; s; s = s->next) {
    if (!(s->flags & kSelectionHasInstanceInfo) || !TowerEntity(s->copyInstanceInfo)) continue;
    if (std::uint8_t* offset = ChildPayloadOfAtLeast(s->copyInstanceInfo, Type_Offset, 8)) {
      WriteI32(offset, 0, Wrapped(static_cast<std::int64_t>(ReadI32(offset, 0)) + delta.x));
      WriteI32(offset, 4, Wrapped(static_cast<std::int64_t>(ReadI32(offset, 4)) + delta.y));
      ++moved;
      continue;
    }
    const std::int32_t fresh[2] = {delta.x, delta.y};
    if (Tower* stored = InsertEntity(s->copyInstanceInfo, sizeof fresh, Type_Offset, fresh)) ReleaseTower(&stored);
  }
  return moved;
}

void AcceptBlockOrigin(HWND window, pl3::Point point) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || w->EditMode != Mode_SetBlockOrigin) return;
  if (IsItemAttachedToCursor()) SnapCarriedXY(&point.x, &point.y);
  // The marker of mode 40 goes; the selection's ghost follows in mode 39.
  GhostSelectionAndMode(window, w->PendingRecord);
  const pl3::Point old = w->BlockOrigin;
  w->BlockOrigin = point;
  // A cancel or revert moves the selection back by the original origin less
  // the current one: the original origin moves with it.
  if (w->OriginalBlockOrigin) *w->OriginalBlockOrigin = point;
  // A symbol's ghost is drawn at the block origin plus its offset: the
  // offsets take the move back, so that the ghosts stay where they are.
  ShiftDesignatorOffsets(w->SelectionList, {old.x - point.x, old.y - point.y});
  w->EditMode = Mode_EditSelection;
  GhostSelectionAndMode(window, w->PendingRecord);
  UpdateStatusBar(window);
}
