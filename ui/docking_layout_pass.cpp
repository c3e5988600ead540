// The docking tree's layout pass: channel bars along the edges that hold
// auto-hidden panes, then every splitter divides its rectangle by its side
// and size between its two children. A split between tool panes keeps its
// proportion as the frame is resized; one beside the document area keeps
// its pixels.
#include <algorithm>
#include <cmath>

#include "ui/docking_panes.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace {

// OR of the placement bits of every pane and tab group in the tree.
std::uint32_t TreePlacement(const DockingPane* node) {
  // A missing child or the document area adds no bits, so a splitter reports just what the panes
  // and tab groups under it carry.
  if (!node) return 0;
  switch (node->kind) {
    case kPaneGeneric:
    case kPaneTabGroup:
      return node->placement;
    case kPaneSplitter:
      return TreePlacement(node->first) | TreePlacement(node->second);
    default:
      return 0;
  }
}

// Negative extents become zero. SW_SHOWNA shows the window without activating it, so a layout pass
// takes no focus; with `show` false the window's visibility stays as it was.
void PlaceWindow(HWND window, const RECT& r, bool show) {
  if (!window) return;
  MoveWindow(window, r.left, r.top, std::max(0L, static_cast<long>(r.right - r.left)),
             std::max(0L, static_cast<long>(r.bottom - r.top)), TRUE);
  if (show) ShowWindow(window, SW_SHOWNA);
}

// Shrinks the rectangle by a bar's width at each edge whose auto-hide bit is
// set, in the order left, right, top, bottom, and places the bars: the side
// bars take the full height, the top and bottom bars lie between them.
void PlaceChannelBars(std::uint32_t bits, RECT* r, bool moveWindows) {
  // The uncut rectangle is kept because `r` shrinks step by step: the side bars measure from it,
  // while the top and bottom bars take their left and right from the already narrowed `r`.
  const RECT whole = *r;
  RECT bars[4] = {};
  if (bits & kPlacementLeft) {
    bars[kBarLeft] = {whole.left, whole.top, whole.left + kChannelBarWidth, whole.bottom};
    r->left += kChannelBarWidth;
  }
  if (bits & kPlacementRight) {
    bars[kBarRight] = {whole.right - kChannelBarWidth, whole.top, whole.right, whole.bottom};
    r->right -= kChannelBarWidth;
  }
  if (bits & kPlacementTop) {
    bars[kBarTop] = {r->left, whole.top, r->right, whole.top + kChannelBarWidth};
    r->top += kChannelBarWidth;
  }
  if (bits & kPlacementBottom) {
    bars[kBarBottom] = {r->left, whole.bottom - kChannelBarWidth, r->right, whole.bottom};
    r->bottom -= kChannelBarWidth;
  }
  // The rectangle has been shrunk whatever the mode, so a pass that only computes sizes sees the
  // same area as the one that places windows.
  if (!moveWindows) return;
  // The index `i` is shared by this table, `bars` and Docking.channelBars, so the order here must
  // match the kBar constants.
  const std::uint32_t edge[4] = {kPlacementLeft, kPlacementRight, kPlacementTop, kPlacementBottom};
  for (int i = 0; i < 4; ++i) {
    HWND bar = Docking.channelBars[i];
    if (!bar) continue;
    if (bits & edge[i]) {
      PlaceWindow(bar, bars[i], true);
    } else {
      ShowWindow(bar, SW_HIDE);
    }
  }
}

bool Horizontal(std::uint32_t side) { return side == kSideLeft || side == kSideRight; }

long Extent(const RECT& r, std::uint32_t side) { return Horizontal(side) ? r.right - r.left : r.bottom - r.top; }

// Left and top are fixed first and bound right and bottom, so the result is never inverted: a
// child of 120 to 150 in an outer of 0 to 100 becomes an empty 100 to 100. The std::max calls keep
// the upper bound from falling below the lower one, for which std::clamp is undefined.
RECT Clip(RECT child, const RECT& outer) {
  child.left = std::clamp(child.left, outer.left, std::max(outer.left, outer.right));
  child.right = std::clamp(child.right, child.left, std::max(child.left, outer.right));
  child.top = std::clamp(child.top, outer.top, std::max(outer.top, outer.bottom));
  child.bottom = std::clamp(child.bottom, child.top, std::max(child.top, outer.bottom));
  return child;
}

// The docked extent for this pass.
long DockedExtent(DockingPane* node, const RECT& r, int mode) {
  // Reads the extent back from the bar's position, the inverse of what Docking_DivideSplit stores:
  // with side top, r.top 20 and barPos 120 the size is 100.
  if (mode == kLayoutResize) {
    long size = 0;
    switch (node->side) {
      case kSideTop: size = node->barPos - r.top; break;
      case kSideLeft: size = node->barPos - r.left; break;
      case kSideBottom: size = r.bottom - node->barPos; break;
      default: size = r.right - node->barPos; break;
    }
    // Size and splitRect are written as a pair, since later passes scale the size by how far the
    // rectangle has changed from splitRect.
    node->size = static_cast<std::int32_t>(size);
    node->splitRect = r;
    return size;
  }
  double size = node->size;
  // Between tool panes the size scales with the rectangle: 200 saved against a width of 800
  // becomes 300 at 1200. With the document on either side, or a splitRect of no extent, the size
  // stays in pixels.
  if (!Docking_HoldsDocument(node->first) && !Docking_HoldsDocument(node->second)) {
    const long was = Extent(node->splitRect, node->side);
    if (was > 0) size = size * static_cast<double>(Extent(r, node->side)) / static_cast<double>(was);
  }
  // The bound keeps the casts below within 32 bits, however large the scaled size grew.
  const double rounded = std::clamp(std::round(size), -1e9, 1e9);
  // A placing pass leaves size and splitRect alone, so repeated frame resizes all scale from the
  // same base and rounding errors do not add up.
  if (mode == kLayoutCommit) {
    node->size = static_cast<std::int32_t>(rounded);
    node->splitRect = r;
  }
  return static_cast<long>(rounded);
}

}  // namespace

bool Docking_IsVisible(const DockingPane* node) {
  if (!node) return false;
  switch (node->kind) {
    case kPaneGeneric:
    case kPaneTabGroup:
      return (node->placement & kPlacementShown) != 0;
    case kPaneSplitter:
      return Docking_IsVisible(node->first) || Docking_IsVisible(node->second);
    case kPaneDocument:
      return true;
    default:
      return false;
  }
}

// Looks through splitters only; a tab group ends the search without its members being examined.
bool Docking_HoldsDocument(const DockingPane* node) {
  if (!node) return false;
  if (node->kind == kPaneDocument) return true;
  return node->kind == kPaneSplitter && (Docking_HoldsDocument(node->first) || Docking_HoldsDocument(node->second));
}

// Divides a splitter's rectangle for a docked extent: the two children and the bar.
void Docking_DivideSplit(const DockingPane* node, const RECT& r, long size, RECT* first, RECT* bar, RECT* second,
                         std::int32_t* barPos) {
  *first = *second = *bar = r;
  // `size` includes the bar, and the docked child is the first for top and left, the second
  // otherwise. With a bar of 4 in a width of 500 and size 200, side left gives 0-196, bar 196-200,
  // 200-500; side right gives 0-300, bar 300-304, 304-500. barPos lies `size` from the docked edge
  // and is taken before clipping, so DockedExtent can recover the size from it.
  switch (node->side) {
    case kSideTop:
      first->bottom = r.top + size - kSplitterBar;
      bar->top = first->bottom;
      bar->bottom = r.top + size;
      second->top = r.top + size;
      *barPos = static_cast<std::int32_t>(bar->bottom);
      break;
    case kSideLeft:
      first->right = r.left + size - kSplitterBar;
      bar->left = first->right;
      bar->right = r.left + size;
      second->left = r.left + size;
      *barPos = static_cast<std::int32_t>(bar->right);
      break;
    case kSideBottom:
      first->bottom = r.bottom - size;
      bar->top = first->bottom;
      bar->bottom = bar->top + kSplitterBar;
      second->top = bar->bottom;
      *barPos = static_cast<std::int32_t>(bar->top);
      break;
    default:
      first->right = r.right - size;
      bar->left = first->right;
      bar->right = bar->left + kSplitterBar;
      second->left = bar->right;
      *barPos = static_cast<std::int32_t>(bar->left);
      break;
  }
  *first = Clip(*first, r);
  *second = Clip(*second, r);
  *bar = Clip(*bar, r);
}

void Docking_Layout(DockingPane* node, const RECT* rect, int mode) {
  if (!node || !rect) return;
  RECT r = *rect;
  // Only the root gives up room to the channel bars; nested nodes receive rectangles already cut.
  if (!node->parent && node == Docking.root)
    PlaceChannelBars(TreePlacement(node), &r, mode == kLayoutPlace);
  node->rect = r;
  if (node->kind != kPaneSplitter) {
    if (mode != kLayoutPlace || !node->window) return;
    PlaceWindow(node->window, r, false);
    if (node->kind != kPaneDocument) SendMessageA(node->window, kDockRelayClient, 0, 0);
    return;
  }
  const bool firstShown = Docking_IsVisible(node->first);
  const bool secondShown = Docking_IsVisible(node->second);
  // A split with a hidden side gives the whole rectangle to the other and skips DockedExtent, so
  // its size and barPos survive until both sides show again.
  if (!firstShown || !secondShown) {
    if (mode == kLayoutPlace && node->window) ShowWindow(node->window, SW_HIDE);
    if (firstShown) Docking_Layout(node->first, &r, mode);
    if (secondShown) Docking_Layout(node->second, &r, mode);
    return;
  }
  const long size = DockedExtent(node, r, mode);
  RECT first{}, bar{}, second{};
  Docking_DivideSplit(node, r, size, &first, &bar, &second, &node->barPos);
  if (mode == kLayoutPlace) PlaceWindow(node->window, bar, true);
  Docking_Layout(node->first, &first, mode);
  Docking_Layout(node->second, &second, mode);
}

void Docking_LayoutAll() {
  if (!Docking.root) return;
  Docking_Layout(Docking.root, &Docking.dockArea, kLayoutPlace);
  if (Docking.host) InvalidateRect(Docking.host, nullptr, TRUE);
}

namespace {

// Gives each splitter without a rectangle the one it would get now, so that DockedExtent has a
// base to scale from. Sizes are used unscaled, and node->barPos is left untouched because the
// position goes to a local.
void InitSplits(DockingPane* node, const RECT& r) {
  if (!node || node->kind != kPaneSplitter) return;
  if (IsRectEmpty(&node->splitRect)) node->splitRect = r;
  RECT first{}, bar{}, second{};
  std::int32_t barPos = 0;
  Docking_DivideSplit(node, r, node->size, &first, &bar, &second, &barPos);
  InitSplits(node->first, first);
  InitSplits(node->second, second);
}

}  // namespace

void Docking_InitLayout(const RECT* rect) {
  if (rect) InitSplits(Docking.root, *rect);
}

void Docking_SetDockArea(const RECT* rect) {
  if (!rect) return;
  // Stored even when there is no tree yet, because Docking_LayoutAll lays out from this copy
  // later.
  Docking.dockArea = *rect;
  Docking_CloseAutoHideWindow(nullptr);
  if (Docking.root) Docking_Layout(Docking.root, &Docking.dockArea, kLayoutPlace);
}
