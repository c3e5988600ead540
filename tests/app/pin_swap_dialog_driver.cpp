// Shows the Swap Pins dialog (1157) on the window backend over package
// instance U1 of a schematic whose one gate "A" has pins 1 and 2 "IN" and 3
// "OUT", for the check on a private X server (xvfb_pin_swap_check.sh).
// Prints "Swap Pins shown" once the backend runs, then after the dialog
// "result N" and "pins A B C", the numbers of the symbol's placed pins.
#include <cstdio>
#include <cstring>
#include <string>

#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/type_codes.h"
#include "platform/kernel_files.h"
#include "platform/user.h"
#include "schematic/package_records.h"
#include "schematic/pin_swap_seams.h"
#include "schematic/schematic_records.h"
#include "store/node_pool.h"
#include "store/tower.h"
#include "ui/cell_box.h"

namespace {

void AddAttribute(const Tower* owner, std::uint32_t kind, const char* value) {
  Tower* a = InsertAttributeWithId(owner, kind, value, 0, 0);
  ReleaseTower(&a);
}

template <typename T>
void Add(const Tower* parent, std::uint16_t code, const T& payload) {
  Tower* t = InsertEntity(parent, sizeof payload, code, &payload);
  ReleaseTower(&t);
}

constexpr const char* kFunctions[] = {"IN", "IN", "OUT"};
constexpr const char* kNumbers[] = {"1", "2", "3"};

}  // namespace

int main(int argc, char** argv) {
  pl3::SetProgramArguments(argc, argv);
  if (!pl3::StartWindowBackend()) {
    std::fputs(pl3::WindowBackendError(), stderr);
    return 2;
  }
  InitTowerStore();
  RegisterCellBoxClass(nullptr);
  Tower* schematic = NewTower(0);
  LastLevel(schematic).typeCode = Type_Schematic;
  InsertAtLastLevel(schematic, 0);
  Add(schematic, Type_PageNumber, std::uint32_t{1});
  Tower* page = NewPage(schematic);

  Tower* package = InsertEmptyEntity(schematic, Type_PackageDefinition);
  for (int i = 0; i < 3; ++i) {
    Tower* pin = InsertEmptyEntity(package, Type_PackagePin);
    AddAttribute(pin, LocatorKind_PinNumber, kNumbers[i]);
    AddAttribute(pin, LocatorKind_FunctionName, kFunctions[i]);
    AddAttribute(pin, LocatorKind_GateName, "A");
    ReleaseTower(&pin);
  }
  Tower* instance = InsertEmptyEntity(schematic, Type_PackageInstance);
  AddAttribute(instance, kAttributeDesignatorName, "U1");
  Add(instance, Type_PackageDefinitionRef, PackageDefinitionRefRecord{NodeRefOf(TowerEntity(package))});
  Tower* gate = InsertEntity(instance, 2, Type_GateInUse, "A");
  ReleaseTower(&gate);

  Tower* symbol = InsertEmptyEntity(page, Type_PlacedSchematicSymbol);
  Add(symbol, Type_SymbolPackageRef, SymbolPackageRefRecord{NodeRefOf(TowerEntity(instance))});
  for (const char* number : kNumbers) {
    Tower* placed = InsertEmptyEntity(symbol, Type_PlacedSymbolPin);
    AddAttribute(placed, LocatorKind_PinNumber, number);
    ReleaseTower(&placed);
  }

  CurrentWindowData block{};
  block.editorKind = kEditorSchematic;
  block.design = page;
  ActiveWindowData = &block;
  std::printf("Swap Pins shown\n");
  std::fflush(stdout);
  const int result = ShowSwapPinsDialog(nullptr, instance);
  std::printf("result %d\npins", result);
  // The store walks newest first: the pins in the order they were placed.
  std::string numbers;
  ForEachChildRecord(symbol, Type_PlacedSymbolPin, [&](const Tower* pin) {
    const char* v = GetAttributeValue(pin, LocatorKind_PinNumber);
    numbers = std::string(" ") + (v ? v : "-") + numbers;
  });
  std::printf("%s\n", numbers.c_str());
  std::fflush(stdout);
  ActiveWindowData = nullptr;
  ReleaseTower(&symbol);
  ReleaseTower(&instance);
  ReleaseTower(&package);
  ReleaseTower(&page);
  DeleteEntity(schematic);
  ReleaseTower(&schematic);
  return 0;
}
