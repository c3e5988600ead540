// The steps that accepting and cancelling Edit Selection share.
#include "edit/selection_ending.h"

#include <cstdlib>

#include "edit/placing_seams.h"
#include "edit/polygon_points.h"
#include "edit/selection.h"
#include "edit/selection_actions.h"
#include "objects/editor_seams.h"
#include "objects/selection_seams.h"
#include "platform/user.h"

// The steps accept and cancel share: the block-origin marker goes, the
// nets of the moving points are noted, and a lone item's size becomes the
// one new items of its kind take.
void BeginSelectionEnding(HWND window, CurrentWindowData& w) {
  if (HDC dc = GetDC(window)) {
    GhostOriginMarkerOnDC(dc, w.BlockOrigin.x, w.BlockOrigin.y);
    ReleaseDC(window, dc);
  }
  CollectMovingPointNets();
  if (CountSelections(w.SelectionList, 1) == 1) {
    const SelectionInfo* only = GetFirstPrimarySelection(w.SelectionList);
    AdoptSelectionSize(SelectionItemType(only), only);
  }
}

// A view change waiting for its redraw widens the box to all the view shows.
void TakePendingFullRedraw(CurrentWindowData& w, pl3::Box* box) {
  if (!w.FullRedrawPending) return;
  *box = ShownWorldBox(w);
  w.FullRedrawPending = 0;
}

void FreeSelectionBlockOrigin(CurrentWindowData& w, const char* caption) {
  if (!w.OriginalBlockOrigin)
    MessageBox(nullptr, "Internal Error - CurrentWindowData->OriginalBlockOrigin not defined", caption, MB_OK);
  std::free(w.OriginalBlockOrigin);
  w.OriginalBlockOrigin = nullptr;
}
