/*
 * Link-time fakes that note their calls in one shared Calls object, which also holds the answers
 * that tests preset. A registered reset replaces it with a fresh one.
 */
#include "tests/app/pending_fakes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/pending_services.h"
#include "app/script_seams.h"
#include "edit/engine_seams.h"
#include "edit/layer_toggle.h"
#include "platform/menus.h"
#include "platform/reset_hooks.h"
#include "store/tower.h"

namespace pendingfakes {

Calls& Recorded() {
  static Calls calls;
  return calls;
}

int Calls::Count(const std::string& name) const {
  return static_cast<int>(std::count(names.begin(), names.end(), name));
}

namespace {

void ResetFakes() {
  // Restores preset answers too: holdMenuResult goes back to 1 and duringHoldMenu to null.
  Recorded() = Calls{};
}
const bool registered = pl3::RegisterGlobalReset(&ResetFakes);

}  // namespace

}  // namespace pendingfakes

using pendingfakes::Recorded;

void UpdateRubberBandGhost(HWND) { ++Recorded().ghostUpdates; }
int ToggleLayerByKey(HWND, void*, std::uint32_t virtualKey, void*) {
  Recorded().layerToggleKeys.push_back(virtualKey);
  return Recorded().layerToggleResult;
}
void CancelCurrentOperation(HWND, void*) { Recorded().operations.push_back("CancelCurrentOperation"); }
void RunScript(const char* path) { Recorded().scriptsRun.push_back(path ? path : "<null>"); }

int ShowHoldMenu(HWND, int, int) {
  pendingfakes::Recorded().names.push_back("ShowHoldMenu");
  // Runs after the call is noted but before the result is read, so the callback can still change
  // what this returns.
  if (pendingfakes::Recorded().duringHoldMenu) pendingfakes::Recorded().duringHoldMenu();
  return pendingfakes::Recorded().holdMenuResult;
}
