/*
 * Handles the messages editor windows have in common by passing them to the engine, the drawing
 * code or the default MDI child procedure. Callers hand in the window's own block, and comparing
 * it with ActiveWindowData decides whether overlays, scrolling, wheel zooms and crosshair work are
 * done. Left presses and releases are paired through the shared ButtonDownFlag. TrackViewLeave
 * asks for the leave message on which EraseCrosshairOnLeave takes the crosshair off.
 */
#include "app/editor_window_rows.h"

#include <cstdint>

#include "app/command_table.h"
#include "app/core_utilities.h"
#include "app/editor_support.h"
#include "app/editor_window_services.h"
#include "draw/crosshair.h"
#include "draw/view_redraw.h"
#include "draw/view_scroll.h"
#include "edit/engine_seams.h"
#include "edit/mouse_road.h"
#include "edit/window_data.h"
#include "objects/cursor_zoom.h"
#include "objects/editor_input.h"
#include "objects/view_seams.h"
#include "platform/mdi.h"
#include "platform/user.h"
#include "store/filing_seams.h"

void PaintEditorView(HWND window, CurrentWindowData* block) {
  const bool overlays = block && block == ActiveWindowData;
  HDC dc = overlays ? GetViewDC(window) : nullptr;
  if (overlays) {
    // This toggle and the one after the blit must stay paired under the same condition, or the
    // overlays end up in the wrong state.
    ToggleViewOverlays(window, dc, *block);
    FillOutsideDrawing(window, dc);
  }
  // Without a block or a successful blit, the empty BeginPaint/EndPaint pair still validates the
  // update region; otherwise Windows would keep sending WM_PAINT.
  if (!block || !PaintViewFromSurface(window, *block)) {
    PAINTSTRUCT ps{};
    BeginPaint(window, &ps);
    EndPaint(window, &ps);
  }
  if (overlays) {
    ToggleViewOverlays(window, dc, *block);
    ReleaseViewDC(window, dc);
  }
}

void OnEditorActivateClick(HWND window, CurrentWindowData* block) {
  if (!block) return;
  HDC dc = GetViewDC(window);
  POINT p{};
  GetCursorPos(&p);
  ScreenToClient(window, &p);
  SetCursor(static_cast<HCURSOR>(block->CursorHandle));
  // Packed as a mouse message's lParam would be, x in the low word: client point (120, 45) becomes
  // 0x002D0078.
  block->LastMouseLParam = static_cast<std::uint32_t>(MAKELONG(p.x, p.y));
  if (block == ActiveWindowData) DoMouseMove(window, &block->Button, &block->PendingRecord, 0);
  ReleaseViewDC(window, dc);
  SetFocus(window);
}

int RouteEditorWindowInput(HWND window, CurrentWindowData* block, UINT message, WPARAM wParam, LPARAM lParam,
                           LRESULT* result) {
  switch (message) {
    case WM_KEYDOWN:
      DispatchKeyCommand(static_cast<std::uint32_t>(wParam), lParam, window, block, block);
      break;
    case WM_KEYUP:
      EditorKeyUp(window, static_cast<std::uint32_t>(wParam));
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (block && block == ActiveWindowData) DoScroll(window, message, static_cast<std::uint32_t>(wParam & 0xFFFF));
      break;
    case WM_LBUTTONDOWN:
      if (block && NoPendingUpdate(window)) {
        ButtonDownFlag = 1;
        DoLButtonDown(window, &block->Button, &block->PendingRecord);
      }
      break;
    case WM_LBUTTONUP:
      // A release whose press was held back finds the flag clear and is dropped. Clearing it
      // before the call makes a repeated release do nothing.
      if (block && ButtonDownFlag) {
        ButtonDownFlag = 0;
        DoLButtonUp(window, &block->Button, &block->PendingRecord);
      }
      break;
    case WM_RBUTTONDOWN:
      if (block) StartButtonHoldTimer(&block->Button);
      break;
    // Returns without DefMDIChildProc, whose default handling of this message would generate
    // WM_CONTEXTMENU.
    case WM_RBUTTONUP:
      if (block) StopButtonHoldTimerAndRelease(window, &block->Button, message);
      *result = 0;
      return 1;
    case WM_MBUTTONUP:
      if (block) CentreViewOnCursor(window);
      break;
    default:
      return 0;
  }
  *result = DefMDIChildProc(window, message, wParam, lParam);
  return 1;
}

HWND ActiveMDIChild() {
  return MDIClientWindow ? reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0)) : nullptr;
}

HWND CreateEditorMDIChild(MDICREATESTRUCTA& mdi) {
  if (HWND active = ActiveMDIChild()) {
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement needs the length filled in beforehand. The maximise bit is set in the
    // caller's own structure and stays there.
    placement.length = sizeof placement;
    if (GetWindowPlacement(active, &placement) && placement.showCmd == SW_SHOWMAXIMIZED) mdi.style |= WS_MAXIMIZE;
  }
  return MDIClientWindow
             ? reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi)))
             : nullptr;
}

// A TME_LEAVE request is spent once WM_MOUSELEAVE has been sent, so it has to be made again when
// the mouse returns.
void TrackViewLeave(HWND window) {
  TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, window, 0};
  TrackMouseEvent(&leave);
}

void EraseCrosshairOnLeave(HWND window, CurrentWindowData* block) {
  if (block && block == ActiveWindowData) EraseCrosshair(window, &block->Crosshair);
}

void KeepCrosshairWithMouse(HWND window, CurrentWindowData* block) {
  if (!block || block != ActiveWindowData) return;
  // The same three conditions let a move through in TakeEditorMouseMove; keep the two in step, or
  // lines could stay with no move to update them.
  const bool followsMouse =
      ActiveMDIChild() == window && GetFocus() == window && GetActiveWindow() == FrameWindow;
  if (followsMouse)
    TrackViewLeave(window);
  else
    EraseCrosshair(window, &block->Crosshair);
}

void WheelEditorView(HWND window, CurrentWindowData* block, WPARAM wParam) {
  if (!block || block != ActiveWindowData) return;
  EditorMouseWheel(window, static_cast<std::uint32_t>(wParam));
  RedrawView(window);
  KeepCrosshairWithMouse(window, block);
}

int TakeEditorMouseMove(HWND window, const CurrentWindowData* block) {
  const HWND active = ActiveMDIChild();
  // The focus is compared with the active child, not with this window, so that a move over an
  // inactive view can still reach the "no" cursor choice below.
  if (GetFocus() != active || GetActiveWindow() != FrameWindow) {
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return 0;
  }
  if (active != window) {
    const CurrentWindowData* current = ActiveWindowData;
    SetCursor(LoadCursorA(nullptr, current && current->EditMode ? IDC_NO : IDC_ARROW));
    return 0;
  }
  if (!block) return 0;
  SetCursor(static_cast<HCURSOR>(block->CursorHandle));
  return 1;
}
