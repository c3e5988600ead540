// The design rule check of a PCB design ("Design Rule Check"): one pass that
// runs the connection, plane, clearance, routing, unrouted-copper, keepout,
// via, placement and netlist checks in a fixed order behind the modeless
// progress dialog 1014 (drc/drc_progress_dialog.h), logs its summary lines
// in the design's console pane (kind 1), leaves info boxes of kind 1 where
// it found faults and ends passed, failed, incomplete or halted.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

struct Tower;

// The outcome of a run's checks.
enum DRCOutcome : std::uint32_t {
  DRCOutcome_Passed = 0,
  DRCOutcome_Failed = 1,      // the connection check failed
  DRCOutcome_Incomplete = 2,  // a check was skipped
  DRCOutcome_CheckFailed = 3, // a check after the connection check failed
};

// RunDesignRuleCheck (pcb/pcb_command_seams.h): the run over the active
// window's design, the dialog owned by the view, the view and the frame
// window disabled until the dialog's Close (or its Cancel) is pressed.

// Sends the message to the dialog, then pumps the queue.
LRESULT SendAndPump(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The violation markers of a run: the count of violations so far and whether
// markers are placed. A run starts them at 0 and on.
void ResetViolationMarkers();
// Every violation gets its marker, without the question (the per-net tool).
void SetViolationMarkersUnlimited();
// Asked before a violation's marker is placed: up to 100 markers are placed;
// the 101st asks the owner's user whether to go on. Yes places every further
// marker; No places this one and none after it for the rest of the run.
bool AllowViolationMarker(HWND owner);

// Every direct copper child of the design (types 1, 2, 3, 4, 6, 7, 10, 19,
// 37, 38, 39, 46, 47) loses its net and node.
void ClearCopperNets(const Tower* design);
// Highlights the copper the connection check gave no net: every direct child
// of type 1, 2, 3, 4, 6, 10 or 19 on a copper layer (1 to 32), and every via
// hole (hole flag bit 3), whose net is 0, is flagged highlighted (0x40) and
// its items on the display list drawn highlighted. Returns how many.
int MarkUnroutedCopper(const Tower* design, void* displayList);
