// The origin commands in a 3D view.
#include "app/command_seams.h"
#include "app/frame_menus.h"
#include "app/startup_seams.h"
#include "edit/window_data.h"
#include "output/view3d.h"
#include "platform/menus.h"
#include "platform/user.h"

// Zeroes the pan of a 3D view, or hands its window to the centre pick; both do nothing for a
// window without 3D view state.
void ResetView3DOffsets(HWND window) {
  View3DState* s = View3DStateOf(window);
  if (!s) return;
  s->panX = 0.0;
  s->panY = 0.0;
  InvalidateRect(window, nullptr, TRUE);
}

void SetView3DOrigin(HWND window) {
  if (View3DState* s = View3DStateOf(window)) PickView3DCentre(window, *s);
}
