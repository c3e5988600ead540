// The program's stand-ins for the board checks a design rule check run calls
// after its clearance check (drc/board_checks.h) until their owner lands: each
// check reports that it could not pass (the run then ends incomplete), the
// reports add nothing.
#include "drc/board_checks.h"

void ReportMissingMasks(HWND, const Tower*) {}
int CheckObjectKeepouts(HWND) { return 0; }
int CheckViaKeepouts(HWND) { return 0; }
int CheckWiringKeepouts(HWND) { return 0; }
int CheckPlacementKeepouts(HWND) { return 0; }
int CheckViaLayerPairs(HWND) { return 0; }
int CheckPlacementConflicts(HWND) { return 0; }
void ReportStarEarthNets(HWND) {}
void CollectTouchingNets(DRCMember*, std::vector<std::uint32_t>*) {}
int CheckNetsFullyRouted(HWND, const volatile std::uint32_t*) { return 0; }
int CheckAllSymbolsPlaced() { return 0; }
int CheckPlacedSymbolsInNetlist() { return 1; }
