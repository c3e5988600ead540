// Frame command 2690, Generate CNC Isolation: the contour view of the active
// PCB window, made from a display list rebuilt for it.
#include <string_view>

#include "app/frame_window.h"
#include "draw/display_paint.h"
#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "output/contour_view.h"
#include "output/output_commands.h"
#include "platform/user.h"

namespace {

bool IsPcbWindow(HWND window) {
  char name[32] = {};
  return window && GetClassNameA(window, name, sizeof name) > 0 && std::string_view(name) == "PCB_CHILD";
}

}  // namespace

int OpenContourViewCommand(HWND child) {
  auto* block = IsPcbWindow(child) ? reinterpret_cast<CurrentWindowData*>(GetWindowLongPtrA(child, GWLP_USERDATA))
                                   : nullptr;
  if (!block || block->editorKind != kEditorPcb || !block->design) {
    MessageBeep(0);
    return 0;
  }
  CancelCurrentOperation(child, block);
  // The PCB window keeps the rebuilt list; the view reads it while it is made.
  block->Display = RebuildDisplayList(block->design, static_cast<DisplayList*>(block->Display));
  return CreateContourView(ProgramInstance, nullptr, static_cast<const DisplayList*>(block->Display)) ? 1 : 0;
}
