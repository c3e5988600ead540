/*
 * Sets up the windows and globals that library editor windows need, and offers tests the steps
 * they share. OpenLibraryFrame fills FrameWindow, MDIClientWindow, DiagramConsoleWindow and
 * Settings; CloseLibraryFrame clears them again, so the two belong in pairs. In between,
 * AnswerSaveAs readies the answers for a coming save, and OpenStoredItem hands a stored item to a
 * new window through the open request globals.
 */
#include "tests/library/library_frame.h"

#include <cstdlib>

#include "app/consoles.h"
#include "app/open_requests.h"
#include "app/frame_menus.h"
#include "app/settings_block.h"
#include "edit/selection.h"
#include "edit/window_data.h"
#include "platform/dialog_hooks.h"
#include "platform/mdi.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/node_pool.h"
#include "store/tower.h"
#include "tests/support/test_windows.h"

namespace librarytest {

HWND OpenLibraryFrame() {
  InitTowerStore();
  NetFS_Initialise();
  NetFS_SetRetryInterval(1);
  Settings = ReadSettings();
  HWND frame = MakeTestParentWindow("LibraryTestFrame");
  if (!frame) return nullptr;
  MoveWindow(frame, 0, 0, 800, 600, FALSE);
  ShowWindow(frame, SW_SHOW);
  FrameWindow = frame;
  // No window-list menu; the MDI children get ids from 2455 upwards.
  CLIENTCREATESTRUCT ccs{nullptr, 2455};
  MDIClientWindow = CreateWindowExA(0, "mdiclient", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 800, 600,
                                    frame, nullptr, nullptr, &ccs);
  RegisterConsoleClass(nullptr);
  // Needs the class registered just above; without WS_VISIBLE the console exists but stays hidden.
  DiagramConsoleWindow =
      CreateWindowExA(0, "CONSOLECLASS", "", WS_CHILD, 0, 0, 300, 100, frame, nullptr, nullptr, nullptr);
  SetActiveWindow(frame);
  return MDIClientWindow ? frame : nullptr;
}

void CloseLibraryFrame(HWND frame) {
  pl3::ClearDialogHooks();
  if (MDIClientWindow) {
    // Restored first: the menu bar's records of a maximised child's system
    // menu are not freed by the bar's rebuilds.
    if (HWND active = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0)))
      SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(active), 0);
    // Each WM_MDIDESTROY takes the first child away, so the same query then finds the next one,
    // until none is left.
    while (HWND child = GetWindow(MDIClientWindow, GW_CHILD)) {
      if (auto* b = reinterpret_cast<CurrentWindowData*>(GetWindowLongPtrA(child, GWLP_USERDATA)); b && b->design)
        DeleteChildEntities(b->design, kRecordModifiedNote);
      SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
    }
  }
  DestroyFrameMenus();
  DestroyWindow(DiagramConsoleWindow);
  DiagramConsoleWindow = nullptr;
  DestroyWindow(frame);
  // A class can be unregistered only once its windows are gone, so this follows both DestroyWindow
  // calls.
  UnregisterClassA("CONSOLECLASS", nullptr);
  MDIClientWindow = nullptr;
  FrameWindow = nullptr;
  ShutdownFilingSystem();
  FreeSettings(Settings);
  Settings = nullptr;
}

void AnswerSaveAs(const std::string& file, const char* name) {
  // The hook captures nothing and runs after this function has returned, so the name is kept in a
  // static; a second call replaces it.
  static std::string typed;
  typed = name;
  pl3::PushPathAnswer(file);
  pl3::SetDialogHook("EnterTextDlg", [](HWND dialog) {
    pl3::TypeDialogText(dialog, 72, typed.c_str());
    pl3::ClickDialogButton(dialog, IDOK);
  });
}

HWND OpenStoredItem(const std::string& file, const char* itemPath, HWND (*make)(HINSTANCE)) {
  ContainerRecord* record = FilingSystem_OpenContainer(file.c_str(), "Administrator", "");
  if (!record) return nullptr;
  Tower* parent = NewTower(0);
  LastLevel(parent).typeCode = 800;
  InsertAtLastLevel(parent, 0);
  Tower* item = FilingSystem_OpenDocument(record, itemPath, parent);
  // Parent and container are given back before the item is tested, so the early return leaves
  // neither behind.
  ReleaseTower(&parent);
  FilingSystem_CloseContainer(record);
  if (!item) return nullptr;
  PendingItemTower = item;
  OpenRequestFlags = kOpenTakePendingItem;
  HWND window = make(nullptr);
  OpenRequestFlags = 0;
  // If no window was made, the item is still held here and must be released. Otherwise the
  // window's block has it as its design, so the global is just cleared.
  if (!window) ReleaseTower(&PendingItemTower);
  PendingItemTower = nullptr;
  return window;
}

void AddTestSelection(CurrentWindowData& block, Tower* item) {
  // Made once and zeroed, so it starts as all zeros; calloc matches the std::free in
  // FreeTestSelection.
  if (!block.OriginalBlockOrigin)
    block.OriginalBlockOrigin = static_cast<pl3::Point*>(std::calloc(1, sizeof(pl3::Point)));
  SelectionInfo* s = NewSelectionInfo(&block.SelectionList);
  s->flags = 1;
  // Stores the caller's own hold, so the caller must not release the item afterwards.
  s->original = item;
}

void FreeTestSelection(CurrentWindowData& block) {
  for (SelectionInfo* s = block.SelectionList; s;) {
    // Read before the record is freed, as the link lies inside it.
    SelectionInfo* next = s->next;
    ReleaseTower(&s->original);
    std::free(s);
    s = next;
  }
  // With both pointers null, a second call finds nothing to free.
  block.SelectionList = nullptr;
  std::free(block.OriginalBlockOrigin);
  block.OriginalBlockOrigin = nullptr;
}

}  // namespace librarytest
