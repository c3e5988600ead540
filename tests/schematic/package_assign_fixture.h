// A small schematic for the packaging tools: a page, symbol definitions
// whose pins carry gate and function names, placed symbols with their pins,
// package definitions with pins, and a library file holding packages.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/settings_block.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/item_helpers.h"
#include "objects/type_codes.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "schematic/package_attributes.h"
#include "schematic/package_records.h"
#include "schematic/packaging.h"
#include "schematic/schematic_attributes.h"
#include "schematic/schematic_records.h"
#include "store/document_filing.h"
#include "store/tower.h"
#include "tests/schematic/schematic_test_support.h"
#include "tests/store/filing_fixture.h"
#include "tests/store/tower_test_support.h"
#include "tests/support/test_paths.h"

namespace packagetest {

using schematictest::Ref;

// One pin: its function and gate names, and its number on a package.
struct PinSpec {
  const char* function;
  const char* gate;
  const char* number = nullptr;
};

// Two gates A and B of an inverter each: a symbol of one gate fits either.
inline std::vector<PinSpec> DualInverterPins() {
  return {{"IN", "A", "1"}, {"OUT", "A", "2"}, {"IN", "B", "3"}, {"OUT", "B", "4"}};
}

inline void AddAttribute(const Tower* owner, std::uint32_t kind, const char* value) {
  Tower* a = InsertAttribute(owner, kind, value, 0);
  ReleaseTower(&a);
}

// A package definition (11006) under the parent, named by its "NAME" user
// attribute, prefix "U", complete unless asked otherwise.
inline Tower* AddPackage(const Tower* parent, const char* name, const std::vector<PinSpec>& pins,
                         bool complete = true) {
  Tower* package = InsertEmptyEntity(parent, Type_PackageDefinition);
  for (const PinSpec& p : pins) {
    Tower* pin = InsertEmptyEntity(package, Type_PackagePin);
    if (p.number) AddAttribute(pin, LocatorKind_PinNumber, p.number);
    AddAttribute(pin, LocatorKind_FunctionName, p.function);
    if (p.gate) AddAttribute(pin, LocatorKind_GateName, p.gate);
    ReleaseTower(&pin);
  }
  AddAttribute(package, LocatorKind_DesignatorName, "U");
  Tower* n = SetUserAttribute(package, "NAME", name);
  ReleaseTower(&n);
  const std::uint32_t identity[13] = {0x5eed, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, static_cast<std::uint32_t>(name[0])};
  Tower* id = InsertEntity(package, sizeof identity, kRecordIdInfo, identity);
  ReleaseTower(&id);
  if (complete) {
    const CompletionInfoRecord info{Type_PackageDefinition, 0, 0, 0, 0};
    Tower* c = InsertEntity(package, sizeof info, Type_CompletionInfo, &info);
    ReleaseTower(&c);
  }
  return package;
}

// A package of a library file: its name, pins and user attributes beside "NAME".
struct LibraryPackage {
  std::string name;
  std::vector<PinSpec> pins;
  std::vector<std::pair<std::string, std::string>> attributes;
};

// A library file holding the packages, each stored as "\<NAME>?package"; its
// path in the program's form ("C:\...").
inline std::string WritePackageLibrary(const std::vector<LibraryPackage>& packages) {
  NetfsTreeNode tree = filingtest::StandardTree();
  Tower* scratch = towertest::NewTopLevelEntity(790);
  for (const LibraryPackage& p : packages) {
    Tower* package = AddPackage(scratch, p.name.c_str(), p.pins);
    for (const auto& [name, value] : p.attributes) {
      Tower* a = SetUserAttribute(package, name.c_str(), value.c_str());
      ReleaseTower(&a);
    }
    filingtest::PutStream(tree, "\\" + p.name + "?package\\data", WriteRecordStream(TowerEntity(package)));
    ReleaseTower(&package);
  }
  DeleteEntity(scratch);
  ReleaseTower(&scratch);
  std::string path = "C:" + filingtest::WriteTree(pl3test::MakeTempDir("packages") + "/parts.p3l", tree);
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

class PackagingFixture : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    NetFS_Initialise();
    NetFS_SetRetryInterval(1);
    pl3::ClearResponderRecords();
    savedSettings_ = Settings;
    settings_ = SettingsBlock{};
    settings_.AutoAnnotateSymbols = 1;
    settings_.AutoInheritMode = kMergeLenient;  // missing attributes on either side are no difference
    Settings = &settings_;
    schematic_ = schematictest::NewActiveSchematic(&w_, &page_);
  }
  void TearDown() override {
    pl3::ClearDialogHooks();
    ActiveWindowData = nullptr;
    Settings = savedSettings_;
    ReleaseTower(&page_);
    DeleteEntity(schematic_);
    ReleaseTower(&schematic_);
    ShutdownFilingSystem();
    pl3::ClearResponderRecords();
  }

  // A symbol definition (25) under the Schematic with the pins.
  Tower* AddDefinition(const std::vector<PinSpec>& pins) {
    Tower* definition = InsertEmptyEntity(schematic_, Type_SchematicSymbolDefinition);
    for (const PinSpec& p : pins) {
      Tower* pin = InsertEmptyEntity(definition, Type_SymbolPin);
      AddAttribute(pin, LocatorKind_FunctionName, p.function);
      if (p.gate) AddAttribute(pin, LocatorKind_GateName, p.gate);
      ReleaseTower(&pin);
    }
    return definition;
  }
  // A placed symbol (30) of the definition on the page, a placed pin (33)
  // linked to each definition pin.
  Tower* Place(const Tower* definition, const Tower* page = nullptr) {
    Tower* symbol = InsertEmptyEntity(page ? page : page_, Type_PlacedSchematicSymbol);
    const SchematicSymbolRecord record{0, Ref(definition), 0};
    Tower* r = InsertEntity(symbol, sizeof record, Type_SchematicSymbol, &record);
    ReleaseTower(&r);
    Tower* pins = GetChildTower(definition, Type_SymbolPin);
    while (pins && FindNextEntity(pins)) {
      Tower* placed = InsertEmptyEntity(symbol, Type_PlacedSymbolPin);
      const PlacedPinLinkRecord link{Ref(pins), 0};
      Tower* l = InsertEntity(placed, sizeof link, Type_PlacedPinLink, &link);
      ReleaseTower(&l);
      ReleaseTower(&placed);
    }
    ReleaseTower(&pins);
    return symbol;
  }
  // One gate "A" of an inverter.
  Tower* PlaceInverter() {
    Tower* definition = AddDefinition({{"IN", "A"}, {"OUT", "A"}});
    Tower* symbol = Place(definition);
    ReleaseTower(&definition);
    return symbol;
  }
  Tower* Instance(const Tower* package, const char* name, std::vector<const char*> gatesInUse = {}) {
    Tower* instance = InsertPackageInstance(package, name);
    for (const char* gate : gatesInUse) {
      Tower* g = InsertEntity(instance, static_cast<std::uint32_t>(std::strlen(gate) + 1), Type_GateInUse, gate);
      ReleaseTower(&g);
    }
    return instance;
  }
  int CountOf(const Tower* parent, std::uint16_t code) {
    int n = 0;
    Tower* list = GetChildTower(parent, code);
    while (list && FindNextEntity(list)) ++n;
    ReleaseTower(&list);
    return n;
  }
  // The designator of the instance the symbol is packaged into; "" when none.
  std::string PackagedInto(const Tower* symbol) {
    Tower* instance = FindSymbolPackageInstance(symbol, schematic_);
    const char* name = instance ? GetAttributeValue(instance, LocatorKind_DesignatorName) : nullptr;
    std::string out = name ? name : "";
    ReleaseTower(&instance);
    return out;
  }

  // A library file holding the packages (see WritePackageLibrary).
  std::string WriteLibrary(const std::vector<std::pair<std::string, std::vector<PinSpec>>>& packages) {
    std::vector<LibraryPackage> listed;
    for (const auto& [name, pins] : packages) listed.push_back({name, pins, {}});
    return WritePackageLibrary(listed);
  }

  Tower* schematic_ = nullptr;
  Tower* page_ = nullptr;
  CurrentWindowData w_{};
  SettingsBlock settings_{};
  SettingsBlock* savedSettings_ = nullptr;
};

}  // namespace packagetest
