// A frame of the test's own for the library windows: the frame window, its
// MDI client and the Diagram Console, with the program's globals pointing at
// them, the store and the settings ready.
#pragma once
#include "platform/win_types.h"

namespace librarytest {

// The frame (also FrameWindow), or null when it could not be made.
HWND OpenLibraryFrame();
// Closes every MDI child unasked (their unsaved marks dropped), then the frame.
void CloseLibraryFrame(HWND frame);

}  // namespace librarytest
