/*
 * Turns mouse moves, wheel steps and zoom commands into the world cursor, zoom and coordinate
 * origin of the active window. Zoom is in world units per pixel and the view origin in pixels, so
 * a view pixel is the world coordinate divided by the zoom, less the origin. Tracking keeps an
 * unsnapped world point in the mouse record and shows a snapped copy in the window's
 * DisplayedCursor. The zoom commands set the new scale before they centre the view on the record's
 * point. Both origin commands end in AfterOriginChange, and both marker drags share one XOR
 * routine.
 */
#include "objects/cursor_zoom.h"

#include <algorithm>
#include <cmath>

#include "edit/carried_snap.h"
#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "objects/design_walks.h"
#include "objects/editor_seams.h"
#include "objects/view_seams.h"
#include "platform/gdi.h"
#include "platform/scroll.h"
#include "platform/user.h"

namespace {

constexpr UINT kRefreshOriginCommand = 485;
constexpr std::uint32_t kViewOriginShown = 0x2;

// Takes 64 bits so that a sum beyond the 32-bit range is clamped rather than wrapped first.
std::int32_t HoldInArea(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, kAreaLow, kAreaHigh)); }

// One axis of the mouse road; returns the new world coordinate.
std::int32_t TrackAxis(std::int32_t previousWorld, std::int32_t mouseView, std::int32_t lastView, std::int32_t origin,
                       std::uint32_t zoom) {
  // The world coordinate under the mouse, as an unsigned word. A position below zero wraps to a
  // large value: -10 pixels at zoom 2000 is -20000 and becomes 4294947296.
  const auto absolute = static_cast<std::uint32_t>(
      std::llround(static_cast<double>(std::int64_t{mouseView} + origin) * static_cast<double>(zoom)));
  // Inside the area the cursor moves by steps. Held at an edge it follows the absolute position,
  // so it stays there until the mouse itself is back inside the area. The first two cases catch an
  // absolute value that appears beyond the opposite edge, as a wrapped one does; using it would
  // throw the cursor across the whole area.
  const bool relative = (previousWorld == kAreaLow && absolute >= static_cast<std::uint32_t>(kAreaHigh)) ||
                        (previousWorld == kAreaHigh && absolute <= static_cast<std::uint32_t>(kAreaLow)) ||
                        (previousWorld > kAreaLow && previousWorld < kAreaHigh);
  if (!relative) return HoldInArea(absolute);
  // Pixels moved times units per pixel: from 100 to 103 at zoom 2000 is a step of 6000.
  const std::int64_t step = std::llround(static_cast<double>(mouseView - lastView) * static_cast<double>(zoom));
  return HoldInArea(previousWorld + step);
}

// The window's zoom and the raster's factor must change together, since the factor is 2^32 / zoom
// in fixed point. Both are set before the cursor is placed, so that the point is taken at the new
// scale.
void SetZoom(void* window, CurrentWindowData& w, std::uint32_t zoom, const MouseRecord& record) {
  w.Zoom = zoom;
  pl3::g_raster.viewFactor = 0xFFFFFFFFu / zoom;
  SetCursorToPoint(window, record.world);
}


bool InArea(std::int32_t v) { return v >= kAreaLow && v <= kAreaHigh; }

// A world point's view pixel in the window's own mapping.
struct ViewPixel {
  std::int64_t x, y;
  bool operator==(const ViewPixel&) const = default;
};
// Multiplies by a 32-bit fraction instead of dividing. The factor is rounded down, so a result can
// fall one pixel short: 1005840000 at zoom 2000 gives 502919, not 502920, before the origin is
// taken off. A zoom of 0 counts as 1.
ViewPixel ViewPixelOf(const CurrentWindowData& w, pl3::Point p) {
  const std::uint32_t factor = 0xFFFFFFFFu / (w.Zoom ? w.Zoom : 1);
  return {((std::int64_t{p.x} * factor) >> 32) - w.ViewOriginX, ((std::int64_t{p.y} * factor) >> 32) - w.ViewOriginY};
}

constexpr COLORREF kMarkerPen = RGB(0, 255, 0);

pl3::Point SnappedForDrag(pl3::Point p) {
  SnapForMode(&p.x, &p.y);
  return p;
}


using MarkerDrawer = void (*)(void* dc, std::int32_t x, std::int32_t y);

// Under XOR a second drawing at the same place erases the first, so one pass removes the old
// marker and shows the new one.
void DragMarker(void* window, MarkerDrag& record, MarkerDrawer draw) {
  if (!ActiveWindowData) return;
  const pl3::Point target = SnappedForDrag(record.mouse);
  // Compared in view pixels: two points on one pixel would make the two drawings cancel out and
  // the marker vanish.
  if (ViewPixelOf(*ActiveWindowData, SnappedForDrag(record.marker)) == ViewPixelOf(*ActiveWindowData, target)) return;
  HWND hwnd = static_cast<HWND>(window);
  if (HDC dc = GetDC(hwnd)) {
    HPEN pen = CreatePen(PS_SOLID, 1, kMarkerPen);
    HPEN oldPen = SelectObject(dc, pen);
    const int oldRop = SetROP2(dc, R2_XORPEN);
    draw(dc, record.marker.x, record.marker.y);
    draw(dc, target.x, target.y);
    // The old pen goes back before DeleteObject, because a pen must not be deleted while it is
    // selected into a device context.
    SetROP2(dc, oldRop);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    ReleaseDC(hwnd, dc);
  }
  record.marker = target;
}

}  // namespace

// Needs an active window, which both origin commands check before they call it. SendMessage
// returns once the command has been handled, so the redraw comes after it.
void AfterOriginChange(void* window) {
  ActiveWindowData->ViewFlags &= ~kViewOriginShown;
  SendMessage(static_cast<HWND>(window), WM_COMMAND, kRefreshOriginCommand, 0);
  RecordDesignChange();
  RedrawView(window);
}

// Maps the point with the window's own zoom and origin. The pixel is held in 64 bits, so a point
// far outside the view cannot wrap into it.
int IsWorldPointInView(void* window, pl3::Point point) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w) return 0;
  const ViewPixel v = ViewPixelOf(*w, point);
  RECT client{};
  GetClientRect(static_cast<HWND>(window), &client);
  return v.x >= client.left && v.x <= client.right && v.y >= client.top && v.y <= client.bottom;
}

int MoveCursorToPoint(void* window, pl3::Point point) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return 0;
  w->Cursor = point;
  // The pointer goes to the point and the mouse road goes with it: the next
  // move steps from the point and its pixel, not from where the mouse was
  // before. The move the warp queued is dropped so that the mouse road does
  // not put the cursor back onto a pixel.
  SetCursorToPoint(window, point);
  // Packed like the lParam of a mouse message, y in the high word and x in the low: pixel 300, 200
  // gives 13107500. The 16-bit casts keep a negative x from spilling into y.
  w->LastMouseLParam = (static_cast<std::uint32_t>(static_cast<std::uint16_t>(w->MousePixel.y)) << 16) |
                       static_cast<std::uint16_t>(w->MousePixel.x);
  MSG queued{};
  while (PeekMessage(&queued, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
  }
  if (!IsWorldPointInView(window, point)) CentreViewOnPoint(window, point);
  // Set before the status bar is refreshed, so that the displayed cursor already agrees with the
  // new one.
  w->DisplayedCursor = w->Cursor;
  return UpdateStatusBar(window);
}

void TrackMouseCursor(void* window, MouseRecord& record) {
  CurrentWindowData* w = ActiveWindowData;
  // Every mouse road of the program gives its records a world point; one
  // without has nothing to track from, and the cursor stays where it is.
  if (!record.hasWorldPoint || !w) return;
  const pl3::Point shownBefore = w->DisplayedCursor;
  record.previousWorld = record.world;
  // Bit 1 of AxisLock holds x and bit 2 holds y. A held axis keeps its view pixel along with its
  // world coordinate, so the two still belong together for the next step.
  if (!(w->AxisLock & 1)) {
    record.world.x = TrackAxis(record.previousWorld.x, record.mouseView.x, record.view.x, w->ViewOriginX, w->Zoom);
    record.view.x = record.mouseView.x;
    w->DisplayedCursor.x = record.world.x;
  }
  if (!(w->AxisLock & 2)) {
    record.world.y = TrackAxis(record.previousWorld.y, record.mouseView.y, record.view.y, w->ViewOriginY, w->Zoom);
    record.view.y = record.mouseView.y;
    w->DisplayedCursor.y = record.world.y;
  }
  if (w->EditMode != 0) {
    // Snaps the displayed copy and leaves record.world as it is. Otherwise moves smaller than half
    // a grid step would be snapped back each time and the cursor would never leave its grid point.
    SnapForMode(&w->DisplayedCursor.x, &w->DisplayedCursor.y);
  }
  if (w->DisplayedCursor.x != shownBefore.x || w->DisplayedCursor.y != shownBefore.y) UpdateStatusBar(window);
}

// At the farthest zoom the scale stays, but the view is still centred. A doubling that overshoots
// stops at the limit: 600000 becomes 1024000, not 1200000.
void ZoomOutAtPoint(void* window, const MouseRecord& record) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  if (w->Zoom < kZoomFarthest) SetZoom(window, *w, std::min(w->Zoom * 2, kZoomFarthest), record);
  CentreViewOnPoint(window, record.world);
}

// The mirror of ZoomOutAtPoint: 1000 becomes 500, 700 also stops at 500, and at the limit the view
// is just centred.
void ZoomInAtPoint(void* window, const MouseRecord& record) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  if (w->Zoom > kZoomClosest) SetZoom(window, *w, std::max(w->Zoom / 2, kZoomClosest), record);
  CentreViewOnPoint(window, record.world);
}

void ZoomToLevel(void* window, const MouseRecord& record, char level) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || level < '0' || level > '9') return;
  // Each level doubles the last: '0' gives 2000, '3' gives 16000 and '9' gives 1024000, the
  // farthest zoom. The closer scales of 1000 and 500 lie below level '0'.
  SetZoom(window, *w, 2000u << (level - '0'), record);
  CentreViewOnPoint(window, record.world);
}

void EditorMouseWheel(void* window, std::uint32_t wheelParameter) {
  // The high word is signed: 0xFF88 is -120, a turn towards the user. A delta of 0 is treated the
  // same way.
  const auto delta = static_cast<std::int16_t>(wheelParameter >> 16);
  const bool towardsUser = delta <= 0;
  // Ctrl is tested first, so with Ctrl and Shift both held the view scrolls horizontally.
  if (wheelParameter & MK_CONTROL) {
    DoScroll(window, WM_HSCROLL, towardsUser ? SB_LINEDOWN : SB_LINEUP);
  } else if (wheelParameter & MK_SHIFT) {
    DoScroll(window, WM_VSCROLL, towardsUser ? SB_LINEDOWN : SB_LINEUP);
  } else if (ActiveWindowData) {
    // The zoom commands read just the world point of a record, so its pixel fields can stay zero.
    MouseRecord atCursor{};
    atCursor.hasWorldPoint = 1;
    atCursor.world = ActiveWindowData->Cursor;
    towardsUser ? ZoomOutAtPoint(window, atCursor) : ZoomInAtPoint(window, atCursor);
  }
}

void SetCoordinateOrigin(void* window, const MouseRecord& record) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  pl3::Point origin = record.world;
  SnapXY(&origin.x, &origin.y, 0);
  w->CoordinateOrigin = origin;
  InvalidateRect(static_cast<HWND>(window), nullptr, FALSE);
  AfterOriginChange(window);
}

void ResetCoordinateOrigin(void* window) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  // Both axes must lie in the area; one coordinate outside is enough to fall back to the centre.
  if (InArea(w->SnapOrigin.x) && InArea(w->SnapOrigin.y)) {
    w->CoordinateOrigin = w->SnapOrigin;
  } else {
    w->CoordinateOrigin = {kAreaCentre, kAreaCentre};
    SnapXY(&w->CoordinateOrigin.x, &w->CoordinateOrigin.y, 0);
  }
  AfterOriginChange(window);
}

void DragOriginMarker(void* window, MarkerDrag& record) { DragMarker(window, record, &DrawOriginMarker); }

void DragDatumMarker(void* window, MarkerDrag& record) { DragMarker(window, record, &DrawDatumMarker); }
