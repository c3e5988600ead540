// The SPICE plot windows (class "SPICEPLOT_CHILD"): one MDI document window
// per plot the simulator opens, holding a spiceplot item (8009) under the
// store's root; the simulator draws the window, which hands it painting,
// resizing, zooming at the mouse and view reset.
#pragma once
#include "platform/user.h"
#include "platform/win_types.h"

struct Tower;

// What CreateSpicePlotWindow hands WM_CREATE: the item (taken by the window)
// and the simulator's viewport.
struct SpicePlotCreation {
  Tower* item = nullptr;
  void* viewport = nullptr;
};

// Registers "SPICEPLOT_CHILD"; its atom, or 0.
ATOM RegisterSpicePlotClass(HINSTANCE instance);
LRESULT CALLBACK SpicePlotWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
