// Edit Text (432) of the board and schematic windows, and the selection
// helpers of the commands that edit what is selected.
#pragma once
#include "platform/win_types.h"

struct CurrentWindowData;
struct SelectionInfo;

// 1 in Edit Selection (39) and Add New Pad (45).
bool EditsSelection(const CurrentWindowData& block);
// The first primary record of a selection list, or null.
SelectionInfo* FirstPrimarySelection(SelectionInfo* list);
// Draws (or, drawn twice, erases) the ghosts of the selection.
void GhostSelectionInView(HWND window, const CurrentWindowData& block);
// In mode 28 the string of the text being placed; in Edit Selection the
// string of the one selected text (several: "You cannot edit multiple text
// objects" under the caption), its working copy replaced by one sized for the
// new string.
void DoEditText(HWND window, CurrentWindowData& block, const char* multipleCaption = "PCB Edit Text");
