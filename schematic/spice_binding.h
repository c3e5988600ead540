// The SPICE simulator binding: the eleven entries the program binds by name
// from the built-in library "ngspice.dll" (registered by
// pl3::RegisterSpiceBinding), over libngspice, which runs in a host program
// of its own, pl3_spice_host beside the program (schematic/spice_host.cpp),
// so that whatever the library does on a deck or a command costs the
// program nothing: a host that crashes, aborts or hangs is named on stream 1
// ("SPICE simulator stopped: killed by signal 11 (Segmentation fault); the
// next command starts a new one."), the commands waiting for it are dropped
// and the next command starts a new host. All calls are made on the
// user-interface thread. The simulator runs each command in its own
// background thread, one at a time; what it prints waits in a queue, and the
// user-interface thread is woken (pl3::PostUiThreadCall) to hand it to the
// stream callbacks and to start the next command.
#pragma once
#include <string>
#include <vector>

#include "platform/win_types.h"

// An output callback gets one line per call, without its line end; 1 back.
using SpiceOutputProc = int (*)(const char* text);
// Called for each plot the simulator opens; the window made for it, or 0.
using SpiceNewViewportProc = HWND (*)(void* viewport);

// Stream 0 is the simulator's standard output, 1 its error output. 0 on
// success, 1 for another stream number.
int Spice_RedirectIO(int stream, SpiceOutputProc output);
// The folder of the simulator's own files (a program path); a copy is kept
// and takes effect at the next Spice_Initialise.
int Spice_SetLibraryFolder(const char* folder);
int Spice_SetNewViewportCreateProc(SpiceNewViewportProc proc);
// Starts the simulator; 0 on success.
int Spice_Initialise();
// Starts one command line in the simulator's background thread, or, while
// one runs, queues it after that one ("Queued until the simulation ends
// (Escape halts it)."); "plot", "quit" and "exit" run in the program when
// their turn comes. A run going on a moment is shown as "Simulation
// running... (Escape halts it)". "bg_halt" halts the run ("Simulation
// halted.", or, for a simulator whose thread does not stop, the simulator
// ended and a new one for the next commands) and drops the commands queued
// ("Not run: ...").
// 0 when the command was taken; for "bg_halt", 0 when there was a run or a
// queued command to end.
int Spice_ExecuteCommand(const char* command);
// Loads a circuit given as text, one card per line, at once; 0 on success,
// 1 while a run goes on.
int Spice_SetSourceCircuit(const char* deck);
void Spice_Redraw(HDC dc, void* viewport);
void Spice_Resize(const RECT* client, void* viewport);
void Spice_ZoomIn(void* viewport, const POINT* at);
void Spice_ZoomOut(void* viewport, const POINT* at);
void Spice_ResetView(void* viewport);

// One plot: copies of its scale and vectors, the window's client size and
// the part of the data in view.
struct SpiceTrace {
  std::string name;
  std::vector<double> values;  // magnitudes for complex vectors
};
struct SpiceViewport {
  std::string title;      // the simulator's plot name, "tran1"
  std::string scaleName;  // "time", "frequency", or "index"
  std::vector<double> scale;
  std::vector<SpiceTrace> traces;
  int width = 0, height = 0;  // client size
  double left = 0, right = 1, bottom = 0, top = 1;  // view ranges
};

namespace pl3 {

// Registers "ngspice.dll" as a built-in library exporting the eleven entries;
// loading it loads libngspice (LoadLibrary fails with the reason when that
// is missing). A libngspice without some of its functions leaves out the
// entries that need them (Spice_Initialise needs ngSpice_Init,
// Spice_ExecuteCommand ngSpice_Command, Spice_SetSourceCircuit ngSpice_Circ;
// "plot" says it is not available without ngGet_Vec_Info); what it lacks is
// said on stream 1 once that is redirected.
void RegisterSpiceBinding();
// The simulator library the host loads, "libngspice.so.0" unless set
// (tests); a simulator running is ended first.
void SetSpiceSimulatorPath(const char* libraryPath);
// The host program, "pl3_spice_host" beside the running program unless set
// (tests, whose programs live elsewhere in the build).
void SetSpiceHostProgram(const char* program);
// The process id of the running host, 0 when none runs.
int SpiceHostProcess();
// Starts the simulator's host without waiting for it, so that the program
// goes on (to its first frame) while the host loads the library: `ready`
// is called on the user-interface thread once the host has answered or
// ended, and loading "ngspice.dll" from then on waits for nothing (loaded
// before, it waits for what is left of the host's start). A host that
// cannot be started, or one that has already answered, calls `ready` at once.
void StartSpiceHost(void (*ready)());
// Hands output queued by other threads to the stream callbacks; call on the
// user-interface thread. Each Spice_ExecuteCommand and each wake of that
// thread delivers it too.
void DeliverSpiceOutput();
// Whether the simulator still has work of the program's: a command running
// in its background thread or waiting for one, or output not yet handed to
// the stream callbacks. Only the user-interface thread's message loop ends
// it, as it hears of a run's end there.
bool SpiceBusy();
// The library folder last given to Spice_SetLibraryFolder.
const std::string& SpiceLibraryFolder();
// The plot area of a viewport in client coordinates (inside its margins).
void SpicePlotArea(const SpiceViewport& view, int* left, int* top, int* right, int* bottom);

}  // namespace pl3
