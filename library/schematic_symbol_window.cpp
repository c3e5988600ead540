#include "library/schematic_symbol_window.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/consoles.h"
#include "app/core_utilities.h"
#include "app/editor_support.h"
#include "app/editor_window_rows.h"
#include "app/editor_window_services.h"
#include "app/frame_menus.h"
#include "app/frame_window.h"
#include "app/library_window_seams.h"
#include "app/open_requests.h"
#include "app/small_dialogs.h"
#include "app/ui_seams.h"
#include "draw/crosshair.h"
#include "draw/view_redraw.h"
#include "draw/view_scroll.h"
#include "edit/engine_seams.h"
#include "edit/mouse_road.h"
#include "edit/saved_state.h"
#include "edit/status_bar.h"
#include "edit/status_seams.h"
#include "edit/tool_commands.h"
#include "edit/window_data.h"
#include "library/library_item_save.h"
#include "objects/cursor_zoom.h"
#include "objects/editor_input.h"
#include "objects/editor_seams.h"
#include "objects/frame_seams.h"
#include "objects/new_documents.h"
#include "objects/type_codes.h"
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

constexpr std::uint8_t kModeMeasure = 87;
constexpr char kClassName[] = "LIBRARY_CHILD";

ATOM SymbolWindowClass = 0;
// The block current while no document window owns it.
CurrentWindowData IdleBlock{};

void ResetSymbolWindowGlobals() {
  SymbolWindowClass = 0;
  IdleBlock.design = nullptr;
}
const bool gRegistered = pl3::RegisterGlobalReset(&ResetSymbolWindowGlobals);

void MakeCurrent(CurrentWindowData* block) {
  ActiveWindowData = block;
  if (block) UpdateViewGlobals();
}

// What the new-object dialog answered, as the new document takes it.
NewObjectInfo* InfoOfDescription(const DescriptionRecord* answer) {
  if (!answer) return nullptr;
  auto* info = static_cast<NewObjectInfo*>(std::calloc(1, sizeof(NewObjectInfo)));
  if (!info) return nullptr;
  if (answer->text) info->description = DuplicateString(answer->text);
  info->showAgain = answer->show;
  return info;
}

CurrentWindowData* BuildBlock(HWND window, const CREATESTRUCTA* cs) {
  if (OpenRequestFlags & kOpenTakePendingItem) {
    if (!PendingItemTower) return nullptr;
    HDC dc = GetViewDC(window);
    CurrentWindowData* block = RetrieveSchematicSymbolData(window, PendingItemTower);
    ReleaseViewDC(window, dc);
    // The block holds the opened item as its design from now on.
    if (block) PendingItemTower = nullptr;
    return block;
  }
  const auto* mdi = cs ? static_cast<const MDICREATESTRUCTA*>(cs->lpCreateParams) : nullptr;
  const auto* answer = mdi ? reinterpret_cast<const DescriptionRecord*>(mdi->lParam) : nullptr;
  return CreateSchematicSymbolData(window, InfoOfDescription(answer));
}

LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) {
  const bool opened = (OpenRequestFlags & kOpenTakePendingItem) != 0;
  CurrentWindowData* block = BuildBlock(window, reinterpret_cast<const CREATESTRUCTA*>(lParam));
  if (!block) {
    if (HWND previous = ActiveMDIChild(); previous && previous != window)
      SendMessageA(previous, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), reinterpret_cast<LPARAM>(previous));
    DefMDIChildProc(window, WM_CREATE, wParam, lParam);
    return -1;
  }
  block->Window = window;
  InsertDocumentWindowRecord(block->design, window);
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(block));
  block->PendingRecord = nullptr;
  MakeCurrent(block);
  ShowWindow(window, SW_SHOW);
  SetFocus(window);
  EnsureSymbolOrigin(block->design);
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

void OnSymbolWindowDestroy(HWND window) {
  CurrentWindowData* block = SchematicSymbolWindowData(window);
  if (!block) return;
  if (block->design) {
    DestroyDocumentLogPane(*block);
    CloseDocumentItem(block->design);
    DeleteChildEntities(block->design, kRecordDocumentWindow);
    ForgetDocumentBackups(block->design);
    DeleteEntity(block->design);
    ReleaseTower(&block->design);
  }
  if (ActiveWindowData == block) {
    IdleBlock.design = nullptr;
    ActiveWindowData = &IdleBlock;
  }
  if (block->TemporaryEntity) ReleaseTower(&block->TemporaryEntity);
  FreeWindowData(*block);
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  delete block;
  if (MDIClientWindow) RemoveMDITab(MDIClientWindow, window);
}

LRESULT OnMouseMove(HWND window, CurrentWindowData* block) {
  if (!TakeEditorMouseMove(window, block)) return 0;
  HDC dc = GetViewDC(window);
  DoMouseMove(window, &block->Button, &block->PendingRecord, 0);
  ReleaseViewDC(window, dc);
  return 0;
}

LRESULT OnMDIActivate(HWND window, CurrentWindowData* block, WPARAM wParam, LPARAM lParam) {
  PostMessageA(window, WM_USER + 5, 0, 0);
  if (reinterpret_cast<HWND>(wParam) == window) {
    if (block && block->EditMode == kModeMeasure) CancelCurrentOperation(window, block);
    SetStatusBarLayout(static_cast<std::uint32_t>(-1));
    ChangeMenu(0);
    if (!lParam) UpdateToolbarStates(0);
    SendEditorPaneRefresh(nullptr);
    return DefMDIChildProc(window, WM_MDIACTIVATE, wParam, lParam);
  }
  if (!block) return DefMDIChildProc(window, WM_MDIACTIVATE, wParam, lParam);
  if (MDIClientWindow) SelectMDITab(MDIClientWindow);
  SendEditorPaneRefresh(block);
  if (ConsolePane* pane = DocumentLogPane(block)) ShowConsolePane(pane);
  SetFocus(window);
  MakeCurrent(block);
  ResetExtentsBox();
  ChangeMenu(1);
  UpdateToolbarStates(block->editorKind);
  GetCursorWorldPosition(window);
  SetStatusBarLayout(block->editorKind);
  UpdateViewScrollBars(window);
  RedrawView(window);
  return 0;
}

void OnSize(HWND window, CurrentWindowData* block) {
  if (!block) return;
  UpdateViewScrollBars(window);
  if (ActiveMDIChild() == window && block == ActiveWindowData)
    RedrawView(window);
  else
    SendMessageA(window, WM_COMMAND, kSymbolRepaintInactiveCommand, 0);
}

// The symbol origin tool (mode 85) ends on the click.
bool EndOriginTool(HWND window, CurrentWindowData* block, UINT message) {
  constexpr std::uint8_t kModeMoveSymbolOrigin = 85;
  if (message != WM_LBUTTONUP || !block || block->EditMode != kModeMoveSymbolOrigin || !ButtonDownFlag)
    return false;
  ButtonDownFlag = 0;
  CancelCurrentOperation(window, block);
  SetSchematicSymbolOriginAt(window, block->Cursor);
  return true;
}

}  // namespace


void EnsureSymbolOrigin(const Tower* design) {
  if (!design) return;
  if (Tower* record = OpenChildTower(design, kTypeSymbolOrigin)) {
    if (TowerEntity(record)->payloadSize >= sizeof(SymbolOriginRecord)) {
      auto* origin = reinterpret_cast<SymbolOriginRecord*>(TowerPayload(record));
      std::int32_t x = origin->x, y = origin->y;
      SnapXYFine(&x, &y);
      origin->x = x;
      origin->y = y;
    }
    ReleaseTower(&record);
    return;
  }
  const SymbolOriginRecord origin{kSymbolOriginDefault, kSymbolOriginDefault, 0};
  Tower* record = InsertEntity(design, sizeof origin, kTypeSymbolOrigin, &origin);
  ReleaseTower(&record);
}

CurrentWindowData* CreateSchematicSymbolData(HWND window, void* parameter) {
  CurrentWindowData* block = NewDocumentBlock(kEditorSchematicSymbol, kTypeSchematicSymbolItem);
  Tower* design = block->design;
  InitialiseWindowData(window, *block);
  Tower* stamp = StampCreationTime(design);
  ReleaseTower(&stamp);
  const std::uint32_t version = kSchematicSymbolVersion;
  Tower* record = InsertEntity(design, sizeof version, Type_DesignVersion, &version);
  ReleaseTower(&record);
  ResetExtentsBox();
  StoreNewObjectInfo(design, static_cast<NewObjectInfo*>(parameter));
  CentreNewDocumentView(window, *block);
  const pl3::Point start{kSymbolOriginDefault, kSymbolOriginDefault};
  block->CoordinateOrigin = start;
  block->Cursor = start;
  ResetAutoLabelPlacements();
  CurrentWindowData* previous = ActiveWindowData;
  ActiveWindowData = block;
  SetDefaultTool();
  ActiveWindowData = previous;
  return block;
}

ATOM RegisterSchematicSymbolWindowClass(HINSTANCE instance) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_BYTEALIGNCLIENT;
  wc.lpfnWndProc = &SchematicSymbolWindowProc;
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  wc.hIcon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCE(1041), IMAGE_ICON, 16, 16, LR_SHARED));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOWTEXT + 1));
  wc.lpszClassName = kClassName;
  SymbolWindowClass = RegisterClassExA(&wc);
  return SymbolWindowClass;
}

HWND NewSchematicSymbolWindow(HINSTANCE instance) {
  MDICREATESTRUCTA mdi{};
  mdi.szClass = kClassName;
  mdi.szTitle = "Schematic Symbol Window";
  mdi.hOwner = instance;
  mdi.x = mdi.y = mdi.cx = mdi.cy = CW_USEDEFAULT;
  DescriptionRecord* answer = nullptr;
  if (!(OpenRequestFlags & kOpenTakePendingItem) && LoadShowInitialiseWindow()) {
    answer = ShowNewObjectInfoDialog(FrameWindow, "Create New Schematic Symbol");
    if (!answer) return nullptr;
    mdi.lParam = reinterpret_cast<LPARAM>(answer);
  }
  HWND window = CreateEditorMDIChild(mdi);
  FreeDescriptionRecord(answer);
  return window;
}

LRESULT CALLBACK SchematicSymbolWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  AddEntropyFromMessage(message, lParam, wParam);
  if (ActiveWindowData) ActiveWindowData->LastMouseLParam = static_cast<std::uint32_t>(lParam);
  CurrentWindowData* block = SchematicSymbolWindowData(window);
  if (EndOriginTool(window, block, message)) return 0;
  if (LRESULT result = 0; RouteEditorWindowInput(window, block, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_CREATE:
      return OnCreate(window, wParam, lParam);
    case WM_DESTROY:
      OnSymbolWindowDestroy(window);
      DefMDIChildProc(window, message, wParam, lParam);
      return 1;
    case WM_SIZE:
      OnSize(window, block);
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_PAINT:
      PaintEditorView(window, block);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_CLOSE:
      if (block && !ConfirmSchematicSymbolWindowClose(window)) return 0;
      CancelCurrentOperation(window, block);
      DefMDIChildProc(window, message, wParam, lParam);
      return 1;
    case WM_MOUSEACTIVATE:
      Docking_DeactivatePane(nullptr);
      Docking_CloseAutoHideWindow(nullptr);
      if (GetFocus() != window) {
        SendMessageA(window, kSymbolMouseActivateMessage, 0, 0);
        return MA_ACTIVATEANDEAT;
      }
      return DefMDIChildProc(window, message, wParam, lParam);
    case kSymbolMouseActivateMessage:
      OnEditorActivateClick(window, block);
      return 0;
    case WM_COMMAND:
      SchematicSymbolCommand(window, wParam, lParam);
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
      return OnMouseMove(window, block);
    case WM_MOUSEWHEEL:
      if (block && block == ActiveWindowData) {
        EditorMouseWheel(window, static_cast<std::uint32_t>(wParam));
        RedrawView(window);
      }
      return DefMDIChildProc(window, message, wParam, lParam);
    case WM_MDIACTIVATE:
      return OnMDIActivate(window, block, wParam, lParam);
    case WM_USER + 3:
      // A library item dropped on the view: the symbol editor takes none.
      MessageBeep(MB_ICONEXCLAMATION);
      return 0;
    default:
      return DefMDIChildProc(window, message, wParam, lParam);
  }
}
