// The frame the schematic window tests run in: a shown 800 x 600 test window
// with its MDI client and the Diagram Console, all set as the program's own.
#pragma once
#include "app/consoles.h"
#include "app/core_utilities.h"
#include "app/frame_menus.h"
#include "app/settings_block.h"
#include "platform/mdi.h"
#include "platform/user.h"
#include "schematic/schematic_window.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/node_pool.h"
#include "store/tower.h"
#include "tests/support/test_windows.h"

inline HWND OpenSchematicTestFrame(const char* className) {
  HWND frame = MakeTestParentWindow(className);
  if (!frame) return nullptr;
  MoveWindow(frame, 0, 0, 800, 600, FALSE);
  ShowWindow(frame, SW_SHOW);
  FrameWindow = frame;
  CLIENTCREATESTRUCT ccs{nullptr, 2455};
  MDIClientWindow = CreateWindowExA(0, "mdiclient", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 800, 600,
                                    frame, nullptr, nullptr, &ccs);
  RegisterConsoleClass(nullptr);
  DiagramConsoleWindow =
      CreateWindowExA(0, "CONSOLECLASS", "", WS_CHILD, 0, 0, 300, 100, frame, nullptr, nullptr, nullptr);
  return frame;
}

// Takes down what the tests' frame holds once its document windows are gone:
// the frame's menus, the diagram console, the frame and the two classes.
inline void CloseSchematicTestFrame(HWND frame) {
  DestroyFrameMenus();
  DestroyWindow(DiagramConsoleWindow);
  DiagramConsoleWindow = nullptr;
  DestroyWindow(frame);
  UnregisterClassA("SCHEMATIC_CHILD", nullptr);
  UnregisterClassA("CONSOLECLASS", nullptr);
  MDIClientWindow = nullptr;
  FrameWindow = nullptr;
}

// The store, the container files (retries 1 ms apart) and the settings
// started, then the frame.
inline HWND StartSchematicTestFrame(const char* className) {
  InitTowerStore();
  NetFS_Initialise();
  NetFS_SetRetryInterval(1);
  Settings = ReadSettings();
  return OpenSchematicTestFrame(className);
}

// Every document window closed unasked (a schematic's changed mark dropped
// first), then the frame, the filing system and the settings.
inline void EndSchematicTestFrame(HWND frame) {
  // Restored first: the menu bar's records of a maximised child's system
  // menu are not freed by the bar's rebuilds.
  if (HWND active = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0)))
    SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(active), 0);
  while (HWND child = GetWindow(MDIClientWindow, GW_CHILD)) {
    if (CurrentWindowData* b = SchematicWindowData(child)) {
      Tower* s = SchematicOfBlock(*b);
      if (s) DeleteChildEntities(s, kRecordModifiedNote);
      ReleaseTower(&s);
    }
    SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
  }
  CloseSchematicTestFrame(frame);
  ShutdownFilingSystem();
  FreeSettings(Settings);
  Settings = nullptr;
}
