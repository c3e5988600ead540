// Where the dock targets of a pane drag lie, which one the pointer is on, what
// each one means (side mask and preview), and where a slid-out pane lies.
// Plain geometry over rectangles in the host's client coordinates, so the
// drag, its tests and its benchmark share one reckoning.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

struct ImageCache;

// The six dock-target images, in the order they are added to the cache.
constexpr int kDockImageTop = 0;     // bitmap 1229, 43 x 30
constexpr int kDockImageRight = 1;   // bitmap 1227, 30 x 43
constexpr int kDockImageBottom = 2;  // bitmap 1230, 43 x 30
constexpr int kDockImageLeft = 3;    // bitmap 1225, 30 x 43
constexpr int kDockImageCentre = 4;  // bitmap 1232, 33 x 33
constexpr int kDockImageMiddle = 5;  // bitmap 1223, 43 x 43 (drawn, never a target)
constexpr int kDockImageCount = 6;

// Dock-target codes: 0-3 the outer arrows of the whole dock area (top, left,
// bottom, right), 4-7 the compass arrows of the pane under the pointer (top,
// left, bottom, right), 8 the compass centre (join the pane's tab group).
constexpr int kNoDockTarget = -1;
constexpr int kDockTargetCodes = 9;

// The compass is drawn into an off-screen square of this side.
constexpr int kCompassSide = 90;

struct DockTargetPlace {
  int code;   // kNoDockTarget for the middle square
  int image;  // kDockImage...
  int x;      // top-left corner
  int y;
  bool shown;
};

// The places of every target, in hit-test order: compass left, right, top,
// bottom, centre, then outer top, bottom, left, right; the compass middle
// square last (drawn only). Compass places are shown only when `withCompass`;
// the centre only when the pane is not the document area as well.
struct DockTargetLayout {
  DockTargetPlace places[10];
  RECT compass;  // the compass square (kCompassSide each way), empty without a compass
};
constexpr int kDockPlaceMiddle = 9;

DockTargetLayout PlaceDockTargets(const RECT& dockArea, const RECT* paneRect, bool paneIsDocumentArea);

// The compass square (kCompassSide each way) centred on the pane's rectangle.
RECT CompassSquare(const RECT& paneRect);

// The code of the target under the point (host client coordinates), or
// kNoDockTarget: a target counts only where its image is fully opaque, and a
// later place overrides an earlier one.
int HitDockTarget(const ImageCache* images, const DockTargetLayout& layout, POINT at);

// 1 top, 2 left, 4 bottom, 8 right, 16 tab; 0 for no target.
std::uint32_t DockSideMask(int code);

// The rectangle a drop on the target would fill: the dock area (codes 0-3) or
// the pane's rectangle (4-8), cut to 30 percent of its extent on the side
// (whole for the tab target). `size` receives that extent (100 for a tab).
RECT DockPreviewRect(int code, const RECT& dockArea, const RECT& paneRect, int* size);

// Whether a new splitter on this side puts the dragged pane first: sides 1
// and 2 hold (dragged, target), sides 4 and 8 (target, dragged).
bool DraggedPaneFirst(std::uint32_t sideMask);

// The slide-out window's rectangle along a channel bar's edge (2 left, 4
// right, 8 top, 16 bottom) of the area the bars leave, with the pane's width
// (left and right) or height (top and bottom) plus the 4-pixel border.
RECT SlideOutRect(std::uint32_t edge, const RECT& area, int paneWidth, int paneHeight);
