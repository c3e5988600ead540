/*
 * Holds one client window per pane identifier, each slot null until it is set, and registers a
 * reset hook that nulls the whole table.
 */
#include "app/pane_clients.h"

#include "platform/reset_hooks.h"

namespace {

HWND gClients[kFramePaneSlots] = {};

void ForgetClients() {
  for (HWND& client : gClients) client = nullptr;
}
const bool gRegistered = pl3::RegisterGlobalReset(&ForgetClients);

}  // namespace

void SetPaneClientWindow(std::uint32_t paneId, HWND client) {
  if (paneId < kFramePaneSlots) gClients[paneId] = client;
}

HWND PaneClientWindow(std::uint32_t paneId) { return paneId < kFramePaneSlots ? gClients[paneId] : nullptr; }
