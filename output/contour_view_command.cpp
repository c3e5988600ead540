// Frame command 2690, Generate CNC Isolation: the contour view of the active
// PCB window, made from a display list rebuilt for it. Once the session is
// ending (during the rebuild or the view's build) no view is left open.
#include <string_view>

#include "app/frame_window.h"
#include "draw/display_paint.h"
#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "output/contour_view.h"
#include "output/output_commands.h"
#include "platform/session_end.h"
#include "platform/user.h"
#include "store/filing_seams.h"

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
  if (pl3::SessionEndRequested()) return 1;
  HWND view = CreateContourView(ProgramInstance, nullptr, static_cast<const DisplayList*>(block->Display));
  // A build the session's end stopped is dropped with its view: a contour
  // view is never stored, and the program is ending.
  if (view && pl3::SessionEndRequested()) SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(view), 0);
  return view ? 1 : 0;
}
