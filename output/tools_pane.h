#pragma once
// The "Tools" pane's window ("TOOLSPANECLASS"): the milling settings of the
// active contour view in a property grid, in three groups: "Misc" (safe Z,
// safe feed rate, drill depth), "Drills" (one button per drill tool) and
// "Isolation" (the gap and the bit). A tool's button opens "Edit Drilling
// Tool" (1377) or "Edit Milling Tool" (1376); a gap typed into the grid
// becomes the view's isolation gap. Empty while no contour view is active.
#include <cstdint>
#include <string>

#include "output/contour_state.h"
#include "platform/user.h"

// The frame's identifier of the "Tools" pane.
constexpr std::uint32_t kToolsPaneId = 10;

// Messages of the pane: the active window's block (wParam, null for none),
// a repaint, and the grid's notices (a button pressed, a value changed).
constexpr UINT kToolsPaneRefresh = 1030;       // WM_USER + 6
constexpr UINT kToolsPaneRepaint = 1031;       // WM_USER + 7
constexpr UINT kToolsPaneButton = 1034;        // WM_USER + 10, wParam the grid entry
constexpr UINT kToolsPaneValueChanged = 32771; // WM_APP + 3, wParam the grid entry
constexpr UINT kToolsPaneEscape = 1028;        // WM_USER + 4 to the parent, wParam 27

// Grid entry ids.
constexpr std::uint32_t kToolsGroupMisc = 1;
constexpr std::uint32_t kToolsGroupDrills = 2;
constexpr std::uint32_t kToolsGroupIsolation = 3;
constexpr std::uint32_t kToolsSafeZ = 1000;
constexpr std::uint32_t kToolsSafeFeedRate = 1001;
constexpr std::uint32_t kToolsDrillDepth = 1002;
constexpr std::uint32_t kToolsGap = 4;
constexpr std::uint32_t kToolsBit = 5;
constexpr std::uint32_t kToolsFirstDrill = 10000;  // + the drill group's index

// Registers "TOOLSPANECLASS" (CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNCLIENT,
// 4 bytes of window data, the arrow cursor); 0 on failure.
ATOM RegisterToolsPaneClass(HINSTANCE instance);
// Asked for the size its content needs (kPaneFitSizeMessage) before its
// pane first floats, the pane answers with a client size that shows a
// contour view's settings uncut: nine rows at least, and values at least as
// wide as a new view's isolation bit.
LRESULT CALLBACK ToolsPaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);

// Empties the pane's grid and, with a state, fills it from that state. The
// pane is the frame's "Tools" pane client; nothing happens without one.
void UpdateToolsPane(ContourState* state);
// The same for a given pane window.
void FillToolsPane(HWND pane, ContourState* state);
// The pane's property grid and the state it shows (for its owner and tests).
HWND ToolsPaneGrid(HWND pane);
ContourState* ToolsPaneContour(HWND pane);

// The description of a tool as the pane shows it:
//   V Bit:    "V Bit 60 Degrees 3 mm (FR:100 mm/min, PR:50 mm/min)"
//   End Mill: "End Mill 3 mm (FR:100 mm/min, PR:50 mm/min)"
//   Drill:    "Drill 0.8 mm (PR:100 mm/min)"
// Another kind writes nothing (the text is left as it was).
void DescribeMillingTool(std::string* out, const MillingTool& tool);

// ---- The two tool dialogs: each edits the MillingTool its parameter points to ----------

constexpr int kMillingToolDialog = 1376;   // "Edit Milling Tool"
constexpr int kDrillingToolDialog = 1377;  // "Edit Drilling Tool"
constexpr int kToolKindCombo = 350;
constexpr int kToolDiameterField = 3634;
constexpr int kToolAngleField = 3635;
constexpr int kToolPlungeRateField = 3636;
constexpr int kToolFeedRateField = 3637;

// Each ends with 1 on OK (the tool holds the new values) and 0 on Cancel or
// close (the tool is unchanged).
INT_PTR CALLBACK MillingToolDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DrillingToolDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs a dialog over a copy of the tool; on OK the copy is stored back. 1 on OK.
int EditMillingTool(HWND owner, MillingTool* tool);
int EditDrillingTool(HWND owner, MillingTool* tool);
