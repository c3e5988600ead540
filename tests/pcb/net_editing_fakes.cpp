/*
 * Replaces the ratsnest and component bin functions with fakes that append each call as text to
 * one shared list.
 */
#include "tests/pcb/net_editing_fakes.h"

#include "pcb/net_editing_seams.h"
#include "pcb/pcb_command_seams.h"

namespace netedittest {
// The static list outlives a test, so a fixture has to clear it before relying on its contents.
std::vector<std::string>& SeamCalls() {
  static std::vector<std::string> calls;
  return calls;
}
}  // namespace netedittest

using netedittest::SeamCalls;

void RatsNestConfig(HWND) { SeamCalls().push_back("rats nest config"); }
void RebuildNetRatsnest(std::uint32_t netId) { SeamCalls().push_back("rebuild " + std::to_string(netId)); }
void ShowNetRatsnest(std::uint32_t netId, int show) {
  SeamCalls().push_back("show " + std::to_string(netId) + " " + std::to_string(show));
}
void ComponentBinRemoveComponent(const char* designator) { SeamCalls().push_back(std::string("bin ") + designator); }
