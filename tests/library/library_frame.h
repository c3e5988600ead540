// A frame of the test's own for the library windows: the frame window, its
// MDI client and the Diagram Console, with the program's globals pointing at
// them, the store and the settings ready.
#pragma once
#include <string>

#include "platform/win_types.h"

struct CurrentWindowData;
struct Tower;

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

// A primary selection record of the block for the item, which the record
// holds from now on, as an Edit Selection keeps one; the block's kept origin
// (for a cancel) is made with the first.
void AddTestSelection(CurrentWindowData& block, Tower* item);
// Frees the block's selection records, their items and its kept origin.
void FreeTestSelection(CurrentWindowData& block);

}  // namespace librarytest
