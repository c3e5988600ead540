// The package manager (dialog 1040 "Packages"): the package instances of the
// current schematic in a grid, their values edited in place, unused ones
// removed, their attributes edited, saved to and loaded from text files, and
// their pins swapped. ShowPackageManager itself is declared in
// schematic/package_manager_seams.h (the Package Symbol pop-up opens it too).
#pragma once
#include <string>
#include <vector>

#include "platform/user.h"
#include "store/tower.h"

constexpr int kPackageManagerDialogId = 1040;
constexpr int kPackageGrid = 409;
constexpr int kEditPackageAttributesButton = 3141;
constexpr int kRemoveUnusedPackagesButton = 3140;
constexpr int kSavePackageAttributesButton = 3266;
constexpr int kLoadPackageAttributesButton = 3267;
constexpr int kMultiplePinSwapButton = 3366;
// The saved column widths of the grid.
constexpr int kPackageColumnSet = 30011;

// One grid row: an instance and what its row shows.
struct PackageRow {
  OwnedTower instance;
  std::string designator;
  std::string package;  // "??NAME??" when the definition has no name
  int freeGates = 0;
  std::string value;
};
// The package instances of the schematic, sorted by designator.
std::vector<PackageRow> ListPackageRows(const Tower* schematic);

// An instance the "Remove Unused Packages" scan deletes: one that no placed
// symbol links to. An instance without a gate in use that a gateless symbol
// still links to stays, so that no symbol is left linked to nothing.
bool IsUnusedPackageInstance(const Tower* instance);

INT_PTR CALLBACK PackageManagerDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
