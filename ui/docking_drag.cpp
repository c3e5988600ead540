// Dragging a pane, a tab or a floating window over the dock targets, and the
// drop that puts it beside a pane or the whole tree, behind a pane's tabs, or
// in a floating window of its own.
#include <algorithm>
#include <cstdlib>

#include "draw/image_cache.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "ui/docking_drag_paint.h"
#include "ui/docking_moves.h"
#include "ui/docking_panes.h"
#include "ui/docking_targets.h"

namespace {

constexpr int kStartDistance = 3;  // pixels the pointer moves before a press becomes a drag

// What the drag keeps beside the global drag record.
struct DragExtra {
  DockingPane* pane;    // what moves: a pane, a tab group or a floating pane
  DockingPane* member;  // a member dragged out of the tab group `pane` by its tab
  bool armed;           // pressed, not yet moved far enough
  POINT press;          // screen
  HWND tracker;         // the window holding the capture
  HWND previousCapture;
  HDC screenDC;
  DockDragScreen screen;
  POINT grab;           // the pointer's offset from the dragged rectangle's corner
  DockTargetLayout layout;
};

DragExtra gExtra{};

DockingDrag& Record() { return gExtra.pane && gExtra.pane->state == kPaneFloating ? Docking.floatDrag : Docking.paneDrag; }

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

POINT HostOrigin() {
  POINT origin{0, 0};
  ClientToScreen(Docking.host, &origin);
  return origin;
}

// The visible pane of the docked tree under the point (host client coordinates).
DockingPane* PaneAt(DockingPane* node, POINT at) {
  if (!node || !Docking_IsVisible(node) || !PtInRect(&node->rect, at)) return nullptr;
  if (node->kind != kPaneSplitter) return node;
  if (DockingPane* hit = PaneAt(node->first, at)) return hit;
  return PaneAt(node->second, at);
}

bool Inside(const DockingPane* node, const DockingPane* ancestor) {
  for (const DockingPane* at = node; at; at = at->parent)
    if (at == ancestor) return true;
  return false;
}

void Start(DockingPane* pane, DockingPane* member, HWND tracker) {
  DockingDrag& drag = pane->state == kPaneFloating ? Docking.floatDrag : Docking.paneDrag;
  drag = DockingDrag{};
  drag.code = kNoDockTarget;
  gExtra.pane = pane;
  gExtra.member = member;
  gExtra.armed = false;
  gExtra.tracker = tracker;
  LockWindowUpdate(Docking.host);
  // The dragged rectangle starts as the window's, on the screen.
  RECT start{};
  GetWindowRect(pane->window, &start);
  pane->floatRect = start;
  POINT cursor{};
  GetCursorPos(&cursor);
  pane->dragOrigin = cursor;
  gExtra.grab = POINT{cursor.x - start.left, cursor.y - start.top};
  if (pane->captureHeld) {
    gExtra.previousCapture = pane->previousCapture;
    pane->captureHeld = 0;
  } else {
    gExtra.previousCapture = GetCapture();
  }
  if (GetCapture() != tracker) SetCapture(tracker);
  SetFocus(tracker);
  RECT client{};
  GetClientRect(Docking.host, &client);
  GetWindowRect(Docking.host, &drag.hostScreenRect);
  const POINT origin = HostOrigin();
  const RECT dragged{start.left - origin.x, start.top - origin.y, start.right - origin.x, start.bottom - origin.y};
  gExtra.screenDC = GetDC(nullptr);
  BeginDockDragScreen(&gExtra.screen, gExtra.screenDC, origin, SIZE{client.right, client.bottom}, dragged);
  drag.savedDC = gExtra.screen.savedDC;
  drag.savedScreen = gExtra.screen.savedBitmap;
  drag.dragging = 1;
  if (member && pane->tabs) drag.tab = TabStrip_FindByKey(pane->tabs, member);
  gExtra.layout = PlaceDockTargets(Docking.dockArea, nullptr, false);
  ShowDockDragImage(&gExtra.screen, Docking.targetImages, POINT{dragged.left, dragged.top}, gExtra.layout,
                    kNoDockTarget);
}

void NoteTargetRects(DockingDrag& drag) {
  for (int i = 0; i < 10; ++i) {
    const DockTargetPlace& place = gExtra.layout.places[i];
    int w = 0, h = 0;
    GetCachedImageSize(Docking.targetImages, place.image, &w, &h);
    const RECT r = place.shown ? RECT{place.x, place.y, place.x + w, place.y + h} : RECT{};
    if (i < 5) drag.compass[place.image] = r;
    else if (i < 9) drag.outer[i - 5] = r;
    else drag.compass[kDockImageMiddle] = r;
  }
}

void Move() {
  DockingDrag& drag = Record();
  DockingPane* pane = gExtra.pane;
  POINT cursor{};
  GetCursorPos(&cursor);
  const int w = Width(pane->floatRect), h = Height(pane->floatRect);
  pane->floatRect = RECT{cursor.x - gExtra.grab.x, cursor.y - gExtra.grab.y, cursor.x - gExtra.grab.x + w,
                         cursor.y - gExtra.grab.y + h};
  const POINT origin = HostOrigin();
  const POINT at{cursor.x - origin.x, cursor.y - origin.y};
  // Over the dragged pane itself (or the group a tab leaves) only the outer arrows count.
  DockingPane* under = PaneAt(Docking.root, at);
  if (under && (Inside(under, pane) || under == pane)) under = nullptr;
  drag.under = under;
  gExtra.layout = PlaceDockTargets(Docking.dockArea, under ? &under->rect : nullptr, under && under->kind == kPaneDocument);
  NoteTargetRects(drag);
  drag.code = HitDockTarget(Docking.targetImages, gExtra.layout, at);
  drag.targetSide = DockSideMask(drag.code);
  drag.target = drag.code == kNoDockTarget ? nullptr : drag.code < 4 ? Docking.root : under;
  if (drag.code != kNoDockTarget) {
    drag.preview = DockPreviewRect(drag.code, Docking.dockArea, under ? under->rect : Docking.dockArea, &drag.targetSize);
    ShowDockPreview(&gExtra.screen, Docking.targetImages, drag.preview, gExtra.layout, drag.code);
  } else {
    drag.preview = RECT{};
    ShowDockDragImage(&gExtra.screen, Docking.targetImages,
                      POINT{pane->floatRect.left - origin.x, pane->floatRect.top - origin.y}, gExtra.layout,
                      kNoDockTarget);
  }
}

// Puts the screen back and lets the pointer go.
void Stop() {
  DockingDrag& drag = Record();
  RestoreDockDragScreen(&gExtra.screen);
  EndDockDragScreen(&gExtra.screen);
  if (gExtra.screenDC) ReleaseDC(nullptr, gExtra.screenDC);
  LockWindowUpdate(nullptr);
  drag.dragging = 0;
  drag.savedDC = nullptr;
  drag.savedScreen = nullptr;
  const HWND tracker = gExtra.tracker;
  const HWND previous = gExtra.previousCapture;
  gExtra = DragExtra{};
  if (GetCapture() == tracker) ReleaseCapture();
  if (previous && IsWindow(previous)) SetCapture(previous);
}

// ---- Drops -----------------------------------------------------------------------------------------

// The pane gets a window of its kind in the host again (a floating pane
// leaves its floating window, which goes).
void HomeInHost(DockingPane* pane) {
  HWND floating = pane->state == kPaneFloating ? pane->window : nullptr;
  if (floating) {
    std::erase(Docking.floating, pane);
    SetWindowLongPtrA(floating, GWLP_USERDATA, 0);
    pane->window = nullptr;
  }
  if (!pane->window || !IsWindow(pane->window)) Docking_CreatePaneWindow(pane, true);
  if (floating) DestroyWindow(floating);
}

void SetBarFromRect(DockingPane* split) {
  const RECT& r = split->rect;
  switch (split->side) {
    case kSideTop: split->barPos = r.top + split->size; break;
    case kSideLeft: split->barPos = r.left + split->size; break;
    case kSideBottom: split->barPos = r.bottom - split->size; break;
    default: split->barPos = r.right - split->size; break;
  }
}

void DropBeside(DockingPane* moving, DockingPane* target, std::uint32_t side, int size) {
  Docking_Layout(Docking.root, &Docking.dockArea, kLayoutCommit);
  HomeInHost(moving);
  const RECT place = target->rect;
  DockingPane* parent = target->parent;
  const bool wasFirst = parent && parent->first == target;
  const auto extent = static_cast<std::uint32_t>(std::max(0, size));
  DockingPane* split = DraggedPaneFirst(side) ? Docking_CreateSplitter(Docking.host, side, extent, moving, target, 1)
                                              : Docking_CreateSplitter(Docking.host, side, extent, target, moving, 1);
  split->parent = parent;
  if (!parent) Docking_SetRoot(split);
  else if (wasFirst) parent->first = split;
  else parent->second = split;
  split->rect = place;
  split->splitRect = place;
  SetBarFromRect(split);
  moving->placement = (moving->placement & ~(kPlacementAutoHide | kPlacementSlidOut)) | kPlacementShown;
  Docking_Layout(Docking.root, &Docking.dockArea, kLayoutCommit);
}

void DropOnTabs(DockingPane* moving, DockingPane* target) {
  DockingPane* group = target;
  if (target->kind != kPaneTabGroup) {
    group = Docking_CreateTabbedPane(Docking.host);
    group->state = kPaneDocked;
    group->rect = target->rect;
    Docking_ReplaceInParent(target, group);
    target->state = kPaneDocked;
    Docking_AddToTabGroup(group, target);
  }
  if (moving->kind == kPaneTabGroup) {
    // Every member joins; the dragged group's record goes.
    std::vector<DockingPane*> members = moving->members;
    const bool floating = moving->state == kPaneFloating;
    HWND window = moving->window;
    for (DockingPane* m : members) {
      m->state = kPaneDocked;
      m->parent = nullptr;
      m->window = nullptr;
    }
    moving->members.clear();
    std::erase(Docking.floating, moving);
    if (floating && window) SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    for (DockingPane* m : members) {
      if (m->client) SetParent(m->client, Docking.host);
      Docking_AddToTabGroup(group, m);
    }
    Docking_FreeRecord(moving);
    if (floating && window && IsWindow(window)) DestroyWindow(window);
    return;
  }
  if (moving->state == kPaneFloating) {
    std::erase(Docking.floating, moving);
    if (moving->window) SetWindowLongPtrA(moving->window, GWLP_USERDATA, 0);
  }
  moving->state = kPaneDocked;  // joining a group takes a pane from the tree or a floating window
  Docking_AddToTabGroup(group, moving);
}

// The press that armed no drag lets the pointer go.
void LetGo(DockingPane* pane) {
  if (!pane->captureHeld) return;
  pane->captureHeld = 0;
  const HWND previous = pane->previousCapture;
  pane->previousCapture = nullptr;
  if (GetCapture() == pane->window) ReleaseCapture();
  if (previous && IsWindow(previous)) SetCapture(previous);
}

}  // namespace

bool Docking_Dragging() { return Docking.paneDrag.dragging != 0 || Docking.floatDrag.dragging != 0; }

bool Docking_PaneDragPress(DockingPane* pane, POINT client, TabStripTab* tab) {
  if (!pane || Docking_Dragging() || !pane->window) return false;
  if (pane->placement & kPlacementSlidOut) return false;  // never while slid out
  gExtra = DragExtra{};
  gExtra.pane = pane;
  gExtra.member = tab ? static_cast<DockingPane*>(tab->key) : nullptr;
  gExtra.armed = true;
  gExtra.press = client;
  ClientToScreen(pane->window, &gExtra.press);
  gExtra.tracker = pane->window;
  // The pane holds the pointer until the button goes up, wherever it moves.
  pane->previousCapture = GetCapture();
  pane->captureHeld = 1;
  SetCapture(pane->window);
  return true;
}

bool Docking_PaneDragMessage(DockingPane* pane, UINT message, WPARAM wParam, LPARAM) {
  if (gExtra.pane != pane) return false;
  if (gExtra.armed) {
    if (message == WM_LBUTTONUP || message == WM_CAPTURECHANGED) {
      gExtra = DragExtra{};
      LetGo(pane);
      return false;
    }
    if (message != WM_MOUSEMOVE || !(wParam & MK_LBUTTON)) return false;
    POINT at{};
    GetCursorPos(&at);
    if (std::abs(at.x - gExtra.press.x) <= kStartDistance && std::abs(at.y - gExtra.press.y) <= kStartDistance)
      return false;
    Docking_BeginDrag(pane, gExtra.member, pane->window);
    return true;
  }
  if (!Docking_Dragging()) return false;
  switch (message) {
    case WM_MOUSEMOVE:
      Move();
      return true;
    case WM_LBUTTONUP:
      Docking_EndDrag();
      return true;
    case WM_KEYUP:
      if (wParam == VK_ESCAPE) Docking_CancelDrag();
      return true;
    case WM_CAPTURECHANGED:
      Docking_CancelDrag();
      return true;
    default:
      return false;
  }
}

void Docking_BeginDrag(DockingPane* pane, DockingPane* member, HWND tracker) {
  if (!pane || !pane->window || !Docking.host || Docking_Dragging()) return;
  if (pane->placement & kPlacementSlidOut) return;
  Start(pane, member, tracker);
}

void Docking_DragMove() {
  if (Docking_Dragging() && gExtra.pane) Move();
}

void Docking_CancelDrag() {
  if (!Docking_Dragging()) return;
  Stop();
}

void Docking_EndDrag() {
  if (!Docking_Dragging() || !gExtra.pane) return;
  Move();
  DockingDrag& drag = Record();
  DockingPane* pane = gExtra.pane;
  DockingPane* member = gExtra.member;
  const int code = drag.code;
  DockingPane* under = drag.under;
  const int size = drag.targetSize;
  const RECT dragged = pane->floatRect;
  Stop();
  if (member) member->floatRect = dragged;
  Docking_Drop(pane, member, code, under, size, &dragged);
}

void Docking_Drop(DockingPane* pane, DockingPane* member, int code, DockingPane* under, int size, const RECT* dragged) {
  if (!pane || !dragged) return;
  DockingPane* moving = pane;
  if (member && pane->kind == kPaneTabGroup && member->parent == pane) {
    // The member leaves its group; a group left with one member gives way to it.
    if (under == pane) under = nullptr;
    Docking_RemoveFromTabGroup(pane, TabStrip_FindByKey(pane->tabs, member));
    moving = member;
  }
  const std::uint32_t side = DockSideMask(code);
  if (side == 0) {
    if (moving->state == kPaneFloating) {
      MoveWindow(moving->window, dragged->left, dragged->top, Width(*dragged), Height(*dragged), TRUE);
      moving->floatRect = *dragged;
    } else {
      if (moving->state == kPaneDocked) Docking_DetachFromTree(moving);
      Docking_FloatPane(moving, dragged);
    }
  } else {
    if (moving->state == kPaneDocked) Docking_DetachFromTree(moving);
    DockingPane* target = code < 4 ? Docking.root : under;
    if (!target) {
      // Nothing is docked: the pane is the whole tree.
      HomeInHost(moving);
      moving->state = kPaneDocked;
      Docking_SetRoot(moving);
    } else if (side == kSideTab) {
      DropOnTabs(moving, target);
    } else {
      DropBeside(moving, target, side, size);
    }
  }
  Docking_LayoutAll();
  // The screen showed the picture saved at the start: every window paints anew.
  if (Docking.host) RedrawWindow(Docking.host, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}
