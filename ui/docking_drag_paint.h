// Drawing a pane drag straight onto the screen: the host's picture is saved
// once when the drag starts, and each move puts back only what the dragged
// image or preview uncovered, then draws the dragged image (or the preview
// and the compass) with the translucent fill blended over it.
#pragma once
#include "platform/gdi.h"
#include "ui/docking_targets.h"

// The preview's fill and its constant alpha (of 255).
constexpr COLORREF kDockPreviewColour = RGB(0, 84, 227);
constexpr BYTE kDockPreviewAlpha = 80;

struct DockDragScreen {
  HDC screen;      // the context drawn on; its viewport origin is the host client's corner
  POINT origin;    // where the host's client area lies on `screen`
  SIZE hostSize;   // the host client area's size
  int savedLevel;  // SaveDC level of `screen` while the drag draws
  HDC savedDC;     // the host's picture at the start
  HBITMAP savedBitmap;
  HBITMAP savedPrevious;
  HDC imageDC;     // the dragged pane's picture at the start, tinted by the fill
  HBITMAP imageBitmap;
  HBITMAP imagePrevious;
  SIZE imageSize;
  HDC fillDC;      // the preview colour over the host's size, blended unstretched
  HBITMAP fillBitmap;
  HBITMAP fillPrevious;
  HDC compassDC;   // the compass and the arrows are composed here before they reach the screen
  HBITMAP compassBitmap;
  HBITMAP compassPrevious;
  int mode;           // what `shown` holds: 0 nothing, 1 the dragged image, 2 the preview
  RECT shown;         // host client coordinates
  RECT compassShown;  // the compass square drawn now, empty when none
};

// Saves the host's picture (its client area at `origin` on `screen`, of
// `hostSize`) and the picture under `dragged` (host client coordinates).
// False when the pictures cannot be made; EndDockDragScreen is still safe.
bool BeginDockDragScreen(DockDragScreen* drag, HDC screen, POINT origin, SIZE hostSize, const RECT& dragged);

// The dragged image with its top-left corner at `at`: puts back the strips
// the last drawing leaves uncovered (and any preview and compass), draws the
// image with the fill, then the outer arrows of `layout` (none when `images`
// is null), `hot` in its hot state.
void ShowDockDragImage(DockDragScreen* drag, ImageCache* images, POINT at, const DockTargetLayout& layout, int hot);

// The preview over `preview` with the compass of `layout` (when it has one)
// and the outer arrows, `hot` in its hot state.
void ShowDockPreview(DockDragScreen* drag, ImageCache* images, const RECT& preview, const DockTargetLayout& layout,
                     int hot);

// Puts the host's whole saved picture back.
void RestoreDockDragScreen(DockDragScreen* drag);

// Frees the pictures and contexts and restores the screen context's state
// (the context itself is the caller's).
void EndDockDragScreen(DockDragScreen* drag);
