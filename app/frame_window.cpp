/*
 * Runs the main frame window from creation to exit. FrameWndProc receives the frame's messages:
 * WM_CREATE builds the MDI client and starts the application, WM_SIZE shares out the area, and
 * WM_CLOSE asks the documents, saves the layouts and destroys the frame, which leads into
 * OnDestroy. MDIClientTabProc is laid over the MDI client's own procedure and gives it a
 * non-client border with a tab bar, whose strip hangs on the client as a window property.
 * Documents are tied to their tabs by window handle, and to the Window menu by child id. The
 * window placement is kept in the registry as text that one function writes and another reads in
 * the same order.
 */
#include "app/frame_window.h"

#include "app/frame_command_hub.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/application_globals.h"
#include "app/auto_backup.h"
#include "app/configuration_file.h"
#include "app/consoles.h"
#include "app/core_utilities.h"
#include "app/document_open.h"
#include "app/editor_window_rows.h"
#include "app/editor_window_services.h"
#include "app/frame_menus.h"
#include "app/owner_drawn_menus.h"
#include "app/pending_services.h"
#include "app/start_values.h"
#include "platform/ok_cancel_dialog.h"
#include "platform/resource_images.h"
#include "app/registry_values.h"
#include "app/settings_block.h"
#include "app/ui_seams.h"
#include "draw/auto_pan.h"
#include "edit/window_data.h"
#include "objects/type_codes.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/responder.h"
#include "platform/gdi.h"
#include "platform/kernel_files.h"
#include "platform/mdi.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/path_helpers.h"
#include "store/safe_file.h"
#include "store/tower.h"

// All zero until WM_CREATE reaches MakeZoomLimits. Step k is the largest limit divided by 2 to the
// power k, so step 0 equals the largest, and the smallest lies one halving below step 10.
std::uint32_t ZoomLimitLargest = 0;
std::uint32_t ZoomLimitSteps[11] = {};
std::uint32_t ZoomLimitSmallest = 0;
HINSTANCE ProgramInstance = nullptr;
DockingPane* DockingRoot = nullptr;

namespace {

constexpr UINT_PTR kIdleTimer = 50;
constexpr int kInset = 4;
// Must stay kInset + kTabBarHeight (4 + 22 = 26): WM_NCCALCSIZE reserves this much above the
// documents and WM_NCPAINT draws the strip inside it.
constexpr int kTabInset = 26;
constexpr int kTabBarHeight = 22;
constexpr char kTabProperty[] = "TabData";
constexpr int kWindowListDialog = 1217;
constexpr int kWindowList = 281;
constexpr int kActivateButton = 3509;

WNDPROC gClientProc = nullptr;
int gBorderWidth = 0;
int gDoubleBorderWidth = 0;
// Static because the frame's GWLP_USERDATA holds only a pointer to it.
std::uint32_t gFrameUserData[4] = {};

void ResetFrame() {
  ZoomLimitLargest = ZoomLimitSmallest = 0;
  std::fill(std::begin(ZoomLimitSteps), std::end(ZoomLimitSteps), 0u);
  ProgramInstance = nullptr;
  DockingRoot = nullptr;
  gClientProc = nullptr;
}
// The constant exists for its initialiser, which registers the reset before main runs.
const bool gRegistered = pl3::RegisterGlobalReset(&ResetFrame);

// Null before AttachTabBar has run and again once WM_DESTROY has removed the property, so callers
// test the result.
TabStrip* TabsOf(HWND client) { return static_cast<TabStrip*>(GetPropA(client, kTabProperty)); }

// Makes the client recompute its frame (the tab bar's inset).
void RecomputeFrame(HWND client) {
  // The flags leave size, place and order alone. SWP_FRAMECHANGED alone makes Windows send
  // WM_NCCALCSIZE although the size is the same.
  SetWindowPos(client, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

// Sizes the zoom limits by the virtual screen.
void MakeZoomLimits() {
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  // The largest 32-bit value spread over the longer screen side. At 1920 by 1080 this gives
  // 2236962, the next step 1118481, and the smallest limit, a 2048th, 1092. The inner max with 1
  // prevents a division by zero, and even then the result still fits 32 bits.
  const double s = 4294967295.0 / std::max(1, std::max(width, height));
  ZoomLimitLargest = static_cast<std::uint32_t>(s);
  for (int k = 0; k < 11; ++k) ZoomLimitSteps[k] = static_cast<std::uint32_t>(s / static_cast<double>(1u << k));
  ZoomLimitSmallest = static_cast<std::uint32_t>(s / 2048.0);
}

void OnCreate(HWND frame) {
  // WM_CREATE arrives before CreateWindowExA has returned, so the handle is published here for
  // code that runs during start-up.
  FrameWindow = frame;
  InitFrameUserData(frame);
  gBorderWidth = GetSystemMetrics(SM_CXBORDER);
  gDoubleBorderWidth = gBorderWidth * 2;
  MakeZoomLimits();
  // Documents are numbered from kFirstMdiChild, which is how BuildWindowMenuList finds them again.
  // The null menu keeps Windows from maintaining a window list of its own.
  CLIENTCREATESTRUCT ccs{nullptr, kFirstMdiChild};
  // Created with no size; OnSize or the docking code gives it one. It must exist before
  // InitialiseApplication runs.
  MDIClientWindow = CreateWindowExA(0, "mdiclient", nullptr, 0x47300000, 0, 0, 0, 0, frame, nullptr, ProgramInstance, &ccs);
  if (MDIClientWindow) ShowWindow(MDIClientWindow, SW_SHOW);
  InitialiseApplication();
  RECT r{};
  GetWindowRect(frame, &r);
  MoveWindow(frame, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
}

void OnSize(HWND frame, int width, int height) {
  RECT area{0, 0, width, height};
  // The bars get the rectangle by address and come first, so any change they make to it carries
  // over to the status bar's deduction and the document area.
  CommandBars_LayOut(frame, &area);
  area.bottom -= StatusBarHeight;
  // With a docking root the docking code is given the area and the client is not moved here;
  // without one the client fills the area itself.
  if (DockingRoot) {
    Docking_SetDockArea(&area);
  } else if (MDIClientWindow) {
    // A frame lower than its bars would give a negative height: 10 high with a status bar of 20
    // leaves -10, which becomes 0.
    MoveWindow(MDIClientWindow, area.left, area.top, area.right - area.left, std::max(0L, static_cast<long>(area.bottom - area.top)), TRUE);
  }
  InvalidateRect(frame, nullptr, FALSE);
  if (StatusBarWindow) MoveWindow(StatusBarWindow, 0, height - StatusBarHeight, width, StatusBarHeight, TRUE);
}

// Closing: every document must agree; then the layouts are saved and the
// frame destroyed. 1 when the close is refused.
LRESULT OnClose(HWND frame) {
  // Sent, not posted, so the answer is known before anything is written. A refusal leaves the
  // saved layouts and the frame as they were.
  if (!SendMessageA(frame, WM_COMMAND, 291, 0)) return 1;
  std::uint32_t count = 0;
  // The returned block belongs to this function and is released with std::free. Null means there
  // is nothing to write, and the old file stays.
  if (void* records = GetToolbarLayoutRecords(&count)) {
    const std::string path = std::string(DirectoryBuffer(ConfigurationFolder)) + "\\Toolbars.CFG";
    WriteToolbarLayoutFile(path.c_str(), records, count);
    std::free(records);
  }
  if (Settings && Settings->ConfigurationPath) {
    char path[2200];
    std::snprintf(path, sizeof path, "%s\\dockingwindows.xml", Settings->ConfigurationPath);
    Docking_SaveLayout(path);
  }
  // Before the panes go: a floating pane is destroyed ahead of the frame.
  SaveWorkspace(DefaultWorkspacePath().c_str());
  // Sends WM_DESTROY before it returns, so OnDestroy has finished by the next line.
  DestroyWindow(frame);
  return 0;
}

void OnDestroy() {
  // The panes let go of what they hold of the documents before the store
  // goes: the frame is destroyed ahead of its panes.
  SendEditorPaneRefresh(nullptr);
  DestroyFrameMenus();
  DestroyProgramLog();
  SaveListViewColumnLayouts();
  // The configuration has to be written before FreeApplicationGlobals lets go of the program's
  // state.
  SaveConfiguration("PL3.CFG");
  FreeApplicationGlobals();
  // The frame's handle is still valid while WM_DESTROY is being handled, so its placement can
  // still be read here.
  SaveWindowPlacement();
  PostQuitMessage(0);
}

void OnCopyData(HWND frame, const COPYDATASTRUCT* data) {
  // The block is the other instance's path: it must be a whole string.
  if (!data || data->dwData != kHandOverCode || !data->lpData || data->cbData == 0 || data->cbData > kHandOverLimit)
    return;
  // A zero byte within cbData guarantees that whoever reads the path as a C string stops inside
  // the block.
  if (!std::memchr(data->lpData, 0, data->cbData)) return;
  // Sent, not posted: the sender's block is valid only until WM_COPYDATA returns. lParam 0 marks
  // the path as coming from another instance.
  SendMessageA(frame, kOpenContainerMessage, reinterpret_cast<WPARAM>(data->lpData), 0);
}

// Takes out of the queue every left click the menu loop left for the frame.
void DropFrameClicks(HWND frame) {
  MSG m;
  while (PeekMessageA(&m, frame, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE)) {
    // The quit message comes whatever the filter: it is the program's, not a click.
    if (m.message == WM_QUIT) {
      // PeekMessageA has already removed the quit message, so it is posted again with its exit
      // code; otherwise the main loop would never see it. Returning at once keeps this loop from
      // fetching it again.
      PostQuitMessage(static_cast<int>(m.wParam));
      return;
    }
  }
}

}  // namespace

// Calling it again puts the same four starting values back; the window always points at the one
// shared block.
void InitFrameUserData(HWND frame) {
  gFrameUserData[0] = 0;
  gFrameUserData[1] = 250;
  gFrameUserData[2] = 1;
  gFrameUserData[3] = 2;
  SetWindowLongPtrA(frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(gFrameUserData));
}

ATOM RegisterFrameClass(HINSTANCE instance) {
  // Zeroed, so the class has no background brush and no menu. The frame answers WM_ERASEBKGND
  // itself, and the menu is handed to CreateFrameWindow.
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = 4099;  // vertical and horizontal redraw, byte-aligned client
  wc.lpfnWndProc = &FrameWndProc;
  wc.hInstance = instance;
  wc.hIcon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCE(162), IMAGE_ICON, 16, 16, 0));
  wc.hIconSm = wc.hIcon;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kFrameClassName;
  return RegisterClassExA(&wc);
}

// RegisterFrameClass must have succeeded for the same instance. OnCreate runs inside this call and
// reads ProgramInstance, so that must be set beforehand; on return the MDI client and the
// application are already set up.
HWND CreateFrameWindow(HINSTANCE instance, HMENU menu) {
  return CreateWindowExA(0, kFrameClassName, kFrameTitle, 0x10CF0000, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr, menu,
                         instance, nullptr);
}

LRESULT CALLBACK FrameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  AddEntropyFromMessage(message, lParam, wParam);
  switch (message) {
    case WM_CREATE:
      OnCreate(window);
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_SIZE:
      OnSize(window, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_ENABLE:
      Docking_EnableFloatingPanes(static_cast<BOOL>(wParam));
      return 0;
    case WM_CLOSE:
      return OnClose(window);
    case WM_ERASEBKGND:
      // Claims the background as erased, so Windows does not paint it beneath the bars and panes
      // and cause flicker.
      return 1;
    case WM_ACTIVATEAPP:
      Toolbars_ActivateApp(static_cast<BOOL>(wParam));
      Docking_ShowFloatingPanes(wParam ? SW_SHOW : SW_HIDE);
      return 0;
    case WM_DRAWITEM: {
      auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      return draw && draw->CtlType == ODT_MENU ? DrawOwnerDrawnMenuItem(window, draw) : 0;
    }
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      return measure && measure->CtlType == ODT_MENU ? MeasureOwnerDrawnMenuItem(window, measure) : 0;
    }
    case WM_COPYDATA:
      OnCopyData(window, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      return 0;
    case WM_COMMAND:
      // A nonzero answer ends the matter and is returned to the sender, as OnClose relies on for
      // command 291. Zero passes the command on to the default frame procedure.
      if (const LRESULT answer = DoFrameCommand(window, wParam, lParam, ProgramInstance)) return answer;
      // The command may have destroyed the frame, and a dead handle must not go on to
      // DefFrameProcA.
      if (!IsWindow(window)) return 0;
      return DefFrameProcA(window, IsWindow(MDIClientWindow) ? MDIClientWindow : nullptr, message, wParam, lParam);
    case WM_TIMER:
      if (wParam == kButtonHoldTimer) OnButtonHoldTimer();
      return 0;
    case WM_ENDSESSION:
      // wParam is zero when the session's end was called off; then there is nothing to back up.
      if (wParam) EndSessionWithBackups();
      return 0;
    case WM_INITMENUPOPUP:
      // The list is rebuilt just before the menu shows, so it matches the open documents. It comes
      // before the shortcut refresh so that this sees the new entries. The null test keeps a
      // missing WindowMenu from matching a null wParam.
      if (WindowMenu && reinterpret_cast<HMENU>(wParam) == WindowMenu) BuildWindowMenuList();
      RefreshPopupShortcuts(reinterpret_cast<HMENU>(wParam));
      return 0;
    case WM_INPUTLANGCHANGE:
      RefreshMenuKeyTexts(window);
      return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      if (ActiveWindowData && ActiveWindowData->Window) UpdateAutoPan(static_cast<HWND>(ActiveWindowData->Window));
      return 1;
    case WM_EXITMENULOOP:
      DropFrameClicks(window);
      return 0;
    case kOpenContainerMessage:
      // lParam 1: the program's own command line, whose failures are told.
      OpenContainerOnRequest(window, reinterpret_cast<const char*>(wParam), lParam == 1);
      return 0;
    case WM_USER + 8:
      // Passed on to the active document; without a client or an active document it is dropped.
      if (HWND active = MDIClientWindow ? reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0))
                                        : nullptr)
        SendMessageA(active, WM_USER + 8, wParam, lParam);
      return 0;
    default:
      return DefFrameProcA(window, IsWindow(MDIClientWindow) ? MDIClientWindow : nullptr, message, wParam, lParam);
  }
}

// ---- Placement ------------------------------------------------------------------------------

LONG SaveWindowPlacement() {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (FrameWindow) GetWindowPlacement(FrameWindow, &wp);
  HKEY key = nullptr;
  const LONG opened = CreateProgramRegistryKey(HKEY_CURRENT_USER, "Initialisation", 0, nullptr, REG_OPTION_NON_VOLATILE,
                                               KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (opened != static_cast<LONG>(ERROR_SUCCESS)) return opened;
  char text[1024];
  // The rectangle goes out as bottom, top, left, right, not in RECT order. RestoreWindowPlacement
  // reads by position, so both must change together.
  std::snprintf(text, sizeof text, "%d %d %d %d %d %d %d %d %d %d %d", static_cast<int>(wp.flags),
                static_cast<int>(wp.length), static_cast<int>(wp.ptMaxPosition.x), static_cast<int>(wp.ptMaxPosition.y),
                static_cast<int>(wp.ptMinPosition.x), static_cast<int>(wp.ptMinPosition.y),
                static_cast<int>(wp.rcNormalPosition.bottom), static_cast<int>(wp.rcNormalPosition.top),
                static_cast<int>(wp.rcNormalPosition.left), static_cast<int>(wp.rcNormalPosition.right),
                static_cast<int>(wp.showCmd));
  // The size includes the terminating zero, as REG_SZ requires.
  const LONG result = RegSetValueEx(key, "DefaultWindowPlacement", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                     static_cast<DWORD>(std::strlen(text) + 1));
  RegCloseKey(key);
  return result;
}

int RestoreWindowPlacement() {
  HKEY key = nullptr;
  if (OpenProgramRegistryKey(HKEY_CURRENT_USER, "Initialisation", 0, KEY_READ, &key) != static_cast<LONG>(ERROR_SUCCESS))
    return 0;
  char text[1024];
  const bool read = ReadRegistryText(key, "DefaultWindowPlacement", text, sizeof text);
  RegCloseKey(key);
  if (!read) return 0;
  int v[11] = {};
  // Catches anything left after the eleventh number: a clean text makes sscanf return 11, a
  // further character 12, and a short text less than 11. The blank before %c skips trailing
  // blanks.
  char extra = 0;
  // All eleven numbers, and nothing after them but blanks.
  if (std::sscanf(text, "%d %d %d %d %d %d %d %d %d %d %d %c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7],
                  &v[8], &v[9], &v[10], &extra) != 11)
    return 0;
  WINDOWPLACEMENT wp{};
  wp.flags = static_cast<UINT>(v[0]);
  wp.length = static_cast<UINT>(v[1]);
  wp.ptMaxPosition = {v[2], v[3]};
  wp.ptMinPosition = {v[4], v[5]};
  // Puts the stored bottom, top, left, right back into RECT order: a text with 650 50 100 900 in
  // those places gives left 100, top 50, right 900, bottom 650.
  wp.rcNormalPosition = {v[8], v[7], v[9], v[6]};
  wp.showCmd = static_cast<UINT>(v[10]);
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  const RECT& n = wp.rcNormalPosition;
  // The normal rectangle must touch the desktop's, or the frame could open out of sight. On a
  // desktop 1920 wide, a left edge of 2000 is refused and the frame stays where it is.
  if (!(n.left <= desktop.right && n.right >= desktop.left && n.top <= desktop.bottom && n.bottom >= desktop.top))
    return 0;
  // 2, 6 and 7 are the minimised show states and 3 is maximised, so a frame closed while minimised
  // comes back maximised.
  if (wp.showCmd == 2 || wp.showCmd == 6 || wp.showCmd == 7) wp.showCmd = 3;
  // The stored length is replaced, since SetWindowPlacement accepts only the structure's true
  // size.
  wp.length = sizeof wp;
  SetWindowPlacement(FrameWindow, &wp);
  return 1;
}

bool WriteToolbarLayoutFile(const char* path, const void* records, std::uint32_t count) {
  if (!path || (count && !records)) return false;
  // A four-byte count in the machine's byte order, then 20 bytes a record: three records make 64
  // bytes. A count of 0 may come with null records and still writes a four-byte file.
  std::vector<std::uint8_t> bytes(4 + static_cast<std::size_t>(count) * 20);
  std::memcpy(bytes.data(), &count, 4);
  if (count) std::memcpy(bytes.data() + 4, records, static_cast<std::size_t>(count) * 20);
  std::string error;
  return WriteBytesSafely(path, bytes, &error);
}

// ---- Tab bar ------------------------------------------------------------------------------------

void AttachTabBar(HWND client) {
  if (!client) return;
  WNDPROC old = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MDIClientTabProc)));
  // On a second call the procedure found is this one. Storing it would make MDIClientTabProc call
  // itself without end.
  if (old != &MDIClientTabProc) gClientProc = old;
  SetPropA(client, kTabProperty, TabStrip_Create(1));
  RecomputeFrame(client);
}

void AddMDITab(HWND client, HWND documentWindow, const Tower* design) {
  TabStrip* tabs = TabsOf(client);
  if (!tabs) return;
  char caption[512];
  FormTabText(design, caption, sizeof caption);
  // The document's handle becomes the tab's key, by which RemoveMDITab and SelectMDITab find it
  // and a click activates it.
  TabStripTab* tab = TabStrip_AddTab(tabs, caption, documentWindow);
  TabStrip_SetIcon(tab, reinterpret_cast<HICON>(GetClassLongPtrA(documentWindow, GCLP_HICONSM)));
  // The first tab raises the top inset from 4 to 26, which the client learns only by recomputing
  // its frame.
  RecomputeFrame(client);
  // The new document is seen, not hidden under a floating pane.
  RECT documents{};
  if (GetWindowRect(client, &documents)) Docking_SendFloatingPanesBack(&documents);
}

void RemoveMDITab(HWND client, HWND documentWindow) {
  TabStrip* tabs = TabsOf(client);
  if (!tabs) return;
  TabStrip_RemoveTab(tabs, TabStrip_FindByKey(tabs, documentWindow));
  // When the last tab goes, the top inset falls back from 26 to 4 and the documents gain the
  // space.
  RecomputeFrame(client);
}

void SelectMDITab(HWND client) {
  TabStrip* tabs = TabsOf(client);
  if (!tabs) return;
  HWND active = reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
  // Only moves the mark; it neither activates the document nor repaints the bar.
  tabs->current = TabStrip_FindByKey(tabs, active);
}

LRESULT CALLBACK MDIClientTabProc(HWND client, UINT message, WPARAM wParam, LPARAM lParam) {
  TabStrip* tabs = TabsOf(client);
  const bool anyTabs = tabs && tabs->count > 0;
  switch (message) {
    case WM_DESTROY:
      // The property owns the strip. Taking it off first means that later messages find no tabs
      // instead of a freed strip.
      TabStrip_Destroy(static_cast<TabStrip*>(RemovePropA(client, kTabProperty)));
      break;
    case WM_SIZE:
      InvalidateRect(client, nullptr, TRUE);
      break;
    case WM_ERASEBKGND: {
      RECT r{};
      GetClientRect(client, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_APPWORKSPACE));
      return 1;
    }
    case WM_SETCURSOR:
      Docking_DeactivatePane(nullptr);
      Docking_CloseAutoHideWindow(nullptr);
      break;
    case WM_NCCALCSIZE: {
      // Whether lParam points to a bare RECT or to NCCALCSIZE_PARAMS, the rectangle to shrink
      // comes first, so one cast serves both.
      RECT* r = lParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : nullptr;
      if (r) {
        r->left += kInset;
        r->right -= kInset;
        r->bottom -= kInset;
        // With tabs, a client window of 800 by 600 keeps 792 by 570 for the documents. The old
        // procedure then works on the reduced rectangle.
        r->top += anyTabs ? kTabInset : kInset;
      }
      break;
    }
    case WM_NCHITTEST: {
      // The tabs lie outside the client area, so a click is recognised from the hit test with the
      // button held down. This message also comes while the pointer moves, so holding the button
      // and sliding along the bar selects each tab it reaches.
      const bool left = GetKeyState(VK_LBUTTON) < 0;
      if (left && anyTabs) {
        RECT w{};
        GetWindowRect(client, &w);
        // Screen coordinates become window coordinates, the same ones WM_NCPAINT draws the strip
        // in.
        const int x = GET_X_LPARAM(lParam) - w.left, y = GET_Y_LPARAM(lParam) - w.top;
        TabStripTab* hit = TabStrip_HitTest(tabs, x, y);
        // Hit tests repeat while the button is down; skipping the current tab avoids activating
        // the same document again and again.
        if (hit && hit != tabs->current) {
          tabs->current = hit;
          // Repaints the frame at once, so the new tab shows as chosen before the document is
          // activated, which may take longer.
          RedrawWindow(client, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
          SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hit->key), 0);
        }
      }
      if (left || GetKeyState(VK_RBUTTON) < 0 || GetKeyState(VK_MBUTTON) < 0) {
        Docking_DeactivatePane(nullptr);
        Docking_CloseAutoHideWindow(nullptr);
      }
      break;
    }
    case WM_NCPAINT: {
      HDC dc = GetWindowDC(client);
      RECT w{}, c{};
      GetWindowRect(client, &w);
      // A window DC has its origin at the window's corner, so the screen rectangle is moved to
      // start at 0, 0.
      OffsetRect(&w, -w.left, -w.top);
      FrameRect(dc, &w, GetSysColorBrush(COLOR_BTNSHADOW));
      c = RECT{w.left + kInset, w.top + (anyTabs ? kTabInset : kInset), w.right - kInset, w.bottom - kInset};
      const int saved = SaveDC(dc);
      // Keeps the band's fill off the documents; this rectangle has to match the insets of
      // WM_NCCALCSIZE. RestoreDC below lifts the clipping again.
      ExcludeClipRect(dc, c.left, c.top, c.right, c.bottom);
      RECT band{w.left + 1, w.top + 1, w.right - 1, w.bottom - 1};
      FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
      if (anyTabs) {
        // Covers rows 2 to 24 and so stays within the 26 reserved above the documents.
        RECT strip{w.left + 1, w.top + 2, w.right - 1, w.top + 2 + kTabBarHeight};
        TabStrip_Draw(dc, tabs, &strip);
      }
      RestoreDC(dc, saved);
      ReleaseDC(client, dc);
      break;
    }
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(client, &p);
      ShowToolbarContextMenu(client, p);
      return 0;
    }
    default:
      break;
  }
  // The fallback serves while no earlier procedure is stored, as after ResetFrame.
  return CallWindowProcA(gClientProc ? gClientProc : &DefWindowProcA, client, message, wParam, lParam);
}

// ---- Window list ----------------------------------------------------------------------------------

void BuildWindowMenuList() {
  HMENU menu = WindowMenu;
  if (!IsMenu(menu)) return;
  // Runs from the end, so a deletion does not shift the positions still to be visited. Separators
  // have id 0 and submenus the largest UINT, so the range test passes over both.
  for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
    const UINT id = GetMenuItemID(menu, i);
    if (id < kFirstWindowListId || id > kWindowListMoreId) continue;
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA | MIIM_FTYPE;
    GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
    // DeleteMenu does not free an item's data, so the owner-drawn record has to go first, while
    // the item can still be asked for it.
    if (info.fType & MFT_OWNERDRAW) FreeOwnerDrawnItem(reinterpret_cast<OwnerDrawnMenuRecord*>(info.dwItemData));
    DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
    // The first entry is the last one reached, and above it stands the separator appended by the
    // previous build. It goes too, or each opening of the menu would add another.
    if (id == kFirstWindowListId) {
      if (i > 0) {
        MENUITEMINFOA above{};
        above.cbSize = sizeof above;
        above.fMask = MIIM_DATA | MIIM_FTYPE;
        GetMenuItemInfoA(menu, static_cast<UINT>(i - 1), TRUE, &above);
        if (above.fType & MFT_OWNERDRAW) FreeOwnerDrawnItem(reinterpret_cast<OwnerDrawnMenuRecord*>(above.dwItemData));
        DeleteMenu(menu, static_cast<UINT>(i - 1), MF_BYPOSITION);
      }
      break;
    }
  }
  if (!MDIClientWindow) return;
  int count = 0;
  for (HWND w = GetWindow(MDIClientWindow, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) ++count;
  if (count == 0) return;
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  HWND active = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0));
  for (int n = 1; n <= std::min(count, 10); ++n) {
    // Looked up by child id: entry 1 is the child kFirstMdiChild, entry 2 the next. An id without
    // a window gives an entry with its number and no title.
    HWND document = GetDlgItem(MDIClientWindow, kFirstMdiChild - 1 + n);
    char title[256] = "";
    if (document) GetWindowTextA(document, title, sizeof title);
    char text[300];
    std::snprintf(text, sizeof text, "&%d %s", n, title);
    const UINT id = kFirstWindowListId - 1 + static_cast<UINT>(n);
    AppendMenuA(menu, MF_STRING | (document && document == active ? MF_CHECKED : MF_UNCHECKED), id, text);
  }
  if (count >= 11) AppendMenuA(menu, MF_STRING, kWindowListMoreId, "Windows...");
  // Last, so that the entries just appended are converted as well; the loop above frees their
  // records at the next build.
  MakeMenuOwnerDrawn(menu, 0, 1);
}

namespace {

INT_PTR FillWindowList(HWND dialog, LPARAM) {
  HWND list = GetDlgItem(dialog, kWindowList);
  if (MDIClientWindow)
    for (HWND w = GetWindow(MDIClientWindow, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
      char title[256] = "";
      GetWindowTextA(w, title, sizeof title);
      const LRESULT i = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title));
      // The handle travels with the entry, so documents with the same title remain distinct.
      SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(w));
    }
  // Preselects the first document so that Activate works at once; an empty list stays without a
  // selection.
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  return TRUE;
}

// OK activates nothing: it closes the list as Cancel does.
void CloseWindowList(HWND dialog) { EndDialog(dialog, 0); }

constexpr pl3::OkCancelSteps kWindowListSteps{&FillWindowList, &CloseWindowList};

}  // namespace

INT_PTR CALLBACK WindowListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    HWND list = GetDlgItem(dialog, kWindowList);
    switch (LOWORD(wParam)) {
      case kWindowList:
        // A double click takes the same path as the Activate button.
        if (HIWORD(wParam) == LBN_DBLCLK) SendMessageA(dialog, WM_COMMAND, kActivateButton, 0);
        return TRUE;
      case kActivateButton: {
        const LRESULT i = SendMessageA(list, LB_GETCURSEL, 0, 0);
        // LB_GETCURSEL answers -1 when nothing is selected; the dialog then stays open.
        if (i < 0) return TRUE;
        // The dialog's result is the chosen document's handle, against 0 from CloseWindowList.
        // Activating it is left to the caller.
        EndDialog(dialog, SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        return TRUE;
      }
      default:
        break;
    }
  }
  return pl3::OkCancelDialogProc(kWindowListSteps, dialog, message, wParam, lParam);
}

BOOL CALLBACK CloseOrRecolourChildProc(HWND child, LPARAM action) {
  // An enumeration ends when its callback returns zero, so a child that answers WM_CLOSE with zero
  // keeps the ones after it from being asked.
  if (action == 1) return static_cast<BOOL>(SendMessageA(child, WM_CLOSE, 0, 0));
  if (action == 2) {
    // The editors repaint with the program's colours as they now stand.
    InvalidateRect(child, nullptr, TRUE);
    return TRUE;
  }
  return TRUE;
}

HWND CreateTrackingTooltip(HWND owner) {
  INITCOMMONCONTROLSEX init{sizeof init, ICC_BAR_CLASSES};
  InitCommonControlsEx(&init);
  HWND tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                             ProgramInstance, nullptr);
  if (!tip) return nullptr;
  TOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  // A tracking tooltip appears and moves only on request, not when the pointer rests on something.
  // Later messages about this tool must give the same pair, owner as hwnd and FrameWindow as uId,
  // or the control will not find it.
  tool.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
  tool.hwnd = owner;
  tool.uId = reinterpret_cast<UINT_PTR>(FrameWindow);
  char empty[] = "";
  tool.lpszText = empty;
  if (!SendMessageA(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tool))) {
    MessageBox(owner, "Couldn't create the tooltip control.", "Error", MB_OK);
    DestroyWindow(tip);
    return nullptr;
  }
  // Activated while its text is still empty, so nothing shows until a text is set. As a popup of
  // owner, the tooltip is destroyed along with it.
  SendMessageA(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  return tip;
}

namespace {
// LBS_NOTIFY is what makes the list report double clicks. Activate is the default button, so Enter
// chooses the selected document.
const DialogControl kWindowListControls[] = {
    {"LISTBOX", kWindowList, "", 7, 7, 180, 110, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY},
    {"BUTTON", kActivateButton, "Activate", 194, 7, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 194, 25, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kWindowListTemplate{nullptr, kWindowListDialog, "Windows", 0, 0, 251, 124,
                                         DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kWindowListControls};
// Registered by address during static initialisation, so the template and its controls need static
// storage.
const bool gWindowListRegistered = pl3::RegisterDialogTemplate(&kWindowListTemplate);
}  // namespace
