// A frame of the test's own for the library windows: the frame window, its
// MDI client and the Diagram Console, with the program's globals pointing at
// them, the store and the settings ready.
#pragma once
#include <string>

#include "platform/win_types.h"

namespace librarytest {

// The frame (also FrameWindow), or null when it could not be made.
HWND OpenLibraryFrame();
// Closes every MDI child unasked (their unsaved marks dropped), then the frame.
void CloseLibraryFrame(HWND frame);
// Answers the next Save As: the file dialog with the file, "EnterTextDlg"
// with the item's name (the hook stays until ClearDialogHooks).
void AnswerSaveAs(const std::string& file, const char* name);
// The stored item of the library opened in a new window by make, as the
// open command does; null when the file, the item or the window fails.
HWND OpenStoredItem(const std::string& file, const char* itemPath, HWND (*make)(HINSTANCE));

}  // namespace librarytest
