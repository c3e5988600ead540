// The frame's 3D view commands (output/output_commands.h): View In 3D from a
// PCB window and the four view modes. Kept apart from the view's other
// commands because the frame's tests put their own in their place.
#include "app/core_utilities.h"
#include "app/frame_window.h"
#include "app/startup_seams.h"
#include "edit/window_data.h"
#include "output/output_commands.h"
#include "output/view3d.h"
#include "platform/user.h"
#include "store/scratch_entity.h"

namespace {

// The mode of a menu id, 0 for none.
std::uint32_t ModeOfMenuId(UINT id) {
  for (std::uint32_t k = 0; k < 4; ++k)
    if (kView3DModeMenuIds[k] == id) return k + 1;
  return 0;
}

}  // namespace

int OpenView3DCommand(HWND) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || w->editorKind != kEditorPcb || !w->design || !w->Display) {
    MessageBeep(0);
    return 0;
  }
  // Refused before the scene is built, which takes a while on a large board.
  if (!LoadView3DLibraries(FrameWindow)) return 1;
  Tower* scene = NewTopLevelEntity(Type_View3D);
  if (!scene) return 0;
  // A build the session's end stopped is dropped: no view, no scene.
  const HWND view = BuildScene3D(w->design, scene) ? CreateView3DWindow(ProgramInstance, scene) : nullptr;
  if (!view) DeleteEntity(scene);
  ReleaseTower(&scene);
  return 1;
}

int SetView3DModeCommand(UINT id, HWND child) {
  View3DState* s = View3DStateOf(child);
  const std::uint32_t mode = ModeOfMenuId(id);
  if (!s || !mode) return 0;
  s->mode = mode;
  UpdateView3DModeMenu(FrameWindow);
  InvalidateRect(child, nullptr, TRUE);
  return 1;
}
