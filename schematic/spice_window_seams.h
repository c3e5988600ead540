// What the SPICE binding's start-up and callbacks need of the "Spice
// Console" pane and of the plot windows, defined by their owner.
#pragma once
#include "platform/win_types.h"

struct Tower;

// Adds the text to the console of the "Spice Console" pane (lines split at
// line feeds, a last piece without one makes a line too) and returns once it
// is added.
void AppendSpiceConsoleText(const char* text);
// Creates the plot window "New SpicePlot" for the spiceplot item (a
// duplicate of the tower is kept) and the simulator's viewport; the window,
// or 0.
HWND CreateSpicePlotWindow(HINSTANCE instance, const Tower* tower, void* viewport);
