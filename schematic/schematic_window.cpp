/*
 * Runs a schematic window from class registration to destruction. WM_CREATE builds the window's
 * block, from the state saved with page 1 or on a page from NewPage, and hangs it on the window's
 * user data, where the later messages find it. WM_DESTROY closes the item, deletes the schematic
 * from the store and frees the block. ActiveWindowData and LoadedViewWindow name the block and
 * window whose view globals are loaded, so creation and activation set both before they draw.
 */
#include "schematic/schematic_window.h"
#include "schematic/drc_error_steps.h"
#include "schematic/io_ports.h"
#include "schematic/net_generate.h"
#include "schematic/net_highlight.h"
#include "schematic/pin_swaps.h"
#include "schematic/schematic_frame_handlers.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/command_table.h"
#include "app/consoles.h"
#include "app/core_utilities.h"
#include "app/editor_support.h"
#include "app/editor_window_rows.h"
#include "app/editor_window_services.h"
#include "app/frame_menus.h"
#include "app/frame_window.h"
#include "app/open_requests.h"
#include "app/ui_seams.h"
#include "draw/crosshair.h"
#include "draw/grids.h"
#include "draw/view_redraw.h"
#include "draw/view_scroll.h"
#include "edit/engine_seams.h"
#include "edit/mouse_road.h"
#include "edit/saved_state.h"
#include "edit/status_bar.h"
#include "edit/status_seams.h"
#include "edit/tool_commands.h"
#include "edit/undo_history.h"
#include "edit/undo_replay_handlers.h"
#include "edit/window_data.h"
#include "objects/cursor_zoom.h"
#include "objects/editor_input.h"
#include "objects/editor_seams.h"
#include "objects/new_documents.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "objects/window_state.h"
#include "platform/mdi.h"
#include "platform/reset_hooks.h"
#include "platform/resource_images.h"
#include "platform/user.h"
#include "schematic/package_values.h"
#include "schematic/schematic_drop.h"
#include "schematic/schematic_pages.h"
#include "schematic/schematic_records.h"
#include "schematic/schematic_save.h"
#include "schematic/wire_colours.h"
#include "store/document_backups.h"
#include "store/document_filing.h"
#include "store/document_titles.h"
#include "store/filing_seams.h"
#include "store/tower.h"

ATOM SchematicWindowClass = 0;
// Set when a schematic window is created.
std::uint8_t SchematicWindowCreated = 0;
// The schematic window whose view globals are loaded, or null.
HWND LoadedViewWindow = nullptr;

namespace {

constexpr std::uint8_t kModeMeasure = 87;
// At 36,576,000 units to the inch, 27.5 x 36,576,000 = 1,005,840,000, which fits a signed 32-bit
// coordinate.
constexpr std::int32_t kNewCoordinateOrigin = 1005840000;  // 27.5 inches, the centre of the editable area

// The block current while no schematic window owns it.
CurrentWindowData DefaultBlock{};

void ResetSchematicWindowGlobals() {
  SchematicWindowClass = 0;
  SchematicWindowCreated = 0;
  LoadedViewWindow = nullptr;
  DefaultBlock.design = nullptr;
}
const bool gRegistered = pl3::RegisterGlobalReset(&ResetSchematicWindowGlobals);

void MakeCurrent(CurrentWindowData* block) {
  // UpdateViewGlobals takes no argument, so the new block must be in place before it is called.
  ActiveWindowData = block;
  if (block) UpdateViewGlobals();
}

// The four saved integers of the window: the page's view box 10454, or -1 each.
void RestoreViewBox(CurrentWindowData& block) {
  const void* box = GetEntityData(block.design, Type_PrintZone);
  if (box && TowerEntity(block.design)) {
    Tower* record = OpenChildTower(block.design, Type_PrintZone);
    // A payload too short for a whole box counts as missing and ends in the four -1 values.
    if (record && TowerEntity(record)->payloadSize >= sizeof(pl3::Box)) {
      std::memcpy(&block.PrintZone, TowerPayload(record), sizeof(pl3::Box));
      ReleaseTower(&record);
      return;
    }
    ReleaseTower(&record);
  }
  block.PrintZone = {-1, -1, -1, -1};
}

// The block WM_CREATE builds: from the stored schematic (request bit 0), or
// on the schematic of New Schematic (bit 3) or of the active window's page.
CurrentWindowData* BuildBlock(HWND window) {
  if (OpenRequestFlags & kOpenTakePendingItem) {
    if (!PendingItemTower) return nullptr;
    HDC dc = GetViewDC(window);
    CurrentWindowData* block = RetrieveSchematicWindowData(dc, PendingItemTower);
    ReleaseViewDC(window, dc);
    // The window keeps the schematic it took: the opener lets go of it.
    if (block) ReleaseTower(&PendingItemTower);
    return block;
  }
  Tower* schematic = nullptr;
  if (OpenRequestFlags & kOpenNewSchematic)
    schematic = PendingItemTower ? DuplicateTower(PendingItemTower) : nullptr;
  else if (ActiveWindowData && ActiveWindowData->design)
    schematic = GetAncestorTower(ActiveWindowData->design, Type_Schematic);
  // Whichever source it came from, the Tower must stand on a Schematic, because the new block's
  // page is inserted right under it.
  if (!schematic || LastLevel(schematic).typeCode != Type_Schematic) {
    ReleaseTower(&schematic);
    return nullptr;
  }
  CurrentWindowData* block = NewSchematicWindowData(window, schematic);
  // The block holds a Tower on its page and not this one, so it is released whether or not a block
  // was made.
  ReleaseTower(&schematic);
  return block;
}

LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) {
  SchematicWindowCreated = 1;
  const bool opened = (OpenRequestFlags & kOpenTakePendingItem) != 0;
  CurrentWindowData* block = BuildBlock(window);
  if (!block) {
    // The failed window may already have taken the activation, so the previous child is told by
    // hand that it is active again: wParam names the child that loses it, lParam the one that
    // gains it.
    if (HWND previous = ActiveMDIChild(); previous && previous != window)
      SendMessageA(previous, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), reinterpret_cast<LPARAM>(previous));
    DefMDIChildProc(window, WM_CREATE, wParam, lParam);
    // A result of -1 makes Windows destroy the window and the creation call return null. No block
    // was attached, so OnDestroy has nothing to free.
    return -1;
  }
  block->Window = window;
  Tower* schematic = SchematicOfBlock(*block);
  // ShowWindow and SetFocus below send messages back into the window procedure, so the block has
  // to be attached before them.
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(block));
  RestoreViewBox(*block);
  InsertDocumentWindowRecord(schematic, window);
  block->Selection = nullptr;
  // This and LoadedViewWindow are set before the window is shown, because OnSize redraws directly
  // just for the loaded window and the active block.
  MakeCurrent(block);
  LoadedViewWindow = window;
  ShowWindow(window, SW_SHOW);
  SetFocus(window);
  if (CountDocumentWindows() <= 1 && MDIClientWindow)
    SendMessageA(MDIClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
  WarnReadOnlyDuplicate(schematic);

  ConsolePane* pane = CreateDocumentLogPane(*block, schematic);
  SetWindowTextA(window, DocumentWindowTitle(schematic).c_str());
  if (MDIClientWindow) AddMDITab(MDIClientWindow, window, schematic);
  SetEditCursor(0);
  EraseCrosshair(window, &block->Crosshair);
  if (pane) {
    LoadConsolePane(pane, schematic);
    ShowConsolePane(pane);
  }
  LogDocumentStart(opened ? DocumentStart::Opened : DocumentStart::Created);
  ReleaseTower(&schematic);
  RedrawView(window);
  return 0;
}

void OnDestroy(HWND window) {
  CurrentWindowData* block = SchematicWindowData(window);
  if (!block) return;
  if (block->design) {
    FreeWindowBlockList();
    DestroyDocumentLogPane(*block);
    // The schematic is reached through the block's page, so this must come before design is
    // released.
    Tower* schematic = SchematicOfBlock(*block);
    CloseDocumentItem(schematic);
    if (schematic) {
      DeleteChildEntities(schematic, kRecordDocumentWindow);
      ForgetDocumentBackups(schematic);
      // Deleted last, since closing the item, removing the window record and forgetting the
      // backups all still need the schematic.
      DeleteEntity(schematic);
    }
    ReleaseTower(&schematic);
    ReleaseTower(&block->design);
  }
  // The block is about to be freed, so ActiveWindowData moves to the default block; its null
  // design tells code such as BuildBlock that no page is open.
  if (ActiveWindowData == block) {
    DefaultBlock.design = nullptr;
    ActiveWindowData = &DefaultBlock;
  }
  if (LoadedViewWindow == window) LoadedViewWindow = nullptr;
  if (block->TemporaryEntity) {
    DeleteEntity(block->TemporaryEntity);
    ReleaseTower(&block->TemporaryEntity);
  }
  FreeWindowData(*block);
  // The user data is cleared before the block is deleted, so that messages still to come, such as
  // those from the default handling of WM_DESTROY, do not find a freed block.
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  delete block;
  if (MDIClientWindow) RemoveMDITab(MDIClientWindow, window);
}

LRESULT OnMouseMove(HWND window, CurrentWindowData* block) {
  const HWND active = ActiveMDIChild();
  // Tools follow the mouse just while this is the active child, the frame is the active window and
  // the focus is here; otherwise the arrow shows and nothing moves.
  if (active != window || GetActiveWindow() != FrameWindow || GetFocus() != window || !block) {
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return 0;
  }
  HDC dc = GetViewDC(window);
  SetCursor(static_cast<HCURSOR>(block->CursorHandle));
  DoMouseMove(window, &block->Button, &block->PendingRecord, 0);
  ReleaseViewDC(window, dc);
  // Windows sends WM_MOUSELEAVE once per request, so the request is renewed on each tracked move;
  // without it the crosshair would stay on when the mouse leaves.
  TrackViewLeave(window);
  return 0;
}

LRESULT OnMDIActivate(HWND window, CurrentWindowData* block, WPARAM wParam, LPARAM lParam) {
  // Windows sends this message to both children, and wParam names the one losing the activation.
  // Measuring is the one mode cancelled on leaving; a block in another mode keeps it.
  if (reinterpret_cast<HWND>(wParam) == window) {
    // Deactivation.
    if (block && block->EditMode == kModeMeasure) CancelCurrentOperation(window, block);
    if (LoadedViewWindow == window) LoadedViewWindow = nullptr;
    ResetFrameOnDeactivation(lParam);
    return DefMDIChildProc(window, WM_MDIACTIVATE, wParam, lParam);
  }
  if (!block) return DefMDIChildProc(window, WM_MDIACTIVATE, wParam, lParam);
  if (MDIClientWindow) SelectMDITab(MDIClientWindow);
  SendEditorPaneRefresh(block);
  if (ConsolePane* pane = DocumentLogPane(block)) ShowConsolePane(pane);
  SetFocus(window);
  LoadedViewWindow = window;
  // The globals still describe the window that was active before, so they are loaded ahead of the
  // cursor position, redraw and scroll bars below.
  MakeCurrent(block);
  ResetExtentsBox();
  ChangeMenu(1);
  UpdateToolbarStates(block->editorKind);
  GetCursorWorldPosition(window);
  SetStatusBarLayout(block->editorKind);
  RedrawView(window);
  UpdateViewScrollBars(window);
  return 0;
}

void OnSize(HWND window, CurrentWindowData* block) {
  // Posted and not sent, so it is handled after the sizing is done.
  PostMessageA(window, kSchematicPendingUpdate, 0, 0);
  if (!block) return;
  UpdateViewScrollBars(window);
  // A direct redraw uses the loaded view globals, so a window that does not own them gets the
  // repaint command with its own block instead.
  if (LoadedViewWindow == window && block == ActiveWindowData)
    RedrawView(window);
  else
    SendMessageA(window, WM_COMMAND, kRepaintInactiveCommand, reinterpret_cast<LPARAM>(block));
}

}  // namespace

CurrentWindowData* NewSchematicWindowData(HWND window, const Tower* schematic) {
  if (!schematic) return nullptr;
  // NewPage hands over a Tower that the block then owns as its design; OnDestroy releases it.
  Tower* page = NewPage(schematic);
  if (!page) return nullptr;
  auto* block = new CurrentWindowData{};
  block->editorKind = kEditorSchematic;
  block->design = page;
  InitialiseWindowData(window, *block);
  ResetExtentsBox();
  const std::uint64_t origin = GetCentredViewOrigin(window, block->Zoom);
  // The two signed coordinates come packed in one 64-bit value, x in the low half and y in the
  // high half: 0x00000005FFFFFFFE gives x = -2 and y = 5.
  block->ViewOriginX = static_cast<std::int32_t>(origin & 0xFFFFFFFFu);
  block->ViewOriginY = static_cast<std::int32_t>(origin >> 32);
  // The origin snapped to the new window's grid is the fine snap's origin
  // too: the ends of a wire, snapped finely while it is drawn, then meet the
  // grid points that its first click and the symbols' pins snap to.
  block->CoordinateOrigin = {kNewCoordinateOrigin, kNewCoordinateOrigin};
  // Must run before the two copies below, which would otherwise take the origin as it was before
  // snapping.
  SetGridOrigin(*block);
  block->SnapOrigin = block->CoordinateOrigin;
  block->Cursor = block->CoordinateOrigin;
  CurrentWindowData* previous = ActiveWindowData;
  // SetDefaultTool takes no block and works on the active one, so the new block is swapped in for
  // the call. The old one comes back at once, as OnCreate decides when the new block becomes
  // current.
  ActiveWindowData = block;
  SetDefaultTool();
  ActiveWindowData = previous;
  return block;
}

CurrentWindowData* RetrieveSchematicWindowData(HDC dc, const Tower* schematic) {
  constexpr char kCaption[] = "RetrieveSchematicWindowData";
  // An opened schematic starts on page 1, so one without that page, or whose page 1 lacks the
  // group, cannot be opened.
  Tower* page = schematic ? FindPage(schematic, 1) : nullptr;
  Tower* group = page ? OpenChildTower(page, Type_DontReloadGroup) : nullptr;
  if (!group) {
    ShowMessage(FrameWindow, "Error - don't reload tower not  found", kCaption);
    ReleaseTower(&page);
    return nullptr;
  }
  Tower* saved = OpenChildTower(group, Type_SavedState);
  if (!saved) {
    MessageBox(FrameWindow, "Error retrieving saved state", kCaption, MB_OK | MB_ICONEXCLAMATION);
    ReleaseTower(&group);
    ReleaseTower(&page);
    return nullptr;
  }
  // This Tower just proved that the state exists; the reading below goes through the group.
  ReleaseTower(&saved);
  auto* block = new CurrentWindowData{};
  block->editorKind = kEditorSchematic;
  // Set before the saved state is read, so that these are starting values and do not overwrite
  // what the reading puts in the block.
  if (ActiveWindowData) {
    block->Zoom = ActiveWindowData->Zoom;
    block->CurrentLayer = ActiveWindowData->CurrentLayer;
  }
  if (!ReadSavedState(group, *block)) {
    MessageBox(FrameWindow, "Error retrieving saved state", kCaption, MB_OK | MB_ICONEXCLAMATION);
    ReleaseTower(&group);
    ReleaseTower(&page);
    delete block;
    return nullptr;
  }
  ReleaseTower(&group);
  // Set again because the reading has filled the block since, and this window must be a schematic
  // one whatever the saved state held.
  block->editorKind = kEditorSchematic;
  // The grids, masks and size lists are the schematic's; the block then shows page 1.
  Tower* bound = DuplicateTower(schematic);
  AttachTowerToWindowData(dc, *block, bound, 0);
  ReleaseTower(&bound);
  // The steps a page was saved with name the items of the run that saved
  // them: an opened schematic offers no Undo. And a symbol keeps, of the
  // values it shows, those it draws.
  ForEachChildRecord(schematic, Type_Page, [](const Tower* each) { ClearUndoHistory(each); });
  TakePackageValuesOnOpen(schematic);
  // The page's Tower passes to the block here, which is why the failure paths above release it and
  // this one does not.
  block->design = page;
  return block;
}

ATOM RegisterSchematicWindowClass(HINSTANCE instance) {
  // The entries are matched by position, so their order must follow the members of
  // SchematicHandlers. They are set before the class exists, so the first window already finds
  // them.
  SchematicHandlers = {&StepSchematicDrcError, &RunNetChecksWithDialog, &DrawConnectionMarksPass,
                       &HighlightSchematicNetAtCursor, &IoPortNameAtPoint,
                       &SwapPinAtClick, &ModifyPreRoutesAt, &FindLocatorNetName};
  UndoReplayHooks.itemReplaced = &PackagedSymbolReplaced;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_BYTEALIGNCLIENT;
  wc.lpfnWndProc = &SchematicWndProc;
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  // An icon loaded with LR_SHARED belongs to the system and must not be destroyed by the program.
  wc.hIcon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCE(1044), IMAGE_ICON, 16, 16, LR_SHARED));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(9);
  wc.lpszClassName = "SCHEMATIC_CHILD";
  SchematicWindowClass = RegisterClassExA(&wc);
  // RegisterClassExA gives 0 on failure, so the atom also tells whether windows can be created.
  return SchematicWindowClass;
}

LRESULT CALLBACK SchematicWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (ActiveWindowData) ActiveWindowData->LastMouseLParam = static_cast<std::uint32_t>(lParam);
  AddEntropyFromMessage(message, lParam, wParam);
  // Null before OnCreate has attached a block and after OnDestroy has cleared it, so the handlers
  // below must cope with null.
  CurrentWindowData* block = SchematicWindowData(window);
  // Shared editor input comes first; a message it takes does not reach the switch.
  if (LRESULT result = 0; RouteEditorWindowInput(window, block, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_CREATE:
      return OnCreate(window, wParam, lParam);
    case WM_DESTROY:
      OnDestroy(window);
      DefMDIChildProc(window, message, wParam, lParam);
      return 1;
    case WM_SIZE:
      OnSize(window, block);
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_PAINT:
      PaintEditorView(window, block);
      return 0;
    case WM_CLOSE:
      // Returning 0 without the default handling keeps the window open.
      if (!ConfirmSchematicWindowClose(window)) return 0;
      CancelCurrentOperation(window, block);
      // The default handling destroys the window, so WM_DESTROY runs inside this call and the
      // block must not be used after it.
      DefMDIChildProc(window, message, wParam, lParam);
      return 1;
    case WM_ERASEBKGND:
      // Claims the background as erased although nothing is painted, which leaves the area to
      // WM_PAINT and avoids a flash of the class brush.
      return 1;
    case WM_MEASUREITEM:  // the wire colour pop-up of "Highlight Net"
      if (MeasureWireColourItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) return TRUE;
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_DRAWITEM:
      if (DrawWireColourItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_MOUSEACTIVATE:
      Docking_DeactivatePane(nullptr);
      Docking_CloseAutoHideWindow(nullptr);
      if (GetFocus() != window) {
        SendMessageA(window, kSchematicMouseActivateMessage, 0, 0);
        // The click that brings the focus is swallowed, so it does not also act as a tool's click;
        // the message sent above does the work of activation.
        return MA_ACTIVATEANDEAT;
      }
      return DefMDIChildProc(window, message, wParam, lParam);
    case kSchematicMouseActivateMessage:
      OnEditorActivateClick(window, block);
      return 0;
    case WM_COMMAND:
      DoSchematicCommand(window, LOWORD(wParam), lParam);
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
      return OnMouseMove(window, block);
    case WM_MOUSELEAVE:
      EraseCrosshairOnLeave(window, block);
      return 0;
    case WM_MOUSEWHEEL:
      WheelEditorView(window, block, wParam);
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_MDIACTIVATE:
      return OnMDIActivate(window, block, wParam, lParam);
    case kSchematicDropMessage:
      // The drop travels as a pointer, so the sender must keep it alive until this message has
      // been handled.
      DropOnSchematic(window, block, reinterpret_cast<const SchematicDrop*>(wParam));
      return 0;
    default:
      return DefMDIChildProc(window, message, wParam, lParam);
  }
}
