// "Assign Plane Net" (dialog 1026): the net a plane belongs to, chosen by
// name from the active design's netlist, or "<none>".
#pragma once
#include <cstdint>

#include "platform/user.h"

constexpr int kAssignPlaneNetDialogId = 1026;
constexpr int kPlaneNetCombo = 3098;

// Fills the combo box: "<none>" with item data 0 first, then every net of
// the active design's netlist that has a number and a name, by name in
// natural order, each with its number as item data. The entry whose number
// is netId is selected (none when no entry has it).
void FillNetCombo(HWND dialog, int comboId, std::uint32_t netId);

// The parameter is a pointer to the u32 net id it edits in place. OK puts
// the selected entry's number there and ends with 1; with nothing selected
// it beeps, selects the entry of the block's id (or the first entry) and
// stays. Cancel ends with 0 and changes nothing. Without a parameter:
// "AssignPlaneNetDlgProc called without LParam" under "Error", ending with 0.
INT_PTR CALLBACK AssignPlaneNetDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the dialog on the net id; its result (1 after OK, 0 otherwise).
INT_PTR ShowAssignPlaneNetDialog(HWND owner, std::uint32_t* netId);
