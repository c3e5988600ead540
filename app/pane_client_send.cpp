// A message from an editor to one pane's client, the pane named by the
// engine's list (edit/status_seams.h). A file of its own: the editors' tests
// answer it themselves.
#include "app/pane_clients.h"
#include "edit/status_seams.h"
#include "platform/user.h"

namespace {

// The frame's identifier of each pane the engine names.
std::uint32_t FramePaneId(std::uint32_t pane) {
  switch (pane) {
    case Pane_Info: return 6;
    case Pane_Grids: return 5;
    case Pane_Layers: return 4;
    case Pane_ComponentBin: return 3;
    default: return kFramePaneSlots;
  }
}

}  // namespace

LRESULT Docking_SendToPaneClient(std::uint32_t pane, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND client = PaneClientWindow(FramePaneId(pane));
  return client && IsWindow(client) ? SendMessageA(client, message, wParam, lParam) : 0;
}
