// The frame's settings commands: 307 the mouse buttons, 340 the status bar's
// units and 304 a board window's automatic via. The hub records the change
// after an OK of 340 and 304 (and cancels the window's operation before 304).
#include <cstdint>

#include "app/configuration_options.h"
#include "app/core_utilities.h"
#include "app/frame_operation_seams.h"
#include "app/settings_dialogs.h"
#include "edit/window_data.h"
#include "objects/view_seams.h"

namespace {

int EditStatusBarUnits(HWND child) {
  const int changed = StatusBarUnitsDlg(FrameWindow, &DisplayUnitsCode);
  UpdateStatusBar(child);
  return changed;
}

int EditAutoVia(HWND child) {
  CurrentWindowData* w = child ? ActiveWindowData : nullptr;
  if (!w) return 0;
  AutoViaBlock block{w->AutoVia, w->CurrentViaSize};
  if (!ConfigureViaDlg(FrameWindow, &block)) return 0;
  w->AutoVia = block.options;
  w->CurrentViaSize = block.sizeIndex;
  return 1;
}

}  // namespace

int RunSettingsDialogCommand(UINT id, HWND child) {
  switch (id) {
    case 307: return ConfigureMouse();
    case 340: return EditStatusBarUnits(child);
    case 304: return EditAutoVia(child);
    default: return 0;
  }
}
