// The frame the schematic window tests run in: a shown 800 x 600 test window
// with its MDI client, both set as the program's own.
#pragma once
#include "app/consoles.h"
#include "app/core_utilities.h"
#include "app/frame_menus.h"
#include "platform/user.h"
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
