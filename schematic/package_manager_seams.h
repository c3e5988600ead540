// The package manager (dialog 1040) that the Package Symbol pop-up opens. Its
// owner is the package manager's code; the program links a refusing stand-in
// (pending/package_manager_seams_pending.cpp) until it lands.
#pragma once
#include "platform/win_types.h"

// Opens the package manager of the active schematic over the window.
void ShowPackageManager(HWND window);
// "Update Package..." (2674) on the symbol selected in the schematic window.
void UpdatePackageCommand(HWND window);
