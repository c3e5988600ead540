// What the SPICE tests see of the console and plot windows.
#pragma once
#include <string>
#include <vector>

#include "platform/win_types.h"

struct SpiceWindowFake {
  std::vector<std::string> consoleLines;
  std::vector<void*> viewports;         // given to CreateSpicePlotWindow
  std::vector<unsigned> itemTypes;      // the type code of each item given
  HWND window = reinterpret_cast<HWND>(1);  // what CreateSpicePlotWindow returns
};
SpiceWindowFake& SpiceWindows();
