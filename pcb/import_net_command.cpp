// The "Import Net" pop-up's commands (20000 + the plug-in's list position).
// A file of its own: the command handler's tests answer it themselves.
#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "pcb/netlist_import.h"
#include "pcb/pcb_command_seams.h"

void ImportNetCommand(std::uint32_t index) {
  CurrentWindowData* w = ActiveWindowData;
  if (w && w->Window) CancelCurrentOperation(static_cast<HWND>(w->Window), w);
  ImportNetlistWithPlugin(PluginAt(index));
}
