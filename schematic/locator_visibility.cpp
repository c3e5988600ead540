/*
 * Decides whether an attribute locator is shown by building a tower for its owner, one level up,
 * and testing that owner or its package instance for what the locator's kind displays. Tree walks
 * reach the test through the WalkHandlers table, so RegisterSchematicWalkHandlers must run before
 * a walk can use it. A global flag overrides the test, and the global reset clears that flag.
 */
#include "schematic/locator_visibility.h"

#include "objects/walker.h"
#include "platform/reset_hooks.h"
#include "schematic/package_records.h"
#include "schematic/schematic_attributes.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

int ShowAllLocators = 0;

namespace {

void ResetLocatorVisibility() { ShowAllLocators = 0; }
// Static initialization runs this call, so the flag is hooked to the reset without a call from
// elsewhere.
const bool g_registered = pl3::RegisterGlobalReset(&ResetLocatorVisibility);

// The owner, or its package instance when the owner is packaged, has a user
// attribute of the name.
bool OwnerOrPackageHasUser(const Tower* owner, const char* name) {
  if (HasUserAttribute(owner, name)) return true;
  if (!IsSymbolPackaged(owner)) return false;
  Tower* schematic = PackageSchematicOf(owner);
  Tower* instance = FindSymbolPackageInstance(owner, schematic);
  // Both towers must still be held here; the result is kept in a bool so they can be released
  // before returning.
  const bool has = instance && HasUserAttribute(instance, name);
  ReleaseTower(&instance);
  ReleaseTower(&schematic);
  return has;
}

bool PackageHasPins(const Tower* owner) {
  if (!IsSymbolPackaged(owner)) return false;
  Tower* schematic = PackageSchematicOf(owner);
  Tower* instance = FindSymbolPackageInstance(owner, schematic);
  const bool has = instance && GetEntityData(instance, Type_PackagePin);
  ReleaseTower(&instance);
  ReleaseTower(&schematic);
  return has;
}

bool Shown(const Tower* locator, const Tower* owner, std::uint32_t kind) {
  switch (kind) {
    case LocatorKind_PinNumber:
    case LocatorKind_PinName:
      return HasAttributeOfKind(owner, kind);
    case LocatorKind_Designator:
      return IsSymbolPackaged(owner);
    case LocatorKind_Value:
      return OwnerOrPackageHasUser(owner, "VALUE");
    case LocatorKind_GraphicNetName:
      return true;
    case LocatorKind_User: {
      const std::string name = ReadChildText(locator, Type_UserAttributeName);
      if (!GetEntityData(locator, Type_UserAttributeName)) return false;
      // On a page the locator's name record is enough; the attribute itself is not looked up.
      if (TowerEntity(owner) && TowerEntity(owner)->typeCode == Type_Page) return true;
      return OwnerOrPackageHasUser(owner, name.c_str());
    }
    case LocatorKind_DisplayGlobalNets:
      // A net-name graphic carries its own text and shows it without a package.
      return GetEntityData(locator, Type_GlobalNetListName) || PackageHasPins(owner);
    default: {
      Tower* shown = FindLocatorAttribute(locator);
      const bool exists = shown != nullptr;
      ReleaseTower(&shown);
      return exists;
    }
  }
}

}  // namespace

int IsSchematicLocatorShown(Tower* locator) {
  if (ShowAllLocators) return 1;
  Entity* e = TowerEntity(locator);
  // Level 0 has no owner above it, and 0 - 1 cast to eight bits would give level 255.
  if (!e || e->typeCode != Type_AttributeLocator || locator->lastLevel == 0) return 0;
  Tower* owner = DuplicateTowerToLevel(locator, static_cast<std::uint8_t>(locator->lastLevel - 1));
  const bool shown = Shown(locator, owner, GetLocatorKind(locator));
  ReleaseTower(&owner);
  return shown ? 1 : 0;
}

void RegisterSchematicWalkHandlers() { WalkHandlers.isLocatorShown = &IsSchematicLocatorShown; }
