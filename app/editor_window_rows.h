// The rows every editor window procedure (board, schematic and the library
// editors) shares: the paint, the activating click, keys, scrolling and the
// mouse buttons. Apart from the mouse services so that tests faking the
// drawing can still link those.
#pragma once

#include "platform/win_types.h"

struct CurrentWindowData;

// The rows every editor window procedure shares. The paint: the overlays
// (crosshair, origin marker, selection box, ghost) of the active view erased,
// the view surface blitted, the overlays drawn again.
void PaintEditorView(HWND window, CurrentWindowData* block);
// WM_USER+8, the click that activated the window: the cursor set at the
// mouse, the engine's mouse-move run when the block is active, the focus taken.
void OnEditorActivateClick(HWND window, CurrentWindowData* block);
// Keys, scrolling and the mouse buttons (not the move or the wheel, which
// differ between editors): 1 with *result set when the message was one of
// them. A button-down waits while a redraw request is queued; a button-up
// counts only after a button-down was seen.
int RouteEditorWindowInput(HWND window, CurrentWindowData* block, UINT message, WPARAM wParam, LPARAM lParam,
                           LRESULT* result);
