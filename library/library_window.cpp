/*
 * Runs the window procedure that the library editor windows share, with what differs between them
 * supplied by the hooks of a LibraryWindowKind. WM_CREATE builds a heap block, from the pending
 * opened item or from a new-item request, and stores it in GWLP_USERDATA, where later messages
 * find it; WM_DESTROY takes it apart and clears that slot. ActiveWindowData names the block being
 * worked on, so activation and redraws switch it through the kind's makeCurrent. A message passes
 * the kind's takeMessage, then the shared input rows, then the switch, and it can arrive before
 * the block exists.
 */
#include "library/library_window.h"

#include <cstdlib>
#include <string>

#include "app/consoles.h"
#include "app/core_utilities.h"
#include "app/editor_window_rows.h"
#include "app/editor_window_services.h"
#include "app/frame_menus.h"
#include "app/frame_window.h"
#include "app/open_requests.h"
#include "app/ui_seams.h"
#include "draw/auto_pan_seams.h"
#include "draw/crosshair.h"
#include "edit/engine_seams.h"
#include "edit/mouse_road.h"
#include "edit/status_bar.h"
#include "edit/status_seams.h"
#include "edit/window_data.h"
#include "library/library_item_save.h"
#include "library/new_item_window.h"
#include "objects/cursor_zoom.h"
#include "objects/editor_seams.h"
#include "objects/view_seams.h"
#include "objects/window_state.h"
#include "platform/mdi.h"
#include "platform/reset_hooks.h"
#include "platform/resource_images.h"
#include "platform/user.h"
#include "store/document_backups.h"
#include "store/document_filing.h"
#include "store/document_titles.h"
#include "store/filing_seams.h"
#include "store/tower.h"

namespace {

constexpr std::uint8_t kLibraryModeMeasure = 87;
// Private messages share the WM_USER range with kLibraryDropMessage: that one is 1027, these two
// are 1032 and 1029. A new one has to differ from all three.
constexpr UINT kLibraryActivateClick = WM_USER + 8;
constexpr UINT kLibraryActivationMarker = WM_USER + 5;

// The block current while no library window owns it.
CurrentWindowData LibraryIdleBlock{};
void ResetLibraryWindowGlobals() { LibraryIdleBlock.design = nullptr; }
const bool gLibraryWindowReset = pl3::RegisterGlobalReset(&ResetLibraryWindowGlobals);

// Null means that the window cannot be made. On the opened road PendingItemTower is cleared only
// after retrieve has succeeded, so after a failure the tower is still there and has not changed
// hands.
CurrentWindowData* BuildLibraryBlock(HWND window, LPARAM lParam, const LibraryWindowKind& kind) {
  if (OpenRequestFlags & kOpenTakePendingItem) {
    if (!PendingItemTower) return nullptr;
    HDC dc = GetViewDC(window);
    CurrentWindowData* block = kind.retrieve(window, PendingItemTower);
    ReleaseViewDC(window, dc);
    // The block holds the opened item as its design from now on.
    if (block) PendingItemTower = nullptr;
    return block;
  }
  // The info leaves the request here, so createNew must free it even when it returns null; the
  // free in NewLibraryItemWindow then finds nothing left.
  return kind.createNew(window, TakeNewItemInfo(lParam));
}

LRESULT OnLibraryCreate(HWND window, WPARAM wParam, LPARAM lParam, const LibraryWindowKind& kind) {
  const bool opened = (OpenRequestFlags & kOpenTakePendingItem) != 0;
  CurrentWindowData* block = BuildLibraryBlock(window, lParam, kind);
  if (!block) {
    // In WM_MDIACTIVATE wParam names the window losing activation and lParam the one gaining it.
    // The previous child therefore sees itself as gaining, and a library window makes its block
    // current again through OnLibraryMDIActivate.
    if (HWND previous = ActiveMDIChild(); previous && previous != window)
      SendMessageA(previous, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), reinterpret_cast<LPARAM>(previous));
    DefMDIChildProc(window, WM_CREATE, wParam, lParam);
    // A result of -1 from WM_CREATE makes Windows destroy the window and its creation return null.
    // No block was stored, so OnLibraryDestroy has nothing to undo.
    return -1;
  }
  block->Window = window;
  InsertDocumentWindowRecord(block->design, window);
  // Stored before the window is shown and focused, because those calls send messages back into
  // LibraryWindowProc, whose handlers look the block up here.
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(block));
  kind.makeCurrent(block);
  if (kind.afterCreate) kind.afterCreate(*block);
  ShowWindow(window, SW_SHOW);
  SetFocus(window);
  if (CountDocumentWindows() <= 1 && MDIClientWindow)
    SendMessageA(MDIClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
  ConsolePane* pane = CreateDocumentLogPane(*block, block->design);
  SetWindowTextA(window, DocumentWindowTitle(block->design).c_str());
  WarnReadOnlyDuplicate(block->design);
  SetEditCursor(0);
  EraseCrosshair(window, &block->Crosshair);
  if (MDIClientWindow) AddMDITab(MDIClientWindow, window, block->design);
  if (pane) {
    LoadConsolePane(pane, block->design);
    ShowConsolePane(pane);
  }
  LogDocumentStart(opened ? DocumentStart::Opened : DocumentStart::Created);
  RedrawView(window);
  return 0;
}

// The order matters: the hook, the log pane and the calls on the design need a live block and
// design, so they run before the design is deleted and released, and the block itself goes last.
void OnLibraryDestroy(HWND window, const LibraryWindowKind& kind) {
  CurrentWindowData* block = LibraryWindowData(window);
  if (!block) return;
  if (kind.beforeDestroy) kind.beforeDestroy(*block);
  DestroyDocumentLogPane(*block);
  if (block->design) {
    CloseDocumentItem(block->design);
    DeleteChildEntities(block->design, kRecordDocumentWindow);
    ForgetDocumentBackups(block->design);
    DeleteEntity(block->design);
    ReleaseTower(&block->design);
  }
  // LibraryWindowProc writes the mouse position through ActiveWindowData on each message of any
  // library window, so the pointer has to leave this block before the delete below. If another
  // window's block is current, it stays so.
  if (ActiveWindowData == block) {
    LibraryIdleBlock.design = nullptr;
    ActiveWindowData = &LibraryIdleBlock;
  }
  ReleaseTower(&block->TemporaryEntity);
  FreeWindowData(*block);
  // Cleared before the delete, so that messages still to come, such as WM_NCDESTROY or any caused
  // by removing the tab, find null and not freed memory.
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  delete block;
  if (MDIClientWindow) RemoveMDITab(MDIClientWindow, window);
}

LRESULT OnLibraryMouseMove(HWND window, CurrentWindowData* block) {
  if (!TakeEditorMouseMove(window, block)) return 0;
  HDC dc = GetViewDC(window);
  DoMouseMove(window, &block->Button, &block->PendingRecord, 0);
  ReleaseViewDC(window, dc);
  TrackViewLeave(window);
  return 0;
}

// Both windows of a switch get this message. The one named in wParam is losing activation and
// takes the short road; the other takes over the menu, toolbar, status bar and view, and with a
// block returns 0 without DefMDIChildProc.
LRESULT OnLibraryMDIActivate(HWND window, CurrentWindowData* block, WPARAM wParam, LPARAM lParam,
                      const LibraryWindowKind& kind) {
  PostMessageA(window, kLibraryActivationMarker, 0, 0);
  if (reinterpret_cast<HWND>(wParam) == window) {
    // Only a measurement is dropped when the window loses activation; an operation in another mode
    // is left as it is in the block.
    if (block && block->EditMode == kLibraryModeMeasure) CancelCurrentOperation(window, block);
    ResetFrameOnDeactivation(lParam);
    return DefMDIChildProc(window, WM_MDIACTIVATE, wParam, lParam);
  }
  if (!block) return DefMDIChildProc(window, WM_MDIACTIVATE, wParam, lParam);
  if (MDIClientWindow) SelectMDITab(MDIClientWindow);
  SendEditorPaneRefresh(block);
  if (ConsolePane* pane = DocumentLogPane(block)) ShowConsolePane(pane);
  SetFocus(window);
  // Comes before the cursor position and the redraw, so that they work with this window's view
  // values and not with those of the window left behind.
  kind.makeCurrent(block);
  ChangeMenu(1);
  UpdateToolbarStates(block->editorKind);
  GetCursorWorldPosition(window);
  if (kind.refreshStatusOnActivate) UpdateStatusBar(window);
  SetStatusBarLayout(block->editorKind);
  UpdateViewScrollBars(window);
  RedrawView(window);
  return 0;
}

// The direct redraw needs this window to be the active child and its block to be current.
// Otherwise, as when tiling resizes a background window, it sends itself 481, which puts the other
// block back afterwards.
void OnLibrarySize(HWND window, CurrentWindowData* block) {
  if (!block) return;
  UpdateViewScrollBars(window);
  if (ActiveMDIChild() == window && ActiveWindowData == block)
    RedrawView(window);
  else
    SendMessageA(window, WM_COMMAND, kLibraryRedrawInactiveCommand, 0);
}

// 481: the view of a window that is not the active child redrawn with its
// own globals; the active child saves its drawing state first (482) and
// takes its globals back afterwards (483), and the block active before is
// active again.
void RedrawInactiveLibraryWindow(HWND window, const LibraryWindowKind& kind) {
  CurrentWindowData* block = LibraryWindowData(window);
  if (!block) return;
  const HWND active = ActiveMDIChild();
  // Also true when there is no active child at all. Then neither 482 nor 483 is sent, and only the
  // restore at the end applies.
  const bool inactive = active != window;
  CurrentWindowData* previous = ActiveWindowData;
  if (inactive && active) SendMessageA(active, WM_COMMAND, kLibrarySaveActiveStateCommand, 0);
  kind.makeCurrent(block);
  RedrawView(window);
  if (!inactive) return;
  if (active) SendMessageA(active, WM_COMMAND, kLibraryTakeGlobalsCommand, 0);
  // Whatever the active child did with 483, the block that was active stays
  // so: while a window is being made its block is active before the MDI
  // client has activated the window.
  if (ActiveWindowData != previous) {
    // Set directly and not through makeCurrent, because the previous block may belong to another
    // kind, whose hook is not the one at hand.
    ActiveWindowData = previous;
    if (previous) UpdateViewGlobals();
  }
}

// 483: the block current, its view values in the drawing globals, the
// cursor's world position read, the window invalidated.
void TakeLibraryWindowGlobals(HWND window, const LibraryWindowKind& kind) {
  CurrentWindowData* block = LibraryWindowData(window);
  if (!block) return;
  kind.makeCurrent(block);
  GetCursorWorldPosition(window);
  InvalidateRect(window, nullptr, FALSE);
}

}  // namespace

ATOM RegisterLibraryWindowClass(HINSTANCE instance, const char* name, WNDPROC proc, UINT style, int icon,
                                HBRUSH background) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = proc;
  // These extra bytes are separate from GWLP_USERDATA, which each window has anyway; the block
  // pointer is not kept in them.
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  // An icon loaded with LR_SHARED belongs to the system and must not be destroyed by the program.
  wc.hIcon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCE(icon), IMAGE_ICON, 16, 16, LR_SHARED));
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  return RegisterClassExA(&wc);
}

// Null until OnLibraryCreate has stored the block and again once OnLibraryDestroy has cleared it,
// so callers have to test the result.
CurrentWindowData* LibraryWindowData(HWND window) {
  return reinterpret_cast<CurrentWindowData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

LRESULT LibraryWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const LibraryWindowKind& kind) {
  AddEntropyFromMessage(message, lParam, wParam);
  // The engine reads the mouse position of a move or click from here.
  if (ActiveWindowData) ActiveWindowData->LastMouseLParam = static_cast<std::uint32_t>(lParam);
  CurrentWindowData* block = LibraryWindowData(window);
  if (kind.takeMessage && kind.takeMessage(window, block, message)) return 0;
  // Keys, scrolling and the buttons: their handling passes them on to DefMDIChildProc itself.
  if (LRESULT result = 0; RouteEditorWindowInput(window, block, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_CREATE:
      return OnLibraryCreate(window, wParam, lParam, kind);
    case WM_DESTROY:
      OnLibraryDestroy(window, kind);
      DefMDIChildProc(window, message, wParam, lParam);
      return 1;
    case WM_SIZE:
      OnLibrarySize(window, block);
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_PAINT:
      PaintEditorView(window, block);
      return 0;
    // After a Yes, a save that fails or is cancelled also answers 0, so the window stays open with
    // its changes.
    case WM_CLOSE:
      // A changed item asks first; Cancel keeps the window.
      if (block && block->design && kind.item && !ConfirmLibraryItemClose(window, *block, *kind.item)) return 0;
      CancelCurrentOperation(window, block);
      // For WM_CLOSE this destroys the window, and WM_DESTROY deletes the block before the call
      // returns. Nothing after it may use block.
      DefMDIChildProc(window, message, wParam, lParam);
      return 1;
    // Reports the background as erased, so that Windows does not fill it before WM_PAINT draws the
    // view, which would flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEACTIVATE:
      Docking_DeactivatePane(nullptr);
      Docking_CloseAutoHideWindow(nullptr);
      // The first click on a window without the focus only activates it: MA_ACTIVATEANDEAT throws
      // the click away, so it cannot start an edit.
      if (GetFocus() != window) {
        SendMessageA(window, kLibraryActivateClick, 0, 0);
        return MA_ACTIVATEANDEAT;
      }
      return DefMDIChildProc(window, message, wParam, lParam);
    case kLibraryActivateClick:
      OnEditorActivateClick(window, block);
      return 0;
    case WM_MOUSEMOVE:
      return OnLibraryMouseMove(window, block);
    case WM_MOUSELEAVE:
      EraseCrosshairOnLeave(window, block);
      return 0;
    case WM_MOUSEWHEEL:
      WheelEditorView(window, block, wParam);
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_MDIACTIVATE:
      return OnLibraryMDIActivate(window, block, wParam, lParam, kind);
    case WM_COMMAND:
      // 482 needs nothing: the drawing state lives in the block, which the
      // redraw of another window leaves alone.
      if (LOWORD(wParam) == kLibraryRedrawInactiveCommand) RedrawInactiveLibraryWindow(window, kind);
      if (LOWORD(wParam) == kLibraryTakeGlobalsCommand) TakeLibraryWindowGlobals(window, kind);
      // Runs for 481 and 483 as well, so a kind's command function must leave those numbers alone.
      // Its result is dropped.
      kind.command(window, wParam, lParam);
      return DefMDIChildProc(window, message, wParam, lParam);
    case kLibraryDropMessage:
      // wParam is a pointer to the sender's record, so the message has to be sent and not posted,
      // unless the record outlives the wait in the queue.
      if (kind.drop)
        kind.drop(window, block, reinterpret_cast<const LibraryItemDrop*>(wParam));
      else
        MessageBeep(MB_ICONEXCLAMATION);
      return 0;
    case WM_QUERYNEWPALETTE:
      return static_cast<LRESULT>(RealizeViewPalette(window));
    case WM_PALETTECHANGED:
      OnPaletteChanged(window, reinterpret_cast<HWND>(wParam));
      return DefMDIChildProc(window, message, wParam, lParam);
    default:
      return DefMDIChildProc(window, message, wParam, lParam);
  }
}
