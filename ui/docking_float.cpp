// Floating panes: a tool window of its own holding a pane's client, or a tab
// group's members with their tab strip along the bottom; its title bar
// drags it over the dock targets.
#include <algorithm>

#include "draw/ui_colours.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "ui/docking_moves.h"
#include "ui/docking_panes.h"

namespace {

// Null before WM_CREATE has stored the pane, and again once the pane has been taken from the
// window.
DockingPane* PaneOf(HWND window) { return reinterpret_cast<DockingPane*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

// Null when `current` is negative or past the end: with two members, 0 and 1 give a member and 2
// gives null.
DockingPane* CurrentMember(const DockingPane* group) {
  return group->current >= 0 && static_cast<std::size_t>(group->current) < group->members.size()
             ? group->members[static_cast<std::size_t>(group->current)]
             : nullptr;
}

const char* Title(const DockingPane* pane) {
  const DockingPane* shown = pane->kind == kPaneTabGroup ? CurrentMember(pane) : pane;
  return shown && shown->caption ? shown->caption : "";
}

RECT StripRect(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  // In a window shorter than the strip, the strip takes the whole client area instead of starting
  // above it.
  r.top = std::max(r.top, r.bottom - kTabStripHeight);
  return r;
}

void PlaceClients(HWND window, DockingPane* pane) {
  RECT r{};
  GetClientRect(window, &r);
  if (pane->kind != kPaneTabGroup) {
    if (pane->client) MoveWindow(pane->client, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    return;
  }
  // The same split as in StripRect, so the client ends where the strip begins.
  r.bottom = std::max(r.top, r.bottom - kTabStripHeight);
  const DockingPane* current = CurrentMember(pane);
  for (DockingPane* m : pane->members) {
    if (!m->client) continue;
    // Hidden members keep their old size until ShowTab makes them current and comes back here.
    // SW_SHOWNA shows the client without activating it.
    if (m == current) MoveWindow(m->client, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    ShowWindow(m->client, m == current ? SW_SHOWNA : SW_HIDE);
  }
}

void Paint(HWND window, DockingPane* pane) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(window, &ps);
  RECT r{};
  GetClientRect(window, &r);
  if (pane && pane->kind == kPaneTabGroup && pane->tabs) {
    const RECT strip = StripRect(window);
    TabStrip_Draw(dc, pane->tabs, &strip);
    // The background fill stops at the strip, which has been drawn already and would be wiped out
    // otherwise.
    r.bottom = strip.top;
  }
  FillRect(dc, &r, GetUIColourBrush(7));
  EndPaint(window, &ps);
}

void ShowTab(HWND window, DockingPane* group, int index) {
  // The selection comes first, since the title and the placing of clients both read the group's
  // current member.
  Docking_SelectTab(group, index);
  SetWindowTextA(window, Title(group));
  PlaceClients(window, group);
  InvalidateRect(window, nullptr, FALSE);
}

void PressOnTab(HWND window, DockingPane* pane, POINT at) {
  if (pane->kind != kPaneTabGroup || !pane->tabs) return;
  TabStripTab* tab = TabStrip_HitTest(pane->tabs, at.x, at.y);
  if (tab) ShowTab(window, pane, TabStrip_IndexOf(pane->tabs, tab));
}

// The window's own style is the only record of this, so it follows each SetWindowPos that sets or
// clears topmost.
bool KeptOnTop(HWND window) { return GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST; }

void KeepOnTop(HWND window) {
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace

// Finds its pane through the window's user data. During a title bar drag this window holds the
// capture, so the pointer and key messages of the drag arrive here and are passed on to the shared
// drag functions.
LRESULT CALLBACK Docking_FloatingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DockingPane* pane = PaneOf(window);
  // Sent while CreateWindowExA is still running, so Docking_FloatPane has not yet stored the new
  // handle in pane->window.
  if (message == WM_CREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    pane = cs ? static_cast<DockingPane*>(cs->lpCreateParams) : nullptr;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pane));
    if (pane && std::find(Docking.floating.begin(), Docking.floating.end(), pane) == Docking.floating.end())
      Docking.floating.push_back(pane);
    return 0;
  }
  // A window the framework took its pane from only goes away.
  if (!pane) return message == WM_CLOSE ? 0 : DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_DESTROY:
      // A pane floated again has a new window already.
      if (pane->window == window) std::erase(Docking.floating, pane);
      return 0;
    case WM_SIZE:
    case kDockRelayClient:
      PlaceClients(window, pane);
      InvalidateRect(window, nullptr, FALSE);
      // During a drag floatRect is the dragged rectangle, which each move computes anew from its
      // size, so the window's real place must not overwrite it.
      if (!Docking_Dragging()) GetWindowRect(window, &pane->floatRect);
      return 0;
    case WM_MOVE:
      if (!Docking_Dragging()) GetWindowRect(window, &pane->floatRect);
      return 0;
    case WM_ACTIVATE:
      // Sent behind the host by a new document, the pane comes forward again
      // when the user clicks it; activated otherwise (the keyboard handed back
      // to its client, the pane shown again) it goes back behind the host.
      if (KeptOnTop(window)) break;
      if (LOWORD(wParam) == WA_CLICKACTIVE)
        KeepOnTop(window);
      else if (LOWORD(wParam) == WA_ACTIVE && Docking.host)
        SetWindowPos(window, Docking.host, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      // Leaves the switch instead of returning, so DefWindowProcA still does its part of the
      // activation, such as setting the keyboard focus.
      break;
    case WM_NCLBUTTONDOWN:
      // The title bar drags the window over the dock targets at once.
      if (wParam == HTCAPTION) {
        // The null member means that a tab group moves as a whole. Returning 0 keeps
        // DefWindowProcA from starting the system's own move loop.
        Docking_BeginDrag(pane, nullptr, window);
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
      if (Docking.floatDrag.dragging) Docking_DragMove();
      return 0;
    case WM_LBUTTONUP:
      if (Docking.floatDrag.dragging) Docking_EndDrag();
      return 0;
    case WM_KEYUP:
      // The key arrives here because starting the drag gave this window the focus.
      if (Docking.floatDrag.dragging && wParam == VK_ESCAPE) Docking_CancelDrag();
      return 0;
    case WM_CAPTURECHANGED:
      // Only another window taking the capture cancels. The release at the end of a drag does not
      // come back in here, because `dragging` is cleared before ReleaseCapture.
      if (Docking.floatDrag.dragging && reinterpret_cast<HWND>(lParam) != window) Docking_CancelDrag();
      return 0;
    case WM_LBUTTONDOWN:
      PressOnTab(window, pane, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_CLOSE:
      // A tab group closes its current member.
      Docking_ClosePane(pane->kind == kPaneTabGroup ? CurrentMember(pane) : pane);
      // Returning 0 keeps DefWindowProcA from destroying the window itself; that is left to
      // Docking_ClosePane.
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased, since Paint fills everything outside the strip; erasing
      // first would flicker.
      return 1;
    case WM_PAINT:
      Paint(window, pane);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// A docked pane must have left the tree first, as Docking_Drop does with Docking_DetachFromTree:
// only the pane's own parent link is cleared here, not the parent's link to it.
void Docking_FloatPane(DockingPane* pane, const RECT* rect) {
  if (!pane || !rect || !Docking.host) return;
  // A copy still holds if `rect` points at the pane's own floatRect, which size and move messages
  // rewrite while the window is being set up.
  const RECT r = *rect;
  HWND old = pane->window;
  if (old && pane->state == kPaneFloating) {
    // Cut off from the pane first, so that late messages to the old window find no pane. WM_CREATE
    // of the new window enters the pane in the list again.
    std::erase(Docking.floating, pane);
    SetWindowLongPtrA(old, GWLP_USERDATA, 0);
  }
  pane->window = nullptr;
  pane->floatRect = r;
  pane->state = kPaneFloating;
  pane->parent = nullptr;
  pane->placement = (pane->placement & ~(kPlacementAutoHide | kPlacementSlidOut)) | kPlacementShown;
  HWND window = CreateWindowExA(kFloatingExStyle, kFloatingPaneClass, Title(pane), kFloatingStyle, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, Docking.host, nullptr, nullptr, pane);
  pane->window = window;
  if (window) {
    if (pane->kind == kPaneTabGroup) {
      // Only the parent changes here; PlaceClients below shows the current member and hides the
      // others.
      for (DockingPane* m : pane->members)
        if (m->client) SetParent(m->client, window);
    } else if (pane->client) {
      SetParent(pane->client, window);
      ShowWindow(pane->client, SW_SHOWNA);
    }
    PlaceClients(window, pane);
    KeepOnTop(window);
    ShowWindow(window, SW_SHOW);
  }
  // The pane's docked window (or an earlier floating one) goes once the clients have left it.
  if (old && old != window && IsWindow(old)) DestroyWindow(old);
  // Set again because the messages sent during creation and placing may have stored the window's
  // actual rectangle.
  pane->floatRect = r;
}

void Docking_SendFloatingPanesBack(const RECT* screen) {
  if (!screen || !Docking.host) return;
  for (DockingPane* pane : Docking.floating) {
    RECT r{}, meet{};
    // Windows that are hidden or share no area with `screen` keep their place; rectangles that
    // only touch do not intersect.
    if (!pane->window || !IsWindowVisible(pane->window) || !GetWindowRect(pane->window, &r) ||
        !IntersectRect(&meet, &r, screen))
      continue;
    // Topmost has to go first, as a topmost window stays above the host. Neither call activates
    // the window, so the keyboard stays where it is.
    SetWindowPos(pane->window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(pane->window, Docking.host, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

// True only when a window was raised. A window that is already on top gives false, and its group's
// tab is then left as it is.
bool Docking_BringFloatingPaneForward(DockingPane* pane) {
  if (!pane) return false;
  // A tabbed pane is shown in its group's window, so the group's state and window are the ones to
  // test and raise.
  DockingPane* group = pane->state == kPaneTabbed ? pane->parent : nullptr;
  DockingPane* floating = group ? group : pane;
  if (floating->state != kPaneFloating || !floating->window || KeptOnTop(floating->window)) return false;
  if (group) {
    const auto at = std::find(group->members.begin(), group->members.end(), pane);
    if (at != group->members.end()) ShowTab(floating->window, group, static_cast<int>(at - group->members.begin()));
  }
  KeepOnTop(floating->window);
  return true;
}
