/*
 * Replaces the console and plot windows with recorders that append to one shared SpiceWindowFake,
 * built on first use and kept, contents included, until the program ends.
 */
#include "tests/schematic/spice_window_fake.h"

#include "schematic/spice_window_seams.h"
#include "store/tower.h"

SpiceWindowFake& SpiceWindows() {
  static SpiceWindowFake fake;
  return fake;
}

void AppendSpiceConsoleText(const char* text) { SpiceWindows().consoleLines.emplace_back(text); }

HWND CreateSpicePlotWindow(HINSTANCE, const Tower* tower, void* viewport) {
  SpiceWindows().viewports.push_back(viewport);
  SpiceWindows().itemTypes.push_back(tower ? LastLevel(tower).typeCode : 0u);
  return SpiceWindows().window;
}
