/*
 * Turns rectangles and a pointer position into dock targets, previews and slide-out places.
 * PlaceDockTargets builds a layout, HitDockTarget picks a code out of it, and DockSideMask turns
 * that code into the side mask by which DockPreviewRect cuts its rectangle. Hit testing also needs
 * the image cache, for sizes and alpha. Nothing is kept between calls, so a layout holds only for
 * the rectangles it was built from.
 */
#include "ui/docking_targets.h"

#include "draw/image_cache.h"

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

// Half extents round down: a pane 201 by 101 at the origin has its centre at (100, 50), so the
// square is {55, 5, 145, 95}. A pane smaller than the square is overlapped on its sides.
RECT CompassSquare(const RECT& paneRect) {
  const int cx = paneRect.left + Width(paneRect) / 2;
  const int cy = paneRect.top + Height(paneRect) / 2;
  return RECT{cx - kCompassSide / 2, cy - kCompassSide / 2, cx + kCompassSide / 2, cy + kCompassSide / 2};
}

DockTargetLayout PlaceDockTargets(const RECT& dockArea, const RECT* paneRect, bool paneIsDocumentArea) {
  DockTargetLayout layout{};
  int cx = 0, cy = 0;
  if (paneRect) {
    cx = paneRect->left + Width(*paneRect) / 2;
    cy = paneRect->top + Height(*paneRect) / 2;
  }
  const bool compass = paneRect != nullptr;
  const int ax = dockArea.left + Width(dockArea) / 2;
  const int ay = dockArea.top + Height(dockArea) / 2;
  // Without a pane the centre stays (0, 0), so the compass places hold meaningless positions and
  // `shown` must be tested first. With one, the 30-pixel side arrows run from cx - 45 to cx - 15
  // and from cx + 15 to cx + 45, ending at the compass square's edges.
  layout.places[0] = {5, kDockImageLeft, cx - 45, cy - 21, compass};
  layout.places[1] = {7, kDockImageRight, cx + 15, cy - 21, compass};
  layout.places[2] = {4, kDockImageTop, cx - 21, cy - 45, compass};
  layout.places[3] = {6, kDockImageBottom, cx - 21, cy + 15, compass};
  layout.places[4] = {8, kDockImageCentre, cx - 16, cy - 16, compass && !paneIsDocumentArea};
  layout.places[5] = {0, kDockImageTop, ax - 21, dockArea.top + 10, true};
  // 40 is the arrow's 30 pixels plus the same 10-pixel margin as at the top.
  layout.places[6] = {2, kDockImageBottom, ax - 21, dockArea.bottom - 40, true};
  layout.places[7] = {1, kDockImageLeft, dockArea.left + 10, ay - 21, true};
  layout.places[8] = {3, kDockImageRight, dockArea.right - 40, ay - 21, true};
  layout.places[kDockPlaceMiddle] = {kNoDockTarget, kDockImageMiddle, cx - 21, cy - 21, compass};
  if (paneRect) layout.compass = CompassSquare(*paneRect);
  return layout;
}

int HitDockTarget(const ImageCache* images, const DockTargetLayout& layout, POINT at) {
  int hit = kNoDockTarget;
  for (const DockTargetPlace& place : layout.places) {
    if (!place.shown || place.code == kNoDockTarget) continue;
    int w = 0, h = 0;
    GetCachedImageSize(images, place.image, &w, &h);
    const int x = at.x - place.x;
    const int y = at.y - place.y;
    if (x < 0 || y < 0 || x >= w || y >= h) continue;
    // The alpha lookup counts rows from the bottom: in an image 30 high, y 0 asks for row 29. The
    // bounds test above keeps both coordinates inside the image.
    if (GetCachedImageAlpha(images, place.image, x, h - 1 - y) == 255) hit = place.code;
  }
  return hit;
}

std::uint32_t DockSideMask(int code) {
  static constexpr std::uint32_t kMasks[kDockTargetCodes] = {1, 2, 4, 8, 1, 2, 4, 8, 16};
  return code >= 0 && code < kDockTargetCodes ? kMasks[code] : 0;
}

// For code 3 and a dock area from x 0 to 1000, the mask is 8 and the extent 300, so the preview
// runs from 700 to 1000. kNoDockTarget first picks the dock area too, but its mask of 0 then
// empties the rectangle and gives size 0.
RECT DockPreviewRect(int code, const RECT& dockArea, const RECT& paneRect, int* size) {
  RECT r = code < 4 ? dockArea : paneRect;
  const int across = Height(r) * 30 / 100;
  const int along = Width(r) * 30 / 100;
  int extent = 0;
  switch (DockSideMask(code)) {
    case 1: r.bottom = r.top + across; extent = across; break;
    case 2: r.right = r.left + along; extent = along; break;
    case 4: r.top = r.bottom - across; extent = across; break;
    case 8: r.left = r.right - along; extent = along; break;
    case 16: extent = 100; break;
    default: r = RECT{}; break;
  }
  if (size) *size = extent;
  return r;
}

bool DraggedPaneFirst(std::uint32_t sideMask) { return sideMask == 1 || sideMask == 2; }

// Only the side facing away from the bar moves: edge 4 with the area's right at 800 and a width of
// 250 gives left 546. An unknown edge returns the whole area.
RECT SlideOutRect(std::uint32_t edge, const RECT& area, int paneWidth, int paneHeight) {
  RECT r = area;
  switch (edge) {
    case 2: r.right = area.left + paneWidth + 4; break;
    case 4: r.left = area.right - paneWidth - 4; break;
    case 8: r.bottom = area.top + paneHeight + 4; break;
    case 16: r.top = area.bottom - paneHeight - 4; break;
    default: break;
  }
  return r;
}
