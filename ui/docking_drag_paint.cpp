/*
 * Paints the drag feedback straight onto the screen context from four off-screen pictures: the
 * saved host, the tinted dragged image, a plain fill and a scratch square. BeginDockDragScreen
 * makes them and moves the screen's origin, so all later drawing uses host client coordinates. The
 * two Show functions keep mode, shown and compassShown in step with what is on the screen, because
 * RepaintBase reads mode and shown to work out what belongs at a rectangle. RestoreDockDragScreen
 * has to run before EndDockDragScreen, which frees the saved picture and undoes the origin.
 */
#include "ui/docking_drag_paint.h"

#include <algorithm>
#include <initializer_list>

#include "draw/image_cache.h"

namespace {

// Also set for a moment while an old drawing is erased, so that RepaintBase gives back the bare
// saved picture.
constexpr int kModeNone = 0;
constexpr int kModeImage = 1;
constexpr int kModePreview = 2;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Rectangles that only touch count as apart and give the all-zero rectangle.
RECT Cut(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return Empty(r) ? RECT{} : r;
}

// A memory context holding a new bitmap of the size.
bool MakePicture(HDC like, int width, int height, HDC* dc, HBITMAP* bitmap, HBITMAP* previous) {
  *dc = CreateCompatibleDC(like);
  *bitmap = *dc ? CreateCompatibleBitmap(like, std::max(1, width), std::max(1, height)) : nullptr;
  // Whatever was made so far stays in the out parameters, for the caller to free with FreePicture.
  if (!*dc || !*bitmap) return false;
  *previous = SelectObject(*dc, *bitmap);
  return true;
}

void FreePicture(HDC* dc, HBITMAP* bitmap, HBITMAP* previous) {
  // GDI does not delete a bitmap that is still selected into a context, so the earlier one goes
  // back in first. The null checks let a half-made picture through.
  if (*dc && *previous) SelectObject(*dc, *previous);
  if (*bitmap) DeleteObject(*bitmap);
  if (*dc) DeleteDC(*dc);
  *dc = nullptr;
  *bitmap = nullptr;
  *previous = nullptr;
}

// What lies at `r` under the compass and arrows: the saved picture, and over
// the drawn rectangle the dragged image (in image mode) with the fill. `dc`
// shows the host point p at p - offset.
void RepaintBase(const DockDragScreen* drag, HDC dc, POINT offset, const RECT& r) {
  if (Empty(r)) return;
  // The saved picture uses host client coordinates, so only the destination is shifted: with
  // offset (100, 50), host point (110, 70) lands at (10, 20).
  BitBlt(dc, r.left - offset.x, r.top - offset.y, Width(r), Height(r), drag->savedDC, r.left, r.top, SRCCOPY);
  const RECT over = drag->mode == kModeNone ? RECT{} : Cut(r, drag->shown);
  if (Empty(over)) return;
  if (drag->mode == kModeImage) {
    // The image was tinted once when the drag started.
    BitBlt(dc, over.left - offset.x, over.top - offset.y, Width(over), Height(over), drag->imageDC,
           over.left - drag->shown.left, over.top - drag->shown.top, SRCCOPY);
    return;
  }
  // The fill is one colour, so its top-left corner serves for any part of the preview. At alpha 80
  // of 255 it contributes about 31 percent.
  AlphaBlend(dc, over.left - offset.x, over.top - offset.y, Width(over), Height(over), drag->fillDC, 0, 0, Width(over),
             Height(over), BLENDFUNCTION{AC_SRC_OVER, 0, kDockPreviewAlpha, 0});
}

// The offset is zero because the screen's viewport origin already lies at the host's corner.
void RepaintOnScreen(const DockDragScreen* drag, const RECT& r) { RepaintBase(drag, drag->screen, POINT{0, 0}, r); }

// Repaints what `old` covered and `now` does not: at most four strips
// around their overlap.
void RepaintUncovered(const DockDragScreen* drag, const RECT& old, const RECT& now) {
  // For old (0,0)-(100,100) and now (10,20)-(110,120), keep is (10,20)-(100,100). The top strip is
  // then (0,0)-(100,20) and the left one (0,20)-(10,100); the bottom and right strips are empty
  // and RepaintBase skips them.
  const RECT keep = Cut(old, now);
  if (Empty(keep)) {
    RepaintOnScreen(drag, old);
    return;
  }
  // The top and bottom strips take the full width and the side strips only the overlap's height,
  // so no pixel is repainted twice.
  RepaintOnScreen(drag, RECT{old.left, old.top, old.right, keep.top});
  RepaintOnScreen(drag, RECT{old.left, keep.bottom, old.right, old.bottom});
  RepaintOnScreen(drag, RECT{old.left, keep.top, keep.left, keep.bottom});
  RepaintOnScreen(drag, RECT{keep.right, keep.top, old.right, keep.bottom});
}

// Composes the base under `square` and the places over it (in that order)
// off-screen, then copies the square to the screen.
void DrawPlaces(const DockDragScreen* drag, ImageCache* images, const RECT& square, const DockTargetLayout& layout,
                std::initializer_list<int> order, int hot) {
  // The square must fit the scratch picture, which is kCompassSide on each side.
  const POINT offset{square.left, square.top};
  RepaintBase(drag, drag->compassDC, offset, square);
  for (int i : order) {
    const DockTargetPlace& place = layout.places[i];
    if (!place.shown) continue;
    // `hot` is kNoDockTarget when the pointer is over no target. Without the first test, a place
    // that has no code would then match it and light up.
    const int state = place.code != kNoDockTarget && place.code == hot ? kImageHighlighted : kImageNormal;
    DrawCachedImage(images, drag->compassDC, place.x - offset.x, place.y - offset.y, place.image, state);
  }
  BitBlt(drag->screen, square.left, square.top, Width(square), Height(square), drag->compassDC, 0, 0, SRCCOPY);
}

void DrawOuterTargets(const DockDragScreen* drag, ImageCache* images, const DockTargetLayout& layout, int hot) {
  if (!images) return;
  // The arrows take turns in the one scratch picture, each copied to the screen before the next is
  // composed.
  for (int i = 5; i <= 8; ++i) {
    const DockTargetPlace& place = layout.places[i];
    int w = 0, h = 0;
    GetCachedImageSize(images, place.image, &w, &h);
    DrawPlaces(drag, images, RECT{place.x, place.y, place.x + w, place.y + h}, layout, {i}, hot);
  }
}

// Takes the compass away when it moved or is no longer wanted.
void DropCompass(DockDragScreen* drag, const RECT& keep) {
  // Call this before mode and shown change: the repaint relies on them to bring back the old image
  // or preview that lay under the compass. An empty `keep` removes any compass.
  if (Empty(drag->compassShown) || Same(drag->compassShown, keep)) return;
  const RECT old = drag->compassShown;
  drag->compassShown = RECT{};
  RepaintOnScreen(drag, old);
}

}  // namespace

bool BeginDockDragScreen(DockDragScreen* drag, HDC screen, POINT origin, SIZE hostSize, const RECT& dragged) {
  *drag = DockDragScreen{};
  drag->screen = screen;
  drag->origin = origin;
  drag->hostSize = hostSize;
  // savedDC is still null here, so the Show and Restore functions return without drawing.
  if (!screen || hostSize.cx <= 0 || hostSize.cy <= 0) return false;
  const SIZE image{std::max(1, Width(dragged)), std::max(1, Height(dragged))};
  const bool ok =
      MakePicture(screen, hostSize.cx, hostSize.cy, &drag->savedDC, &drag->savedBitmap, &drag->savedPrevious) &&
      MakePicture(screen, image.cx, image.cy, &drag->imageDC, &drag->imageBitmap, &drag->imagePrevious) &&
      MakePicture(screen, hostSize.cx, hostSize.cy, &drag->fillDC, &drag->fillBitmap, &drag->fillPrevious) &&
      MakePicture(screen, kCompassSide, kCompassSide, &drag->compassDC, &drag->compassBitmap, &drag->compassPrevious);
  // The chain stops at the first failure, and EndDockDragScreen frees the pictures made before it.
  if (!ok) {
    EndDockDragScreen(drag);
    return false;
  }
  // The origin is added by hand because the viewport has not moved yet; after SetViewportOrgEx
  // below it would count twice.
  BitBlt(drag->savedDC, 0, 0, hostSize.cx, hostSize.cy, screen, origin.x, origin.y, SRCCOPY);
  BitBlt(drag->imageDC, 0, 0, image.cx, image.cy, drag->savedDC, dragged.left, dragged.top, SRCCOPY);
  const RECT whole{0, 0, hostSize.cx, hostSize.cy};
  HBRUSH fill = CreateSolidBrush(kDockPreviewColour);
  FillRect(drag->fillDC, &whole, fill);
  DeleteObject(fill);
  // Tinting once here leaves a plain copy for each move.
  AlphaBlend(drag->imageDC, 0, 0, image.cx, image.cy, drag->fillDC, 0, 0, image.cx, image.cy,
             BLENDFUNCTION{AC_SRC_OVER, 0, kDockPreviewAlpha, 0});
  drag->imageSize = image;
  // Saved before the origin and the clip change, so that one RestoreDC undoes both. The clip is
  // given after the origin moves, so (0, 0) is the host's corner, and it cuts off an image that
  // hangs over the host's edge.
  drag->savedLevel = SaveDC(screen);
  SetViewportOrgEx(screen, origin.x, origin.y, nullptr);
  IntersectClipRect(screen, 0, 0, hostSize.cx, hostSize.cy);
  return true;
}

void ShowDockDragImage(DockDragScreen* drag, ImageCache* images, POINT at, const DockTargetLayout& layout, int hot) {
  if (!drag->savedDC) return;
  DropCompass(drag, RECT{});
  const RECT now{at.x, at.y, at.x + drag->imageSize.cx, at.y + drag->imageSize.cy};
  const RECT old = drag->shown;
  const bool moving = drag->mode == kModeImage;
  // With the old mode still set, the strips would be filled with the old image again.
  drag->mode = kModeNone;
  // The overlap is left out because the new image is drawn over it below. On the first call
  // `shown` is empty and nothing is repainted.
  if (moving) RepaintUncovered(drag, old, now);
  else RepaintOnScreen(drag, old);
  drag->mode = kModeImage;
  drag->shown = now;
  RepaintOnScreen(drag, now);
  // The arrows come last because the repaints above may have covered them.
  DrawOuterTargets(drag, images, layout, hot);
}

void ShowDockPreview(DockDragScreen* drag, ImageCache* images, const RECT& preview, const DockTargetLayout& layout,
                     int hot) {
  if (!drag->savedDC) return;
  const RECT compass = layout.places[kDockPlaceMiddle].shown ? layout.compass : RECT{};
  DropCompass(drag, compass);
  // An unchanged preview stays; only the targets are drawn again.
  if (drag->mode != kModePreview || !Same(drag->shown, preview)) {
    // The old area goes back to the saved picture before the new one is blended, so the tint never
    // builds up where two previews overlap.
    const RECT old = drag->shown;
    drag->mode = kModeNone;
    RepaintOnScreen(drag, old);
    drag->mode = kModePreview;
    drag->shown = preview;
    RepaintOnScreen(drag, preview);
  }
  // The middle is drawn first so that the arrows lie over it.
  if (images && !Empty(compass)) DrawPlaces(drag, images, compass, layout, {kDockPlaceMiddle, 0, 1, 2, 3, 4}, hot);
  drag->compassShown = compass;
  DrawOuterTargets(drag, images, layout, hot);
}

void RestoreDockDragScreen(DockDragScreen* drag) {
  if (!drag->savedDC) return;
  // The destination (0, 0) is the host's corner only while the moved origin is in force.
  BitBlt(drag->screen, 0, 0, drag->hostSize.cx, drag->hostSize.cy, drag->savedDC, 0, 0, SRCCOPY);
  drag->mode = kModeNone;
  drag->shown = RECT{};
  drag->compassShown = RECT{};
}

void EndDockDragScreen(DockDragScreen* drag) {
  // The level is still 0 when BeginDockDragScreen failed, as there is then no state to restore.
  if (drag->screen && drag->savedLevel > 0) RestoreDC(drag->screen, drag->savedLevel);
  FreePicture(&drag->savedDC, &drag->savedBitmap, &drag->savedPrevious);
  FreePicture(&drag->imageDC, &drag->imageBitmap, &drag->imagePrevious);
  FreePicture(&drag->fillDC, &drag->fillBitmap, &drag->fillPrevious);
  FreePicture(&drag->compassDC, &drag->compassBitmap, &drag->compassPrevious);
  drag->savedLevel = 0;
}
