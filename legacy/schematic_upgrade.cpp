// The layout upgrade of a Schematic (103): steps 1 to 16, then the clean-up
// every load runs.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "legacy/layout_upgrade.h"
#include "legacy/upgrade_records.h"
#include "legacy/upgrade_steps.h"
#include "objects/attribute_locators.h"
#include "objects/attribute_services.h"
#include "objects/colours.h"
#include "objects/item_helpers.h"
#include "objects/locator_dispatch.h"
#include "objects/locator_shapes.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "platform/text_case.h"
#include "schematic/net_nodes.h"
#include "schematic/new_schematic.h"
#include "schematic/packaging.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kTypePageNetRecord = 20038;  // rebuilt from the pages whenever they are read
constexpr std::uint32_t kLocatorKindOffset = 48;
constexpr std::uint32_t kLocatorMarkedOffset = 88;

std::vector<OwnedTower> Pages(const Tower* schematic) { return OwnedChildTowers(schematic, Type_Page); }

std::uint32_t AttributeKind(const Tower* attribute) {
  const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(attribute), sizeof(AttributePayload));
  return p ? ReadU32(p, 0) : 0xFFFFFFFFu;
}

// Step 3: each Graphic Net Name locator gets copies of its symbol's Display
// Net Name locators.
void CopyGraphicNetNames(const Tower* schematic) {
  for (const OwnedTower& page : Pages(schematic))
    for (const OwnedTower& locator : OwnedChildTowers(page.get(), Type_AttributeLocator)) {
      const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(locator.get()), sizeof(LocatorPayload));
      if (!p || ReadU16(p, kLocatorKindOffset) != LocatorKind_GraphicNetName) continue;
      Tower* symbol = FindGraphicNetNameSymbol(schematic, ReadU32(p, kLocatorMarkedOffset));
      if (symbol) CopyNetNameLocators(locator.get(), symbol);
      ReleaseTower(&symbol);
    }
}

// Step 4: symbol definitions no placed symbol uses go, unless they are
// special-function or net-name graphic symbols.
void DeleteUnreferencedSymbolDefinitions(const Tower* schematic) {
  std::vector<std::uint32_t> used;
  for (const OwnedTower& page : Pages(schematic))
    for (const OwnedTower& symbol : OwnedChildTowers(page.get(), Type_PlacedSchematicSymbol))
      if (const std::uint8_t* r = ChildPayloadOfAtLeast(symbol.get(), Type_SchematicSymbol, sizeof(SchematicSymbolRecord)))
        used.push_back(ReadU32(r, 4));
  for (OwnedTower& definition : OwnedChildTowers(schematic, kSchematicSymbolCode)) {
    if (IsPinlessSymbolDefinition(definition.get())) continue;
    const std::uint32_t ref = NodeRefOf(TowerEntity(definition.get()));
    if (std::find(used.begin(), used.end(), ref) == used.end()) DeleteEntity(definition.get());
  }
}

// The attribute id of the item's first Attribute of the kind; a new one from
// the schematic's counter when it has none.
std::uint32_t DesignatorAttributeId(const Tower* schematic, const Tower* symbol) {
  for (const OwnedTower& attribute : OwnedChildTowers(symbol, Type_Attribute))
    if (AttributeKind(attribute.get()) == LocatorKind_Designator)
      return ReadU32(TowerPayload(attribute.get()), 12);
  std::uint8_t* counter = ChildPayloadOfAtLeast(schematic, Type_AttributeIdHWM, 4);
  if (!counter) return 0;
  WriteU32(counter, 0, ReadU32(counter, 0) + 1);
  return ReadU32(counter, 0);
}

// Step 5: the designator attribute of every ordinary placed symbol rebuilt.
void RebuildDesignators(const Tower* schematic) {
  for (const OwnedTower& page : Pages(schematic))
    for (const OwnedTower& symbol : OwnedChildTowers(page.get(), Type_PlacedSchematicSymbol)) {
      Tower* definition = GetSymbolDefinition(symbol.get());
      const bool pinless = definition && IsPinlessSymbolDefinition(definition);
      ReleaseTower(&definition);
      if (pinless) continue;
      const std::uint32_t id = DesignatorAttributeId(schematic, symbol.get());
      const std::string text = BuildDesignatorString(symbol.get());
      DeleteAttributesOfKind(symbol.get(), LocatorKind_Designator);
      Tower* attribute = InsertAttributeWithId(symbol.get(), LocatorKind_Designator, text.c_str(), 0, id);
      ReleaseTower(&attribute);
    }
}

// Step 9: ".lib" to ".p3l" in library names and FOOTPRINT attributes, down
// through pages, symbols, packages and package instances.
void RenameLibrariesThroughout(const Tower* item) {
  RenameLibraryReference(item);
  RenameFootprintAttributes(item);
  for (std::uint16_t code : std::initializer_list<std::uint16_t>{Type_Page, kSchematicSymbolCode, kPlacedSchematicSymbolCode, kPackageDefinitionCode,
                             Type_PackageInstance})
    for (const OwnedTower& child : OwnedChildTowers(item, code)) RenameLibrariesThroughout(child.get());
}

// Step 10: trailing "~" of net-name attribute values on the pages go; the
// first character stays.
void TrimNetNameTildes(const Tower* schematic) {
  for (const OwnedTower& page : Pages(schematic))
    for (const OwnedTower& attribute : OwnedChildTowers(page.get(), Type_Attribute)) {
      if (AttributeKind(attribute.get()) != LocatorKind_NetName) continue;
      for (const OwnedTower& value : OwnedChildTowers(attribute.get(), Type_AttributeValue)) {
        char* text = PayloadText(value.get());
        if (!text) continue;
        for (std::size_t n = std::strlen(text); n > 1 && text[n - 1] == '~'; --n) text[n - 1] = '\0';
      }
    }
}

// Step 13: the obsolete records of the schematic and of every symbol in it.
void DropObsoleteSchematicRecords(const Tower* schematic) {
  DropObsoleteRecords(schematic);
  for (const OwnedTower& definition : OwnedChildTowers(schematic, kSchematicSymbolCode)) DropObsoleteRecords(definition.get());
  for (const OwnedTower& page : Pages(schematic))
    for (const OwnedTower& symbol : OwnedChildTowers(page.get(), Type_PlacedSchematicSymbol))
      DropObsoleteRecords(symbol.get());
}

void DeletePageNetRecords(const Tower* schematic) {
  for (const OwnedTower& page : Pages(schematic)) DeleteChildEntities(page.get(), kTypePageNetRecord);
}

void MarkPageLocators(const Tower* schematic) {
  for (const OwnedTower& page : Pages(schematic))
    SetChildWords(page.get(), Type_AttributeLocator, kLocatorLastWordOffset, 3);
}

void SchematicStep(const Tower* schematic, std::uint32_t version) {
  switch (version) {
    case 2: NormaliseColourIndices(schematic); break;
    case 3: CopyGraphicNetNames(schematic); break;
    case 4: DeleteUnreferencedSymbolDefinitions(schematic); break;
    case 5: RebuildDesignators(schematic); break;
    case 6: RemoveInvalidPolygons(schematic); break;
    case 8: RenameLibraryReference(schematic, ".prj", ".p3p"); break;
    case 9: RenameLibrariesThroughout(schematic); break;
    case 10: TrimNetNameTildes(schematic); break;
    case 11: RefreshPlacedPinXrefs(schematic); break;
    case 12: StoreItemSizeTable(schematic, 0); break;
    case 13: DropObsoleteSchematicRecords(schematic); break;
    case 14: DeletePageNetRecords(schematic); break;
    case 15:
      AddNameList(schematic, Type_SymbolInheritList, "default_package", "NAME");
      AddNameList(schematic, Type_PackageInheritList, "footprint", "NAME");
      break;
    case 16: MarkPageLocators(schematic); break;
    default: break;
  }
}

// Deletes the item's user attributes named "NAME" (any case); true when one went.
bool DeleteNameAttributes(const Tower* item) {
  bool deleted = false;
  for (OwnedTower& attribute : OwnedChildTowers(item, Type_Attribute)) {
    if (AttributeKind(attribute.get()) != LocatorKind_User) continue;
    const Entity* value = TowerEntity(OwnedTower(NewestChildTower(attribute.get(), Type_AttributeValue)).get());
    if (!value) continue;
    const char* name = nullptr;
    const char* text = nullptr;
    SplitNameValuePair(reinterpret_cast<const char*>(EntityPayload(value)), value->payloadSize, &name, &text);
    if (!name || !pl3::EqualsNoCase(name, "NAME")) continue;
    DeleteEntity(attribute.get());
    deleted = true;
  }
  return deleted;
}

// What every load runs: a package instance's own "NAME" user attribute gives
// way to its package's, and the pages' net records go.
void CleanUpLoadedSchematic(const Tower* schematic) {
  for (const OwnedTower& instance : OwnedChildTowers(schematic, Type_PackageInstance)) {
    if (!DeleteNameAttributes(instance.get())) continue;
    Tower* package = GetPackageDefinition(instance.get());
    const char* value = package ? GetUserAttributeValue(package, "NAME") : nullptr;
    if (value) {
      const std::string copy = value;
      Tower* set = SetUserAttribute(instance.get(), "NAME", copy.c_str());
      ReleaseTower(&set);
    }
    ReleaseTower(&package);
  }
  DeletePageNetRecords(schematic);
}

}  // namespace

void ConvertSchematicLayout(const Tower* schematic) {
  if (!TowerEntity(schematic)) return;
  RunLayoutSteps(schematic, Type_Schematic, SchematicStep);
  CleanUpLoadedSchematic(schematic);
}
