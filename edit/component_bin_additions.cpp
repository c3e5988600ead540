// Components added to the Component Bin pane (1125), as the placing of
// symbols and the netlist tell it (edit/status_seams.h). A file of its own:
// tests that answer the engine's senders still link these.
#include "edit/status_seams.h"
#include "edit/component_bin_messages.h"

namespace {

void SendAddition(const ComponentBinAddition& addition) {
  Docking_SendToPaneClient(Pane_ComponentBin, kBinAdd, reinterpret_cast<WPARAM>(&addition), 0);
}

}  // namespace

void ComponentBinAddComponent(const Tower* component) {
  if (component) SendAddition({component, nullptr, nullptr, nullptr});
}

void ComponentBinAddEntry(const char* designator, const char* value, const char* name) {
  if (designator) SendAddition({nullptr, designator, value, name});
}
