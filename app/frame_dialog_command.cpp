// The frame's dialogs on the window's options: 2426 names in pads, 2603 the
// blind and buried span of vias, 2430 Edit of the datum being placed or
// selected. Kept apart so that the frame's tests can record the command
// instead.
#include <memory>

#include "app/frame_dialogs.h"
#include "app/frame_operation_seams.h"
#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "objects/datums.h"
#include "objects/frame_seams.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "store/tower.h"

namespace {

// The datum being placed is edited as a working record, its ghost redrawn.
int EditPlacedDatum(HWND child, CurrentWindowData& w) {
  std::unique_ptr<EntityRecord> edited = EditNewDatum(child, w.PendingRecord);
  if (!edited) return 0;
  HDC dc = GetViewDC(child);
  GhostDatum(dc, &w.PendingRecord->as<DatumPayload>());
  delete w.PendingRecord;
  w.PendingRecord = edited.release();
  GhostDatum(dc, &w.PendingRecord->as<DatumPayload>());
  ReleaseViewDC(child, dc);
  return 1;
}

// A selected datum: the selection ends first (its records would outlive the
// datum they name), then the stored datum is replaced.
int EditSelectedDatum(HWND child, CurrentWindowData& w) {
  Tower* datum = nullptr;
  for (const SelectionInfo* s = w.SelectionList; s && !datum; s = s->next) {
    const Entity* e = s->original ? TowerEntity(s->original) : nullptr;
    if (e && e->typeCode == Type_Datum) datum = DuplicateTower(s->original);
  }
  if (!datum) {
    MessageBeep(0);
    return 0;
  }
  CancelCurrentOperation(child, &w);
  Tower* fresh = EditDatum(child, datum);
  ReleaseTower(&datum);
  const int changed = fresh ? 1 : 0;
  ReleaseTower(&fresh);
  RedrawView(child);
  return changed;
}

}  // namespace

int RunFrameDialogCommand(UINT id, HWND child) {
  CurrentWindowData* w = child ? ActiveWindowData : nullptr;
  if (!w) return 0;
  switch (id) {
    case 2426:
      return ShowNamesInPadsDialog(child);
    case 2603:
      EditBlindBuriedVias();
      return 1;
    case 2430:
      if (w->PendingRecord && w->PendingRecord->header.recordType == Type_Datum) return EditPlacedDatum(child, *w);
      return EditSelectedDatum(child, *w);
    default:
      return 0;
  }
}
