// The editing commands the schematic window and the schematic symbol editor
// share: Edit Text, Delete Attribute and Accept, the size steps, the attribute
// locators' alignment steps (2320 horizontal, 2321 vertical) and the IO port
// type cycle, with the selection helpers they stand on.
#pragma once
#include "platform/win_types.h"

struct CurrentWindowData;
struct Tower;

// Whether an item is being placed or a selection is held.
bool HasPendingOrSelection(const CurrentWindowData& block);
// The one primary selected item, or null.
const Tower* OnlySelectedItem(CurrentWindowData& block);
// 2320 / 2321: steps the horizontal (0 -> 8 -> 4 -> 0, second style word) or
// vertical (0 -> 32 -> 16 -> 0, first style word) alignment of the selected
// locators' working copies in Edit Selection, or of the locator being placed;
// while a text is placed, or with a selection of other items, the frame's
// text alignment command (443 / 444) takes it. The ghost is redrawn around it.
void StepLocatorAlignment(HWND window, CurrentWindowData& block, UINT id);
// Cycle Type: the port type of the IO port locator being placed or selected.
void CycleLocatorPortType(HWND window, CurrentWindowData& block);
// 432 Edit Text, 2310 Delete Attribute, 2312 Accept, 2315-2318 the size
// steps (with an item in hand or selected), 2320 / 2321 and 2322 Cycle Type:
// 1 when the id was one of them.
int RunSharedEditingCommand(HWND window, CurrentWindowData& block, UINT id);
