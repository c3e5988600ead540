// The texts packaging reads from users and stored designs, fuzzed: the input
// is applied as a tab-separated package attribute file to a small schematic
// with two package instances (one with a packaged symbol), and read as a
// package-name attribute whose pin-net pairs then rename the global nets of
// an instance's pins. Cells of any length, rows of any cell count, missing
// separators and bytes with no NUL must be read within the input, never past
// it, and leave the schematic whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "platform/reset_hooks.h"
#include "schematic/gate_lists.h"
#include "schematic/package_attributes.h"
#include "schematic/package_records.h"
#include "schematic/packaging.h"
#include "schematic/schematic_attributes.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

constexpr std::size_t kLargestInput = 1 << 16;

void Release(Tower* t) { ReleaseTower(&t); }

Tower* NewSchematic() {
  Tower* schematic = NewTower(0);
  LastLevel(schematic).typeCode = Type_Schematic;
  InsertAtLastLevel(schematic, 0);
  const std::uint32_t one = 1;
  Release(InsertEntity(schematic, sizeof one, Type_PageNumber, &one));
  return schematic;
}

Tower* AddPackage(const Tower* schematic) {
  Tower* package = InsertEmptyEntity(schematic, Type_PackageDefinition);
  Release(InsertAttribute(package, kAttributeDesignatorName, "U", 1));
  const char* numbers[] = {"1", "2", "3", "4"};
  for (int i = 0; i < 4; ++i) {
    Tower* pin = InsertEmptyEntity(package, Type_PackagePin);
    Release(InsertAttribute(pin, LocatorKind_PinNumber, numbers[i], 0));
    if (i < 2) {
      Release(InsertAttribute(pin, LocatorKind_FunctionName, "IO", 0));
      Release(InsertAttribute(pin, LocatorKind_GateName, i == 0 ? "A" : "B", 0));
    } else {
      Release(InsertAttribute(pin, LocatorKind_GlobalNet, i == 2 ? "VCC" : "GND", 0));
    }
    Release(pin);
  }
  return package;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLargestInput) return -1;
  if (!RootGroup()) pl3::ResetGlobalStateForTests();
  Tower* schematic = NewSchematic();
  Tower* page = NewPage(schematic);
  CurrentWindowData window{};
  window.editorKind = kEditorSchematic;
  window.design = page;
  ActiveWindowData = &window;

  Tower* package = AddPackage(schematic);
  Tower* first = InsertPackageInstance(package, "U1");
  Tower* second = InsertPackageInstance(package, "u2");
  Tower* symbol = InsertEmptyEntity(page, Type_PlacedSchematicSymbol);
  SetSymbolDesignator(symbol, package, first, kMergeLenient | kMergeAssumeYes, nullptr);

  const auto* text = reinterpret_cast<const char*>(data);
  ApplyPackageAttributeText(schematic, text, size);
  for (const Tower* instance : {first, second}) {
    for (const auto& [name, value] : ReadUserAttributes(instance)) GetUserAttributeValue(instance, name.c_str());
    CountUnplacedPackageGates(instance, package);
  }
  HasPackageUserAttributeValue(symbol, "VALUE");

  char* path = nullptr;
  char* instanceName = nullptr;
  PinNetPair* pairs = nullptr;
  StringEntry* gates = ParsePackageNameAttribute(text, size, &path, &instanceName, &pairs);
  SetPinNetsFromMap(second, pairs);
  ReadPackagePinTable(second);
  if (instanceName) Release(FindPackageInstanceByName(schematic, instanceName));
  FreeStringList(gates);
  FreePinNetMap(pairs);
  std::free(path);
  std::free(instanceName);

  ActiveWindowData = nullptr;
  Release(symbol);
  Release(second);
  Release(first);
  Release(package);
  Release(page);
  DeleteEntity(schematic);
  Release(schematic);
  return 0;
}
