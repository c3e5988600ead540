// Cancelling Edit Selection: the copies go and the originals stay. Tests fake
// CancelSelectionArray, so it sits in a file of its own.
#include <cstdlib>
#include <cstring>

#include "edit/engine_seams.h"
#include "edit/item_boxes.h"
#include "edit/placing_seams.h"
#include "edit/polygon_points.h"
#include "edit/ratsnest_seams.h"
#include "edit/selection.h"
#include "edit/selection_actions.h"
#include "edit/selection_boxes.h"
#include "edit/selection_ending.h"
#include "edit/selection_engine_seams.h"
#include "edit/selection_services.h"
#include "edit/window_data.h"
#include "objects/attribute_locators.h"
#include "objects/attribute_services.h"
#include "objects/editor_input.h"
#include "objects/editor_seams.h"
#include "objects/entity_copy.h"
#include "objects/frame_seams.h"
#include "objects/graphic_records.h"
#include "objects/selection_seams.h"
#include "objects/type_codes.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"

void CancelSelectionArray(HWND window) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  BeginSelectionEnding(window, *w);
  pl3::Box box = kSelectionEmptyBox;
  while (w->SelectionList) {
    SelectionInfo* s = w->SelectionList;
    if (pl3::Box* part = ApplySelectionInfo(s, kApplyRelease)) {
      UnionSelectionBox(&box, *part);
      std::free(part);
    }
    RemoveSelectionInfo(&w->SelectionList, s);
  }
  FreeSelectionBlockOrigin(*w, "CancelSelectionArray");
  UpdateChangedNetMembers(&box);
  TakePendingFullRedraw(*w, &box);
  ClearToolMode(window);
  if (!IsEmptySelectionBox(box)) RedrawViewRect(window, &box, 1);
  SetSelectionAndOptionsMenus(0);
}
