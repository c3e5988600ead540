// Binding the SPICE simulator at start-up: the library "ngspice.dll" of the
// install folder, its eleven entries and the program's two callbacks. The
// console and the plot windows call the simulator through SpiceEntries; an
// entry that is null is not called.
#pragma once
#include <string>
#include "platform/win_types.h"
#include "schematic/spice_binding.h"

struct SpiceEntryPoints {
  int (*RedirectIO)(int stream, SpiceOutputProc output);
  int (*Initialise)();
  int (*ExecuteCommand)(const char* command);
  int (*SetSourceCircuit)(const char* deck);
  int (*SetNewViewportCreateProc)(SpiceNewViewportProc proc);
  void (*Redraw)(HDC dc, void* viewport);
  void (*Resize)(const RECT* client, void* viewport);
  void (*ZoomIn)(void* viewport, const POINT* at);
  void (*ZoomOut)(void* viewport, const POINT* at);
  void (*ResetView)(void* viewport);
  int (*SetLibraryFolder)(const char* folder);
};
extern SpiceEntryPoints SpiceEntries;

// Loads "%s\ngspice.dll" of the install folder, binds the eleven entries in
// their order, routes both output streams to the console, sets the library
// folder "%s\Spice\Lib" and the viewport callback, and starts the simulator.
// When the library is missing the console shows "SPICE simulator not
// available: <reason>." and nothing is bound; an entry that is missing is
// named ("SPICE simulator entry missing: <reason>.") and only the calls
// through it are not made. (Declared for start-up in
// app/startup_seams.h.) The simulator's host is started here without
// waiting for it (pl3::StartSpiceHost): the loading, binding and the rest
// follow in FinishStartingSpice once the host has answered, so that the
// program's first frame never waits for the simulator.
void StartSpice();
// The rest of StartSpice, once: called on the user-interface thread when
// the host has answered, or sooner by whoever needs the simulator (the
// console before a command), then waiting for the host's answer. Nothing
// when no start waits.
void FinishStartingSpice();
// Why the simulator could not be loaded at the start: the reason the
// console was given ("cannot run .../pl3_spice_host: No such file or
// directory"), for each command that needs the simulator to say why it is
// not run; empty when nothing failed. `first` is set for the first command
// that asks after the start, which also says it where the user looks.
std::string SpiceUnavailableReason(bool* first);
// The simulator's output: appended to the "Spice Console"; 1 back.
int SpiceOutputCallback(const char* text);
// A plot the simulator opens: an empty spiceplot item under the store's root
// and a plot window for it; the window, or 0 (the item is then deleted).
HWND SpiceNewViewportCallback(void* viewport);
