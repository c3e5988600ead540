/*
 * Derives the check mark and greying of the net-editing commands from the active window's link
 * state and its NetEditingEnabled setting.
 */
#include "pcb/net_editing_menu.h"

#include <cstdlib>

#include "app/frame_menus.h"
#include "app/startup_seams.h"
#include "edit/window_data.h"
#include "platform/menus.h"

namespace {

constexpr UINT kNetEditingEnabled = 2515;
constexpr UINT kNetEditingCommands[] = {2511, 2512, 2513, 2514, 2516};

HMENU BarOf(HWND frame) {
  HMENU bar = frame ? GetMenu(frame) : nullptr;
  // Also reached when the frame has no menu of its own, since GetMenu then returns null.
  return bar ? bar : FrameMenuBar;
}

}  // namespace

void UpdateNetEditMenu(HWND frame) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || w->editorKind != kEditorPcb) return;
  HMENU bar = BarOf(frame);
  char* linked = GetLinkedFileName(w->design);
  const bool locked = linked != nullptr;
  std::free(linked);
  const bool on = !locked && w->NetEditingEnabled;
  CheckMenuItem(bar, kNetEditingEnabled, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
  // Depends on the lock alone: with editing merely off, 2515 stays clickable so it can be switched
  // on again.
  EnableMenuItem(bar, kNetEditingEnabled, MF_BYCOMMAND | (locked ? MF_GRAYED : MF_ENABLED));
  for (UINT id : kNetEditingCommands) EnableMenuItem(bar, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}
