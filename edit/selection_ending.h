// The steps that accepting (edit/selection_accept.cpp) and cancelling
// (edit/selection_cancel.cpp) Edit Selection share.
#pragma once
#include "edit/window_data.h"
#include "geometry/types.h"
#include "platform/win_types.h"

// The block-origin marker goes, the nets of the moving points are noted, and
// a lone item's size becomes the one new items of its kind take.
void BeginSelectionEnding(HWND window, CurrentWindowData& w);
// A view change waiting for its redraw widens the box to all the view shows.
void TakePendingFullRedraw(CurrentWindowData& w, pl3::Box* box);
// Frees the window's original block origin; a missing one is an internal
// error, shown with the caption.
void FreeSelectionBlockOrigin(CurrentWindowData& w, const char* caption);
