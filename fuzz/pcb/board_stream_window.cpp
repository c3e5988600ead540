/*
 * Puts parsed item streams through a real editor window with nobody at the screen. The frame, its
 * MDI client and the console are built on the first call and shared by later ones, while each
 * stream gets its own throwaway parent and window. OpenItemStreamInWindow packs its arguments into
 * a context that WithParsedStream hands on, unread, to OpenInItemWindow. What that callback
 * returns settles ownership: a design that comes back is deleted here, and null means the window
 * had it.
 */
#include "fuzz/pcb/board_stream_window.h"

#include <string>

#include "app/application_globals.h"
#include "app/consoles.h"
#include "app/core_utilities.h"
#include "app/frame_menus.h"
#include "app/open_requests.h"
#include "app/settings_block.h"
#include "edit/window_data.h"
#include "objects/new_documents.h"
#include "pcb/pcb_window.h"
#include "platform/gdi.h"
#include "platform/mdi.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/item_stream.h"
#include "store/node_pool.h"
#include "store/tower.h"

namespace {

// Doubles as the mark that setup has run: once it is set, StartHeadlessBoardFrame returns at once.
HWND gFrame = nullptr;

constexpr int kScreenWidth = 320, kScreenHeight = 240;

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void StartHeadlessBoardFrame() {
  if (gFrame) return;
  pl3::SetScreenSize(kScreenWidth, kScreenHeight);
  InitTowerStore();
  RegisterProgramWalkHandlers();
  Settings = ReadSettings();
  const std::uint32_t board[6] = {256032000, 256032000, 1463040000, 1463040000, 4, 1};
  for (int k = 0; k < 6; ++k) NewBoardDefaults[k] = board[k];
  WNDCLASSA wc{};
  wc.lpfnWndProc = &FrameProc;
  wc.lpszClassName = "PcbFuzzFrame";
  RegisterClassA(&wc);
  gFrame = CreateWindowExA(0, "PcbFuzzFrame", "", WS_OVERLAPPEDWINDOW, 0, 0, kScreenWidth, kScreenHeight, nullptr,
                           nullptr, nullptr, nullptr);
  ShowWindow(gFrame, SW_SHOW);
  FrameWindow = gFrame;
  // No window menu lists the MDI children, and their ids count up from 2455.
  CLIENTCREATESTRUCT ccs{nullptr, 2455};
  MDIClientWindow = CreateWindowExA(0, "mdiclient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, kScreenWidth, kScreenHeight,
                                    gFrame, nullptr, nullptr, &ccs);
  // The class must be registered before CreateWindowExA looks it up by name. The console has no
  // WS_VISIBLE, so it starts hidden.
  RegisterConsoleClass(nullptr);
  DiagramConsoleWindow =
      CreateWindowExA(0, "CONSOLECLASS", "", WS_CHILD, 0, 0, 300, 100, gFrame, nullptr, nullptr, nullptr);
  RegisterPCBWindowClass(nullptr);
}

void WithParsedStream(const std::uint8_t* data, std::size_t size, Tower* (*use)(Tower* design, void* context),
                      void* context) {
  Tower* parent = NewTower(0);
  LastLevel(parent).typeCode = 800;
  InsertAtLastLevel(parent, 0);
  std::string error;
  // The callback runs even when parsing gave null, so it has to check for that itself. The error
  // text is not used.
  Tower* design = use(ParseRecordStream(data, size, parent, &error), context);
  if (design) {
    DeleteEntity(design);
    ReleaseTower(&design);
  }
  DeleteEntity(parent);
  ReleaseTower(&parent);
  pl3::ClearResponderRecords();
  // The queue emptied as the program's loop would: a closed window's
  // surfaces are freed the next time a message is taken.
  MSG m{};
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  // The menu bar an editor window built on activation goes with it: the
  // next window builds its own, and a bar kept past the last input would be
  // found leaked at exit once the window tables are gone.
  DestroyFrameMenus();
}

namespace {

// Carries the arguments of OpenItemStreamInWindow through the void pointer. It lives on that
// function's stack, so it must not be kept after WithParsedStream returns.
struct WindowUse {
  std::uint16_t rootCode;
  HWND (*create)();
  void (*use)(HWND window);
};

Tower* OpenInItemWindow(Tower* design, void* context) {
  const WindowUse& w = *static_cast<WindowUse*>(context);
  // A stream with another root code opens no window; handing the design back lets WithParsedStream
  // delete it.
  if (!design || TowerEntity(design)->typeCode != w.rootCode) return design;
  // The new window finds its item through these two globals, so they are set just before create
  // and reset right after, leaving no stale design for a later window to pick up.
  PendingItemTower = design;
  OpenRequestFlags = kOpenTakePendingItem;
  HWND window = w.create();
  OpenRequestFlags = 0;
  PendingItemTower = nullptr;
  if (!window) return design;
  w.use(window);
  // The MDI client is asked to destroy its child, which keeps its own record of children right.
  // SendMessageA returns only when that is done.
  SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
  return nullptr;  // the window took it and deleted it
}

}  // namespace

void OpenItemStreamInWindow(const std::uint8_t* data, std::size_t size, std::uint16_t rootCode,
                            HWND (*create)(), void (*use)(HWND window)) {
  StartHeadlessBoardFrame();
  WindowUse context{rootCode, create, use};
  WithParsedStream(data, size, &OpenInItemWindow, &context);
}

void OpenBoardStreamInWindow(const std::uint8_t* data, std::size_t size, void (*use)(HWND window)) {
  OpenItemStreamInWindow(data, size, kItemPcb, [] { return CreatePCBWindow(nullptr); }, use);
}
