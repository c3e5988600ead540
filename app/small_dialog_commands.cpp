// The frame's small value commands: 2539 Set Corner Radius and 2594 Set
// Height of a selected body outline.
#include "app/core_utilities.h"
#include "app/frame_operation_seams.h"
#include "app/small_dialogs.h"
#include "edit/window_data.h"
#include "objects/graphic_records.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

// The one primary selection when it is a body outline, else null.
Tower* SelectedBodyOutline(const CurrentWindowData& w) {
  const SelectionInfo* found = nullptr;
  for (const SelectionInfo* s = w.SelectionList; s; s = s->next) {
    if (!(s->flags & kSelectionPrimary)) continue;
    if (found) return nullptr;
    found = s;
  }
  if (!found) return nullptr;
  Tower* item = found->workingCopy ? found->workingCopy : found->original;
  const Entity* e = item ? TowerEntity(item) : nullptr;
  return e && e->typeCode == Type_ComponentBodyOutline && e->payloadSize >= sizeof(PolygonHead) ? item : nullptr;
}

// Set Height of a selected body outline: the height kept in its head.
int SetSelectedBodyHeight(HWND child) {
  CurrentWindowData* w = child ? ActiveWindowData : nullptr;
  Tower* outline = w ? SelectedBodyOutline(*w) : nullptr;
  if (!outline) {
    MessageBeep(0);
    return 0;
  }
  auto* head = reinterpret_cast<PolygonHead*>(EntityPayload(TowerEntity(outline)));
  auto height = static_cast<std::int32_t>(head->head.reserved);
  if (height < 0) height = 0;
  if (ShowBodyHeightDialog(&height) != 1) return 0;
  head->head.reserved = static_cast<std::uint32_t>(height);
  return 1;
}

}  // namespace

int RunSmallDialogCommand(UINT id, HWND child) {
  switch (id) {
    case 2539: return ShowCornerRadiusDialog(child ? child : FrameWindow) == 1 ? 1 : 0;
    case 2594: return SetSelectedBodyHeight(child);
    default: return 0;
  }
}
