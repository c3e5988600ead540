// What every document window does to the frame when it stops being the
// active one; apart so that only the windows that use it link the menus,
// toolbars and status bar.
#include <cstdint>

#include "app/editor_window_rows.h"
#include "app/frame_menus.h"
#include "app/ui_seams.h"
#include "edit/status_bar.h"

void ResetFrameOnDeactivation(LPARAM activated) {
  SetStatusBarLayout(static_cast<std::uint32_t>(-1));
  ChangeMenu(0);
  if (!activated) UpdateToolbarStates(0);
  SendEditorPaneRefresh(nullptr);
}
