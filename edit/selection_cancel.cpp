// Cancelling Edit Selection: the copies go and the originals stay. Tests fake
// CancelSelectionArray, so it sits in a file of its own.
#include <cstdlib>

#include "edit/clipboard.h"
#include "edit/engine_seams.h"
#include "edit/ratsnest_seams.h"
#include "edit/selection.h"
#include "edit/selection_boxes.h"
#include "edit/selection_ending.h"
#include "edit/window_data.h"
#include "objects/editor_seams.h"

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
  // A paste dropped takes out what it brought beside its items.
  DropPasteLeftovers(*w);
  FreeSelectionBlockOrigin(*w, "CancelSelectionArray");
  UpdateChangedNetMembers(&box);
  TakePendingFullRedraw(*w, &box);
  ClearToolMode(window);
  if (!IsEmptySelectionBox(box)) RedrawViewRect(window, &box, 1);
  SetSelectionAndOptionsMenus(0);
}
