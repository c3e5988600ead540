// The 3D view's menu checks of its modes, which the frame's menu rebuild
// calls: a file of its own, so that the frame reaches it without the view's
// window code.
#include "app/frame_menus.h"
#include "app/startup_seams.h"
#include "edit/window_data.h"
#include "output/view3d.h"
#include "platform/menus.h"
#include "platform/user.h"

void UpdateView3DModeMenu(HWND frame) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || w->editorKind != kKindView3D) return;
  const View3DState* s = View3DStateOf(static_cast<HWND>(w->Window));
  if (!s) return;
  HMENU bar = frame ? GetMenu(frame) : nullptr;
  if (!bar) bar = FrameMenuBar;
  if (!bar) return;
  for (std::uint32_t k = 0; k < 4; ++k)
    CheckMenuItem(bar, kView3DModeMenuIds[k], MF_BYCOMMAND | (s->mode == k + 1 ? MF_CHECKED : MF_UNCHECKED));
}
