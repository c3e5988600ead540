// Saving a board: Save (286) writes the design back as its item in its
// container, Save As (334) names a new container or item first, Save All
// (4004) saves every changed board and schematic, and the close question keeps unsaved
// changes from being lost. SavePCBWindow, SavePCBWindowAs and
// SaveAllPCBWindows are declared in app/pcb_window_seams.h.
#pragma once
#include <string>

#include "app/document_save.h"
#include "platform/win_types.h"

struct CurrentWindowData;
struct Tower;

// WM_CLOSE of a PCB window: a changed board asks "Save changes to %s?";
// 1 when the window may close (unchanged, saved, or No, or the session has
// ended and the board's work lies in its backup), 0 to keep it.
int ConfirmPCBWindowClose(HWND window);
// StoreViewState is app/document_save.h's.
// SaveFailureText and WriteFailureText are app/document_save.h's.
