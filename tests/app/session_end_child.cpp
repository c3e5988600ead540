// The program as the session-end tests run it: the real WinMain on the window
// backend the environment names (SDL's invisible "dummy" driver in the
// tests, so that it waits for signals in real time), with the user's work
// done by this program instead of a mouse.
//
//   pl3_session_end_child <project.p3p> <item> <tracks> [<script.lua> | spice <command> |
//                          open <project.p3p> | dxf <file.dxf> | decode <image> |
//                          pl2 <board.PCB> | netlist <file.net> |
//                          command <project.p3p> <id> | road <project.p3p> <road>]
//   pl3_session_end_child kinds <folder>
//
// Once its loop runs it opens the board item of the project as the open
// command does, draws <tracks> tracks on it, writes a first backup, draws one
// more track (a change only the next backup holds) and prints "ready". Then
// it runs until it is stopped; Ctrl+C and kill reach it as they reach pl3.
// With a script it then runs the script as the script commands do; with
// "spice" it types the command into the "Spice Console" and presses Enter;
// with "open" it prints "busy" and opens the board item "Big" of the other
// project as the open command does; with "dxf" it prints "busy" and takes
// Insert DXF on the board, its file dialog answered with the DXF file; with
// "pl2" it prints "busy" and opens the earlier-generation board as File,
// Open does, with generated symbols, into a new board window; with "netlist"
// it prints "busy" and imports the Tango netlist into the board as "Import
// Net" does, its file dialog answered with the file; with "decode" it prints
// "busy" and reads the image as the bitmap import's "Browse..." does, with
// the image decoder PL3_TEST_IMAGE_DECODER names when it is set (a program
// in its place that hangs); with "command" it opens the board item "Big" of
// the other project, prints "busy" and sends the board the frame's command
// <id> (the rule check, say) as its menu does; with "road" it opens "Big"
// likewise, prints "busy" and takes the named road on it past the road's
// questions (see kRoads). Each prints "idle" once that work is over (a road
// the session's end stopped that left a new window open says so first),
// after "stopped" when the work itself tells that the session's end cut it
// short (the open, the DXF import, the netlist's import and autocut tell it;
// the others are taken as stopped when the end was asked for by the time
// they returned), else "finished" (a netlist import that failed says so
// instead). While a
// script runs it prints "backed up: 1" when the program holds its work for
// safe in backups, else "backed up: 0"; PL3_TEST_BACKUP_FAULT (see
// BreakBackups) makes the backup before the script fail.
//
// With "kinds" it opens a document of every kind (tests/app/session_end_kinds.h)
// from the folder's files, and New Shape: it draws a line on each, writes a
// first backup, then changes each once more (the schematic gets a new page
// with a line), writes what each document holds into the folder, and leaves
// a pasted line in hand on each (not put down, so in no backup) before it
// prints "ready".
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/auto_backup.h"
#include "app/command_operations.h"
#include "app/core_utilities.h"
#include "app/document_open.h"
#include "app/pcb_window_seams.h"
#include "app/script_seams.h"
#include "app/win_main.h"
#include "edit/selection.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "objects/design_walks.h"
#include "objects/layer_table.h"
#include "objects/type_codes.h"
#include "output/bitmap_import.h"
#include "output/dxf_import.h"
#include "pcb/autocut.h"
#include "pcb/netlist_import.h"
#include "platform/child_processes.h"
#include "platform/image_decoder_process.h"
#include "platform/kernel_files.h"
#include "platform/leak_suppressions.h"
#include "objects/editor_modes.h"
#include "platform/mdi.h"
#include "platform/responder.h"
#include "platform/session_end.h"
#include "platform/user.h"
#include "schematic/spice_binding.h"
#include "platform/work_backed_up.h"
#include "store/document_backups.h"
#include "store/document_titles.h"
#include "store/filing_seams.h"
#include "store/tower.h"
#include "tests/app/session_end_kinds.h"
#include "ui/column_sets.h"

namespace {

std::string gProject;
std::string gItem;
int gTracks = 0;
// What runs once the board is changed: a script's path, or "spice" and a
// console command.
std::string gScript;
std::string gSpiceCommand;
// Long work that holds the program once the board is changed: "open",
// "dxf" or "command", its file, and the command's id.
std::string gBusyKind;
std::string gBusyFile;
UINT gBusyCommand = 0;

// Track n of the board, a short one of its own place.
void DrawTrack(const Tower* design, int n) {
  pl3::TrackLayout t{};
  t.head.layer = Layer_Top;
  t.head.transform = pl3::kIdentityTransform;
  t.width = 36576;
  // Rows of 1,000, the rows repeating after 1,500 (within the world range).
  t.x1 = 100000000 + (n % 1000) * 1000000;
  t.y1 = 100000000 + (n / 1000 % 1500) * 1000000;
  t.x2 = t.x1 + 500000;
  t.y2 = t.y1;
  Tower* stored = InsertEntity(design, sizeof t, Type_Track, &t);
  ReleaseTower(&stored);
}

BOOL CALLBACK FindSpiceConsole(HWND window, LPARAM found) {
  char name[32] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::string(name) != "SPICECONSOLECLASS") return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

void Say(const char* text) {
  std::puts(text);
  std::fflush(stdout);
}

// The item of the project opened as the open command opens it.
bool OpenBoard(HWND frame, const std::string& project, const std::string& item) {
  const std::string itemPath = "\\" + item + "?pcb";
  PendingContainerPath = project.c_str();
  PendingItemPath = itemPath.c_str();
  OpenRequestFlags |= kOpenTakePendingItem | kOpenNamedOrImport;
  CurrentWindowData* before = ActiveWindowData;
  SendMessageA(frame, WM_COMMAND, OpenCommandOfType(102), 0);
  OpenRequestFlags = 0;
  PendingContainerPath = PendingItemPath = nullptr;
  return ActiveWindowData && ActiveWindowData != before && ActiveWindowData->design;
}

// The long roads a user takes on an open board, each as its command takes
// it once its questions are answered with their defaults.
struct Road {
  const char* name;
  void (*take)();
};
// A frame command sent as its menu sends it.
void TakeCommand(UINT id) { SendMessageA(FrameWindow, WM_COMMAND, id, 0); }

const Road kRoads[] = {
    {"autocut", [] { PerformAutocut(AutocutParameters{}); }},
    // View In 3D: the scene's build, then the view.
    {"view3d", [] { TakeCommand(2571); }},
    // Generate CNC Isolation: the contour view's build of the copper groups
    // and the drilling order.
    {"contour", [] { TakeCommand(2690); }},
    // Save of the board changed by one more track.
    {"save",
     [] {
       DrawTrack(ActiveWindowData->design, gTracks + 1);
       RecordDesignChange();
       SavePCBWindow(reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0)));
     }},
};
std::string gRoad;

// The file dialog of the command the work takes, answered with the work's file.
BOOL ChooseBusyFile(LPOPENFILENAME dialog, bool) {
  if (!dialog || !dialog->lpstrFile || gBusyFile.size() >= dialog->nMaxFile) return FALSE;
  std::memcpy(dialog->lpstrFile, gBusyFile.c_str(), gBusyFile.size() + 1);
  return TRUE;
}

// The long work, as the user's command does it.
void BeBusy(HWND frame, UINT, UINT_PTR id, DWORD) {
  KillTimer(frame, id);
  if (gBusyKind == "command" || gBusyKind == "road") {
    if (!OpenBoard(frame, gBusyFile, "Big")) return Say("no board");
    const Road* road = nullptr;
    for (const Road& r : kRoads)
      if (gRoad == r.name) road = &r;
    if (gBusyKind == "road" && !road) return Say("no road");
    Say("busy");
    const int windows = CountDocumentWindows();
    AutocutOutOfMemory = 0;
    if (road)
      road->take();
    else
      SendMessageA(frame, WM_COMMAND, gBusyCommand, 0);
    const bool stopped = gRoad == "autocut" ? AutocutOutOfMemory == kAutocutSessionEnded : pl3::SessionEndRequested();
    // A view whose build the session's end stopped is dropped with it.
    if (pl3::SessionEndRequested() && CountDocumentWindows() > windows) Say("a window was left open");
    Say(stopped ? "stopped" : "finished");
    return Say("idle");
  }
  Say("busy");
  bool stopped = false;
  if (gBusyKind == "open") {
    stopped = !OpenBoard(frame, gBusyFile, "Big");
  } else if (gBusyKind == "pl2") {
    // An earlier-generation board opened as File, Open takes it, answered
    // "With Generated PL3 Symbols": a new board window that the import fills.
    const int windows = CountDocumentWindows();
    PendingContainerPath = gBusyFile.c_str();
    OpenRequestFlags |= kOpenTakePendingItem | kOpenNamedOrImport;
    SendMessageA(frame, WM_COMMAND, 4012, 0);
    OpenRequestFlags = 0;
    PendingContainerPath = nullptr;
    stopped = pl3::SessionEndRequested();
    if (stopped && CountDocumentWindows() > windows) Say("a window was left open");
  } else if (gBusyKind == "netlist") {
    // "Nets", "Import Net", "Tango...", the file chosen in its dialog.
    pl3::SetFileDialogBackend(&ChooseBusyFile);
    const PluginNode* tango = LoadPlugin(PL3_TANGO_PLUGIN);
    if (!tango) return Say("no plug-in");
    // The import's own answer: taken back at the session's end, or kept
    // whole (an end asked for after that answer leaves it whole).
    std::uint32_t result = kImportFatal;
    if (!ImportNetlistWithPlugin(tango, &result)) return Say("no import");
    if (result != kImportStoppedAtSessionEnd && result != kImportOk && result != kImportSupportFileMissing) {
      Say("the import failed");
      return Say("idle");
    }
    stopped = result == kImportStoppedAtSessionEnd;
  } else if (gBusyKind == "decode") {
    auto block = std::make_unique<BitmapImportBlock>();
    LoadBitmapImportFile(*block, gBusyFile.c_str());
    stopped = pl3::SessionEndRequested();
  } else {
    // Insert DXF as its key takes it, the file chosen in its dialog: the
    // import, its undo step, the board's view built and drawn again.
    pl3::SetFileDialogBackend(&ChooseBusyFile);
    CurrentWindowData* board = ActiveWindowData;
    FindCommandOperation("insert.dxf")(static_cast<HWND>(board->Window), *board, 0);
    stopped = pl3::SessionEndRequested();
  }
  Say(stopped ? "stopped" : "finished");
  Say("idle");
}

// PL3_TEST_BACKUP_FAULT makes the next backup fail as it fails for a user:
// "folder" puts a file in the place of the run's backup folder (a folder
// that cannot be written), "disk" lets no file grow (a full disk).
void BreakBackups() {
  const char* fault = std::getenv("PL3_TEST_BACKUP_FAULT");
  if (!fault) return;
  if (std::string(fault) == "folder") {
    const std::string folder = pl3::HostPath(BackupSessionFolder());
    std::filesystem::rename(folder, folder + ".gone");
    std::ofstream(folder) << "not a folder";
  } else if (std::string(fault) == "disk") {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
    const rlimit none{0, 0};
    setrlimit(RLIMIT_FSIZE, &none);
  }
}

// Once the script runs (its hook pumps the timers): whether the program
// holds its work for safe in backups meanwhile.
void ReportBackedUp(HWND frame, UINT, UINT_PTR id, DWORD) {
  KillTimer(frame, id);
  std::printf("backed up: %d\n", pl3::WorkHeldBackedUp() ? 1 : 0);
  std::fflush(stdout);
}

// The script, or the console command typed as a user types it.
void RunWork(HWND frame, UINT, UINT_PTR id, DWORD) {
  KillTimer(frame, id);
  if (!gScript.empty()) {
    BreakBackups();
    SetTimer(frame, 79, 50, &ReportBackedUp);
    RunScript(gScript.c_str());
    return;
  }
  HWND console = nullptr;
  EnumChildWindows(frame, &FindSpiceConsole, reinterpret_cast<LPARAM>(&console));
  if (!console) {
    std::puts("no spice console");
    std::fflush(stdout);
    return;
  }
  for (char c : gSpiceCommand) SendMessageA(console, WM_CHAR, static_cast<unsigned char>(c), 0);
  SendMessageA(console, WM_CHAR, '\r', 0);
}

// The user's work, once the loop runs (the run's backups have started by then).
void Work(HWND frame, UINT, UINT_PTR id, DWORD) {
  KillTimer(frame, id);
  OpenBoard(frame, gProject, gItem);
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
  if (!gScript.empty() || !gSpiceCommand.empty()) SetTimer(frame, 78, 10, &RunWork);
  if (!gBusyKind.empty()) SetTimer(frame, 79, 10, &BeBusy);
}

// ---- Every kind of document -----------------------------------------------------------

std::string gFolder;

void Fail(const std::string& why) {
  std::printf("%s\n", why.c_str());
  std::fflush(stdout);
  PostQuitMessage(3);
}

void Activate(HWND window) { SendMessageA(MDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0); }

// Line n pasted and still on the cursor: its working copy stands in what the
// window shows, and no change is recorded until it is put down.
void PasteInHand(const sessionkinds::Kind& kind, int n) {
  CurrentWindowData* block = ActiveWindowData;
  const pl3::TrackLayout t = sessionkinds::ChangeLine(n);
  Tower* copy = InsertEntity(block->design, sizeof t, kind.line, &t);
  TowerEntity(copy)->flags |= kEntityCopyFlags;
  SelectionInfo* paste = NewSelectionInfo(&block->SelectionList);
  paste->workingCopy = copy;
  paste->flags = kSelectionPrimary;
  block->EditMode = Mode_EditSelection;
}

void WorkOnEveryKind(HWND frame, UINT, UINT_PTR id, DWORD) {
  KillTimer(frame, id);
  SaveShowInitialiseWindowValue(0);  // a new item asks for no description
  std::vector<HWND> windows;
  for (const sessionkinds::Kind& kind : sessionkinds::kKinds) {
    HWND window = sessionkinds::OpenKind(frame, gFolder, kind);
    if (!window) return Fail(std::string("no ") + kind.name);
    windows.push_back(window);
    sessionkinds::DrawLine(kind, 1);
  }
  BackupChangedDocuments(nullptr);
  for (std::size_t i = 0; i < windows.size(); ++i) {
    Activate(windows[i]);
    if (sessionkinds::kKinds[i].type == kItemSchematic) SendMessageA(windows[i], WM_COMMAND, 2289, 0);  // New Page
    sessionkinds::DrawLine(sessionkinds::kKinds[i], 2);
  }
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const std::string contents = sessionkinds::ContentsOf(windows[i]);
    std::FILE* f = std::fopen(sessionkinds::ContentsFile(gFolder, sessionkinds::kKinds[i]).c_str(), "wb");
    if (!f || std::fwrite(contents.data(), 1, contents.size(), f) != contents.size()) return Fail("not written");
    std::fclose(f);
  }
  for (std::size_t i = 0; i < windows.size(); ++i) {
    Activate(windows[i]);
    PasteInHand(sessionkinds::kKinds[i], 3);
  }
  std::puts("ready");
  std::fflush(stdout);
}

void Ready(HWND frame) {
  pl3::CloseWindowOnSignals(frame);
  SetTimer(frame, 77, 10, gFolder.empty() ? &Work : &WorkOnEveryKind);
}

}  // namespace

int main(int argc, char** argv) {
  const bool kinds = argc == 3 && std::string(argv[1]) == "kinds";
  const std::string work = argc >= 6 ? argv[4] : "";
  const bool spice = work == "spice" && argc == 6;
  const bool busy = ((work == "open" || work == "dxf" || work == "decode" || work == "pl2" || work == "netlist") &&
                     argc == 6) ||
                    ((work == "command" || work == "road") && argc == 7);
  if ((argc < 4 || argc > 5) && !kinds && !spice && !busy) {
    std::fputs("usage: pl3_session_end_child <project.p3p> <item> <tracks> [<script.lua> | spice <command> |\n"
               "                             open <project.p3p> | dxf <file.dxf> | decode <image> |\n"
               "                             pl2 <board.PCB> | netlist <file.net> |\n"
               "                             command <project.p3p> <id> | road <project.p3p> <road>]\n"
               "       pl3_session_end_child kinds <folder>\n", stderr);
    return 2;
  }
  pl3::SetProgramArguments(1, argv);
  if (!pl3::StartWindowBackend()) {
    std::fputs(pl3::WindowBackendError(), stderr);
    return 2;
  }
  if (kinds) {
    gFolder = argv[2];
  } else {
    gProject = pl3::ProgramPath(argv[1]);
    gItem = argv[2];
    gTracks = std::atoi(argv[3]);
    if (spice) {
      gSpiceCommand = argv[5];
    } else if (busy) {
      gBusyKind = work;
      gBusyFile = work == "dxf" || work == "netlist" ? argv[5] : pl3::ProgramPath(argv[5]);
      if (work == "command") gBusyCommand = static_cast<UINT>(std::atoi(argv[6]));
      if (work == "road") gRoad = argv[6];
    } else if (argc == 5) {
      gScript = argv[4];
    }
  }
  FrameReadyHook = &Ready;
  // The simulator's host of the build, not beside this program.
  pl3::SetSpiceHostProgram(PL3_SPICE_HOST);
  if (const char* decoder = std::getenv("PL3_TEST_IMAGE_DECODER")) pl3::SetImageDecoderProgram(decoder);
  char commandLine[] = "";
  const int exitCode = WinMain(nullptr, nullptr, commandLine, SW_SHOWDEFAULT);
  pl3::EndChildProcesses();
  pl3::CloseWindowOnSignals(nullptr);
  FreeAllColumnLayouts();
  return exitCode;
}
