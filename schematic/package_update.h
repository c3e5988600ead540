// "Update Package..." (2674): a placed component's package definition
// replaced by a pin-compatible one from a library, for this component, for
// chosen components or for all instances of the old definition, with the
// chosen user attributes copied from the new definition (dialog 1375).
// UpdatePackageCommand itself is declared in schematic/package_manager_seams.h.
#pragma once
#include <string>
#include <vector>

#include "platform/user.h"
#include "store/tower.h"

constexpr int kUpdatePackageDialogId = 1375;
// Why an update changes nothing (caption kUpdateRefusalCaption): the package
// loaded is the one in use, it has not passed its check, or its pins do not
// match the placed package's.
constexpr char kUpdateRefusalCaption[] = "Update Package";
constexpr char kUpdateSamePackageText[] =
    "The package loaded is this schematic's own copy, the one these components use already: nothing was updated.";
constexpr char kUpdateIncompleteText[] =
    "The package has not passed its check: the components keep their package.";
constexpr char kUpdateOtherPinsText[] =
    "The package's pins (their numbers, functions, gates or global nets) differ from the placed package's: "
    "the components keep their package.";
constexpr int kUpdateThisComponentOnly = 3626;
constexpr int kUpdateMultipleComponents = 3627;
constexpr int kUpdateAllComponents = 3628;
constexpr int kUpdateComponentList = 3182;
constexpr int kUpdateAttributeList = 3145;

struct PackageUpdateInstance {
  int selected = 1;
  std::string designator;
  OwnedTower instance;
};
struct PackageUpdateAttribute {
  int flag = 1;  // ticked, or (in the new-attribute list) only in the new definition
  std::string name;
};
// What dialog 1375 shows and changes.
struct PackageUpdateBlock {
  std::string designator;  // of the instance the command started from
  const Tower* oldPackage = nullptr;
  const Tower* newPackage = nullptr;
  std::vector<PackageUpdateInstance> instances;    // sorted by designator
  std::vector<PackageUpdateAttribute> attributes;  // sorted by name
};

// One entry per user attribute of the new definition, flagged when the old
// definition has no user attribute of that name.
std::vector<PackageUpdateAttribute> ListNewPackageAttributes(const Tower* oldPackage, const Tower* newPackage);
// The block's lists: every instance of the schematic that names the old
// definition (selected), every user attribute of the old definition (ticked).
void FillPackageUpdateBlock(const Tower* schematic, PackageUpdateBlock* block);
// Re-points each selected instance at the new definition and copies to it
// the new definition's values of the ticked attributes and of the flagged
// new ones. Returns the number of instances re-pointed.
int ApplyPackageUpdate(const PackageUpdateBlock& block, const std::vector<PackageUpdateAttribute>& newAttributes);

INT_PTR CALLBACK UpdatePackageDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The instance the package link (a placed symbol's 11015) names, its
// definition's library and item asked about ("Would you like to update this
// package from its original location?"), then UpdatePackageInstances. 1 when
// instances were updated.
int UpdatePackageFromOrigin(const Tower* schematic, const Tower* packageLink);
// Loads the replacement (the library's item, or one the user chooses when
// either is null) under the schematic, refuses an incomplete, identical or
// pin-incompatible one (removing the loaded copy), else runs dialog 1375 and
// applies it. 1 when instances were updated.
int UpdatePackageInstances(const Tower* schematic, const Tower* oldPackage, const char* designator,
                           const char* library, const char* item);
