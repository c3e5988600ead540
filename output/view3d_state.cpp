// The open 3D views and the state of each by its window.
#include "edit/window_data.h"
#include "output/view3d.h"
#include "platform/user.h"

std::vector<View3DState*> OpenViews;

View3DState* View3DStateOf(HWND window) {
  if (!window) return nullptr;
  const auto* block = reinterpret_cast<const CurrentWindowData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  for (View3DState* s : OpenViews)
    if (&s->block == block || (!block && s->window == window)) return s;
  return nullptr;
}
