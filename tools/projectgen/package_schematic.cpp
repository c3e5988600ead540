// The packagesymbol mode: a new project holding one schematic whose page 1
// shows one unpackaged symbol (a box-shaped one-gate inverter, gate "A" with
// functions "IN" and "OUT") and whose loaded package definitions hold "DUAL",
// a checked package of two such gates. Given a library file too, "DUAL" is
// also written there as a library package, and the symbol's
// "DEFAULT_PACKAGE" attribute names it (for "Package All"). Prints "view
// <zoom> <origin x> <origin y>" and "symbol <x> <y>", the middle of the box's
// top edge. The packagemanager mode adds package instances of "DUAL": U1,
// which the symbol is packaged into (gate "A", value "74HC04"), and the idle
// U2 and U3.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/application_globals.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/item_helpers.h"
#include "objects/size_files.h"
#include "objects/type_codes.h"
#include "objects/window_state.h"
#include "schematic/new_schematic.h"
#include "schematic/package_records.h"
#include "schematic/packaging.h"
#include "schematic/schematic_attributes.h"
#include "schematic/schematic_save.h"
#include "schematic/schematic_records.h"
#include "schematic/schematic_window.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/scratch_entity.h"
#include "store/tower.h"
#include "tests/schematic/schematic_fixture_records.h"
#include "tools/projectgen/projectgen_boards.h"

namespace projectgen {

namespace {

constexpr std::int32_t kMil = 36576;
constexpr std::int32_t kBoxWidth = 200 * kMil, kBoxHeight = 100 * kMil;
// A colour index of the schematic palette that shows on the black view.
constexpr std::uint8_t kBodyColour = 7;

using schematictest::AddRecord;
using schematictest::PinOrigin;

void AddAttribute(const Tower* owner, std::uint32_t kind, const char* value) {
  Tower* a = InsertAttribute(owner, kind, value, 0);
  ReleaseTower(&a);
}

// A body line of the definition, as the symbol editor stores one.
void AddBodyLine(const Tower* definition, pl3::Point from, pl3::Point to) {
  schematictest::AddLine(definition, Type_Track, from, to, 2 * kMil, kBodyColour);
}

// The inverter's definition under the Schematic: its box and two pins.
Tower* InverterDefinition(const Tower* schematic) {
  Tower* definition = InsertEmptyEntity(schematic, Type_SchematicSymbolDefinition);
  const std::int32_t w = kBoxWidth, h = kBoxHeight;
  AddBodyLine(definition, {0, 0}, {w, 0});
  AddBodyLine(definition, {w, 0}, {w, h});
  AddBodyLine(definition, {w, h}, {0, h});
  AddBodyLine(definition, {0, h}, {0, 0});
  std::uint32_t xref = 1;
  for (const char* function : {"IN", "OUT"}) {
    Tower* pin = InsertEmptyEntity(definition, Type_SymbolPin);
    AddRecord(pin, Type_Origin, PinOrigin{xref == 1 ? 0 : w, h / 2, 0, 0});
    AddRecord(pin, Type_Xref, xref++);
    AddAttribute(pin, LocatorKind_FunctionName, function);
    AddAttribute(pin, LocatorKind_GateName, "A");
    ReleaseTower(&pin);
  }
  return definition;
}

Tower* DualPackage(const Tower* parent) {
  Tower* package = InsertEmptyEntity(parent, Type_PackageDefinition);
  int number = 1;
  for (const char* gate : {"A", "B"}) {
    for (const char* function : {"IN", "OUT"}) {
      Tower* pin = InsertEmptyEntity(package, Type_PackagePin);
      AddAttribute(pin, LocatorKind_PinNumber, std::to_string(number++).c_str());
      AddAttribute(pin, LocatorKind_FunctionName, function);
      AddAttribute(pin, LocatorKind_GateName, gate);
      ReleaseTower(&pin);
    }
  }
  AddAttribute(package, LocatorKind_DesignatorName, "U");
  Tower* name = SetUserAttribute(package, "NAME", "DUAL");
  ReleaseTower(&name);
  AddRecord(package, Type_CompletionInfo, CompletionInfoRecord{Type_PackageDefinition, 0, 0, 0, 0});
  return package;
}

// A library file holding "DUAL" as a package item.
bool WriteDualLibrary(const char* library) {
  Tower* scratch = NewScratchEntity();
  Tower* package = DualPackage(scratch);
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> items = {
      {ItemDataPath("DUAL", kItemPackage), WriteRecordStream(TowerEntity(package))}};
  ReleaseTower(&package);
  DeleteTopLevelEntity(&scratch);
  return WriteContainerItems(library, items);
}

// The program's form of a host path: drive C: for the root, backslashes.
std::string ProgramPath(const char* hostPath) {
  std::string path = std::string("C:") + hostPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

Tower* PlaceInverter(const Tower* page, const Tower* definition, pl3::Point at) {
  Tower* symbol = InsertEmptyEntity(page, Type_PlacedSchematicSymbol);
  AddRecord(symbol, Type_SchematicSymbol, SchematicSymbolRecord{0, NodeRefOf(TowerEntity(definition)), 0});
  pl3::Transform t = pl3::kIdentityTransform;
  t.tx = at.x;
  t.ty = at.y;
  AddRecord(symbol, Type_Transform, t);
  Tower* pins = GetChildTower(definition, Type_SymbolPin);
  std::uint32_t xref = 2;  // the pins run newest first
  while (pins && FindNextEntity(pins)) {
    Tower* placed = InsertEmptyEntity(symbol, Type_PlacedSymbolPin);
    AddRecord(placed, Type_PlacedPinLink, PlacedPinLinkRecord{NodeRefOf(TowerEntity(pins)), xref--});
    ReleaseTower(&placed);
  }
  ReleaseTower(&pins);
  return symbol;
}

// U1 carrying the symbol's gate "A", and the idle U2 and U3.
void AddInstances(const Tower* package, const Tower* symbol) {
  for (const char* designator : {"U1", "U2", "U3"}) {
    Tower* instance = InsertPackageInstance(package, designator);
    if (instance && std::strcmp(designator, "U1") == 0) {
      Tower* value = SetUserAttribute(instance, "VALUE", "74HC04");
      ReleaseTower(&value);
      Tower* gate = InsertEntity(instance, 2, Type_GateInUse, "A");
      AddRecord(symbol, Type_SymbolPackageRef, SymbolPackageRefRecord{NodeRefOf(TowerEntity(instance))});
      AddRecord(symbol, Type_SymbolGateRecord, SymbolGateRecord{NodeRefOf(TowerEntity(gate))});
      ReleaseTower(&gate);
    }
    ReleaseTower(&instance);
  }
}

}  // namespace

int WritePackageSchematic(const char* file, const char* item, const char* library, bool instances) {
  InitialiseApplication();
  Tower* schematic = CreateSchematicRecord(nullptr);
  CurrentWindowData* block = schematic ? NewSchematicWindowData(nullptr, schematic) : nullptr;
  if (!block) {
    std::fprintf(stderr, "pl3_projectgen: no schematic made\n");
    return 1;
  }
  // Without its window's size lists a schematic opens with "Could not load
  // new size table!".
  if (!block->sizeTable) {
    const char* sizes = EditorSizeFilePath(block->editorKind);  // none here: the built-in sizes
    block->sizeTable = LoadSizeTableForEditor(block->editorKind, sizes ? sizes : "").release();
  }
  Tower* definition = InverterDefinition(schematic);
  Tower* loaded = DualPackage(schematic);
  Tower* symbol = PlaceInverter(block->design, definition, {kCentreX, kCentreY});
  ReleaseTower(&definition);
  if (instances) AddInstances(loaded, symbol);
  ReleaseTower(&loaded);
  if (library) {
    if (!WriteDualLibrary(library)) {
      std::fprintf(stderr, "pl3_projectgen: the library %s could not be written\n", library);
      return 1;
    }
    Tower* named = SetUserAttribute(symbol, "DEFAULT_PACKAGE", (ProgramPath(library) + "\\DUAL").c_str());
    ReleaseTower(&named);
  }
  ReleaseTower(&symbol);
  block->Zoom = kZoom;
  block->ViewOriginX = kCentreX / kZoom - 150;
  block->ViewOriginY = kCentreY / kZoom - 170;
  StoreSchematicView(*block);
  std::printf("view %d %d %d\n", kZoom, block->ViewOriginX, block->ViewOriginY);
  std::printf("symbol %d %d\n", kCentreX + kBoxWidth / 2, kCentreY);
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> items = {
      {ItemDataPath(item, kItemSchematic), WriteRecordStream(TowerEntity(schematic), RecordsOfTheRun())}};
  FreeWindowData(*block);
  ReleaseTower(&block->design);
  delete block;
  DeleteEntity(schematic);
  ReleaseTower(&schematic);
  return WriteContainerItems(file, items) ? 0 : 1;
}

}  // namespace projectgen
