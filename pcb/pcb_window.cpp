/*
 * Runs the life of a board window from class registration to teardown. CreatePCBWindow asks for
 * settings when a new board is wanted and creates the MDI child. OnCreate then builds the
 * CurrentWindowData block from those settings, a pending design or an import, and stores it in the
 * window's user data, where PCBWndProc looks it up for each message. Shared editor input routing
 * sees a message first, and commands go on to DoPCBCommand. ActiveWindowData names the current
 * block, which MakePCBWindowCurrent switches together with the view globals. OnDestroy frees the
 * block and leaves that global on an empty one.
 */
#include "pcb/pcb_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/command_table.h"
#include "app/consoles.h"
#include "app/core_utilities.h"
#include "app/editor_support.h"
#include "app/editor_window_rows.h"
#include "app/editor_window_services.h"
#include "app/frame_menus.h"
#include "app/frame_window.h"
#include "app/open_requests.h"
#include "app/start_values.h"
#include "app/ui_seams.h"
#include "draw/auto_pan.h"
#include "draw/auto_pan_seams.h"
#include "draw/crosshair.h"
#include "draw/view_markers.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "draw/grids.h"
#include "draw/view_redraw.h"
#include "draw/view_scroll.h"
#include "edit/engine_seams.h"
#include "edit/mouse_road.h"
#include "edit/ratsnest_seams.h"
#include "edit/saved_state.h"
#include "edit/status_bar.h"
#include "edit/status_seams.h"
#include "edit/undo_replay_handlers.h"
#include "edit/view_scrolling.h"
#include "edit/window_data.h"
#include "objects/cursor_zoom.h"
#include "objects/datums.h"
#include "objects/editor_input.h"
#include "objects/editor_seams.h"
#include "objects/item_helpers.h"
#include "objects/netlist_attributes.h"
#include "objects/new_documents.h"
#include "objects/pl2_ghost_records.h"
#include "pcb/pl2_import_window.h"
#include "objects/size_table.h"
#include "objects/view_seams.h"
#include "objects/type_codes.h"
#include "objects/window_state.h"
#include "pcb/macro_blocks.h"
#include "pcb/net_edit_tool.h"
#include "pcb/new_pcb_dialog.h"
#include "pcb/pcb_save.h"
#include "pcb/pcb_window_seams.h"
#include "pcb/symbol_drop.h"
#include "platform/mdi.h"
#include "platform/reset_hooks.h"
#include "platform/resource_images.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/document_backups.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/document_titles.h"
#include "store/tower.h"

ATOM PCBWindowClass = 0;

namespace {

constexpr std::uint32_t kStateCleared10 = 0x10;
constexpr std::uint32_t kStateCleared20000 = 0x20000;
constexpr std::uint8_t kModeMeasure = 87;

// The block current while no document window owns it: teardown points the
// current-block global here when the active window goes.
CurrentWindowData EmptyBlock{};

// The design pointer is dropped without a release, because the empty block does not own a design.
void ResetPcbWindowGlobals() {
  PCBWindowClass = 0;
  EmptyBlock.design = nullptr;
}
// The variable exists for its initializer, which registers the reset during static initialization.
const bool gRegistered = pl3::RegisterGlobalReset(&ResetPcbWindowGlobals);

HWND ActiveChild() {
  return MDIClientWindow ? reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0)) : nullptr;
}

ConsolePane* PaneOf(CurrentWindowData* block) { return block ? static_cast<ConsolePane*>(block->Console) : nullptr; }

// An area whose last two values are both zero counts as unset and takes all four defaults. One
// with either value non-zero is kept as stored. The area is made the working one in both cases.
void SetBlockWorkingArea(CurrentWindowData& block) {
  if (!block.WorkingArea[2] && !block.WorkingArea[3])
    for (int k = 0; k < 4; ++k) block.WorkingArea[k] = NewBoardDefaults[k];
  SetWorkingArea(block.WorkingArea);
}

// Deletes every Sub Net Points List Info (268) under every Sub Net Hier
// (269) of the design's nets: the ratsnest rebuilds them.
void DeleteSubNetPoints(const Tower* design) {
  Tower* nets = GetChildTower(design, Type_Net);
  if (!nets) return;
  while (FindNextEntity(nets)) {
    // Each net has its own walk over its sub nets, released before the next net is taken.
    Tower* hiers = GetChildTower(nets, Type_SubNetHier);
    while (hiers && FindNextEntity(hiers)) DeleteChildEntities(hiers, Type_SubNetPointsListInfo);
    ReleaseTower(&hiers);
  }
  ReleaseTower(&nets);
}

// The block of an opened design (bit 0 of the request flags).
CurrentWindowData* RetrieveOpenedBoard(HWND window) {
  HDC dc = GetViewDC(window);
  CurrentWindowData* block = RetrievePCBData(window, PendingItemTower);
  // The view's device context is held during the retrieval and given back before the result is
  // tested, so a failed retrieval does not keep it.
  ReleaseViewDC(window, dc);
  if (!block) return nullptr;
  block->Window = window;
  SetBlockWorkingArea(*block);
  DeleteSubNetPoints(block->design);
  block->StateFlags &= ~kStateCleared10;
  return block;
}

// A new board from the dialog's answer, or an empty one for an import.
CurrentWindowData* CreateNewBoard(HWND window, const NewPcbSettings* settings) {
  auto* info = static_cast<NewObjectInfo*>(std::calloc(1, sizeof(NewObjectInfo)));
  if (!info) return nullptr;
  std::uint32_t layers = settings ? settings->layerCount : DefaultPCBLayers;
  // The count is held to 1 through 32: a request for 0 gives 1 and a request for 40 gives 32.
  if (layers < 1 || layers > 32) layers = layers < 1 ? 1 : 32;
  info->layerCount = layers;
  // The description is duplicated because CreatePCBWindow frees the dialog's settings once the
  // window has been created.
  if (settings && settings->description) info->description = DuplicateString(settings->description);
  CurrentWindowData* block = CreatePCBData(window, info);
  if (!block) return nullptr;
  block->Window = window;
  block->NetEditingEnabled = settings ? settings->allowNetEditing : 0;
  block->CopperLayerCount = layers;
  // A count chosen in the dialog, after clamping, becomes the default for later boards.
  if (settings) DefaultPCBLayers = layers;
  for (int k = 0; k < 4; ++k) block->WorkingArea[k] = NewBoardDefaults[k];
  SetWorkingArea(block->WorkingArea);
  return block;
}

// The request flags are ranked: a pending item comes before an import, and the dialog's settings
// count only when neither flag is set. A null result makes OnCreate fail, so a pending-item
// request without an item opens no window.
CurrentWindowData* BuildBlock(HWND window, const CREATESTRUCTA* cs) {
  if (OpenRequestFlags & kOpenTakePendingItem) return PendingItemTower ? RetrieveOpenedBoard(window) : nullptr;
  if (OpenRequestFlags & kOpenNamedOrImport) {
    CurrentWindowData* block = CreatePl2ImportWindowData(window, kPl2ImportCopperLayers);
    if (block) SetWorkingArea(block->WorkingArea);
    return block;
  }
  // For an MDI child the creation parameter points to the MDICREATESTRUCT, and its lParam carries
  // the settings that CreatePCBWindow put there.
  const auto* mdi = cs ? static_cast<const MDICREATESTRUCTA*>(cs->lpCreateParams) : nullptr;
  const auto* settings = mdi ? reinterpret_cast<const NewPcbSettings*>(mdi->lParam) : nullptr;
  return settings ? CreateNewBoard(window, settings) : nullptr;
}

// Earlier records are deleted first, so the design names one window, the present one. The record's
// content is the window handle itself.
void InsertWindowRecord(const Tower* design, HWND window) {
  DeleteChildEntities(design, kRecordDocumentWindow);
  Tower* record = InsertEntity(design, sizeof window, kRecordDocumentWindow, &window);
  ReleaseTower(&record);
}

// An index beyond the table falls back to the last size: with 5 sizes, index 7 becomes 4. An empty
// table leaves the index unchanged, as there is no last entry to take.
void ClampViaSize(CurrentWindowData& block) {
  if (!block.sizeTable) return;
  const std::uint32_t count = (*block.sizeTable)[SizeKind_Vias].count();
  if (count && block.CurrentViaSize >= count) block.CurrentViaSize = count - 1;
}

LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) {
  CurrentWindowData* block = BuildBlock(window, reinterpret_cast<const CREATESTRUCTA*>(lParam));
  if (!block) {
    // The window goes when WM_CREATE fails; the child that was active takes
    // the frame back.
    if (HWND previous = ActiveChild(); previous && previous != window)
      SendMessageA(previous, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), reinterpret_cast<LPARAM>(previous));
    DefMDIChildProc(window, WM_CREATE, wParam, lParam);
    // Returning -1 from WM_CREATE makes Windows destroy the new window.
    return -1;
  }
  // These two follow the ranking in BuildBlock, so a request with both flags set counts as opened,
  // not imported.
  const bool imported = (OpenRequestFlags & kOpenNamedOrImport) && !(OpenRequestFlags & kOpenTakePendingItem);
  const bool opened = (OpenRequestFlags & kOpenTakePendingItem) != 0;
  InsertWindowRecord(block->design, window);
  block->StateFlags &= ~kStateCleared20000;
  ClampViaSize(*block);
  EnsureMasterDatum(block->design);
  DeleteUnreferencedPl2Symbols(block->design);

  block->PendingTarget = nullptr;
  // The block must be in the user data before the window is shown or maximised, because those
  // calls send messages to PCBWndProc, which finds the block there.
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(block));
  // Showing and maximising the window below, and its activation when it is
  // made, each redraw the view: it is rendered once, when the window stands
  // (CreatePCBWindow).
  HoldViewRenders(window);
  MakePCBWindowCurrent(block);
  ShowWindow(window, SW_SHOW);
  SetFocus(window);
  // The window is maximised only when it is the sole document window, so opening another board
  // does not force a layout on those already open.
  if (CountDocumentWindows() <= 1 && MDIClientWindow)
    SendMessageA(MDIClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);

  {
    // An open the session's end meets leaves the view partly listed: the
    // board is unchanged and the program is ending.
    const DisplayBuildStopsAtSessionEnd stops(opened);
    block->Display = RebuildDisplayList(block->design, static_cast<DisplayList*>(block->Display));
  }
  SetEditCursor(0);
  // The crosshair is drawn where the mouse is once it comes over the view.
  EraseCrosshair(window, &block->Crosshair);
  WarnReadOnlyDuplicate(block->design);

  // The pane is zeroed, and a failed allocation is tolerated: the board then opens without a
  // console, which is why the later console steps test the pointer. The pane is created before the
  // design's content is loaded into it.
  auto* pane = static_cast<ConsolePane*>(std::calloc(1, sizeof(ConsolePane)));
  block->Console = pane;
  if (pane) CreateConsolePane(DiagramConsoleWindow, 1, pane, block->design);
  SetWindowTextA(window, DocumentWindowTitle(block->design).c_str());
  if (MDIClientWindow) AddMDITab(MDIClientWindow, window, block->design);
  if (pane) {
    LoadConsolePane(pane, block->design);
    ShowConsolePane(pane);
  }
  LogDocumentStart(opened ? DocumentStart::Opened : imported ? DocumentStart::Imported : DocumentStart::Created);
  return 0;
}

// Takes the window apart in dependency order: console and ratsnest, open file, design and display
// list, then the block itself. A window whose creation failed has no block and returns at once.
void OnDestroy(HWND window) {
  CurrentWindowData* block = PCBWindowData(window);
  if (!block || !block->design) return;
  if (ConsolePane* pane = PaneOf(block)) {
    DestroyConsolePane(pane);
    std::free(pane);
    block->Console = nullptr;
  }
  FreeRatsnestLines(block->RatsnestLines);
  block->RatsnestLines = nullptr;
  int index = -1;
  if (ContainerRecord* record = FindDocumentOpenFile(block->design, &index)) {
    // The path is copied out because closing the file works on the record that holds it. The file
    // is closed before its container.
    const std::string path = record->entries[static_cast<std::size_t>(index)].path;
    FilingSystem_CloseFile(record, path.c_str());
    FilingSystem_CloseContainer(record);
  }
  if (ActiveWindowData == block) {
    // The view and the drawing kernel let go of this window's surface first.
    StopAutoPan();
  }
  // The temporary entity is detached from the block here and released only after the design has
  // gone.
  Tower* temporary = block->TemporaryEntity;
  block->TemporaryEntity = nullptr;
  // The backups are looked up by the design, so they are dropped while it still exists.
  ForgetDocumentBackups(block->design);
  DeleteEntity(block->design);
  FreeDisplayList(static_cast<DisplayList*>(block->Display));
  block->Display = nullptr;
  ReleaseTower(&block->design);
  // The global must leave this block before it is deleted. PCBWndProc writes the mouse position
  // through ActiveWindowData on each message, and would otherwise write into freed memory.
  if (ActiveWindowData == block) {
    EmptyBlock.design = nullptr;
    ActiveWindowData = &EmptyBlock;
  }
  ReleaseTower(&temporary);
  FreeWindowData(*block);
  // With the user data cleared, messages that still reach the window find a null block instead of
  // a deleted one. The tab is removed last and needs only the window handle.
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  delete block;
  if (MDIClientWindow) RemoveMDITab(MDIClientWindow, window);
}

LRESULT OnMouseMove(HWND window, CurrentWindowData* block) {
  // Auto-pan is updated even for a move that the editor then declines to take.
  UpdateAutoPan(window);
  if (!TakeEditorMouseMove(window, block)) return 0;
  HDC dc = GetViewDC(window);
  DoMouseMove(window, &block->Button, &block->PendingRecord, 0);
  // Stock objects are selected before the context is released, so no pen or brush of the editor
  // stays selected in it.
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  ReleaseViewDC(window, dc);
  TrackViewLeave(window);
  return 0;
}

void OnMouseWheel(HWND window, CurrentWindowData* block, WPARAM wParam) {
  // A wheel message for a board that is not the current one is ignored.
  if (!block || block != ActiveWindowData) return;
  HDC dc = GetViewDC(window);
  EditorMouseWheel(window, static_cast<std::uint32_t>(wParam));
  RECT client{};
  GetClientRect(window, &client);
  // The finished picture is copied first, since it covers whatever was on the window. The fill
  // outside the drawing, the origin marker, the ghosts and the crosshair follow on top, in that
  // order.
  if (block->Surface.memoryDC)
    BitBlt(dc, 0, 0, client.right, client.bottom, block->Surface.memoryDC, 0, 0, SRCCOPY);
  FillOutsideDrawing(window, dc);
  // The copy-pen origin marker under the XOR overlays, as a paint draws them.
  if (!block->ShowOnlyHighlighted) ShowOriginMarker(window, block->CoordinateOrigin.x, block->CoordinateOrigin.y);
  GhostSelectionAndMode(window, block->PendingRecord);
  DrawCrosshair(window, &block->Crosshair);
  ReleaseViewDC(window, dc);
  KeepCrosshairWithMouse(window, block);
}

// The panes differ in where they expect the block: Info and Component Bin get it in wParam, Grids
// and Layers in lParam. A null block is sent when the board is deactivated.
void SendPaneRefresh(CurrentWindowData* block) {
  Docking_SendToPaneClient(Pane_Info, kPaneRefreshMessage, reinterpret_cast<WPARAM>(block), 0);
  Docking_SendToPaneClient(Pane_Grids, kPaneRefreshMessage, 0, reinterpret_cast<LPARAM>(block));
  Docking_SendToPaneClient(Pane_Layers, kPaneRefreshMessage, 0, reinterpret_cast<LPARAM>(block));
  Docking_SendToPaneClient(Pane_ComponentBin, kPaneRefreshMessage, reinterpret_cast<WPARAM>(block), 0);
}

LRESULT OnMDIActivate(HWND window, CurrentWindowData* block, WPARAM wParam, LPARAM lParam) {
  PostMessageA(window, kPcbActivationMarker, 0, 0);
  // In WM_MDIACTIVATE, wParam is the child losing activation and lParam the one gaining it, so
  // this branch is the board being left.
  if (reinterpret_cast<HWND>(wParam) == window) {
    // Other modes are not cancelled here, so an edit in hand survives a switch to another window.
    if (block && block->EditMode == kModeMeasure) CancelCurrentOperation(window, block);
    if (CurrentWindowData* current = ActiveWindowData; current && current->ShowOnlyHighlighted == 1) {
      current->ShowOnlyHighlighted = 0;
      RedrawView(window);
    }
    SetStatusBarLayout(static_cast<std::uint32_t>(-1));
    ChangeMenu(0);
    // A null lParam means no other child takes over, and the toolbars are reset. Otherwise the
    // window being activated sets its own.
    if (!lParam) UpdateToolbarStates(0);
    SendPaneRefresh(nullptr);
    return DefMDIChildProc(window, WM_MDIACTIVATE, wParam, lParam);
  }
  // Activation can arrive before OnCreate has stored a block, and then the default handling is
  // enough.
  if (!block) return DefMDIChildProc(window, WM_MDIACTIVATE, wParam, lParam);
  if (MDIClientWindow) SelectMDITab(MDIClientWindow);
  SendPaneRefresh(block);
  if (ConsolePane* pane = PaneOf(block)) ShowConsolePane(pane);
  SetFocus(window);
  // The board becomes current before the cursor position is read and the view drawn, so both work
  // with this board's view globals and working area.
  MakePCBWindowCurrent(block);
  ChangeMenu(1);
  UpdateToolbarStates(block->editorKind);
  GetCursorWorldPosition(window);
  RedrawView(window);
  UpdateStatusBar(window);
  SetStatusBarLayout(block->editorKind);
  LoadPadResistOptions(block->design);
  UpdateViewScrollBars(window);
  return 0;
}

void OnReload(HWND window, CurrentWindowData* block) {
  if (!block || !block->design) return;
  // The active child is remembered because the reload makes this board current, and it is
  // activated again at the end.
  const HWND previous = ActiveChild();
  MakePCBWindowCurrent(block);
  int index = -1;
  if (ContainerRecord* record = FindDocumentOpenFile(block->design, &index)) {
    // The old design is released only once a fresh one has been read. When the file is not open or
    // the reload fails, the board keeps the design it has.
    if (Tower* fresh = FilingSystem_ReloadDocument(record, index)) {
      ReleaseTower(&block->design);
      block->design = fresh;
    }
  }
  // The list was built from the design that may just have been replaced, so it is rebuilt before
  // anything is drawn.
  block->Display = RebuildDisplayList(block->design, static_cast<DisplayList*>(block->Display));
  RedrawView(window);
  if (previous && MDIClientWindow) SendMessageA(MDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(previous), 0);
}

}  // namespace

// Null until OnCreate has stored the block and again once OnDestroy has cleared it, so callers
// must test the result.
CurrentWindowData* PCBWindowData(HWND window) {
  return reinterpret_cast<CurrentWindowData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Null is allowed and leaves no board current, with the view globals and working area as they
// were.
void MakePCBWindowCurrent(CurrentWindowData* block) {
  ActiveWindowData = block;
  if (!block) return;
  UpdateViewGlobals();
  SetWorkingArea(block->WorkingArea);
}

// Besides registering the class, this connects the board's paste, net edit and undo handlers, so
// it has to run before the first board window is created.
ATOM RegisterPCBWindowClass(HINSTANCE instance) {
  // The engine reaches the board's tools through their handler tables.
  InstallMacroBlockPasteHandlers();
  InstallNetEditHandlers();
  // Undo and Redo of an attributes edit take the netlist's values along.
  UndoReplayHooks.symbolReplaced = &ImportedSymbolFollowsReplay;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_BYTEALIGNCLIENT;
  wc.lpfnWndProc = &PCBWndProc;
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  wc.hIcon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCE(1333), IMAGE_ICON, 16, 16, LR_SHARED));
  // CreatePCBWindow names the class by the same text, and SaveAllPCBWindows recognises boards by
  // it, so the three must stay equal.
  wc.lpszClassName = "PCB_CHILD";
  PCBWindowClass = RegisterClassExA(&wc);
  return PCBWindowClass;
}

HWND CreatePCBWindow(HINSTANCE instance) {
  MDICREATESTRUCTA mdi{};
  mdi.szClass = "PCB_CHILD";
  mdi.szTitle = "PCB Window";
  mdi.hOwner = instance;
  mdi.x = mdi.y = mdi.cx = mdi.cy = CW_USEDEFAULT;
  mdi.style = WS_HSCROLL | WS_VSCROLL;
  NewPcbSettings* settings = nullptr;
  // The dialog appears only for a new board. Dismissing it returns null before any window exists.
  if (!(OpenRequestFlags & (kOpenTakePendingItem | kOpenNamedOrImport))) {
    settings = AskNewPcbSettings(FrameWindow);
    if (!settings) return nullptr;
    mdi.lParam = reinterpret_cast<LPARAM>(settings);
  }
  HWND window = CreateEditorMDIChild(mdi);
  // WM_CREATE is handled inside the creation call, so OnCreate has already read the settings by
  // now.
  FreeNewObjectInfo(settings);
  // Ends the hold that OnCreate placed on rendering. It runs whether or not the creation
  // succeeded, and the redraw after it gives the window its first picture.
  ReleaseViewRenders();
  if (window) RedrawView(window);
  return window;
}

LRESULT CALLBACK PCBWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  AddEntropyFromMessage(message, lParam, wParam);
  // The value goes to the current board's block, which need not belong to the window receiving the
  // message.
  if (ActiveWindowData) ActiveWindowData->LastMouseLParam = static_cast<std::uint32_t>(lParam);
  CurrentWindowData* block = PCBWindowData(window);
  // A message that the shared routing takes ends here with the result it set, so the cases below
  // see only what it passed on.
  if (LRESULT result = 0; RouteEditorWindowInput(window, block, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_CREATE:
      return OnCreate(window, wParam, lParam);
    case WM_DESTROY:
      OnDestroy(window);
      DefMDIChildProc(window, message, wParam, lParam);
      return 1;
    case WM_SIZE:
      if (block) {
        UpdateViewScrollBars(window);
        // The active child can redraw directly. Another one sends itself 481, which
        // RedrawWhileInactive answers by making its block current for the drawing and then having
        // the active window restored.
        if (ActiveChild() == window)
          RedrawView(window);
        else
          SendMessageA(window, WM_COMMAND, 481, 0);
      }
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_PAINT:
      PaintEditorView(window, block);
      return 0;
    case WM_CLOSE:
      // The question comes before the cancel, so a designer who decides to keep the window also
      // keeps the edit in hand.
      if (!ConfirmPCBWindowClose(window)) return 0;
      CancelCurrentOperation(window, block);
      DefMDIChildProc(window, message, wParam, lParam);
      return 1;
    case WM_MOUSEACTIVATE:
      Docking_DeactivatePane(nullptr);
      Docking_CloseAutoHideWindow(nullptr);
      // A click into the client area of a board without focus only activates it: the click itself
      // is discarded, and the message sent here lets OnEditorActivateClick respond instead.
      if (GetFocus() != window && LOWORD(lParam) == HTCLIENT) {
        SendMessageA(window, kPcbMouseActivateMessage, 0, 0);
        return MA_ACTIVATEANDEAT;
      }
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_SYSKEYDOWN:
      // F10 is a command key here. Returning without the default handling, on release as well as
      // on press, keeps Windows from opening the menu bar.
      if (wParam == VK_F10) {
        DispatchKeyCommand(static_cast<std::uint32_t>(wParam), lParam, window, block, block);
        return 0;
      }
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_SYSKEYUP:
      if (wParam == VK_F10) return 0;
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_COMMAND:
      // The default procedure gets the command too, whether or not a row handled it.
      DoPCBCommand(window, wParam, block);
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of a system command internally, so they are masked off
      // before the comparison: 0xF043 still matches SC_NEXTWINDOW, 0xF040.
      if ((wParam & 0xFFF0) == SC_NEXTWINDOW && lParam) {
        HighlightCopperAtCursor(window);
        return 0;
      }
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
      return OnMouseMove(window, block);
    case WM_MOUSELEAVE:
      EraseCrosshairOnLeave(window, block);
      return 0;
    case WM_MOUSEWHEEL:
      OnMouseWheel(window, block, wParam);
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_MDIACTIVATE:
      return OnMDIActivate(window, block, wParam, lParam);
    case WM_QUERYNEWPALETTE:
      return static_cast<LRESULT>(RealizeViewPalette(window));
    case WM_PALETTECHANGED:
      OnPaletteChanged(window, reinterpret_cast<HWND>(wParam));
      return DefMDIChildProc(window, message, wParam, lParam);
    case kPcbReloadMessage:
      OnReload(window, block);
      return DefMDIChildProc(window, message, wParam, lParam);
    case kPcbSymbolDropMessage:
      // A drop that was not carried out ends here, and only a successful one goes on to the
      // default handling.
      if (!DropSymbolOnBoard(window, block, reinterpret_cast<const PcbSymbolDrop*>(wParam))) return 0;
      return DefMDIChildProc(window, message, wParam, lParam);
    case kPcbMouseActivateMessage:
      OnEditorActivateClick(window, block);
      return DefMDIChildProc(window, message, wParam, lParam);
    case kAutoPanStepMessage:
      if (block) AutoPanScroll(window, static_cast<std::uint32_t>(wParam));
      return DefMDIChildProc(window, message, wParam, lParam);
    default:
      return DefMDIChildProc(window, message, wParam, lParam);
  }
}
