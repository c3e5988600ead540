// The view of the active document window, redrawn after a change that
// started from a dialog or a menu rather than from the view itself.
#pragma once

// Redraws the active window's whole view; nothing when no window is active.
void RedrawActiveWindowView();
