// Highlight Copper at the cursor of a board window (Ctrl+Tab). A file of its
// own, since the board window's tests answer this call themselves.
#include "app/command_seams.h"
#include "pcb/net_highlight.h"

void HighlightCopperAtCursor(HWND window) { HighlightCopperAt(window); }
