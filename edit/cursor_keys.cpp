/*
 * Moves the editing cursor for an arrow key and lets the rest of the view follow as if the mouse
 * had moved. On a polar grid the step is left to the grid code; otherwise a step length is worked
 * out, applied to one axis and snapped. The mode's mouse-move handling then runs at the new point,
 * after centring the view if that point lies outside it.
 */
#include "edit/cursor_keys.h"

#include "draw/grids.h"
#include "edit/carried_snap.h"
#include "edit/engine_seams.h"
#include "edit/mouse_road.h"
#include "edit/window_data.h"
#include "objects/cursor_zoom.h"
#include "objects/frame_seams.h"
#include "objects/grid_sets.h"
#include "objects/view_seams.h"
#include "platform/user.h"
#include "platform/user_constants.h"

namespace {

// Relies on the four arrow codes being consecutive, 37 to 40.
bool IsArrowKey(std::uint32_t key) { return key >= VK_LEFT && key <= VK_DOWN; }

// The cursor one step away on the key's axis, held in the editable area.
void StepCursor(CurrentWindowData& w, std::uint32_t key, std::int32_t step) {
  const bool horizontal = key == VK_LEFT || key == VK_RIGHT;
  // Bit 1 of the lock holds the x axis, bit 2 the y axis.
  if (w.AxisLock & (horizontal ? 1 : 2)) return;
  std::int32_t& value = horizontal ? w.Cursor.x : w.Cursor.y;
  // Up subtracts, as y grows downwards. The sum needs 64 bits: a cursor and a step both near the
  // upper limit add up to more than 32 bits hold. A step past a limit is refused whole, not
  // shortened.
  const std::int64_t moved = (key == VK_LEFT || key == VK_UP) ? std::int64_t{value} - step : std::int64_t{value} + step;
  if (moved < kCursorKeyLowest || moved > kCursorKeyHighest) return;
  value = static_cast<std::int32_t>(moved);
}

}  // namespace

std::int32_t CursorKeyStep(std::uint32_t key) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return 0;
  if (IsItemAttachedToCursor() && !CarriesOnCurrentGrid(*w)) return static_cast<std::int32_t>(kFineSnapStep);
  const GridSet* set = WindowGridSet(*w);
  if (set && (set->flags & kGridSnap)) {
    const GridAxis& axis = (key == VK_LEFT || key == VK_RIGHT) ? set->current.x : set->current.y;
    const std::uint32_t unit = GridUnitSize(set->current.unit);
    if (axis.denominator != 0) {
      // The division drops the remainder: a unit of 1000 at 1/3 gives 333. A result of zero or
      // beyond the limit falls through to one view pixel.
      const std::int64_t step = std::int64_t{unit} * axis.numerator / axis.denominator;
      if (step > 0 && step <= kCursorKeyHighest) return static_cast<std::int32_t>(step);
    }
  }
  return static_cast<std::int32_t>(w->Zoom);
}

int MoveCursorByKey(HWND window, std::uint32_t key, ButtonRecord*, EntityRecord** pendingSlot) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return 0;
  // Raised for the whole move and lowered at the end, so a return added in between must lower it
  // too.
  ++DrawingDepth;
  HDC dc = GetViewDC(window);
  const GridSet* set = WindowGridSet(*w);
  if (set && set->current.kind == kGridPolar) {
    PolarCursorStep(key);
  } else {
    if (IsArrowKey(key)) StepCursor(*w, key, CursorKeyStep(key));
    SnapForMode(&w->Cursor.x, &w->Cursor.y);
  }
  EntityRecord** slot = pendingSlot ? pendingSlot : &w->PendingRecord;
  if (IsWorldPointInView(window, w->Cursor)) {
    SetCursorToPoint(window, w->Cursor);
    DoMouseMove(window, &w->Button, slot, 1);
  } else {
    // The ghost call is made once before the view shifts and once after, so the two must stay
    // paired around the centring.
    GhostCurrentMode(window);
    CentreViewOnPoint(window, w->Cursor);
    GhostCurrentMode(window);
    w->DisplayedCursor = w->Cursor;
    DoMouseMove(window, &w->Button, slot, 1);
    UpdateStatusBar(window);
  }
  const int released = ReleaseViewDC(window, dc);
  --DrawingDepth;
  return released;
}
