// What the PCB benchmarks that open boards in windows share: the frame, its
// MDI client and console made headless, and an empty board window to fill.
#pragma once
#include <cstdint>
#include <cstdlib>

#include <filesystem>
#include <string>

#include "app/application_globals.h"
#include "app/pcb_window_seams.h"
#include "app/consoles.h"
#include "app/core_utilities.h"
#include "app/open_requests.h"
#include "app/settings_block.h"
#include "drc/drc_progress_dialog.h"
#include "draw/display_list.h"
#include "objects/new_documents.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "pcb/pcb_window.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/mdi.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/node_pool.h"
#include "store/tower.h"

namespace benchframe {

// A realistic board of that many items: 80% tracks, 10% routing vias, 10%
// pads in placed symbols (rows of eight), two planes, four copper layers
// and one net per 100 items, the pads dealt to the nets.
inline BoardRequest RealisticBoard(std::uint64_t items) { return RealisticBoardRequest(items, 97); }

// The children of that type code under the entity.
inline std::uint64_t CountChildren(const Tower* t, std::uint16_t code) {
  std::uint64_t n = 0;
  Tower* children = GetChildTower(t, code);
  while (children && FindNextEntity(children)) ++n;
  ReleaseTower(&children);
  return n;
}

// A timer's callback that presses Close (or Cancel) of the design rule
// check's progress dialog, so that a check run headless returns: set it
// with SetTimer(nullptr, 0, 1, &PressDesignRuleCheckClose) before the run.
inline void CALLBACK PressDesignRuleCheckClose(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (HWND dialog = FindWindowA(nullptr, "Design rule check progress"))
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kDRCButton, BN_CLICKED), 0);
}

// The track items of a display list: a generated board's tracks and the
// tracks of each of its placed pads' stack.
inline std::uint64_t TrackItems(const DisplayList* list) {
  std::uint64_t n = 0;
  for (const DisplayNode* head : list->lists)
    for (const DisplayNode* node = head; node; node = node->next) n += node->item->kind == Type_Track;
  return n;
}

// The track items of the generated board's display list: its tracks and, of
// each pad, its copper and its openings of the top and bottom solder resist
// (which a board of scattered copper's pads have not).
inline std::uint64_t GeneratedTrackItems(const BoardRequest& request) {
  return request.tracks + request.pads * (request.conflicts ? 1 : 3);
}

// The pads of a display list drawn with the name of their net: every placed
// pad on a net, its symbol expanded and its net found.
inline std::uint64_t PadsOnNets(const DisplayList* list) {
  std::uint64_t n = 0;
  for (const DisplayNode* node = list->lists[DisplayList_PinLabels]; node; node = node->next)
    n += ItemAs<PinLabelItem>(node->item)->netName != nullptr;
  return n;
}

// The store, the walk handlers, the settings and a frame window of the class
// name with its MDI client and console, as the program makes them at start.
inline void MakeFrame(const char* className) {
  InitTowerStore();
  // The display list is built by the walk handlers the program registers
  // at start-up; without them it stays empty.
  RegisterProgramWalkHandlers();
  NetFS_Initialise();
  Settings = ReadSettings();
  const std::uint32_t board[6] = {256032000, 256032000, 1463040000, 1463040000, 4, 1};
  for (int k = 0; k < 6; ++k) NewBoardDefaults[k] = board[k];
  WNDCLASSA wc{};
  wc.lpfnWndProc = &DefWindowProcA;
  wc.lpszClassName = className;
  RegisterClassA(&wc);
  FrameWindow =
      CreateWindowExA(0, className, "", WS_OVERLAPPEDWINDOW, 0, 0, 1280, 1024, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(FrameWindow, SW_SHOW);
  CLIENTCREATESTRUCT ccs{nullptr, 2455};
  MDIClientWindow = CreateWindowExA(0, "mdiclient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 1280, 1024, FrameWindow,
                                    nullptr, nullptr, &ccs);
  RegisterConsoleClass(nullptr);
  DiagramConsoleWindow =
      CreateWindowExA(0, "CONSOLECLASS", "", WS_CHILD, 0, 0, 300, 100, FrameWindow, nullptr, nullptr, nullptr);
  RegisterPCBWindowClass(nullptr);
}

// An empty board window (eight copper layers) without a dialog: the window
// an import opens, which takes its name from the path given.
inline HWND NewBoardWindow(const char* name) {
  OpenRequestFlags = kOpenNamedOrImport;
  PendingImportPath = name;
  HWND window = CreatePCBWindow(nullptr);
  PendingImportPath = nullptr;
  OpenRequestFlags = 0;
  if (!window || !PCBWindowData(window)) std::abort();
  return window;
}

// Save As of the board window into a new project file as the item of that
// name (the file and name dialogs answered), then the window closed.
inline void SaveAndCloseBoardWindow(HWND window, const std::string& container, const std::string& item) {
  pl3::PushPathAnswer(container);
  pl3::SetDialogHook("EnterTextDlg", [item](HWND dialog) {
    pl3::TypeDialogText(dialog, 72, item.c_str());
    pl3::ClickDialogButton(dialog, IDOK);
  });
  if (!SavePCBWindowAs(window)) std::abort();
  pl3::ClearDialogHooks();
  SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
}

// The parent the opened items hang under, as the frame's project tree is.
inline Tower* NewItemParent() {
  Tower* parent = NewTower(0);
  LastLevel(parent).typeCode = 800;
  InsertAtLastLevel(parent, 0);
  return parent;
}

// A folder of that name in the temporary folder, made when missing.
inline std::filesystem::path ScratchFolder(const char* name) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(dir);
  return dir;
}

// The item loaded and shown in a PCB window as the open command does it,
// painted once; null when it does not load (`loaded` false) or no window
// takes it.
inline HWND OpenBoardAndPaint(const std::string& container, const char* item, const Tower* parent, bool* loaded) {
  Tower* design = FilingSystem_OpenAndLoad(container.c_str(), item, parent);
  *loaded = design != nullptr;
  PendingItemTower = design;
  OpenRequestFlags = kOpenTakePendingItem;
  HWND view = design ? CreatePCBWindow(nullptr) : nullptr;
  OpenRequestFlags = 0;
  PendingItemTower = nullptr;
  if (view) UpdateWindow(view);
  return view;
}

// The item opened for editing and shown in a PCB window, as the frame's open
// command does; null when it does not open.
inline HWND OpenBoardForEditing(const std::string& container, const char* item, const Tower* parent) {
  ContainerRecord* opened = FilingSystem_OpenContainer(container.c_str(), "Administrator", "");
  Tower* design = opened ? FilingSystem_OpenDocument(opened, item, parent) : nullptr;
  PendingItemTower = design;
  OpenRequestFlags = kOpenTakePendingItem;
  HWND view = design ? CreatePCBWindow(nullptr) : nullptr;
  OpenRequestFlags = 0;
  PendingItemTower = nullptr;
  return view;
}

}  // namespace benchframe
