/*
 * Forwards the active window to RedrawView after checking both record and handle.
 */
#include "schematic/active_view.h"

#include "edit/window_data.h"
#include "objects/view_seams.h"

void RedrawActiveWindowView() {
  if (ActiveWindowData && ActiveWindowData->Window) RedrawView(ActiveWindowData->Window);
}
