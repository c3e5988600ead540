// The program's stand-ins for the SPICE console and plot windows
// (schematic/spice_window_seams.h) until they land: the simulator's output
// is dropped and no plot window is made.
#include "schematic/spice_window_seams.h"

void AppendSpiceConsoleText(const char*) {}
HWND CreateSpicePlotWindow(HINSTANCE, const Tower*, void*) { return nullptr; }
