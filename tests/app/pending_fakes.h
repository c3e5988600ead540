// Recording fakes of the services in app/pending_services.h, the engine's
// cancel and the script runner.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace pendingfakes {

struct Calls {
  std::vector<std::string> names;             // every call, in order
  // The command handlers' owners.
  std::vector<std::string> operations;        // "CancelCurrentOperation" for each cancel, in order
  int layerToggleResult = 0;                  // what ToggleLayerByKey answers
  std::vector<std::uint32_t> layerToggleKeys;
  int ghostUpdates = 0;                       // UpdateRubberBandGhost calls
  std::vector<std::string> scriptsRun;
  int holdMenuResult = 1;                     // what ShowHoldMenu answers
  void (*duringHoldMenu)() = nullptr;         // run while the hold menu is open
  int Count(const std::string& name) const;
};
Calls& Recorded();

}  // namespace pendingfakes
