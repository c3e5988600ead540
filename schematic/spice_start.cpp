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

void ReportUnavailable(const std::string& reason) {
  const std::string line = "SPICE simulator not available: " + reason + ".";
  AppendSpiceConsoleText(line.c_str());
}

template <typename T>
bool BindEntry(HMODULE module, const char* name, T* slot) {
  *slot = reinterpret_cast<T>(GetProcAddress(module, name));
  return *slot != nullptr;
}

// Looks the entries up in their fixed order; all of them, or none.
bool BindEntries(HMODULE module, SpiceEntryPoints* out) {
  SpiceEntryPoints e{};
  const bool all = BindEntry(module, "Spice_RedirectIO", &e.RedirectIO) &&
                   BindEntry(module, "Spice_Initialise", &e.Initialise) &&
                   BindEntry(module, "Spice_ExecuteCommand", &e.ExecuteCommand) &&
                   BindEntry(module, "Spice_SetSourceCircuit", &e.SetSourceCircuit) &&
                   BindEntry(module, "Spice_SetNewViewportCreateProc", &e.SetNewViewportCreateProc) &&
                   BindEntry(module, "Spice_Redraw", &e.Redraw) && BindEntry(module, "Spice_Resize", &e.Resize) &&
                   BindEntry(module, "Spice_ZoomIn", &e.ZoomIn) && BindEntry(module, "Spice_ZoomOut", &e.ZoomOut) &&
                   BindEntry(module, "Spice_ResetView", &e.ResetView) &&
                   BindEntry(module, "Spice_SetLibraryFolder", &e.SetLibraryFolder);
  if (all) *out = e;
  return all;
}

}  // namespace

void StartSpice() {
  static bool registered = false;
  if (!registered) pl3::RegisterSpiceBinding();
  registered = true;
  SpiceEntries = SpiceEntryPoints{};
  char* path = FormatNewString("%s\\ngspice.dll", InstallFolder());
  HMODULE module = LoadLibrary(path);
  std::free(path);
  if (!module) {
    ReportUnavailable(pl3::LastDynlibError());
    return;
  }
  SpiceEntryPoints entries{};
  if (!BindEntries(module, &entries)) {
    ReportUnavailable(pl3::LastDynlibError());
    FreeLibrary(module);
    return;
  }
  // The library stays loaded for the rest of the run.
  SpiceEntries = entries;
  SpiceEntries.RedirectIO(0, &SpiceOutputCallback);
  SpiceEntries.RedirectIO(1, &SpiceOutputCallback);
  char* folder = FormatNewString("%s\\Spice\\Lib", InstallFolder());
  SpiceEntries.SetLibraryFolder(folder);
  std::free(folder);
  SpiceEntries.SetNewViewportCreateProc(&SpiceNewViewportCallback);
  SpiceEntries.Initialise();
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
