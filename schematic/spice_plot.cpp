/*
 * Runs an MDI child window from creation to destruction around one heap block kept in the window's
 * user data. OnCreate takes the item from the creation record or from the pending item and
 * attaches the block; the message handlers read the block back and pass its viewport to the calls
 * in SpiceEntries; OnDestroy closes the item and frees the block. Messages can come while no block
 * is attached, and an entry can be null, so the drawing and view handlers test for both.
 * ActiveWindowData may point at the block and has to be moved off it before the block goes.
 */
#include "schematic/spice_plot.h"

#include "app/consoles.h"
#include "app/command_table.h"
#include "app/editor_window_rows.h"
#include "app/frame_menus.h"
#include "app/frame_window.h"
#include "app/open_requests.h"
#include "app/ui_seams.h"
#include "edit/status_bar.h"
#include "edit/window_data.h"
#include "objects/editor_input.h"
#include "objects/type_codes.h"
#include "objects/window_state.h"
#include "platform/gdi.h"
#include "platform/mdi.h"
#include "platform/reset_hooks.h"
#include "platform/resource_images.h"
#include "platform/user.h"
#include "schematic/spice_start.h"
#include "store/document_filing.h"
#include "store/document_titles.h"
#include "store/filing_seams.h"
#include "store/tower.h"

namespace {

// The block current once no plot window owns it.
CurrentWindowData SpicePlotIdleBlock{};
void ResetSpicePlotGlobals() { SpicePlotIdleBlock.design = nullptr; }
const bool gSpicePlotReset = pl3::RegisterGlobalReset(&ResetSpicePlotGlobals);

// Null until OnCreate attaches the block, and again once OnDestroy has cleared it.
CurrentWindowData* PlotData(HWND window) {
  return reinterpret_cast<CurrentWindowData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// The block of a new window: on the item and viewport of the creation
// record, or on the item filing is opening.
CurrentWindowData* BuildPlotBlock(LPARAM lParam) {
  // For an MDI child the creation parameters point at the MDICREATESTRUCT, and its lParam at the
  // SpicePlotCreation; that lParam is 0 when filing opens a stored item.
  const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
  const auto* mdi = cs ? static_cast<const MDICREATESTRUCTA*>(cs->lpCreateParams) : nullptr;
  auto* creation = mdi ? reinterpret_cast<SpicePlotCreation*>(mdi->lParam) : nullptr;
  if (creation && creation->item) {
    auto* block = new CurrentWindowData{kEditorSpicePlot, creation->item};
    // The null tells CreateSpicePlotWindow that the item was taken; an item still in the record is
    // released there. From here on OnDestroy gives it up.
    creation->item = nullptr;
    block->SpiceViewport = creation->viewport;
    // A plot made through the creation record gets this entity at once; one that filing opens,
    // below, does not.
    Tower* note = InsertEmptyEntity(block->design, Type_ModifiedNote);
    ReleaseTower(&note);
    return block;
  }
  if ((OpenRequestFlags & kOpenTakePendingItem) && PendingItemTower) {
    auto* block = new CurrentWindowData{kEditorSpicePlot, PendingItemTower};
    // Cleared so that no other window takes the same item. The block gets no viewport here, since
    // no simulator plot came with the item.
    PendingItemTower = nullptr;
    return block;
  }
  return nullptr;
}

void OnSize(HWND window, const CurrentWindowData* block);

LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) {
  const bool opened = (OpenRequestFlags & kOpenTakePendingItem) != 0;
  CurrentWindowData* block = BuildPlotBlock(lParam);
  if (!block) {
    DefMDIChildProc(window, WM_CREATE, wParam, lParam);
    // -1 makes Windows destroy the window and the creation call return null. OnDestroy then finds
    // no block and does nothing.
    return -1;
  }
  block->Window = window;
  InsertDocumentWindowRecord(block->design, window);
  // Attached before the focus and maximise calls below, which send messages straight back into
  // SpicePlotWndProc; those would otherwise find no block.
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(block));
  ActiveWindowData = block;
  SetFocus(window);
  if (CountDocumentWindows() <= 1 && MDIClientWindow)
    SendMessageA(MDIClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
  WarnReadOnlyDuplicate(block->design);
  ConsolePane* pane = CreateDocumentLogPane(*block, block->design);
  // The caption stays the one the window was made with ("New SpicePlot").
  if (MDIClientWindow) AddMDITab(MDIClientWindow, window, block->design);
  if (pane) {
    LoadConsolePane(pane, block->design);
    ShowConsolePane(pane);
  }
  LogDocumentStart(opened ? DocumentStart::Opened : DocumentStart::Created);
  // The simulator learns the window's size now, whatever size messages came
  // before the block was attached.
  OnSize(window, block);
  return 0;
}

// The order matters: the log pane and the item are closed while the block is whole,
// ActiveWindowData is moved off the block, and the user data is cleared before the delete, so that
// messages still to come see null and not a freed block.
void OnDestroy(HWND window) {
  CurrentWindowData* block = PlotData(window);
  if (!block) return;
  DestroyDocumentLogPane(*block);
  if (block->design) {
    CloseDocumentItem(block->design);
    DeleteEntity(block->design);
    ReleaseTower(&block->design);
  }
  // Only the active window's block is replaced. When another window is active, ActiveWindowData
  // already points elsewhere and stays.
  if (ActiveWindowData == block) {
    SpicePlotIdleBlock.design = nullptr;
    ActiveWindowData = &SpicePlotIdleBlock;
  }
  FreeWindowData(*block);
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  delete block;
  if (MDIClientWindow) RemoveMDITab(MDIClientWindow, window);
}

// Windows sends this message to both windows of a switch, with the one losing activation in wParam
// and the one gaining it in lParam. The first branch is therefore the deactivation, and the rest
// brings the frame's tab, console pane, menu, toolbar and status bar over to this plot.
LRESULT OnMDIActivate(HWND window, CurrentWindowData* block, WPARAM wParam, LPARAM lParam) {
  if (reinterpret_cast<HWND>(wParam) == window) {
    ResetFrameOnDeactivation(lParam);
    return DefMDIChildProc(window, WM_MDIACTIVATE, wParam, lParam);
  }
  if (!block) return DefMDIChildProc(window, WM_MDIACTIVATE, wParam, lParam);
  if (MDIClientWindow) SelectMDITab(MDIClientWindow);
  ActiveWindowData = block;
  SendEditorPaneRefresh(block);
  if (ConsolePane* pane = DocumentLogPane(block)) ShowConsolePane(pane);
  ChangeMenu(1);
  UpdateToolbarStates(block->editorKind);
  SetStatusBarLayout(block->editorKind);
  return 0;
}

// Called for WM_SIZE and once at the end of OnCreate, as size messages sent during creation find
// no block. It only passes the size on; the repaint comes separately.
void OnSize(HWND window, const CurrentWindowData* block) {
  if (!block || !SpiceEntries.Resize) return;
  RECT client{};
  GetClientRect(window, &client);
  const RECT area{0, 0, client.right - client.left, client.bottom - client.top};
  SpiceEntries.Resize(&area, block->SpiceViewport);
}

void OnPaint(HWND window, const CurrentWindowData* block) {
  PAINTSTRUCT ps{};
  // Begun and ended even with nothing to draw: BeginPaint validates the window, and without it
  // Windows would keep sending WM_PAINT.
  HDC dc = BeginPaint(window, &ps);
  if (block && SpiceEntries.Redraw) SpiceEntries.Redraw(dc, block->SpiceViewport);
  EndPaint(window, &ps);
}

void OnWheel(HWND window, const CurrentWindowData* block, WPARAM wParam) {
  if (!block) return;
  POINT at{};
  GetCursorPos(&at);
  ScreenToClient(window, &at);
  // Only the direction counts, not the distance: deltas of 120 and 240 both zoom in by a single
  // step.
  const bool forward = GET_WHEEL_DELTA_WPARAM(wParam) > 0;
  if (forward && SpiceEntries.ZoomIn) SpiceEntries.ZoomIn(block->SpiceViewport, &at);
  if (!forward && SpiceEntries.ZoomOut) SpiceEntries.ZoomOut(block->SpiceViewport, &at);
  InvalidateRect(window, nullptr, FALSE);
}

}  // namespace

ATOM RegisterSpicePlotClass(HINSTANCE instance) {
  (void)gSpicePlotReset;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_BYTEALIGNCLIENT;
  wc.lpfnWndProc = &SpicePlotWndProc;
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  wc.hIcon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCE(1043), IMAGE_ICON, 16, 16, LR_SHARED));
  wc.lpszClassName = "SPICEPLOT_CHILD";
  return RegisterClassExA(&wc);
}

LRESULT CALLBACK SpicePlotWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CurrentWindowData* block = PlotData(window);
  switch (message) {
    case WM_CREATE:
      return OnCreate(window, wParam, lParam);
    case WM_SIZE:
      OnSize(window, block);
      // An MDI child has to pass WM_SIZE on, or the client window loses track of maximised
      // children.
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_PAINT:
      OnPaint(window, block);
      return 0;
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(window, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      return 1;
    }
    case WM_MOUSEWHEEL:
      OnWheel(window, block, wParam);
      return 0;
    case WM_RBUTTONUP:
      if (block && SpiceEntries.ResetView) SpiceEntries.ResetView(block->SpiceViewport);
      // Shown at once: the user asked for the whole plot again.
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_KEYDOWN:
      DispatchKeyCommand(static_cast<std::uint32_t>(wParam), lParam, window, block, block);
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_KEYUP:
      EditorKeyUp(window, static_cast<std::uint32_t>(wParam));
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_MDIACTIVATE:
      return OnMDIActivate(window, block, wParam, lParam);
    case WM_COMMAND:
      // Menu commands have no effect on a plot.
      return 0;
    case WM_DESTROY:
      OnDestroy(window);
      DefMDIChildProc(window, message, wParam, lParam);
      return 1;
    default:
      return DefMDIChildProc(window, message, wParam, lParam);
  }
}
