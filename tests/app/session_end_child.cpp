// The program as the session-end tests run it: the real WinMain on the window
// backend the environment names (SDL's invisible "dummy" driver in the
// tests, so that it waits for signals in real time), with the user's work
// done by this program instead of a mouse.
//
//   pl3_session_end_child <project.p3p> <item> <tracks>
//
// Once its loop runs it opens the board item of the project as the open
// command does, draws <tracks> tracks on it, writes a first backup, draws one
// more track (a change only the next backup holds) and prints "ready". Then
// it runs until it is stopped; Ctrl+C and kill reach it as they reach pl3.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/auto_backup.h"
#include "app/document_open.h"
#include "app/win_main.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "objects/design_walks.h"
#include "objects/layer_table.h"
#include "objects/type_codes.h"
#include "platform/kernel_files.h"
#include "platform/leak_suppressions.h"
#include "platform/user.h"
#include "store/tower.h"
#include "ui/column_sets.h"

namespace {

std::string gProject;
std::string gItem;
int gTracks = 0;

// Track n of the board, a short one of its own place.
void DrawTrack(const Tower* design, int n) {
  pl3::TrackLayout t{};
  t.head.layer = Layer_Top;
  t.head.transform = pl3::kIdentityTransform;
  t.width = 36576;
  t.x1 = 100000000 + (n % 200) * 1000000;
  t.y1 = 100000000 + (n / 200) * 1000000;
  t.x2 = t.x1 + 500000;
  t.y2 = t.y1;
  Tower* stored = InsertEntity(design, sizeof t, Type_Track, &t);
  ReleaseTower(&stored);
}

// The user's work, once the loop runs (the run's backups have started by then).
void Work(HWND frame, UINT, UINT_PTR id, DWORD) {
  KillTimer(frame, id);
  const std::string itemPath = "\\" + gItem + "?pcb";
  PendingContainerPath = gProject.c_str();
  PendingItemPath = itemPath.c_str();
  OpenRequestFlags |= kOpenTakePendingItem | kOpenNamedOrImport;
  SendMessageA(frame, WM_COMMAND, OpenCommandOfType(102), 0);
  OpenRequestFlags = 0;
  PendingContainerPath = PendingItemPath = nullptr;
  CurrentWindowData* board = ActiveWindowData;
  if (!board || !board->design) {
    std::puts("no board");
    std::fflush(stdout);
    PostQuitMessage(3);
    return;
  }
  for (int n = 0; n < gTracks; ++n) DrawTrack(board->design, n);
  RecordDesignChange();
  BackupChangedDocuments(nullptr);
  DrawTrack(board->design, gTracks);
  RecordDesignChange();
  std::puts("ready");
  std::fflush(stdout);
}

void Ready(HWND frame) {
  pl3::CloseWindowOnSignals(frame);
  SetTimer(frame, 77, 10, &Work);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: pl3_session_end_child <project.p3p> <item> <tracks>\n", stderr);
    return 2;
  }
  pl3::SetProgramArguments(1, argv);
  if (!pl3::StartWindowBackend()) {
    std::fputs(pl3::WindowBackendError(), stderr);
    return 2;
  }
  gProject = pl3::ProgramPath(argv[1]);
  gItem = argv[2];
  gTracks = std::atoi(argv[3]);
  FrameReadyHook = &Ready;
  char commandLine[] = "";
  const int exitCode = WinMain(nullptr, nullptr, commandLine, SW_SHOWDEFAULT);
  pl3::CloseWindowOnSignals(nullptr);
  FreeAllColumnLayouts();
  return exitCode;
}
