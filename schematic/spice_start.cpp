#include "schematic/spice_start.h"

#include <cstdlib>
#include <string>

#include "app/core_utilities.h"
#include "app/frame_window.h"
#include "app/settings_block.h"
#include "objects/type_codes.h"
#include "platform/dynlib.h"
#include "schematic/spice_window_seams.h"
#include "store/tower.h"

SpiceEntryPoints SpiceEntries{};

namespace {

const char* InstallFolder() { return Settings && Settings->InstallPath ? Settings->InstallPath : ""; }

// Why the start could not load the simulator, and whether a command was
// refused for it since.
std::string gUnavailable;
bool gUnavailableSaid = false;

void ReportUnavailable(const std::string& reason) {
  const std::string line = "SPICE simulator not available: " + reason + ".";
  AppendSpiceConsoleText(line.c_str());
  gUnavailable = reason;
  gUnavailableSaid = false;
}

// Looks an entry up; a missing one stays null and is named on the console,
// and only the calls through it are not made.
template <typename T>
void BindEntry(HMODULE module, const char* name, T* slot) {
  *slot = reinterpret_cast<T>(GetProcAddress(module, name));
  if (!*slot) AppendSpiceConsoleText(("SPICE simulator entry missing: " + pl3::LastDynlibError() + ".").c_str());
}

// Looks the entries up in their fixed order.
SpiceEntryPoints BindEntries(HMODULE module) {
  SpiceEntryPoints e{};
  BindEntry(module, "Spice_RedirectIO", &e.RedirectIO);
  BindEntry(module, "Spice_Initialise", &e.Initialise);
  BindEntry(module, "Spice_ExecuteCommand", &e.ExecuteCommand);
  BindEntry(module, "Spice_SetSourceCircuit", &e.SetSourceCircuit);
  BindEntry(module, "Spice_SetNewViewportCreateProc", &e.SetNewViewportCreateProc);
  BindEntry(module, "Spice_Redraw", &e.Redraw);
  BindEntry(module, "Spice_Resize", &e.Resize);
  BindEntry(module, "Spice_ZoomIn", &e.ZoomIn);
  BindEntry(module, "Spice_ZoomOut", &e.ZoomOut);
  BindEntry(module, "Spice_ResetView", &e.ResetView);
  BindEntry(module, "Spice_SetLibraryFolder", &e.SetLibraryFolder);
  return e;
}

// A start that waits for the simulator's host to answer.
bool gStartWaits = false;

}  // namespace

void StartSpice() {
  static bool registered = false;
  if (!registered) pl3::RegisterSpiceBinding();
  registered = true;
  SpiceEntries = SpiceEntryPoints{};
  gUnavailable.clear();
  gUnavailableSaid = false;
  // The simulator's host loads the library while the program goes on to
  // its first frame; the rest of the start follows once the host answers.
  gStartWaits = true;
  pl3::StartSpiceHost(&FinishStartingSpice);
}

void FinishStartingSpice() {
  if (!gStartWaits) return;
  gStartWaits = false;
  char* path = FormatNewString("%s\\ngspice.dll", InstallFolder());
  HMODULE module = LoadLibrary(path);
  std::free(path);
  if (!module) {
    ReportUnavailable(pl3::LastDynlibError());
    return;
  }
  // The library stays loaded for the rest of the run, whatever entries it has.
  SpiceEntries = BindEntries(module);
  const SpiceEntryPoints& e = SpiceEntries;
  if (e.RedirectIO) {
    e.RedirectIO(0, &SpiceOutputCallback);
    e.RedirectIO(1, &SpiceOutputCallback);
  }
  if (e.SetLibraryFolder) {
    char* folder = FormatNewString("%s\\Spice\\Lib", InstallFolder());
    e.SetLibraryFolder(folder);
    std::free(folder);
  }
  if (e.SetNewViewportCreateProc) e.SetNewViewportCreateProc(&SpiceNewViewportCallback);
  if (e.Initialise) e.Initialise();
}

std::string SpiceUnavailableReason(bool* first) {
  if (first) *first = !gUnavailable.empty() && !gUnavailableSaid;
  if (!gUnavailable.empty()) gUnavailableSaid = true;
  return gUnavailable;
}

int SpiceOutputCallback(const char* text) {
  if (text) AppendSpiceConsoleText(text);
  return 1;
}

HWND SpiceNewViewportCallback(void* viewport) {
  Tower* item = NewTower(0);
  LastLevel(item).typeCode = Type_SpicePlot;
  if (!InsertAtLastLevel(item, 0)) {
    ReleaseTower(&item);
    return nullptr;
  }
  HWND window = CreateSpicePlotWindow(ProgramInstance, item, viewport);
  if (!window) DeleteEntity(item);
  ReleaseTower(&item);
  return window;
}
