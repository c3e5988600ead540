// The package manager (dialog 1040) that the Package Symbol pop-up and
// "Packager..." open, and "Update Package...", which the library editor
// command dispatch reaches. Defined in schematic/package_manager.cpp and
// schematic/package_update.cpp, each alone so that tests fake them.
#pragma once
#include "platform/win_types.h"

// Opens the package manager of the active schematic over the window.
void ShowPackageManager(HWND window);
// "Update Package..." (2674) on the symbol selected in the schematic window.
void UpdatePackageCommand(HWND window);
