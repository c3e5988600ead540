// The XOR ghosts of the single edit modes (DrawModeGhost, objects/editor_seams.h),
// in a file of its own: tests of the design objects and of the engine bring
// their own recording one. Every ghost is a toggle: a second identical call
// leaves the view as it was.
#include "draw/ghosts.h"
#include "draw/view_markers.h"
#include "edit/drag_frames.h"
#include "edit/edit_modes.h"
#include "edit/insertion_array.h"
#include "edit/macro_block_seams.h"
#include "edit/net_edit_seams.h"
#include "edit/pin_placing.h"
#include "edit/window_data.h"
#include "objects/cursor_zoom.h"
#include "objects/designators.h"
#include "objects/editor_seams.h"
#include "objects/pad_names.h"
#include "objects/selection_seams.h"
#include "platform/user.h"

namespace {

// The copy of a designator (33) or attribute display (110) being placed.
void GhostPlacedText(HDC dc, const CurrentWindowData& w) {
  if (!w.TemporaryEntity) return;
  if (w.EditMode == Mode_PlaceDesignator)
    GhostDesignator(dc, w.TemporaryEntity);
  else
    GhostAttributeLocator(dc, w.TemporaryEntity);
}

}  // namespace

void DrawModeGhost(void* window, ModeGhost ghost, const EntityRecord* item) {
  CurrentWindowData* w = ActiveWindowData;
  HWND hwnd = static_cast<HWND>(window);
  if (!w || !hwnd) return;
  if (ghost == ModeGhost::OriginMarker) {
    // Where the origin tools keep the marker they move.
    GhostOriginMarker(window, MarkerDrag{w->AnchorPoint, w->AnchorPoint});
    return;
  }
  HDC dc = GetDC(hwnd);
  if (!dc) return;
  switch (ghost) {
    case ModeGhost::DragRectangle: ToggleDragRectangle(dc, *w); break;
    case ModeGhost::SecondDragRectangle: TogglePrintZoneRectangle(dc, *w); break;
    case ModeGhost::Insertion:
      GhostInsertionArrayOffset(dc, &w->InsertionTransform, InsertionGhostPoint.x, InsertionGhostPoint.y);
      break;
    case ModeGhost::Designator: GhostPlacedText(dc, *w); break;
    case ModeGhost::Selection: GhostSelectionArray(dc, w->SelectionList); break;
    case ModeGhost::Item:
      if (w->EditMode == Mode_EditNet) {
        if (NetEditTool.ghost) NetEditTool.ghost(dc, item);
      } else if (w->EditMode == Mode_PlaceMacroBlock) {
        // The block's ghost lives with its insertion record, the window's own.
        if (MacroBlockPaste.ghost && w->PendingRecord) MacroBlockPaste.ghost(dc, w->PendingRecord);
      } else if (item) {
        GhostEntity(dc, item, 0);
      }
      break;
    // The new pin of the symbol library editor: the square at its origin.
    case ModeGhost::Locator: GhostNewPin(dc); break;
    case ModeGhost::PadName: GhostPadLabel(dc, w->PadLabelInHand); break;
    default: break;
  }
  ReleaseDC(hwnd, dc);
}
