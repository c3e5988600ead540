// A line in the active window's log, in a file of its own: the editing
// engine's saved-view reader reports through it, and what links that reader
// need not link the command table as well.
#include "app/command_operations.h"
#include "edit/window_data.h"
#include "objects/console_seams.h"

void AddWindowConsoleMessage(HWND, const char* text, std::uint32_t kind) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || !text) return;
  AddConsoleMessage(static_cast<ConsolePane*>(w->Console), kind, 0, 0, 0, 0, "%s", text);
}
