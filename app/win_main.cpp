/*
 * Builds the program up in a fixed order, runs it, and takes it down again. WinMain checks the
 * registry before it reads Settings, then either passes the command line to a running instance or
 * goes on to window classes, frame, panes, document and message loop. The steps hand their results
 * on through globals such as CommandLineCopy, Settings and ProgramIconCache, so a step may use
 * only what an earlier one has set. Exits taken before the window classes stand free those globals
 * themselves, while a completed run leaves that to Shutdown.
 */
#include "app/win_main.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/about_box.h"
#include "app/accelerator_edit.h"
#include "app/auto_backup.h"
#include "app/library_window_seams.h"
#include "app/pcb_window_seams.h"
#include "app/library_window_seams.h"
#include "app/schematic_window_seams.h"
#include "app/builtin_commands.h"
#include "app/command_table.h"
#include "app/consoles.h"
#include "app/core_utilities.h"
#include "app/crash_report.h"
#include "app/frame_menus.h"
#include "app/frame_window.h"
#include "app/install_folder.h"
#include "app/owner_drawn_menus.h"
#include "app/recent_projects.h"
#include "app/registry_values.h"
#include "app/settings_block.h"
#include "app/start_values.h"
#include "app/script_seams.h"
#include "app/startup_seams.h"
#include "app/ui_seams.h"
#include "draw/auto_pan.h"
#include "draw/image_cache.h"
#include "draw/ui_colours.h"
#include "objects/colours.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/responder.h"
#include "platform/dynlib.h"
#include "platform/gdi.h"
#include "platform/kernel_files.h"
#include "platform/mdi.h"
#include "platform/reset_hooks.h"
#include "platform/resources.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "scripting/script_list.h"
#include "store/container_store.h"
#include "store/filing_seams.h"
#include "store/filing_settings.h"
#include "store/document_filing.h"

void (*FrameReadyHook)(HWND frame) = nullptr;
// Owned here: StripQuotes allocates it with malloc, so each release goes through std::free and
// sets it back to null.
char* CommandLineCopy = nullptr;
OSVERSIONINFOEX OSVersionInfo{};
HMODULE RichEditModule = nullptr;
HFONT SansSerifFont = nullptr;
HWND SplashWindow = nullptr;
HWND ProjectWindow = nullptr;
void* SpiceAttributes = nullptr;
// Indexed by pane id, not packed. CreatePanes leaves gaps and the slots are null before it runs,
// so code that walks the array has to expect null entries.
DockingPane* FramePanes[11] = {};

namespace {

constexpr char kCorruptRegistry[] = "The Pelmora3 registry settings are corrupt, please reinstall the software.";
constexpr char kProgramCaption[] = "Pelmora3";
constexpr char kResizeClassName[] = "RESIZE_CLASS";

// Forgets the pointers without releasing what they refer to, so Shutdown has to have run first if
// anything was still held.
void ResetStart() {
  CommandLineCopy = nullptr;
  RichEditModule = nullptr;
  SansSerifFont = nullptr;
  SplashWindow = ProjectWindow = nullptr;
  SpiceAttributes = nullptr;
  for (DockingPane*& p : FramePanes) p = nullptr;
  FrameReadyHook = nullptr;
}
// The initialiser runs during static initialisation, before WinMain; the flag exists to give the
// registration call a place to run.
const bool gRegistered = pl3::RegisterGlobalReset(&ResetStart);

void Box(const char* text) { MessageBox(nullptr, text, "Error", MB_OK); }

// Any failure to open counts as missing, a refused access included. CheckRegistry passes null to
// ask about the program's own key instead of one below it.
bool OpensForReading(const char* subkey) {
  HKEY key = nullptr;
  if (OpenProgramRegistryKey(HKEY_CURRENT_USER, subkey, 0, KEY_READ, &key) != static_cast<LONG>(ERROR_SUCCESS))
    return false;
  RegCloseKey(key);
  return true;
}

// 8. The user's key, copied from the machine's when missing.
bool CheckRegistry() {
  // CopyRegistryKey returns nothing, so opening the key a second time is how the start learns
  // whether the copy worked. Only a key that still cannot be opened ends the start.
  if (!OpensForReading(nullptr)) {
    CopyRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane", HKEY_CURRENT_USER);
    if (!OpensForReading(nullptr)) {
      MessageBox(nullptr, kCorruptRegistry, kProgramCaption, MB_OK);
      return false;
    }
  } else if (!OpensForReading("Directories")) {
    // The key exists but lacks its directories. The copy merges into it: values of the same name
    // are overwritten and others stay. Its outcome is not tested, and the start goes on either
    // way.
    CopyRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane", HKEY_CURRENT_USER);
  }
  return true;
}

BOOL CollectIconGroup(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
  auto* ids = reinterpret_cast<std::vector<unsigned>*>(param);
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  // Windows passes an integer resource id in the pointer itself, so a value below 0x10000 is an id
  // and anything else points to a name. A named group is stored as 0 instead of being skipped,
  // which keeps the positions right: a named group followed by 1067 and 1068 gives {0, 1067,
  // 1068}, and 1068 is at index 2.
  ids->push_back(value < 0x10000 ? static_cast<unsigned>(value) : 0u);
  return TRUE;
}

std::vector<unsigned> IconGroups() {
  std::vector<unsigned> ids;
  // A null module means the running executable. The vector keeps the order of the enumeration, on
  // which GetIconGroupIndex relies.
  EnumResourceNamesA(nullptr, RT_GROUP_ICON, &CollectIconGroup, reinterpret_cast<LONG_PTR>(&ids));
  return ids;
}

// 12. Another instance: the path goes to it, it comes to the front, this one ends.
bool HandOverToRunningInstance(int documentKind) {
  // This instance has not created its own frame yet, so a window of this class belongs to another
  // one. The search would find our own frame if it were moved after CreateFrameWindow.
  HWND running = FindWindowA(kFrameClassName, nullptr);
  if (!running) return false;
  // An update file is not handed over. The user is told to close the running program, and this
  // instance still ends, because the function returns true for every window found.
  if (documentKind == 3) {
    MessageBox(running, "You need to close Pelmora3 before running an update file.", kProgramCaption, MB_OK);
  } else if (CommandLineCopy && *CommandLineCopy) {
    // The size counts the terminating zero, so the receiver gets a complete string: "a.p3p" is
    // sent as 6 bytes.
    COPYDATASTRUCT data{kHandOverCode, static_cast<DWORD>(std::strlen(CommandLineCopy) + 1), CommandLineCopy};
    // Sent and not posted: the buffer belongs to this process and has to stay valid until the
    // receiver has handled the message, after which WinMain frees it.
    SendMessageA(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  }
  SetForegroundWindow(running);
  return true;
}

// The window is made with no size. Its class must already be registered and ProgramInstance set,
// or the creation fails and the pane gets a null window.
HWND NewPaneClient(HWND frame, const char* className) {
  return CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, frame,
                         nullptr, ProgramInstance, nullptr);
}

// 27, 28. The panes, and the default arrangement when no layout file can be read.
void CreatePanes(HWND frame, const char* layoutPath) {
  Docking_RegisterClasses();
  Docking_CreateChannelBars(frame);
  DockingPane* document = Docking_CreateDocumentArea(frame, MDIClientWindow);
  // The project window and the two consoles are wrapped, not created, here; WinMain makes them
  // before it calls this function.
  FramePanes[2] = Docking_CreateGenericPane(frame, 2, "Workspace", ProjectWindow);
  FramePanes[0] = Docking_CreateGenericPane(frame, 0, "System Console", SystemConsoleWindow);
  FramePanes[1] = Docking_CreateGenericPane(frame, 1, "Diagram Console", DiagramConsoleWindow);
  FramePanes[3] = Docking_CreateGenericPane(frame, 3, "Component Bin", NewPaneClient(frame, "COMPONENTBINCLASS"));
  FramePanes[4] = Docking_CreateGenericPane(frame, 4, "Layers", NewPaneClient(frame, "LAYERCONTROLCLASS"));
  FramePanes[5] = Docking_CreateGenericPane(frame, 5, "Grids", NewPaneClient(frame, "GRIDCONTROLCLASS"));
  FramePanes[6] = Docking_CreateGenericPane(frame, 6, "Info", NewPaneClient(frame, "INFOCONTROLCLASS"));
  FramePanes[8] = Docking_CreateGenericPane(frame, 8, "Spice Console", NewPaneClient(frame, "SPICECONSOLECLASS"));
  FramePanes[10] = Docking_CreateGenericPane(frame, 10, "Tools", NewPaneClient(frame, "TOOLSPANECLASS"));
  // A layout that loads brings its own root, so none of the splitters and tab groups below are
  // built.
  if (Docking_LoadLayout(layoutPath)) {
    DockingRoot = Docking_Root();
    return;
  }
  // The default arrangement is nested from the inside out: the document with the consoles gives
  // s1, the workspace with s1 gives s2, the info pane with the bin tabs gives s3, and s2 with s3
  // gives the root. The Spice Console and Tools panes exist but are given no place in it.
  DockingPane* consoles = Docking_CreateTabbedPane(frame);
  Docking_AddToTabGroup(consoles, FramePanes[0]);
  Docking_AddToTabGroup(consoles, FramePanes[1]);
  DockingPane* s1 = Docking_CreateSplitter(frame, 4, 150, document, consoles, 1);
  DockingPane* s2 = Docking_CreateSplitter(frame, 2, 200, FramePanes[2], s1, 1);
  DockingPane* bin = Docking_CreateTabbedPane(frame);
  Docking_AddToTabGroup(bin, FramePanes[3]);
  Docking_AddToTabGroup(bin, FramePanes[4]);
  Docking_AddToTabGroup(bin, FramePanes[5]);
  DockingPane* s3 = Docking_CreateSplitter(frame, 1, 230, FramePanes[6], bin, 1);
  DockingRoot = Docking_CreateSplitter(frame, 8, 260, s2, s3, 1);
  Docking_SetRoot(DockingRoot);
}

// 31. The command-line document, or the default workspace.
void OpenCommandLineDocument(HWND frame, int documentKind) {
  // Kinds 0 and 3 fall through to the default workspace, so an update file named when no other
  // instance runs is not opened as a document.
  if (documentKind == 1 || documentKind == 2) {
    // The frame stands painted whole before the document holds the thread
    // for its load.
    UpdateWindow(frame);
    // SendMessage returns after the frame has handled the request, so the path need only stay
    // valid for the call and remains owned by this module.
    SendMessageA(frame, kOpenContainerMessage, reinterpret_cast<WPARAM>(CommandLineCopy), 1);
    return;
  }
  ClearProjectTree();
  LoadWorkspace(DefaultWorkspacePath().c_str());
}

// A modeless dialog standing on its own (the netlist import's log) takes its
// keys as a modal one does: Enter presses its default button, Escape
// cancels, Tab moves between its controls.
bool ModelessDialogMessage(MSG& msg) {
  // A key message names the control that has the focus, so the dialog is found as its top-level
  // ancestor. Messages posted to the thread have no window at all.
  HWND top = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  // Room for the dialog class name and more. A longer class name is cut to 15 characters and
  // cannot compare equal.
  char name[16] = {};
  if (!top || GetClassNameA(top, name, sizeof name) <= 0 || std::strcmp(name, WC_DIALOG) != 0) return false;
  return IsDialogMessageA(top, &msg) != FALSE;
}

int RunMessageLoop() {
  MSG msg{};
  BOOL got;
  // GetMessage returns -1 on an error, which is not zero, so the result is kept in a variable and
  // tested apart; a plain truth test would loop on the failure.
  while ((got = GetMessageA(&msg, nullptr, 0, 0)) != 0) {
    if (got < 0) break;
    // The MDI system keys come first, then dialog keys. A message that either one has consumed
    // must not be translated and dispatched as well, hence the continue.
    if (MDIClientWindow && TranslateMDISysAccel(MDIClientWindow, &msg)) continue;
    if (ModelessDialogMessage(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // A loop that ran dry on the headless backend, or one told to quit at the
  // session's end, leaves the frame standing: it is closed as the user would
  // (at the session's end without a question), and destroyed if a document
  // refuses.
  if (FrameWindow && IsWindow(FrameWindow)) {
    SendMessageA(FrameWindow, WM_CLOSE, 0, 0);
    // Tested again because WM_CLOSE normally destroys the frame, and its handler can clear the
    // global while the message is being sent.
    if (FrameWindow && IsWindow(FrameWindow)) DestroyWindow(FrameWindow);
    return 0;
  }
  return static_cast<int>(msg.wParam);
}

// "RESIZE_CLASS" keeps its place in the start-up order, but no window of it
// is ever made: it is a plain class, erased on every paint.
ATOM RegisterResizeClass(HINSTANCE instance) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &DefWindowProcA;
  wc.hInstance = instance;
  wc.lpszClassName = kResizeClassName;
  // Windows accepts a system colour index plus one in place of a brush handle; the one keeps
  // colour index 0 apart from "no brush".
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
  return RegisterClassA(&wc);
}

// Turns a registration function, given at compile time, into one with a common bool signature, so
// that functions with different return types fit the same table. Zero means failure, as with an
// ATOM.
template <auto Register>
bool Registers(HINSTANCE instance) {
  return Register(instance) != 0;
}

// 17. The window classes in their start-up order, each owner's routine with
// the names it registers; shutdown unregisters the same names.
struct WindowClassGroup {
  bool (*registerClasses)(HINSTANCE);
  // Slots not listed are null and are skipped on shutdown. Three is the largest group, the command
  // bars; a group with more names needs a larger array.
  const char* names[3];
};
// A new window class needs a row here, with the name exactly as its routine registers it. A name
// left out would stay registered after shutdown, and a window created before its row has run would
// fail.
const WindowClassGroup kWindowClasses[] = {
    {&Registers<RegisterFrameClass>, {kFrameClassName}},
    {&Registers<RegisterPCBWindowClass>, {"PCB_CHILD"}},
    {&Registers<RegisterShapeWindowClass>, {"SHAPE_CHILD"}},
    {&Registers<RegisterPadStackWindowClass>, {"PAD_STACK_CHILD"}},
    {&Registers<RegisterSymbolWindowClass>, {"SYMBOL_CHILD"}},
    {&Registers<RegisterResizeClass>, {kResizeClassName}},
    {&Registers<RegisterSchematicSymbolWindowClass>, {"LIBRARY_CHILD"}},
    {&Registers<RegisterSchematicWindowClass>, {"SCHEMATIC_CHILD"}},
    {&Registers<RegisterCellBoxClass>, {"CELLBOX"}},
    {&Registers<RegisterPackageClass>, {"PACKAGE_CHILD"}},
    {&Registers<RegisterCommandBarClasses>, {"COMMANDBARDOCK", "COMMANDBARCLIENT", "COMMANDBAR"}},
    {&Registers<RegisterProjectWindowClass>, {"PROJECTCLASS"}},
    {&Registers<RegisterConsoleClass>, {"CONSOLECLASS"}},
    {&Registers<RegisterComponentBin>, {"COMPONENTBINCLASS"}},
    {&Registers<RegisterLayerControlClass>, {"LAYERCONTROLCLASS"}},
    {&Registers<RegisterGridControl>, {"GRIDCONTROLCLASS"}},
    {&Registers<RegisterInfoControlClass>, {"InfoControlCLASS"}},
    {&Registers<RegisterSpicePlotClass>, {"SPICEPLOT_CHILD"}},
    {&Registers<RegisterSpiceConsoleClass>, {"SPICECONSOLECLASS"}},
    {&Registers<RegisterPropertyGridClasses>, {"PROPERTYGRIDCOMBOBOX", "PROPERTYGRID"}},
    {&Registers<RegisterToolsPaneClass>, {"TOOLSPANECLASS"}},
    {&Registers<RegisterView3DClass>, {"VIEW3D_CHILD"}},
    {&Registers<RegisterContourViewClass>, {"CONTOUR_CHILD"}},
    {&Registers<RegisterLayerStackupClass>, {"LAYERSTACKUP"}},
    {&Registers<RegisterAcceleratorEditClass>, {"ACCELERATOREDIT"}},
};

// Stops at the first class that cannot be registered.
bool RegisterWindowClasses(HINSTANCE instance) {
  for (const WindowClassGroup& group : kWindowClasses)
    if (!group.registerClasses(instance)) return false;
  return true;
}

void UnregisterWindowClasses(HINSTANCE instance) {
  // Names whose registration was never reached do no harm: unregistering an unknown class just
  // fails, and the result is ignored.
  for (const WindowClassGroup& group : kWindowClasses)
    for (const char* name : group.names)
      if (name) UnregisterClassA(name, instance);
}

// Runs after the message loop, once the frame is gone. Settings is saved early but freed close to
// the end, and CoUninitialize comes last to balance the CoInitializeEx at the top of WinMain. Most
// globals are set to null after their release so that no stale pointer remains.
void Shutdown(HINSTANCE instance) {
  // A run ended before the splash's timer fired leaves it standing.
  if (SplashWindow && IsWindow(SplashWindow)) DestroyWindow(SplashWindow);
  SplashWindow = nullptr;
  StopAutoBackup();
  FreeCommandTables();
  FreeScriptLists();
  if (SansSerifFont) DeleteObject(SansSerifFont);
  SansSerifFont = nullptr;
  // Has to come before FreeSettings below, which releases the block written here.
  SaveSettings(Settings);
  SaveAutoPanOptions();
  FreeToolbars();
  Docking_Shutdown();
  DockingRoot = nullptr;
  DestroyUIColours();
  FreeThemeFunctions();
  DestroyImageCache(ProgramIconCache);
  ProgramIconCache = nullptr;
  // The library holds the window procedure of the rich edit controls, so it may be unloaded only
  // when no such control is left.
  if (RichEditModule) FreeLibrary(RichEditModule);
  RichEditModule = nullptr;
  // Windows refuses to unregister a class while a window of it exists, so the toolbars and the
  // docking windows are shut down first.
  UnregisterWindowClasses(instance);
  SaveMRUList();
  FreePlugins();
  FreeSpiceAttributes(SpiceAttributes);
  SpiceAttributes = nullptr;
  ShutdownFilingSystem();
  std::free(CommandLineCopy);
  CommandLineCopy = nullptr;
  FreeSettings(Settings);
  Settings = nullptr;
  CoUninitialize();
}

}  // namespace

char* StripQuotes(const char* text) {
  if (!text) return nullptr;
  const std::size_t n = std::strlen(text);
  // Removing characters can only shorten the text, so the source length plus the zero is always
  // enough. A quoted path of 10 characters has n = 12: 13 bytes are allocated, and 10 characters
  // and the zero are written. The caller releases the copy with std::free.
  auto* copy = static_cast<char*>(std::malloc(n + 1));
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (text[i] != '"') copy[k++] = text[i];
  copy[k] = '\0';
  return copy;
}

// Works on one key level and calls itself for each key below, with the open handles as the new
// roots. Values are written over existing ones of the same name; nothing in the destination is
// deleted.
void CopyRegistryKey(HKEY sourceRoot, const char* subkey, HKEY destinationRoot) {
  HKEY source = nullptr, destination = nullptr;
  if (RegOpenKeyEx(sourceRoot, subkey, 0, KEY_READ, &source) != ERROR_SUCCESS) {
    Box("Error opening source key");
    return;
  }
  if (RegCreateKeyEx(destinationRoot, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                     &destination, nullptr) != ERROR_SUCCESS) {
    Box("Error creating destination key");
    RegCloseKey(source);
    return;
  }
  DWORD subKeys = 0, longestKey = 0, values = 0, longestName = 0, longestData = 0;
  if (RegQueryInfoKey(source, nullptr, nullptr, nullptr, &subKeys, &longestKey, nullptr, &values, &longestName,
                      &longestData, nullptr, nullptr) != ERROR_SUCCESS) {
    Box("Error querying source key");
  } else {
    // One buffer serves value names and key names alike. The lengths reported leave out the
    // terminating zero, so with a longest value name of 11 and a longest key name of 20 it holds
    // 33 characters, enough for either.
    std::vector<char> name(longestName + longestKey + 2);
    // The extra byte keeps the buffer from being empty when the key has no value data.
    std::vector<BYTE> data(longestData + 1);
    bool ok = true;
    for (DWORD i = 0; ok; ++i) {
      // Both sizes are in and out parameters: each call replaces them with the length it found.
      // Without the reset, one short value would make the next longer one fail.
      DWORD nameLength = static_cast<DWORD>(name.size()), dataSize = static_cast<DWORD>(data.size()), type = 0;
      const LSTATUS r = RegEnumValue(source, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize);
      if (r == ERROR_NO_MORE_ITEMS) break;
      if (r != ERROR_SUCCESS) {
        Box("Error enumerating values");
        ok = false;
      } else if (RegSetValueEx(destination, name.data(), 0, type, data.data(), dataSize) != ERROR_SUCCESS) {
        Box("Error creating destination value");
        ok = false;
      }
    }
    // Starts with the flag of the value loop, so no sub key is copied after a value has failed.
    for (DWORD i = 0; ok; ++i) {
      DWORD nameLength = static_cast<DWORD>(name.size());
      const LSTATUS r = RegEnumKeyEx(source, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr);
      if (r == ERROR_NO_MORE_ITEMS) break;
      if (r != ERROR_SUCCESS) {
        Box("Error enumerating sub keys");
        break;
      }
      // The name is relative to the handle, so each call goes one level down. Every level has its
      // own buffers, and this level's handles stay open until its loop is done.
      CopyRegistryKey(source, name.data(), destination);
    }
  }
  RegCloseKey(source);
  RegCloseKey(destination);
}

int GetIconGroupIndex(unsigned id) {
  // Named groups take part as zeros, so the result is a position among all groups. An id that is
  // not found gives -1.
  const std::vector<unsigned> ids = IconGroups();
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == id) return static_cast<int>(i);
  return -1;
}

void RegisterShellFileTypes() {
  // Stays empty when the directories key cannot be opened, which the folder check below relies on.
  char install[2048] = "";
  HKEY key = nullptr;
  // Creating a key that exists merely opens it. Only its presence is wanted, so the handle is
  // closed at once.
  if (CreateProgramRegistryKey(HKEY_CURRENT_USER, "Initialisation", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                               nullptr, &key, nullptr) == static_cast<LONG>(ERROR_SUCCESS))
    RegCloseKey(key);
  if (OpenProgramRegistryKey(HKEY_CURRENT_USER, "Directories", 0, KEY_READ, &key) == static_cast<LONG>(ERROR_SUCCESS)) {
    ReadRegistryText(key, "InstallPath", install, sizeof install);
    RegCloseKey(key);
  }
  const std::string backups = std::string(install) + "\\Auto Backups";
  // No install folder set: no folder of the root is made for it.
  if (*install && GetFileAttributes(backups.c_str()) == INVALID_FILE_ATTRIBUTES)
    CreateDirectory(backups.c_str(), nullptr);
  struct FileType {
    const char* name;
    unsigned icon;
    const char* extension;
  };
  const FileType types[] = {{"PL3ProjectFile", 1067, ".p3p"}, {"PL3LibraryFile", 1068, ".p3l"}};
  // A null value name writes the key's default value. The size of a REG_SZ includes the zero, so
  // "PL3ProjectFile" is stored with 15 bytes.
  auto setDefault = [](HKEY k, const std::string& value) {
    RegSetValueEx(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                  static_cast<DWORD>(value.size() + 1));
  };
  for (const FileType& t : types) {
    HKEY typeKey = nullptr;
    // A type whose key cannot be created is skipped, and the next one is still tried.
    if (RegCreateKeyEx(HKEY_CLASSES_ROOT, t.name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &typeKey,
                       nullptr) != ERROR_SUCCESS)
      continue;
    HKEY icon = nullptr;
    if (RegCreateKeyEx(typeKey, "DefaultIcon", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &icon,
                       nullptr) == ERROR_SUCCESS) {
      char text[2200];
      // The shell reads a number of 0 or more after the comma as the position of the icon in the
      // file, not as its resource id; that is why the id is converted first.
      std::snprintf(text, sizeof text, "%s\\pl3.exe,%d", install, GetIconGroupIndex(t.icon));
      setDefault(icon, text);
      RegCloseKey(icon);
    }
    HKEY command = nullptr;
    if (RegCreateKeyEx(typeKey, "Shell\\Open\\Command", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                       &command, nullptr) == ERROR_SUCCESS) {
      setDefault(command, std::string(install) + "\\pl3.exe %1");
      RegCloseKey(command);
    }
    RegCloseKey(typeKey);
    HKEY extension = nullptr;
    // The extension's default value names the type key, and through that name the shell finds the
    // icon and the open command set above.
    if (RegCreateKeyEx(HKEY_CLASSES_ROOT, t.extension, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                       &extension, nullptr) == ERROR_SUCCESS) {
      setDefault(extension, t.name);
      RegCloseKey(extension);
    }
  }
}

int CommandLineDocumentKind(const char* path) {
  if (!path) return 0;
  const char* slash = std::strrchr(path, '\\');
  // The dot is searched for after the last backslash, so a dot in a folder name does not count:
  // "C:\v1.2\board" gives 0, while "C:\v1.2\Board.P3P" gives 1. The comparison ignores case.
  const char* dot = std::strrchr(slash ? slash : path, '.');
  if (!dot) return 0;
  if (pl3::EqualsNoCase(dot, ".p3p")) return 1;
  if (pl3::EqualsNoCase(dot, ".p3l")) return 2;
  if (pl3::EqualsNoCase(dot, ".p3u")) return 3;
  return 0;
}

namespace {

// A start that ends before the frame exists frees the menu images it loaded.
void DropProgramIconCache() {
  DestroyImageCache(ProgramIconCache);
  ProgramIconCache = nullptr;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  // 1 to 7.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  InitCommonControls();
  ProgramIconCache = NewImageCache();
  // Zeros stand for groups known by name, which cannot be loaded by id and are left out of the
  // cache.
  for (unsigned id : IconGroups())
    if (id) AddIconToImageCache(ProgramIconCache, id, 16, 16);
  // The cache prepares its work bitmap when it first draws (a menu opened),
  // not on the way to the frame.
  LoadThemeFunctions();
  // The call reads this field to learn which structure it was given, so it must be set beforehand.
  OSVersionInfo.dwOSVersionInfoSize = sizeof OSVersionInfo;
  GetVersionExA(&OSVersionInfo);
  SetUnhandledExceptionFilter(&CrashExceptionFilter);
  // Loading the library registers the rich edit window class. The handle is kept so that the class
  // lasts until Shutdown.
  RichEditModule = LoadLibrary("riched20.dll");
  CommandLineCopy = StripQuotes(commandLine);
  // 8.
  if (!CheckRegistry()) {
    // Only the command line and the icon cache need freeing here, since Settings has not been read
    // yet.
    std::free(CommandLineCopy);
    CommandLineCopy = nullptr;
    DropProgramIconCache();
    return -1;
  }
  // 9 to 11.
  Settings = ReadSettings();
  ApplyCompressionSettings(Settings);
  // The folders are read now: the key bindings file lies in the configuration folder.
  LoadDirectories();
  BuildScriptList();
  BuildBomScriptList();
  RegisterCommands();
  // 12.
  const int documentKind = CommandLineDocumentKind(CommandLineCopy);
  // Comes before the file types, the window classes and the splash, so a second instance leaves
  // without showing a window of its own or touching the shell's entries.
  if (HandOverToRunningInstance(documentKind)) {
    std::free(CommandLineCopy);
    CommandLineCopy = nullptr;
    FreeSettings(Settings);
    Settings = nullptr;
    DropProgramIconCache();
    return 0;
  }
  // 13 to 16.
  RegisterShellFileTypes();
  if (!NetFS_IsInitialised()) NetFS_Initialise();
  // Every item opened from now on is brought up to the current layout first.
  SetLoadedItemUpgrade(&ConvertPl2ProjectTree);
  InitUIColours();
  ClearMRUList();
  // Needed before any window is made; NewPaneClient passes it on when it creates the pane
  // contents.
  ProgramInstance = instance;
  // 17.
  if (!RegisterWindowClasses(instance)) {
    std::free(CommandLineCopy);
    CommandLineCopy = nullptr;
    FreeSettings(Settings);
    Settings = nullptr;
    DropProgramIconCache();
    return 0;
  }
  // 18, 19.
  SplashWindow = CreateDialogParamA(instance, "ABOUTDLG", nullptr, &SplashDlgProc, 0);
  if (SplashWindow) {
    // The splash only shows: it never takes a click or a key from a box
    // that start-up shows over it.
    EnableWindow(SplashWindow, FALSE);
    // Shown without being activated, and the position call below changes only its place in the
    // window order, neither size nor focus.
    ShowWindow(SplashWindow, SW_SHOWNA);
    SetWindowPos(SplashWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  if (CheckInstallFolder(Settings ? Settings->InstallPath : nullptr)) LoadPlugins();
  // 20 to 22.
  SetFrameDestroyer(&DestroyWindow);
  HWND frame = CreateFrameWindow(instance, nullptr);
  if (!frame) {
    MessageBox(nullptr, "Unable to create Frame Window", "WinMain Error", MB_OK | MB_ICONSTOP);
    return 0;
  }
  AttachTabBar(MDIClientWindow);
  // The show command given by the system counts only when no earlier placement could be restored.
  if (!RestoreWindowPlacement()) ShowWindow(frame, showCommand);
  // 23, 24.
  CommandBars_CreateTooltip(frame);
  CreateToolbars(frame);
  // This window and the consoles become the contents of panes, so they have to exist before
  // CreatePanes runs.
  ProjectWindow = CreateProjectWindow();
  CreateConsoles();
  LoadAutoPanOptions();
  if (!CreateFrameStatusBar(frame)) {
    MessageBox(frame, "Unable to create Status Bar", "WinMain Error", MB_OK | MB_ICONSTOP);
    return 0;
  }
  // 25, 26.
  ChangeMenu(0);
  ShowWindow(StatusBarWindow, SW_SHOW);
  // The splash's time is counted from here, with most of the frame built, and not from the moment
  // it appeared.
  if (SplashWindow) SetTimer(SplashWindow, kAboutTimer, kSplashMs, nullptr);
  // A height of 0 asks for the default size and a weight of 400 is normal. Shutdown deletes the
  // font.
  SansSerifFont = CreateFontA(0, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 3, 0, "MS Sans Serif");
  char layoutPath[2200];
  std::snprintf(layoutPath, sizeof layoutPath, "%s\\dockingwindows.xml",
                Settings && Settings->ConfigurationPath ? Settings->ConfigurationPath : "");
  // 27 to 29.
  CreatePanes(frame, layoutPath);
  RECT client{};
  GetClientRect(frame, &client);
  Docking_InitLayout(&client);
  // The frame had no panes when it was first sized. This message makes it handle its size again
  // now that they exist, with the width in the low word and the height in the high word.
  SendMessageA(frame, WM_SIZE, 0, MAKELPARAM(client.right - client.left, client.bottom - client.top));
  // 30 to 32.
  StartSpice();
  LoadLastDirectories(Settings ? Settings->ProjectPath : nullptr, Settings ? Settings->LibraryPath : nullptr);
  ReadAutoBackupSettings();
  // Comes after the panes, the last directories and the backup settings, so that the document
  // loads into a finished frame.
  OpenCommandLineDocument(frame, documentKind);
  char spice[2200];
  std::snprintf(spice, sizeof spice, "%s\\spiceattributes.xml", Settings && Settings->SpiceFolder ? Settings->SpiceFolder : "");
  SpiceAttributes = ReadSpiceAttributes(spice);
  if (FrameReadyHook) FrameReadyHook(frame);
  // The backups: what stopped runs left is offered, and this run's start.
  // (After the hook, through which the program hears signals: a session that
  // ends while a question is up still ends in order.)
  StartAutoBackup(frame);
  // 33.
  const int exitCode = RunMessageLoop();
  Shutdown(instance);
  return exitCode;
}
