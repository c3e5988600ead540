// The program run in process from WinMain to its exit: a start without the
// user's registry branch, the console's banner, what quitting saves and in
// which order (the docking layout, "PL3.CFG", the placement, the settings,
// the auto-pan options, the recently used list), and a document that refuses
// to close keeps the frame and everything unsaved.
//
// The docking layout file is the docking framework's; this test stands in
// for it and notes the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/consoles.h"
#include "app/core_utilities.h"
#include "app/frame_window.h"
#include "app/registry_values.h"
#include "app/settings_block.h"
#include "app/about_box.h"
#include "app/recent_projects.h"
#include "app/start_values.h"
#include "app/ui_seams.h"
#include "app/win_main.h"
#include "draw/auto_pan.h"
#include "draw/ui_colours.h"
#include "platform/controls.h"
#include "platform/kernel_files.h"
#include "platform/mdi.h"
#include "platform/registry.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/filing_seams.h"
#include "store/tower.h"
#include "tests/support/test_paths.h"

namespace {

std::vector<std::string> gJournal;
std::string gConfigurationFile;  // the host path of PL3.CFG
bool gRefuse = false;
bool gRefusalChecked = false;

void ResetJournal() {
  gJournal.clear();
  gConfigurationFile.clear();
  gRefuse = false;
  gRefusalChecked = false;
}
const bool gRegistered = pl3::RegisterGlobalReset(&ResetJournal);

// Every value written; "PL3.CFG" is noted before the first write that finds
// the file made.
void NoteValue(const char* name) {
  const bool noted = std::find(gJournal.begin(), gJournal.end(), "PL3.CFG") != gJournal.end();
  if (!noted && !gConfigurationFile.empty() && std::filesystem::exists(gConfigurationFile))
    gJournal.push_back("PL3.CFG");
  gJournal.push_back(name);
}

LRESULT CALLBACK DocumentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_CLOSE && gRefuse) return 0;
  return DefMDIChildProcA(w, m, wp, lp);
}

// The journal cut to the first write of each name the test follows.
std::vector<std::string> Followed() {
  const std::vector<std::string> followed = {"docking", "PL3.CFG", "DefaultWindowPlacement", "CompressionLevel",
                                             "AutoPanOptions", "MRUProject1", "MRUProject2"};
  std::vector<std::string> out;
  for (const std::string& entry : gJournal)
    if (std::find(followed.begin(), followed.end(), entry) != followed.end() &&
        std::find(out.begin(), out.end(), entry) == out.end())
      out.push_back(entry);
  return out;
}

void StartJournal() {
  gConfigurationFile = pl3::HostPath(std::string(DirectoryBuffer(ConfigurationFolder)) + "\\PL3.CFG");
  std::filesystem::remove(gConfigurationFile);
  pl3::SetRegistryValueObserverForTests(&NoteValue);
  AddToMRUList("C:\\p\\", "one.p3p", "pcb");
  AddToMRUList("C:\\p\\", "two.p3p", "pcb");
}

TEST(ProgramRun, WithoutTheUserBranchTheMachineBranchIsCopiedAndTheStartGoesOn) {
  RegDeleteTree(HKEY_CURRENT_USER, "SOFTWARE\\Corvane");
  static std::string banner;
  static bool frameMade = false;
  banner.clear();
  frameMade = false;
  FrameReadyHook = [](HWND frame) {
    frameMade = IsWindow(frame);
    if (ProgramLog.list && SendMessageA(ProgramLog.list, LB_GETCOUNT, 0, 0) > 0) {
      const auto* line = reinterpret_cast<const ConsoleLine*>(SendMessageA(ProgramLog.list, LB_GETITEMDATA, 0, 0));
      char text[512] = "";
      if (line) FormatConsoleLineText(*line, text, sizeof text);
      banner = text;
    }
    PostMessageA(frame, WM_CLOSE, 0, 0);
  };
  char line[] = "";
  EXPECT_EQ(WinMain(nullptr, nullptr, line, SW_SHOW), 0);
  EXPECT_TRUE(frameMade);
  HKEY key = nullptr;
  ASSERT_EQ(OpenProgramRegistryKey(HKEY_CURRENT_USER, "Directories", 0, KEY_READ, &key), 0);
  RegCloseKey(key);
  const std::string start = "Pelmora3 started 3.00.0001 (Built on ";
  EXPECT_EQ(banner.rfind(start, 0), 0u) << banner;
  EXPECT_EQ(banner.substr(start.size()), std::string(GetBuildDateText()) + ")");
}

TEST(Quit, SavesTheLayoutsTheSettingsAndTheRecentListInTheirOrder) {
  FrameReadyHook = [](HWND frame) {
    StartJournal();
    PostMessageA(frame, WM_CLOSE, 0, 0);
  };
  char line[] = "";
  EXPECT_EQ(WinMain(nullptr, nullptr, line, SW_SHOW), 0);
  const std::vector<std::string> expected = {"docking", "PL3.CFG", "DefaultWindowPlacement", "CompressionLevel",
                                             "AutoPanOptions", "MRUProject1", "MRUProject2"};
  EXPECT_EQ(Followed(), expected);
  EXPECT_EQ(std::count(gJournal.begin(), gJournal.end(), "AutoPanOptions"), 1) << "saved once, by WinMain";
  EXPECT_TRUE(std::filesystem::exists(gConfigurationFile));
}

TEST(ProgramRun, TheAutoPanOptionsAndInterfaceColoursLastFromStartToQuit) {
  HKEY key = nullptr;
  ASSERT_EQ(CreateProgramRegistryKey(HKEY_CURRENT_USER, "Initialisation", 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_ALL_ACCESS, nullptr, &key, nullptr),
            static_cast<LONG>(ERROR_SUCCESS));
  RegCloseKey(key);
  SetRegistryString("Initialisation\\AutoPanOptions", "0 300 40");
  static bool checked = false;
  checked = false;
  FrameReadyHook = [](HWND frame) {
    EXPECT_EQ(AutoPanOptions.enabled, 0);
    EXPECT_EQ(AutoPanOptions.initialDelay, 300);
    EXPECT_EQ(AutoPanOptions.repeatPeriod, 40);
    EXPECT_EQ(AutoPanOptions.panSize, 12) << "a missing field keeps its default";
    EXPECT_NE(GetUIColourBrush(20), nullptr);
    AutoPanOptions.panSize = 33;
    StartJournal();
    checked = true;
    PostMessageA(frame, WM_CLOSE, 0, 0);
  };
  char line[] = "";
  EXPECT_EQ(WinMain(nullptr, nullptr, line, SW_SHOW), 0);
  ASSERT_TRUE(checked);
  char* stored = GetRegistryString("Initialisation\\AutoPanOptions");
  ASSERT_NE(stored, nullptr);
  EXPECT_STREQ(stored, "0 300 40 23 33");
  std::free(stored);
  EXPECT_EQ(std::count(gJournal.begin(), gJournal.end(), "AutoPanOptions"), 1);
  EXPECT_EQ(GetUIColourBrush(20), nullptr) << "the colours are freed at the end";
}

// "RESIZE_CLASS" is registered with the editors' classes while the program
// runs, and unregistered at its end.
TEST(ProgramRun, TheResizeClassLivesAsLongAsTheProgram) {
  static bool registered = false;
  registered = false;
  FrameReadyHook = [](HWND frame) {
    WNDCLASSA wc{};
    registered = GetClassInfoA(ProgramInstance, "RESIZE_CLASS", &wc) && wc.lpfnWndProc == &DefWindowProcA;
    PostMessageA(frame, WM_CLOSE, 0, 0);
  };
  char line[] = "";
  EXPECT_EQ(WinMain(nullptr, nullptr, line, SW_SHOW), 0);
  EXPECT_TRUE(registered);
  WNDCLASSA after{};
  EXPECT_FALSE(GetClassInfoA(ProgramInstance, "RESIZE_CLASS", &after));
}

// The window classes in the order the start registers them.
const char* const kClassOrder[] = {
    "PCB_EDITOR",     "PCB_CHILD",        "SHAPE_CHILD",       "PAD_STACK_CHILD",  "SYMBOL_CHILD",
    "RESIZE_CLASS",   "LIBRARY_CHILD",    "SCHEMATIC_CHILD",   "CELLBOX",          "PACKAGE_CHILD",
    "COMMANDBARDOCK", "COMMANDBARCLIENT", "COMMANDBAR",        "PROJECTCLASS",     "CONSOLECLASS",
    "COMPONENTBINCLASS", "LAYERCONTROLCLASS", "GRIDCONTROLCLASS", "InfoControlCLASS", "SPICEPLOT_CHILD",
    "SPICECONSOLECLASS", "PROPERTYGRIDCOMBOBOX", "PROPERTYGRID", "TOOLSPANECLASS",  "VIEW3D_CHILD",
    "CONTOUR_CHILD",  "LAYERSTACKUP",     "ACCELERATOREDIT"};

bool ClassRegistered(const char* name) {
  WNDCLASSA wc{};
  return GetClassInfoA(ProgramInstance, name, &wc) != 0;
}

// Every class of the start is registered while the program runs and none is
// left at its end.
TEST(ProgramRun, EveryWindowClassLivesAsLongAsTheProgram) {
  static std::vector<std::string> missing;
  missing.clear();
  FrameReadyHook = [](HWND frame) {
    for (const char* name : kClassOrder)
      if (!ClassRegistered(name)) missing.push_back(name);
    PostMessageA(frame, WM_CLOSE, 0, 0);
  };
  char line[] = "";
  EXPECT_EQ(WinMain(nullptr, nullptr, line, SW_SHOW), 0);
  EXPECT_TRUE(missing.empty()) << missing.front();
  for (const char* name : kClassOrder) EXPECT_FALSE(ClassRegistered(name)) << name << " outlives the program";
}

// A class that cannot be registered (its name taken) ends the start at once
// with 0 and no message: the classes before it in the order are registered,
// none after it, and no frame is made. The classes that share one routine
// (the command bars, the property grid) are left out as blockers.
TEST(ProgramRun, AClassThatCannotBeRegisteredEndsTheStartWhereItStandsInTheOrder) {
  const std::size_t count = std::size(kClassOrder);
  for (std::size_t blocked = 0; blocked < count; ++blocked) {
    const std::string name = kClassOrder[blocked];
    if (name.rfind("COMMANDBAR", 0) == 0 || name.rfind("PROPERTYGRID", 0) == 0) continue;
    SCOPED_TRACE(name);
    pl3::ResetGlobalStateForTests();
    WNDCLASSA taken{};
    taken.lpfnWndProc = &DefWindowProcA;
    taken.lpszClassName = name.c_str();
    ASSERT_NE(RegisterClassA(&taken), 0);
    static bool framed;
    framed = false;
    FrameReadyHook = [](HWND frame) {
      framed = true;
      PostMessageA(frame, WM_CLOSE, 0, 0);
    };
    pl3::ClearResponderRecords();
    char line[] = "";
    EXPECT_EQ(WinMain(nullptr, nullptr, line, SW_SHOW), 0);
    EXPECT_FALSE(framed);
    EXPECT_TRUE(pl3::ResponderRecords().empty()) << "no message";
    EXPECT_EQ(CommandLineCopy, nullptr);
    EXPECT_EQ(Settings, nullptr);
    for (std::size_t i = 0; i < count; ++i) {
      if (i == blocked) continue;
      EXPECT_EQ(ClassRegistered(kClassOrder[i]), i < blocked) << kClassOrder[i];
    }
    for (const char* n : kClassOrder) UnregisterClassA(n, nullptr);
  }
  FrameReadyHook = nullptr;
}

TEST(Quit, ADocumentThatRefusesToCloseKeepsTheFrameAndNothingIsSaved) {
  FrameReadyHook = [](HWND frame) {
    StartJournal();
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DocumentProc;
    wc.lpszClassName = "RefusingDocument";
    RegisterClassA(&wc);
    MDICREATESTRUCTA mcs{"RefusingDocument", "Board", nullptr, 0, 0, 100, 80, 0, 0};
    HWND document =
        reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    ASSERT_NE(document, nullptr);
    gRefuse = true;
    EXPECT_EQ(SendMessageA(frame, WM_CLOSE, 0, 0), 1);
    EXPECT_TRUE(IsWindow(frame));
    EXPECT_TRUE(IsWindow(document));
    EXPECT_EQ(gJournal, std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(gConfigurationFile));
    gRefusalChecked = true;
    // The document agrees the second time; the run then ends as usual.
    gRefuse = false;
    PostMessageA(frame, WM_CLOSE, 0, 0);
  };
  char line[] = "";
  EXPECT_EQ(WinMain(nullptr, nullptr, line, SW_SHOW), 0);
  EXPECT_TRUE(gRefusalChecked);
  ASSERT_FALSE(Followed().empty());
  EXPECT_EQ(Followed().front(), "docking");
}

// A PL3.CFG image of one top entity of `code` under a header naming `headerCode`,
// cut to `length` bytes (all of it when longer).
std::string ConfigurationImage(std::uint16_t headerCode, std::uint16_t code, std::size_t length) {
  std::string bytes(8 + 12 + 20 + 16, '\0');
  const auto put = [&bytes](std::size_t at, std::uint32_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  };
  put(0, 1, 4);           // entity count
  put(4, headerCode, 4);  // the code the top entity is filed under
  put(8, 1, 4);           // entity number
  put(12, 0x10, 4);       // its saved address
  put(16, 36, 4);         // record size: node header and payload
  put(20 + 2, code, 2);
  put(20 + 12, 16, 4);  // payload size
  return bytes.substr(0, length);
}

// Entities of `code` at the top level, found by a walk as any later one goes.
int TopLevelEntitiesOf(std::uint16_t code) {
  Tower* search = NewTower(0);
  LastLevel(search).typeCode = code;
  ResetTowerSearch(search, kSearchMatch);
  int count = 0;
  while (FindNextEntity(search)) ++count;
  ReleaseTower(&search);
  return count;
}

// A damaged PL3.CFG at start-up: the message and the built-in options, the
// start goes on, nothing of the file stays in the store, and walks over the
// store afterwards find what they should (a top entity of another code
// filed under the configuration's code once stayed, or was freed and left
// linked, so that the next walk read a freed node).
TEST(ProgramRun, ADamagedConfigurationFileLeavesTheStoreWhole) {
  static std::string path;
  FrameReadyHook = [](HWND frame) {
    path = pl3::HostPath(std::string(DirectoryBuffer(ConfigurationFolder)) + "\\PL3.CFG");
    PostMessageA(frame, WM_CLOSE, 0, 0);
  };
  char line[] = "";
  ASSERT_EQ(WinMain(nullptr, nullptr, line, SW_SHOW), 0);
  ASSERT_FALSE(path.empty());
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"a top entity of another code", ConfigurationImage(10000, 9876, 100)},
      {"a top entity of the Null Entry's code", ConfigurationImage(10000, 0, 100)},
      {"cut inside its record", ConfigurationImage(10000, 10000, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pl3::ResetGlobalStateForTests();  // each run starts as the program does
    pl3test::WriteFileBytes(path, c.bytes);
    static bool walked = false;
    walked = false;
    FrameReadyHook = [](HWND frame) {
      const auto& records = pl3::ResponderRecords();
      EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const pl3::ResponderRecord& r) {
        return r.text.rfind("Unable to load configuration file \"", 0) == 0 &&
               r.text.find("\". Using defaults") != std::string::npos;
      }));
      EXPECT_EQ(TopLevelEntitiesOf(10000), 0);
      EXPECT_EQ(TopLevelEntitiesOf(9876), 0);
      Tower* all = NewTower(0);
      ResetTowerSearch(all, kSearchAny);
      while (FindNextEntity(all)) {
      }
      ReleaseTower(&all);
      walked = true;
      PostMessageA(frame, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(WinMain(nullptr, nullptr, line, SW_SHOW), 0);
    EXPECT_TRUE(walked);
  }
  std::filesystem::remove(path);
}

}  // namespace

// The docking framework's layout file, noted.
int Docking_LoadLayout(const char*) { return 0; }
void Docking_SaveLayout(const char* path) {
  if (path && std::string(path).ends_with("\\dockingwindows.xml")) gJournal.push_back("docking");
}
