// Activate Linked Editor: from a board to the schematic its "linkfile" names,
// from a schematic to its board.
#pragma once
#include "platform/win_types.h"

struct CurrentWindowData;

// The linked document's window comes to the front, opened first when no
// window shows it. A design without a link beeps and says so in the status
// bar; a link to an item the project does not hold is told in a box naming
// it. Other kinds of window are left alone.
void ActivateLinkedEditor(HWND frame, const CurrentWindowData& w);
