// The rows every editor window procedure (board, schematic and the library
// editors) shares: the paint, the activating click, keys, scrolling and the
// mouse buttons. Apart from the mouse services so that tests faking the
// drawing can still link those.
#pragma once

#include "platform/mdi.h"
#include "platform/win_types.h"

struct ConsolePane;
struct CurrentWindowData;
struct Tower;

// The rows every editor window procedure shares. The paint: the overlays
// (crosshair, origin marker, selection box, ghost) of the active view erased,
// the view surface blitted, the overlays drawn again.
void PaintEditorView(HWND window, CurrentWindowData* block);
// WM_USER+8, the click that activated the window: the cursor set at the
// mouse, the engine's mouse-move run when the block is active, the focus taken.
void OnEditorActivateClick(HWND window, CurrentWindowData* block);
// Keys, scrolling and the mouse buttons (not the move or the wheel, which
// differ between editors): 1 with *result set when the message was one of
// them. A button-down waits while a redraw request is queued; a button-up
// counts only after a button-down was seen.
int RouteEditorWindowInput(HWND window, CurrentWindowData* block, UINT message, WPARAM wParam, LPARAM lParam,
                           LRESULT* result);

// ---- The document side of an editor window -----------------------------------------

// The active MDI child of the frame's client, or null.
HWND ActiveMDIChild();
// The window record 6004 of a document: this window, replacing any other.
void InsertDocumentWindowRecord(const Tower* design, HWND window);
// The document's log pane in the Diagram Console, made for the block (its
// Console field), or null; DestroyDocumentLogPane lets it go.
ConsolePane* CreateDocumentLogPane(CurrentWindowData& block, Tower* design);
void DestroyDocumentLogPane(CurrentWindowData& block);
// The block's log pane, or null.
ConsolePane* DocumentLogPane(CurrentWindowData* block);
// Closes the document's item in its container, and the container with it
// when nothing else holds it.
void CloseDocumentItem(const Tower* design);
// Tells the Info and Grids panes which block is active (null for none).
void SendEditorPaneRefresh(CurrentWindowData* block);
// A document window's deactivation as the frame sees it (lParam of
// WM_MDIACTIVATE, the window activated or null): the status bar's layout and
// the menus reset, the toolbars too when no window takes over, the panes told.
void ResetFrameOnDeactivation(LPARAM activated);
// Creates an editor window through the MDI client, maximised when the active
// child is; the new window, or null.
HWND CreateEditorMDIChild(MDICREATESTRUCTA& mdi);
// After a mouse move run over an editor view: WM_MOUSELEAVE is asked for,
// so that the crosshair follows the mouse only while it is over the view.
void TrackViewLeave(HWND window);
// WM_MOUSELEAVE of an editor view (the mouse left it for a menu, a pane or
// another window): the active view's crosshair lines go with it.
void EraseCrosshairOnLeave(HWND window, CurrentWindowData* block);
// After a wheel zoom of an editor view, which moved the crosshair with the
// mouse to the view's middle: while the view runs the mouse moves over it
// (active, with the keyboard focus, in the active frame) WM_MOUSELEAVE is
// asked for, so that the lines go when the mouse leaves; otherwise the moves
// draw no lines, and the lines the zoom drew go at once.
void KeepCrosshairWithMouse(HWND window, CurrentWindowData* block);
// WM_MOUSEWHEEL of a library or schematic view: the active view zooms about
// the mouse, is drawn again and keeps its crosshair with the mouse; an
// inactive one is left alone.
void WheelEditorView(HWND window, CurrentWindowData* block, WPARAM wParam);
// WM_MOUSEMOVE over an editor view: 1 when the move is this active window's
// to run (its cursor set); otherwise the arrow, or the "no" cursor over
// another view while the active one runs a mode, and 0.
int TakeEditorMouseMove(HWND window, const CurrentWindowData* block);
