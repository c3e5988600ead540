// The "Info" pane's body, "InfoControlCLASS": the active editor's cursor
// position against its origin in millimetres and in inches, and the active
// grid's name and spacing, painted off-screen and copied to the window.
// 1030 (lParam, or wParam, the active window's block or null) remembers the
// document kind and repaints; 1031 repaints. The values are read from the
// active block when painting.
#pragma once
#include <string>
#include <vector>

#include "platform/win_types.h"

struct CurrentWindowData;

constexpr UINT kInfoRefresh = 1030;
constexpr UINT kInfoRepaint = 1031;

// Registers "InfoControlCLASS"; 0 on failure.
ATOM RegisterInfoControlClass(HINSTANCE instance);

// One text of the pane: a section heading, or a row's label and value.
struct InfoLine {
  bool heading;
  std::string label;
  std::string value;
};
// What the pane shows for the window: nothing for a package window (kind
// 64); else "Metric (mm)" and "Imperial (inch)" with rows "X" (cursor x -
// origin x) and "Y" (origin y - cursor y), and "Grid (%s)" with the current
// grid's unit name and its X and Y spacing when the window has a grid set.
std::vector<InfoLine> InfoPaneLines(const CurrentWindowData& block);
