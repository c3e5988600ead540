// The frame menu's "Clear Print Zone" item follows the active board's print
// zone (EnablePrintZoneCommand, edit/engine_seams.h). A file of its own:
// tests of the mouse road record the calls instead.
#include "app/core_utilities.h"
#include "edit/engine_seams.h"
#include "edit/mouse_road.h"
#include "platform/menus.h"

void EnablePrintZoneCommand(int enable) {
  if (HMENU menu = FrameWindow ? GetMenu(FrameWindow) : nullptr)
    EnableMenuItem(menu, kClearPrintZoneCommand, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}
